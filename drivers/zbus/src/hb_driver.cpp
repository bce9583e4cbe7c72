// The phone-bus driver: UART and timer-chip set-up, the fine tick on INT 8,
// the receive path with echo suppression, the six-state bus access machine,
// registration and the entry points.
#include "hb_driver.h"

#include "hb_wire.h"

#include <plat/clock.h>
#include <plat/pc.h>
#include <serial/irq_line.h>
#include <serial/uart_regs.h>
#include <zbus/hlb_mmt.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <array>
#include <cstdlib>
#include <cstring>

namespace zbus {
namespace {

using namespace serial::uart;

// HB_SENT means that the whole frame has been written but its echo, or the silence after it, is
// still to come. HB_WAIT_IDLE ignores the bus until the line is quiet, and HB_BACKOFF then waits a
// little longer before the next frame is chosen.
enum State { HB_IDLE = 0, HB_TX = 1, HB_RX = 2, HB_BACKOFF = 3, HB_WAIT_IDLE = 4, HB_SENT = 5 };
enum Event { EV_START = 0, EV_BYTE = 1, EV_TX_EMPTY = 2, EV_ABORT = 3, EV_IDLE = 4, EV_BACKOFF_OVER = 5 };
enum class TimerMode { Off, Backoff, LineIdle };

constexpr int kAckEntries = 6;
// Entries 0 to 5 hold acknowledgements, 6 the frame waiting for its own, 7 the registration frame,
// and 8 to 27 the twenty data frames. choose_next() relies on this order for priority.
constexpr int kWaitingEntry = 6;
constexpr int kRegistrationEntry = 7;
constexpr int kFirstData = 8;
constexpr int kEntries = 28;
constexpr int kRxEntries = 15;
constexpr int kBufBytes = kMaxExtendedBody + 8 + 3;
// Counts of the 1.193 MHz timer chip: one fine tick is about 1.7 ms. The two limits below lie just
// above a multiple of it, so a line-idle wait takes two ticks (2048 < 2049 <= 4096) and a back-off
// three (4096 < 4098 <= 6144).
constexpr DWORD kTickCounts = 2048;
constexpr DWORD kLineIdleCounts = 2049;
constexpr DWORD kBackoffCounts = 4098;
constexpr int kRxIdleTicks = 64;
constexpr int kAckCountdown = 5;
constexpr int kDataResends = 5;
// 32 fine ticks of 2048 counts make 65536, the period of the BIOS tick.
constexpr int kSlowDivider = 32;
constexpr int kAttemptMs = 200;
constexpr BYTE kMcrOn = MCR_RTS | MCR_OUT2;

// Indexed by rate code. The divisor is 115200 over the rate: 4800, 9600, 19200 and 38400 bit/s for
// codes 1 to 4.
constexpr BYTE kRateDivisor[5] = {0, 24, 12, 6, 3};
constexpr BYTE kRateRequest[5] = {0, 0x81, 0x82, 0x84, 0x88};
constexpr BYTE kRateAnswer[5] = {0, 1, 2, 4, 8};

// buf points into one of the Driver's arrays, so an entry owns no memory. next links data entries
// and is -1 at the end of the list.
struct Entry {
  BYTE* buf = nullptr;
  int count = 0;
  bool due = false;
  int next = -1;
  int resends = 0;
};

struct RxEntry {
  std::array<BYTE, kMaxReceived> buf{};
  int count = 0;
};

// One instance is shared by both interrupt handlers and the entry points, so code outside the
// handlers holds NoInterrupts while it changes the queue or the store.
struct Driver {
  // Settings.
  int rs_port = 1;
  int code = 2;
  int default_unit = 29;
  int own_unit = 29;
  int registration_unit = 29;
  bool initialised = false;
  bool spy = false;
  int format = 0;
  bool registration_mode = false;
  BYTE seq = 0;
  std::array<bool, 256> filter{};

  // Hardware.
  int port = 0;  // 1..4 of the UART set up
  // The rate code the UART was last set up with. init() compares it with code to see whether a new
  // rate is still to be programmed.
  int port_code = 0;
  WORD base = 0;
  serial::IrqLine irq;
  bool fifo = false;
  bool uart_hooked = false;
  BYTE uart_vector = 0;
  InterruptHandler old_uart = nullptr;
  bool timer_hooked = false;
  InterruptHandler old_int8 = nullptr;
  // Fine ticks left until the next slow tick, which is also when the BIOS handler runs.
  int bios_divider = kSlowDivider;
  bool exit_hook = false;

  // Transmit side.
  std::array<std::array<BYTE, 6>, kAckEntries> ack_buf{};
  std::array<BYTE, 12> registration_buf{};
  std::array<std::array<BYTE, kBufBytes>, kEntries - kFirstData> data_buf{};
  Entry e[kEntries];
  int head = -1, tail = -1;
  // The entry being sent, or -1. It can also be set in HB_IDLE, when a frame is held back until
  // its count-down ends.
  int current = -1;
  int tx_pos = 0;
  BYTE tx_xor = 0;
  bool tx_bytewise = false;
  // Bytes written whose echo has not come back yet. on_byte() swallows this many bytes before it
  // treats one as somebody else's.
  int echo = 0;
  int ack_countdown = 0;
  std::array<DWORD, 10> backoff_a{}, backoff_b{};
  int backoff_ia = 0, backoff_ib = 0;

  // Receive side.
  std::array<BYTE, kMaxReceived> rx{};
  int rx_count = 0;
  BYTE rx_xor = 0;
  int rx_format = 0;
  // The format in force before the current reception, which drop_frame() puts back when the frame
  // turns out bad.
  int format_before = 0;
  int rx_idle = kRxIdleTicks;
  RxEntry store[kRxEntries];
  // Equal positions mean empty, so one of the 15 places stays free and at most 14 frames are kept.
  int store_w = 0, store_r = 0;

