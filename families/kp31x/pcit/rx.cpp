// Receiver tunings: RSSI and RX calibrate the phone's gain codes (the AGC
// DAC values of 0, 3 .. 57 dB) against a signal generator, RX also its AFC
// values; RX sensitivity measures raw I/Q bursts with and without a signal.
#include "pcit/tune_util.h"

#include <cstdlib>

using namespace kp31x::tune;

// Runs three receiver tunings over the shared phone record. In the RSSI and RX tunings, a set call
// passes the generator level to the phone and keeps the gain codes it returns; RX also derives AFC
// slopes. Their common end can fit a line through the codes and write the results to phone memory.
// The sensitivity tuning keeps noise and signal powers in this global between calls, and its
// figures are complete only once both have been measured. Its start saves the AGC settings that
// its end restores.
PCI_BURST_POWERS pci_burst_powers = {};

namespace {

constexpr int kNoiseBursts = 7;

// The gain code a value id names (4205..4213, 4215..4225); -1 for none.
int gain_code_index(WORD id) {
  // The ids form two runs with a gap: 4205 gives 0 and 4213 gives 8, 4214 gives -1, and 4216 gives
  // 9 + 1 = 10, the code for 30 dB.
  if (id >= PCI_TVAL_GAIN_CODE_0 && id < PCI_TVAL_GAIN_CODE_0 + 9) return id - PCI_TVAL_GAIN_CODE_0;
  if (id >= PCI_TVAL_GAIN_CODE_9 && id < PCI_TVAL_GAIN_CODE_9 + 11)
    return 9 + id - PCI_TVAL_GAIN_CODE_9;
  return -1;
}

// The loads both calibrations share; false for an id they do not know.
bool common_load(WORD id, double* value) {
  const PHONE_DATA_STR& d = rec();
  const int k = gain_code_index(id);
  if (k >= 0) {
    *value = d.gain_codes[k];
    return true;
  }
  // An unknown id leaves the output untouched, which lets pcit_rx_value_load go on to its own ids.
  switch (id) {
    case PCI_TVAL_AGC_MODE: *value = d.agc.mode; return true;
    case PCI_TVAL_AGC_DAC: *value = d.agc.dac; return true;
    case PCI_TVAL_AGC_FRONT_END: *value = d.agc.front_end; return true;
    case PCI_TVAL_AGC_GAIN: *value = d.agc.gain; return true;
    default: return false;
  }
}

// The input level in dB as the phone takes it: the magnitude, as a byte.
// A level past what the byte holds would calibrate at another level.
bool level_fits(double value) { return fits(std::fabs(value), 0, 0xFF); }
// -47.8 is truncated to -47 and goes out as 47. Callers must check level_fits first, since 300
// would otherwise be cut to 44.
BYTE level_selector(double value) { return BYTE(std::abs(trunc_i32(value))); }

// The words are kept as signed values, so 0xFFFE becomes -2; pcic_gain_codes_write turns them back
// into the same 16 bits.
void keep_gain_codes(const WORD* codes) {
  for (int i = 0; i < PCI_GAIN_CODES; ++i) rec().gain_codes[i] = short(codes[i]);
}

// A refused code returns before the record is touched. The mode is set before the command, which
// takes no argument.
WORD receive_start(WORD code, const char* refusal) {
  if (code != PCI_DEFAULT) return pci_fail(PCI_UNKNOWN_ID, refusal);
  rec().operation_mode = PCI_CONTINUOUS_RX;
  return pcic_rf_rx_control_command_send();
}

// The end both calibrations share; `save` writes what the tuning saves.
WORD calibration_end(WORD code, WORD (*save)(), const char* exit_text) {
  // The fit runs before the save, so with PCI_PREPARE_SAVE_EXIT a failed fit keeps the codes from
  // being written. Plain save codes write without a fit.
  if (code == PCI_PREPARE || code == PCI_PREPARE_SAVE_EXIT)
    if (WORD rc = pcic_rssi_calc()) return rc;
  if (code == PCI_SAVE || code == PCI_SAVE_EXIT || code == PCI_PREPARE_SAVE_EXIT)
    if (WORD rc = save()) return rc;
  if (code == PCI_EXIT) pci_last_error_set(0, exit_text);
  return PCI_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// Linearity and saves

WORD pcic_rssi_calc() {
  PHONE_DATA_STR& d = rec();
  const short* g = d.gain_codes;
  double sum = 0;
  // Averages the slopes from code 0 to each later code, in code units per dB: codes 100 and 106 at
  // 0 and 3 dB give 2. Starting at 1 avoids dividing by zero.
  for (int i = 1; i < PCI_GAIN_CODES; ++i) sum += (g[i] - g[0]) / (3.0 * i);
  const double k = sum / 19;
  // A flat line has no scale to turn deviations into dB, so every result becomes -99 and the call
  // fails before the division by k below.
  if (k == 0) {
    for (float& r : d.rssi_calc) r = -99.0f;
    return pci_fail(PCI_INVALID_PARAMETER, "pcic_rssi_calc: 'kk==0'");
  }
  double b = 0;
  // Sums how far the line through code 0 lies above codes 1 to 19. Lowering the line by the mean
  // makes their deviations average out to zero.
  for (int i = 1; i < PCI_GAIN_CODES; ++i) b += g[0] + 3.0 * i * k - g[i];
  b /= 19;
  // The deviation from the shifted line, divided by the slope to give dB: with g[0] = 100, k = 2
  // and b = 0, the line is at 160 for i = 10, so a code of 164 gives 2 dB.
  for (int i = 0; i < PCI_GAIN_CODES; ++i)
    d.rssi_calc[i] = float((g[i] - (g[0] + 3.0 * i * k - b)) / k);
  return PCI_OK;
}

WORD pcic_gain_codes_write() {
  PHONE_DATA_STR& d = rec();
  BYTE block[2 * PCI_GAIN_CODES];
  for (int i = 0; i < PCI_GAIN_CODES; ++i) put_be_word(block, i, WORD(d.gain_codes[i]));
  return pcic_mem_write(1, PCI_BLOCK_GAIN_CODES + d.tuning_memory_offset, sizeof block, block);
}

WORD pcic_rx_tuning_values_write() {
  // A failed gain code write returns at once and the AFC values are not written.
  if (WORD rc = pcic_gain_codes_write()) return rc;
  return pcic_afc_values_write();
}

// ---------------------------------------------------------------------------
// RSSI

WORD pcit_rssi_tuning_start(WORD code) {
  return receive_start(code, "pcit_rssi_tuning_start: 'only PCI_DEFAULT supported!'");
}

WORD pcit_rssi_value_load(WORD id, double* value) {
  if (!common_load(id, value)) return pci_fail(PCI_UNKNOWN_ID, "pcit_rssi_value_load: 'default:'");
  return PCI_OK;
}

WORD pcit_rssi_value_set(WORD id, double value) {
  if (id != PCI_TVAL_RX_1 && id != PCI_TVAL_RX_2) return pci_fail(PCI_UNKNOWN_ID,
                                                                  "pcit_rssi_value_set: 'default:'");
  if (!level_fits(value)) return pci_fail(PCI_INVALID_PARAMETER, "pcit_rssi_value_set: 'value out of range!'");
  WORD codes[PCI_GAIN_CODES];
  // The codes arrive in a local array, so a failed exchange leaves those in the record as they
  // were.
  if (WORD rc = msg_loc_rssi_calibration(level_selector(value), nullptr, codes)) return pci_mapped(rc);
  keep_gain_codes(codes);
  return PCI_OK;
}

WORD pcit_rssi_tuning_end(WORD code) {
  return calibration_end(code, pcic_gain_codes_write, "pcit_rssi_tuning_end: 'PCI_EXIT'");
}

// ---------------------------------------------------------------------------
// RX

WORD pcit_rx_tuning_start(WORD code) {
  return receive_start(code, "pcit_rx_tuning_start: 'only PCI_DEFAULT supported!'");
}

WORD pcit_rx_value_load(WORD id, double* value) {
  if (common_load(id, value)) return PCI_OK;
  const PCI_AFC_DATA& afc = rec().afc;
  switch (id) {
    case PCI_TVAL_AFC_DAC: *value = afc.init_value; break;
    case PCI_TVAL_AFC_ERROR_HIGH: *value = afc.error_high; break;
    case PCI_TVAL_AFC_ERROR_MID: *value = afc.error_low; break;
    case PCI_TVAL_AFC_SLOPE: *value = afc.slope; break;
    case PCI_TVAL_AFC_PSW_SLOPE: *value = afc.psw_slope; break;
    default: return pci_fail(PCI_UNKNOWN_ID, "pcit_rx_value_load: 'default:'");
  }
  return PCI_OK;
}

WORD pcit_rx_value_set(WORD id, double value) {
  if (id != PCI_TVAL_RX_1 && id != PCI_TVAL_RX_2) return pci_fail(PCI_UNKNOWN_ID,
                                                                  "pcit_rx_value_set: 'default:'");
  if (!level_fits(value)) return pci_fail(PCI_INVALID_PARAMETER, "pcit_rx_value_set: 'value out of range!'");
  PCI_AFC_DATA& afc = rec().afc;
  WORD codes[PCI_GAIN_CODES];
  if (WORD rc = msg_loc_rx_calibration(level_selector(value), nullptr, codes, &afc.init_value,
                                       &afc.error_low, &afc.error_high))
    return pci_mapped(rc);
  keep_gain_codes(codes);
  afc.points[0] = -341;
  afc.points[1] = 0;
  afc.points[2] = 341;
  // Subtracted as doubles, so the difference cannot overflow an integer type.
  const double d = double(afc.error_high) - afc.error_low;
  // 682 is the distance between the outer points, -341 and 341. An error difference of 1364 gives
  // a slope of 110.
  afc.slope = float(55 * d / 682);
  // Must precede the division by d below. By now the gain codes and a slope of 0 are already in
  // the record. With d = 1364 the next value is 341 / 5456 = 0.0625.
  if (d == 0) return pci_fail(133, "pcit_rx_value_set: afc3==afc2->divide/0");
  afc.psw_slope = float(341 / (4 * d));
  return PCI_OK;
}

WORD pcit_rx_tunig_end(WORD code) {
  return calibration_end(code, pcic_rx_tuning_values_write, "pcit_rx_tunig_end: 'PCI_EXIT:'");
}

// ---------------------------------------------------------------------------
// RX sensitivity

WORD pcic_rx_burst_power_calc(const short* sample_i, const short* sample_q, double* i_power,
                              double* q_power, double* power) {
  double si = 0, sq = 0;
  for (int n = 0; n < PCI_RX_BURST_SAMPLES; ++n) {
    // Summed as doubles because two squares of -32768 already make 2^31, more than a 32-bit int
    // holds.
    si += double(sample_i[n]) * sample_i[n];
    sq += double(sample_q[n]) * sample_q[n];
  }
  // The total is added from linear powers before any conversion to dB, as decibels do not add: 100
  // and 100 become 20 dB each, but their total of 200 becomes about 23 dB.
  double pi = si / PCI_RX_BURST_SAMPLES, pq = sq / PCI_RX_BURST_SAMPLES, p = pi + pq;
  auto db = [](double& v) {
    // Zero power has no logarithm and stays 0, the same result as a power of 1.
    if (v > 0) v = 10 * std::log10(v);
  };
  db(pi);
  db(pq);
  db(p);
  *i_power = pi;
  *q_power = pq;
  *power = p;
  pci_clear();
  return PCI_OK;
}

WORD pcit_rxsens_tuning_start(WORD code) {
  if (code != PCI_DEFAULT) return pci_fail(PCI_UNKNOWN_ID,
                                           "pcit_rxsens_tuning_start: 'only PCI_DEFAULT supported!'");
  PHONE_DATA_STR& d = rec();
  // Gain and mode are saved before being overwritten below. Each start needs its end, since a
  // second start would save the altered values instead.
  d.agc.gain_saved = d.agc.gain;
  d.agc.mode_saved = d.agc.mode;
  d.agc.mode = 0;
  d.operation_mode = PCI_CONTINUOUS_RX;
  d.agc.gain = short(std::abs(trunc_i32(d.rx_sens.gain)));
  return pcic_rf_rx_control_command_send();
}

WORD pcit_rxsens_value_set(WORD id, double) {
  if (id != PCI_TVAL_RX_1 && id != PCI_TVAL_RX_2) return pci_fail(PCI_UNKNOWN_ID,
                                                                  "pcit_rxsens_value_set: 'not supported!'");
  PHONE_DATA_STR& d = rec();
  PCI_BURST_POWERS& p = pci_burst_powers;
  const BYTE selector = low_byte(d.rx_sens.gain);
  short si[PCI_RX_BURST_SAMPLES], sq[PCI_RX_BURST_SAMPLES];
  if (id == PCI_TVAL_RX_1) {
    double sum = 0;
    // Each pass overwrites the noise fields, so the total is summed separately, and noise_i and
    // noise_q end up as those of the last burst.
    for (int n = 0; n < kNoiseBursts; ++n) {
      if (WORD rc = msg_loc_read_rx_burst(selector, si, sq)) return pci_mapped(rc);
      pcic_rx_burst_power_calc(si, sq, &p.noise_i, &p.noise_q, &p.noise);
      sum += p.noise;
    }
    // This is the mean of the bursts' dB values, not the dB value of their mean power.
    p.noise = sum / kNoiseBursts;
  } else {
    if (WORD rc = msg_loc_read_rx_burst(selector, si, sq)) return pci_mapped(rc);
    pcic_rx_burst_power_calc(si, sq, &p.signal_i, &p.signal_q, &p.signal);
  }
  // Worked out after either measurement from the latest signal and noise. A signal of 40 and noise
  // of 10 give 30.64 here, an SNR of 34.64 and, in the GSM 900 group, a sensitivity of -116.37.
  d.rx_sens.signal = float(66 - p.signal + 4.64);
  d.rx_sens.iq_balance = float(p.signal_i - p.signal_q);
  d.rx_sens.snr = float(p.signal - p.noise + 4.64);
  d.rx_sens.sensitivity = float((pcic_is_gsm900_group() ? -81.73 : -79.73) - d.rx_sens.snr);
  return PCI_OK;
}

WORD pcit_rxsens_tuning_end(WORD code) {
  if (code != PCI_EXIT) return pci_fail(PCI_UNKNOWN_ID,
                                        "pcit_rxsens_tuning_end: 'only PCI_EXIT supported!'");
  PHONE_DATA_STR& d = rec();
  // The saved settings go back into the record before the command is sent.
  d.agc.gain = d.agc.gain_saved;
  d.agc.mode = d.agc.mode_saved;
  d.operation_mode = PCI_PULSED_RX;
  return pcic_rf_rx_control_command_send();
}
