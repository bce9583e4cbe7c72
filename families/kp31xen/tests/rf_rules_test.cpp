// The noise sensitivity lines: each limit, a value at it and one step
// beyond it on either side.
#include "rf_rules.h"

#include <gtest/gtest.h>

namespace {

using kp31xen::NoiseMeasurements;

TEST(NoiseSensitivity, EachLimitAtItsValue) {
  // SNR must exceed 19.8 and sensitivity must lie below -81.7, so both fail when equal to the
  // limit: 19.8 is FAILED, 19.9 is not. Si-Sq passes at both ends of -1..1 and fails at 1.1 and
  // -1.1.
  struct Row {
    float snr, sensitivity, iq;
    const char* snr_line;
    const char* sensitivity_line;
    const char* iq_line;
  } rows[] = {
      {19.8f, -81.7f, 1.0f, " 19.8 FAILED", "-81.7 FAILED", " 1.0"},
      {19.9f, -81.8f, -1.0f, " 19.9", "-81.8", "-1.0"},
      {19.7f, -81.6f, 1.1f, " 19.7 FAILED", "-81.6 FAILED", " 1.1 FAILED"},
      {25.0f, -90.0f, -1.1f, " 25.0", "-90.0", "-1.1 FAILED"},
  };
  for (const Row& r : rows) {
    NoiseMeasurements m;
    // With either flag off, some lines would stay blank and their limits would go unchecked.
    m.signal_valid = m.noise_valid = true;
    m.signal = 3.5f;
    m.snr = r.snr;
    m.sensitivity = r.sensitivity;
    m.iq = r.iq;
    EXPECT_EQ(kp31xen::noise_measurements_text(m),
              std::string("Clipping Distance.....:  3.5\r\nSNR (A/D converter)...: ") + r.snr_line +
                  "\r\nSensitivity...........: " + r.sensitivity_line + "\r\nSi-Sq.................: " + r.iq_line)
        << r.snr << " " << r.sensitivity << " " << r.iq;
  }
}

TEST(NoiseSensitivity, OnlyTheValidMeasurementsAreShown) {
  NoiseMeasurements m;
  // signal_valid is left unset, so the clipping distance and Si-Sq lines keep their labels but get
  // no number.
  m.noise_valid = true;
  m.snr = 30;
  m.sensitivity = -100;
  EXPECT_EQ(kp31xen::noise_measurements_text(m),
            "Clipping Distance.....: \r\nSNR (A/D converter)...:  30.0\r\nSensitivity...........: -100.0\r\n"
            "Si-Sq.................: ");
  // The ranges text needs no measurements and, unlike the measurements text, ends with a line
  // break.
  EXPECT_EQ(kp31xen::noise_ranges_text(),
            "Clipping Distance.....: -\r\nSNR (A/D converter)...: > 19.8\r\nSensitivity...........: <-81.7\r\n"
            "Si-Sq.................: -1..1\r\n");
}

}  // namespace
