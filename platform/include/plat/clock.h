// The one clock of the process, and the timeline of scheduled device events.
//
// Every wait and time-out of the system reads this clock. It runs on real time
// by default; tests switch it to virtual time, which moves only when a test
// advances it, when a wait jumps to its end, or by a small step at each read
// (so that a busy loop bounded by a time-out ends at once in virtual time).
//
// Reading the clock and waiting are interrupt points: due device events run
// and pending interrupts are delivered (see plat/pc.h) before they return.
#pragma once

#include <plat/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

namespace plat::clk {

using Micros = std::uint64_t;

// Microseconds since the process started (or since virtual time was set up).
// An interrupt point; in virtual time it first adds the auto step.
Micros now_us();
// The same without running anything or stepping: for devices and schedulers.
Micros peek_us();

// Switches the process to virtual time, starting at 0 µs, wall clock at
// wall_epoch (seconds since 1970, UTC). Clears the timeline.
void use_virtual(std::time_t wall_epoch = 946684800 /* 2000-01-01 */);
// Back to real time (the timeline is cleared).
void use_real();
bool is_virtual();

// Virtual time only: how far each now_us() read moves the clock (0 = not at all).
void set_auto_step_us(Micros step);
// Virtual time only: moves the clock forward, running every event that falls
// due on the way at its own time, in order.
void advance_us(Micros delta);

// Waits: an interrupt point that returns when the time has passed. In virtual
// time the clock jumps event by event to the end; in real time the thread
// sleeps, waking for due events and readable host descriptors.
void wait_us(Micros delta);
void wait_until_us(Micros when);
// For a loop that polls for something only a device event or a host
// descriptor can bring (a driver's receive queue): returns at the clock's next
// event, when a watched descriptor is readable, or at `when`, whichever comes
// first, so the loop asks again only when the answer may have changed. In
// virtual time the clock jumps to that moment; in real time the thread sleeps.
void wait_for_event_until_us(Micros when);

// The timeline of device events (byte times, timer ticks, peer replies).
using EventId = std::uint64_t;
EventId schedule_at(Micros when, std::function<void()> fn);
EventId schedule_in(Micros delta, std::function<void()> fn);
void cancel(EventId id);
// An event that need not wake a sleeping process (a timer tick with nothing
// to do): while `wakes` answers false, a real-time wait sleeps past it, and it
// runs at the next interrupt point after its time, in time order with the
// others. On virtual time it is an ordinary event.
EventId schedule_quiet_at(Micros when, std::function<void()> fn, std::function<bool()> wakes);
// An event that need not wake a sleeping process before `wake_at` answers
// (UINT64_MAX: not at all): for a chain of timer ticks whose owner knows
// which of the coming ticks is the first with something to do. A real-time
// wait sleeps until then, and the ticks before it run at the next interrupt
// point after their time, in time order with the others. On virtual time it
// is an ordinary event.
EventId schedule_quiet_until(Micros when, std::function<void()> fn, std::function<Micros()> wake_at);
// The due time of the earliest pending event, or UINT64_MAX when none.
Micros next_event_us();
// The due time of the earliest pending event that must wake a sleeping
// process (quiet events left out while they say so), or UINT64_MAX.
Micros next_wake_us();
// Runs the events that are due now (not re-entrant: a nested call does nothing).
void run_due();

// Host descriptors to watch while waiting (a host serial line, a pipe).
// The callback runs at an interrupt point when the descriptor is readable.
using WatchId = std::uint64_t;
WatchId watch_fd(int fd, std::function<void()> on_readable);
void unwatch_fd(WatchId id);
// The descriptors being watched (for a loop that blocks on other host events too).
std::vector<int> watched_fds();
// Polls the watched descriptors once, waiting at most timeout_us (0: no wait);
// runs the callbacks of those that are readable. True when any was.
bool poll_fds(Micros timeout_us);

// Code that must run at every interrupt point (the PC emulation's interrupt
// delivery). Runs after the due events. Returns an id for removal.
using HookId = std::uint64_t;
HookId add_interrupt_point_hook(std::function<void()> hook);
void remove_interrupt_point_hook(HookId id);

// One interrupt point: host descriptors polled (no wait), due events run,
// hooks run. Called by port access, clock reads, waits and the message loop.
void interrupt_point();

// Wall clock: seconds since 1970 (virtual time: the epoch given plus the
// virtual seconds), and the local broken-down time.
std::time_t wall_time();
std::tm local_time();

}  // namespace plat::clk

// The host's millisecond counters, under their usual names.
DWORD GetTickCount();
DWORD timeGetTime();
