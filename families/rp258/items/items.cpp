/*
 * Carries out one phone operation per call: a switch or a small table picks the requests for an
 * item number, they go out in a fixed order, and the first failure usually stops the sequence.
 * What the phone is believed to be doing lives in the phone data, so many functions store a mode,
 * unit or channel there first and then apply it to the radio from there. A tuning runs as start,
 * change and end: start saves the mode words and records the active item, and end or abandon
 * clears it. Requests already sent are not undone after a later failure.
 */
#include "items/items.h"

#include "msg/requests.h"
#include "tune/tune.h"

#include <fncore/core.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace rp258 {

using fncore::pci::kGeneral;
using fncore::pci::kInvalidParameter;
using fncore::pci::kNotSupported;
using fncore::pci::kWrongResponse;

namespace {

// The seven mode words a tuning saves, in the order of the saved settings.
std::array<WORD*, 7> mode_words(U_PHONE_DATA& p) {
  // The order is a contract: w_tuning_end takes the operation mode from saved_settings[0] and the
  // active unit from saved_settings[1]. The pointers lead into p and must not outlive it.
  return {&p.operation_mode,     &p.active_unit,    &p.traffic_channel, &p.monitoring_channel,
          &p.continuous_channel, &p.tx_power_level, &p.tx_data_type};
}

// Writes seven cells at addresses 0x00FF, 0x01FF and so on up to 0x06FF, with n as the high byte.
// A failure stops the loop, and the cells before it keep their new values.
WORD audio_cells(const BYTE (&cells)[7]) {
  for (int n = 0; n < 7; ++n)
    if (WORD r = w_msg_cell_write(static_cast<WORD>(n << 8 | 0xFF), cells[n])) return r;
  return 0;
}

}  // namespace

// --- mode changes -----------------------------------------------------------

WORD w_normal_mode_enter(U_PHONE_DATA& p) {
  // The band is cleared after the restart so that the tests below can tell whether a band has
  // answered yet.
  WORD r = w_msg_phone_restart();
  p.band = 0;
  // The phone answers only its own band's letter.
  if (r == 0 && (r = w_msg_band_select(kGsm)) == 0) p.band = kGsm;
  // Runs only while no band has answered. It overwrites r, so a phone that refused the first
  // letter and accepts this one still ends with status 0.
  if (p.band == 0 && (r = w_msg_band_select(kPcn)) == 0) p.band = kPcn;
  if (r == 0) p.phone_mode = kNormalMode;
  return r;
}

WORD w_normal_mode(U_PHONE_DATA& p) {
  // The band held before the restart is compared afterwards: the tuning defaults are set again
  // only when the phone came back in another band, so values for the same band survive.
  const WORD kept = p.band;
  const WORD r = w_normal_mode_enter(p);
  if (r == 0 && p.band != kept) w_tune_defaults_set(p);
  return r;
}

// Item 256 only enters local mode, 257 also reads the parameters from the phone, 258 sends those
// in the phone data, and 259 reads first and then sends. With 258 whatever p already holds goes
// out, so it must have been filled before.
WORD w_local_mode_set(U_PHONE_DATA& p, WORD item, const RadioProject& radio) {
  if (item < 256 || item > 259) return kInvalidParameter;
  if (WORD r = w_msg_local_mode_enter()) return r;
  // Set as soon as the phone accepts local mode, so it stays set even if a later step fails.
  p.phone_mode = kLocalMode;
  busy_wait_ms(100);
  void* const c = radio.context;
  if (item == 257 || item == 259) {
    if (WORD r = radio.read_parameters(p, c)) return r;
    if (WORD r = w_tune_ramp_read(p)) return r;
  }
  // For 259 this follows the read, so what goes out is what has just come in. The parameters
  // precede the local mode of the signal processor, and level, AFC and AGC follow it.
  if (item == 258 || item == 259) {
    if (WORD r = radio.send_parameters(p, c)) return r;
    busy_wait_ms(20);
    if (WORD r = w_msg_dsp_local_mode_set(1)) return r;
    if (WORD r = radio.send_level(p, c)) return r;
    busy_wait_ms(20);
    if (WORD r = w_tune_mode_settings_send(p)) return r;
    if (WORD r = radio.send_afc(p, c)) return r;
    if (WORD r = w_tune_tx_control_apply(p)) return r;
    if (WORD r = radio.send_agc(p, c)) return r;
  }
  return w_tune_iq_range_init(p);
}

