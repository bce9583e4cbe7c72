// Where an IRQ line sits on the PC's two interrupt controllers, and its vector.
#pragma once

#include <plat/pc.h>
#include <plat/types.h>

namespace serial {

struct IrqLine {
  int irq = 0;
  WORD imr_port = 0x21;  // the controller's mask register
  BYTE bit = 0;          // the line's bit in that mask
  BYTE vector = 0;
  bool second = false;   // on the second controller (lines 8..15)
};

// Lines below 8: the first controller (0x20/0x21), vector IRQ + 8; lines
// 8..15: the second controller (0xA0/0xA1), vector IRQ + 0x68.
inline IrqLine irq_line(int irq) {
  IrqLine l;
  l.irq = irq;
  l.second = irq >= 8;
  l.imr_port = l.second ? 0xA1 : 0x21;
  l.bit = static_cast<BYTE>(1u << (l.second ? irq - 8 : irq));
  l.vector = static_cast<BYTE>(l.second ? irq + 0x68 : irq + 8);
  return l;
}

// Interrupts off for a scope, as pushf/cli ... popf: nests, and restores the flag as it was.
class NoInterrupts {
 public:
  NoInterrupts() : was_(plat::pc::save_flags_and_disable()) {}
  ~NoInterrupts() { plat::pc::restore_flags(was_); }
  NoInterrupts(const NoInterrupts&) = delete;
  NoInterrupts& operator=(const NoInterrupts&) = delete;

 private:
  bool was_;
};

// Non-specific end of interrupt: the second controller first for lines 8..15.
void end_of_interrupt(const IrqLine& l);
// Sets or clears the line's bit in its controller's mask, leaving the other lines alone.
void mask_line(const IrqLine& l);
void unmask_line(const IrqLine& l);

}  // namespace serial
