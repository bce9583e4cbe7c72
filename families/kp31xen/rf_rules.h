// The noise sensitivity test's rules that need no window: its measurement
// lines with their limits, and the ranges shown beside them.
#pragma once

#include <string>

namespace kp31xen {

struct NoiseMeasurements {
  bool signal_valid = false, noise_valid = false;
  float signal = 0, snr = 0, sensitivity = 0, iq = 0;
};

// The measured lines; a value outside its limit is marked " FAILED": the SNR
// must lie above 19.8, the sensitivity below -81.7, Si-Sq within -1..1.
std::string noise_measurements_text(const NoiseMeasurements& m);
// The limits, one line each.
std::string noise_ranges_text();

}  // namespace kp31xen