WORD w_active_unit_set(U_PHONE_DATA& p, WORD unit, const RadioProject& radio) {
  if (unit != kTransmitter && unit != kReceiver) return kInvalidParameter;
  // Stored before it is applied, because the apply step works from p; if that step fails, p still
  // names the new unit.
  p.active_unit = unit;
  return w_tune_active_unit_apply(p, radio);
}

WORD w_channels_set(U_PHONE_DATA& p, WORD channel, WORD second, WORD mode) {
  if (mode == kBurst) {
    // Both channels are checked before either is stored, so a refused call leaves the phone data
    // as it was.
    if (!in_band(p, channel) || !in_band(p, second)) return kInvalidParameter;
    p.traffic_channel = stored_channel(p, channel);
    p.monitoring_channel = stored_channel(p, second);
  } else if (mode == kContinuous) {
    if (!in_band(p, channel)) return kInvalidParameter;
    p.continuous_channel = stored_channel(p, channel);
  } else {
    return kInvalidParameter;
  }
  // Changed only after the channels are accepted, since w_tune_operation_apply works from the
  // phone data. Burst mode fills the traffic and monitoring channels, continuous mode only its
  // own.
  p.operation_mode = mode;
  return w_tune_operation_apply(p);
}

// --- tuning -----------------------------------------------------------------

WORD w_tuning_start(U_PHONE_DATA& p, WORD item, WORD kind) {
  if (kind != 2 && kind != 3) return kInvalidParameter;
  const bool stored = kind == 3;
  // Must come before the start steps, which may change these words; ending or abandoning the
  // tuning relies on the saved copies.
  w_tuning_save_mode_words(p);
  WORD r = 0;
  switch (item) {
    case 515:
      // The table is loaded in either phone mode, but the transmitter part starts only in local
      // mode.
      if (stored) {
        r = w_tune_tx_table_read(p);
      } else {
        w_tune_tx_table_defaults(p);
      }
      if (r == 0 && p.phone_mode == kLocalMode) r = w_tune_tx_power_start(p);
      break;
    case 513: r = stored ? w_tune_afc_start(p) : kNotSupported; break;
    case 518: r = stored ? w_msg_ad_read(0, &p.ad[kAdBattery]) : kNotSupported; break;
    case 517: r = stored ? w_msg_ad_read(1, &p.ad[kAdCharger]) : kNotSupported; break;
    case 512: r = stored ? w_tune_rssi_start(p) : kNotSupported; break;
    case 514:
      // The four values are zeroed first, so a start from defaults runs with zeros, while a stored
      // start overwrites them with the phone's values.
      p.iq_gain = p.iq_phase = p.iq_offset_i = p.iq_offset_q = 0;
      if (stored) r = w_tune_iq_read(p);
      if (r == 0) r = w_tune_iq_start(p);
      break;
    case 536: r = w_tune_noise_start(p); break;
    default: return kInvalidParameter;
  }
  // A failed start leaves the earlier active_tuning in place; the caller can then put the mode
  // words back with w_tuning_abandon.
  if (r == 0) p.active_tuning = item;
  return r;
}

void w_tuning_save_mode_words(U_PHONE_DATA& p) {
  const auto words = mode_words(p);
  for (std::size_t k = 0; k < words.size(); ++k) p.saved_settings[k] = *words[k];
}

void w_tuning_abandon(U_PHONE_DATA& p, const RadioProject& radio) {
  const auto words = mode_words(p);
  // Restores in the order in which w_tuning_save_mode_words stored them, so it is meaningful only
  // after a save. The words go back before the apply call, which sends what they say.
  for (std::size_t k = 0; k < words.size(); ++k) *words[k] = p.saved_settings[k];
  p.active_tuning = 0;
  w_tune_operation_apply(p, radio);
}

WORD w_tuning_change(U_PHONE_DATA& p, WORD item, int steps) {
  // Accepts every third number from 293 to 338, sixteen items, plus 377 and 378. For example 296
  // passes because 3 % 3 is 0, while 294 leaves 1 and is refused.
  if ((item >= 293 && item <= 338 && (item - 293) % 3 == 0) || item == 377 || item == 378)
    return w_tune_power_step(p, item, steps);
  if (item >= 348 && item <= 351) return w_tune_iq_step(p, item, steps);
  return kInvalidParameter;
}

