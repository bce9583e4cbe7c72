// The tuning items: what each does at its start, at its end, and for the
// parameters it owns.
#include "pcit/handlers.h"

#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/phone_data.h"
#include "pci/family.h"
#include "pcit/tuning.h"

#include <fncore/core.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace fncore::pci;

namespace {

// Runs a tuning item from its start to its end and gets, sets or steps the parameters that belong
// to it. The start checks item, variant and start mode, prepares the phone, loads stored values
// where an item supports it, and records the item as active; the end computes, writes the results
// or cancels. In between, the value procedures change the phone data block and send the changes
// that act at once. The active item decides which parameters can be stepped and which A/D answers
// can be read. The public procedures test for the block before any helper dereferences it.
WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }
RQ_PHONE_DATA& data() { return *rq_phone_data; }

WORD be16(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }
void put_be16(BYTE* p, WORD v) {
  p[0] = BYTE(v >> 8);
  p[1] = BYTE(v);
}

// A tuning block of bank 1 or 3 (offset 0).
WORD read_block(WORD start_mode, BYTE block, BYTE length, BYTE* out) {
  const BYTE bank = start_mode == RQ_START_BANK3 ? 3 : 1;
  return pci(rq_msg_loc_memory_read(bank, block, 0, length, out, nullptr));
}
// Writes go to bank 1 even when the item was started from bank 3.
WORD write_block(BYTE block, BYTE length, const BYTE* bytes) {
  return pci(rq_msg_loc_memory_write(1, block, 0, length, bytes, nullptr));
}
bool from_bank(WORD start_mode) { return start_mode == RQ_START_BANK1 || start_mode == RQ_START_BANK3; }
bool valid_start(WORD start_mode) { return start_mode == RQ_START_DATA || from_bank(start_mode); }

WORD ad_read() {
  BYTE count = 0;
  return pci(rq_msg_loc_ad_conv_read(8, data().ad, &count));
}

// Changes the two words alone; the phone learns of it when the caller sends the receiver command.
void receive_off() {
  data().transmitter = RQ_OFF;
  data().continuous_mode = RQ_OFF;
}

// ---- TX power (515) --------------------------------------------------------

int tx_level_of(WORD parameter) { return rq_pcit_parameter_index(kTxPowerParameters, parameter); }

// The A/D value an A/D calibration item answers for a parameter, or null.
const WORD* ad_answer(const RQ_PHONE_DATA& d, WORD item, WORD parameter) {
  auto find = [&](const auto& table) -> const WORD* {
    for (const RqAdAnswer& a : table)
      if (a.parameter == parameter) return &d.ad[a.ad];
    return nullptr;
  };
  if (item == 517) return find(kChargerAnswers);
  if (item == 540) return find(kAd540Answers);
  return nullptr;
}

// The caller has already ruled out an index below 0; 0 to 19 index the table, 20 and 21 are the
// two fields behind it.
float& tx_value(int level) {
  if (level == 20) return data().base_tx_power;
  if (level == 21) return data().second_reference;
  return data().tx_power[level];
}
// A new value of a level, made the current level, and its DAC value sent.
// A value the DAC refuses is not kept: nothing is sent, and the value and
// the current level stay as they were (52).
WORD tx_level_set(int level, float value) {
  RQ_PHONE_DATA& d = data();
  if (level == 21) {  // the second reference: no DAC value
    d.second_reference = value;
    return kOk;
  }
  RQ_PHONE_DATA next = d;
  next.power_level = WORD(level);
  float& slot = level == 20 ? next.base_tx_power : next.tx_power[level];
  slot = value;
  WORD high = 0, low = 0;
  if (WORD refused = rq_pcit_tx_power_dac(next, &high, &low)) return refused;
  // The copy is taken over before the send, so a failing transfer still leaves the new value and
  // level in the block.
  d = next;
  return pci(rq_msg_loc_tx_power_factor_write(high, low));
}

WORD tx_power_on(WORD mode) {
  RQ_PHONE_DATA& d = data();
  d.transmitter = RQ_ON;
  d.power_level = 20;
  d.continuous_mode = RQ_ON;
  // A start from the data keeps the values in the block; a bank start replaces them before the
  // transmitter command goes out.
  if (from_bank(mode)) {
    BYTE block[42];
    if (WORD s = read_block(mode, 0, sizeof block, block)) return s;
    rq_pcit_tx_power_from_block(d, block);
  }
  return rq_pcic_rf_tx_control_command_send();
}

