// The emulated PC: port I/O dispatch, the interrupt flag, the interrupt
// vectors, the BIOS data area, the two interrupt controllers and channel 0 of
// the timer chip, and interrupt delivery at interrupt points.
#include "machine.h"

#include "uart.h"

#include <array>
#include <cstdio>
#include <limits>
#include <utility>

namespace plat::pc {
namespace {

// One 8259. Requests are latched on the rising edge of an input and withdrawn
// when the input falls before the processor took them.
struct Pic {
  BYTE imr = 0xFF, irr = 0, isr = 0, lines = 0;
  BYTE base = 8;
  bool read_isr = false;
  int init_step = 0;  // 1: ICW2 next, 2: ICW3 next, 3: ICW4 next
  bool single = false, icw4 = false;

  void set_line(int n, bool level) {
    const BYTE bit = static_cast<BYTE>(1u << n);
    if (level) {
      if (!(lines & bit)) irr |= bit;
      lines |= bit;
    } else {
      lines &= static_cast<BYTE>(~bit);
      irr &= static_cast<BYTE>(~bit);
    }
  }
  // The highest-priority unmasked request above everything in service; -1 none.
  int pending(BYTE extra) const {
    const BYTE req = static_cast<BYTE>((irr | extra) & ~imr);
    for (int n = 0; n < 8; ++n) {
      const BYTE bit = static_cast<BYTE>(1u << n);
      if (isr & bit) return -1;
      if (req & bit) return n;
    }
    return -1;
  }
  void eoi() {
    for (int n = 0; n < 8; ++n) {
      if (isr & (1u << n)) {
        isr &= static_cast<BYTE>(~(1u << n));
        return;
      }
    }
  }
  void write_command(BYTE v) {
    if (v & 0x10) {  // ICW1: initialisation
      imr = 0;
      isr = 0;
      irr = 0;
      read_isr = false;
      single = (v & 0x02) != 0;
      icw4 = (v & 0x01) != 0;
      init_step = 1;
    } else if ((v & 0x18) == 0x08) {  // OCW3
      if (v & 0x02) read_isr = (v & 0x01) != 0;
    } else {  // OCW2
      const int cmd = v >> 5;
      if (cmd == 1) eoi();
      else if (cmd == 3) isr &= static_cast<BYTE>(~(1u << (v & 7)));
    }
  }
  void write_data(BYTE v) {
    switch (init_step) {
      case 1:
        base = v & 0xF8;
        init_step = single ? (icw4 ? 3 : 0) : 2;
        break;
      case 2: init_step = icw4 ? 3 : 0; break;
      case 3: init_step = 0; break;
      default: imr = v; break;
    }
  }
  BYTE read_command() const { return read_isr ? isr : irr; }
};

// Channel 0 of the timer chip, which drives IRQ 0.
struct Pit {
  static constexpr std::uint64_t kHz = 1193182;
  BYTE control = 0x36;
  bool hi_next = false;
  BYTE lo = 0;
  bool running = false;
  std::uint64_t count = 65536;
  clk::Micros t0 = 0;
  std::uint64_t ticks = 0;
  std::uint64_t generation = 0;
  // The owner's: how many of the coming ticks only count (UINT64_MAX: all).
  std::function<std::uint64_t()> quiet_ticks;
};

struct Machine {
  bool if_flag = true;
  std::array<InterruptHandler, 256> vectors{};
  std::array<WORD, 4> bios_com{};
  Pic master, slave;
  Pit pit;
  std::array<std::unique_ptr<Uart>, 4> com;

