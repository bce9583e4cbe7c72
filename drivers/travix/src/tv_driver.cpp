// The bus-box driver: UART and interrupt set-up, the interrupt handler that
// fills the receive ring, the 10 ms timer, and the frame protocol with its
// six states.
#include "tv_driver.h"

#include "tv_wire.h"

#include <plat/mmsystem.h>
#include <plat/pc.h>
#include <plat/window.h>
#include <serial/irq_line.h>
#include <serial/uart_regs.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace travix {
namespace {

using namespace serial::uart;

// Defaults by port index, used where the caller's structure holds 0; check_structure writes them
// back to the caller.
constexpr WORD kPortBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr BYTE kPortIrq[4] = {4, 3, 4, 3};

// The state decides which events count: event() drops those that the current state does not
// handle.
enum State {
  TV_IDLE = 0,
  TV_TX = 1,
  TV_RX = 2,
  TV_WAIT_FOR_ACK_AFTER_TX = 3,
  TV_WAIT_FOR_LINEFREE = 4,
  TV_WAIT_FOR_RESPONSE = 5,
};

enum Event {
  TV_START_TRANSMIT = 0,
  TV_RX_INT = 1,
  TV_TX_INT = 2,
  TV_LINEFREE = 3,
  TV_MSG_RECEIVED = 4,
};

constexpr int kTxSlots = 20;
constexpr int kRxSlots = 60;
constexpr int kSlotBytes = 1056;
constexpr int kMaxFrame = 1011;    // frame id to checksum
// Stays below kSlotBytes, so next_byte's check keeps a frame without an end inside its slot.
constexpr int kMaxReceive = 1024;  // bytes taken into one frame in any case
constexpr int kThrPolls = 10000;
constexpr int kTickMs = 10;
constexpr int kLineFreeMs = 489;
constexpr int kAckWaitMs = 489;
constexpr int kResponseMs = 20;
constexpr int kAfterErrorMs = 30;
constexpr int kErrorRenewMs = 244;
constexpr int kTrailingSyncMs = 4890;
constexpr int kResends = 3;
// 500 ticks of 10 ms, 5 seconds, and only ticks that find the line quiet are counted.
constexpr WORD kGuardTicks = 500;
constexpr int kWatchdogTicks = 3;
constexpr BYTE kIerIdle = 0x09;      // received data and modem status
constexpr BYTE kIerTransmit = 0x0B;  // and transmitter empty
// On a PC the UART's interrupts reach the controller only while OUT2 is on.
constexpr BYTE kMcrOn = MCR_DTR | MCR_OUT2;

enum SlotStatus : BYTE { kFree = 0, kQueued = 1, kWaitingAck = 2 };

// A frame in the send queue. buf holds the staged bytes without the trailer, count is their
// number, and next is the number of the following slot, 0 at the end. A frame that wants an ACK
// keeps its slot until it is acknowledged or dropped.
struct TxSlot {
  std::unique_ptr<BYTE[]> buf;
  WORD count = 0;
  BYTE status = kFree;
  BYTE next = 0;
  BYTE msg_id = 0;
  bool ack = false;
  int resends = 0;
  int watchdog = 0;
  WORD guard = 0;
};

struct RxSlot {
  std::unique_ptr<BYTE[]> buf;
  WORD len = 0;
};

// Counts in steps of one tick, so a limit of 489 ms runs out at the 49th tick, at 490. Once run
// out it stays so until stop() or start().
struct Timer {
  bool on = false;
  int elapsed = 0;
  int limit = 0;
  void start(int ms) {
    on = true;
    elapsed = 0;
    limit = ms;
  }
  void stop() { on = false; }
  void advance() {
    if (on && elapsed < limit) elapsed += kTickMs;
  }
  bool ran_out() const { return on && elapsed >= limit; }
};

struct PortInfo {
  WORD base = 0;
  serial::IrqLine irq;
};

struct Driver {
  bool initialised = false;
  int port = -1;  // index 0..3
  BYTE code = 0;
  PortInfo ports[4];

  HWND notify_window = nullptr;
  UINT notify_message = 0;
  WORD notify_count = 0;

  bool imr_saved = false;
  BYTE saved_imr = 0;
  bool hooked = false;
  BYTE hooked_vector = 0;
  InterruptHandler old_vector = nullptr;

  bool fifo_tested = false;
  bool fifo = false;
  BYTE ier = 0;

  RxRing ring;
  // Slot 0 is never used, because 0 means no slot in head, tail, transit and next.
  TxSlot tx[kTxSlots + 1];  // 1..20
  // transit is the frame being written or awaiting its ACK. It stays at the head of the list until
  // unlink_transit.
  BYTE head = 0, tail = 0, transit = 0;
  RxSlot rx[kRxSlots];
  // rx_w is the slot being filled and rx_r the oldest unread one. Equal means empty, so at most 59
  // frames wait.
  int rx_w = 0, rx_r = 0;
  // Message ids of the last frames taken on each port, used to spot repeats. -1 equals no byte
  // value, so the next frame is always accepted.
  int last_ack_id[4] = {-1, -1, -1, -1};
  int last_noack_id[4] = {-1, -1, -1, -1};
  bool dsr = false;
  MessageIds ids;

