/*
 * Turns measured values, flags and power levels into the fixed-layout texts of the dialogs. Each
 * function works from its arguments and constant tables alone, so there is no shared state and no
 * required order of calls. Number formatting mostly goes through printf_text, and a failed or
 * invalid measurement gives a fixed text or an empty field instead of a number.
 */
#include "lines.h"

#include <cstdio>

namespace rp258en {

// The base level is tested first, so a level that is both base and test shows as BASE. Level 7
// with 1.25 gives " 7", a TAB and "1.250".
std::string tx_power_line(WORD level, WORD base, WORD test, float coefficient) {
  char head[16];
  if (level == base) {
    std::snprintf(head, sizeof head, "BASE");
  } else if (level == test) {
    std::snprintf(head, sizeof head, "TEST");
  } else {
    std::snprintf(head, sizeof head, "%2d", level);
  }
  // One column of coefficients at the list's TAB stop, whatever the level.
  char tail[48];
  // Even the largest float fits: TAB, sign, 39 digits, point and three decimals make 45
  // characters, 46 with the terminator.
  std::snprintf(tail, sizeof tail, "\t%.3f", static_cast<double>(coefficient));
  return std::string(head) + tail;
}

namespace {

// The AFC DAC's volts per step over its range -1023..1023 (0 to 4.2 V).
constexpr double kVoltsPerStep = 0.00205078125;

// Text beyond 95 characters is cut off. The arguments pass through varargs, so their types must
// match the format.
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
    // The DAC column is the fixed nominal point, while the voltage follows the working value:
    // 341.7 counts as 341, and 1364 steps give 2.80 V. The factor 0.001 turns Hz into kHz.
    out += printf_text(kPoints[i].format, kPoints[i].dac, volts, r.error[i] * 0.001);
  }
  out += printf_text("25 C Middle %+5d  %1.2f V\n\n", static_cast<int>(r.afc), (r.afc + 1023.0) * kVoltsPerStep);
  return out + printf_text("Temperature %+5d", r.temperature);
}

std::string adc_readings_text(bool ok, const short values[7]) {
  if (!ok) return "No measuring results";
  static constexpr const char* kLabels[7] = {
      "Battery Voltage.........: ", "Charge Voltage..........: ", "Battery Temperature.....: ",
      "Board Temperature.......: ", "Junction Box Connected..: ", "Battery Size............: ",
      "HOOK Information........: "};
  std::string out;
  for (int i = 0; i < 7; ++i) out += kLabels[i] + printf_text("%d\r\n", static_cast<int>(values[i]));
  return out;
}

namespace {

// The limits as the phone's values are kept: single precision.
constexpr float kSnrLimit = 19.8f;
// Single precision matters at the limit: a float reading of -81.7 is slightly above the double
// -81.7 and would count as out of range against it.
constexpr float kSensitivityLimit = -81.7f;

// The caller judges the unrounded value, so an SNR of 19.76 reads " 19.8 Out of Range". The blank
// in the format keeps positive and negative numbers aligned.
std::string value_text(float v, bool out_of_range) {
  return printf_text("% .1f", static_cast<double>(v)) + (out_of_range ? " Out of Range" : "");
}

}  // namespace

// The clipping distance needs only the signal measurement, the other three need the noise as well.
// Labels appear in either case, with nothing after them when the value is not valid.
std::string noise_text(const NoiseResult& r) {
  const bool both = r.signal_valid && r.noise_valid;
  std::string out = "Clipping Distance..: ";
  if (r.signal_valid) out += printf_text("% .1f", static_cast<double>(r.clipping));
  out += "\r\nSNR (A/D converter): ";
  if (both) out += value_text(r.snr, !(r.snr > kSnrLimit));
  out += "\r\nSensitivity........: ";
  if (both) out += value_text(r.sensitivity, r.sensitivity > kSensitivityLimit);
  out += "\r\nSi-Sq..............: ";
  if (both) out += value_text(r.si_sq, !(r.si_sq >= -1.0f && r.si_sq <= 1.0f));
  return out;
}

// The SNR and sensitivity limits come from the constants noise_text tests, but the Si-Sq bounds
// are written out in both functions and must be changed together.
std::string noise_ranges_text() {
  return "Clipping Distance..: -\r\nSNR (A/D converter): " + printf_text(">% .1f\r\n", static_cast<double>(kSnrLimit)) +
         "Sensitivity........: " + printf_text("<% .1f\r\n", static_cast<double>(kSensitivityLimit)) +
         "Si-Sq..............: " + printf_text("%d..%d\r\n", -1, 1);
}

int startup_flag_of_line(int line) {
  static constexpr int kFlag[4] = {1, 2, 3, 0};
  return line >= 0 && line < 4 ? kFlag[line] : -1;
}

std::string startup_line(int line, const WORD flags[4]) {
  static constexpr const char* kLabels[4] = {"Asic Timer & IRQX...: ", "Asic Timer & NMI....: ",
                                             "Audio Codec.........: ", "Asic Bus............: "};
  const int flag = startup_flag_of_line(line);
  if (flag < 0) return "";
  return std::string(kLabels[line]) + (flags[flag] ? "On" : "Off");
}

std::string ad_text(bool ok, WORD value) { return ok ? printf_text("%u", static_cast<unsigned>(value)) : "Measurement failed!\n"; }

}  // namespace rp258en
