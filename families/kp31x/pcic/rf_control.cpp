// RF control requests built from the phone record, the receiver gain
// conversions, the defaults of each phone type and band, and the reload of
// the tuning data after a mode change.
#include "pcic/pcic.h"

#include "pcit/pcit.h"
#include "proc/pci_self_test.h"
#include "proc/pci_status.h"

#include <initializer_list>

using namespace kp31x;

namespace {

// Gives a reference, not a copy, so assignments through it change the shared phone record.
// phone_data must point to a record before anything here runs.
PHONE_DATA_STR& rec() { return *phone_data; }

bool type_is(BYTE t) { return rec().cellular_type == t; }
bool dual_in_900() { return type_is(PCI_TYPE_DUAL) && rec().mode_band == PCI_BAND_GSM900; }

// What the RF requests carry for an operation mode; -1 where it is refused.
struct ModeRow {
  WORD mode;
  int frame_x, frame_y;
  int rx_mode;
  int tx_flag;
};
// PCI_PULSED_ALL has no row, so mode_row gives null for it and the frame, RX and TX requests
// refuse it.
constexpr ModeRow kModes[] = {
    {PCI_CONTINUOUS_RX, 0, 0, 0, -1},
    {PCI_CONTINUOUS_TX, 0, 1, -1, 0},
    {PCI_PULSED_RX, 1, 0, 1, -1},
    {PCI_PULSED_TX, 1, 1, -1, 1},
};
const ModeRow* mode_row(WORD mode) {
  for (const ModeRow& r : kModes)
    if (r.mode == mode) return &r;
  return nullptr;
}
// Used to pick the error of a refused request: a mode known here but unusable gives
// PCI_UNKNOWN_ID, an unlisted number PCI_INVALID_PARAMETER.
bool known_mode(WORD mode) { return mode_row(mode) || mode == PCI_PULSED_ALL; }

// A double or float as the phone's 16-bit word: truncated toward zero.
WORD truncated_word(double v) { return WORD(static_cast<int>(v)); }

}  // namespace

// ---------------------------------------------------------------------------
// Band rules

bool pcic_is_gsm900_group() {
  if (type_is(PCI_TYPE_GSM1800) || type_is(PCI_TYPE_GSM1900)) return false;
  // A dual phone counts by its current band, so its power levels and threshold change when
  // mode_band does. Types other than the three tested count as GSM 900.
  return !type_is(PCI_TYPE_DUAL) || dual_in_900();
}

WORD pcic_first_power_level() { return pcic_is_gsm900_group() ? 5 : 0; }

WORD pcic_last_power_level() {
  // Level 19 needs both the 900 group and power_range_flag; in the other bands the flag has no
  // effect and the range ends at 15.
  return pcic_is_gsm900_group() && rec().power_range_flag ? 19 : 15;
}

// The gain from which the front end is switched on. The RX request and both gain conversions must
// use this same value, or the gain and the DAC word no longer match.
short pcic_front_end_threshold() {
  if (pcic_is_gsm900_group()) return dual_in_900() ? 36 : 33;
  return type_is(PCI_TYPE_DUAL) ? 27 : 26;
}

WORD pcic_dsp_word12_set(WORD mask, WORD value) {
  return pci_io(msg_loc_dsp_bitmask_write(2, 12, mask, value));
}

WORD pcic_dsp_word12_for_power_level() {
  if (!type_is(PCI_TYPE_GSM1800) && !type_is(PCI_TYPE_GSM1900)) return PCI_OK;
  const WORD level = rec().tx_power_level;
  // The two masks differ only in bit 1, and the value 2 is that same bit. Levels 0 to 7 and 20
  // take the first form, levels 8 to 19 and those above 20 the second.
  return level < 8 || level == 20 ? pcic_dsp_word12_set(0xFFFD, 0) : pcic_dsp_word12_set(0xFFFF, 2);
}

// ---------------------------------------------------------------------------
// RF requests

WORD pcic_frame_set_command_send() {
  // The stop goes out before the mode is looked up, so a refused mode still leaves the frame
  // stopped.
  if (WORD rc = msg_loc_frame_stop()) return pci_mapped(rc);
  const ModeRow* row = mode_row(rec().operation_mode);
  if (!row) return pci_fail(PCI_UNKNOWN_ID, "pcic_frame_set_command_send: 'default'");
  const PHONE_DATA_STR& d = rec();
  return pci_io(msg_loc_frame_set(d.channel, d.channel, d.monitoring_channel, BYTE(row->frame_x),
                                  BYTE(row->frame_y), truncated_word(d.afc.init_value)));
}

