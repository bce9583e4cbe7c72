// The third family's bus transport over the phone-bus driver: one shared
// frame buffer, the send functions, the reply wait and the bus opening.
#pragma once

#include <zbus/hlb_mmt.h>

#include <plat/types.h>

namespace rp258 {

// The library's one request in flight: the transmit frame, then the receive
// buffer. A plain transmit frame is address (0xE9), data length n, type,
// data; a target frame has the target byte in front. The receive buffer
// holds a frame as the driver delivers it: target, address, n, type, data.
// Before a request is sent, rx[3] and rx[4] name the reply it waits for.
struct W_MSG_FRAME {
  BYTE tx[256];
  BYTE rx[256];
};
W_MSG_FRAME& msg_frame();

inline constexpr BYTE kAddress = 0xE9;  // own unit 29, destination 1
inline constexpr BYTE kTarget = 1;
// The longest frame that still fits the receive buffer with its four
// leading bytes.
inline constexpr int kMaxReplyData = 252;

struct W_BUS_PARAMETERS {
  BYTE bit_rate = 2;
  BYTE com_port = 1;
  BYTE irq = 4;
  WORD base = 0x3F8;
  BYTE unit = 29;
  BYTE registration_timeout = 3;
  BYTE rate_timeout = 3;
};

// The driver's init structure, as the last bus opening programmed it.
const zbus::ltms_init_structure& ltms_init();

// Sends a plain frame (or a target frame, its first byte the target) and,
// with L > 0, waits for the reply named in reply[3..4]: 0 or 102.
WORD w_msg_send(const BYTE* frame, BYTE* reply, WORD L, WORD T);
WORD w_msg_send_to_target(const BYTE* frame, BYTE* reply, WORD L, WORD T);
// L counts the reply's four leading bytes: a frame matches on its type
// alone for L <= 4, else also on data 0 (and, for 0xC4 replies, on data 2
// echoing transmit byte 5) with at least L - 4 data bytes. T in seconds.
WORD w_msg_reply_wait(BYTE* reply, WORD L, WORD T);

// Bus opening: 0, 2 (the default unit refused) or the init's result.
WORD w_hb_open(const W_BUS_PARAMETERS& parameters);
WORD w_hb_init(const W_BUS_PARAMETERS& parameters);
// 0 -> 0, 2 -> 52, others -> 53.
WORD w_hb_result_to_pci(WORD result);

}  // namespace rp258
