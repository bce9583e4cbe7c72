/*
 * Replaces the phone bus driver's C functions with ones that log their calls and pass sent frames
 * to a simulated phone. A send turns the frame into a message, lets the phone handle it, and
 * queues the replies with the time each falls due; _HB_MSG_RECEIVE then hands them out once the
 * clock has reached that time. Tests and driver functions meet in one shared state, so reset has
 * to come first in each test to clear it and attach the phone. With no phone attached, frames are
 * accepted and recorded but nothing answers.
 */
#include "fake_hlb.h"

#include <zbus/hlb_mmt.h>

#include <plat/clock.h>

#include <deque>

namespace fake_hlb {
namespace {

// A frame on its way to the library; due is a point on the clock in microseconds, not a delay.
struct Pending {
  plat::clk::Micros due;
  std::vector<BYTE> frame;
};

struct State {
  sim::PhoneModel* phone = nullptr;
  Answers answers;
  std::vector<Call> calls;
  std::vector<std::vector<BYTE>> sent;
  std::deque<Pending> received;
  BYTE own_unit = 29;
  std::size_t receive_polls = 0;
} s;

void log(const char* what, std::vector<int> args = {}) { s.calls.push_back({what, std::move(args)}); }

// Outgoing frames have three leading bytes, address, length and type, followed by the data, hence
// the 3 + length.
WORD hand_to_phone(const BYTE* frame, BYTE target) {
  const BYTE length = frame[1];
  s.sent.emplace_back(frame, frame + 3 + length);
  // The frame is recorded before this check, so a send that is set to fail still shows up in
  // sent() although the phone never sees it.
  if (s.answers.send) return s.answers.send;
  if (!s.phone) return 0;
  // The request as the phone bus hands it to a phone: the short format with
  // the sender's unit in the address byte's high bits.
  sim::Message m;
  m.format = sim::MsgFormat::Short;
  m.dest = target;
  // Unit 29 shifted by three is 232, so an address byte of 0 becomes 0xE8.
  m.src = static_cast<BYTE>(frame[0] | s.own_unit << 3);
  m.type = sim::short_type_code(frame[2]);
  m.data.assign(frame + 3, frame + 3 + length);
  // Replies to one request arrive 20 ms apart: the first after 20 ms, the second after 40, and so
  // on. A dropped reply takes up no time.
  unsigned delay = 20;
  for (const sim::Message& r : s.phone->handle(m)) {
    auto type = sim::short_type_byte(r.type);
    // A short frame's length is 7 bits, 126 and 127 marking acknowledgements
    // and registration answers: a longer reply is nothing the bus carries
    // (nor the driver delivers).
    if (!type || r.data.size() > 125) continue;
    // Incoming frames have four leading bytes, one more than outgoing ones, because both addresses
    // are given.
    std::vector<BYTE> f = {r.dest, r.src, static_cast<BYTE>(r.data.size()), *type};
    f.insert(f.end(), r.data.begin(), r.data.end());
    deliver(std::move(f), delay);
    delay += 20;
  }
  return 0;
}

}  // namespace

// Everything goes back to its default, including prepared answers and frames still queued. The
// phone is only pointed to, so it must outlive its use here.
void reset(sim::PhoneModel* phone) { s = State{}; s.phone = phone; }
Answers& answers() { return s.answers; }
const std::vector<Call>& calls() { return s.calls; }
std::vector<std::string> call_names() {
  std::vector<std::string> names;
  for (const Call& c : s.calls) names.push_back(c.what);
  return names;
}
void clear_calls() { s.calls.clear(); }
const std::vector<std::vector<BYTE>>& sent() { return s.sent; }
// Frames are queued in the order of the calls, not by due time. One delivered with 10 ms after
// another with 50 ms waits behind it and comes out no earlier than the 50 ms.
void deliver(std::vector<BYTE> frame, unsigned delay_ms) {
  const plat::clk::Micros due = plat::clk::peek_us() + plat::clk::Micros(delay_ms) * 1000;
  s.received.push_back({due, std::move(frame)});
  // As with the driver, the frame comes with an event of the line.
  plat::clk::schedule_at(due, [] {});
}
std::size_t pending() { return s.received.size(); }
std::size_t receive_polls() { return s.receive_polls; }

RQ_KTX_CONNECTION phone_bus_record(WORD type, WORD mode, BYTE rate) {
  RQ_KTX_CONNECTION c{};
  c.index = 0xFFFF;
  c.type = type;
  c.mode = mode;
  c.bit_rate = rate;
  c.com_port = 2;
  c.unit = 29;
  c.address = 1;
  c.reg_timeout = 3;
  c.rate_timeout = 3;
  c.irq = 3;
  c.base = 0x2F8;
  return c;
}

}  // namespace fake_hlb

