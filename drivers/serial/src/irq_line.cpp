#include <plat/pc.h>
#include <serial/irq_line.h>

namespace serial {

void end_of_interrupt(const IrqLine& l) {
  if (l.second) outp(0xA0, 0x20);
  outp(0x20, 0x20);
}

void mask_line(const IrqLine& l) { outp(l.imr_port, static_cast<BYTE>(inp(l.imr_port) | l.bit)); }

void unmask_line(const IrqLine& l) {
  outp(l.imr_port, static_cast<BYTE>(inp(l.imr_port) & ~l.bit));
}

}  // namespace serial