  State state = TV_IDLE;
  Timer t1, t2;

  // Receive variables.
  BYTE sync = 0;
  // count is the number of bytes stored, x the XOR of them all, which is 0 when the checksum fits,
  // and n the body length from the header.
  int count = 0;
  BYTE x = 0;
  int n = 0;
  BYTE first = 0;
  bool header_started = false;
  // Trailing sync bytes still expected; nonzero means the frame itself is complete.
  int trailing = 0;
  bool frame_end_seen = false;
  BYTE last_one_byte = 0;
  bool resend_pending = false;
  bool nak_pending = false;
  bool resend_due = false;    // a NAK or a lost ACK: resend at the next tick
  bool decide_due = false;    // the ACK wait ran out

  // The frame being written.
  int tx_pos = 0;
  int tx_total = 0;
  std::array<BYTE, 5> trailer{};

  // Guards against re-entry: the handler and the timer can both reach the protocol while another
  // part of it is running.
  bool in_isr = false, in_ring = false, in_tx = false, in_queue = false;

  UINT timer_id = 0;
  UINT timer_res = 0;
  bool exit_hook = false;
};

Driver d;

using serial::NoInterrupts;

WORD base() { return d.ports[d.port].base; }
BYTE reg(int r) { return inp(static_cast<WORD>(base() + r)); }
void set_reg(int r, BYTE v) { outp(static_cast<WORD>(base() + r), v); }
bool byte_ready() { return d.port >= 0 && (reg(LSR) & LSR_DR); }

// Keeps a copy of the register, which tick restores after its watchdog and isr checks to see
// whether a frame is being sent.
void set_ier(BYTE v) {
  d.ier = v;
  set_reg(IER, v);
}

// The wait is bounded, and the byte is written even if the transmitter never reports ready, so a
// dead port cannot hang the caller.
void write_thr(BYTE b, unsigned need = LSR_THRE) {
  for (int i = 0; i < kThrPolls && (reg(LSR) & need) != need; ++i) {
  }
  set_reg(THR, b);
}

void isr();
void process_ring();
void event(Event e, BYTE b = 0);

// ---- state and receive variables -------------------------------------------

void enter(State s) {
  d.state = s;
  switch (s) {
    case TV_WAIT_FOR_ACK_AFTER_TX: d.t2.start(kAckWaitMs); break;
    case TV_WAIT_FOR_LINEFREE: d.t1.start(kLineFreeMs); break;
    case TV_WAIT_FOR_RESPONSE: d.t1.start(kResponseMs); break;
    default: break;
  }
}

// Leaves sync and the ring alone: receive_error and after_rx_byte still need sync after this call
// to decide on a NAK.
void clear_rx_vars() {
  d.count = 0;
  d.x = 0;
  d.n = 0;
  d.first = 0;
  d.header_started = false;
  d.trailing = 0;
  d.frame_end_seen = false;
}

void clear_protocol() {
  clear_rx_vars();
  d.sync = 0;
  d.last_one_byte = 0;
  d.resend_pending = d.nak_pending = d.resend_due = d.decide_due = false;
  d.state = TV_IDLE;
  d.t1.stop();
  d.t2.stop();
  d.tx_pos = d.tx_total = 0;
}

// Without this, a restarted peer whose ids begin again could have its first frame taken for a
// repeat.
void forget_ids(int port) {
  d.last_ack_id[port] = -1;
  d.last_noack_id[port] = -1;
}

void send_one_byte(BYTE what) {
  for (BYTE b : one_byte_frame(what)) write_thr(b);
}

// ---- transmit side ---------------------------------------------------------

BYTE tx_byte(int i) {
  // The trailer follows the staged bytes: with count 20, index 22 is trailer[2].
  const TxSlot& s = d.tx[d.transit];
  return i < s.count ? s.buf[i] : d.trailer[i - s.count];
}

// Sends the frame in d.transit from its start, so the caller sets transit first. Only the first
// byte is written here; tx_event writes the rest.
void start_send() {
  TxSlot& s = d.tx[d.transit];
  enter(TV_TX);
  const std::vector<BYTE> staged(s.buf.get(), s.buf.get() + s.count);
  d.trailer = frame_trailer(staged, s.msg_id);
  d.tx_total = s.count + static_cast<int>(d.trailer.size());
  // Waits for the shift register as well, so that whatever was sent before has left the UART.
  write_thr(tx_byte(0), LSR_THRE | LSR_TEMT);
  d.tx_pos = 1;
  s.watchdog = kWatchdogTicks;
  s.guard = kGuardTicks;  // each copy has its own guard, or a spent one would resend at every tick
  // Comes last: enabling this interrupt can raise it at once, and tx_event then needs tx_pos and
  // tx_total in place.
  set_ier(kIerTransmit);
}

void unlink_transit() {
  TxSlot& s = d.tx[d.transit];
  // Right only because the frame in transit is always the head of the list.
  d.head = s.next;
  if (!d.head) d.tail = 0;
  s.status = kFree;
  s.next = 0;
  d.transit = 0;
}

// Empties the whole queue, including frames that were never tried.
void drop_all() {
  for (int i = 1; i <= kTxSlots; ++i) {
    d.tx[i].status = kFree;
    d.tx[i].next = 0;
  }
  d.head = d.tail = d.transit = 0;
  d.resend_due = d.decide_due = false;
  d.t2.stop();
  set_ier(kIerIdle);  // no frame is written any more
  d.state = TV_IDLE;
}

void tx_event() {
  if (d.in_tx) return;
  d.in_tx = true;
  if (!d.transit) {
    set_ier(kIerIdle);
    d.state = TV_IDLE;
  } else if (d.tx_pos < d.tx_total) {
    TxSlot& s = d.tx[d.transit];
    BYTE b = tx_byte(d.tx_pos++);
    // THRE with the FIFO on means that it is empty, so this byte and up to 15 repeats fit into its
    // 16 places.
    write_thr(b);
    s.watchdog = kWatchdogTicks;
    // A run of repeated bytes goes straight into the FIFO.
    for (int burst = 1; d.fifo && burst < 16 && d.tx_pos < d.tx_total && tx_byte(d.tx_pos) == b; ++burst) {
      set_reg(THR, b);
      ++d.tx_pos;
    }
  } else {
    set_ier(kIerIdle);
    TxSlot& s = d.tx[d.transit];
    s.watchdog = 0;
    // A frame without ACK frees its slot as soon as its last byte is written; one with ACK stays
    // in transit and starts the ACK wait.
    if (s.ack) {
      s.status = kWaitingAck;
      enter(TV_WAIT_FOR_ACK_AFTER_TX);
    } else {
      unlink_transit();
      enter(TV_IDLE);
    }
  }
  d.in_tx = false;
}

bool can_start_head() {
  return d.fifo && !byte_ready() && !d.in_isr && !d.in_queue && !d.transit && d.ring.empty() &&
         d.head && d.tx[d.head].status == kQueued;
}

// The frame in transit had no ACK in time, was refused, or its guard ran out.
// True when the decision was taken (sent again or dropped), false to retry.
bool decide_resend() {
  TxSlot& s = d.tx[d.transit];
  // kResends is 3, so a frame goes out at most four times before it is given up, and the queue
  // with it.
  if (s.resends <= 0) {
    drop_all();
    return true;
  }
  // Nothing is spent yet: the caller keeps its flags and asks again at a later tick.
  if (!d.ring.empty() || d.in_ring || d.in_tx || d.state == TV_RX) return false;
  --s.resends;
  s.status = kQueued;
  start_send();
  return true;
}

// ---- receive side ----------------------------------------------------------

void receive_error() {
  clear_rx_vars();
  d.ring.flush();
  set_ier(kIerIdle);
  // Only a sender that asked for an ACK gets a NAK; sync survives clear_rx_vars for this test.
  if (d.sync == kSyncAck) send_one_byte(kNakByte);
  d.sync = 0;
  enter(TV_WAIT_FOR_LINEFREE);
}

void first_byte(BYTE b) {
  if (b == kSyncAck || b == kSyncNoAck) {
    clear_rx_vars();
    d.sync = b;
    enter(TV_RX);
  } else {
    // Cleared first, so that receive_error does not answer a stray byte with a NAK.
    d.sync = 0;
    receive_error();
  }
}

void next_byte(BYTE b) {
  if (d.count >= kMaxReceive) {
    receive_error();
    return;
  }
  if (!d.header_started) {
    // Leading sync bytes are skipped in any number, and the last kind seen decides whether the
    // frame wants an ACK.
    if (b == d.sync) return;
    if (b == kSyncAck || b == kSyncNoAck) {
      d.sync = b;
      return;
    }
    d.header_started = true;
    d.first = b;
  }
  d.rx[d.rx_w].buf[d.count] = b;
  d.x ^= b;
  // The length travels high byte first, at indexes 4 and 5: 0x01 then 0x02 gives 258. The top bit
  // is not part of it.
  if (d.count == 4) d.n = (b & 0x7F) << 8;
  if (d.count == 5) d.n |= b;
  ++d.count;
}

void ack_received() {
  // An ACK that comes when no frame awaits one changes nothing.
  if (d.transit && d.tx[d.transit].status == kWaitingAck) {
    unlink_transit();
    d.resend_due = d.decide_due = false;
    d.t2.stop();
  }
}

void deliver() {
  d.state = TV_TX;  // nothing else runs the protocol meanwhile
  // The message id is the last byte but one, just before the checksum.
  const BYTE id = d.rx[d.rx_w].buf[d.count - 2];
  int& last = d.sync == kSyncAck ? d.last_ack_id[d.port] : d.last_noack_id[d.port];
  // A repeat is not stored again but is still acknowledged below, since the sender may have missed
  // the first ACK.
  if (last != id) {
    d.rx[d.rx_w].len = static_cast<WORD>(d.count);
    d.rx_w = (d.rx_w + 1) % kRxSlots;
    // When the slots are full the oldest unread frame is given up: with rx_r at 0, rx_w wrapping
    // from 59 to 0 moves rx_r to 1.
    if (d.rx_w == d.rx_r) d.rx_r = (d.rx_r + 1) % kRxSlots;
    last = id;
    if (d.notify_window) PostMessage(d.notify_window, d.notify_message, d.notify_count, 0);
    ++d.notify_count;
  }
  if (d.sync == kSyncAck) send_one_byte(kAckByte);
  d.sync = 0;
}

void msg_received() {
  if (d.count == 1 && d.first == kAckByte) {
    ack_received();
    // Gives the peer 20 ms to answer before the state returns to idle, where tick may start the
    // next queued frame.
    enter(TV_WAIT_FOR_RESPONSE);
  } else if (d.count == 1 && d.first == kNakByte) {
    if (!d.transit) {
      clear_rx_vars();
      d.ring.flush();
      set_ier(kIerIdle);
      enter(TV_WAIT_FOR_LINEFREE);
    } else {
      // The copy is not sent from here: tick sees the flag and calls decide_resend.
      d.resend_due = true;
      enter(TV_WAIT_FOR_ACK_AFTER_TX);
    }
  } else if (d.count <= 5 || d.x != 0) {
    receive_error();
  } else {
    deliver();
    if (can_start_head()) {
      d.transit = d.head;
      event(TV_START_TRANSMIT);
    } else {
      d.state = TV_IDLE;
    }
  }
}

// Silence after a complete frame still delivers it when some trailing syncs are missing; anything
// else counts as an error.
void rx_linefree() {
  if (d.x != 0 || d.count <= 5 || !d.frame_end_seen)
    receive_error();
  else
    msg_received();
}

// Carries out what line_error or after_rx_byte put off until the line was quiet: sending a frame
// again, or a NAK.
void linefree_wait_over() {
  if (d.resend_pending) {
    d.resend_pending = false;
    d.resend_due = true;
    enter(TV_WAIT_FOR_ACK_AFTER_TX);
  } else if (d.nak_pending) {
    d.nak_pending = false;
    send_one_byte(kNakByte);
    enter(TV_IDLE);
  } else {
    enter(TV_IDLE);
  }
}

void event(Event e, BYTE b) {
  switch (d.state) {
    case TV_IDLE:
      if (e == TV_START_TRANSMIT) start_send();
      else if (e == TV_RX_INT) first_byte(b);
      break;
    case TV_TX:
      if (e == TV_TX_INT) tx_event();
      break;
    case TV_RX:
      if (e == TV_RX_INT) next_byte(b);
      else if (e == TV_LINEFREE) rx_linefree();
      else if (e == TV_MSG_RECEIVED) msg_received();
      break;
    // The slot keeps its kWaitingAck status while the answer is received in TV_RX, so ack_received
    // can still match it.
    case TV_WAIT_FOR_ACK_AFTER_TX:
      if (e == TV_RX_INT) first_byte(b);
      break;
    case TV_WAIT_FOR_LINEFREE:
      if (e == TV_LINEFREE) linefree_wait_over();
      break;
    case TV_WAIT_FOR_RESPONSE:
      if (e == TV_RX_INT) first_byte(b);
      else if (e == TV_LINEFREE) enter(TV_IDLE);
      break;
  }
}

bool waiting_for_ack() { return d.transit && d.tx[d.transit].status == kWaitingAck; }

void line_error() {
  // Read before clear_rx_vars wipes it: if the ACK byte itself had arrived, the frame need not be
  // sent again.
  const bool ack_seen = d.count == 1 && d.first == kAckByte;
  d.ring.flush();
  clear_rx_vars();
  if (d.state == TV_RX || d.state == TV_WAIT_FOR_ACK_AFTER_TX) {
    if (waiting_for_ack() && d.tx[d.transit].ack) {
      if (!ack_seen) d.resend_pending = true;
    } else if (d.sync == kSyncAck) {
      d.nak_pending = true;
    }
  }
  enter(TV_WAIT_FOR_LINEFREE);
  // Replaces the 489 ms that enter() has just set with a shorter wait.
  d.t1.start(kAfterErrorMs);
}

void trailing_sync(BYTE b) {
  if (b != kSyncAck && b != kSyncNoAck) {
    receive_error();
    return;
  }
  d.t1.start(kTrailingSyncMs);
  if (--d.trailing == 0) {
    d.t1.stop();
    // The receive variables are cleared only after this, because msg_received reads count, first
    // and x.
    event(TV_MSG_RECEIVED);
    clear_rx_vars();
  }
}

// Finds the end of a frame by its length: 6 header bytes, the body and 3 more. A body of 2 bytes
// ends at count 11. If the checksum does not fit there, nothing happens until the next byte makes
// the frame too long.
void after_rx_byte() {
  if (d.state != TV_RX || !d.header_started) return;
  if (d.count == 1 && (d.first == kAckByte || d.first == kNakByte)) {
    d.trailing = kSyncCount;
    d.frame_end_seen = true;
    d.last_one_byte = d.first;
  } else if (d.count > 5 && d.x == 0 && d.count == d.n + 9 && d.count <= kMaxFrame) {
    d.trailing = kSyncCount;
    d.frame_end_seen = true;
  } else if ((d.count > 5 && d.count > d.n + 9) || d.count > kMaxFrame) {
    clear_rx_vars();
    if (d.sync == kSyncAck) d.nak_pending = true;
    enter(TV_WAIT_FOR_LINEFREE);
    d.t1.start(kAfterErrorMs);
  }
}

// Bytes that arrive during TV_TX stay in the ring and are handled once the state has changed.
void process_ring() {
  if (d.in_ring) return;
  d.in_ring = true;
  while (!d.ring.empty() && d.state != TV_TX) {
    // The low byte is the data and the high byte the line-status errors: 0x0855 is 0x55 with a
    // framing error.
    const WORD e = d.ring.pop();
    const BYTE b = static_cast<BYTE>(e);
    if (e >> 8) {
      // A stray trailing sync after a one-byte frame is no line error.
      if (d.state == TV_WAIT_FOR_ACK_AFTER_TX && d.sync == kSyncNoAck &&
          (d.last_one_byte == kAckByte || d.last_one_byte == kNakByte))
        continue;
      line_error();
      break;
    }
    if (d.trailing > 0) {
      trailing_sync(b);
      continue;
    }
    if (d.state == TV_WAIT_FOR_LINEFREE) {
      // The line is not free yet: the bytes are discarded and the wait starts again.
      d.ring.flush();
      d.t1.start(kErrorRenewMs);
      break;
    }
    event(TV_RX_INT, b);
    after_rx_byte();
  }
  d.in_ring = false;
}

// ---- interrupt handler and timer -------------------------------------------

void modem_status() {
  const bool dsr = reg(MSR) & MSR_DSR;
  // Only a rising DSR counts, which means that the peer has come back.
  if (dsr && !d.dsr) forget_ids(d.port);
  d.dsr = dsr;
}

void take_bytes() {
  for (;;) {
    const BYTE lsr = reg(LSR);  // the errors belong to the byte it reports ready
    if (!(lsr & LSR_DR)) break;
    // Reading RBR moves the UART on to the next byte, so LSR has to be read first.
    const BYTE b = reg(RBR);
    d.ring.push(static_cast<WORD>(b | (lsr & LSR_ERRORS) << 8));
    // Restarted by every byte, so the line counts as free only 489 ms after the last one.
    d.t1.start(kLineFreeMs);
    // When process_ring is already running, its own loop picks this byte up.
    if (!d.in_ring) process_ring();
    if (!d.fifo) break;
  }
}

void isr() {
  if (d.port < 0) return;
  d.in_isr = true;
  // Bounded, so that a line that never quietens cannot hold the handler for ever.
  for (int pass = 0; pass < 10000; ++pass) {
    take_bytes();
    const BYTE iir = reg(IIR);
    if (iir & 1) {
      // No interrupt is reported but the transmitter has room, so the frame goes on without
      // waiting for the watchdog.
      if (d.ier == kIerTransmit && (reg(LSR) & LSR_THRE)) {
        event(TV_TX_INT);
        continue;
      }
      break;
    }
    switch (iir & 0x0F) {
      case 0x00: modem_status(); break;
      case 0x02: event(TV_TX_INT); break;
      // Reading LSR clears this interrupt.
      case 0x06: reg(LSR); break;
      default: break;  // received data: taken at the top of the loop
    }
  }
  serial::end_of_interrupt(d.ports[d.port].irq);
  d.in_isr = false;
}

void tick() {
  if (!d.initialised || d.port < 0) return;
  // The timers advance even when the handler is busy; only the work is left to a later tick.
  d.t1.advance();
  d.t2.advance();
  if (d.in_isr) return;
  if (!d.ring.empty() && d.state != TV_TX) process_ring();
  if (d.t1.ran_out()) {
    if ((!d.ring.empty() || byte_ready()) && d.state != TV_TX) {
      // left to the next tick
    } else {
      d.t1.stop();
      // With trailing syncs outstanding the frame is complete, and rx_linefree still needs its
      // variables.
      if (d.trailing == 0) clear_rx_vars();
      event(TV_LINEFREE);
    }
  }
  if (d.t2.ran_out()) {
    // The unread bytes may be the ACK, so they are handled before the wait is given up.
    if (d.state == TV_WAIT_FOR_ACK_AFTER_TX && !d.ring.empty()) {
      d.t2.start(kAckWaitMs);
      process_ring();
    } else {
      d.t2.stop();
      if ((d.state == TV_IDLE || d.state == TV_WAIT_FOR_ACK_AFTER_TX) && waiting_for_ack())
        d.decide_due = true;
    }
  }
  // Each byte sent sets the watchdog back to 3. If it reaches 0 the transmit interrupt has failed
  // to come, and the next byte is fed by hand with the UART's interrupts off.
  if (d.state == TV_TX && d.transit && d.tx[d.transit].watchdog) {
    if (--d.tx[d.transit].watchdog == 0) {
      set_reg(IER, 0);
      event(TV_TX_INT);
      // Writes d.ier and not an earlier value, because tx_event may have changed it at the end of
      // the frame.
      set_reg(IER, d.ier);
    }
  }
  // Starts frames that tv_msg_send only queued: those behind another frame, and all frames on a
  // UART without a FIFO.
  if (!byte_ready() && !d.in_queue && d.state == TV_IDLE && !d.transit && d.head &&
      d.tx[d.head].status == kQueued && d.ring.empty()) {
    d.transit = d.head;
    start_send();
  }
  NoInterrupts cli;
  // Not while a copy is being written: a long frame at a low rate takes
  // longer on the wire than the guard lasts, and a decision now would cut the
  // copy off mid-frame.
  if (!byte_ready() && d.ring.empty() && !d.in_queue && d.transit && d.state != TV_TX) {
    TxSlot& s = d.tx[d.transit];
    if (s.guard) --s.guard;
    if (d.resend_due || d.decide_due || s.guard == 0) {
      if (decide_resend()) d.resend_due = d.decide_due = false;
    }
  }
}

void timer_callback(UINT, UINT, DWORD, DWORD, DWORD) { tick(); }

// A tick has nothing to do while the line is idle, no timer runs, nothing is
// queued, in transit or received unprocessed: the next thing to happen is a
// byte from the line or a call to send. Ticks then need not wake the process.
bool ticks_idle() {
  return d.state == TV_IDLE && !d.t1.on && !d.t2.on && d.ring.empty() && !d.transit && !d.head && !d.resend_due &&
         !d.decide_due && !d.in_isr;
}

// ---- hardware set-up and release -------------------------------------------

bool start_timer() {
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return false;
  // At least 5 ms, but within what the system offers: a minimum of 1 gives 5.
  UINT res = caps.wPeriodMin > 5 ? caps.wPeriodMin : 5;
  if (res > caps.wPeriodMax) res = caps.wPeriodMax;
  timeBeginPeriod(res);
  d.timer_id = timeSetEvent(kTickMs, res, timer_callback, 0, TIME_PERIODIC);
  if (!d.timer_id) {
    timeEndPeriod(res);
    return false;
  }
  d.timer_res = res;
  plat::pc::set_mm_timer_idle_check(d.timer_id, ticks_idle);
  return true;
}

void stop_timer() {
  if (!d.timer_id) return;
  timeKillEvent(d.timer_id);
  // Has to be given the same resolution as timeBeginPeriod.
  timeEndPeriod(d.timer_res);
  d.timer_id = 0;
}

// The divisor is 115200 over the rate, so 9600 gives 12. Other codes never get here, as
// check_structure refuses them.
BYTE divisor_of(BYTE code) {
  switch (code) {
    case TV_19200: return 6;
    case TV_38400: return 3;
    case TV_57600: return 2;
    case TV_115200: return 1;
    default: return 12;
  }
}

// Looks for a working scratch register and for FIFO bits in IIR once the FIFO is switched on. OUT2
// is off meanwhile, to keep interrupts from the controller, and FCR is left at 0 for the caller to
// set.
bool uart_16550a_test() {
  const BYTE mcr = reg(MCR);
  set_reg(MCR, static_cast<BYTE>(mcr & ~MCR_OUT2));
  set_reg(SCR, 0xAA);
  const BYTE scratch = reg(SCR);
  set_reg(FCR, 1);
  const BYTE iir = reg(IIR);
  set_reg(FCR, 0);
  set_reg(MCR, mcr);
  const int top = iir >> 6;
  return scratch == 0xAA && (top == 3 || top == 1);
}

void setup_buffers() {
  for (int i = 1; i <= kTxSlots; ++i) {
    TxSlot& s = d.tx[i];
    // Buffers are kept from one initialisation to the next and allocated only once.
    if (!s.buf) s.buf.reset(new (std::nothrow) BYTE[kSlotBytes]);
    s.status = kFree;
    s.next = 0;
  }
  for (RxSlot& s : d.rx) {
    if (!s.buf) s.buf.reset(new (std::nothrow) BYTE[kSlotBytes]);
    s.len = 0;
  }
  d.head = d.tail = d.transit = 0;
  d.rx_w = d.rx_r = 0;
  d.state = TV_IDLE;
}

WORD setup_uart(int port, WORD port_base, const serial::IrqLine& line, BYTE code) {
  if (port_base == 0) return TV_NO_PORT_BASE;
  NoInterrupts cli;
  // Set first, because reg and set_reg take their base address from it.
  d.port = port;
  d.ports[port].base = port_base;
  d.ports[port].irq = line;
  set_reg(FCR, 0);
  set_reg(IER, 0);
  if (!d.imr_saved) {
    d.saved_imr = inp(line.imr_port);
    d.imr_saved = true;
  }
  serial::mask_line(line);
  // Opens the divisor latch, so DLL and DLM can be written; 0x03 then closes it and selects 8 data
  // bits, no parity and one stop bit.
  set_reg(LCR, 0x80);
  set_reg(DLL, divisor_of(code));
  set_reg(DLM, 0);
  set_reg(LCR, 0x03);
  if (!d.hooked) {
    d.old_vector = _dos_getvect(line.vector);
    _dos_setvect(line.vector, isr);
    d.hooked = true;
    d.hooked_vector = line.vector;
  }
  while (reg(LSR) & LSR_DR) reg(RBR);
  if (!d.fifo_tested) {
    d.fifo_tested = true;
    d.fifo = uart_16550a_test();
    if (!d.fifo) set_reg(FCR, 0);
  }
  if (d.fifo) set_reg(FCR, 0x07);
  // After tv_exit(1) DTR is still on, so the last ids are kept and a frame repeated across the
  // restart is still recognised.
  if (!(reg(MCR) & MCR_DTR)) forget_ids(port);
  set_ier(kIerIdle);
  // Only this line's bit: the other lines belong to whoever set them since.
  serial::unmask_line(line);
  clear_protocol();
  set_reg(MCR, kMcrOn);
  d.dsr = reg(MSR) & MSR_DSR;
  d.ring.clear();
  d.in_isr = d.in_ring = d.in_tx = d.in_queue = false;
  return TV_OK;
}

WORD release_interrupt(int port) {
  if (port < 0) return TV_OK;
  const PortInfo& p = d.ports[port];
  WORD result = TV_OK;
  NoInterrupts cli;
  outp(static_cast<WORD>(p.base + IER), 0);
  serial::mask_line(p.irq);
  if (d.hooked) {
    // Restoring over a handler that was installed later would cut that handler off.
    if (_dos_getvect(d.hooked_vector) == isr) {
      _dos_setvect(d.hooked_vector, d.old_vector);
    } else {
      result = TV_VECTOR_TAKEN;  // another program's now: left alone
    }
    d.hooked = false;
  }
  return result;
}

// Releases everything at unload or program end.
void release_all(BYTE mcr) {
  stop_timer();
  if (d.port >= 0) {
    outp(static_cast<WORD>(base() + MCR), mcr);
    outp(static_cast<WORD>(base() + IER), 0);
  }
  release_interrupt(d.port);
  d.initialised = false;
}

struct Checked {
  int port;
  serial::IrqLine irq;
  WORD base;
  BYTE code;
  HWND window;
};

// Fills c and writes defaults back into the caller's structure as it goes, so a call refused for
// its bit rate may already have filled in the IRQ and base.
WORD check_structure(tv_init_structure* s, Checked& c) {
  if (std::memcmp(s->tag, kTvInitTag, sizeof s->tag) != 0) return TV_BAD_TAG;
  const WORD window = static_cast<WORD>(s->notify_window[0] | s->notify_window[1] << 8);
  c.window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
  if (s->ComPortUsed < 1 || s->ComPortUsed > 4) return TV_BAD_COM_PORT;
  c.port = s->ComPortUsed - 1;
  if (s->Interrupt_Request_Line == 0) s->Interrupt_Request_Line = kPortIrq[c.port];
  else if (s->Interrupt_Request_Line < 2 || s->Interrupt_Request_Line > 15) return TV_BAD_IRQ;
  c.irq = serial::irq_line(s->Interrupt_Request_Line);
  c.base = static_cast<WORD>(s->Base_IO_Port_Address[0] | s->Base_IO_Port_Address[1] << 8);
  if (c.base == 0) {
    c.base = kPortBase[c.port];
    s->Base_IO_Port_Address[0] = LOBYTE(c.base);
    s->Base_IO_Port_Address[1] = HIBYTE(c.base);
  }
  if (s->tv_rs232_bit_rate == 0) s->tv_rs232_bit_rate = TV_9600;
  c.code = s->tv_rs232_bit_rate;
  switch (c.code) {
    case TV_9600: case TV_19200: case TV_38400: case TV_57600: case TV_115200: break;
    default: return TV_BAD_BIT_RATE;
  }
  return TV_OK;
}

}  // namespace

