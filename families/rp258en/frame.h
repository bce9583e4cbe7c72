// The decisions of RP258EN's frame that need no window: the menu for the
// phone found, and the RF values local mode takes from VARDO.INI.
#pragma once

#include <rp258/rf.h>

#include <functional>
#include <optional>
#include <string>

namespace rp258en {

// The menu resource for the phone type (C_WPCIMAIN::GETPHONETYPE) and
// whether its power-up self tests passed.
WORD menu_for(WORD phone_type, bool self_tests_ok);

// What local mode starts from when VARDO.INI has nothing better: channel
// and power level by the band (1 GSM, 2 PCN).
struct RfStart {
  WORD channel;
  WORD power_level;
};
RfStart rf_start(WORD cellular_type);

// The VARDO.INI section of the RF values: the phone type's text with "RF"
// after it.
std::string rf_section(const char* phone_type);

// Each key of the section in its order, read through `read` (key, default)
// and tested against the RF object's limits; a value outside them is
// replaced by the default of the table, silently. The setters take it.
// A missing AFC or AGC key gives the RF object's current value, or the
// value `missing` names (Quick Testing's Get Defaults: AFC 0, AGC 81).
using IniInt = std::function<short(const char* key, short def)>;
struct RfMissing {
  std::optional<short> afc, agc;
};
inline constexpr RfMissing kQuickTestingMissing{0, 81};
// Without `afc` (a phone with no AFC to tune) the AFC key is not read.
void load_rf_defaults(C_WPCIRF& rf, const RfStart& start, const IniInt& read, const RfMissing& missing = {},
                      bool afc = true);

// The call simulation's stored defaults (section: phone type + "CALLSIM"):
// the traffic channel, six monitoring channels after it and the power
// level, each tested as local mode tests its keys.
struct CallSimValues {
  WORD channel;
  WORD monitoring[6];
  WORD power_level;
};
CallSimValues load_call_sim_defaults(C_WPCIRF& rf, const RfStart& start, const IniInt& read);

}  // namespace rp258en
