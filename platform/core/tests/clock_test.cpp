#include <plat/clock.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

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
