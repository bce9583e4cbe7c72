/*
 * Reception runs in two stages. The UART interrupt enters through isr and service, which only
 * moves bytes into ring_; take and read_raw later call collect, which feeds them to parser_ and so
 * fills frames_ and raw_. ring_ is therefore the one queue shared with interrupt time, and code
 * outside the handler touches it with interrupts off. Nothing is parsed until the driver asks.
 */
#include <serialframe/port.h>

#include <plat/clock.h>
#include <plat/pc.h>

namespace serialframe {

namespace {

constexpr int kDefaultIrq[4] = {4, 3, 4, 3};
constexpr size_t kRingLimit = 65536;

template <int I>
void isr() {
  Port::of(I + 1).service();
}
constexpr void (*kHandlers[4])() = {isr<0>, isr<1>, isr<2>, isr<3>};

// The interrupt controller port and mask bit of an IRQ line.
WORD imr_port(int irq) { return irq < 8 ? 0x21 : 0xA1; }
BYTE irq_bit(int irq) { return BYTE(1u << (irq & 7)); }

}  // namespace

Port& Port::of(int com) {
  static Port ports[4];
  return ports[(com - 1) & 3];
}

Port::Port()
    : parser_([this](BYTE kind, std::vector<BYTE> payload) {
                if (frames_.size() >= 64) frames_.pop_front();  // the oldest is lost
                frames_.push_back({kind, std::move(payload)});
              },
              [this](BYTE b) {
                if (raw_.size() < kRingLimit) raw_.push_back(b);
              }) {}

bool Port::open(int com, WORD base, int irq, DWORD bit_rate) {
  if (open_ || com < 1 || com > 4) return false;
  if (base == 0) base = plat::pc::bios_com_base(com - 1);
  if (irq == 0) irq = kDefaultIrq[com - 1];
  // Only rates that divide 115200 evenly pass: 9600 gives divisor 12, 14000 is refused.
  if (base == 0 || irq < 2 || irq > 15 || bit_rate == 0 || 115200 % bit_rate != 0) return false;
  const WORD divisor = WORD(115200 / bit_rate);
  com_ = com;
  base_ = base;
  irq_ = irq;
  // IRQ 3 gives vector 0x0B, IRQ 10 on the second controller gives 0x72.
  vector_ = irq < 8 ? unsigned(irq + 8) : unsigned(irq + 0x68);
  handler_ = kHandlers[com - 1];
  ring_.clear();
  frames_.clear();
  raw_.clear();
  parser_.reset();

  const bool was = plat::pc::save_flags_and_disable();
  outp(WORD(base_ + 1), 0);
  // With bit 7 of the line control register set, offsets 0 and 1 take the divisor; writing 0x03
  // below turns them back into data and interrupt enable.
  outp(WORD(base_ + 3), 0x80);
  outp(WORD(base_ + 0), LOBYTE(divisor));
  outp(WORD(base_ + 1), HIBYTE(divisor));
  outp(WORD(base_ + 3), 0x03);  // 8N1
  outp(WORD(base_ + 2), 0x07);  // FIFOs on, cleared
  while (inp(WORD(base_ + 5)) & 1) inp(base_);
  old_vector_ = _dos_getvect(vector_);
  _dos_setvect(vector_, handler_);
  outp(WORD(base_ + 4), 0x0B);  // DTR, RTS, OUT2
  outp(WORD(base_ + 1), 0x01);  // received data
  outp(imr_port(irq_), BYTE(inp(imr_port(irq_)) & ~irq_bit(irq_)));
  open_ = true;
  plat::pc::restore_flags(was);
  return true;
}

void Port::close() {
  if (!open_) return;
  const bool was = plat::pc::save_flags_and_disable();
  outp(WORD(base_ + 1), 0);
  outp(WORD(base_ + 4), 0);
  outp(imr_port(irq_), BYTE(inp(imr_port(irq_)) | irq_bit(irq_)));
  // The old vector goes back only if ours is still installed, so a handler hooked in later is not
  // cut off.
  if (_dos_getvect(vector_) == handler_) _dos_setvect(vector_, old_vector_);
  open_ = false;
  plat::pc::restore_flags(was);
}

void Port::service() {
  if (open_) {
    // Bit 0 set means no cause is pending; looping until then serves causes that arrive meanwhile.
    for (BYTE iir = inp(WORD(base_ + 2)); !(iir & 1); iir = inp(WORD(base_ + 2))) {
      switch (iir & 0x0F) {
        case 0x04:
        case 0x0C:
          while (inp(WORD(base_ + 5)) & 1) {
            // The byte is read even when the ring is full, since reading it is what clears the
            // data-ready bit this loop waits on.
            const BYTE b = inp(base_);
            if (ring_.size() < kRingLimit) ring_.push_back(b);
          }
          break;
        case 0x06: inp(WORD(base_ + 5)); break;
        case 0x00: inp(WORD(base_ + 6)); break;
        default: break;
      }
    }
  }
  // IRQ 8 to 15 arrive through both controllers, so both need the end-of-interrupt. It is sent
  // even when the port is closed.
  if (irq_ >= 8) outp(0xA0, 0x20);
  outp(0x20, 0x20);
}

void Port::write(const BYTE* bytes, size_t n) {
  size_t i = 0;
  while (open_ && i < n) {
    if (inp(WORD(base_ + 5)) & 0x20) {
      // The transmitter is empty: a FIFO's worth at once.
      for (int k = 0; k < 16 && i < n; ++k) outp(base_, bytes[i++]);
    } else {
      plat::clk::wait_us(200);
    }
  }
}

void Port::collect() {
  // Interrupts are off only for the swap, so parsing does not hold up reception.
  const bool was = plat::pc::save_flags_and_disable();
  std::deque<BYTE> bytes;
  bytes.swap(ring_);
  plat::pc::restore_flags(was);
  for (BYTE b : bytes) parser_.feed(b);
}

bool Port::take(BYTE kind, Frame* out) {
  plat::clk::interrupt_point();
  collect();
  // Frames of other kinds stay queued in order for a later call.
  for (auto it = frames_.begin(); it != frames_.end(); ++it) {
    if (it->kind == kind) {
      *out = std::move(*it);
      frames_.erase(it);
      return true;
    }
  }
  return false;
}

size_t Port::read_raw(BYTE* out, size_t n) {
  plat::clk::interrupt_point();
  collect();
  size_t k = 0;
  while (k < n && !raw_.empty()) {
    out[k++] = raw_.front();
    raw_.pop_front();
  }
  return k;
}

}  // namespace serialframe