WORD pcic_rf_rx_control_command_send() {
  PHONE_DATA_STR& d = rec();
  // The limits are those of a signed 10-bit number. The record's DAC is tested in every agc.mode,
  // also in mode 0, where the request then carries a computed one.
  if (d.agc.dac < -512 || d.agc.dac > 511)
    return pci_fail(PCI_INVALID_PARAMETER, "pcic_rf_rx_control_command_send: 'invalid agc.dac'");
  short dac = d.agc.dac;
  // In mode 0 the gain decides: the DAC is computed into the local copy, leaving agc.dac as it
  // was, while front_end is written back to the record. In other modes both go out as the record
  // holds them.
  if (d.agc.mode == 0) {
    if (WORD rc = pcic_agc_to_agc_dac(&dac)) return rc;
    // Must be the same comparison as in pcic_agc_to_agc_dac, which subtracts the threshold from
    // the gain exactly when the front end is on.
    d.agc.front_end = d.agc.gain >= pcic_front_end_threshold() ? 1 : 0;
  }
  const ModeRow* row = mode_row(d.operation_mode);
  if (!row || row->rx_mode < 0)
    return pci_fail(known_mode(d.operation_mode) ? PCI_UNKNOWN_ID : PCI_INVALID_PARAMETER,
                    known_mode(d.operation_mode)
                        ? "pcic_rf_rx_control_command_send: 'Not supported parameter!'"
                        : "pcic_rf_rx_control_command_send: 'default:'");
  return pci_io(msg_loc_rx_control(d.channel, d.monitoring_channel, WORD(d.afc.dac), WORD(dac),
                                   BYTE(row->rx_mode), BYTE(d.agc.front_end)));
}

WORD pcic_rf_tx_control_command_send() {
  PHONE_DATA_STR& d = rec();
  BYTE code;
  // The phone's codes run opposite to the record's types: type 0 is sent as 2 and type 2 as 0.
  switch (d.tx_data_type) {
    case PCI_DATA_TYPE_0: code = 2; break;
    case PCI_DATA_TYPE_1: code = 1; break;
    case PCI_DATA_TYPE_2: code = 0; break;
    default: return pci_fail(PCI_INVALID_PARAMETER,
                             "pcic_rf_tx_control_command_send: 'default: invalid data_type!'");
  }
  const ModeRow* row = mode_row(d.operation_mode);
  if (!row || row->tx_flag < 0)
    return pci_fail(known_mode(d.operation_mode) ? PCI_UNKNOWN_ID : PCI_INVALID_PARAMETER,
                    known_mode(d.operation_mode)
                        ? "pcic_rf_tx_control_command_send: 'Not supported parameter!'"
                        : "pcic_rf_tx_control_command_send: 'default: invalid operation_mode!'");
  // Comes after both checks, so a refused data type or mode sends nothing, and before the TX
  // request, which is not sent if this write fails.
  if (WORD rc = pcic_dsp_word12_for_power_level()) return rc;
  return pci_io(msg_loc_tx_control(d.channel, BYTE(d.tx_power_level), code, BYTE(row->tx_flag)));
}

WORD pcic_operation_mode_set() {
  // The frame set request is not part of this; only the RX or TX control goes out, chosen by the
  // direction of the mode.
  switch (rec().operation_mode) {
    case PCI_CONTINUOUS_RX:
    case PCI_PULSED_RX: return pcic_rf_rx_control_command_send();
    case PCI_CONTINUOUS_TX:
    case PCI_PULSED_TX: return pcic_rf_tx_control_command_send();
    case PCI_PULSED_ALL: return pci_fail(PCI_UNKNOWN_ID,
                                         "pcic_operation_mode_set: 'PCI_PULSED_ALL not supported!'");
    default: return pci_fail(PCI_UNKNOWN_ID, "pcic_operation_mode_set: 'default:'");
  }
}

// ---------------------------------------------------------------------------
// Receiver gain: the gain codes are the DAC values of 0, 3, 6 .. 57 dB.

WORD pcic_agc_to_agc_dac(short* dac) {
  pci_clear();
  const PHONE_DATA_STR& d = rec();
  const short t = pcic_front_end_threshold();
  int g = d.agc.gain;
  if (g >= t) g -= t;
  // Below 0 dB there is no gain code to start from.
  if (g < 0) return pci_fail(PCI_INVALID_PARAMETER, "pcic_agc_to_agc_dac: 'agc.gain < 0'");
  // Gains past the table take its last code. The test also keeps k + 1 inside it: 56 gives k = 18
  // and reads code 19 at most.
  if (g >= 57) {
    *dac = d.gain_codes[19];
    return PCI_OK;
  }
  const int k = g / 3, r = g % 3;
  *dac = short(d.gain_codes[k] + r * (d.gain_codes[k + 1] - d.gain_codes[k]) / 3.0);
  return PCI_OK;
}