  State state = HB_WAIT_IDLE;
  TimerMode timer = TimerMode::Off;
  DWORD limit = 0, elapsed = 0;
};

Driver d;

using serial::NoInterrupts;

BYTE reg(int r) { return inp(static_cast<WORD>(d.base + r)); }
void set_reg(int r, BYTE v) { outp(static_cast<WORD>(d.base + r), v); }

void event(Event ev, BYTE b = 0, bool line_error = false);

// ---- timer -------------------------------------------------------------------

void start_line_idle() {
  d.timer = TimerMode::LineIdle;
  d.limit = kLineIdleCounts;
  d.elapsed = 0;
}

bool ack_entry_due() {
  for (int i = 0; i < kAckEntries; ++i)
    if (d.e[i].due) return true;
  return false;
}

void enter_backoff() {
  d.state = HB_BACKOFF;
  d.timer = TimerMode::Backoff;
  // Acknowledgements draw on a table of their own, so they can be given another delay than the
  // rest. init() fills both tables with the same value.
  d.limit = ack_entry_due() ? d.backoff_a[d.backoff_ia++ % 10] : d.backoff_b[d.backoff_ib++ % 10];
  d.elapsed = 0;
}

// ---- queue -------------------------------------------------------------------

void init_queue() {
  for (int i = 0; i < kEntries; ++i) {
    d.e[i].due = false;
    d.e[i].next = -1;
    d.e[i].resends = 0;
    if (i < kAckEntries) d.e[i].buf = d.ack_buf[i].data();
    else if (i == kRegistrationEntry) d.e[i].buf = d.registration_buf.data();
    else if (i >= kFirstData) d.e[i].buf = d.data_buf[i - kFirstData].data();
  }
  // The waiting entry borrows the buffer of the data frame it was made from, so it has none until
  // finish_sent_frame() lends it one.
  d.e[kWaitingEntry].buf = nullptr;
  d.head = d.tail = -1;
  d.current = -1;
  d.ack_countdown = 0;
}

// A change of format empties the queue, because frames staged earlier are laid out in the old
// format. The same format again leaves the queue alone.
void set_format(int f) {
  if (f != d.format) init_queue();
  d.format = f;
}

// The buffer must have been attached by init_queue(). due is set last, once bytes and length are
// complete.
void put(int i, const Frame& bytes) {
  std::memcpy(d.e[i].buf, bytes.data(), bytes.size());
  d.e[i].count = static_cast<int>(bytes.size());
  d.e[i].due = true;
}

bool something_sent() { return d.state == HB_TX || d.state == HB_SENT || d.current >= 0; }

// ---- transmit ------------------------------------------------------------------

void transmit() {
  if (d.current < 0) {
    d.state = HB_IDLE;
    return;
  }
  // The carrier changed since the last read of this register: somebody else may be starting. The
  // entry stays due, and the end of the back-off chooses again.
  if (reg(MSR) & MSR_DDCD) {
    enter_backoff();
    return;
  }
  d.rx_count = 0;
  d.rx_xor = 0;
  // The UART's interrupts stay off until state, echo count and first byte agree; otherwise the
  // handler could act on a half-prepared transmission.
  set_reg(IER, 0);
  d.state = HB_TX;
  d.timer = TimerMode::Off;
  const Entry& en = d.e[d.current];
  d.rx_idle = kRxIdleTicks;
  // The checksum is sent on top of count, so 15 bytes plus 1 just fill the 16-byte FIFO. Longer
  // frames go byte by byte.
  if (d.fifo && en.count < 16) {
    NoInterrupts cli;
    d.tx_bytewise = false;
    // The echo count is set before the first byte is written, so that the frame's own bytes are
    // never taken for a collision.
    d.echo = en.count + 1;
    for (int i = 0; i < en.count; ++i) set_reg(THR, en.buf[i]);
    set_reg(THR, xor_of(en.buf, en.count));
    d.state = HB_SENT;
    set_reg(IER, 1);
    return;
  }
  d.tx_bytewise = true;
  d.tx_xor = en.buf[0];
  d.tx_pos = 1;
  d.echo = 1;
  set_reg(THR, en.buf[0]);
  // This adds the transmitter-empty interrupt, which calls next_tx_byte() for each following byte.
  set_reg(IER, 3);
}

void abort_frame();

void next_tx_byte() {
  // init_queue() clears current, even in the middle of a frame. There is nothing left to read the
  // next byte from, so the transmission ends here.
  if (d.current < 0) {
    abort_frame();
    return;
  }
  const Entry& en = d.e[d.current];
  if (d.tx_pos < en.count) {
    const BYTE b = en.buf[d.tx_pos++];
    d.tx_xor ^= b;
    ++d.echo;
    set_reg(THR, b);
  } else {
    // The checksum is the last byte, so the transmitter interrupt is switched off again and the
    // state waits for the echo.
    ++d.echo;
    set_reg(THR, d.tx_xor);
    d.tx_bytewise = false;
    d.state = HB_SENT;
    set_reg(IER, 1);
  }
}

// The entry keeps its due mark, so the frame is chosen again after the line has been quiet and a
// back-off has passed.
void abort_frame() {
  d.echo = 0;
  d.tx_pos = 0;
  d.tx_bytewise = false;
  d.rx_count = 0;
  d.rx_xor = 0;
  set_reg(IER, 1);
  d.state = HB_WAIT_IDLE;
  start_line_idle();
}

// The list must not be empty. Removing the last entry clears tail too, or queue() would link a new
// frame behind a stale one.
void unlink_head() {
  const int h = d.head;
  d.head = d.e[h].next;
  if (d.head < 0) d.tail = -1;
  d.e[h].next = -1;
}

void finish_sent_frame() {
  const int c = d.current;
  d.current = -1;
  // An acknowledgement is sent once and expects no answer.
  if (c >= 0 && c < kAckEntries) {
    d.e[c].due = false;
  } else if (c >= kFirstData) {
    if (d.head == c) unlink_head();
    // A sent data frame moves to the waiting entry, which points at the same buffer. Its slot is
    // no longer due but is not free yet: queue() also checks whether the waiting entry uses the
    // buffer.
    Entry& w = d.e[kWaitingEntry];
    w.buf = d.e[c].buf;
    w.count = d.e[c].count;
    w.due = true;
    w.resends = kDataResends;
    d.e[c].due = false;
    d.ack_countdown = kAckCountdown;
  } else if (c == kWaitingEntry || c == kRegistrationEntry) {
    Entry& en = d.e[c];
    // With 5 resends a data frame goes out six times at most. The fifth resend leaves 0, and
    // slow_tick() gives the frame up when the next count-down ends.
    if (en.resends > 0) {
      --en.resends;
      d.ack_countdown = kAckCountdown;
    } else {
      en.due = false;
    }
  }
  enter_backoff();
}

void choose_next() {
  int pick = -1;
  // Low numbers win: acknowledgements, then the frame waiting for one, then registration. The head
  // of the data list comes last, so new data waits until the previous frame is settled.
  for (int i = 0; i <= kRegistrationEntry && pick < 0; ++i)
    if (d.e[i].due) pick = i;
  if (pick < 0 && d.head >= 0 && d.e[d.head].due) pick = d.head;
  if (pick < 0) {
    d.current = -1;
    d.state = HB_IDLE;
    d.timer = TimerMode::Off;
    return;
  }
  d.current = pick;
  // It is too early to resend. current stays set, which stops queue() from starting another frame,
  // and slow_tick() sends this one when the count-down ends.
  if ((pick == kWaitingEntry || pick == kRegistrationEntry) && d.ack_countdown > 0) {
    d.state = HB_IDLE;
    d.timer = TimerMode::Off;
    return;
  }
  transmit();
}

// ---- receive -------------------------------------------------------------------

void store_frame() {
  RxEntry& s = d.store[d.store_w];
  std::memcpy(s.buf.data(), d.rx.data(), d.rx_count);
  s.count = d.rx_count;
  d.store_w = (d.store_w + 1) % kRxEntries;
  // The store has run full, so the oldest frame makes way for the new one.
  if (d.store_w == d.store_r) d.store_r = (d.store_r + 1) % kRxEntries;
}

// If all six entries are still due, no acknowledgement is made for this frame.
void make_ack_due(const BYTE* f, int count, bool ext) {
  for (int i = 0; i < kAckEntries; ++i)
    if (!d.e[i].due) {
      put(i, ack_for(f, count, ext));
      return;
    }
}

void make_registration_due(bool extended) {
  // Registration and data frames take their sequence numbers from the same counter, which wraps
  // from 255 to 0.
  const BYTE seq = d.seq++;
  put(kRegistrationEntry, extended ? extended_registration_answer(static_cast<BYTE>(d.own_unit), seq)
                                   : short_registration_request(static_cast<BYTE>(d.registration_unit), seq));
  d.e[kRegistrationEntry].resends = 0;
}

// A short address has the unit in its upper five bits and a sub-address in the lower three: unit
// 29 answers to 0xE8 to 0xEF. An extended address is the unit itself.
bool to_own_unit(BYTE dst, bool ext) { return ext ? dst == d.own_unit : (dst >> 3) == d.own_unit; }

// The order of the tests matters: acknowledgements, polls and registration answers are dealt with
// before the general rule for the own unit, which would acknowledge them. frame_end() has already
// made sure of at least five bytes and a good checksum.
void process_frame() {
  const BYTE* f = d.rx.data();
  const int n = d.rx_count;
  const bool ext = d.rx_format == 1;
  const BYTE dst = ext ? f[1] : f[0];
  const BYTE type = f[3];
  const BYTE body0 = n > 6 ? f[6] : 0;

  // An acknowledgement of the frame waiting for one.
  if (ext ? type == kAckLength : f[2] == kAckLength) {
    Entry& w = d.e[kWaitingEntry];
    const BYTE seq = ext ? f[4] : f[3];
    // The acknowledgement must be addressed to the unit that sent the waiting frame and repeat its
    // sequence number, which queue() put last in the buffer. Anything else is dropped without
    // effect.
    if (w.due && w.buf && w.buf[ext ? 2 : 1] == dst && w.buf[w.count - 1] == seq) {
      w.due = false;
      w.resends = 0;
      // Letting go of the buffer is what frees the data slot for queue().
      w.buf = nullptr;
      d.ack_countdown = 0;
      if (d.current == kWaitingEntry) d.current = -1;
    }
    return;
  }
  // A registration poll.
  if ((ext ? type == 0xD0 && body0 == 1 : type == 0xE8) && (dst == kBroadcast || to_own_unit(dst, ext))) {
    make_registration_due(ext);
    return;
  }
  // The phone's registration answer. A unit above 31 cannot be an address: ignored.
  if (!ext && f[2] == kRegAnswerLength && f[5] == d.registration_unit) {
    if (f[3] > 31) return;
    // The assigned unit takes effect at once, for addressing as well as for frames sent later.
    d.own_unit = f[3];
    d.e[kRegistrationEntry].due = false;
    store_frame();
    return;
  }
  if (ext && type == 0xD0 && body0 == 5 && (dst == d.registration_unit || dst == kBroadcast)) {
    d.e[kRegistrationEntry].due = false;
    store_frame();
    return;
  }
  // Broadcasts are stored but not acknowledged.
  if (dst == kBroadcast) {
    store_frame();
    return;
  }
  // This address is accepted only during _HB_REGISTRATION, and once: the flag is cleared here.
  if (d.registration_mode && ext && dst == 0xF8 && type == 0xD8 && body0 == 0x55) {
    d.registration_mode = false;
    make_ack_due(f, n, ext);
    store_frame();
    return;
  }
  if (to_own_unit(dst, ext)) {
    make_ack_due(f, n, ext);
    store_frame();
    return;
  }
  // Spy mode also keeps traffic between others, without acknowledging it.
  if (d.spy) store_frame();
}

// HB_WAIT_IDLE is for a frame broken off in the middle, whose remaining bytes must pass first.
// HB_BACKOFF is for one that has ended but is no good.
void drop_frame(State next) {
  d.rx_count = 0;
  d.rx_xor = 0;
  if (d.format != d.format_before) set_format(d.format_before);
  if (next == HB_WAIT_IDLE) {
    d.state = HB_WAIT_IDLE;
    start_line_idle();
  } else {
    enter_backoff();
  }
}

void first_byte(BYTE b, bool line_error) {
  // A damaged first byte cannot tell which format follows, so the frame is sat out until the line
  // is quiet.
  if (line_error) {
    d.rx_count = 0;
    d.state = HB_WAIT_IDLE;
    start_line_idle();
    return;
  }
  d.rx[0] = b;
  d.rx_count = 1;
  d.rx_xor = b;
  d.format_before = d.format;
  d.rx_format = b == kExtendedMark ? 1 : 0;
  set_format(d.rx_format);
  d.rx_idle = kRxIdleTicks;
  d.state = HB_RX;
  start_line_idle();
}

void frame_end() {
  // The running XOR includes the checksum byte, so a good frame ends at 0: 0x12 ^ 0x34 = 0x26, and
  // 0x26 ^ 0x26 = 0.
  if (d.rx_xor != 0 || d.rx_count < 5) {
    drop_frame(HB_BACKOFF);
    return;
  }
  process_frame();
  d.rx_count = 0;
  d.rx_xor = 0;
  enter_backoff();
}

void next_rx_byte(BYTE b, bool line_error) {
  if (line_error || d.rx_count + 1 >= kMaxReceived) {
    drop_frame(HB_WAIT_IDLE);
    return;
  }
  d.rx[d.rx_count++] = b;
  d.rx_xor ^= b;
  d.rx_idle = kRxIdleTicks;
  // The frame's own length ends it, so it is handled at once instead of after a silence.
  if (frame_complete(d.rx.data(), d.rx_count, d.rx_format == 1))
    event(EV_IDLE);
  else
    start_line_idle();
}

// A pair of state and event that is not listed has no effect. The actions set the next state
// themselves and may raise a further event, so the state can have changed more than once on
// return.
void event(Event ev, BYTE b, bool line_error) {
  switch (d.state) {
    case HB_IDLE:
      if (ev == EV_START) transmit();
      else if (ev == EV_BYTE) first_byte(b, line_error);
      break;
    case HB_TX:
      if (ev == EV_TX_EMPTY && d.tx_bytewise) next_tx_byte();
      else if (ev == EV_ABORT) abort_frame();
      break;
    case HB_RX:
      if (ev == EV_BYTE) next_rx_byte(b, line_error);
      else if (ev == EV_IDLE) frame_end();
      break;
    case HB_BACKOFF:
      if (ev == EV_BYTE) first_byte(b, line_error);
      else if (ev == EV_BACKOFF_OVER) choose_next();
      break;
    case HB_WAIT_IDLE:
      if (ev == EV_IDLE) enter_backoff();
      break;
    case HB_SENT:
      if (ev == EV_ABORT) abort_frame();
      else if (ev == EV_IDLE) finish_sent_frame();
      break;
  }
}

void on_byte(BYTE b, bool line_error) {
  d.rx_idle = kRxIdleTicks;
  if (d.echo > 0) {
    // The last echo is back: from here the silence is timed that ends the sent frame.
    if (--d.echo == 0 && d.state == HB_SENT) start_line_idle();
    return;
  }
  switch (d.state) {
    case HB_TX:
      event(EV_ABORT);  // someone else is talking: a collision
      return;
    case HB_SENT:
      // Only a clean byte ends the PC's frame and starts the answer. A spoilt
      // one is no abort: the frame is already out on the wire, so it must still
      // be finished by its kind once the line is idle, or a phone whose every
      // answer is spoilt would have it sent again without end, past the
      // resend limit.
      if (line_error) {
        start_line_idle();
        return;
      }
      // The sent frame must be finished first. That leads to HB_BACKOFF, where the byte passed on
      // below can open a reception.
      event(EV_IDLE);
      break;
    case HB_WAIT_IDLE:
      start_line_idle();
      return;
    default: break;
  }
  event(EV_BYTE, b, line_error);
}

// The idle test: no byte waiting and the carrier off and unchanged.
void idle_test() {
  if ((reg(LSR) & LSR_DR) || (reg(MSR) & (MSR_DCD | MSR_DDCD))) {
    // Data or carrier means the line is still busy, so the wait begins again from zero.
    d.elapsed = 0;
    return;
  }
  d.timer = TimerMode::Off;
  if (d.state == HB_RX) {
    // With a count of 0 the event below takes frame_end() down its drop path, which restores the
    // old format and backs off.
    d.rx_count = 0;  // incomplete: dropped
    d.rx_xor = 0;
  }
  event(EV_IDLE);
}

void fine_tick() {
  if (!d.initialised) return;
  // An echo that never comes (a byte lost on the wire) must not hold the bus
  // for ever: after as long a silence as ends a reception, it is given up.
  if (d.state == HB_SENT && d.echo > 0) {
    if (--d.rx_idle <= 0) {
      d.echo = 0;
      start_line_idle();
    }
    return;
  }
  // During a reception the silence is counted in rx_idle instead of the timer: 64 ticks, about 110
  // ms.
  if (d.state == HB_RX) {
    if (d.rx_idle > 0 && --d.rx_idle == 0) {
      d.echo = 0;
      idle_test();
      // Still receiving means that the line was found busy. Without a new count the silence would
      // never be tested again.
      if (d.state == HB_RX) d.rx_idle = kRxIdleTicks;
    }
    return;
  }
  switch (d.timer) {
    case TimerMode::Off: break;
    case TimerMode::Backoff:
      d.elapsed += kTickCounts;
      if (d.elapsed >= d.limit) {
        // The timer goes off before the event, because the event may start it anew.
        d.timer = TimerMode::Off;
        event(EV_BACKOFF_OVER);
      }
      break;
    case TimerMode::LineIdle:
      d.elapsed += kTickCounts;
      if (d.elapsed >= d.limit) idle_test();
      break;
  }
}

// Counts down the wait for an acknowledgement: five slow ticks of about 55 ms, the first of which
// may be cut short.
void slow_tick() {
  if (!d.initialised || d.ack_countdown <= 0 || --d.ack_countdown > 0) return;
  Entry& w = d.e[kWaitingEntry];
  if (!w.due) return;
  if (w.resends == 0) {
    w.due = false;
    w.buf = nullptr;
    if (d.current == kWaitingEntry) d.current = -1;
    // The frame is given up. The back-off leads to choose_next(), so the data queued behind it
    // gets its turn.
    if (d.state == HB_IDLE) enter_backoff();
  } else if (d.state == HB_IDLE) {
    d.current = kWaitingEntry;
    event(EV_START);
  }
}

void timer_isr() {
  fine_tick();
  // The BIOS handler keeps its usual rate by running on each 32nd tick, and it ends the interrupt
  // itself. On the other ticks that is done here.
  if (--d.bios_divider == 0) {
    d.bios_divider = kSlowDivider;
    slow_tick();
    if (d.old_int8) d.old_int8();
  } else {
    outp(0x20, 0x20);
  }
}

void uart_isr() {
  // Reading this register clears its change bits, so the test in transmit() sees a carrier change
  // that came later.
  reg(MSR);
  // The limit keeps a UART that goes on reporting causes from holding the handler for ever.
  for (int pass = 0; pass < 10000; ++pass) {
    const BYTE iir = reg(IIR);
    if (iir & 1) break;
    switch (iir & 0x0F) {
      case 0x04:
      case 0x0C:
        for (int i = 0; i < 256; ++i) {
          const BYTE lsr = reg(LSR);  // the errors belong to the byte it reports ready
          if (!(lsr & LSR_DR)) break;
          // 0x0E selects overrun, parity and framing errors. The status has to be read first, as
          // taking the byte moves the FIFO on to the next one.
          on_byte(reg(RBR), lsr & 0x0E);
        }
        break;
      case 0x02: event(EV_TX_EMPTY); break;
      case 0x00: reg(MSR); break;
      case 0x06: reg(LSR); break;
      default: break;
    }
  }
  serial::end_of_interrupt(d.irq);
}

// ---- hardware ------------------------------------------------------------------

void setup_uart(int port, WORD base, int irq) {
  NoInterrupts cli;
  d.port = port;
  d.base = base;
  d.irq = serial::irq_line(irq);
  set_reg(FCR, 0);
  set_reg(IER, 0);
  serial::mask_line(d.irq);
  // Bit 7 opens the divisor latch, and the line format written below closes it again. Code 2
  // writes 12, which is 9600 bit/s.
  set_reg(LCR, 0x80);
  if (d.code >= 1 && d.code <= 4) {
    set_reg(DLL, kRateDivisor[d.code]);
    set_reg(DLM, 0);
  }
  set_reg(LCR, 0x0B);  // 8 data bits, odd parity, 1 stop bit
  d.port_code = d.code;
  // The old vector is saved just once per hook. Saving it again while hooked would store the
  // driver's own handler as the one to restore.
  if (!d.uart_hooked) {
    d.old_uart = _dos_getvect(d.irq.vector);
    _dos_setvect(d.irq.vector, uart_isr);
    d.uart_vector = d.irq.vector;
    d.uart_hooked = true;
  }
  while (reg(LSR) & LSR_DR) reg(RBR);
  set_reg(MCR, kMcrOn);
  set_reg(IER, 1);
  serial::unmask_line(d.irq);
  // Switches the FIFOs on, clears both and asks for an interrupt from the first byte. The upper
  // bits of IIR then show whether the UART has them.
  set_reg(FCR, 0x07);
  d.fifo = reg(IIR) >= 0x40;
  if (!d.fifo) set_reg(FCR, 0);
  d.echo = 0;
  d.tx_pos = 0;
  d.tx_bytewise = false;
  d.rx_count = 0;
  d.rx_xor = 0;
  d.rx_idle = kRxIdleTicks;
}

// Works on the port and line still in d, so a change of port has to call it before setup_uart().
// It leaves DTR and RTS up and OUT2 off.
void release_uart() {
  NoInterrupts cli;
  set_reg(MCR, 0);
  set_reg(MCR, static_cast<BYTE>(reg(MCR) | MCR_DTR | MCR_RTS));
  set_reg(IER, 0);
  serial::mask_line(d.irq);
  if (d.uart_hooked) {
    _dos_setvect(d.uart_vector, d.old_uart);
    d.uart_hooked = false;
  }
}

// Sets timer channel 0, low byte first. A count of 0 stands for 65536, the BIOS rate. An interrupt
// between the two halves could upset the order of the bytes.
void program_pit(WORD count) {
  NoInterrupts cli;
  outp(0x43, 0x36);
  outp(0x40, LOBYTE(count));
  outp(0x40, HIBYTE(count));
}

// How many of the timer's coming ticks may wait until the process wakes for
// something else: those that do nothing but count (a back-off, a line-idle
// wait, a silence inside a frame, the resend count-down) before the one that
// ends a wait, which wakes the process; all of them when nothing is counted.
// Ticks that waited run in order, each its own interrupt, before anything
// that comes after them.
std::uint64_t quiet_ticks() {
  constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
  if (!d.initialised) return kAll;
  std::uint64_t fine = kAll;  // ticks before the fine tick that acts
  if (d.state == HB_SENT && d.echo > 0) {
    // The tick that brings the count to 0 acts, so 64 leaves 63 quiet ones.
    fine = d.rx_idle > 1 ? std::uint64_t(d.rx_idle - 1) : 0;
  } else if (d.state == HB_RX) {
    if (d.rx_idle > 0) fine = std::uint64_t(d.rx_idle - 1);
  } else if (d.timer != TimerMode::Off) {
    const DWORD left = d.elapsed < d.limit ? d.limit - d.elapsed : 0;
    // The ticks needed, rounded up, less the one that acts: a full back-off of 4098 counts takes
    // 3, so 2 are quiet.
    fine = left > kTickCounts ? (left + kTickCounts - 1) / kTickCounts - 1 : 0;
  }
  std::uint64_t slow = kAll;  // ticks before the slow tick that ends the resend wait
  // With a divider of 32 and a count-down of 5 this is 31 + 4 * 32 = 159; the 160th tick acts.
  if (d.ack_countdown > 0)
    slow = std::uint64_t(d.bios_divider - 1) + std::uint64_t(d.ack_countdown - 1) * kSlowDivider;
  return std::min(fine, slow);
}

void setup_timer() {
  plat::pc::set_timer_quiet_ticks(quiet_ticks);
  // The handler goes in before the faster rate is set, or the BIOS handler would run 32 times too
  // often.
  if (!d.timer_hooked) {
    d.old_int8 = _dos_getvect(8);
    _dos_setvect(8, timer_isr);
    d.timer_hooked = true;
  }
  program_pit(static_cast<WORD>(kTickCounts));
  d.bios_divider = kSlowDivider;
  start_line_idle();
}

void release_all() {
  plat::pc::set_timer_idle_check(nullptr);
  // The slow rate comes back before the old handler does, for the same reason as in setup_timer().
  program_pit(0);
  if (d.timer_hooked) {
    _dos_setvect(8, d.old_int8);
    d.timer_hooked = false;
  }
  release_uart();
  d.state = HB_WAIT_IDLE;
  d.timer = TimerMode::Off;
  d.current = -1;
  d.initialised = false;
}

struct Where {
  int port;
  WORD base;
  int irq;
};

// A null structure, or a field out of range, falls back to the default. Port 3 without a base or
// line gets the base from the BIOS table and IRQ 4. Base bytes 0xF8 and 0x02 give 0x2F8.
Where where_from(const BYTE* s) {
  Where w{d.rs_port, 0, 0};
  if (s) {
    const ltms_init_structure* l = reinterpret_cast<const ltms_init_structure*>(s);
    if (l->com_port >= 1 && l->com_port <= 4) w.port = l->com_port;
    w.irq = l->irq;
    w.base = static_cast<WORD>(l->base[0] | l->base[1] << 8);
  }
  if (w.base == 0) w.base = plat::pc::bios_com_base(w.port - 1);
  if (w.irq < 2 || w.irq > 15) w.irq = (w.port == 1 || w.port == 3) ? 4 : 3;
  return w;
}

WORD init(const BYTE* s, bool spy) {
  const Where w = where_from(s);
  d.spy = spy;
  set_format(0);
  // A driver already running keeps its stored frames, and its UART is set up again only if port,
  // base or rate code differ.
  if (!d.initialised) {
    d.timer = TimerMode::Off;
    d.rx_count = 0;
    d.rx_xor = 0;
    d.backoff_a.fill(kBackoffCounts);
    d.backoff_b.fill(kBackoffCounts);
    init_queue();
    for (auto& a : d.ack_buf) a[2] = kAckLength;
    d.store_w = d.store_r = 0;
    d.state = HB_WAIT_IDLE;
    setup_timer();
    setup_uart(w.port, w.base, w.irq);
    if (!d.exit_hook) {
      // The flag outlives _HB_EXIT, so the clean-up is registered once however often the driver is
      // started.
      d.exit_hook = true;
      std::atexit(hb_exit_cleanup);
    }
    // Set last: until then the timer handler is already dividing the ticks, but fine_tick() and
    // slow_tick() do nothing.
    d.initialised = true;
  } else if (w.port != d.port || d.code != d.port_code || w.base != d.base) {
    release_uart();
    setup_uart(w.port, w.base, w.irq);
  }
  // Each init goes back to the default unit, so a unit assigned by an earlier registration is
  // forgotten.
  d.own_unit = d.registration_unit = d.default_unit;
  return 0;
}

// ---- waiting on the receive store ------------------------------------------------

bool take_stored(RxEntry& out) {
  NoInterrupts cli;
  if (d.store_r == d.store_w) return false;
  out = d.store[d.store_r];
  d.store_r = (d.store_r + 1) % kRxEntries;
  return true;
}

// Polls the receive store until `ms` have passed; `check` answers a result
// (>= 0) or -1 to go on.
template <typename Check>
int poll_store(plat::clk::Micros until, Check check) {
  for (;;) {
    RxEntry f;
    // The store is emptied before the time is looked at, so even an expired limit gets one pass.
    // Frames that check turns down are used up and cannot be received later.
    while (take_stored(f)) {
      const int r = check(f);
      if (r >= 0) return r;
    }
    const plat::clk::Micros now = plat::clk::now_us();
    if (now >= until) return -1;
    // Until the line's next event (a frame comes only with one), a
    // millisecond at most: the frame is taken the moment it is stored.
    plat::clk::wait_for_event_until_us(std::min(until, now + 1000));
  }
}

// The registration frame of one attempt, as _hb_registration and its
// acknowledge wait send it.
void registration_attempt(int attempt, int attempts, bool extended) {
  NoInterrupts cli;
  if (something_sent()) {
    // For the first two repeats, and within the first half of the attempts, the current
    // transmission is left to finish. Later the whole queue is cleared to get the frame through.
    // With 5 attempts, 1 and 2 are gentle and 3 and 4 clear it.
    if (attempt < 3 && attempt * 2 < attempts) {
      make_registration_due(extended);
      return;
    }
    init_queue();
  }
  make_registration_due(extended);
  // In any other state the frame just stays due and is chosen when the next back-off ends.
  if (d.state == HB_IDLE) {
    d.current = kRegistrationEntry;
    event(EV_START);
  }
}

// Returns 0 once an answer is seen and 1 if none comes. One second gives 5 attempts of 200 ms, and
// the first of them only listens.
int ack_wait(int seconds) {
  if (seconds == 0) seconds = 1;
  const int attempts = seconds * 1000 / kAttemptMs;
  for (int a = 0; a < attempts; ++a) {
    if (a >= 1) registration_attempt(a, attempts, d.format == 1);
    const int r = poll_store(plat::clk::now_us() + kAttemptMs * 1000ull, [](const RxEntry& f) {
      const bool ext = f.buf[0] == kExtendedMark;
      if (ext && f.count > 6 && f.buf[3] == 0xD0 && f.buf[6] == 5) return 0;
      if (!ext && f.buf[2] == kRegAnswerLength) return 0;
      return -1;
    });
    if (r == 0) return 0;
  }
  return 1;
}

int check_registration_frame(const RxEntry& f, int timeout_ms) {
  if (f.buf[0] == kExtendedMark && f.count > 6 && f.buf[3] == 0xD8 && f.buf[6] == 0x55) {
    // The format must change before ack_wait(), which sends its repeats in the format it finds.
    set_format(1);
    return ack_wait(timeout_ms / 1000) ? HB_REG_FAILED : HB_REG_EXTENDED;
  }
  if (f.buf[0] != kExtendedMark && f.buf[2] == kRegAnswerLength) {
    set_format(0);
    return HB_REG_SHORT;
  }
  return -1;
}

}  // namespace

void hb_exit_cleanup() {
  if (d.initialised) release_all();
}

HbProbe hb_probe() {
  HbProbe p{};
  p.state = d.state;
  p.format = d.format;
  p.own_unit = d.own_unit;
  p.initialised = d.initialised;
  p.fifo = d.fifo;
  for (int i = kFirstData; i < kEntries; ++i) p.queued += d.e[i].due;
  p.waiting = d.e[kWaitingEntry].due;
  // Adding the size keeps the difference positive after a wrap: write 2 and read 13 give (2 - 13 +
  // 15) % 15 = 4.
  p.stored = (d.store_w - d.store_r + kRxEntries) % kRxEntries;
  return p;
}

// Rebuilds the state in place without touching the ports or vectors. exit_hook is carried over
// because the registered clean-up cannot be taken back.
void hb_forget_for_tests() {
  const bool hook = d.exit_hook;
  d.~Driver();
  new (&d) Driver();
  d.exit_hook = hook;
}

}  // namespace zbus