// Cancel switches to the receiver, in local mode only. Compute changes the block and stops there.
// Both writing operations end in the check, the packing and the write, and a refusal on the way
// leaves the phone's stored block untouched.
WORD tx_power_off(WORD op) {
  RQ_PHONE_DATA& d = data();
  if (op == RQ_END_CANCEL) {
    if (d.phone_mode != RQ_PHONE_MODE_LOCAL) return kOk;
    d.transmitter = RQ_OFF;
    return rq_pcic_rf_control_set();
  }
  if (op == RQ_END_COMPUTE || op == RQ_END_COMPUTE_WRITE)
    if (WORD s = rq_pcit_tx_power_compute(d)) return s;
  if (op == RQ_END_COMPUTE) return kOk;
  if (op == RQ_END_WRITE) {
    // Levels outside the tunable range take the nearest tunable one: for GSM with top level 15,
    // levels 0 to 4 copy level 5 and 16 to 19 copy level 15.
    const int first = rq_pci_first_tx_level(d), top = rq_pci_top_tx_level(d);
    for (int level = 0; level < first; ++level) d.tx_power[level] = d.tx_power[first];
    for (int level = top + 1; level < 20; ++level) d.tx_power[level] = d.tx_power[top];
  }
  if (WORD s = rq_pcit_tx_power_check(d)) return s;
  BYTE block[42];
  if (WORD s = rq_pcit_tx_power_to_block(d, block)) return s;
  return write_block(0, sizeof block, block);
}

// ---- AFC (513) ---------------------------------------------------------------

WORD afc_on(WORD) {
  receive_off();
  if (WORD s = rq_pcic_rf_rx_control_command_send()) return s;
  float v[6];
  if (WORD s = pci(rq_msg_dsp_frequency_error(v))) return s;
  return rq_pcit_afc_compute(data(), v, v + 3);
}

WORD afc_off(WORD op) {
  if (op != RQ_END_WRITE && op != RQ_END_COMPUTE_WRITE) return kOk;
  const RQ_PHONE_DATA& d = data();
  // Each value rounded to its word; one the word cannot hold is refused and
  // nothing is written. The errors are read back signed, the slope unsigned,
  // so its word holds either reading.
  const double words[4] = {std::round(d.afc_slope * 8192.0), std::round(d.low_frequency_error * 2048.0),
                           std::round(d.centre_frequency_error * 2048.0), std::round(d.high_frequency_error * 2048.0)};
  if (!(words[0] >= -32768 && words[0] <= 0xFFFF)) return kInvalidParameter;
  for (int k = 1; k < 4; ++k)
    if (!(words[k] >= -32768 && words[k] <= 32767)) return kInvalidParameter;
  BYTE block[10];
  // A slope of 1.1 becomes 9011 and an error of -6.82 becomes -13967, stored as 0xC971. The step
  // through int matters: converting a negative double straight to an unsigned word is undefined.
  for (int k = 0; k < 4; ++k) put_be16(block + 2 * k, WORD(static_cast<int>(words[k])));
  put_be16(block + 8, d.afc_value);
  return write_block(1, sizeof block, block);
}

// ---- TX I/Q (514) --------------------------------------------------------------

WORD iq_send_offsets() {
  const auto b = rq_pcit_iq_offset_bytes(data());
  return pci(rq_msg_loc_dsp_iq_offsets(b[0], b[1]));
}
// Samples `first` to `first + 31`, I byte then Q byte.
void iq_samples(int first, BYTE* out) {
  for (int k = 0; k < 32; ++k) {
    out[2 * k] = BYTE(data().i_table[first + k]);
    out[2 * k + 1] = BYTE(data().q_table[first + k]);
  }
}
// Rebuilds all 128 samples from amplitude and phase and sends them in four parts of 32 samples, 64
// bytes each.
WORD iq_send_tables() {
  rq_pcit_iq_tables(data());
  BYTE samples[64];
  for (BYTE selector = 0; selector < 4; ++selector) {
    iq_samples(32 * selector, samples);
    if (WORD s = pci(rq_msg_loc_dsp_iq_table(selector, samples))) return s;
  }
  return kOk;
}