// The inverse of pcic_agc_to_agc_dac. With codes 4 and 5 at 100 and 130, a DAC of 120 stops at i =
// 5; the step is 10 per dB, giving 12 + 2 = 14 dB, or 47 with the front end on and a threshold of
// 33.
WORD pcic_agc_dac_to_agc(short* gain) {
  const PHONE_DATA_STR& d = rec();
  // Finds the interval's upper code and relies on ascending codes. A DAC below code 0 uses the
  // first interval and one at or above code 19 the last, so the result can lie outside 0 to 57 dB.
  int i = 1;
  while (i <= 18 && !(d.agc.dac < d.gain_codes[i])) ++i;
  pci_clear();
  // Two equal neighbours would make the step zero and the division below invalid. The whole table
  // is checked, not just the interval in use.
  for (int j = 0; j < 19; ++j)
    if (d.gain_codes[j] == d.gain_codes[j + 1])
      return pci_fail(133, "pcic_agc_dac_to_agc: 'same gain_codes'");
  const double step = (d.gain_codes[i] - d.gain_codes[i - 1]) / 3.0;
  int g = 3 * (i - 1) + static_cast<int>((d.agc.dac - d.gain_codes[i - 1]) / step);
  if (d.agc.front_end == 1) g += pcic_front_end_threshold();
  *gain = short(g);
  return PCI_OK;
}

// ---------------------------------------------------------------------------
// Defaults

namespace {

struct DefaultRow {
  WORD channel, monitoring;
  float rx_sens_gain;
  // Added to the handles of the power level and gain code blocks when the tuning data is reloaded.
  BYTE memory_offset;
};

// Indexed by power level, in units of 1/16384: 8261 becomes about 0.504. Levels 0 to 4 lie below
// the first GSM 900 level, 5, and repeat its value.
constexpr int kGsm900Levels[20] = {10002, 10002, 10002, 10002, 10002, 10002, 8261,
                                   6884,  5787,  4909,  4202,  3630,  3167,  2791,
                                   2486,  2240,  2043,  1889,  1770,  1685};
constexpr int kOtherLevels[20] = {10142, 7750, 5894, 4522, 3572, 2851, 2147, 1688, 4113, 3146,
                                  2376,  1754, 1295, 934,  672,  459,  0,    0,    347,  11431};

}  // namespace

// The type, band and power_range_flag must already be in the record, since everything else is
// chosen from them.
WORD pcic_default_values_set() {
  pci_clear();
  PHONE_DATA_STR& d = rec();
  d.sleep_time = 2000;
  d.base_offset = 20.0f;
  const WORD first = pcic_first_power_level(), last = pcic_last_power_level();
  // The highest, a middle and the lowest power level. GSM 900 gives 5, 15, 19 with
  // power_range_flag set and 5, 11, 15 without; a dual phone in its upper band gives 0, 11, 15,
  // and the 1800 and 1900 types 0, 7, 15.
  d.tx_pwr_ref_levels[0] = BYTE(first);
  d.tx_pwr_ref_levels[1] = type_is(PCI_TYPE_GSM1800) || type_is(PCI_TYPE_GSM1900) ? 7
                           : type_is(PCI_TYPE_DUAL) && !dual_in_900()             ? 11
                                                                                  : BYTE(last - 4);
  d.tx_pwr_ref_levels[2] = BYTE(last);
  DefaultRow row;
  WORD level = 15;
  if (type_is(PCI_TYPE_GSM900) || dual_in_900()) {
    row = {60, 1, 93.0f, 0};
    level = last;
  } else if (type_is(PCI_TYPE_DUAL) && d.mode_band == PCI_BAND_GSM1800) {
    // The offset 5 makes a dual phone's 1800 band use blocks 278 and 279 where its 900 band uses
    // 273 and 274.
    row = {700, 512, 81.0f, 5};
  } else if (type_is(PCI_TYPE_GSM1800)) {
    row = {700, 512, 81.0f, 0};
  } else if (type_is(PCI_TYPE_GSM1900)) {
    row = {661, 512, 81.0f, 0};
  } else if (type_is(PCI_TYPE_DUAL)) {
    // Reached only by a dual phone whose band is neither 900 nor 1800; those two were taken above.
    return pci_fail(PCI_INVALID_PARAMETER, "pcic_default_values_set: 'mode_band not supported!'");
  } else {
    return pci_fail(PCI_UNKNOWN_ID, "pcic_default_values_set: 'cellular_type not supported!'");
  }
  d.tx_power_level = level;
  d.channel = row.channel;
  d.monitoring_channel = row.monitoring;
  d.rx_sens.gain = row.rx_sens_gain;
  d.tuning_memory_offset = row.memory_offset;
  d.operation_mode = PCI_PULSED_RX;
  d.tx_data_type = PCI_DATA_TYPE_1;
  d.agc.gain = 81;
  // Its status can be dropped because it returns PCI_OK on every path.
  pcic_default_power_levels_set();
  return pcic_default_self_test_groups_set();
}

