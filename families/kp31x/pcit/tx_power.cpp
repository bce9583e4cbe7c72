// TX power level tuning: one value per power level as a fraction of full
// scale, sent as a ramp factor over a base DAC value common to all levels
// (level 20), with a search for the base level on the 1800/1900 phones and
// the whole level block written at save.
#include "pcit/tune_util.h"

using namespace kp31x::tune;

namespace {

constexpr double kStep = 1.0073;  // about 0.063 dB
constexpr float kMax = 1.0f, kMin = 0.001f;
constexpr int kBlockWords = 21;

// The level of a value id: 4256 + 4n for n = 0..20; 0xF07A (level 21) only
// where `extra` allows it. -1 when the id is none of them.
int level_of(WORD id, bool extra) {
  if (extra && id == PCI_TVAL_POWER_LEVEL_21) return 21;
  if (id < PCI_TVAL_POWER_LEVEL_0 || id > PCI_TVAL_POWER_LEVEL_BASE) return -1;
  if ((id - PCI_TVAL_POWER_LEVEL_0) % 4) return -1;
  return (id - PCI_TVAL_POWER_LEVEL_0) / 4;
}

// Kept between 0.001 and 1.0 (as single-precision values).
float clamped(double v) {
  if (v > 1.0) return kMax;
  if (v <= 0.0 || float(v) < kMin) return kMin;
  return float(v);
}

// Transmits level n.
WORD transmit(int n) {
  rec().tx_power_level = WORD(n);
  return pcic_tx_power_factor_write();
}

// The search for the base level: the phone's A/D channel 1 reads 100 or more
// once the base DAC reaches the power amplifier's threshold.
WORD base_level_search() {
  PHONE_DATA_STR& d = rec();
  if (WORD rc = msg_loc_dsp_bitmask_write(2, 12, 0xFFFE, 4)) {
    const WORD code = ktx_status_to_pci(rc);
    return pci_fail(code, "base level tuning failed");
  }
  double x = 128.0;
  int step = 128;
  for (int i = 0; i < 7; ++i) {
    pcit_power_level_value_set(PCI_TVAL_POWER_LEVEL_BASE, x / 1023);
    WORD ad[8] = {};
    BYTE count = 0;
    if (WORD rc = msg_loc_ad_conv_read(&count, ad, 8)) return pci_mapped(rc);
    for (int k = 0; k < 8 && k < count; ++k) d.ad_values[k] = ad[k];
    step /= 2;
    x += d.ad_values[1] >= 100 ? -step : step;
  }
  // A search that ran into either end still leaves a base level the phone
  // can keep.
  d.power_level_values[20] = clamped((x - 2) / 1023);
  return PCI_OK;
}

}  // namespace

WORD pcic_power_levels_read(BYTE memory_mode) {
  PHONE_DATA_STR& d = rec();
  BYTE block[2 * kBlockWords] = {};
  if (WORD rc = pcic_mem_read(memory_mode, PCI_BLOCK_POWER_LEVELS + d.tuning_memory_offset,
                              sizeof block, block))
    return rc;
  float* lv = d.power_level_values;
  for (int i = 0; i < 20; ++i) lv[i] = float(be_word(block, i) / 16384.0);
  lv[20] = float(be_word(block, 20) / 1023.0);
  if (absolute_levels()) {
    for (int i = 0; i < 20; ++i) lv[i] += lv[20];
    return PCI_OK;
  }
  BYTE word[2] = {};
  const WORD rc = pcic_mem_read(1, PCI_BLOCK_COEFFICIENT_WORD, sizeof word, word);
  if (rc == PCI_OK) d.tuning.coefficient_word = be_word(word, 0);
  return rc;
}

WORD pcic_power_levels_write() {
  PHONE_DATA_STR& d = rec();
  const float* lv = d.power_level_values;
  const bool absolute = absolute_levels();
  std::int32_t words[kBlockWords];
  for (int i = 0; i < 20; ++i)
    words[i] = trunc_i32((absolute ? double(lv[i]) - lv[20] : double(lv[i])) * 16384);
  words[20] = trunc_i32(double(lv[20]) * 1023);
  if (!absolute) words[18] = d.tuning.coefficient_word;
  // A word that does not fit the phone's unsigned block would corrupt its
  // calibration.
  for (std::int32_t w : words)
    if (w < 0 || w > 0xFFFF)
      return pci_fail(PCI_INVALID_PARAMETER,
                      "pcic_power_levels_write: 'power level word out of range!'");
  BYTE block[2 * kBlockWords];
  for (int i = 0; i < kBlockWords; ++i) put_be_word(block, i, WORD(words[i]));
  if (WORD rc = pcic_mem_write(1, PCI_BLOCK_POWER_LEVELS + d.tuning_memory_offset, sizeof block,
                               block))
    return rc;
  if (!dsp_word12_type()) return PCI_OK;
  BYTE word[2];
  put_be_word(word, 0, d.tuning.coefficient_word);
  return pcic_mem_write(1, PCI_BLOCK_COEFFICIENT_WORD, sizeof word, word);
}

