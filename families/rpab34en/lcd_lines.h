// What the LCD tunings show and take, apart from the dialogs.
#pragma once

#include <string>

namespace rpab34en {

// The environment temperature (degrees Celsius) the LCD A/D calibration
// takes, and the one it starts with.
inline constexpr long kLcdTemperatureMin = 1, kLcdTemperatureMax = 79;
inline constexpr unsigned kLcdTemperatureStart = 25;

// The contrast bar's position (0 to 100) for a contrast between the
// control's limits.
inline int contrast_position(int contrast, int min, int max) {
  if (max <= min) return 0;
  return (contrast - min) * 100 / (max - min);
}

inline std::string contrast_text(int contrast) { return std::to_string(contrast); }

}  // namespace rpab34en