// ---- entry points ------------------------------------------------------------

WORD tv_init(tv_init_structure* s) {
  d.notify_count = 0;
  if (!s) return TV_NULL_STRUCTURE;
  Checked c{};
  if (const WORD r = check_structure(s, c)) return r;
  d.notify_window = c.window;
  if (c.window) d.notify_message = RegisterWindowMessage(kTvNotifyMessage);

  if (!d.initialised) {
    setup_buffers();
    // A tick that comes before initialised is set returns at once, so the timer can start ahead of
    // the UART.
    if (!start_timer()) return TV_NO_TIMER;
    if (const WORD r = setup_uart(c.port, c.base, c.irq, c.code)) {
      stop_timer();
      return r;
    }
    d.code = c.code;
    if (!d.exit_hook) {
      d.exit_hook = true;
      std::atexit(tv_exit_cleanup);
    }
    d.initialised = true;
    return TV_OK;
  }
  // The old port has to give its vector back first, because setup_uart hooks one only when none is
  // hooked.
  if (c.port != d.port) release_interrupt(d.port);
  if (c.port != d.port || c.code != d.code) {
    if (setup_uart(c.port, c.base, c.irq, c.code) == TV_OK) d.code = c.code;
  }
  return TV_OK;
}

WORD tv_exit(WORD keep_dtr) {
  if (!d.initialised) return TV_NOT_INITIALISED;
  NoInterrupts cli;
  if (d.transit) unlink_transit();
  d.t1.stop();
  d.t2.stop();
  d.state = TV_IDLE;
  stop_timer();
  const WORD r = release_interrupt(d.port);
  // Only the value 1 keeps DTR on; any other value drops it.
  set_reg(MCR, keep_dtr == 1 ? kMcrOn : 0);
  d.initialised = false;
  return r;
}

