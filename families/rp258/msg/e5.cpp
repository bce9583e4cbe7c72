// The 0xE5 requests: data 0 is a message id that the 0xE6 reply repeats.
#include "msg/frame.h"
#include "msg/requests.h"

#include <plat/clock.h>

namespace rp258 {

using msg::d;
using msg::has;
using msg::kWrong;
using msg::Request;

namespace {

constexpr BYTE kE6 = 0xE6;

// The builder writes straight into the shared transmit frame, so finish and send one request
// before starting another.
Request e5(BYTE id) { return std::move(Request(false, 0xE5).u8(id)); }
// A request whose reply must carry 1 in data 2.
WORD confirmed(Request q, BYTE id, WORD L, WORD T) {
  if (WORD r = q.send(kE6, id, L, T)) return r;
  // The length is tested first, so a short reply cannot be confirmed by a byte left from an
  // earlier one.
  return has(2) && d(2) == 1 ? 0 : kWrong;
}

}  // namespace

WORD w_msg_phone_restart() {
  // The phone may restart before it answers: the wait's result is not used.
  e5(0x03).u8(0).u8(0).send(kE6, 0x03, 4, 6);
  // Gives the phone 200 ms to go down before its new registration is awaited.
  plat::clk::wait_us(200000);
  // The registration alone decides the result; whatever went wrong in the wait is reported as no
  // response.
  return _HB_REGISTRATION_ACK_WAIT(6) ? fncore::pci::kNoResponse : 0;
}

WORD w_msg_cell_read(WORD address, BYTE* value) {
  if (WORD r = e5(0x24).u8(1).u8(2).u16(address).send(kE6, 0x24, 7, 3)) return r;
  if (value) *value = d(2);
  return 0;
}

WORD w_msg_cell_write(WORD address, BYTE value) {
  return confirmed(e5(0x1F).u8(1).u8(7).u16(address).u8(value), 0x1F, 7, 3);
}

WORD w_msg_display_pattern_set(BYTE pattern) { return e5(0x07).u8(0).u8(1).u8(pattern).send(kE6, 0x07, 6, 3); }
WORD w_msg_display_test_end() { return e5(0x08).u8(0).u8(0).send(kE6, 0x08, 6, 3); }

WORD w_msg_block_write(WORD address, const BYTE* bytes, WORD count) {
  return confirmed(std::move(e5(0x29).u8(1).u8(9).u16(address).raw(bytes, count)), 0x29, 7, 3);
}

// The reply must be exactly two bytes longer than the data: four bytes need a length of 6. As that
// length is one byte, a count above 253 can never match. A null buffer only checks the reply.
WORD w_msg_block_read(WORD address, BYTE* buffer, WORD count) {
  if (WORD r = e5(0x2A).u8(count).u8(9).u16(address).send(kE6, 0x2A, 7, 3)) return r;
  if (msg::reply_length() != count + 2u) return kWrong;
  if (buffer) std::memcpy(buffer, msg::reply_data() + 2, count);
  return 0;
}

WORD w_msg_buzzer_set(WORD tone, BYTE volume) {
  return e5(0x21).u8(1).u8(7).u16(tone).u8(volume).send(kE6, 0x21, 5, 4);
}

WORD w_msg_ad_read(WORD channel, WORD* value) {
  if (WORD r = e5(0x22).u8(2).u8(1).u8(channel).send(kE6, 0x22, 5, 4)) return r;
  // The word occupies data 2 and 3, high byte first, so both must have arrived.
  if (!has(3)) return kWrong;
  if (value) *value = msg::dw(2);
  return 0;
}

WORD w_msg_cell_write_23(WORD address, BYTE value) {
  return confirmed(e5(0x23).u8(1).u8(7).u16(address).u8(value), 0x23, 6, 4);
}

// The closing NUL is sent too, and a null text goes out as a lone NUL.
WORD w_msg_text_send(LPCSTR text) { return e5(0x2D).u8(1).u8(3).text0(text).send(kE6, 0x2D, 5, 4); }

WORD w_msg_display_cell_write(WORD address, BYTE value) {
  return confirmed(e5(0x2E).u8(1).u8(7).u16(address).u8(value), 0x2E, 6, 4);
}

WORD w_msg_check_32() { return confirmed(e5(0x32).u8(1).u8(0), 0x32, 6, 4); }

WORD w_msg_phone_state_read(BYTE* code) {
  if (WORD r = e5(0x33).u8(1).u8(0).send(kE6, 0x33, 5, 4)) return r;
  if (!has(2)) return kWrong;
  if (code) *code = d(2);
  return 0;
}

WORD w_msg_request_4b() { return e5(0x4B).u8(0).u8(0).send(kE6, 0x4B, 5, 4); }
WORD w_msg_request_4c() { return e5(0x4C).u8(0).u8(0).send(kE6, 0x4C, 5, 10); }
WORD w_msg_request_4d(BYTE value) { return e5(0x4D).u8(0).u8(1).u8(value).send(kE6, 0x4D, 5, 4); }
WORD w_msg_request_4e() { return e5(0x4E).u8(0).u8(0).send(kE6, 0x4E, 5, 4); }
WORD w_msg_request_4f() { return e5(0x4F).u8(0).u8(0).send(kE6, 0x4F, 5, 4); }

// Codes in the table become values from 256 up, such as 16 to 256. A code without a row, such as
// 7, is passed on unchanged and stays below 256, so the two cannot be confused. On a failed read
// state is untouched.
WORD w_msg_phone_state_get(WORD* state) {
  // The phone's state codes and the state values the library reports.
  static constexpr WORD kStates[][2] = {
      {0, 280},  {1, 272},  {2, 275},  {3, 274},  {4, 281},  {5, 267},  {6, 266},  {8, 282},
      {9, 277},  {10, 276}, {12, 279}, {13, 265}, {14, 262}, {15, 259}, {16, 256}, {17, 264},
      {18, 261}, {19, 258}, {20, 278}, {21, 263}, {22, 260}, {23, 257}, {24, 268},
  };
  BYTE code = 0;
  if (WORD r = w_msg_phone_state_read(&code)) return r;
  *state = code;
  for (const auto& row : kStates)
    if (row[0] == code) *state = row[1];
  return 0;
}

}  // namespace rp258
