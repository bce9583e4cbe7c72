/*
 * Builds the requests to the phone's controller and signal processor and decodes their replies.
 * Each function writes its request into the shared transmit frame, sends it and waits for a
 * matching reply, then reads the shared receive buffer, so results must be copied out before the
 * next request. Controller replies are matched by the request's own sub-number, but
 * signal-processor replies all carry 2 there and do not show which function they answer. Values
 * are scaled and, in several functions, range-checked before sending; most output pointers may be
 * null when the caller does not want that result.
 */
#include "msg/requests.h"

#include "msg/coding.h"
#include "msg/frame.h"

#include <algorithm>
#include <cmath>

namespace rp258 {

using msg::d;
using msg::dw;
using msg::has;
using msg::kWrong;
using msg::Request;
using fncore::pci::kInvalidData;
using fncore::pci::kInvalidParameter;

namespace {

constexpr BYTE kController = 0x1F, kControllerReply = 0xC9;
constexpr BYTE kDsp = 0x29, kDspReply = 0xC4;

Request controller(BYTE sub, bool target = false) { return std::move(Request(target, kController).u8(sub)); }
// A signal-processor request: data 0 = 2, then the function.
Request dsp(BYTE function, bool target = false) { return std::move(Request(target, kDsp).u8(2).u8(function)); }
// Data 0 to 2 are then 2, 0x70 and the sub-function, and the arguments start at data 3.
Request dsp70(BYTE sub, bool target = false) { return std::move(dsp(0x70, target).u8(sub)); }

// Copies a text of the reply from data `from`: at most size - 1 characters
// and never past the reply's end; the buffer ends with a NUL.
void copy_text(LPSTR buffer, WORD size, std::size_t from) {
  if (!buffer || size == 0) return;
  std::memset(buffer, 0, size);
  const std::size_t n = msg::reply_length();
  // Writing k + 1 < size keeps the last byte for the NUL and cannot underflow.
  for (std::size_t k = 0; k + 1 < size && from + k < n; ++k) buffer[k] = static_cast<char>(d(from + k));
}

// Going through int keeps the bits of a negative value: -4096 becomes 0xF000. Callers must check
// the range first, since a value outside int has no defined conversion.
WORD truncated(double v) { return static_cast<WORD>(static_cast<int>(std::trunc(v))); }

}  // namespace

// --- controller requests ----------------------------------------------------

WORD w_msg_band_select(WORD band) {
  // Sends the characters 270 followed by G for band 1 and P for any other value.
  return controller(0x0D, true).u8('2').u8('7').u8('0').u8(band == 1 ? 'G' : 'P').send(kControllerReply, 0x0D, 5, 2);
}

WORD w_msg_product_data_read(WORD kind, LPSTR buffer, WORD size) {
  // These two kinds come from the signal processor, whose reply has two more bytes in front of the
  // text: it starts at data 4 instead of 2.
  if (kind == 2 || kind == 8) {
    if (WORD r = dsp70(0xC8).u8(kind).send(kDspReply, 2, 9, 3)) return r;
    copy_text(buffer, size, 4);
    return 0;
  }
  if (WORD r = controller(0xC8).u8(kind).send(kControllerReply, 0xC8, 7, 3)) return r;
  copy_text(buffer, size, 2);
  return 0;
}

WORD w_msg_self_test_run(WORD bit_count, const BYTE* mask, WORD* result, WORD timeout) {
  Request q = controller(0xCB);
  // The mask length is rounded up to whole bytes: 24 bits take 3 bytes, and so do 20.
  q.u8(bit_count).raw(mask, (bit_count + 7u) / 8);
  if (WORD r = q.send(kControllerReply, 0xCB, 6, timeout)) return r;
  if (result) *result = d(1);
  return 0;
}

WORD w_msg_self_test_details_read(WORD kind, WORD* code, WORD* count, BYTE* buffer, WORD size) {
  if (kind == 1) {
    if (WORD r = controller(0xCE).u8(1).send(kControllerReply, 0xCE, 6, 3)) return r;
    if (!has(2) || (buffer && !has(2u + size))) return kWrong;
    if (code) *code = d(1);
    if (count) *count = d(2);
    if (buffer) std::memcpy(buffer, msg::reply_data() + 3, size);
    return 0;
  }
  if (WORD r = dsp70(0xCE).send(kDspReply, 2, 9, 3)) return r;
  // A zero in data 1 marks the short form, which has a code but no records; count and buffer are
  // left untouched, so the caller should initialise them.
  if (d(1) == 0) {
    if (code) *code = d(3);
    return 0;
  }
  if (!has(5)) return kWrong;
  if (code) *code = d(4);
  if (count) *count = d(5);
  if (buffer) {
    // Records are six bytes each and the copy is limited by the buffer: three records with size 10
    // copy 10 of 18 bytes, and the reply must reach data 15.
    const std::size_t n = std::min<std::size_t>(6u * d(5), size);
    if (!has(5 + n)) return kWrong;
    std::memcpy(buffer, msg::reply_data() + 6, n);
  }
  return 0;
}

WORD w_msg_minimum_mode_set(WORD* result) {
  if (WORD r = controller(0xCA).send(kControllerReply, 0xCA, 6, 10)) return r;
  if (result) *result = d(1);
  return 0;
}

WORD w_msg_self_test_results_read(WORD* count, BYTE* buffer, WORD size) {
  if (WORD r = controller(0xCC).send(kControllerReply, 0xCC, 7, 3)) return r;
  // Copies no more than the buffer holds, while count reports the full number the phone gave,
  // which may be larger.
  const std::size_t n = std::min<std::size_t>(size, d(1));
  if (!has(1 + n)) return kWrong;
  if (count) *count = d(1);
  if (buffer) std::memcpy(buffer, msg::reply_data() + 2, n);
  return 0;
}

WORD w_msg_local_mode_enter() { return controller(0x0F).send(kControllerReply, 0x0F, 0, 0); }
WORD w_msg_mcu_10_request() { return controller(0x10).send(kControllerReply, 0x10, 0, 0); }
WORD w_msg_mcu_16_request() { return controller(0x16, true).send(kControllerReply, 0x16, 5, 3); }

WORD w_msg_mcu_26_request(WORD kind, const WORD* pairs) {
  Request q = controller(0x26, true);
  q.u8(kind);
  // Each pair shares a byte, the first value in the high half: 3 and 5 give 0x35. pairs must hold
  // sixteen words; for other kinds it is ignored.
  if ((kind == 0 || kind == 2) && pairs)
    for (int k = 0; k < 8; ++k) q.u8((pairs[2 * k] & 0x0F) << 4 | (pairs[2 * k + 1] & 0x0F));
  if (WORD r = q.send(kControllerReply, 0x26, 7, 3)) return r;
  // Here 1 in data 2 means failure, the reverse of the user setting replies.
  return d(2) == 1 ? fncore::pci::kGeneral : 0;
}

WORD w_msg_temperature_read(signed char* value) {
  if (WORD r = controller(0x2C).send(kControllerReply, 0x2C, 6, 3)) return r;
  // The byte is signed: 0xF6 is -10.
  if (value) *value = static_cast<signed char>(d(1));
  return 0;
}

// The sizes do not count the NUL, so each buffer needs one byte more than its size. Both texts are
// emptied first and stay empty on failure.
WORD w_msg_user_data_read(WORD kind, WORD index, WORD* code, LPSTR text1, WORD size1, LPSTR text2, WORD size2) {
  if (text1) text1[0] = 0;
  if (text2) text2[0] = 0;
  if (WORD r = controller(0x1A).u8(kind).u8(index).send(kControllerReply, 0x1A, 10, 3)) return r;
  if (code) *code = d(3);
  // Any other code carries no texts and still returns 0, so the caller must look at code as well.
  if (d(3) != 0x83) return 0;
  // Both texts must end inside the reply: the second starts after the
  // first one's NUL.
  const std::size_t n = msg::reply_length();
  // With AB, NUL, 12, NUL from data 4, end1 is 6, the second text starts at 7 and end2 is 9; the
  // reply must then be at least 10 bytes long.
  std::size_t end1 = 4;
  while (end1 < n && d(end1)) ++end1;
  if (end1 >= n) return kWrong;
  std::size_t end2 = end1 + 1;
  while (end2 < n && d(end2)) ++end2;
  // An unfinished second text is an error only when the caller asked for it.
  if (text2 && end2 >= n) return kWrong;
  auto take = [](LPSTR out, WORD size, std::size_t from, std::size_t end) {
    if (!out) return;
    const std::size_t k = std::min<std::size_t>(size, end - from);
    std::memcpy(out, msg::reply_data() + from, k);
    out[k] = 0;
  };
  take(text1, size1, 4, end1);
  take(text2, size2, end1 + 1, end2);
  return 0;
}

WORD w_msg_user_data_write(WORD kind, WORD index, WORD* code, LPCSTR text1, LPCSTR text2) {
  Request q = controller(0x1B);
  q.u8(kind).u8(index).text0(text1 ? text1 : "").text0(text2 ? text2 : "");
  if (WORD r = q.send(kControllerReply, 0x1B, 7, 3)) return r;
  if (!has(3)) return kWrong;
  if (code) *code = d(3);
  return 0;
}

WORD w_msg_defaults_13() { return controller(0x13).send(kControllerReply, 0x13, 5, 6); }
WORD w_msg_defaults_14() { return controller(0x14).send(kControllerReply, 0x14, 5, 6); }
WORD w_msg_defaults_15() { return controller(0x15).send(kControllerReply, 0x15, 5, 6); }

WORD w_msg_user_setting_read(WORD item, BYTE* buffer, WORD size) {
  if (WORD r = controller(0x27).u8(item).send(kControllerReply, 0x27, 8, 3)) return r;
  // The reply must repeat the item, confirm with 1 and hold all size bytes, the last of them at
  // data 2 + size.
  if (d(1) != item || d(2) != 1 || !has(2u + size)) return kWrong;
  if (buffer) std::memcpy(buffer, msg::reply_data() + 3, size);
  return 0;
}

WORD w_msg_user_setting_write(WORD item, LPCSTR text) {
  if (WORD r = controller(0x2B).u8(item).text0(text).send(kControllerReply, 0x2B, 7, 3)) return r;
  return d(1) == item && d(2) == 1 ? 0 : kWrong;
}

WORD w_msg_mcu_21_request(WORD first, WORD last) {
  // Entries count from 1 and a request spans at most 80: 1 to 80 passes, 1 to 81 is refused.
  if (first == 0 || last - first >= 80) return kInvalidData;
  return Request(false, 0x21).u8(1).u8(first).u8(last).send(0xC7, 1, 5, 3);
}

// --- memory -----------------------------------------------------------------

WORD w_msg_memory_read(WORD kind, BYTE area1, BYTE area2, BYTE area3, WORD address, WORD count, BYTE* buffer) {
  // Another kind returns 0 without sending anything, and the buffer keeps its contents.
  if (kind != 1 && kind != 2) return 0;
  if (kind == 2 && count % 2) return kInvalidData;
  Request q(true, 0x20);
  q.u8(2).u8(kind).u8(area1).u8(area2).u8(area3).u16(address).u8(count);
  const std::size_t at = kind == 1 ? 6 : 8;  // where the reply gives the count
  if (WORD r = q.send(kind == 1 ? 0xC8 : kDspReply, 2, 11, 3)) return r;
  // The data follows the count byte, so for kind 1 with four bytes it fills data 7 to 10, and 10
  // is 6 + 4.
  if (d(at) != count || !has(at + count)) return kWrong;
  if (buffer) std::memcpy(buffer, msg::reply_data() + at + 1, count);
  return 0;
}

WORD w_msg_memory_write(WORD kind, BYTE area1, BYTE area2, WORD address, WORD count, const BYTE* data) {
  if (kind == 1) {
    Request q(false, 0x28);
    q.u8(1).u8(area1).u8(area2).u16(address).u8(count).raw(data, count);
    if (WORD r = q.send(0xC5, 1, 10, 6)) return r;
    // Kind 1 is confirmed by the number of bytes the phone says it took; kind 2 has no such check
    // and relies on the reply alone.
    return d(5) == count ? 0 : kWrong;
  }
  if (kind == 2) {
    if (count % 2) return kInvalidData;
    Request q = dsp(0x73);
    q.u8(2).u8(area1).u8(area2).u16(address).u8(count).raw(data, count);
    return q.send(kDspReply, 2, 4, 3);
  }
  return 0;
}

// --- signal processor -------------------------------------------------------

WORD w_msg_dsp_04_read(double* value) {
  if (WORD r = dsp70(0x04).send(kDspReply, 2, 9, 3)) return r;
  // A signed word in steps of 1/64: 0xFF80 is -128 and gives -2.0.
  if (value) *value = static_cast<short>(dw(3)) / 64.0;
  return 0;
}

WORD w_msg_frequency_error_read(double* value) {
  if (WORD r = dsp70(0x05).send(kDspReply, 2, 9, 3)) return r;
  // The wait matches on data 0 alone, so the sub-function is checked here; a reply to another one
  // counts as no response. The value below is in steps of 1/2048.
  if (d(2) != 5) return fncore::pci::kNoResponse;
  if (value) *value = static_cast<short>(dw(3)) / 2048.0;
  return 0;
}

WORD w_msg_audio_level_read(WORD frequency, WORD* level) {
  if (WORD r = dsp70(0x09).u16(frequency).send(kDspReply, 2, 9, 3)) return r;
  if (level) *level = dw(3);
  return 0;
}

WORD w_msg_dsp_0a_request() { return dsp70(0x0A, true).send(kDspReply, 2, 4, 3); }

WORD w_msg_tx_control_set(WORD channel1, WORD channel2, WORD channel3, BYTE value, WORD f3, WORD f2, WORD f1,
                          WORD f0) {
  // Any nonzero argument sets its bit, f3 the highest: f3 and f0 together give 9.
  const unsigned flags = (f3 ? 8 : 0) | (f2 ? 4 : 0) | (f1 ? 2 : 0) | (f0 ? 1 : 0);
  return dsp70(0x03, true).u16(channel1).u16(channel2).u16(channel3).u8(value).u8(flags).send(kDspReply, 2, 4, 3);
}

WORD w_msg_dsp_1e_request() { return dsp70(0x1E, true).send(kDspReply, 2, 4, 3); }
WORD w_msg_dsp_0c_set(BYTE value) { return dsp70(0x0C).u8(value).send(kDspReply, 2, 4, 3); }

WORD w_msg_rssi_samples_read(BYTE value, WORD* samples) {
  if (WORD r = dsp70(0x1F).u8(value).send(kDspReply, 2, 28, 6)) return r;
  // Twenty words from data 4 end at data 43. samples must have room for all twenty.
  if (!has(4 + 39)) return kWrong;
  for (int k = 0; k < 20; ++k) samples[k] = dw(4 + 2 * k);
  return 0;
}

// Fills 150 values in each array. The phone sends ten frames for one request: send takes the first
// and the loop waits for the other nine. After a failure the frames already received remain in the
// arrays.
WORD w_msg_noise_samples_read(BYTE value, short* first, short* second) {
  WORD r = dsp70(0x08).u8(value).send(kDspReply, 2, 68, 3);
  for (int k = 0; k < 10 && r == 0; ++k) {
    // Ten frames, numbered 1..10 in data 3, of fifteen sample pairs.
    if (k > 0 && (r = w_msg_reply_wait(msg_frame().rx, 68, 3))) break;
    // A lost or repeated frame breaks the numbering and ends the read, so samples never land in
    // the wrong place.
    if (d(3) != k + 1) return kWrong;
    for (int j = 0; j < 15; ++j) {
      first[15 * k + j] = static_cast<short>(dw(4 + 4 * j));
      second[15 * k + j] = static_cast<short>(dw(6 + 4 * j));
    }
  }
  return r;
}

WORD w_msg_dsp_local_mode_set(WORD mode) {
  if (mode > 1) return kInvalidParameter;
  return dsp(0x30).u8(mode).send(kDspReply, 2, 4, 3);
}

WORD w_msg_iq_offset_set(signed char i, signed char q) {
  return dsp(0x0E).u8(static_cast<BYTE>(i)).u8(static_cast<BYTE>(q)).send(kDspReply, 2, 4, 3);
}

WORD w_msg_iq_table_block_set(WORD block, const WORD* words) {
  // words points at the 32 words of this block, not at the start of a table of four blocks.
  if (block > 3) return kInvalidParameter;
  Request q = dsp(0x0D);
  q.u8(block);
  for (int k = 0; k < 32; ++k) q.u16(words[k]);
  return q.send(kDspReply, 2, 4, 3);
}

WORD w_msg_dsp_38_set(WORD a, WORD b) {
  if (a > 1 || b > 1) return kInvalidParameter;
  return dsp(0x38).u8(a).u8(b).send(kDspReply, 2, 4, 3);
}

WORD w_msg_tx_power_level_set(WORD b0, WORD b1, WORD b2, WORD b3, WORD level) {
  // The four flags are added with their weights and not masked, so each must be 0 or 1: b0 and b2
  // give 5.
  return dsp(0x1F).u8(b0 + 2 * b1 + 4 * b2 + 8 * b3).u8(level).u8(0).send(kDspReply, 2, 4, 3);
}

WORD w_msg_channel_list_set(const WORD* channels) {
  BYTE bitmap[47] = {};
  for (int k = 0; k < 6; ++k) {
    const WORD c = channels[k];
    // The bitmap runs backwards: channel 1 is bit 0 of the last byte, channel 10 is bit 1 of byte
    // 45 and channel 376 is bit 7 of byte 0. Numbers outside 1 to 376, such as 0 for an empty
    // place, are skipped, and duplicates set the same bit.
    if (c >= 1 && c <= 376) bitmap[46 - (c - 1) / 8] |= static_cast<BYTE>(1u << ((c - 1) % 8));
  }
  return dsp(0x0F).u8(0).u8(4).raw(bitmap, sizeof bitmap).send(kDspReply, 2, 4, 3);
}

WORD w_msg_call_parameters_set(const W_CALL_PARAMETERS& a) {
  // Numbers the parameters from 1. They are not sent in that order, so the sequence below must
  // stay as it is.
  auto A = [&a](int n) { return a[n - 1]; };
  Request q = dsp(0x02);
  q.u8(A(4)).u8(A(3)).u8(A(2)).u8(A(1)).u16(A(6)).u8(A(5)).u8(A(7)).u8(A(10)).u8(A(9)).u16(A(8));
  // A(11) has two bits and may be 0 to 3; the next four have one bit each and must be 0 or 1.
  q.u8(A(11) + 4 * A(12) + 8 * A(13) + 16 * A(14) + 32 * A(15)).u8(A(17)).u8(A(16)).u16(A(18));
  q.u8(A(19)).u8(A(20)).u8(A(21));
  return q.send(kDspReply, 2, 4, 3);
}

WORD w_msg_ramp_table_set(const WORD* words) {
  Request q = dsp(0x3F);
  for (int k = 0; k < 32; ++k) q.u16(words[k]);
  return q.send(kDspReply, 2, 4, 3);
}

WORD w_msg_dsp_parameters_set(BYTE mode, const float* table, float slope, float c1, float c2, float c3, WORD afc,
                              const WORD* rssi, BYTE extra) {
  // Every value must fit its word; the slope and the coefficients are read
  // back signed.
  for (int k = 0; k < 16; ++k)
    if (!fits_word(table[k] * 16384.0)) return kInvalidParameter;
  // Not a number needs its own test: it fails the comparison with 62 and would otherwise be sent
  // as 0.
  if (std::isnan(table[16]) || (table[16] * 1023.0 > 62 && !fits_word(table[16] * 1023.0 - 62)))
    return kInvalidParameter;
  if (!fits_short(slope * 8192.0)) return kInvalidParameter;
  for (float c : {c1, c2, c3})
    if (!fits_short(c * 2048.0)) return kInvalidParameter;
  Request q = dsp(0x3C);
  q.u8(mode);
  // A table value of 0.5 is sent as 8192; the largest word is reached just below 4.0.
  for (int k = 0; k < 16; ++k) q.u16(truncated(table[k] * 16384.0));
  const double base = table[16] * 1023.0;
  // The base is sent less 62 and never below 0: 0.1 gives 102.3, then 40.3 and finally 40, while
  // 0.05 gives 51.15 and is sent as 0.
  q.u16(base > 62 ? truncated(base - 62) : 0);
  q.u16(truncated(slope * 8192.0));
  for (float c : {c1, c2, c3}) q.u16(truncated(c * 2048.0));
  q.u16(afc);
  for (int k = 0; k < 20; ++k) q.u16(rssi[k]);
  q.u8(extra);
  return q.send(kDspReply, 2, 4, 3);
}

WORD w_msg_audio_loop_end() { return dsp70(0x0E).send(kDspReply, 2, 4, 3); }

}  // namespace rp258