WORD w_tuning_end(U_PHONE_DATA& p, WORD item, WORD op) {
  if (op < 4 || op > 7) return kInvalidParameter;
  // Op 6 sets both calculate and store, and each store waits for r to be 0, so a failed
  // calculation is not written to the phone.
  const bool calculate = op == 4 || op == 6, store = op == 5 || op == 6, end = op == 7;
  WORD r = 0;
  switch (item) {
    case 512:
      if (calculate) r = w_tune_rssi_calculate(p);
      if (r == 0 && store) r = w_tune_rssi_store(p);
      if (r == 0 && end) {
        // Only the mode and the unit are restored here, not all seven saved words. AGC is sent
        // again only when that brings back continuous reception.
        p.operation_mode = p.saved_settings[0];
        p.active_unit = p.saved_settings[1];
        r = w_tune_tx_control_apply(p);
        if (r == 0 && p.operation_mode == kContinuous && p.active_unit == kReceiver) r = w_tune_agc_send(p);
      }
      break;
    case 513:
      if (calculate) r = w_tune_afc_calculate(p);
      if (r == 0 && store) r = w_tune_afc_store(p);
      // Runs after a calculation as well as at the end, and gets op to tell the cases apart; a
      // plain store, op 5, skips it.
      if (r == 0 && op != 5) r = w_tune_afc_end(p, op);
      break;
    case 515:
      if (calculate) r = w_tune_tx_power_calculate(p);
      if (r == 0 && store) r = w_tune_levels_in_order(p) ? kInvalidParameter : w_tune_tx_table_store(p);
      if (r == 0 && end) r = w_tune_tx_power_end(p);
      break;
    default:
      // An item the shared steps do not know counts as success with nothing done.
      if (!w_tuning_end_shared(p, item, op, &r)) r = 0;
      break;
  }
  // Cleared even when an end step failed, so a failing phone cannot leave the tuning marked as
  // active.
  if (end) p.active_tuning = 0;
  return r;
}

WORD w_tune_tx_power_end(U_PHONE_DATA& p, const RadioProject& radio) {
  // Outside local mode nothing is sent, the active unit stays as it is and the result is 0.
  if (p.phone_mode != kLocalMode) return 0;
  if (WORD r = radio.send_parameters(p, radio.context)) return r;
  p.active_unit = kReceiver;
  return w_tune_active_unit_apply(p, radio);
}

bool w_tuning_end_shared(U_PHONE_DATA& p, WORD item, WORD op, WORD* r) {
  // Op 4 matches neither flag, so a calculation for these items returns true with status 0 and
  // does nothing.
  const bool store = op == 5 || op == 6, end = op == 7;
  *r = 0;
  switch (item) {
    case 514:
      if (store) *r = w_tune_iq_store(p);
      if (*r == 0 && end) {
        p.active_unit = kReceiver;
        *r = w_tune_tx_control_apply(p);
      }
      return true;
    case 517:
      if (store) *r = w_tune_charger_ad_store(p);
      return true;
    case 518:
      if (store) *r = w_tune_battery_ad_store(p);
      return true;
    case 536:
      if (end) *r = w_tune_noise_end(p);
      return true;
    default: return false;
  }
}

// --- tests and readings -----------------------------------------------------

WORD w_test_select(U_PHONE_DATA& p, WORD item) {
  // Cleared before the item is checked, so an unknown item also removes an earlier selection. Item
  // 258 does just that and succeeds.
  p.test_selection = 0;
  if (item == 258) return 0;
  if (item < 259 || item > 261) return kInvalidParameter;
  p.test_selection = item;
  return 0;
}

