#include "lines.h"

#include <cstdio>

namespace rp258en {

std::string tx_power_line(WORD level, WORD base, WORD test, float coefficient, bool adjustable) {
  char head[16];
  if (level == base) {
    std::snprintf(head, sizeof head, "BASE");
  } else if (level == test) {
    std::snprintf(head, sizeof head, "TEST");
  } else {
    std::snprintf(head, sizeof head, "%2d  ", level);
  }
  char tail[48];
  std::snprintf(tail, sizeof tail, adjustable ? "       %.3f" : "           %.3f", static_cast<double>(coefficient));
  return std::string(head) + tail;
}

namespace {

// The AFC DAC's volts per step over its range -1023..1023 (0 to 4.2 V).
constexpr double kVoltsPerStep = 0.00205078125;

std::string printf_text(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

std::string afc_text(const AfcResult& r) {
  std::string out = "Value       DAC    Voltage  Frequency\nType                        Error\n";
  if (!r.ok) return out + "Low    \nMiddle Measurement failed!\nHigh   \n25 C Middle\n\nTemperature\n";
  static constexpr struct {
    const char* format;
    int dac;
  } kPoints[] = {{"Low         %+5d  %1.2f V   %+1.2f kHz\n", -341},
                 {"Middle      %+5d  %1.2f V   %+1.2f kHz\n", 0},
                 {"High        %+5d  %1.2f V   %+1.2f kHz\n", 341}};
  for (int i = 0; i < 3; ++i) {
    // The working value counts in whole DAC steps, truncated toward zero.
    const double volts = (static_cast<int>(r.working[i]) + 1023.0) * kVoltsPerStep;
    out += printf_text(kPoints[i].format, kPoints[i].dac, volts, r.error[i] * 0.001);
  }
  out += printf_text("25 C Middle %+5d  %1.2f V\n\n", static_cast<int>(r.afc), (r.afc + 1023.0) * kVoltsPerStep);
  return out + printf_text("Temperature %+5d", r.temperature);
}

std::string ad_text(bool ok, WORD value) { return ok ? printf_text("%u", static_cast<unsigned>(value)) : "Measurement failed!\n"; }

}  // namespace rp258en
