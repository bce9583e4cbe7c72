// Internals of the emulated PC shared by its devices (not a public header).
#pragma once

#include <plat/clock.h>
#include <plat/line.h>
#include <plat/pc.h>

#include <memory>

namespace plat::pc {

class Uart;

namespace detail {

// Emulated time one port access takes in virtual time (an ISA I/O cycle), so
// that a driver's bounded polling loop sees the line move on.
inline constexpr clk::Micros kPortAccessUs = 1;

// The PC's COM ports as the BIOS finds them: COM1-COM4.
inline constexpr WORD kDefaultBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr int kDefaultIrq[4] = {4, 3, 4, 3};

// Lets every unusable system.ini value be said again (a machine reset).
void forget_said_settings();

// The UART with this id, or nullptr when it is gone (events carry ids, not pointers).
Uart* find_uart(unsigned id);
// A UART's interrupt output changed: recomputes the controller input of its line.
void irq_line_changed(int irq);
// Runs the handlers of pending interrupts while the interrupt flag is set.
void deliver_pending();
// Sets the interrupt flag without delivering anything (for code that runs as an interrupt).
void set_interrupt_flag(bool on);
// The UART of COM1-COM4, or nullptr.
Uart* com_uart(int com);

// The multimedia timer's part of interrupt delivery.
bool mm_any_pending();
// Runs one due timer callback (with the interrupt flag cleared); false when none.
bool mm_run_one();
void mm_reset();

}  // namespace detail
}  // namespace plat::pc