WORD iq_on(WORD mode) {
  RQ_PHONE_DATA& d = data();
  d.transmitter = RQ_ON;
  d.continuous_mode = RQ_ON;
  d.data_type = 257;
  // The transmitter command goes out before offsets and tables; a bank start reads the four
  // settings in between, so that the tables are built from them.
  if (WORD s = rq_pcic_rf_tx_control_command_send()) return s;
  if (from_bank(mode)) {
    BYTE block[4];
    if (WORD s = read_block(mode, 8, sizeof block, block)) return s;
    rq_pcit_iq_from_block(d, block);
  }
  if (WORD s = iq_send_offsets()) return s;
  return iq_send_tables();
}

WORD iq_off(WORD op) {
  if (op == RQ_END_CANCEL) {
    data().transmitter = RQ_OFF;
    return rq_pcic_rf_control_set();
  }
  if (op != RQ_END_WRITE && op != RQ_END_COMPUTE_WRITE) return kOk;
  BYTE block[4];
  rq_pcit_iq_to_block(data(), block);
  if (WORD s = write_block(8, sizeof block, block)) return s;
  BYTE samples[64];
  // The tables are written as iq_send_tables last built them, to blocks 4 to 7. A failure ends the
  // loop with the earlier blocks already written.
  for (int k = 0; k < 4; ++k) {
    iq_samples(32 * k, samples);
    if (WORD s = write_block(BYTE(4 + k), sizeof samples, samples)) return s;
  }
  return kOk;
}

// ---- RSSI (512) and the receiver AGC test (536) -----------------------------

WORD rssi_on(WORD mode) {
  if (mode != RQ_START_DATA) return kInvalidParameter;
  receive_off();
  return rq_pcic_rf_rx_control_command_send();
}

WORD rssi_off(WORD op) {
  RQ_PHONE_DATA& d = data();
  if (op == RQ_END_COMPUTE || op == RQ_END_COMPUTE_WRITE) rq_pcit_rssi_compute(d);
  if (op != RQ_END_WRITE && op != RQ_END_COMPUTE_WRITE) return kOk;
  BYTE block[40];
  for (int i = 0; i < 20; ++i) put_be16(block + 2 * i, d.rssi[i]);
  // Variant ')' writes the first seven words, 14 bytes; the others write all twenty.
  return write_block(9, d.variant == ')' ? 14 : 40, block);
}

WORD agc_test_on(WORD mode) {
  if (mode != RQ_START_DATA) return kInvalidParameter;
  RQ_PHONE_DATA& d = data();
  // The AGC settings are saved before the test takes over with automatic AGC at the receiver
  // level's magnitude, so 93.0 gives 93; agc_test_off puts them back.
  d.saved_agc_db = d.agc_db;
  d.saved_manual_agc = d.manual_agc;
  d.manual_agc = 0;
  receive_off();
  d.agc_db = WORD(std::abs(int(d.receiver_level)));
  return rq_pcic_rf_rx_control_command_send();
}

WORD agc_test_off(WORD op) {
  // Restoring waits for the cancel; the other operations succeed and leave the test settings in
  // force.
  if (op != RQ_END_CANCEL) return kOk;
  RQ_PHONE_DATA& d = data();
  d.agc_db = d.saved_agc_db;
  d.manual_agc = d.saved_manual_agc;
  return rq_pcic_rf_rx_control_command_send();
}

// ---- Power connector diagram (539) ------------------------------------------

WORD connector_on(WORD mode) {
  RQ_PHONE_DATA& d = data();
  d.transmitter = RQ_ON;
  d.continuous_mode = RQ_ON;
  if (from_bank(mode)) {
    BYTE block[64];
    if (WORD s = read_block(mode, 2, sizeof block, block)) return s;
    for (int i = 0; i < 32; ++i) d.power_connector[i] = be16(block + 2 * i);
  }
  // The frames are stopped first, then the 32 words go out with the current power level, then the
  // frames are set again with both flags 1, as the transmitter word was turned on above.
  if (WORD s = pci(rq_msg_dsp_frame_stop())) return s;
  if (WORD s = pci(rq_msg_loc_power_connector_write(BYTE(d.power_level), d.power_connector))) return s;
  const BYTE first = d.transmitter == RQ_OFF && d.continuous_mode == RQ_ON ? 0 : 1;
  const BYTE second = d.transmitter != RQ_OFF ? 1 : 0;
  return pci(rq_msg_dsp_frame_set(d.channel, d.channel, d.monitoring_channel, first, second));
}

