// Item procedures: radio, audio, readings, settings and self tests.
#include "pci/items.h"

#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/item_codes.h"
#include "pci/phone_data.h"
#include "pci/family.h"

#include <fncore/core.h>

#include <cstdio>
#include <cstring>

using namespace fncore::pci;

namespace {

WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }
WORD store(WORD status) { return rq_pci_store(status); }
// Dereferences without a check, so a procedure must first return kGeneral when rq_phone_data is
// null. That early return bypasses store.
RQ_PHONE_DATA& data() { return *rq_phone_data; }


// The audio settings' parameter requests: a 16-bit item and a value byte.
WORD audio_param(BYTE id, BYTE s1, WORD item, BYTE value) {
  // The item goes high byte first: 1152 is sent as 4, 128 and 767 as 2, 255.
  return pci(rq_msg_param_set(id, s1, 7, {BYTE(item >> 8), BYTE(item), value}));
}

// True between a successful start and the next stop of the display test. It belongs to the
// library, not to a connection.
bool display_started = false;

}  // namespace

WORD rq_pci_tx_set(WORD item) {
  if (!rq_phone_data) return kGeneral;
  if (item != RQ_ON && item != RQ_OFF) return store(kInvalidParameter);
  // The control call takes no argument, so the new state is put in the phone data first. Nothing
  // here restores the old state if the call fails.
  data().transmitter = item;
  return rq_pcic_rf_control_set();
}

WORD rq_pci_continuous_mode_set(WORD channel, WORD monitoring, WORD mode) {
  if (!rq_phone_data) return kGeneral;
  if (mode != RQ_ON && mode != RQ_OFF) return store(kInvalidParameter);
  RQ_PHONE_DATA& d = data();
  d.channel = channel;
  d.continuous_mode = mode;
  d.monitoring_channel = monitoring;
  // The command follows the transmitter state set earlier through rq_pci_tx_set. Only the mode is
  // checked above; the channel numbers are stored as given.
  return d.transmitter == RQ_ON ? rq_pcic_rf_tx_control_command_send() : rq_pcic_rf_rx_control_command_send();
}

WORD rq_pci_audio_loop(WORD item) {
  if (!rq_phone_data) return kGeneral;
  struct Loop {
    WORD first, second;
    BYTE mode;
  };
  // Row 0 belongs to item 256, so the order of the rows matters. Item 257 takes row 1: both paths
  // 258 and mode 3.
  static constexpr Loop kLoops[] = {{256, 256, 4}, {258, 258, 3}, {257, 258, 1}, {258, 257, 2}, {257, 257, 0}};
  if (item < 256 || item > 260) return store(kInvalidParameter);
  const Loop& loop = kLoops[item - 256];
  RQ_PHONE_DATA& d = data();
  d.audio_path_first = loop.first;
  d.audio_path_second = loop.second;
  const WORD s = pci(rq_msg_loc_internal_aud_loop(loop.mode, nullptr));
  // Recorded only once the phone has accepted the loop, while the two paths were stored before the
  // request.
  if (s == kOk) d.audio_loop_item = item;
  return store(s);
}

WORD rq_pci_audio_switch(WORD item, WORD value) {
  if (!rq_phone_data) return kGeneral;
  if (item != 259) return store(kInvalidParameter);
  // Only 1 sends 78; every other value sends 0 and none is refused.
  return store(pci(rq_msg_param_set(74, 0, 1, {BYTE(value == 1 ? 78 : 0)})));
}

WORD rq_pci_audio_setting(WORD item, WORD value) {
  if (!rq_phone_data) return kGeneral;
  if (value > 1) return store(kInvalidParameter);
  RQ_PHONE_DATA& d = data();
  WORD s = kOk;
  switch (item) {
    case 280:
      s = pci(rq_msg_param_set(38, 0, 0, {}));
      // Item 280 takes two requests, and the value goes out only if the first succeeded.
      if (s == kOk) s = audio_param(17, 0, 767, value ? 255 : 0);
      break;
    case 301:
      s = audio_param(5, 1, 1152, BYTE(value));
      if (s == kOk && rqfam::traits().audio_second_path) s = audio_param(17, 0, 320, BYTE(value));
      break;
    case 317:
      if (!rqfam::traits().high_power_flag || d.variant != '!') return store(kInvalidParameter);
      // Only a flag in the phone data changes; no request is sent for this setting.
      d.high_power = BYTE(value);
      break;
    case 318: {
      if (!rqfam::traits().audio_memory_setting || (d.variant != ' ' && d.variant != ')'))
        return store(kInvalidParameter);
      // The switch is bit 1 of the single byte written, so on is 2, not 1.
      const BYTE byte[1] = {BYTE(value ? 2 : 0)};
      s = pci(rq_msg_loc_memory_write(1, 13, 0, 1, byte, nullptr));
      break;
    }
    default: return store(kInvalidParameter);
  }
  return store(s);
}

