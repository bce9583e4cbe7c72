// What Quick Testing shows and takes, apart from the dialog.
#pragma once

#include "traits.h"

#include <plat/types.h>

#include <cstdio>
#include <string>

namespace rpab34en {

// The drop lists' entries; an entry's index is the RF object's value.
inline constexpr const char* kTxDataTypes[] = {"Rand", "Cont0", "Cont1"};
inline constexpr const char* kAntennaPaths[] = {"Off", "Internal", "External"};

// The power level list's entry of `level`.
inline std::string power_level_text(WORD level, WORD base, WORD test) {
  if (level == base) return "BASE";
  if (level == test) return "TEST";
  char text[8];
  std::snprintf(text, sizeof text, "%2d", level);
  return text;
}

// The unit and mode the radios choose: the transmitter always bursts, so
// Continuous counts only while receiving.
struct RadioChoice {
  bool tx, cont;
  bool operator==(const RadioChoice&) const = default;
};
inline RadioChoice radio_choice(bool tx_checked, bool burst_checked) {
  return {tx_checked, !tx_checked && !burst_checked};
}

// The range the AGC entry takes: the traits' edges, or the RF object's.
struct AgcRange {
  long min, max;
};
inline AgcRange agc_range(const UiTraits& traits, long rf_min, long rf_max) {
  if (traits.agc_range_of_rf) return {rf_min, rf_max};
  return {traits.agc_min, traits.agc_max};
}

}  // namespace rpab34en
