#include <plat/clock.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <limits>
#include <vector>

using namespace plat::clk;

TEST(VirtualClock, EventsRunInOrderAtTheirTime) {
  vtest::VirtualTime vt;
  std::vector<std::pair<int, Micros>> ran;
  schedule_at(300, [&] { ran.push_back({3, peek_us()}); });
  schedule_at(100, [&] { ran.push_back({1, peek_us()}); });
  schedule_at(200, [&] {
    ran.push_back({2, peek_us()});
    schedule_in(50, [&] { ran.push_back({4, peek_us()}); });
  });
  advance_us(1000);
  std::vector<std::pair<int, Micros>> want{{1, 100}, {2, 200}, {4, 250}, {3, 300}};
  EXPECT_EQ(ran, want);
  EXPECT_EQ(peek_us(), 1000u);
}

TEST(VirtualClock, AutoStepEndsABusyWait) {
  vtest::VirtualTime vt(1000);
  DWORD start = GetTickCount();
  int reads = 0;
  while (GetTickCount() - start < 5000) ++reads;
  EXPECT_GE(reads, 4999);
  EXPECT_LE(reads, 5001);
}

TEST(VirtualClock, WaitJumpsAndRunsEvents) {
  vtest::VirtualTime vt;
  int ticks = 0;
  std::function<void()> tick = [&] {
    ++ticks;
    schedule_in(10000, tick);
  };
  schedule_in(10000, tick);
  wait_us(1000000);
  EXPECT_EQ(ticks, 100);
}

TEST(VirtualClock, CancelledEventDoesNotRun) {
  vtest::VirtualTime vt;
  bool ran = false;
  EventId id = schedule_in(10, [&] { ran = true; });
  cancel(id);
  advance_us(100);
  EXPECT_FALSE(ran);
}

TEST(VirtualClock, HooksRunAtInterruptPoints) {
  vtest::VirtualTime vt;
  int calls = 0;
  HookId h = add_interrupt_point_hook([&] { ++calls; });
  now_us();
  interrupt_point();
  remove_interrupt_point_hook(h);
  now_us();
  EXPECT_EQ(calls, 2);
}

TEST(VirtualClock, WallClockFollowsVirtualSeconds) {
  vtest::VirtualTime vt;
  std::time_t start = wall_time();
  advance_us(61'000'000);
  EXPECT_EQ(wall_time() - start, 61);
}

// A loop that polls a receive queue sleeps until something could have put a
// message there: the next event, or its own time-out when none comes first.
struct EventWaitCase {
  const char* name;
  std::vector<Micros> events;  // scheduled before the wait
  Micros now;                  // the clock when the wait starts
  Micros until;
  Micros returns_at;
  int ran;  // events run by then
};

class EventWait : public ::testing::TestWithParam<EventWaitCase> {};

TEST_P(EventWait, ReturnsAtTheNextEventOrTheTimeOut) {
  const EventWaitCase& c = GetParam();
  vtest::VirtualTime vt;
  int ran = 0;
  for (Micros at : c.events) schedule_at(at, [&] { ++ran; });
  advance_us(c.now);
  ran = 0;
  wait_for_event_until_us(c.until);
  EXPECT_EQ(peek_us(), c.returns_at);
  EXPECT_EQ(ran, c.ran);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventWait,
    ::testing::Values(EventWaitCase{"no_event_runs_to_the_time_out", {}, 0, 1000000, 1000000, 0},
                      EventWaitCase{"stops_at_the_first_event", {2000, 5000}, 0, 1000000, 2000, 1},
                      EventWaitCase{"events_at_one_time_all_run", {2000, 2000}, 0, 1000000, 2000, 2},
                      EventWaitCase{"event_after_the_time_out_waits", {2000000}, 0, 1000000, 1000000, 0},
                      EventWaitCase{"time_out_passed_returns_at_once", {5000}, 3000, 1000, 3000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealClock, EventWaitWakesForAWatchedDescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  bool readable = false;
  const WatchId w = watch_fd(fds[0], [&] {
    char ch;
    readable = read(fds[0], &ch, 1) == 1;
  });
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  const Micros start = peek_us();
  wait_for_event_until_us(start + 30'000'000);
  EXPECT_TRUE(readable);
  EXPECT_LT(peek_us() - start, 10'000'000u);  // woken, not run to the time-out
  unwatch_fd(w);
  close(fds[0]);
  close(fds[1]);
}

// A quiet event (a timer tick with nothing to do) wakes no sleeping wait while
// it says so, yet runs in its place in time order once the process wakes; one
// that says it has work wakes the wait as any event does.
TEST(VirtualClock, QuietEventsAreLeftOutOfTheNextWake) {
  vtest::VirtualTime vt;
  bool work = false;
  std::vector<int> ran;
  schedule_quiet_at(100, [&] { ran.push_back(1); }, [&] { return work; });
  schedule_at(300, [&] { ran.push_back(3); });
  EXPECT_EQ(next_event_us(), 100u);
  EXPECT_EQ(next_wake_us(), 300u);
  work = true;
  EXPECT_EQ(next_wake_us(), 100u);
  work = false;
  advance_us(1000);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(next_wake_us(), std::numeric_limits<Micros>::max());
}

// A quiet event that names the time the process must wake (the tick of a
// chain that ends a wait) makes that time the next wake, unless an ordinary
// event comes first; it still runs at its own time, in order.
TEST(VirtualClock, AQuietEventWakesAtTheTimeItNames) {
  struct Row {
    const char* name;
    Micros wake_at;
    Micros expected;
  };
  const Row rows[] = {
      {"before the ordinary event", 200, 200},
      {"after it", 400, 300},
      {"not at all", std::numeric_limits<Micros>::max(), 300},
      {"its own time", 100, 100},
      {"earlier than its own time", 50, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vtest::VirtualTime vt;
    std::vector<int> ran;
    schedule_quiet_until(100, [&] { ran.push_back(1); }, [&] { return row.wake_at; });
    schedule_at(300, [&] { ran.push_back(3); });
    EXPECT_EQ(next_wake_us(), row.expected);
    advance_us(1000);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  }
}

TEST(RealClock, AWaitSleepsPastAQuietEventWhileItHasNothingToDo) {
  struct Row {
    bool work;
    bool woken_early;
  };
  for (const Row& row : {Row{false, false}, Row{true, true}}) {
    SCOPED_TRACE(row.work);
    bool ran = false;
    const Micros start = peek_us();
    schedule_quiet_at(start + 10'000, [&] { ran = true; }, [&] { return row.work; });
    wait_for_event_until_us(start + 300'000);
    const Micros took = peek_us() - start;
    EXPECT_TRUE(ran);
    if (row.woken_early) EXPECT_LT(took, 250'000u);
    else EXPECT_GE(took, 300'000u);
  }
}