WORD connector_off(WORD op) {
  if (op == RQ_END_WRITE || op == RQ_END_COMPUTE_WRITE) {
    BYTE block[64];
    for (int i = 0; i < 32; ++i) put_be16(block + 2 * i, data().power_connector[i]);
    if (WORD s = write_block(2, sizeof block, block)) return s;
  }
  // Compute leaves the transmitter running; the writes and the cancel go on to switch it off and
  // return to the receiver.
  if (op == RQ_END_COMPUTE) return kOk;
  data().transmitter = RQ_OFF;
  return rq_pcic_rf_control_set();
}

// ---- A/D calibration (517, 518, 540, 544, 545, 547) --------------------------

WORD ad_on(WORD item, WORD mode) {
  // Nothing is loaded from the bank, yet this is the one start mode accepted. Items 518 and 540
  // stop the frames and take no reading here; the rest fill the eight A/D values.
  if (mode != RQ_START_BANK1) return kInvalidParameter;
  if (item == 518 || item == 540) return pci(rq_msg_dsp_frame_stop());
  return ad_read();
}

WORD ad_off(WORD item, WORD op) {
  if (op != RQ_END_WRITE && op != RQ_END_COMPUTE_WRITE) return kOk;
  WORD channel = 0, values[8];
  if (WORD s = rq_pcit_ad_calibration_values(data(), item, &channel, values)) return s;
  return pci(rq_msg_loc_ad_calibration_write(channel, values));
}

// ---- LCD contrast (546) --------------------------------------------------------

WORD lcd_on(WORD mode) { return mode == RQ_START_DATA ? WORD(kOk) : WORD(kInvalidParameter); }

// Sends the contrast with 128 added, so 20 goes out as 148.
WORD lcd_send(BYTE contrast) { return pci(rq_msg_param_set(78, 0, 1, {BYTE(contrast + 128)})); }

WORD lcd_off(WORD op) {
  if (op == RQ_END_CANCEL) return lcd_send(data().lcd_contrast);
  if (op != RQ_END_WRITE && op != RQ_END_COMPUTE_WRITE) return kOk;
  const BYTE block[1] = {data().lcd_contrast};
  return write_block(12, 1, block);
}

// An item listed here without a case of its own in the start and end switches is handled as an A/D
// calibration.
bool known_item(WORD item) {
  static constexpr WORD kItems[] = {512, 513, 514, 515, 517, 518, 536, 539, 540, 544, 545, 546, 547};
  for (WORD i : kItems)
    if (i == item) return true;
  return false;
}

// The noise measured by parameter 375, for the results of the signal (376).
float g_noise = 0;

// Parameter 375 averages seven bursts and keeps the result; 376 reads one burst and sets it
// against that noise, so 375 has to be measured first. The sample arrays are static and shared
// between calls, so two calls must not run at once.
WORD noise(WORD parameter, float* value) {
  RQ_PHONE_DATA& d = data();
  static short is[150], qs[150];
  const BYTE level = BYTE(std::abs(int(d.receiver_level)));
  if (parameter == 375) {
    float sum = 0;
    for (int k = 0; k < 7; ++k) {
      if (WORD s = pci(rq_msg_dsp_burst_read(level, is, qs))) return s;
      sum += rq_pcit_burst_powers(is, qs).both;
    }
    g_noise = sum / 7;
    *value = g_noise;
    return kOk;
  }
  if (WORD s = pci(rq_msg_dsp_burst_read(level, is, qs))) return s;
  const RqBurstPower p = rq_pcit_burst_powers(is, qs);
  rq_pcit_noise_results(d, g_noise, p.both, p.i, p.q);
  *value = p.both;
  return kOk;
}

}  // namespace

