// The emulated PC that the bus drivers program directly: port I/O, the
// interrupt flag, the interrupt vectors and the BIOS data area.
//
// The devices behind the ports (UARTs of COM1-COM4, the two interrupt
// controllers, the timer chip's channel 0) live in platform/pc. An interrupt
// that a device raises is delivered (its vector's handler runs) at the next
// interrupt point while the interrupt flag is set: every port access here,
// every clock read, every wait and every pass of the message loop. A handler
// runs with the interrupt flag cleared; its return sets it again. In virtual
// time each port access takes 1 µs.
//
// At power-on (and after reset()) the master controller masks IRQ 3, 4, 5 and
// 7, the slave everything but IRQ 9 (the AT's redirected IRQ 2); the hardware
// vectors hold handlers that only end the interrupt; the timer chip does not
// tick until a program loads a count.
#pragma once

#include <plat/types.h>

#include <cstdint>
#include <functional>
#include <string>

// Port I/O, under the run time's usual names.
BYTE inp(WORD port);
BYTE outp(WORD port, BYTE value);  // returns the value written
WORD inpw(WORD port);
WORD outpw(WORD port, WORD value);

// The interrupt flag (cli/sti).
void _disable();
void _enable();

// Interrupt vectors. A handler is a plain function; handlers compare for identity.
using InterruptHandler = void (*)();
InterruptHandler _dos_getvect(unsigned vector);
void _dos_setvect(unsigned vector, InterruptHandler handler);

namespace plat::pc {

// The flags as pushf/popf see them: save, clear the interrupt flag, restore.
// Nest like the processor's flags do.
bool save_flags_and_disable();
void restore_flags(bool interrupts_were_enabled);
bool interrupts_enabled();

// The BIOS data area's table of COM port base addresses (index 0 = COM1); 0 = absent.
WORD bios_com_base(int index);
void set_bios_com_base(int index, WORD base);

// UART chip models, chosen per port.
enum class UartModel { U8250, U16450, U16550, U16550A };

// One COM port's settings in the station's system.ini [386Enh], read by one
// rule for the machine and for every other reader of the port's settings:
//  - COMnBase: hexadecimal ("3F8", "3F8h" or "0x3F8") up to FFF8; 0 is a port
//    that is not there.
//  - COMnIrq: decimal 1-15; -1 or 0 is a port without interrupt line (irq -1).
//  - COMnLine: what the port is connected to, as connect_line takes it.
// A missing key gives the PC default (COM1 0x3F8/IRQ4, COM2 0x2F8/IRQ3,
// COM3 0x3E8/IRQ4, COM4 0x2E8/IRQ3). A value that cannot be used gives the
// default as well and is said in a message box naming the key, once for each
// value (until reset()). A port whose registers fall on a lower-numbered
// port's gets base 0, and that is said naming both keys. Ports other than
// 1-4: base 0, irq -1.
struct ComSettings {
  WORD base = 0;
  int irq = -1;
  std::string line;
};
ComSettings com_settings(int com);

// Sets the machine up from com_settings() of COM1-COM4 and connects each
// present port's line; a line that cannot be opened is said once in a
// message box naming its key.
void configure_from_system_ini();

// Resets every device to power-on state and removes all lines and vectors
// (tests call it between cases, after switching the clock, which drops the
// devices' pending events).
void reset();

// A driver whose timer's next tick has nothing to do that cannot wait (its
// line idle, its queues empty, or a wait that does not end with that tick)
// says so with `idle`, which is asked each time the process is about to
// sleep: while it answers true, the timer's ticks do not wake the process;
// they still come, in time order with everything else, when it wakes for
// anything else, each tick its own interrupt. nullptr: every tick wakes.
// Virtual time is not affected.
// For the timer chip's channel 0 (INT 8), and for one multimedia timer.
void set_timer_idle_check(std::function<bool()> idle);
// The same for a driver that knows how many of the timer chip's coming ticks
// only count (UINT64_MAX: all of them, until something else happens): the
// process sleeps until the tick after them. Replaces the idle check.
void set_timer_quiet_ticks(std::function<std::uint64_t()> quiet_ticks);
void set_mm_timer_idle_check(UINT timer_id, std::function<bool()> idle);

// Per-port set-up (com: 1-4).
void set_com_port(int com, WORD base, int irq, UartModel model = UartModel::U16550A);
// Connects a COM port to a line given as in COMnLine ("" or "none": nothing,
// a host device path, "pty", or "sim:<peer>"); false when it cannot be made,
// with the reason in *error, or on stderr when error is null.
bool connect_line(int com, const std::string& line, std::string* error = nullptr);

}  // namespace plat::pc