WORD rq_pci_receiver_control(WORD item, short value) {
  if (!rq_phone_data) return kGeneral;
  RQ_PHONE_DATA& d = data();
  if (item != 258 && item != 261 && item != 262) return store(kInvalidParameter);
  // Manual receiver settings need both the transmitter and continuous mode to be exactly RQ_OFF;
  // any other stored value is refused too.
  if (d.transmitter != RQ_OFF || d.continuous_mode != RQ_OFF) return store(kGeneral);
  // Item 258 changes the AGC value and leaves the gain alone. Items 261 and 262 set the gain to 0
  // and 1 and leave the AGC value alone. All of them turn manual AGC on.
  if (item == 258) d.agc_value = value;
  else d.receiver_gain = item == 262 ? 1 : 0;
  d.manual_agc = 1;
  return rq_pcic_rf_rx_control_command_send();
}

WORD rq_pci_antenna_path(WORD item) {
  if (!rq_phone_data) return kGeneral;
  static constexpr RqItemCode kPaths[] = {{0, 128}, {256, 129}, {257, 130}};
  const int code = rq_code_of(kPaths, item);
  if (code < 0) return store(kInvalidParameter);
  return store(pci(rq_msg_loc_antenna_path(BYTE(code))));
}

// The value is collected in v and handed over only when the status is kOk, so *value keeps its old
// content on any error. Some items ask the phone, others answer from the phone data without a
// request.
WORD rq_pci_item_read(WORD item, DWORD* value) {
  if (!rq_phone_data || !value) return kGeneral;
  RQ_PHONE_DATA& d = data();
  DWORD v = 0;
  WORD s = kOk;
  switch (item) {
    case 261: {
      BYTE b = 0;
      s = pci(rq_msg_loc_memory_read(2, 255, 0x8030, 1, &b, nullptr));
      // Only bit 1 counts: a byte of 0x02 or 0x03 gives 1, and 0x01 gives 0.
      v = (b >> 1) & 1;
      break;
    }
    case 267:
    case 314:
    case 315: {
      WORD w = 0;
      s = pci(rq_msg_param_word(item == 267 ? 42 : item == 314 ? 41 : 40, 2, 0, &w));
      // Item 267 is scaled to hundredths and cut to a whole number: a reading of 100 gives
      // (0.91603 + 0.495) * 100, so 141. Items 314 and 315 return the raw word.
      v = item == 267 ? DWORD((w * 0.0091603 + 0.495) * 100) : w;
      break;
    }
    case 269: {
      short r = 0;
      s = pci(rq_msg_loc_rssi_read(&r));
      // The reading is in 1/64 steps and the result in tenths: -5120 is -80, returned as -800. The
      // step through long is needed because converting a negative floating value straight to an
      // unsigned type is undefined. The caller must read the DWORD as signed.
      v = DWORD(long(r * 0.015625 * 10));
      break;
    }
    case 287: v = d.phone_mode; break;
    case 288: v = d.phone_state2; break;
    case 289: v = BYTE(d.variant); break;
    case 290: v = d.band; break;
    case 291: v = d.phone_state5; break;
    // The cast prevents sign extension of a variant character above 127.
    case 292: v = d.continuous_mode; break;
    case 293: v = d.transmitter; break;
    case 294: v = d.channel; break;
    case 295: v = d.monitoring_channel; break;
    case 296: v = d.power_level; break;
    case 297: v = d.data_type; break;
    case 302:
    case 304: {
      if (!rqfam::extended_variant(d.variant)) return store(kInvalidParameter);
      // The address is sent high byte first, and only bit 0 of the answer is used.
      const WORD at = item == 302 ? 0x0B01 : 0x0408;
      BYTE b = 0;
      s = pci(rq_msg_param_byte(4, 1, 2, {BYTE(at >> 8), BYTE(at)}, &b));
      v = b & 1;
      break;
    }
    case 305:
    case 306:
    case 307:
    case 309:
    case 310:
    case 311:
    case 312: {
      BYTE count = 0;
      // One request fetches all eight converter values into the phone data, so reading one item
      // refreshes the others as well.
      s = pci(rq_msg_loc_ad_conv_read(8, d.ad, &count));
      static constexpr RqItemCode kChannels[] = {{305, 1}, {306, 0}, {307, 3}, {309, 2}, {310, 5}, {311, 6}, {312, 7}};
      // Each case label above has an entry in the table, so the index cannot be -1. Keep both
      // lists in step when adding an item.
      v = d.ad[rq_code_of(kChannels, item)];
      break;
    }
    case 316:
      if (!rqfam::traits().phone_state_byte10) return store(kInvalidParameter);
      v = d.phone_state10;
      break;
    default: return store(kInvalidParameter);
  }
  if (s == kOk) *value = v;
  return store(s);
}