WORD rq_pci_tune_on(WORD item, WORD start_mode) {
  if (!rq_phone_data) return kGeneral;
  RQ_PHONE_DATA& d = data();
  if (!known_item(item) || ((item == 546 || item == 547) && !rqfam::extended_variant(d.variant)) || !valid_start(start_mode)) {
    d.active_item = 0;
    return rq_pci_store(kInvalidParameter);
  }
  WORD s;
  switch (item) {
    case 512: s = rssi_on(start_mode); break;
    case 513: s = afc_on(start_mode); break;
    case 514: s = iq_on(start_mode); break;
    case 515: s = tx_power_on(start_mode); break;
    case 536: s = agc_test_on(start_mode); break;
    case 539: s = connector_on(start_mode); break;
    case 546: s = lcd_on(start_mode); break;
    default: s = ad_on(item, start_mode); break;
  }
  // Stepping and the A/D answers look at this item, so a failed start must leave none.
  d.active_item = s == kOk ? item : 0;
  return rq_pci_store(s);
}

// The item is checked against the list and not against the active one. Here only a successful
// cancel clears the active item, so after a compute or write its parameters can still be stepped
// and the item ended again.
WORD rq_pci_tune_off(WORD item, WORD operation) {
  if (!rq_phone_data) return kGeneral;
  if (!known_item(item) || operation < RQ_END_COMPUTE || operation > RQ_END_CANCEL)
    return rq_pci_store(kInvalidParameter);
  WORD s;
  switch (item) {
    case 512: s = rssi_off(operation); break;
    case 513: s = afc_off(operation); break;
    case 514: s = iq_off(operation); break;
    case 515: s = tx_power_off(operation); break;
    case 536: s = agc_test_off(operation); break;
    case 539: s = connector_off(operation); break;
    case 546: s = lcd_off(operation); break;
    default: s = ad_off(item, operation); break;
  }
  if (operation == RQ_END_CANCEL && s == kOk) data().active_item = 0;
  return rq_pci_store(s);
}

// For 354 and 355 the value is input as well, giving the level to step at. It is written on
// success alone, so a failure leaves the caller's number as it was.
WORD rq_pci_tuning_value_get(WORD parameter, float* value) {
  if (!rq_phone_data) return kGeneral;
  RQ_PHONE_DATA& d = data();
  float v = 0;
  WORD s = kOk;
  switch (parameter) {
    case 354:
    case 355: {
      // The step goes out as the byte of the level's magnitude; a level past
      // it would step at another level.
      if (!(std::fabs(*value) < 256)) return rq_pci_store(kInvalidParameter);
      BYTE status = 0;
      s = pci(rq_msg_dsp_rssi_value_set(short(*value), &status, d.rssi));
      v = *value;
      break;
    }
    case 375:
    case 376: s = noise(parameter, &v); break;
    case 453:
    case 454:
      // Each point is an A/D reading of its own (channel value 0).
      if (parameter == 454 && !rqfam::traits().battery_two_points) return rq_pci_store(kInvalidParameter);
      s = ad_read();
      if (s == kOk) {
        if (parameter == 453) d.first_battery_point = d.ad[0];
        else d.second_battery_point = d.ad[0];
        v = d.ad[0];
      }
      break;
    case 458: v = d.lcd_ad; break;
    case 457:
      if (!rqfam::extended_variant(d.variant)) return rq_pci_store(kInvalidParameter);
      v = d.lcd_contrast;
      break;
    case 286: v = d.high_frequency_error; break;
    case 287: v = d.centre_frequency_error; break;
    case 288: v = d.low_frequency_error; break;
    case 289: v = d.afc_slope; break;
    case 387: v = d.afc_value; break;
    case 388:
    case 389:
    case 390: v = d.afc_points[parameter - 388]; break;
    case 391: v = d.manual_agc; break;
    case 392: v = d.agc_value; break;
    case 393: v = d.receiver_gain; break;
    case 394: v = d.agc_db; break;
    default:
      // The tables are tried in turn: TX levels, gain steps, the active item's A/D answers, then
      // the RSSI readings. An A/D answer therefore wins over a reading of the same number, and is
      // found only while its item is active.
      if (int level = tx_level_of(parameter); level >= 0) {
        v = tx_value(level);
      } else if (int step = rq_pcit_parameter_index(kGainStepParameters, parameter); step >= 0) {
        v = d.gain_steps[step];
      } else if (const WORD* ad = ad_answer(d, d.active_item, parameter)) {
        v = *ad;
      } else if (d.variant == ')') {
        // This variant keeps four readings, in 1/64 dB.
        const int k = rq_pcit_parameter_index(kFourReadingParameters, parameter);
        if (k < 0) return rq_pci_store(kInvalidParameter);
        // The word is taken as signed: 0xFF9C is -100 and gives -1.5625 dB.
        v = static_cast<short>(d.rssi[k]) * 0.015625f;
      } else if (int k = rq_pcit_parameter_index(kRssiParameters, parameter); k >= 0) {
        v = d.rssi[k];
      } else {
        return rq_pci_store(kInvalidParameter);
      }
  }
  if (s == kOk) *value = v;
  return rq_pci_store(s);
}

