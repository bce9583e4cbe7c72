/*
 * Plays the PC's port hardware in memory: port reads and writes act on one shared state of four
 * UARTs, two interrupt mask registers, vectors, multimedia timers and a timer chip channel. Clock
 * events only count ticks as pending; interrupt_point turns those counts and the UARTs' conditions
 * into handler and callback calls. It runs inside port accesses, when interrupts are enabled
 * again, after each received byte and from the clock's hook, and does nothing while the interrupt
 * flag is off or a handler is running. reset installs that hook, so it has to come before time is
 * advanced.
 */
#include "fake_pc.h"

#include <plat/mmsystem.h>
#include <plat/pc.h>
#include <plat/window.h>

#include <plat/clock.h>

#include <deque>
#include <map>

namespace fakepc {
namespace {

struct Uart {
  WORD base = 0;
  int irq = 0;
  BYTE ier = 0, lcr = 0, mcr = 0, scr = 0, dll = 0, dlm = 0, msr = 0;
  // thre_pending is set by a THR write or by newly enabling IER bit 1, and cleared by reading IIR.
  bool fifo_on = false, fifo_model = true, scratch = true, thre_pending = false;
  // Each entry pairs a received byte with its line-status error bits.
  std::deque<std::pair<BYTE, BYTE>> rx;
  std::vector<BYTE> out;
  std::function<void(BYTE)> tx_fn;
};

struct Pc {
  Uart uart[4];
  Pc() {
    const WORD b[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    const int q[4] = {4, 3, 4, 3};
    for (int i = 0; i < 4; ++i) {
      uart[i].base = b[i];
      uart[i].irq = q[i];
    }
  }
  // 0xB8 leaves IRQ 3 and 4 masked, so no UART interrupt arrives until a driver unmasks its line.
  BYTE imr[2] = {0xB8, 0xFF};
  std::map<unsigned, InterruptHandler> vec;
  bool intf = true;
  int depth = 0;
  struct T { UINT id; LPTIMECALLBACK cb; plat::clk::EventId ev; int pending; };
  std::vector<T> timers;
  // Timer chip channel 0.
  int pit_bytes = 0;
  WORD pit_count = 0;
  int pit_pending = 0;
  plat::clk::EventId pit_ev = 0;
  plat::clk::HookId hook = 0;
  UINT next_id = 1;
  std::vector<Post> posts;
};
Pc pc;

void stub_handler() { outp(0x20, 0x20); }

// Sets reg only on a match: 0x3FD gives COM1's UART and reg 5.
Uart* uart_at(WORD port, int& reg) {
  for (Uart& u : pc.uart)
    if (port >= u.base && port < u.base + 8) {
      reg = port - u.base;
      return &u;
    }
  return nullptr;
}

bool pending(const Uart& u) {
  // OUT2 (MCR bit 3) gates the UART's interrupt line on a PC.
  if (!(u.mcr & 0x08)) return false;
  if ((u.ier & 1) && !u.rx.empty()) return true;
  if ((u.ier & 2) && u.thre_pending) return true;
  return false;
}

// Received data outranks transmitter empty, and reporting the latter clears it, as on the real
// chip.
BYTE iir_of(Uart& u) {
  BYTE fifo = u.fifo_on ? 0xC0 : 0;
  if ((u.ier & 1) && !u.rx.empty()) return fifo | 0x04;
  if ((u.ier & 2) && u.thre_pending) {
    u.thre_pending = false;
    return fifo | 0x02;
  }
  return fifo | 0x01;
}

}  // namespace

void run_isr(unsigned v) {
  auto it = pc.vec.find(v);
  ++pc.depth;
  pc.intf = false;
  if (it != pc.vec.end() && it->second) it->second();
  pc.intf = true;
  --pc.depth;
}

void interrupt_point() {
  if (!pc.intf || pc.depth) return;
  // Ticks stay counted while IRQ 0 is masked and are delivered once it is unmasked.
  while (pc.pit_pending > 0 && !(pc.imr[0] & 1)) {
    --pc.pit_pending;
    run_isr(8);
  }
  for (std::size_t i = 0; i < pc.timers.size(); ++i)
    while (i < pc.timers.size() && pc.timers[i].pending > 0) {
      --pc.timers[i].pending;
      // Works on a copy, because the callback may kill its own timer and so move or remove this
      // element; the loop checks the size again for the same reason.
      const Pc::T t = pc.timers[i];
      ++pc.depth;
      pc.intf = false;
      t.cb(t.id, 0, 0, 0, 0);
      pc.intf = true;
      --pc.depth;
    }
  // The bound ends the loop when a handler never removes the cause of its interrupt.
  for (int guard = 0; guard < 100000; ++guard) {
    bool any = false;
    for (Uart& u : pc.uart) {
      const int ctl = u.irq >= 8;
      const BYTE bit = BYTE(1u << (u.irq & 7));
      // A line on the second controller also needs the cascade, bit 2 of the first mask, to be
      // open.
      if (!pending(u) || (pc.imr[ctl] & bit) || (ctl && (pc.imr[0] & 4))) continue;
      // IRQ 4 gives vector 0x0C, IRQ 10 gives 0x72.
      const unsigned v = u.irq < 8 ? u.irq + 8 : u.irq + 0x68;
      auto it = pc.vec.find(v);
      if (it == pc.vec.end() || !it->second) continue;
      ++pc.depth;
      pc.intf = false;
      it->second();
      pc.intf = true;
      --pc.depth;
      any = true;
    }
    if (!any) return;
  }
}

// Each clock event fires once and schedules the next, 10 ms later. The timer is looked up by id,
// since elements move when another is erased.
void schedule_timer(UINT id) {
  for (auto& t : pc.timers)
    if (t.id == id)
      t.ev = plat::clk::schedule_in(10000, [id] {
        for (auto& u : pc.timers)
          if (u.id == id) ++u.pending;
        schedule_timer(id);
      });
}

void schedule_pit() {
  // A count of 0 stands for 65536, which gives a period of 54925 microseconds.
  const plat::clk::Micros period = (pc.pit_count ? pc.pit_count : 65536) * 1000000ull / 1193182;
  pc.pit_ev = plat::clk::schedule_in(period, [] {
    ++pc.pit_pending;
    schedule_pit();
  });
}

void reset() {
  // The events and the hook go first, because their ids are lost when the state is replaced.
  for (auto& t : pc.timers) plat::clk::cancel(t.ev);
  if (pc.pit_ev) plat::clk::cancel(pc.pit_ev);
  if (pc.hook) plat::clk::remove_interrupt_point_hook(pc.hook);
  pc = Pc();
  pc.hook = plat::clk::add_interrupt_point_hook([] { interrupt_point(); });
}
std::vector<BYTE>& wire_out(int com) { return pc.uart[com - 1].out; }
void receive(int com, const std::vector<BYTE>& bytes, BYTE errors) {
  for (BYTE b : bytes) {
    pc.uart[com - 1].rx.push_back({b, errors});
    interrupt_point();
  }
}
void on_transmit(int com, std::function<void(BYTE)> fn) { pc.uart[com - 1].tx_fn = std::move(fn); }
void run_ms(int ms) { plat::clk::advance_us(plat::clk::Micros(ms) * 1000); }
void set_fifo(int com, bool fifo) { pc.uart[com - 1].fifo_model = fifo; }
void set_scratch_works(int com, bool works) { pc.uart[com - 1].scratch = works; }
void set_msr(int com, BYTE msr) { pc.uart[com - 1].msr = msr; }
bool timer_running() { return !pc.timers.empty(); }
std::vector<Post>& posts() { return pc.posts; }

}  // namespace fakepc

using namespace fakepc;

BYTE inp(WORD port) {
  // Pending handlers run before the register is read, so they may change what this read returns.
  interrupt_point();
  if (port == 0x21) return pc.imr[0];
  if (port == 0xA1) return pc.imr[1];
  int r;
  Uart* u = uart_at(port, r);
  if (!u) return 0xFF;
  switch (r) {
    case 0:
      if (u->lcr & 0x80) return u->dll;
      if (u->rx.empty()) return 0;
      {
        BYTE b = u->rx.front().first;
        u->rx.pop_front();
        return b;
      }
    case 1: return (u->lcr & 0x80) ? u->dlm : u->ier;
    case 2: return iir_of(*u);
    case 3: return u->lcr;
    case 4: return u->mcr;
    // The transmitter always reads as empty (0x60); the error bits are those of the oldest unread
    // byte, so a parity error reads 0x65.
    case 5: return BYTE(0x60 | (u->rx.empty() ? 0 : (1 | u->rx.front().second)));
    case 6: return u->msr;
    case 7: return u->scr;
  }
  return 0;
}

BYTE outp(WORD port, BYTE v) {
  if (port == 0x21) pc.imr[0] = v;
  else if (port == 0xA1) pc.imr[1] = v;
  else if (port == 0x20 || port == 0xA0) {
  } else if (port == 0x43) {
    pc.pit_bytes = 0;
  } else if (port == 0x40) {
    // Low byte first, then high: 0x9C and 0x2E make 11932, a 10 ms period. Only the second write
    // restarts the channel.
    if (pc.pit_bytes++ == 0) pc.pit_count = v;
    else {
      pc.pit_count = WORD(pc.pit_count | v << 8);
      if (pc.pit_ev) plat::clk::cancel(pc.pit_ev);
      schedule_pit();
    }
  } else {
    int r;
    if (Uart* u = uart_at(port, r)) switch (r) {
        case 0:
          if (u->lcr & 0x80) u->dll = v;
          else {
            u->out.push_back(v);
            u->thre_pending = true;
            if (u->tx_fn) u->tx_fn(v);
          }
          break;
        case 1:
          if (u->lcr & 0x80) u->dlm = v;
          else {
            // Enabling this interrupt raises it at once, which lets a driver start sending by
            // writing IER alone.
            if ((v & 2) && !(u->ier & 2)) u->thre_pending = true;
            u->ier = v & 0x0F;
          }
          break;
        case 2:
          u->fifo_on = u->fifo_model && (v & 1);
          if (v & 2) u->rx.clear();
          break;
        case 3: u->lcr = v; break;
        case 4: u->mcr = v; break;
        case 7:
          if (u->scratch) u->scr = v;
          break;
      }
  }
  // The write may have unmasked a line or enabled an interrupt that was waiting.
  interrupt_point();
  return v;
}

WORD inpw(WORD port) { return WORD(inp(port) | inp(WORD(port + 1)) << 8); }
WORD outpw(WORD port, WORD v) {
  outp(port, LOBYTE(v));
  outp(WORD(port + 1), HIBYTE(v));
  return v;
}
void _disable() { pc.intf = false; }
void _enable() {
  pc.intf = true;
  interrupt_point();
}
InterruptHandler _dos_getvect(unsigned v) {
  auto it = pc.vec.find(v);
  return it == pc.vec.end() ? stub_handler : it->second;
}
void _dos_setvect(unsigned v, InterruptHandler h) { pc.vec[v] = h; }

namespace plat::pc {
// Returns the earlier flag, so in nested sections only the outermost restore turns interrupts on
// again.
bool save_flags_and_disable() {
  bool was = fakepc::pc.intf;
  fakepc::pc.intf = false;
  return was;
}
void restore_flags(bool was) {
  fakepc::pc.intf = was;
  if (was) interrupt_point();
}
bool interrupts_enabled() { return fakepc::pc.intf; }
WORD bios_com_base(int i) { return fakepc::pc.uart[i].base; }
void set_bios_com_base(int, WORD) {}
void reset() { fakepc::reset(); }
}  // namespace plat::pc

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT) {
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}
MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }
// Only the callback is used: the period is 10 ms whatever the caller asks for.
UINT timeSetEvent(UINT, UINT, LPTIMECALLBACK cb, DWORD, UINT) {
  pc.timers.push_back({pc.next_id, cb, 0, 0});
  schedule_timer(pc.next_id);
  return pc.next_id++;
}
MMRESULT timeKillEvent(UINT id) {
  for (auto& t : pc.timers)
    if (t.id == id) plat::clk::cancel(t.ev);
  std::erase_if(pc.timers, [&](const Pc::T& t) { return t.id == id; });
  return TIMERR_NOERROR;
}
UINT RegisterWindowMessage(LPCSTR) { return 0xC123; }
BOOL PostMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  pc.posts.push_back({w, m, wp, lp});
  return TRUE;
}