WORD rq_pci_ui_data_read(WORD item, LPSTR buffer, WORD size) {
  if (!rq_phone_data) return kGeneral;
  static constexpr RqItemCode kWhich[] = {{256, 1}, {258, 0}, {259, 2}};
  const int which = rq_code_of(kWhich, item);
  if (which < 0 || !buffer) return store(kInvalidParameter);
  // The text length is fixed by the selector: 6 for item 256, 5 for item 259, and for item 258
  // either 11 or 13 depending on the variant.
  const BYTE count = which == 1 ? 6 : which == 2 ? 5 : data().variant == ' ' ? 11 : 13;
  // One byte more than count is needed for the terminator added below.
  if (size <= count) return store(kInvalidParameter);
  BYTE head[2] = {};
  const WORD s = pci(rq_msg_loc_ui_data_read(BYTE(which), head, reinterpret_cast<BYTE*>(buffer), count));
  if (s) return store(s);
  // The builder copies the data only when this byte is 1; otherwise the buffer holds nothing new.
  if (head[1] != 1) return store(kInvalidData);
  buffer[count] = 0;
  return store(kOk);
}

WORD rq_pci_ui_data_write(WORD item, LPCSTR text) {
  if (!rq_phone_data) return kGeneral;
  static constexpr RqItemCode kWhich[] = {{256, 1}, {258, 0}, {259, 2}};
  const int which = rq_code_of(kWhich, item);
  if (which < 0) return store(kInvalidParameter);
  return store(pci(rq_msg_loc_ui_data_write(BYTE(which), text, nullptr)));
}

WORD rq_pci_profile_read(BYTE* buffer, WORD size) {
  if (!rq_phone_data) return kGeneral;
  // The upper limit of 100 also keeps the size within the BYTE it is cast to.
  if (!buffer || size <= 1 || size > 100) return store(kInvalidParameter);
  return store(pci(rq_msg_loc_profile_read(buffer, BYTE(size))));
}

WORD rq_pci_profile_write(BYTE b1, BYTE b2) {
  if (!rq_phone_data) return kGeneral;
  return store(pci(rq_msg_loc_profile_write(b1, b2)));
}

namespace {
// The numbering is not a plain offset: location 5 belongs to item 267, so item 261 continues at 6.
// Items 265 and 266 have no location.
int memory_location(WORD item) {
  static constexpr RqItemCode kLocations[] = {{257, 1}, {258, 2}, {259, 3}, {260, 4}, {261, 6},
                                            {262, 7}, {263, 8}, {264, 9}, {267, 5}, {268, 10}};
  return rq_code_of(kLocations, item);
}
}  // namespace

// text_max and second_max leave out the terminators, so each buffer must hold one byte more than
// its maximum.
WORD rq_pci_memory_item_read(WORD item, BYTE type, LPSTR text, WORD text_max, LPSTR second, WORD second_max) {
  if (!rq_phone_data) return kGeneral;
  const int location = memory_location(item);
  if (location < 0) return store(kInvalidParameter);
  BYTE head[3] = {};
  const WORD s =
      pci(rq_msg_loc_user_memory_read(BYTE(location), type, head, text, text_max, second, second_max));
  if (s) return store(s);
  // Any flag but 1 (the item holds its texts) is invalid data.
  return store(head[2] == 1 ? WORD(kOk) : WORD(kInvalidData));
}

