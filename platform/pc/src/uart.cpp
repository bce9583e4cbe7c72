// The UART models. The 8250 has no scratch register; the 16450 adds it; the
// 16550 and 16550A add the 16-byte FIFOs, and only the 16550A reports them
// as working (IIR bits 7-6 read 10 on the 16550, 11 on the 16550A).
#include "uart.h"

#include <algorithm>

namespace plat::pc {
namespace {

// Port accesses and line events meet here in one shared state: the two queues, the shift register
// and the latched status bits. A written byte goes through write_thr and start_tx and, one
// character time later, tx_done hands it to the device; an incoming one goes through send_char,
// rx_done and receive into the queue that read_rbr empties. Whatever changes an interrupt source
// leads to update_irq, which derives the output anew. Clock events carry the UART's id and look it
// up when they run, so an event that outlives its UART does nothing.
unsigned next_uart_id = 1;

constexpr BYTE kLsrDataReady = 0x01;
constexpr BYTE kLsrOverrun = 0x02;
constexpr BYTE kLsrErrors = 0x1E;  // OE, PE, FE, BI
constexpr BYTE kLsrThre = 0x20;
constexpr BYTE kLsrTemt = 0x40;
constexpr BYTE kLsrFifoError = 0x80;

constexpr BYTE kIirNone = 0x01;
constexpr BYTE kIirModem = 0x00;
constexpr BYTE kIirThre = 0x02;
constexpr BYTE kIirRxData = 0x04;
constexpr BYTE kIirLineStatus = 0x06;
constexpr BYTE kIirTimeout = 0x0C;

constexpr BYTE kMcrOut2 = 0x08;

// 7 data bits give 0x7F, 5 give 0x1F.
BYTE data_mask(const line::Format& f) { return static_cast<BYTE>((1u << f.data_bits) - 1); }

BYTE msr_bits(const line::ModemIn& in) {
  return static_cast<BYTE>((in.cts ? 0x10 : 0) | (in.dsr ? 0x20 : 0) | (in.ri ? 0x40 : 0) |
                           (in.dcd ? 0x80 : 0));
}

}  // namespace

Uart::Uart(WORD base, int irq, UartModel model)
    : id_(next_uart_id++), base_(base), irq_(irq), model_(model) {
  format_sent_ = format();
}

Uart::~Uart() {
  // The device was given this UART in attach, so it must let go while the members still exist.
  if (device_) device_->detach();
}

std::size_t Uart::rx_trigger() const {
  static constexpr std::size_t levels[] = {1, 4, 8, 14};
  return levels[(fcr_ >> 6) & 3];
}

line::Format Uart::format() const {
  line::Format f;
  // A divisor of 0 counts as 65536, which also avoids dividing by zero. The rate is cut to a whole
  // number: 12 gives 9600, 7 gives 16457.
  f.bit_rate = 115200u / (divisor_ ? divisor_ : 65536u);
  if (f.bit_rate == 0) f.bit_rate = 1;
  f.data_bits = 5 + (lcr_ & 3);
  f.stop_bits = (lcr_ & 0x04) ? 2 : 1;
  if (!(lcr_ & 0x08)) {
    f.parity = line::Parity::None;
  } else if (lcr_ & 0x20) {
    // With bit 5 set the parity bit is constant, the inverse of bit 4: LCR 0x2B is mark, 0x3B is
    // space.
    f.parity = (lcr_ & 0x10) ? line::Parity::Space : line::Parity::Mark;
  } else {
    f.parity = (lcr_ & 0x10) ? line::Parity::Even : line::Parity::Odd;
  }
  return f;
}

line::ModemOut Uart::modem_out() const {
  if (loopback()) return {};
  return line::ModemOut{(mcr_ & 1) != 0, (mcr_ & 2) != 0};
}

BYTE Uart::read(int reg) {
  const bool dlab = (lcr_ & 0x80) != 0;
  switch (reg & 7) {
    // With the divisor latch open, reading register 0 takes no character from the receiver.
    case 0: return dlab ? LOBYTE(divisor_) : read_rbr();
    case 1: return dlab ? HIBYTE(divisor_) : ier_;
    case 2: return read_iir();
    case 3: return lcr_;
    case 4: return mcr_;
    case 5: return read_lsr();
    case 6: return read_msr();
    default: return model_ == UartModel::U8250 ? 0xFF : scr_;
  }
}

void Uart::write(int reg, BYTE value) {
  const bool dlab = (lcr_ & 0x80) != 0;
  switch (reg & 7) {
    case 0:
      if (dlab) divisor_ = MAKEWORD(value, HIBYTE(divisor_));
      else write_thr(value);
      break;
    case 1:
      if (dlab) divisor_ = MAKEWORD(LOBYTE(divisor_), value);
      else write_ier(value);
      break;
    case 2: write_fcr(value); break;
    case 3: write_lcr(value); break;
    case 4: write_mcr(value); break;
    case 7:
      if (model_ != UartModel::U8250) scr_ = value;
      break;
    default: break;  // LSR and MSR are read-only
  }
}

// The order of the tests is the interrupt priority, so a lower source stays hidden until those
// above it are served. With trigger 4, two waiting characters report nothing until the time-out
// sets rx_timeout_.
BYTE Uart::pending_source() const {
  if ((ier_ & 0x04) && (lsr_errors_ & kLsrErrors)) return kIirLineStatus;
  if (ier_ & 0x01) {
    if (fifo_on()) {
      if (rx_.size() >= rx_trigger()) return kIirRxData;
      if (rx_timeout_ && !rx_.empty()) return kIirTimeout;
    } else if (!rx_.empty()) {
      return kIirRxData;
    }
  }
  if ((ier_ & 0x02) && thre_pending_) return kIirThre;
  if ((ier_ & 0x08) && (msr_ & 0x0F)) return kIirModem;
  return kIirNone;
}

void Uart::update_irq() {
  bool out = pending_source() != kIirNone && (mcr_ & kMcrOut2) && !loopback();
  // The controller is told of changes only; a source that replaces another while the output is
  // high makes no new edge.
  if (out != irq_out_) {
    irq_out_ = out;
    detail::irq_line_changed(irq_);
  }
}

BYTE Uart::read_iir() {
  BYTE v = pending_source();
  // Only a reported transmitter interrupt is acknowledged; one hidden behind received data stays
  // pending for a later read.
  if (v == kIirThre) thre_pending_ = false;
  if (fifo_on()) v |= model_ == UartModel::U16550A ? 0xC0 : 0x80;
  update_irq();
  return v;
}

BYTE Uart::read_lsr() {
  BYTE v = lsr_errors_;
  if (!rx_.empty()) v |= kLsrDataReady;
  if (tx_.empty()) v |= kLsrThre;
  if (tx_.empty() && !tsr_busy_) v |= kLsrTemt;
  // Bit 7 covers characters behind the head too, and unlike the latched errors it survives this
  // read while such a character is queued.
  if (fifo_on() && std::any_of(rx_.begin(), rx_.end(), [](const RxChar& c) { return c.errors; }))
    v |= kLsrFifoError;
  lsr_errors_ = 0;
  update_irq();
  return v;
}

BYTE Uart::read_msr() {
  BYTE v = msr_;
  msr_ &= 0xF0;
  update_irq();
  return v;
}

BYTE Uart::read_rbr() {
  if (rx_.empty()) return 0;
  BYTE v = rx_.front().value;
  rx_.pop_front();
  // The read ends a reported time-out, and the new count disarms the checks already scheduled.
  rx_timeout_ = false;
  ++rx_activity_;
  if (fifo_on()) {
    reveal_head_errors();
    if (!rx_.empty()) arm_rx_timeout();
  }
  update_irq();
  return v;
}

void Uart::write_thr(BYTE value) {
  // Cleared before start_tx, which sets it again at once when the shift register is idle and takes
  // the only byte.
  thre_pending_ = false;
  if (tx_.size() < capacity()) {
    // A byte in the FIFO goes out; one in the holding register may still be overwritten.
    const bool taken = fifo_on() && !loopback() && device_;
    tx_.push_back(TxChar{value, taken});
    if (taken) device_->on_char_taken(static_cast<BYTE>(value & data_mask(format())), format());
  } else if (!fifo_on()) {
    tx_.back() = TxChar{value, false};  // the holding register is overwritten
  }                                     // a full FIFO loses the byte
  if (!tsr_busy_) start_tx(clk::peek_us());
  update_irq();
}

void Uart::write_ier(BYTE value) {
  ier_ = value & 0x0F;
  // Enabling the transmitter interrupt with the holding register empty raises it.
  if ((ier_ & 0x02) && tx_.empty()) thre_pending_ = true;
  update_irq();
}

void Uart::write_fcr(BYTE value) {
  if (!has_fifo()) return;
  const bool was_on = fifo_on();
  if (!(value & 1)) {
    if (was_on) {
      rx_.clear();
      tx_.clear();
    }
    fcr_ = 0;
  } else {
    if (!was_on || (value & 0x02)) rx_.clear();
    if (!was_on || (value & 0x04)) tx_.clear();
    // Only the enable bit and the trigger level are kept, as the reset bits act once: 0x47 is
    // stored as 0x41.
    fcr_ = value & 0xC1;
  }
  if (rx_.empty()) rx_timeout_ = false;
  update_irq();
}

void Uart::write_lcr(BYTE value) {
  lcr_ = value;
  const bool brk = (value & 0x40) && !loopback();
  if (device_ && brk != break_sent_) {
    break_sent_ = brk;
    device_->on_break(brk);
  }
  // The divisor and frame take effect for the far end once the latch is closed.
  if (!(value & 0x80)) {
    // Going from divisor 12 to 0x0180, low byte first, passes through 0x0080 (900 bit/s), which
    // on_format does not report.
    line::Format f = format();
    if (device_ && !(f == format_sent_)) {
      format_sent_ = f;
      device_->on_format(f);
    }
  }
}

void Uart::write_mcr(BYTE value) {
  const bool was_loop = loopback();
  mcr_ = value & 0x1F;
  if (loopback()) {
    // Looped back, RTS feeds CTS, DTR feeds DSR, OUT1 feeds RI and OUT2 feeds DCD: MCR 0x1A gives
    // 0x90.
    set_msr_inputs(static_cast<BYTE>(((mcr_ & 0x02) ? 0x10 : 0) | ((mcr_ & 0x01) ? 0x20 : 0) |
                                     ((mcr_ & 0x04) ? 0x40 : 0) | ((mcr_ & 0x08) ? 0x80 : 0)));
  } else if (was_loop) {
    set_msr_inputs(msr_bits(modem_in_));
  }
  notify_modem();
  update_irq();
}

void Uart::notify_modem() {
  if (!device_) return;
  line::ModemOut now = modem_out();
  if (!(now == modem_sent_)) {
    // Recorded before the call, so that a device causing another notification from inside it is
    // not told the same state twice.
    modem_sent_ = now;
    device_->on_modem(now);
  }
  const bool brk = (lcr_ & 0x40) && !loopback();
  if (brk != break_sent_) {
    break_sent_ = brk;
    device_->on_break(brk);
  }
}

void Uart::set_msr_inputs(BYTE bits) {
  const BYTE old = msr_ & 0xF0;
  const BYTE changed = old ^ bits;
  BYTE deltas = 0;
  if (changed & 0x10) deltas |= 0x01;
  if (changed & 0x20) deltas |= 0x02;
  if ((old & 0x40) && !(bits & 0x40)) deltas |= 0x04;  // trailing edge of RI
  if (changed & 0x80) deltas |= 0x08;
  // Deltas add up until read_msr clears them: going from 0x10 to 0x30 leaves 0x32, and DSR falling
  // back still leaves its delta set.
  msr_ = static_cast<BYTE>(bits | (msr_ & 0x0F) | deltas);
  update_irq();
}

void Uart::set_modem(const line::ModemIn& in) {
  modem_in_ = in;
  if (!loopback()) set_msr_inputs(msr_bits(in));
}

// The start time is a parameter so that tx_done can pass the end of the last character: a late
// event then does not stretch the spacing. The format is fixed here for the whole character.
void Uart::start_tx(clk::Micros at) {
  if (tx_.empty()) return;
  const TxChar next = tx_.front();
  tx_.pop_front();
  tsr_ = next.value;
  tsr_busy_ = true;
  tsr_format_ = format();
  tsr_end_ = at + line::char_time_us(tsr_format_);
  if (tx_.empty()) thre_pending_ = true;
  clk::schedule_at(tsr_end_, [id = id_] {
    if (Uart* u = detail::find_uart(id)) u->tx_done();
  });
  // A byte from the holding register is announced only now, when it can no longer be overwritten.
  if (!next.taken && !loopback() && device_)
    device_->on_char_taken(static_cast<BYTE>(tsr_ & data_mask(tsr_format_)), tsr_format_);
}

void Uart::tx_done() {
  // Copied first, because start_tx may load the next character over both.
  const BYTE value = tsr_ & data_mask(tsr_format_);
  const line::Format fmt = tsr_format_;
  tsr_busy_ = false;
  start_tx(tsr_end_);
  update_irq();
  if (loopback()) {
    receive(value, 0);
  } else if (device_) {
    device_->on_char(value, fmt);  // last: the device may do anything
  }
}

void Uart::send_char(BYTE value, const line::Format& fmt, unsigned errors) {
  // Characters queue for the wire: three sent together at 9600 8N1 end 1042, 2084 and 3126 µs
  // later.
  const clk::Micros start = std::max(clk::peek_us(), rx_wire_free_);
  rx_wire_free_ = start + line::char_time_us(fmt);
  clk::schedule_at(rx_wire_free_, [id = id_, value, fmt, errors] {
    if (Uart* u = detail::find_uart(id)) u->rx_done(value, fmt, errors);
  });
}

void Uart::rx_done(BYTE value, const line::Format& fmt, unsigned errors) {
  if (loopback()) return;  // the serial input is disconnected in loopback
  const line::Format own = format();
  if (!(fmt == own)) {
    // Another frame than the receiver's: garbage with a framing error.
    errors |= line::kFramingError;
    // At another bit rate 0x41 becomes 0xE4; when only the frame differs the value is kept.
    if (fmt.bit_rate != own.bit_rate) value = static_cast<BYTE>(~value ^ 0x5A);
  }
  receive(static_cast<BYTE>(value & data_mask(own)), errors);
}

void Uart::receive(BYTE value, unsigned errors) {
  // These bits go into lsr_errors_ unconverted, so the line constants must match the LSR's bit
  // positions.
  const BYTE err = static_cast<BYTE>(errors & (line::kParityError | line::kFramingError | line::kBreak));
  if (fifo_on()) {
    if (rx_.size() >= 16) {
      lsr_errors_ |= kLsrOverrun;  // the character in the shift register is lost
    } else {
      rx_.push_back(RxChar{value, err});
      // Errors show in the LSR only when their character is at the head; those further back wait
      // for read_rbr.
      if (rx_.size() == 1) reveal_head_errors();
    }
    ++rx_activity_;
    rx_timeout_ = false;
    arm_rx_timeout();
  } else {
    // Without the FIFO an overrun loses the old character, while a full FIFO loses the new one.
    if (!rx_.empty()) {
      lsr_errors_ |= kLsrOverrun;
      rx_.clear();
    }
    rx_.push_back(RxChar{value, err});
    lsr_errors_ |= err;
  }
  update_irq();
}

void Uart::reveal_head_errors() {
  if (!rx_.empty()) lsr_errors_ |= rx_.front().errors;
}

void Uart::arm_rx_timeout() {
  // Once the FIFO has been touched since, this check can never raise the
  // time-out: a sleeping process need not wake for it.
  const auto still_armed = [id = id_, act = rx_activity_] {
    Uart* u = detail::find_uart(id);
    return u && u->rx_activity_ == act;
  };
  clk::schedule_quiet_at(
      clk::peek_us() + 4 * line::char_time_us(format()),
      [id = id_, still_armed] {
        Uart* u = detail::find_uart(id);
        // still_armed is tested first: it is false when the UART is gone, so u is not used then.
        if (!still_armed() || u->rx_.empty() || !u->fifo_on()) return;
        u->rx_timeout_ = true;
        u->update_irq();
      },
      still_armed);
}

std::unique_ptr<line::Device> Uart::attach(std::unique_ptr<line::Device> device) {
  std::unique_ptr<line::Device> old = std::move(device_);
  // device_ is already empty here, so nothing the old device does while detaching is sent back to
  // it.
  if (old) old->detach();
  device_ = std::move(device);
  if (device_) {
    device_->attach(this);
    // The new device gets the full present state, since later notifications pass on only
    // differences from what was sent.
    format_sent_ = format();
    device_->on_format(format_sent_);
    modem_sent_ = modem_out();
    device_->on_modem(modem_sent_);
    break_sent_ = (lcr_ & 0x40) && !loopback();
    if (break_sent_) device_->on_break(true);
  }
  return old;
}

}  // namespace plat::pc