// Reports two results: the return value covers the self-test run and its result list, while
// dsp_test_result holds the code of the signal processor. The second part runs even when the first
// failed.
WORD w_power_up_tests_read(U_PHONE_DATA& p) {
  p.dsp_test_result = 0;
  WORD r = 0;
  const WORD selection = p.test_selection;
  if (selection == 260 || selection == 261) {
    static constexpr BYTE k260[] = {5, 6, 7, 8, 9}, k261[] = {10, 13, 16};
    std::memset(p.test_mask, 0, sizeof p.test_mask);
    // Test n is bit n % 8 of byte n / 8. Tests 5 to 9 thus give 0xE0 in byte 0 and 0x03 in byte 1;
    // tests 10, 13 and 16 give 0x24 in byte 1 and 0x01 in byte 2.
    auto set = [&p](BYTE n) { p.test_mask[n / 8] |= static_cast<BYTE>(1u << (n % 8)); };
    if (selection == 260)
      for (BYTE n : k260) set(n);
    else
      for (BYTE n : k261) set(n);
    WORD accepted = 0;
    // The 24 bits make three mask bytes, enough for the highest test used, 16.
    r = w_msg_self_test_run(24, p.test_mask, &accepted, 15);
  }
  if (r == 0) r = w_msg_self_test_results_read(nullptr, p.self_test_results, sizeof p.self_test_results);
  WORD restart = 0;
  if (r == 0 && selection != 259) {
    // A restart loses the band selection, so the band is selected again before the details are
    // requested. Its status is kept apart from r and shows only in dsp_test_result.
    restart = w_msg_phone_restart();
    if (restart == 0) restart = w_msg_band_select(p.band);
  }
  if (restart == 0) {
    WORD code = 0;
    const WORD d = w_msg_self_test_details_read(2, &code, nullptr, nullptr, 0);
    // A read that gets no response gives 254, like a failed restart; other failures give 0xFFFF.
    p.dsp_test_result = d == 0 ? code : d == fncore::pci::kNoResponse ? 254 : 0xFFFF;
  } else {
    p.dsp_test_result = 254;
  }
  return r;
}

WORD w_display_step(U_PHONE_DATA& p, WORD item) {
  switch (item) {
    case 256: return w_msg_display_pattern_set(0);
    case 257: return w_msg_display_pattern_set(1);
    case 259:
      // The current cell is written with 0 before the display test ends, and if that write fails
      // the test is not ended.
      if (WORD r = w_msg_display_cell_write(p.display_cell, 0)) return r;
      return w_msg_display_test_end();
    case 260: return w_msg_display_cell_write(p.display_cell, 1);
    default: return kInvalidParameter;
  }
}

WORD w_audio_path_set(WORD item) {
  static constexpr BYTE kRows[4][7] = {
      {32, 36, 0, 0, 66, 15, 0}, {32, 36, 0, 0, 194, 15, 0}, {32, 36, 0, 0, 193, 15, 0}, {32, 36, 0, 0, 66, 15, 0}};
  // Not in numeric order: item 256 uses row 3. Keep both arrays in step.
  static constexpr WORD kItems[4] = {257, 258, 259, 256};  // rows 0..3
  for (int row = 0; row < 4; ++row)
    if (kItems[row] == item) return audio_cells(kRows[row]);
  return kInvalidParameter;
}

WORD w_audio_loop_set(WORD /*level*/, WORD item) {
  static constexpr BYTE kRows[6][7] = {{32, 36, 255, 255, 193, 15, 0}, {32, 36, 255, 255, 65, 15, 0},
                                       {32, 36, 255, 255, 194, 15, 0}, {32, 36, 255, 255, 66, 15, 0},
                                       {32, 36, 255, 255, 66, 15, 252}, {32, 36, 255, 255, 193, 128, 15}};
  static constexpr WORD kItems[6] = {257, 258, 259, 260, 264, 265};
  for (int row = 0; row < 6; ++row) {
    if (kItems[row] != item) continue;
    if (WORD r = audio_cells(kRows[row])) return r;
    // The first four items need one more request after the cells; 264 and 265 are complete once
    // the cells are written.
    return row <= 3 ? w_msg_dsp_0a_request() : 0;
  }
  return kInvalidParameter;
}