WORD tv_wep(WORD) {
  if (d.initialised) release_all(0);
  return 1;
}

void tv_exit_cleanup() {
  if (d.initialised) release_all(0);
}

WORD tv_registration() { return TV_NO_REGISTRATION; }

WORD tv_msg_send(const BYTE* frame, WORD ack) {
  if (!d.initialised) return TV_NOT_INITIALISED;
  if (!frame) return TV_NULL_FRAME;
  const bool want_ack = ack == 1;
  const std::vector<BYTE> staged = stage_frame(frame, want_ack);
  if (staged.empty()) return TV_FRAME_TOO_LONG;

  int slot = 0;
  // Slots count from 1, so 0 after the search means that none is free.
  for (int i = 1; i <= kTxSlots && !slot; ++i)
    if (d.tx[i].status == kFree) slot = i;
  if (!slot) return TV_NO_FREE_SLOT;
  TxSlot& s = d.tx[slot];
  if (!s.buf) return TV_SLOT_WITHOUT_BUFFER;
  std::memcpy(s.buf.get(), staged.data(), staged.size());
  s.count = static_cast<WORD>(staged.size());
  s.next = 0;
  s.ack = want_ack;
  s.watchdog = 0;
  s.guard = kGuardTicks;
  // Taken only once the slot is certain, so a refused call uses up no id.
  s.msg_id = d.ids.next(want_ack);
  s.resends = want_ack ? kResends : 0;

  // The slot was filled while still marked free; only linking it into the list has to be kept from
  // the handler and the timer.
  NoInterrupts cli;
  d.in_queue = true;
  s.status = kQueued;
  const bool was_empty = d.head == 0;
  if (was_empty) d.head = static_cast<BYTE>(slot);
  else d.tx[d.tail].next = static_cast<BYTE>(slot);
  d.tail = static_cast<BYTE>(slot);
  d.in_queue = false;
  if (was_empty && d.fifo && !d.in_ring && !d.in_tx && d.state == TV_IDLE && !d.transit &&
      d.ring.empty()) {
    d.transit = static_cast<BYTE>(slot);
    event(TV_START_TRANSMIT);
  }
  return TV_OK;
}

