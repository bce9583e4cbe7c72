#include "tuning_lines.h"

#include "tuning_ids.h"

#include <cstdio>
#include <cstdlib>

namespace rp258en {

namespace {
constexpr WORD kGsm = 1;
constexpr int kDbPerStep = 3;
}  // namespace

short iq_offset_percent(signed char raw) {
  // The two sides of the range differ in length (31 up, 32 down); each is
  // scaled on its own, and the division truncates toward zero.
  const int magnitude = std::abs(raw) * 100;
  return static_cast<short>(raw > 0 ? magnitude / 31 : magnitude / -32);
}

float iq_amplitude_db(signed char raw) { return static_cast<float>(raw * 0.1); }

float iq_phase_degrees(signed char raw) { return static_cast<float>(raw * 0.5 + 90.0); }

std::string rssi_line(int step, short word) {
  // The phone's words are signed around the DAC's middle.
  const auto dac = static_cast<WORD>(word + 512);
  const double volts = dac * 0.00390625 + 0.25;
  char line[64];
  std::snprintf(line, sizeof line, "  %3d dB   %5u     %1.2f V", step * kDbPerStep, static_cast<unsigned>(dac), volts);
  return line;
}

RssiLevels rssi_levels(const char* phone_type, WORD cellular_type, bool new_dsp) {
  RssiLevels levels;
  levels.section = std::string(phone_type ? phone_type : "") + (new_dsp ? "LEVELS_V5_55" : "LEVELS");
  levels.low = cellular_type == kGsm ? -80.0f : -75.0f;
  levels.high = cellular_type == kGsm ? -50.0f : -45.0f;
  return levels;
}

RssiPrompt rssi_prompt(bool high, bool new_dsp) {
  if (high) return {UINT(new_dsp ? IDS_RSSI_HIGH_GENERATOR_NEW : IDS_RSSI_HIGH_GENERATOR), IDS_RSSI_HIGH_GENERATOR};
  return {UINT(new_dsp ? IDS_RSSI_LOW_GENERATOR_NEW : IDS_RSSI_LOW_GENERATOR), IDS_RSSI_LOW_GENERATOR};
}

}  // namespace rp258en