WORD w_value_read(U_PHONE_DATA& p, WORD item, WORD* value) {
  // The A/D channel of an item and the word of the phone data it fills.
  struct Ad {
    WORD item, channel;
    int word;
  };
  static constexpr Ad kAd[] = {{261, 2, kAd261}, {271, 2, kAd261}, {262, 7, -1},        {263, 5, kAd263},
                               {264, 4, kAd264}, {266, 1, kAdCharger}, {267, 0, kAdBattery}, {268, 3, kAd268}};
  if (item == 256 || item == 269) {
    // The reading is cut toward zero and goes through int, so a negative one keeps its sixteen-bit
    // pattern: 3.9 gives 3 and -1.5 gives 65535.
    double v = 0;
    if (WORD r = w_msg_dsp_04_read(&v)) return r;
    *value = static_cast<WORD>(static_cast<int>(v));
    return 0;
  }
  if (item == 257) {
    BYTE v = 0;
    if (WORD r = w_msg_cell_read(0x0904, &v)) return r;
    *value = v;
    return 0;
  }
  for (const Ad& a : kAd) {
    if (a.item != item) continue;
    if (WORD r = w_msg_ad_read(a.channel, value)) return r;
    // Item 262 has no word in the phone data, marked by -1, so its reading goes only to the
    // caller. For the other items value is read back here and must not be null.
    if (a.word >= 0) p.ad[a.word] = *value;
    return 0;
  }
  return kInvalidParameter;
}

// Uses a numbering of its own: item 261 is channel 3 here but channel 2 in w_value_read. Each item
// here has a word in the phone data, channel 7 included.
WORD w_ad_item_read(U_PHONE_DATA& p, WORD item, WORD* value) {
  struct Ad {
    WORD item, channel;
    int word;
  };
  static constexpr Ad kAd[] = {{256, 5, kAd263},    {257, 4, kAd264}, {259, 1, kAdCharger}, {260, 0, kAdBattery},
                               {261, 3, kAd268},    {263, 7, kAdUnused}, {264, 2, kAd261}};
  for (const Ad& a : kAd) {
    if (a.item != item) continue;
    if (WORD r = w_msg_ad_read(a.channel, value)) return r;
    p.ad[a.word] = *value;
    return 0;
  }
  return kInvalidParameter;
}

// --- identity and settings --------------------------------------------------

WORD w_product_data_read(WORD item, LPSTR buffer, WORD size) {
  // Pairs of item and request kind. Kinds 8 and 2 are answered by the signal processor, the others
  // by the controller.
  static constexpr WORD kKinds[][2] = {{276, 0}, {277, 1}, {278, 8}, {279, 2}, {281, 3}};
  for (const auto& k : kKinds)
    if (k[0] == item) return w_msg_product_data_read(k[1], buffer, size);
  return kInvalidParameter;
}

WORD w_product_code_read(WORD item, LPSTR buffer, WORD size) {
  if (item == 256) {
    if (size <= 4) return kInvalidParameter;
    return w_msg_product_data_read(4, buffer, 5);
  }
  if (item != 257 && item != 258) return kInvalidParameter;
  // Seven characters and the closing NUL need eight bytes.
  if (size <= 7) return kInvalidParameter;
  BYTE b[7] = {};
  if (WORD r = w_eeprom_read(item == 257 ? 33 : 35, sizeof b, b)) return r;
  std::memcpy(buffer, b, sizeof b);
  buffer[7] = 0;
  return 0;
}

WORD w_serial_number_read(LPSTR buffer, WORD size) {
  if (size <= 15) return kInvalidParameter;
  char b[17] = {};
  if (WORD r = w_eeprom_read(11, 16, reinterpret_cast<BYTE*>(b))) return r;
  // The parts of 6, 2, 6 and 1 characters with three slashes make 18, so 19 bytes hold the whole
  // text; snprintf cuts it for a smaller buffer and still ends it with a NUL.
  std::snprintf(buffer, size, "%.6s/%.2s/%.6s/%.1s", b, b + 6, b + 8, b + 14);
  return 0;
}

// Joins four bytes with the highest first: 00 01 02 03 gives 0x00010203. On failure value is left
// untouched.
WORD w_psn_read(DWORD* value) {
  BYTE b[4] = {};
  if (WORD r = w_msg_block_read(56, b, 4)) return r;
  *value = static_cast<DWORD>(b[0]) << 24 | static_cast<DWORD>(b[1]) << 16 | static_cast<DWORD>(b[2]) << 8 | b[3];
  return 0;
}

WORD w_factory_digits_write(WORD item, LPCSTR text) {
  if (item != 257) return kNotSupported;
  BYTE b[2] = {};
  for (int k = 0; k < 4; ++k) {
    if (!text || text[k] < '0' || text[k] > '9') return kInvalidParameter;
    // Two digits share a byte, the first in the high half: "1234" becomes 0x12 0x34. A text
    // shorter than four digits is refused at its NUL before anything is written, and characters
    // after the fourth are ignored.
    b[k / 2] |= static_cast<BYTE>((text[k] - '0') << (k % 2 ? 0 : 4));
  }
  return w_eeprom_write(46, 2, b);
}

