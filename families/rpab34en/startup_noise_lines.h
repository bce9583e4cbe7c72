// The lines of the start-up self-tests list, apart from the dialog.
#pragma once

#include <plat/types.h>

#include <string>

namespace rpab34en {

// The start-up tests the list shows, in its order.
inline constexpr int kStartUpTests = 2;

// One line of the start-up list: the test's label and its state.
inline std::string start_up_line(int item, WORD on) {
  static const char* const labels[kStartUpTests] = {"Asic Timer & IRQX...: ", "Audio Codec.........: "};
  if (item < 0 || item >= kStartUpTests) return "";
  return std::string(labels[item]) + (on ? "On" : "Off");
}

}  // namespace rpab34en