WORD rq_pci_memory_item_write(WORD item, BYTE type, LPCSTR text, LPCSTR second) {
  if (!rq_phone_data) return kGeneral;
  const int location = memory_location(item);
  if (location < 0) return store(kInvalidParameter);
  BYTE head[3] = {};
  const WORD s = pci(rq_msg_loc_user_memory_write(BYTE(location), type, text, second, head));
  if (s) return store(s);
  return store(head[2] == 1 ? WORD(kOk) : WORD(kInvalidData));
}

WORD rq_pci_graphics_read(WORD item, BYTE* buffer, BYTE max, BYTE* count) {
  if (!rq_phone_data) return kGeneral;
  BYTE head[3] = {};
  // Item 257 selects 1 and every other item selects 2, with no check. *count can come back larger
  // than max, though no more than max bytes are copied.
  const WORD s = pci(rq_msg_loc_graphics_read(item == 257 ? 1 : 2, 0, max, head, buffer, count));
  if (s) return store(s);
  return store(head[1] == 1 ? WORD(kOk) : WORD(kInvalidData));
}

// The parameter hides the helper data() within this function.
WORD rq_pci_graphics_write(WORD item, const BYTE* data, BYTE length) {
  if (!rq_phone_data) return kGeneral;
  BYTE head[2] = {};
  const WORD s = pci(rq_msg_loc_graphics_write(item == 257 ? 1 : 2, 0, length, data, head));
  if (s) return store(s);
  return store(head[1] == 1 ? WORD(kOk) : WORD(kInvalidData));
}

WORD rq_pci_wakeup_read(BYTE* buffer, WORD size) {
  if (!rq_phone_data) return kGeneral;
  // Five blocks of 83 bytes fill 415; the limit asks for one byte more, which is not written here.
  if (!buffer || size < 416) return store(kInvalidParameter);
  for (BYTE band = 0; band < 5; ++band) {
    BYTE status = 0;
    // Block 4 lands at offset 332. If a block fails, the earlier ones are already in the caller's
    // buffer.
    const WORD s = pci(rq_msg_loc_wakeup_block_read(band, &status, buffer + 83 * band));
    if (s) return store(s);
    if (status != 1) return store(kGeneral);
  }
  return store(kOk);
}

WORD rq_pci_wakeup_write(const BYTE* bands) {
  if (!rq_phone_data) return kGeneral;
  if (!bands) return store(kInvalidParameter);
  // Blocks go out one at a time and the first failure ends the loop. Those sent before it are not
  // undone, so an error can leave the picture partly written.
  for (BYTE band = 0; band < 5; ++band) {
    BYTE status = 0;
    const WORD s = pci(rq_msg_loc_wakeup_block_write(band, bands + 83 * band, &status));
    if (s) return store(s);
    if (status != 1) return store(kGeneral);
  }
  return store(kOk);
}

WORD rq_pci_operator_name_write(WORD country, WORD network, LPCSTR name) {
  if (!rq_phone_data) return kGeneral;
  // These limits also guarantee three and two digits, which is what the small buffers below hold.
  if (country > 999 || network > 99) return store(kInvalidParameter);
  // "%03d" and "%02d" as BCD digits, the first digit in the low half of a
  // byte: country 244 is 0x42F4 (the unused half 0xF), network 01 is 0x10.
  char c[4], n[3];
  std::snprintf(c, sizeof c, "%03u", unsigned(country));
  std::snprintf(n, sizeof n, "%02u", unsigned(network));
  // Country 310 becomes 0x13F0: the second and first digits make 0x13, the filler and the third
  // digit 0xF0. Network 26 becomes 0x62.
  const WORD country_bcd = WORD(((c[1] - '0') << 4 | (c[0] - '0')) << 8 | 0xF0 | (c[2] - '0'));
  const BYTE network_bcd = BYTE((n[1] - '0') << 4 | (n[0] - '0'));
  BYTE head[2] = {};
  const WORD s = pci(rq_msg_loc_operator_name_write(0, country_bcd, network_bcd, name, head));
  if (s) return store(s);
  return store(head[1] == 1 ? WORD(kOk) : WORD(kInvalidData));
}

