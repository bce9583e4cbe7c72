#include "bus/transport.h"

#include <fncore/core.h>

#include <plat/clock.h>

#include <cstring>

namespace rp258 {
namespace {

W_MSG_FRAME g_frame;

zbus::ltms_init_structure make_init() {
  zbus::ltms_init_structure s{};
  std::memcpy(s.tag, zbus::kLtmsInitTag, sizeof zbus::kLtmsInitTag);
  s.irq = 4;
  s.base[0] = 0xF8;
  s.base[1] = 0x03;
  // "reserved for future use" fills bytes 26..48 without a terminator.
  std::memcpy(&s.mode, "reserved for future use", 23);
  return s;
}
zbus::ltms_init_structure g_init = make_init();

WORD whole_seconds() { return static_cast<WORD>(plat::clk::now_us() / 1000000); }

bool matches(const BYTE* f, const BYTE* reply, int m) {
  if (f[3] != reply[3]) return false;
  if (m == 0) return true;
  if (f[4] != reply[4] || f[2] < m) return false;
  // A signal-processor reply also echoes the request's function value,
  // which sits at transmit byte 5 in plain and target frames alike.
  return reply[3] != 0xC4 || f[6] == g_frame.tx[5];
}

}  // namespace

W_MSG_FRAME& msg_frame() { return g_frame; }
const zbus::ltms_init_structure& ltms_init() { return g_init; }

WORD w_msg_send(const BYTE* frame, BYTE* reply, WORD L, WORD T) {
  _HB_MSG_SEND(frame);  // a refused send shows as the wait's time-out
  return L == 0 ? 0 : w_msg_reply_wait(reply, L, T);
}

WORD w_msg_send_to_target(const BYTE* frame, BYTE* reply, WORD L, WORD T) {
  _HB_MSG_TO_TARGET_SEND(frame + 1, frame[0]);
  return L == 0 ? 0 : w_msg_reply_wait(reply, L, T);
}

WORD w_msg_reply_wait(BYTE* reply, WORD L, WORD T) {
  const int m = L >= 4 ? L - 4 : 0;
  const plat::clk::Micros begun = plat::clk::now_us();
  const WORD start = static_cast<WORD>(begun / 1000000);
  // The moment the whole seconds elapsed reach the time-out.
  const plat::clk::Micros time_out_at = (begun / 1000000 + T) * 1000000;
  for (;;) {
    if (static_cast<WORD>(whole_seconds() - start) >= T) return fncore::pci::kNoResponse;
    BYTE f[256] = {};
    if (static_cast<short>(_HB_MSG_RECEIVE(f)) <= 0) {
      // A frame comes only with an event of the line: sleep until its next
      // one or the time-out, and take the frame the moment the driver has it.
      plat::clk::wait_for_event_until_us(time_out_at);
      continue;
    }
    // A frame too long for the receive buffer is dropped like any frame
    // that does not match.
    if (f[2] > kMaxReplyData || !matches(f, reply, m)) continue;
    std::memcpy(reply, f, f[2] + 4u);
    return 0;
  }
}

WORD w_hb_open(const W_BUS_PARAMETERS& parameters) {
  if (_HB_DEFAULT_UNIT_NUMBER_SET(parameters.unit) != 0) return 2;
  return w_hb_init(parameters);
}

WORD w_hb_init(const W_BUS_PARAMETERS& p) {
  g_init.com_port = p.com_port;
  g_init.irq = p.irq;
  g_init.base[0] = static_cast<BYTE>(p.base & 0xFF);
  g_init.base[1] = static_cast<BYTE>(p.base >> 8);
  const BYTE* init = reinterpret_cast<const BYTE*>(&g_init);
  if (p.bit_rate == 2) {
    if (_HB_BIT_RATE_SET(2) != 0) return 1;  // the driver has not been started: no exit
    _HB_INIT(init);
    if (_HB_REGISTRATION_ACK_WAIT(p.registration_timeout) == 0) return 0;
    _HB_EXIT();
    return 1;
  }
  _HB_INIT(init);
  WORD r = _HB_REGISTRATION_ACK_WAIT(p.registration_timeout);
  if (!r) r = _HB_BIT_RATE_CHANGE_REQUEST(p.bit_rate);
  if (!r) r = _HB_BIT_RATE_COMMAND_WAIT(p.bit_rate, p.rate_timeout);
  if (!r) r = _HB_BIT_RATE_SET(p.bit_rate);
  if (!r) {
    _HB_INIT(init);
    r = _HB_REGISTRATION_ACK_WAIT(p.registration_timeout);
  }
  if (r) _HB_EXIT();
  return r;
}

WORD w_hb_result_to_pci(WORD result) {
  if (result == 0) return fncore::pci::kOk;
  return result == 2 ? fncore::pci::kInvalidParameter : fncore::pci::kGeneral;
}

}  // namespace rp258
