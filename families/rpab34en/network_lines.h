// The network settings' ranges and key control texts, apart from the dialog.
#pragma once

#include <plat/types.h>

#include <iterator>

namespace rpab34en {

// The key control choices, in the order of the list (the phone holds 260 + index).
inline constexpr const char* kKeyControls[] = {"Stop by send key", "Stop by any key", "No key control",
                                               "Feature Disabled"};
inline constexpr WORD kKeyControlFirst = 260;

// The list index of the phone's key control, or -1 for none the list has.
inline int control_index(WORD control) {
  const int index = static_cast<int>(control) - kKeyControlFirst;
  return index >= 0 && index < static_cast<int>(std::size(kKeyControls)) ? index : -1;
}

// The NSPS search times the phone accepts: the maximum 1 to 255, the
// minimum below it.
inline constexpr unsigned kMaxTimeLow = 1, kMaxTimeHigh = 255;
inline bool valid_nsps_times(unsigned min_time, unsigned max_time) {
  return max_time >= kMaxTimeLow && max_time <= kMaxTimeHigh && min_time < max_time;
}

}  // namespace rpab34en