WORD w_factory_digits_read(WORD item, LPSTR text, WORD count) {
  if (item != 257) return kNotSupported;
  BYTE b[2] = {};
  if (WORD r = w_eeprom_read(46, 2, b)) return r;
  // text needs room for count + 1 characters when count is below 4, and five otherwise, because
  // the NUL follows the digits. Halves above 9 are not refused: 15 comes out as a question mark.
  const WORD n = count > 4 ? 4 : count;
  for (int k = 0; k < n; ++k) text[k] = static_cast<char>('0' + (k % 2 ? b[k / 2] & 0x0F : b[k / 2] >> 4));
  text[n] = 0;
  return 0;
}

WORD w_defaults_set(U_PHONE_DATA& p, WORD item) {
  switch (item) {
    case 256: return w_msg_defaults_15();
    case 257:
      // The order matters: the band is selected again after the defaults and the following
      // request, and local mode is entered last.
      if (WORD r = w_msg_defaults_13()) return r;
      if (WORD r = w_msg_mcu_10_request()) return r;
      if (WORD r = w_msg_band_select(p.band)) return r;
      return w_msg_local_mode_enter();
    case 258: return w_msg_defaults_14();
    case 259: return w_msg_mcu_21_request(1, 80);
    case 261: return w_msg_mcu_26_request(1, nullptr);
    case 262: return w_msg_mcu_16_request();
    default: return kInvalidParameter;
  }
}

WORD w_scm_entry_read(WORD list, WORD index, LPSTR name, WORD name_size, LPSTR number, WORD number_size) {
  if (list < 256 || list > 264 || name_size == 0 || number_size == 0) return kInvalidParameter;
  WORD code = 0;
  // Lists 256 to 264 become kinds 3 to 11. The sizes are reduced by one because the callee writes
  // its NUL after the given number of characters; a zero size would wrap, hence the check above.
  if (WORD r = w_msg_user_data_read(list - 253, index, &code, name, name_size - 1, number, number_size - 1)) return r;
  return code == 0x83 ? 0 : kWrongResponse;
}

WORD w_scm_entry_write(WORD list, WORD index, LPCSTR name, LPCSTR number) {
  if (list < 256 || list > 264) return kInvalidParameter;
  WORD code = 0;
  if (WORD r = w_msg_user_data_write(list - 253, index, &code, name, number)) return r;
  return code == 0x82 ? 0 : kWrongResponse;
}

WORD w_afc_value_set(U_PHONE_DATA& p, WORD item, WORD value) {
  if (item == 261) {
    p.afc_value = value;
    return w_tune_afc_send(p);
  }
  // Known items other than 261 report not supported, numbers outside 256 to 262 an invalid
  // parameter.
  return item >= 256 && item <= 262 ? kNotSupported : kInvalidParameter;
}

WORD w_agc_set(U_PHONE_DATA& p, WORD item, WORD value) {
  // AGC can be set only in continuous reception, and the check precedes the item, so even an
  // unknown item gives kGeneral in another mode.
  if (p.operation_mode != kContinuous || p.active_unit != kReceiver) return kGeneral;
  switch (item) {
    case 256:
    case 257: {
      const WORD v = item == 256 ? 0 : 64;
      if (WORD r = w_dsp_word_write(kDspAgc1, v)) return r;
      return w_dsp_word_write(kDspAgc2, v);
    }
    case 258:
      p.agc_word = value;
      // Set before the send, which works from p; items 261 and 262 set it too, while 256 and 257
      // leave it alone.
      p.agc_manual = 1;
      return w_tune_agc_send(p);
    case 261:
    case 262:
      p.agc_manual = 1;
      return w_tune_agc_switch(item == 262);
    case 259:
    case 260: return kNotSupported;
    default: return kInvalidParameter;
  }
}

WORD w_reference_set(U_PHONE_DATA& p, WORD item, float /*value*/) {
  if (item == 354 || item == 355) return w_tune_rssi_reference_set(p, item);
  if (item == 375 || item == 376) return w_tune_noise_measure(p, item);
  return kNotSupported;
}

}  // namespace rp258
