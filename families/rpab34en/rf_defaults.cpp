/*
 * Copies the RF object's settings to and from the profile file through one table of keys, each
 * with a getter and a setter. Loading and saving walk the table with the same helper, so they
 * agree on the order and on which keys apply to the phone, and both name the section the same way.
 * Loading sets each value in the object as it is read; saving gathers them all first and hands
 * them over in one call.
 */
#include "rf_defaults.h"

#include "app.h"

#include "files/defaults.h"

#include <uicore/ini_file.h>

#include <vector>

namespace rpab34en {

const RfDefault kRfDefaults[8] = {
    {"Channel", [](C_RQPCIRF& r) -> int { return r.GETCHANNEL(); },
     [](C_RQPCIRF& r, int v) { r.SETCHANNEL(static_cast<WORD>(v)); }, false},
    {"ContModeChannel", [](C_RQPCIRF& r) -> int { return r.GETCONTMODECHANNEL(); },
     [](C_RQPCIRF& r, int v) { r.SETCONTMODECHANNEL(static_cast<WORD>(v)); }, false},
    {"MonitoringChannel", [](C_RQPCIRF& r) -> int { return r.GETMONITORINGCHANNEL(); },
     [](C_RQPCIRF& r, int v) { r.SETMONITORINGCHANNEL(static_cast<WORD>(v)); }, false},
    {"AFC", [](C_RQPCIRF& r) -> int { return r.GETAFCVALUE(); },
     [](C_RQPCIRF& r, int v) { r.SETAFCVALUE(static_cast<short>(v)); }, false},
    {"AGC", [](C_RQPCIRF& r) -> int { return r.GETAGCDBVALUE(); },
     [](C_RQPCIRF& r, int v) { r.SETAGCDBVALUE(static_cast<WORD>(v)); }, false},
    {"DataType", [](C_RQPCIRF& r) -> int { return r.GETTXDATATYPE(); },
     [](C_RQPCIRF& r, int v) { r.SETTXDATATYPE(static_cast<WORD>(v)); }, false},
    {"PowerLevel", [](C_RQPCIRF& r) -> int { return r.GETTXPOWERLEVEL(); },
     [](C_RQPCIRF& r, int v) { r.SETTXPOWERLEVEL(static_cast<WORD>(v)); }, false},
    {"AntennaPath", [](C_RQPCIRF& r) -> int { return r.GETANTENNAPATH(); },
     [](C_RQPCIRF& r, int v) { r.SETANTENNAPATH(static_cast<WORD>(v)); }, true},
};

namespace {

// Runs `use` over the keys that apply to the phone, in their order.
template <typename F>
void for_each_default(const char* profile, F use) {
  C_COREINIFILE vardo(profile);
  const std::string section = phone_section("RF");
  const bool antenna = has_antenna_path(project());
  for (const RfDefault& d : kRfDefaults) {
    // A project without an antenna path handles seven of the eight keys.
    if (!d.antenna_only || antenna) use(vardo, section.c_str(), d);
  }
}

}  // namespace

void load_rf_defaults(C_RQPCIRF& rf, const char* profile) {
  for_each_default(profile, [&rf](C_COREINIFILE& vardo, const char* section, const RfDefault& d) {
    // A key missing from the file leaves its value as it was, since the current one is the
    // default. A WORD above 32767 turns negative as a short, 40000 into -25536, and the setter's
    // cast to WORD brings back 40000.
    d.set(rf, vardo.GETPROFILEINT(section, d.key, static_cast<short>(d.get(rf))));
  });
}

bool save_rf_defaults(C_RQPCIRF& rf, const char* profile) {
  std::vector<rq::files::DefaultValue> values;
  for_each_default(profile, [&](C_COREINIFILE&, const char*, const RfDefault& d) {
    values.push_back({d.key, static_cast<short>(d.get(rf))});
  });
  return rq::files::save_defaults(profile, phone_section("RF"), values);
}

}  // namespace rpab34en