  Machine() {
    set_defaults();
    clk::add_interrupt_point_hook([] { detail::deliver_pending(); });
  }
  void set_defaults();
};

Machine& machine() {
  // Never destroyed: devices may still be referenced by the clock at exit.
  static Machine* m = new Machine;
  return *m;
}

// What the BIOS leaves in the hardware interrupt vectors: end the interrupt.
// IRQ 9 is the AT's redirected IRQ 2: it ends the slave's interrupt and runs INT 0Ah.
template <unsigned V>
void bios_irq_handler() {
  Machine& m = machine();
  if constexpr (V >= 0x70) {
    m.slave.eoi();
    if constexpr (V == 0x71) {
      InterruptHandler h = m.vectors[0x0A];
      if (h) {
        h();
        return;
      }
    }
  }
  m.master.eoi();
}

template <unsigned... I>
constexpr std::array<InterruptHandler, 16> make_bios_handlers(std::integer_sequence<unsigned, I...>) {
  return {(I < 8 ? &bios_irq_handler<8 + (I & 7)> : &bios_irq_handler<0x70 + (I & 7)>)...};
}

InterruptHandler bios_handler(unsigned vector) {
  static constexpr auto handlers = make_bios_handlers(std::make_integer_sequence<unsigned, 16>{});
  if (vector >= 8 && vector < 16) return handlers[vector - 8];
  if (vector >= 0x70 && vector < 0x78) return handlers[8 + vector - 0x70];
  return nullptr;
}


void Machine::set_defaults() {
  if_flag = true;
  for (unsigned v = 0; v < vectors.size(); ++v) vectors[v] = bios_handler(v);
  master = Pic{};
  master.imr = 0xB8;  // timer, keyboard, cascade and floppy enabled, as the BIOS leaves it
  master.base = 0x08;
  slave = Pic{};
  slave.imr = 0xFD;  // IRQ 9 (the redirected IRQ 2) enabled
  slave.base = 0x70;
  const std::uint64_t gen = pit.generation + 1;
  pit = Pit{};
  pit.generation = gen;
  for (int i = 0; i < 4; ++i) {
    com[i] = std::make_unique<Uart>(detail::kDefaultBase[i], detail::kDefaultIrq[i], UartModel::U16550A);
    bios_com[i] = detail::kDefaultBase[i];
  }
}

// The controller input a line of the bus drives (IRQ 2 is wired to IRQ 9 on an AT).
void set_irq_input(int irq, bool level) {
  Machine& m = machine();
  if (irq == 2) irq = 9;
  if (irq >= 0 && irq < 8) m.master.set_line(irq, level);
  else if (irq >= 8 && irq < 16) m.slave.set_line(irq - 8, level);
}

// Takes the highest-priority deliverable interrupt; its vector, or -1.
int acknowledge() {
  Machine& m = machine();
  const int s = m.slave.pending(0);
  const int n = m.master.pending(s >= 0 ? 0x04 : 0);
  if (n < 0) return -1;
  if (n == 2 && s >= 0) {
    m.slave.irr &= static_cast<BYTE>(~(1u << s));
    m.slave.isr |= static_cast<BYTE>(1u << s);
    m.master.isr |= 0x04;
    return m.slave.base + s;
  }
  m.master.irr &= static_cast<BYTE>(~(1u << n));
  m.master.isr |= static_cast<BYTE>(1u << n);
  return m.master.base + n;
}

void pit_schedule();

void pit_tick(std::uint64_t generation) {
  Machine& m = machine();
  if (m.pit.generation != generation || !m.pit.running) return;
  // Ticks that come due together (a process that slept past quiet ones, or
  // was held up): the one still waiting for its interrupt is delivered
  // first, so that each tick is an interrupt of its own.
  if (m.master.irr & 0x01) detail::deliver_pending();
  m.master.irr |= 0x01;  // the output's rising edge
  ++m.pit.ticks;
  const int mode = (m.pit.control >> 1) & 3;
  if (mode == 2 || mode == 3) pit_schedule();
  else m.pit.running = false;
}

clk::Micros pit_tick_time(const Pit& p, std::uint64_t k) {
  return p.t0 + static_cast<clk::Micros>(k * p.count * 1000000 / Pit::kHz);
}

void pit_schedule() {
  Pit& p = machine().pit;
  clk::Micros when = pit_tick_time(p, p.ticks + 1);
  const clk::Micros now = clk::peek_us();
  if (when + 1000000 < now) {
    // Far behind (a stalled process in real time): skip the missed ticks.
    p.ticks = (now - p.t0) * Pit::kHz / (p.count * 1000000);
    when = pit_tick_time(p, p.ticks + 1);
  }
  clk::schedule_quiet_until(when, [g = p.generation] { pit_tick(g); }, [] {
    const Pit& now = machine().pit;
    const std::uint64_t quiet = now.quiet_ticks ? now.quiet_ticks() : 0;
    if (quiet == std::numeric_limits<std::uint64_t>::max()) return std::numeric_limits<clk::Micros>::max();
    return pit_tick_time(now, now.ticks + 1 + quiet);
  });
}

void pit_load(std::uint64_t count) {
  Pit& p = machine().pit;
  p.count = count ? count : 65536;
  p.running = true;
  p.t0 = clk::peek_us();
  p.ticks = 0;
  ++p.generation;
  pit_schedule();
}

void pit_write(WORD port, BYTE v) {
  Pit& p = machine().pit;
  if (port == 0x43) {
    if ((v >> 6) != 0) return;         // only channel 0 is wired to anything
    if (((v >> 4) & 3) == 0) return;  // counter latch: reads are not modelled
    p.control = v;
    p.hi_next = false;
    p.running = false;  // a new mode stops the counter until its count is loaded
    ++p.generation;
    return;
  }
  if (port != 0x40) return;
  switch ((p.control >> 4) & 3) {
    case 1: pit_load(v); break;
    case 2: pit_load(std::uint64_t(v) << 8); break;
    default:
      if (!p.hi_next) {
        p.lo = v;
        p.hi_next = true;
      } else {
        p.hi_next = false;
        pit_load(p.lo | (std::uint64_t(v) << 8));
      }
      break;
  }
}

Uart* uart_at(WORD port) {
  for (auto& u : machine().com) {
    if (u && static_cast<WORD>(port - u->base()) < 8) return u.get();
  }
  return nullptr;
}

BYTE read_port(WORD port) {
  Machine& m = machine();
  switch (port) {
    case 0x20: return m.master.read_command();
    case 0x21: return m.master.imr;
    case 0xA0: return m.slave.read_command();
    case 0xA1: return m.slave.imr;
    case 0x40: case 0x41: case 0x42: case 0x43: return 0;
    default: break;
  }
  if (Uart* u = uart_at(port)) return u->read(port - u->base());
  return 0xFF;  // nothing answers: the bus floats
}

void write_port(WORD port, BYTE v) {
  Machine& m = machine();
  switch (port) {
    case 0x20: m.master.write_command(v); return;
    case 0x21: m.master.write_data(v); return;
    case 0xA0: m.slave.write_command(v); return;
    case 0xA1: m.slave.write_data(v); return;
    case 0x40: case 0x41: case 0x42: case 0x43: pit_write(port, v); return;
    default: break;
  }
  if (Uart* u = uart_at(port)) u->write(port - u->base(), v);
}

// Before each port access: time moves by one I/O cycle (virtual time), due
// device events run and pending interrupts are delivered.
void io_point() {
  if (clk::is_virtual()) clk::advance_us(detail::kPortAccessUs);
  else clk::interrupt_point();
}

void run_handler(unsigned vector) {
  Machine& m = machine();
  InterruptHandler h = m.vectors[vector & 0xFF];
  if (!h) h = bios_handler(vector);
  m.if_flag = false;
  if (h) h();
  m.if_flag = true;  // the return from interrupt restores the flags
}

}  // namespace

namespace detail {

Uart* find_uart(unsigned id) {
  for (auto& u : machine().com) {
    if (u && u->id() == id) return u.get();
  }
  return nullptr;
}

void irq_line_changed(int irq) {
  bool level = false;
  for (auto& u : machine().com) {
    if (u && u->irq() == irq && u->irq_output()) level = true;
  }
  set_irq_input(irq, level);
}

void deliver_pending() {
  Machine& m = machine();
  while (m.if_flag) {
    const int vector = acknowledge();
    if (vector >= 0) {
      run_handler(static_cast<unsigned>(vector));
      continue;
    }
    if (mm_any_pending() && mm_run_one()) continue;
    break;
  }
}

void set_interrupt_flag(bool on) { machine().if_flag = on; }

Uart* com_uart(int com) {
  if (com < 1 || com > 4) return nullptr;
  return machine().com[com - 1].get();
}

}  // namespace detail

bool save_flags_and_disable() {
  Machine& m = machine();
  const bool was = m.if_flag;
  m.if_flag = false;
  return was;
}

void restore_flags(bool interrupts_were_enabled) {
  machine().if_flag = interrupts_were_enabled;
  if (interrupts_were_enabled) detail::deliver_pending();
}

bool interrupts_enabled() { return machine().if_flag; }

WORD bios_com_base(int index) {
  if (index < 0 || index > 3) return 0;
  return machine().bios_com[index];
}

void set_bios_com_base(int index, WORD base) {
  if (index >= 0 && index <= 3) machine().bios_com[index] = base;
}

void reset() {
  Machine& m = machine();
  for (auto& u : m.com) u.reset();
  detail::mm_reset();
  m.set_defaults();
  detail::forget_said_settings();
}

void set_timer_idle_check(std::function<bool()> idle) {
  if (!idle) {
    machine().pit.quiet_ticks = nullptr;
    return;
  }
  set_timer_quiet_ticks([idle = std::move(idle)]() -> std::uint64_t {
    return idle() ? std::numeric_limits<std::uint64_t>::max() : 0;
  });
}

void set_timer_quiet_ticks(std::function<std::uint64_t()> quiet_ticks) {
  machine().pit.quiet_ticks = std::move(quiet_ticks);
}

void set_com_port(int com, WORD base, int irq, UartModel model) {
  if (com < 1 || com > 4) return;
  Machine& m = machine();
  std::unique_ptr<Uart>& slot = m.com[com - 1];
  std::unique_ptr<line::Device> device;
  int old_irq = -1;
  if (slot) {
    device = slot->attach(nullptr);
    old_irq = slot->irq();
    slot.reset();
  }
  if (base) {
    slot = std::make_unique<Uart>(base, irq, model);
    if (device) slot->attach(std::move(device));
  }
  m.bios_com[com - 1] = base;
  if (old_irq >= 0) detail::irq_line_changed(old_irq);
}

bool connect_line(int com, const std::string& text, std::string* error) {
  Uart* u = detail::com_uart(com);
  std::string why;
  std::unique_ptr<line::Device> device;
  if (!u) why = "no such port";
  else device = line::make_device(text, &why);
  if (!device && !why.empty()) {
    if (error) *error = why;
    else std::fprintf(stderr, "COM%d: %s\n", com, why.c_str());
    return false;
  }
  u->attach(std::move(device));
  return true;
}

}  // namespace plat::pc