WORD rq_pci_operator_read(BYTE which, WORD* country, WORD* network, LPSTR name, WORD size) {
  if (!rq_phone_data) return kGeneral;
  if (!name || size <= 10) return store(kInvalidParameter);
  BYTE head[5] = {};
  // The builder adds the terminator beyond the maximum it is given, hence size - 1.
  const WORD s = pci(rq_msg_loc_operator_read(which, head, name, WORD(size - 1)));
  if (s) return store(s);
  // Digits back from BCD; a 0xF half is no digit.
  auto digit = [](int v) { return v <= 9 ? v : 0; };
  const WORD w = WORD(head[2] << 8 | head[3]);
  // Undoes the packing of rq_pci_operator_name_write: 0x42F4 gives 2 * 100 + 4 * 10 + 4 = 244. The
  // filler half is never looked at.
  if (country) *country = WORD(digit(w >> 8 & 0xF) * 100 + digit(w >> 12 & 0xF) * 10 + digit(w & 0xF));
  if (network) *network = WORD(digit(head[4] & 0xF) * 10 + digit(head[4] >> 4));
  return store(kOk);
}

WORD rq_pci_self_test_use_set(WORD set) {
  if (set < 259 || set > 262) return store(kInvalidParameter);
  // Sets 259 to 262 are stored sets 0 to 3. The copy replaces all current marks, so single marks
  // must be made after choosing a set.
  std::memcpy(rq_self_tests.run, rq_self_tests.stored[set - 259], sizeof rq_self_tests.run);
  return store(kOk);
}

namespace {
// The result is the test's position in the id list, which is also its bit number in the marks.
int test_index(WORD id) {
  for (std::size_t i = 0; i < rq_self_tests.count && i < RQ_SELF_TEST_IDS; ++i)
    if (rq_self_tests.ids[i] == id) return int(i);
  return -1;
}
}  // namespace

WORD rq_pci_self_test_mark(WORD id, bool on) {
  const int i = test_index(id);
  if (i < 0 || i >= 64) return store(kInvalidParameter);
  BYTE& b = rq_self_tests.run[i / 8];
  // Position 10 is bit 2 of byte 1, so the mask is 4. Bits of other tests in the byte are kept.
  b = on ? BYTE(b | 1 << (i % 8)) : BYTE(b & ~(1 << (i % 8)));
  return store(kOk);
}

WORD rq_pci_self_test_marked(WORD id, bool* on) {
  const int i = test_index(id);
  if (i < 0 || i >= 64 || !on) return store(kInvalidParameter);
  *on = (rq_self_tests.run[i / 8] >> (i % 8)) & 1;
  return store(kOk);
}

WORD rq_pci_startup_tests_read() {
  if (!rq_phone_data) return kGeneral;
  // One bit per test, rounded up: 20 tests need 3 bytes.
  const BYTE bytes = BYTE((rq_self_tests.count + 7) / 8);
  BYTE status = 0;
  const WORD s = pci(rq_msg_loc_startup_tests_read(&status, rq_self_tests.startup, bytes));
  return store(s);
}

WORD rq_pci_startup_tests_write() {
  if (!rq_phone_data) return kGeneral;
  BYTE status = 0;
  // Sends the startup map as it stands in rq_self_tests, the same map that
  // rq_pci_startup_tests_read fills.
  const WORD s = pci(rq_msg_loc_startup_tests_write(BYTE(rq_self_tests.count), rq_self_tests.startup, &status));
  return store(s);
}

WORD rq_pci_display_test(WORD item) {
  if (!rq_phone_data) return kGeneral;
  switch (item) {
    case 256:
      // Item 256 is a toggle: the first call starts the test and the next one stops it. A failed
      // start leaves the flag false, so the next call tries to start again.
      if (!display_started) {
        const WORD s = pci(rq_msg_loc_display_test(1, 3, nullptr));
        display_started = s == kOk;
        return store(s);
      }
      // Cleared before the stop request, so even when that request fails the next call starts the
      // test afresh.
      display_started = false;
      return store(pci(rq_msg_loc_display_test(2, 3, nullptr)));
    case 261:
    case 262:
      // The two steps are accepted only while the test is started; they send operation 3 with 1 or
      // 2.
      if (!display_started) return store(kInvalidUse);
      return store(pci(rq_msg_loc_display_test(3, item == 261 ? 1 : 2, nullptr)));
    default: return store(kInvalidParameter);
  }
}
