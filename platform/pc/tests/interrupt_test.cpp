#include "pc_fixture.h"

#include <plat/mmsystem.h>

#include <chrono>
#include <thread>

using namespace pctest;

namespace {

const Port com1{0x3F8};

// What the handlers under test saw.
struct Seen {
  std::vector<plat::clk::Micros> at;
  std::vector<BYTE> bytes;
  bool eoi = true;
  WORD base = 0x3F8;
  bool slave = false;
  bool interrupts_on_inside = true;
};
Seen seen;

// A UART handler as the drivers write it: serve until IIR says nothing is pending.
void uart_handler() {
  seen.at.push_back(plat::clk::peek_us());
  seen.interrupts_on_inside = plat::pc::interrupts_enabled();
  Port p{seen.base};
  for (BYTE iir = p.in(2); !(iir & 1); iir = p.in(2)) {
    switch (iir & 0x0F) {
      case 0x04: case 0x0C:
        while (p.in(5) & 1) seen.bytes.push_back(p.in(0));
        break;
      case 0x06: p.in(5); break;
      case 0x00: p.in(6); break;
      default: break;
    }
  }
  if (seen.eoi) {
    if (seen.slave) outp(0xA0, 0x20);
    outp(0x20, 0x20);
  }
}

void timer_handler() {
  seen.at.push_back(plat::clk::peek_us());
  outp(0x20, 0x20);
}

class Interrupts : public Machine {
 protected:
  Interrupts() { seen = Seen{}; }
  // COM1 receiving at 9600 8N1 with its interrupt enabled at the UART.
  Recorder* receiving_port(int irq) {
    plat::pc::set_com_port(1, 0x3F8, irq);
    Recorder* rec = attach_recorder();
    com1.set_divisor(12, 0x03);
    com1.out(2, 0x07);
    com1.out(4, 0x09);  // DTR and OUT2
    com1.out(1, 0x01);
    return rec;
  }
  void send(Recorder* rec, BYTE b) { rec->pc()->send_char(b, rec->pc()->format()); }
};

TEST_F(Interrupts, CharactersArriveAtTheirVirtualTimes) {
  Recorder* rec = receiving_port(4);
  _dos_setvect(0x0C, uart_handler);
  outp(0x21, inp(0x21) & ~0x10);
  const plat::clk::Micros t0 = plat::clk::peek_us();
  for (BYTE b : {0x11, 0x22, 0x33}) send(rec, b);
  plat::clk::advance_us(5000);
  // Each 8N1 character at 9600 bit/s takes 1042 µs, back to back.
  ASSERT_EQ(seen.at.size(), 3u);
  EXPECT_EQ(seen.at[0] - t0, 1042u);
  EXPECT_EQ(seen.at[1] - t0, 2084u);
  EXPECT_EQ(seen.at[2] - t0, 3126u);
  EXPECT_EQ(seen.bytes, (std::vector<BYTE>{0x11, 0x22, 0x33}));
  EXPECT_FALSE(seen.interrupts_on_inside);
  EXPECT_TRUE(plat::pc::interrupts_enabled());
}

// A process asleep until the time the clock says it must wake gets every
// character at the time it would have had it awake: the character time-out
// checks that find the FIFO touched since are slept through and change
// nothing, while one that finds characters left below the trigger wakes it.
TEST_F(Interrupts, CharacterTimeoutChecksThatFindNothingWakeNobody) {
  struct Row {
    const char* what;
    BYTE fcr;
    int chars;
    std::vector<plat::clk::Micros> handled_at;  // from the first character's start
    std::size_t min_quiet;                      // events slept through
  };
  const Row rows[] = {
      {"trigger 1: each character served at once", 0x07, 3, {1042, 2084, 3126}, 3},
      {"trigger 4: two left below it until the time-out", 0x47, 6, {4168, 6252 + 4168}, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    plat::pc::reset();
    seen = Seen{};
    Recorder* rec = receiving_port(4);
    com1.out(2, row.fcr);
    _dos_setvect(0x0C, uart_handler);
    outp(0x21, inp(0x21) & ~0x10);
    const plat::clk::Micros t0 = plat::clk::peek_us();
    std::vector<BYTE> sent;
    for (int i = 0; i < row.chars; ++i) {
      sent.push_back(static_cast<BYTE>(0x41 + i));
      send(rec, sent.back());
    }
    const plat::clk::Micros end = t0 + 20'000;
    std::size_t quiet = 0;
    while (plat::clk::peek_us() < end) {
      const plat::clk::Micros wake = std::min(plat::clk::next_wake_us(), end);
      // What runs before the process wakes.
      while (plat::clk::next_event_us() < wake) {
        const plat::clk::Micros at = plat::clk::next_event_us();
        const std::size_t handled = seen.at.size();
        plat::clk::advance_us(at > plat::clk::peek_us() ? at - plat::clk::peek_us() : 0);
        ++quiet;
        EXPECT_EQ(seen.at.size(), handled) << "at " << at - t0 << ", waking at " << wake - t0;
        if (HasFailure()) return;
      }
      plat::clk::advance_us(wake - plat::clk::peek_us());
    }
    std::vector<plat::clk::Micros> handled_at;
    for (plat::clk::Micros at : seen.at) handled_at.push_back(at - t0);
    EXPECT_EQ(handled_at, row.handled_at);
    EXPECT_EQ(seen.bytes, sent);
    EXPECT_GE(quiet, row.min_quiet);
  }
}

TEST_F(Interrupts, SlaveIrqNeedsItsMaskBitAndBothEois) {
  Recorder* rec = receiving_port(10);
  seen.slave = true;
  _dos_setvect(0x72, uart_handler);
  // Masked: the request waits.
  send(rec, 'a');
  plat::clk::advance_us(2000);
  EXPECT_TRUE(seen.at.empty());
  outp(0xA1, inp(0xA1) & ~0x04);
  ASSERT_EQ(seen.at.size(), 1u);  // delivered at the unmasking
  EXPECT_EQ(seen.bytes, std::vector<BYTE>{'a'});
  EXPECT_EQ(inp(0xA0) | inp(0x20), 0);  // nothing requested, OCW3 default reads IRR

  // Without EOI the next request is held until the handler's level is ended.
  seen.eoi = false;
  send(rec, 'b');
  plat::clk::advance_us(2000);
  ASSERT_EQ(seen.at.size(), 2u);
  send(rec, 'c');
  plat::clk::advance_us(2000);
  EXPECT_EQ(seen.at.size(), 2u);
  outp(0xA0, 0x0B);
  EXPECT_EQ(inp(0xA0), 0x04);  // IRQ 10 in service on the slave
  outp(0x20, 0x0B);
  EXPECT_EQ(inp(0x20), 0x04);  // and the cascade on the master
  outp(0xA0, 0x20);
  EXPECT_EQ(seen.at.size(), 2u);  // the master still has IRQ 2 in service
  seen.eoi = true;
  outp(0x20, 0x20);
  ASSERT_EQ(seen.at.size(), 3u);
  EXPECT_EQ(seen.bytes, (std::vector<BYTE>{'a', 'b', 'c'}));
}

TEST_F(Interrupts, Out2GatesTheInterruptLine) {
  Recorder* rec = receiving_port(4);
  _dos_setvect(0x0C, uart_handler);
  outp(0x21, inp(0x21) & ~0x10);
  com1.out(4, 0x01);
  send(rec, 'a');
  plat::clk::advance_us(2000);
  EXPECT_TRUE(seen.at.empty());
  com1.out(4, 0x09);
  EXPECT_EQ(seen.at.size(), 1u);
}

TEST_F(Interrupts, CliDefersAndStiDelivers) {
  Recorder* rec = receiving_port(4);
  _dos_setvect(0x0C, uart_handler);
  outp(0x21, inp(0x21) & ~0x10);
  _disable();
  send(rec, 'a');
  plat::clk::advance_us(2000);
  EXPECT_TRUE(seen.at.empty());
  _enable();
  EXPECT_EQ(seen.at.size(), 1u);

  // The save/restore pair nests like the flags.
  send(rec, 'b');
  const bool outer = plat::pc::save_flags_and_disable();
  const bool inner = plat::pc::save_flags_and_disable();
  EXPECT_TRUE(outer);
  EXPECT_FALSE(inner);
  plat::clk::advance_us(2000);
  plat::pc::restore_flags(inner);
  EXPECT_EQ(seen.at.size(), 1u);
  EXPECT_FALSE(plat::pc::interrupts_enabled());
  plat::pc::restore_flags(outer);
  EXPECT_EQ(seen.at.size(), 2u);
  EXPECT_TRUE(plat::pc::interrupts_enabled());
}

struct PitCase {
  WORD count;
  plat::clk::Micros first_tick_us;
  int ticks;
  plat::clk::Micros span_us;  // ticks in this many microseconds
};

class TimerChip : public Interrupts, public ::testing::WithParamInterface<PitCase> {};

TEST_P(TimerChip, Int8AtTheCountsRate) {
  const PitCase& c = GetParam();
  _dos_setvect(0x08, timer_handler);
  _disable();
  outp(0x43, 0x36);
  outp(0x40, LOBYTE(c.count));
  outp(0x40, HIBYTE(c.count));
  const plat::clk::Micros t0 = plat::clk::peek_us();
  _enable();
  plat::clk::advance_us(c.span_us);
  ASSERT_EQ(seen.at.size(), static_cast<std::size_t>(c.ticks));
  EXPECT_EQ(seen.at.front() - t0, c.first_tick_us);
  EXPECT_LE(seen.at.back() - t0, c.span_us);
}

INSTANTIATE_TEST_SUITE_P(Counts, TimerChip,
                         ::testing::Values(PitCase{2048, 1716, 1000, 1716500},  // 582.6 Hz: 1716.4 µs
                                           PitCase{0, 54925, 10, 549260},      // 65536: 18.2 Hz
                                           PitCase{11932, 10000, 100, 1000100}));

// On real time a process held up between interrupt points (or asleep past
// ticks its driver said need not wake it) finds several ticks due at once:
// each is an interrupt of its own, so that a driver counting ticks loses none.
TEST_F(Interrupts, TicksDueTogetherAreEachAnInterrupt) {
  plat::clk::use_real();
  plat::pc::reset();
  plat::pc::set_timer_idle_check([] { return true; });
  _dos_setvect(0x08, timer_handler);
  _disable();
  outp(0x43, 0x36);
  outp(0x40, LOBYTE(1193));  // 1 kHz
  outp(0x40, HIBYTE(1193));
  const plat::clk::Micros t0 = plat::clk::peek_us();
  _enable();
  // Held up for 30 ticks and more, with no interrupt point.
  while (plat::clk::peek_us() - t0 < 31000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  plat::clk::interrupt_point();
  const plat::clk::Micros t1 = plat::clk::peek_us();
  EXPECT_GE(seen.at.size(), 30u);
  EXPECT_LE(seen.at.size(), std::size_t((t1 - t0) / 1000 + 1));
  plat::pc::set_timer_idle_check(nullptr);
  plat::pc::reset();
}

TEST_F(Interrupts, VectorsCompareForIdentity) {
  const InterruptHandler old = _dos_getvect(0x0C);
  EXPECT_NE(old, nullptr);  // the BIOS's own
  _dos_setvect(0x0C, uart_handler);
  EXPECT_EQ(_dos_getvect(0x0C), &uart_handler);
  _dos_setvect(0x0C, old);
  EXPECT_EQ(_dos_getvect(0x0C), old);
  EXPECT_NE(_dos_getvect(0x72), nullptr);
  EXPECT_NE(_dos_getvect(0x72), _dos_getvect(0x0C));
  plat::pc::reset();
  EXPECT_EQ(_dos_getvect(0x0C), old);
}

TEST_F(Interrupts, BiosHandlerEndsAnUnhookedInterrupt) {
  Recorder* rec = receiving_port(4);
  outp(0x21, inp(0x21) & ~0x10);
  send(rec, 'a');
  plat::clk::advance_us(2000);
  outp(0x20, 0x0B);
  EXPECT_EQ(inp(0x20), 0x00);  // nothing left in service
}

// Multimedia timer.
std::vector<std::pair<UINT, plat::clk::Micros>> mm_calls;
bool mm_flag_inside = true;
void mm_callback(UINT id, UINT, DWORD user, DWORD, DWORD) {
  mm_calls.push_back({id + user, plat::clk::peek_us()});
  mm_flag_inside = plat::pc::interrupts_enabled();
}

class MultimediaTimer : public Machine {
 protected:
  MultimediaTimer() { mm_calls.clear(); }
};

TEST_F(MultimediaTimer, CapsAndPeriods) {
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_GE(caps.wPeriodMax, 1000u);
  EXPECT_EQ(timeGetDevCaps(&caps, 1), TIMERR_NOCANDO);
  EXPECT_EQ(timeBeginPeriod(5), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(6), TIMERR_NOCANDO);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOCANDO);
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeSetEvent(0, 1, mm_callback, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 1, nullptr, 0, TIME_PERIODIC), 0u);
}

// Periods and delays run from 1 to 65535 ms: each end and one beyond it.
TEST_F(MultimediaTimer, PeriodAndDelayLimits) {
  struct Row {
    UINT ms;
    bool taken;
  };
  for (const Row& row : {Row{0, false}, Row{1, true}, Row{65535, true}, Row{65536, false}}) {
    SCOPED_TRACE(row.ms);
    EXPECT_EQ(timeBeginPeriod(row.ms), row.taken ? TIMERR_NOERROR : TIMERR_NOCANDO);
    if (row.taken) EXPECT_EQ(timeEndPeriod(row.ms), TIMERR_NOERROR);
    const UINT id = timeSetEvent(row.ms, 1, mm_callback, 0, TIME_ONESHOT);
    EXPECT_EQ(id != 0, row.taken);
    if (id) timeKillEvent(id);
  }
}

TEST_F(MultimediaTimer, PeriodicAndOneShot) {
  const plat::clk::Micros t0 = plat::clk::peek_us();
  const UINT periodic = timeSetEvent(10, 5, mm_callback, 1000, TIME_PERIODIC);
  const UINT once = timeSetEvent(25, 5, mm_callback, 2000, TIME_ONESHOT);
  ASSERT_NE(periodic, 0u);
  ASSERT_NE(once, 0u);
  plat::clk::advance_us(50000);
  std::vector<std::pair<UINT, plat::clk::Micros>> want{
      {periodic + 1000, t0 + 10000}, {periodic + 1000, t0 + 20000}, {once + 2000, t0 + 25000},
      {periodic + 1000, t0 + 30000}, {periodic + 1000, t0 + 40000}, {periodic + 1000, t0 + 50000}};
  EXPECT_EQ(mm_calls, want);
  EXPECT_FALSE(mm_flag_inside);
  EXPECT_EQ(timeKillEvent(once), TIMERR_NOCANDO);  // a one-shot is gone once it ran
  EXPECT_EQ(timeKillEvent(periodic), TIMERR_NOERROR);
  plat::clk::advance_us(50000);
  EXPECT_EQ(mm_calls.size(), want.size());
}

TEST_F(MultimediaTimer, CallbackWaitsForTheInterruptFlag) {
  const plat::clk::Micros t0 = plat::clk::peek_us();
  timeSetEvent(10, 5, mm_callback, 0, TIME_PERIODIC);
  _disable();
  plat::clk::advance_us(35000);
  EXPECT_TRUE(mm_calls.empty());
  _enable();
  ASSERT_EQ(mm_calls.size(), 1u);  // missed periods are not queued up
  EXPECT_EQ(mm_calls[0].second, t0 + 35000);
}

}  // namespace
