/*
 * Builds the two text blocks of the noise test, measured values with their verdicts and the limits
 * beside them. Both take the SNR and sensitivity limits from the same constants, but the Si-Sq
 * range is written out in the text, so a change of kIqLimit has to be repeated there.
 */
#include "rf_rules.h"

#include <cstdio>

namespace kp31xen {
namespace {

constexpr float kSnrLimit = 19.8f, kSensitivityLimit = -81.7f, kIqLimit = 1.0f;

std::string one_decimal(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string noise_measurements_text(const NoiseMeasurements& m) {
  struct Line {
    const char* label;
    bool shown;
    float value;
    bool failed;
  };
  // Verdicts use the unrounded value. An SNR exactly at the limit fails, and so does a NaN,
  // because the test is a negated greater-than; Si-Sq of exactly 1 or -1 passes.
  const Line lines[] = {
      {"Clipping Distance.....: ", m.signal_valid, m.signal, false},
      {"SNR (A/D converter)...: ", m.noise_valid, m.snr, !(m.snr > kSnrLimit)},
      {"Sensitivity...........: ", m.noise_valid, m.sensitivity, m.sensitivity >= kSensitivityLimit},
      {"Si-Sq.................: ", m.signal_valid, m.iq, m.iq > kIqLimit || m.iq < -kIqLimit},
  };
  std::string text;
  for (const Line& l : lines) {
    if (!text.empty()) text += "\r\n";
    text += l.label;
    // A value that is not valid keeps its label, so the block stays four lines long and lines up
    // with the ranges.
    if (!l.shown) continue;
    text += one_decimal("% .1f", l.value);
    if (l.failed) text += " FAILED";
  }
  return text;
}

std::string noise_ranges_text() {
  return "Clipping Distance.....: -\r\n" + one_decimal("SNR (A/D converter)...: >% .1f\r\n", kSnrLimit) +
         one_decimal("Sensitivity...........: <% .1f\r\n", kSensitivityLimit) + "Si-Sq.................: -1..1\r\n";
}

}  // namespace kp31xen