using zbus::d;

extern "C" {

// Like the unit and rate setters below, this just stores the value, which the next init applies. A
// value out of range gives 2 and changes nothing.
WORD _HB_RS_PORT_NUMBER_SET(WORD com_port) {
  if (com_port < 1 || com_port > 4) return 2;
  d.rs_port = com_port;
  return 0;
}

WORD _HB_DEFAULT_UNIT_NUMBER_SET(WORD unit) {
  if (unit > 31) return 2;
  d.default_unit = unit;
  return 0;
}

WORD _HB_BIT_RATE_SET(WORD code) {
  if (code < 1 || code > 4) return 2;
  d.code = code;
  return 0;
}

WORD _HB_INIT(const BYTE* s) { return zbus::init(s, false); }

WORD _HB_SPY_INIT(const BYTE* s) { return zbus::init(s, true); }

WORD _HB_REGISTRATION(WORD timeout_ms) {
  if (!d.initialised) return zbus::HB_REG_FAILED;
  zbus::RxEntry f;
  // Frames that arrived before the call are looked at first, so a registration already under way
  // is not missed.
  while (zbus::take_stored(f)) {
    const int r = zbus::check_registration_frame(f, timeout_ms);
    if (r >= 0) return static_cast<WORD>(r);
  }
  d.registration_mode = true;
  // Under 200 ms there are no attempts, and the call fails unless a stored frame settled it. 1000
  // ms gives 5, of which the first only listens.
  const int attempts = timeout_ms / zbus::kAttemptMs;
  for (int a = 0; a < attempts; ++a) {
    if (a >= 1) zbus::registration_attempt(a, attempts, false);
    const int r = zbus::poll_store(plat::clk::now_us() + zbus::kAttemptMs * 1000ull,
                                   [&](const zbus::RxEntry& fr) { return zbus::check_registration_frame(fr, timeout_ms); });
    if (r >= 0) {
      d.registration_mode = false;
      return static_cast<WORD>(r);
    }
  }
  d.registration_mode = false;
  zbus::set_format(0);
  return zbus::HB_REG_FAILED;
}

WORD _HB_REGISTRATION_ACK_WAIT(WORD seconds) {
  if (!d.initialised) return 1;
  return static_cast<WORD>(zbus::ack_wait(seconds));
}

WORD _HB_BIT_RATE_CHANGE_REQUEST(WORD code) {
  if (d.format == 1) return 3;
  // The highest rate is refused without a working FIFO.
  if (code == 4 && !d.fifo) return 1;
  if (code < 1 || code > 4) return 2;
  const BYTE frame[4] = {0x01, 0x01, 0xEC, zbus::kRateRequest[code]};
  return _HB_MSG_TO_TARGET_SEND(frame, 0x00) ? 3 : 0;
}

WORD _HB_BIT_RATE_COMMAND_WAIT(WORD code, WORD seconds) {
  if (d.format == 1 || !d.initialised) return 4;
  const int r = zbus::poll_store(plat::clk::now_us() + seconds * 1000000ull, [](const zbus::RxEntry& f) {
    return f.buf[0] != zbus::kExtendedMark && f.count > 4 && f.buf[3] == 0xEC ? f.buf[4] : -1;
  });
  if (r < 0 || code < 1 || code > 4) return 4;
  // The answer has one bit for each rate, so code 3 expects 4.
  return r == zbus::kRateAnswer[code] ? 0 : 4;
}

namespace {

WORD queue(const zbus::Frame& staged) {
  using namespace zbus;
  // Staging refuses a frame by returning nothing, which callers see as a full queue.
  if (staged.empty()) return HB_SEND_QUEUE_FULL;
  NoInterrupts cli;
  const Entry& w = d.e[kWaitingEntry];
  int slot = -1;
  for (int i = kFirstData; i < kEntries && slot < 0; ++i)
    if (!d.e[i].due && !(w.due && w.buf == d.e[i].buf)) slot = i;
  if (slot < 0) return HB_SEND_QUEUE_FULL;
  Entry& en = d.e[slot];
  std::memcpy(en.buf, staged.data(), staged.size());
  // The sequence number follows the staged bytes. process_frame() compares it with the
  // acknowledgement, and the checksum is added during transmission.
  en.buf[staged.size()] = d.seq++;
  en.count = static_cast<int>(staged.size()) + 1;
  en.next = -1;
  en.due = true;
  if (d.tail >= 0) d.e[d.tail].next = slot;
  else d.head = slot;
  d.tail = slot;
  // Otherwise the frame needs no push: the end of the current exchange leads to choose_next().
  if (d.state == HB_IDLE && d.current < 0) choose_next();
  return HB_SEND_OK;
}

}  // namespace

WORD _HB_MSG_SEND(const BYTE* frame) {
  if (!d.initialised) return zbus::HB_SEND_NOT_INITIALISED;
  if (!frame) return zbus::HB_SEND_QUEUE_FULL;
  if (d.format == 1) return queue(zbus::stage_extended(frame, static_cast<BYTE>(d.own_unit)));
  return queue(zbus::stage_short(frame, 0x00, static_cast<BYTE>(d.own_unit)));
}

WORD _HB_MSG_TO_TARGET_SEND(const BYTE* frame, WORD target) {
  return _HB_MSG_TO_TARGET_AS_UNIT_SEND(frame, target, static_cast<WORD>(d.own_unit));
}

WORD _HB_MSG_TO_TARGET_AS_UNIT_SEND(const BYTE* frame, WORD target, WORD unit) {
  if (!d.initialised) return zbus::HB_SEND_NOT_INITIALISED;
  // A separate target exists only in the short format, so the extended one is refused here.
  if (d.format == 1) return zbus::HB_SEND_EXTENDED;
  if (!frame) return zbus::HB_SEND_QUEUE_FULL;
  return queue(zbus::stage_short(frame, static_cast<BYTE>(target), static_cast<BYTE>(unit & 0x1F)));
}

WORD _HB_MSG_RECEIVE(BYTE* buffer) {
  if (!d.initialised || !buffer) return 0;
  zbus::RxEntry f;
  if (!zbus::take_stored(f)) return 0;
  std::memcpy(buffer, f.buf.data(), f.count);
  if (f.buf[0] == zbus::kExtendedMark) {
    // The extended length arrives high byte first and is handed over low byte first. In the short
    // format the coded length byte is replaced by the number it stands for, except in the two
    // frame kinds whose length byte also identifies them.
    if (f.count > 5) std::swap(buffer[4], buffer[5]);
  } else if (f.count > 2 && f.buf[2] != zbus::kAckLength && f.buf[2] != zbus::kRegAnswerLength) {
    buffer[2] = static_cast<BYTE>(zbus::short_length(f.buf[2]));
  }
  return static_cast<WORD>(f.count);
}

// An idle state alone is not enough, since a frame can be held back between two resends.
WORD _HB_BUS_ACTIVITY_CHECK() {
  if (d.state != zbus::HB_IDLE) return 1;
  for (const auto& en : d.e)
    if (en.due) return 1;
  return 0;
}

WORD _HB_EXIT() {
  if (d.initialised) zbus::release_all();
  return 0;
}

WORD _HB_RETURN_VERSION_ID() { return zbus::kHbVersionId; }

WORD _HB_UNIT_ENABLE(WORD sub) {
  if (sub > 7) return 2;
  for (int u = 0; u < 32; ++u) d.filter[u << 3 | sub] = true;
  return 0;
}

WORD _HB_UNIT_DISABLE(WORD sub) {
  if (sub > 7) return 2;
  for (int u = 0; u < 32; ++u) d.filter[u << 3 | sub] = false;
  return 0;
}

WORD _HB_TARGET_ENABLE(WORD unit) {
  if (unit > 31) return 2;
  if (d.spy)
    for (int s = 0; s < 8; ++s) d.filter[unit << 3 | s] = true;
  return 0;
}

WORD _HB_TARGET_DISABLE(WORD unit) {
  if (unit > 31) return 2;
  if (d.spy)
    for (int s = 0; s < 8; ++s) d.filter[unit << 3 | s] = false;
  return 0;
}

}  // extern "C"
