// What a first-family phone's radio and power circuits do while it is tuned:
// the supply conditions at its A/D converter, the signal generator at its
// antenna, its receiver's gain characteristic and noise. A test sets them;
// each measurement the phone answers follows them.
#pragma once

#include <optional>

namespace sim {

struct Kp31xTuningModel {
  // Supply conditions. A channel follows its condition once one is set;
  // until then the phone answers its fixed conversions.
  std::optional<double> battery_mv;      // channel 2
  std::optional<double> bsi_kohm;        // channel 3, battery size resistor
  std::optional<double> battery_temp_c;  // channel 4
  std::optional<double> charger_mv;      // channel 5
  std::optional<double> charge_ma;       // channel 7, flows only with charging control 1

  // The signal generator at the antenna, dBm; unset: the receiver model is
  // off and the phone answers its fixed tables. `generator_on` false: the
  // generator is switched off and only noise reaches the receiver.
  std::optional<double> generator_dbm;
  bool generator_on = true;
  // Gain code i (the AGC DAC value of 3i dB gain) = agc_offset + agc_step * i.
  int agc_offset = 120;
  int agc_step = 24;
  double noise_amplitude = 4.0;  // receiver noise, in sample units
  double iq_imbalance_db = 0.0;  // Q path below the I path
  unsigned noise_seed = 1;

  // Raw 10-bit conversions of the conditions.
  static int battery_raw(double mv);
  static int bsi_raw(double kohm);
  static int temperature_raw(double celsius);
  static int charger_raw(double mv);
  static int current_raw(double ma);
};

}  // namespace sim