WORD rq_pci_tuning_value_set(WORD parameter, float value) {
  if (!rq_phone_data) return kGeneral;
  RQ_PHONE_DATA& d = data();
  switch (parameter) {
    case 457:
      // The negated comparison refuses a NaN too, which would pass a plain test for being out of
      // range.
      if (!rqfam::extended_variant(d.variant) || !(value >= rqfam::traits().lcd_contrast_min && value <= 31))
        return rq_pci_store(kInvalidParameter);
      d.lcd_contrast = BYTE(value);
      return rq_pci_store(lcd_send(d.lcd_contrast));
    case 458:
      if (!(value > 0 && value < 80)) return rq_pci_store(kInvalidParameter);
      // Rounds to the nearest whole number, so 12.6 is kept as 13.
      d.lcd_ad = WORD(value + 0.5f);
      return rq_pci_store(kOk);
    case 391: d.manual_agc = BYTE(value); return rq_pci_store(kOk);
    case 392:
      if (value < -512 || value > 511) return rq_pci_store(kInvalidParameter);
      d.agc_value = short(value);
      return rq_pci_store(kOk);
    case 393: d.receiver_gain = WORD(value); return rq_pci_store(kOk);
    case 394:
      // An AGC dB value outside the band's range would index past the readings.
      if (value < 0 || value > rq_pcit_agc_db_max(d)) return rq_pci_store(kInvalidParameter);
      d.agc_db = WORD(value);
      return rq_pci_store(kOk);
    default: break;
  }
  const int level = tx_level_of(parameter);
  if (level < 0) return rq_pci_store(kInvalidParameter);
  // The value is clamped before it is tried, and tx_level_set makes the level current as well,
  // except for the second reference.
  return rq_pci_store(tx_level_set(level, rq_pcit_tx_power_clamp(value)));
}

// Which parameters can be stepped depends on the active item: with none, or one without steps, the
// answer is kGeneral, while a wrong parameter for a stepping item gives 52.
WORD rq_pci_tuning_change(WORD parameter, int steps) {
  if (!rq_phone_data) return kGeneral;
  RQ_PHONE_DATA& d = data();
  switch (d.active_item) {
    case 515: {
      const int level = tx_level_of(parameter);
      if (level < 0) return rq_pci_store(kInvalidParameter);
      return rq_pci_store(tx_level_set(level, rq_pcit_tx_power_step(tx_value(level), steps)));
    }
    case 514:
      switch (parameter) {
        // Offsets have a message of their own, so a step sends two bytes; phase and amplitude are
        // worked into the samples and need all four tables again.
        case 348: d.iq_offset_a = rq_pcit_iq_offset_step(d.iq_offset_a, steps); return rq_pci_store(iq_send_offsets());
        case 349: d.iq_offset_b = rq_pcit_iq_offset_step(d.iq_offset_b, steps); return rq_pci_store(iq_send_offsets());
        case 350: d.iq_phase = static_cast<signed char>(d.iq_phase + steps); return rq_pci_store(iq_send_tables());
        case 351:
          d.iq_amplitude = static_cast<signed char>(d.iq_amplitude + steps);
          return rq_pci_store(iq_send_tables());
        default: return rq_pci_store(kInvalidParameter);
      }
    case 546:
      if (parameter != 457) return rq_pci_store(kInvalidParameter);
      // Going through the setter applies its limits: from 31, a step of 1 is refused and the
      // contrast stays 31.
      return rq_pci_tuning_value_set(457, float(d.lcd_contrast + steps));
    case 547:
      if (parameter != 458) return rq_pci_store(kInvalidParameter);
      // Here the steps argument is the new value itself and not a distance: 40 sets the value to
      // 40.
      return rq_pci_tuning_value_set(458, float(steps));
    default: return rq_pci_store(kGeneral);
  }
}