WORD pcic_default_power_levels_set() {
  PHONE_DATA_STR& d = rec();
  const bool gsm900 = type_is(PCI_TYPE_GSM900) || dual_in_900();
  const int* n = gsm900 ? kGsm900Levels : kOtherLevels;
  for (int i = 0; i < 20; ++i) d.power_level_values[i] = float(n[i] / 16384.0);
  // Entries 20 and 21 follow the twenty levels and are stored directly, without the 1/16384 scale.
  d.power_level_values[20] = gsm900 ? 0.151f : 0.183f;
  d.power_level_values[21] = gsm900 ? 0.166f : 0.198f;
  pci_clear();
  return PCI_OK;
}

WORD pcic_self_test_index_get(WORD self_test_id) {
  for (int i = 0; i < PCI_SELF_TEST_TABLE_SIZE; ++i)
    if (rec().self_test_ids[i] == self_test_id) return WORD(i);
  return 0;
}

// The groups are listed by test id but sent as bitmaps of table positions, so self_test_ids must
// be filled first. The first group that fails ends the loop; those before it stay set.
WORD pcic_default_self_test_groups_set() {
  struct Group {
    WORD id;
    std::initializer_list<WORD> tests;
  };
  // Static storage also keeps the arrays behind the initializer lists alive for as long as the
  // table.
  static const Group kGroups[] = {
      {3101, {0xF034, 0xF036, 0xF05E, 0xF053, 0xF059, 0xF066, 0xF05B, 0xF061, 0xF062, 0xF064}},
      {3102, {0xF052, 0xF035, 0xF040}},
      {3103, {0xF05A}},
      {3104, {0xF065, 0xF063, 0xF052}},
  };
  for (const Group& g : kGroups) {
    BYTE bitmap[PCI_SELF_TEST_BITMAP_BYTES] = {};
    for (WORD id : g.tests) {
      const WORD i = pcic_self_test_index_get(id);
      // Position 10, for example, is bit 2 of byte 1.
      bitmap[i / 8] |= BYTE(1u << (i % 8));
    }
    if (WORD rc = pci_self_test_group_set(g.id, bitmap, PCI_SELF_TEST_TABLE_SIZE)) return rc;
  }
  return PCI_OK;
}

// ---------------------------------------------------------------------------
// Reload of the tuning data

WORD pcic_tuning_data_read() {
  pci_clear();
  PHONE_DATA_STR& d = rec();
  const BYTE off = d.tuning_memory_offset;
  if (WORD rc = pcic_tx_iq_values_read(1)) return rc;

  BYTE afc[6] = {};
  if (WORD rc = pcic_mem_read(1, 263, sizeof afc, afc)) return rc;
  // The phone sends the high byte first: 0x20, 0x00 is 8192, which as the AFC slope gives 1.0.
  auto word = [](const BYTE* b, int i) { return WORD(b[2 * i] << 8 | b[2 * i + 1]); };
  d.afc.slope = float(word(afc, 0) / 8192.0);
  d.afc.psw_slope = float(word(afc, 1));
  d.afc.init_value = float(word(afc, 2));

  BYTE levels[42] = {};
  if (WORD rc = pcic_mem_read(1, 273u + off, sizeof levels, levels)) return rc;
  for (int i = 0; i < 20; ++i) d.power_level_values[i] = float(word(levels, i) / 16384.0);
  // The base level has its own scale, 1/1023, and must be converted before the loop below adds it
  // to the others. Entry 21 is not in the block and keeps its value.
  d.power_level_values[20] = float(word(levels, 20) / 1023.0);
  // The block of types 8 and 13 holds levels relative to the base level.
  if (type_is(PCI_TYPE_GSM900) || type_is(PCI_TYPE_DUAL))
    for (int i = 0; i < 20; ++i) d.power_level_values[i] += d.power_level_values[20];

  BYTE codes[40] = {};
  if (WORD rc = pcic_mem_read(1, 274u + off, sizeof codes, codes)) return rc;
  // A block of zeros leaves the record's gain codes alone. Copying it would make all codes equal,
  // which pcic_agc_dac_to_agc refuses.
  bool any = false;
  for (BYTE b : codes) any = any || b;
  if (any)
    for (int i = 0; i < PCI_GAIN_CODES; ++i) d.gain_codes[i] = short(word(codes, i));
  return PCI_OK;
}
