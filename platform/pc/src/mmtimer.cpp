// The multimedia timer. Each event is a timeline entry; when it falls due the
// timer's callback becomes pending, and it runs like an interrupt: at the next
// interrupt point with the interrupt flag set, with the flag cleared.
#include <plat/mmsystem.h>

#include "machine.h"

#include <map>
#include <set>

namespace plat::pc::detail {
namespace {

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 65535;

struct Timer {
  UINT delay_ms;
  LPTIMECALLBACK callback;
  DWORD user;
  bool periodic;
  clk::Micros due;
  bool pending = false;
  std::function<bool()> idle;  // the owner's: its ticks have nothing to do
};

struct MmState {
  std::map<UINT, Timer> timers;
  UINT next_id = 1;  // ids are never reused, so a stale event finds nothing
  std::multiset<UINT> periods;
  int pending = 0;
  bool in_callback = false;
};

MmState& mm() {
  static MmState* s = new MmState;
  return *s;
}

void schedule(UINT id, clk::Micros due);

void fire(UINT id) {
  MmState& s = mm();
  auto it = s.timers.find(id);
  if (it == s.timers.end()) return;
  Timer& t = it->second;
  if (!t.pending) {
    t.pending = true;
    ++s.pending;
  }
  if (t.periodic) {
    const clk::Micros period = clk::Micros(t.delay_ms) * 1000;
    t.due += period;
    const clk::Micros now = clk::peek_us();
    if (t.due < now) t.due += (now - t.due) / period * period + period;  // missed periods are lost
    schedule(id, t.due);
  }
  // The hook of the interrupt point that ran this event delivers it.
}

void schedule(UINT id, clk::Micros due) {
  clk::schedule_quiet_at(due, [id] { fire(id); }, [id] {
    auto it = mm().timers.find(id);
    return it == mm().timers.end() || !it->second.idle || !it->second.idle();
  });
}

}  // namespace

bool mm_any_pending() { return mm().pending > 0 && !mm().in_callback; }

bool mm_run_one() {
  MmState& s = mm();
  if (s.in_callback) return false;
  for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
    if (!it->second.pending) continue;
    const UINT id = it->first;
    const Timer t = it->second;
    it->second.pending = false;
    --s.pending;
    if (!t.periodic) s.timers.erase(it);
    s.in_callback = true;
    set_interrupt_flag(false);
    t.callback(id, 0, t.user, 0, 0);
    set_interrupt_flag(true);
    s.in_callback = false;
    return true;
  }
  return false;
}

void mm_reset() {
  MmState& s = mm();
  s.timers.clear();
  s.periods.clear();
  s.pending = 0;
  s.in_callback = false;
}

}  // namespace plat::pc::detail

namespace plat::pc {

void set_mm_timer_idle_check(UINT timer_id, std::function<bool()> idle) {
  auto it = detail::mm().timers.find(timer_id);
  if (it != detail::mm().timers.end()) it->second.idle = std::move(idle);
}

}  // namespace plat::pc

using plat::pc::detail::kPeriodMax;
using plat::pc::detail::kPeriodMin;
using plat::pc::detail::mm;

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kPeriodMin;
  caps->wPeriodMax = kPeriodMax;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
  if (period < kPeriodMin || period > kPeriodMax) return TIMERR_NOCANDO;
  mm().periods.insert(period);
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
  auto& periods = mm().periods;
  auto it = periods.find(period);
  if (it == periods.end()) return TIMERR_NOCANDO;
  periods.erase(it);
  return TIMERR_NOERROR;
}

UINT timeSetEvent(UINT delay_ms, UINT /*resolution_ms*/, LPTIMECALLBACK callback, DWORD user,
                  UINT flags) {
  if (!callback || delay_ms < kPeriodMin || delay_ms > kPeriodMax) return 0;
  auto& s = mm();
  UINT id = s.next_id++;
  if (id == 0) id = s.next_id++;
  const plat::clk::Micros due = plat::clk::peek_us() + plat::clk::Micros(delay_ms) * 1000;
  s.timers.emplace(id, plat::pc::detail::Timer{delay_ms, callback, user,
                                                (flags & TIME_PERIODIC) != 0, due});
  plat::pc::detail::schedule(id, due);
  return id;
}

MMRESULT timeKillEvent(UINT id) {
  auto& s = mm();
  auto it = s.timers.find(id);
  if (it == s.timers.end()) return TIMERR_NOCANDO;
  if (it->second.pending) --s.pending;
  s.timers.erase(it);
  return TIMERR_NOERROR;
}