using fake_hlb::s;

extern "C" {

WORD _HB_RS_PORT_NUMBER_SET(WORD) { return 0; }
WORD _HB_DEFAULT_UNIT_NUMBER_SET(WORD unit) {
  fake_hlb::log("unit", {unit});
  // The unit is taken over even when the prepared answer reports a failure, and later sends carry
  // it in their address byte.
  s.own_unit = static_cast<BYTE>(unit);
  return s.answers.unit_set;
}
WORD _HB_BIT_RATE_SET(WORD code) {
  fake_hlb::log("rate", {code});
  return s.answers.rate_set;
}
WORD _HB_INIT(const BYTE* init) {
  // Bytes 24 and 25 hold the base address low byte first: 0xF8 and 0x02 are logged as 0x2F8.
  fake_hlb::log("init", {init[22], init[23], init[24] | init[25] << 8});
  return 0;
}
WORD _HB_SPY_INIT(const BYTE* init) {
  fake_hlb::log("spy", {init[22], init[23], init[24] | init[25] << 8});
  return 0;
}
WORD _HB_REGISTRATION(WORD) { return 0; }
WORD _HB_REGISTRATION_ACK_WAIT(WORD seconds) {
  fake_hlb::log("registration", {seconds});
  return s.answers.registration;
}
WORD _HB_BIT_RATE_CHANGE_REQUEST(WORD code) {
  fake_hlb::log("rate change", {code});
  return s.answers.rate_change;
}
WORD _HB_BIT_RATE_COMMAND_WAIT(WORD code, WORD seconds) {
  fake_hlb::log("rate wait", {code, seconds});
  return s.answers.rate_wait;
}
WORD _HB_MSG_SEND(const BYTE* frame) {
  fake_hlb::log("send");
  return fake_hlb::hand_to_phone(frame, 0x00);
}
WORD _HB_MSG_TO_TARGET_SEND(const BYTE* frame, WORD target) {
  fake_hlb::log("send to", {target});
  return fake_hlb::hand_to_phone(frame, static_cast<BYTE>(target));
}
WORD _HB_MSG_TO_TARGET_AS_UNIT_SEND(const BYTE* frame, WORD target, WORD unit) {
  fake_hlb::log("send as", {target, unit});
  return fake_hlb::hand_to_phone(frame, static_cast<BYTE>(target));
}
WORD _HB_MSG_RECEIVE(BYTE* buffer) {
  // Counts every call, including those that find nothing, so a test can see how often the library
  // polls.
  ++s.receive_polls;
  // A result of 0 means no frame yet; otherwise it is the number of bytes copied. The buffer's
  // size is not known here, so the caller must have room for a whole frame, up to 4 + 125 = 129
  // bytes for a phone's reply.
  if (s.received.empty() || s.received.front().due > plat::clk::now_us()) return 0;
  // The bytes are moved out before pop_front, which destroys the queue's element.
  const std::vector<BYTE> f = std::move(s.received.front().frame);
  s.received.pop_front();
  std::copy(f.begin(), f.end(), buffer);
  return static_cast<WORD>(f.size());
}
WORD _HB_BUS_ACTIVITY_CHECK() { return s.answers.bus_busy ? 1 : 0; }
WORD _HB_EXIT() {
  fake_hlb::log("exit");
  return 0;
}
WORD _HB_RETURN_VERSION_ID() { return zbus::kHbVersionId; }
WORD _HB_UNIT_ENABLE(WORD) { return 0; }
WORD _HB_UNIT_DISABLE(WORD) { return 0; }
WORD _HB_TARGET_ENABLE(WORD) { return 0; }
WORD _HB_TARGET_DISABLE(WORD) { return 0; }

}  // extern "C"