WORD pcic_tx_power_factor_write() {
  PHONE_DATA_STR& d = rec();
  const WORD n = d.tx_power_level;
  if (n >= PCI_POWER_LEVEL_VALUES)
    return pci_fail(PCI_INVALID_PARAMETER, "pcic_tx_power_factor_write: 'invalid tx_power_level!'");
  const double v = d.power_level_values[n], b0 = d.power_level_values[20];
  const WORD base = as_u16(b0 * 1023);
  WORD factor = 0;
  // An unsigned ramp: a level below the base goes out with none, the lowest
  // the phone can be sent, never as a wrapped (large) ramp.
  if (n != 20) factor = clamped_u16((absolute_levels() ? v - b0 : v) * MAC_PCI_MAX_RAMP);
  if (double(factor) / MAC_PCI_MAX_RAMP + base > 1023)
    return pci_fail(PCI_INVALID_PARAMETER,
                    "pcic_tx_power_factor_write: 'power_factor/MAC_PCI_MAX_RAMP+base>1023!'");
  if (WORD rc = pcic_dsp_word12_for_power_level()) return rc;
  return pci_io(msg_loc_tx_power_factor_write(factor, base));
}

WORD pcit_power_level_tuning_start(WORD code) {
  PHONE_DATA_STR& d = rec();
  d.tx_power_level = absolute_levels() ? pcic_last_power_level() : 20;
  d.operation_mode = PCI_PULSED_TX;
  switch (code) {
    case PCI_DEFAULT: pci_last_error_set(0, "pcit_power_level_tuning_start: 'pci_default:'"); break;
    case PCI_READ_PHONE_MODE3:
      if (WORD rc = pcic_power_levels_read(3)) return rc;
      break;
    case PCI_READ_PHONE:
      if (WORD rc = pcic_power_levels_read(1)) return rc;
      break;
    default: return pci_fail(PCI_INVALID_PARAMETER, "pcit_power_level_tuning_start: 'default:'");
  }
  if (WORD rc = pcic_rf_tx_control_command_send()) return rc;
  if (dsp_word12_type()) return base_level_search();
  return PCI_OK;
}

WORD pcit_power_level_value_load(WORD id, double* value) {
  const int n = level_of(id, false);
  if (n < 0) return pci_fail(PCI_UNKNOWN_ID, "pcit_power_level_value_load: 'default:'");
  *value = rec().power_level_values[n];
  return PCI_OK;
}

WORD pcit_power_level_value_store(WORD id, double value) {
  const int n = level_of(id, false);
  if (n < 0) return pci_fail(PCI_UNKNOWN_ID, "pcit_power_level_value_store: 'default:'");
  rec().power_level_values[n] = clamped(value);
  return PCI_OK;
}

WORD pcit_power_level_value_change(WORD id, short step, BYTE* flag) {
  const int n = level_of(id, true);
  if (n < 0) return pci_fail(PCI_UNKNOWN_ID,
                             "pcit_power_level_value_change: 'Power level not found!'");
  float& level = rec().power_level_values[n];
  double v = level;
  for (int i = 0; i < step; ++i) v *= kStep;
  for (int i = 0; i > step; --i) v /= kStep;
  level = clamped(v);
  *flag = level == kMax || level == kMin ? 1 : 0;
  return transmit(n);
}

WORD pcit_power_level_value_set(WORD id, double value) {
  const int n = level_of(id, true);
  if (n < 0) return pci_fail(PCI_UNKNOWN_ID,
                             "pcit_power_level_value_set: 'Power level not found!'");
  rec().power_level_values[n] = clamped(value);
  return transmit(n);
}

WORD pcit_power_level_tuning_end(WORD code) {
  PHONE_DATA_STR& d = rec();
  const bool prepare = code == PCI_PREPARE || code == PCI_PREPARE_SAVE_EXIT;
  const bool save = code == PCI_SAVE || code == PCI_SAVE_EXIT || code == PCI_PREPARE_SAVE_EXIT;
  const bool exit = code == PCI_EXIT || code == PCI_SAVE_EXIT || code == PCI_PREPARE_SAVE_EXIT;
  WORD status = PCI_OK;
  if (prepare)
    if (WORD rc = pcic_tx_pwr_tuning_calculation()) return rc;
  if (code == PCI_SAVE || code == PCI_SAVE_EXIT) fill_untuned_levels();
  if (save) {
    if (WORD rc = pcic_tx_pwr_levels_order_check()) return rc;
    if (WORD rc = pcic_power_levels_write()) return rc;
  }
  if (exit) {
    d.operation_mode = PCI_PULSED_RX;
    status = pcic_operation_mode_set();
  }
  if (status == PCI_OK && dsp_word12_type()) return pcic_dsp_word12_set(0xFFFB, 1);
  return status;
}