using plat::pc::machine;

BYTE inp(WORD port) {
  plat::pc::io_point();
  const BYTE v = plat::pc::read_port(port);
  plat::pc::detail::deliver_pending();
  return v;
}

BYTE outp(WORD port, BYTE value) {
  plat::pc::io_point();
  plat::pc::write_port(port, value);
  plat::pc::detail::deliver_pending();
  return value;
}

WORD inpw(WORD port) {
  plat::pc::io_point();
  const BYTE lo = plat::pc::read_port(port);
  const BYTE hi = plat::pc::read_port(static_cast<WORD>(port + 1));
  plat::pc::detail::deliver_pending();
  return MAKEWORD(lo, hi);
}

WORD outpw(WORD port, WORD value) {
  plat::pc::io_point();
  plat::pc::write_port(port, LOBYTE(value));
  plat::pc::write_port(static_cast<WORD>(port + 1), HIBYTE(value));
  plat::pc::detail::deliver_pending();
  return value;
}

void _disable() { machine().if_flag = false; }

void _enable() {
  machine().if_flag = true;
  plat::pc::detail::deliver_pending();
}

InterruptHandler _dos_getvect(unsigned vector) {
  if (vector > 0xFF) return nullptr;
  return machine().vectors[vector];
}

void _dos_setvect(unsigned vector, InterruptHandler handler) {
  if (vector <= 0xFF) machine().vectors[vector] = handler;
}