WORD tv_return_version_id() { return kTvVersionId; }

WORD tv_uart_16550a_in_use_check() { return d.fifo ? 0 : 1; }

WORD tv_msg_receive(BYTE* buffer) {
  if (!d.initialised || !buffer) return 0;
  NoInterrupts cli;
  if (d.rx_r == d.rx_w) return 0;
  const RxSlot& s = d.rx[d.rx_r];
  // Returns the length without the 3 bytes after the body, although they are copied too: a stored
  // length of 11 copies 11 and returns 8.
  const WORD n = s.len > 3 ? static_cast<WORD>(s.len - 3) : 0;
  std::memcpy(buffer, s.buf.get(), s.len > 3 ? n + 3u : s.len);
  // Puts the length back into the caller's order, low byte first.
  if (s.len >= 6) std::swap(buffer[4], buffer[5]);
  d.rx_r = (d.rx_r + 1) % kRxSlots;
  return n;
}

TvProbe tv_probe() {
  TvProbe p{};
  p.state = d.state;
  for (int i = 1; i <= kTxSlots; ++i) p.queued += d.tx[i].status != kFree;
  p.in_transit = d.transit;
  p.resends_left = d.transit ? d.tx[d.transit].resends : 0;
  // Adding kRxSlots keeps the difference positive after a wrap: rx_w 2 and rx_r 58 give 4.
  p.stored = (d.rx_w - d.rx_r + kRxSlots) % kRxSlots;
  p.notify_count = d.notify_count;
  p.initialised = d.initialised;
  return p;
}

void tv_forget_for_tests() {
  const bool hook = d.exit_hook;
  d.~Driver();
  new (&d) Driver();
  // Carried over so that a later tv_init does not register the exit function twice.
  d.exit_hook = hook;
}

}  // namespace travix
