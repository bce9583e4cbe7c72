/*
 * Chooses the menu for a phone and turns stored settings into values the RF object accepts. Both
 * loaders get their keys through the caller's read function, so they need no knowledge of the
 * file, and both test channels and power levels with the same helpers. One returns its values for
 * the caller to set, the other calls the setters itself.
 */
#include "frame.h"

#include "resource.h"

namespace rp258en {

namespace {

constexpr WORD kGsm = 1;
constexpr WORD kTypeSmall = 6;  // RPA-2/RPB-2: no product profile

// Type 6 is left out because menu_for gives it menus of its own; 0, 1 and 11 upwards end at the
// unknown menu.
bool known_type(WORD type) { return (type >= 2 && type <= 5) || (type >= 7 && type <= 10); }

// The channel keys, whose values the phone numbers without a sign.
bool channel_ok(C_WPCIRF& rf, short value) {
  // Compared as a short, a channel above 32767 would be negative and fail the lower limit; as a
  // WORD, -25536 is 40000 again.
  const auto v = static_cast<WORD>(value);
  return rf.GETCHANNELMIN() <= v && v <= rf.GETCHANNELMAX();
}

}  // namespace

WORD menu_for(WORD phone_type, bool self_tests_ok) {
  if (known_type(phone_type)) return self_tests_ok ? IDR_MENU_FULL : IDR_MENU_NO_TUNING;
  if (phone_type == kTypeSmall) return self_tests_ok ? IDR_MENU_TYPE6 : IDR_MENU_TYPE6_FAILED;
  return IDR_MENU_UNKNOWN;
}

RfStart rf_start(WORD cellular_type) {
  return cellular_type == kGsm ? RfStart{60, 15} : RfStart{698, 10};
}

std::string rf_section(const char* phone_type) { return std::string(phone_type ? phone_type : "") + "RF"; }

namespace {

// The base and test levels are accepted by name because they may lie outside the minimum and
// maximum.
bool level_ok(C_WPCIRF& rf, WORD level) {
  return (rf.GETTXPOWERLEVELMIN() <= level && level <= rf.GETTXPOWERLEVELMAX()) ||
         level == rf.GETTXPOWERLEVELBASE() || level == rf.GETTXPOWERLEVELTEST();
}

}  // namespace

CallSimValues load_call_sim_defaults(C_WPCIRF& rf, const RfStart& start, const IniInt& read) {
  auto take_channel = [&](const char* key, WORD def) {
    const short v = read(key, static_cast<short>(def));
    return channel_ok(rf, v) ? static_cast<WORD>(v) : def;
  };
  CallSimValues out{};
  out.channel = take_channel("Channel", start.channel);
  for (int k = 0; k < 6; ++k) {
    const std::string key = "MonChannel" + std::to_string(k + 1);
    // Each key falls back on its own: with start channel 60 the defaults are 61 to 66, with 698
    // they are 699 to 704.
    out.monitoring[k] = take_channel(key.c_str(), static_cast<WORD>(start.channel + k + 1));
  }
  const auto level = static_cast<WORD>(read("PowerLevel", static_cast<short>(start.power_level)));
  out.power_level = level_ok(rf, level) ? level : start.power_level;
  return out;
}

void load_rf_defaults(C_WPCIRF& rf, const RfStart& start, const IniInt& read, const RfMissing& missing, bool afc) {
  const auto channel = static_cast<short>(start.channel);
  // Each key: read (with its default), test, fall back to the same default.
  auto take_channel = [&](const char* key) {
    const short v = read(key, channel);
    return static_cast<WORD>(channel_ok(rf, v) ? v : channel);
  };
  rf.SETCHANNEL(take_channel("Channel"));
  rf.SETCONTMODECHANNEL(take_channel("ContModeChannel"));
  rf.SETMONITORINGCHANNEL(take_channel("MonitoringChannel"));

  if (afc) {
    const short afc_now = rf.GETAFCVALUE();
    // The two fallbacks differ: a missing key gives missing.afc if it is set, but a value outside
    // the limits gives the current AFC. The value from missing.afc is tested as well.
    const short value = read("AFC", missing.afc.value_or(afc_now));
    rf.SETAFCVALUE(rf.GETAFCVALUEMIN() <= value && value <= rf.GETAFCVALUEMAX() ? value : afc_now);
  }

  const WORD agc_now = rf.GETAGCDBVALUE();
  // A negative entry becomes a large WORD, -1 being 65535, so the upper limit is what turns it
  // away.
  const auto agc = static_cast<WORD>(read("AGC", missing.agc.value_or(static_cast<short>(agc_now))));
  rf.SETAGCDBVALUE(rf.GETAGCDBVALUEMIN() <= agc && agc <= rf.GETAGCDBVALUEMAX() ? agc : agc_now);

  const WORD type_now = rf.GETTXDATATYPE();
  const auto type = static_cast<WORD>(read("DataType", static_cast<short>(type_now)));
  rf.SETTXDATATYPE(type <= 2 ? type : type_now);

  const auto level = static_cast<WORD>(read("PowerLevel", static_cast<short>(start.power_level)));
  rf.SETTXPOWERLEVEL(level_ok(rf, level) ? level : start.power_level);
}

}  // namespace rp258en
