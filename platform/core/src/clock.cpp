// The process clock and its timeline of device events.
#include <plat/clock.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace plat::clk {
namespace {

struct Event {
  EventId id;
  std::function<void()> fn;
  std::function<bool()> wakes;  // empty: always wakes
  std::function<Micros()> wake_at;  // set: wakes the process at that time
};

struct Watch {
  WatchId id;
  int fd;
  std::function<void()> fn;
};

struct Hook {
  HookId id;
  std::function<void()> fn;
};

struct State {
  bool virtual_time = false;
  Micros virtual_now = 0;
  Micros auto_step = 0;
  std::time_t wall_epoch = 0;
  std::chrono::steady_clock::time_point real_start = std::chrono::steady_clock::now();
  std::time_t real_wall_start = std::time(nullptr);

  std::multimap<Micros, Event> events;
  EventId next_event_id = 1;
  bool running_events = false;

  std::vector<Watch> watches;
  WatchId next_watch_id = 1;

  std::vector<Hook> hooks;
  HookId next_hook_id = 1;
  bool running_hooks = false;

  std::chrono::steady_clock::time_point last_fd_poll{};
};

State& state() {
  static State s;
  return s;
}

Micros real_now(const State& s) {
  auto d = std::chrono::steady_clock::now() - s.real_start;
  return static_cast<Micros>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

void run_hooks() {
  State& s = state();
  if (s.running_hooks) return;
  s.running_hooks = true;
  // By index: a hook may add hooks (they run next time round) or remove them
  // (removal during the run only clears the entry; it is dropped afterwards).
  const std::size_t count = s.hooks.size();
  for (std::size_t i = 0; i < count && i < s.hooks.size(); ++i) {
    if (s.hooks[i].fn) s.hooks[i].fn();
  }
  std::erase_if(s.hooks, [](const Hook& h) { return !h.fn; });
  s.running_hooks = false;
}

// Host descriptors are polled at most this often (real time) from interrupt
// points, which can come every few hundred nanoseconds in a polling driver.
constexpr auto kFdPollInterval = std::chrono::microseconds(100);

// Virtual time: moves the clock to `target`, stopping at every event on the way.
void virtual_run_to(Micros target) {
  State& s = state();
  for (;;) {
    Micros next = next_event_us();
    if (next > target) break;
    if (next > s.virtual_now) s.virtual_now = next;
    interrupt_point();
    // An event that could not run (a nested call) must not stop time forever.
    if (next_event_us() == next && s.running_events) break;
  }
  if (target > s.virtual_now) s.virtual_now = target;
  interrupt_point();
}

// Real time: sleeps until `when`, the next event or a readable watched
// descriptor (whose callback runs), whichever is first.
void sleep_for_event(Micros when) {
  State& s = state();
  const Micros now = real_now(s);
  const Micros until = std::min(when, next_wake_us());
  const Micros timeout = until > now ? until - now : 0;
  if (s.watches.empty()) {
    if (timeout) std::this_thread::sleep_for(std::chrono::microseconds(timeout));
  } else {
    poll_fds(timeout);
  }
}

}  // namespace

Micros peek_us() {
  State& s = state();
  return s.virtual_time ? s.virtual_now : real_now(s);
}

Micros now_us() {
  State& s = state();
  if (s.virtual_time && s.auto_step) {
    virtual_run_to(s.virtual_now + s.auto_step);
  } else {
    interrupt_point();
  }
  return peek_us();
}

void use_virtual(std::time_t wall_epoch) {
  State& s = state();
  s.virtual_time = true;
  s.virtual_now = 0;
  s.auto_step = 0;
  s.wall_epoch = wall_epoch;
  s.events.clear();
}

void use_real() {
  State& s = state();
  s.virtual_time = false;
  s.auto_step = 0;
  s.events.clear();
}

bool is_virtual() { return state().virtual_time; }

void set_auto_step_us(Micros step) { state().auto_step = step; }

void advance_us(Micros delta) {
  State& s = state();
  if (!s.virtual_time) return;
  virtual_run_to(s.virtual_now + delta);
}

void wait_us(Micros delta) { wait_until_us(peek_us() + delta); }

void wait_until_us(Micros when) {
  State& s = state();
  if (s.virtual_time) {
    virtual_run_to(std::max(when, s.virtual_now));
    return;
  }
  for (;;) {
    interrupt_point();
    if (real_now(s) >= when) return;
    sleep_for_event(when);
  }
}

void wait_for_event_until_us(Micros when) {
  State& s = state();
  if (s.virtual_time) {
    // An event already due (one that could not run in a nested call) leaves
    // the clock where it is.
    virtual_run_to(std::max(std::min(when, next_event_us()), s.virtual_now));
    return;
  }
  // Host data already in, or an event already due, may be what the caller
  // polls for: those run, and the caller asks again before any sleep.
  const bool host_data = poll_fds(0);
  const bool due = next_event_us() <= real_now(s);
  interrupt_point();
  if (host_data || due || real_now(s) >= when) return;
  sleep_for_event(when);
  interrupt_point();
}

EventId schedule_at(Micros when, std::function<void()> fn) {
  State& s = state();
  EventId id = s.next_event_id++;
  s.events.emplace(when, Event{id, std::move(fn)});
  return id;
}

EventId schedule_quiet_at(Micros when, std::function<void()> fn, std::function<bool()> wakes) {
  State& s = state();
  EventId id = s.next_event_id++;
  s.events.emplace(when, Event{id, std::move(fn), std::move(wakes)});
  return id;
}

EventId schedule_quiet_until(Micros when, std::function<void()> fn, std::function<Micros()> wake_at) {
  State& s = state();
  EventId id = s.next_event_id++;
  s.events.emplace(when, Event{id, std::move(fn), nullptr, std::move(wake_at)});
  return id;
}

EventId schedule_in(Micros delta, std::function<void()> fn) {
  return schedule_at(peek_us() + delta, std::move(fn));
}

void cancel(EventId id) {
  State& s = state();
  for (auto it = s.events.begin(); it != s.events.end(); ++it) {
    if (it->second.id == id) {
      s.events.erase(it);
      return;
    }
  }
}

Micros next_event_us() {
  State& s = state();
  return s.events.empty() ? std::numeric_limits<Micros>::max() : s.events.begin()->first;
}

Micros next_wake_us() {
  Micros first = std::numeric_limits<Micros>::max();
  for (const auto& [when, e] : state().events) {
    if (when >= first) break;
    if (e.wake_at) first = std::min(first, std::max(when, e.wake_at()));
    else if (!e.wakes || e.wakes()) return when;
  }
  return first;
}

void run_due() {
  State& s = state();
  if (s.running_events) return;
  s.running_events = true;
  for (;;) {
    if (s.events.empty()) break;
    auto it = s.events.begin();
    if (it->first > peek_us()) break;
    auto fn = std::move(it->second.fn);
    s.events.erase(it);
    fn();
  }
  s.running_events = false;
}

WatchId watch_fd(int fd, std::function<void()> on_readable) {
  State& s = state();
  WatchId id = s.next_watch_id++;
  s.watches.push_back(Watch{id, fd, std::move(on_readable)});
  return id;
}

void unwatch_fd(WatchId id) {
  auto& w = state().watches;
  w.erase(std::remove_if(w.begin(), w.end(), [id](const Watch& x) { return x.id == id; }), w.end());
}

std::vector<int> watched_fds() {
  std::vector<int> fds;
  for (const auto& w : state().watches) fds.push_back(w.fd);
  return fds;
}

bool poll_fds(Micros timeout_us) {
  State& s = state();
  if (s.watches.empty()) return false;
  std::vector<pollfd> fds;
  std::vector<WatchId> ids;
  for (const auto& w : s.watches) {
    fds.push_back(pollfd{w.fd, POLLIN, 0});
    ids.push_back(w.id);
  }
  // ppoll takes the time-out to the microsecond: a wait rounded up to whole
  // milliseconds would pace a line at half its rate.
  timeout_us = std::min<Micros>(timeout_us, 1'000'000'000);
  timespec ts{static_cast<time_t>(timeout_us / 1000000), static_cast<long>((timeout_us % 1000000) * 1000)};
  int n = ::ppoll(fds.data(), fds.size(), &ts, nullptr);
  if (n <= 0) return false;
  bool any = false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    // The watch may have gone while an earlier callback ran.
    for (auto& w : std::vector<Watch>(s.watches)) {
      if (w.id == ids[i]) {
        w.fn();
        any = true;
      }
    }
  }
  return any;
}

HookId add_interrupt_point_hook(std::function<void()> hook) {
  State& s = state();
  HookId id = s.next_hook_id++;
  s.hooks.push_back(Hook{id, std::move(hook)});
  return id;
}

void remove_interrupt_point_hook(HookId id) {
  State& s = state();
  for (auto& h : s.hooks) {
    if (h.id == id) h.fn = nullptr;
  }
  if (!s.running_hooks) std::erase_if(s.hooks, [](const Hook& h) { return !h.fn; });
}

void interrupt_point() {
  State& s = state();
  if (!s.watches.empty() && !s.running_events) {
    auto now = std::chrono::steady_clock::now();
    if (now - s.last_fd_poll >= kFdPollInterval) {
      s.last_fd_poll = now;
      poll_fds(0);
    }
  }
  run_due();
  run_hooks();
}

std::time_t wall_time() {
  State& s = state();
  if (s.virtual_time) return s.wall_epoch + static_cast<std::time_t>(s.virtual_now / 1000000);
  return std::time(nullptr);
}

std::tm local_time() {
  std::time_t t = wall_time();
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace plat::clk

DWORD GetTickCount() { return static_cast<DWORD>(plat::clk::now_us() / 1000); }
DWORD timeGetTime() { return static_cast<DWORD>(plat::clk::now_us() / 1000); }
