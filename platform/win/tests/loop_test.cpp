// Messages, the loop, timers, subclassing and window state.
#include <plat/clock.h>
#include <plat/window.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Points at the log of the running test and is null between tests, because a window procedure is a
// plain function that cannot reach the fixture in any other way.
std::vector<std::string>* g_log = nullptr;

LRESULT logging_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Other system messages are left out, so that tests can compare the whole log. An entry is the
  // message number and wParam in decimal: WM_COMMAND is 273 and WM_TIMER is 275, so a command with
  // wParam 3 reads "273:3".
  if (g_log && (m == WM_COMMAND || m == WM_TIMER || m >= WM_USER))
    g_log->push_back(std::to_string(m) + ":" + std::to_string(wp));
  return DefWindowProc(h, m, wp, lp);
}

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    // The class outlives a test, and a second registration under the same name would fail, so it
    // is done once per process. The flag is set after the assertion, so a failed attempt is
    // repeated by the next test.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = logging_proc;
      wc.lpszClassName = "LoopTestClass";
      ASSERT_NE(RegisterClass(&wc), 0);
      registered = true;
    }
    win = CreateWindow("LoopTestClass", "Loop Test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                       nullptr, nullptr);
    ASSERT_TRUE(IsWindow(win));
  }
  // The messages still queued are pumped while the log exists, and the pointer is cleared last
  // because the log dies with the fixture. Some tests have already destroyed the window, so the
  // result of DestroyWindow is not checked.
  void TearDown() override {
    DestroyWindow(win);
    plat::win::pump_waiting();
    g_log = nullptr;
  }
  vtest::VirtualTime vt;
  std::vector<std::string> log;
  HWND win = nullptr;
};

TEST_F(LoopTest, PostedMessagesArriveInOrderAndSendRunsAtOnce) {
  PostMessage(win, WM_COMMAND, 1, 0);
  PostMessage(win, WM_COMMAND, 2, 0);
  SendMessage(win, WM_COMMAND, 3, 0);
  PostMessage(win, WM_COMMAND, 4, 0);
  // Only the sent message has run; the three posted ones wait for a pump.
  EXPECT_EQ(log, (std::vector<std::string>{"273:3"}));
  EXPECT_FALSE(plat::win::pump_waiting());
  EXPECT_EQ(log, (std::vector<std::string>{"273:3", "273:1", "273:2", "273:4"}));
}

TEST_F(LoopTest, SendNestsInsideAHandler) {
  std::vector<int> order;
  // Returning true ends the handling, with *r as the result of SendMessage; returning false passes
  // the message on. Here 1 sends 2 and 2 sends 3 before either returns, so the negative entries
  // appear in reverse while the calls unwind, and the outermost result is 1.
  plat::win::attach(win, [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
    if (m != WM_USER + 7) return false;
    order.push_back(static_cast<int>(wp));
    if (wp < 3) SendMessage(h, WM_USER + 7, wp + 1, 0);
    order.push_back(-static_cast<int>(wp));
    *r = static_cast<LRESULT>(wp);
    return true;
  });
  EXPECT_EQ(SendMessage(win, WM_USER + 7, 1, 0), 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -3, -2, -1}));
}

TEST_F(LoopTest, QuitEndsTheLoopWithItsCodeAfterEarlierMessages) {
  PostMessage(win, WM_COMMAND, 5, 0);
  // The quit is posted second and must not overtake the command that is already queued.
  PostQuitMessage(7);
  EXPECT_EQ(plat::win::run_loop(), 7);
  EXPECT_EQ(log, (std::vector<std::string>{"273:5"}));
}

TEST_F(LoopTest, PumpWaitingReportsQuitAndLeavesItForTheMainLoop) {
  PostQuitMessage(3);
  // True means that a quit is waiting. It has to stay pending, since run_loop takes its exit code,
  // 3, from it.
  EXPECT_TRUE(plat::win::pump_waiting());
  EXPECT_EQ(plat::win::run_loop(), 3);
}

TEST_F(LoopTest, PreTranslationHookSeesAndCanConsumeEveryQueuedMessage) {
  std::vector<WPARAM> seen;
  // A hook that returns true stops the message before dispatch. Both commands are seen, but 2
  // never reaches the window procedure, so only "273:1" is logged.
  auto id = plat::win::add_pretranslate([&](MSG& m) {
    if (m.message != WM_COMMAND) return false;
    seen.push_back(m.wParam);
    return m.wParam == 2;  // consumed
  });
  PostMessage(win, WM_COMMAND, 1, 0);
  PostMessage(win, WM_COMMAND, 2, 0);
  plat::win::pump_waiting();
  // The hook holds a reference to a local vector, so it must be gone before the test returns.
  plat::win::remove_pretranslate(id);
  EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(log, (std::vector<std::string>{"273:1"}));
}

TEST_F(LoopTest, IdleRunsOnceWhenTheQueueEmptiesThenTheLoopWaitsForTheClock) {
  int idle = 0;
  auto id = plat::win::add_idle([&](long) { ++idle; });
  // A clock event posts the quit: the loop must run idle once, then wait for it.
  plat::clk::schedule_in(5'000'000, [] { PostQuitMessage(0); });
  PostMessage(win, WM_COMMAND, 1, 0);
  EXPECT_EQ(plat::win::run_loop(), 0);
  plat::win::remove_idle(id);
  EXPECT_EQ(idle, 1);
  // The clock has reached the event's time, which shows that the loop waited for the event instead
  // of returning once the queue was empty.
  EXPECT_GE(plat::clk::peek_us(), 5'000'000u);
}

TEST_F(LoopTest, TimerTicksCoalesceWhileNobodyTakesThem) {
  ASSERT_NE(SetTimer(win, 12, 1000, nullptr), 0u);
  // The timer period is in milliseconds and the clock in microseconds. Ticks fall due at 1 to 5
  // seconds, yet a single WM_TIMER is delivered for all of them.
  plat::clk::advance_us(5'500'000);  // five periods pass while a handler blocks
  plat::win::pump_waiting();
  EXPECT_EQ(log, (std::vector<std::string>{"275:12"}));
  // The clock goes from 5.5 to 6.5 seconds and passes one more tick, so the log grows by one.
  plat::clk::advance_us(1'000'000);
  plat::win::pump_waiting();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(KillTimer(win, 12));
  plat::clk::advance_us(3'000'000);
  plat::win::pump_waiting();
  EXPECT_EQ(log.size(), 2u);
  // The first KillTimer removed the timer, so a second one finds nothing and reports failure.
  EXPECT_FALSE(KillTimer(win, 12));
}

TEST_F(LoopTest, KillingATimerDropsItsPendingTick) {
  SetTimer(win, 1, 100, nullptr);
  // The tick at 100 ms is due but not yet delivered when the timer is killed.
  plat::clk::advance_us(150'000);
  KillTimer(win, 1);
  plat::win::pump_waiting();
  EXPECT_TRUE(log.empty());
}

TEST_F(LoopTest, PostedMessagesComeBeforeTimerTicks) {
  SetTimer(win, 1, 100, nullptr);
  plat::clk::advance_us(100'000);
  // Posted after the tick fell due, and still delivered before it.
  PostMessage(win, WM_COMMAND, 9, 0);
  plat::win::pump_waiting();
  EXPECT_EQ(log, (std::vector<std::string>{"273:9", "275:1"}));
  KillTimer(win, 1);
}

TEST_F(LoopTest, RegisteredMessagesAreStableAndCaseInsensitive) {
  UINT a = RegisterWindowMessage("wm_tv_notify");
  EXPECT_GE(a, 0xC000u);
  // The same name in another case gives the same number, while a different name gives a different
  // one.
  EXPECT_EQ(RegisterWindowMessage("WM_TV_NOTIFY"), a);
  EXPECT_NE(RegisterWindowMessage("other"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(LoopTest, SubclassFallsThroughAndDetachLeavesTheWindowAlive) {
  int seen = 0;
  auto id = plat::win::attach(win, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
    if (m != WM_COMMAND) return false;
    ++seen;
    // wParam 100 is answered here with 42 and stays out of the log; 101 is counted but goes on to
    // logging_proc.
    if (wp == 100) {
      *r = 42;
      return true;
    }
    return false;  // falls through to the window's own procedure
  });
  EXPECT_EQ(SendMessage(win, WM_COMMAND, 100, 0), 42);
  SendMessage(win, WM_COMMAND, 101, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"273:101"}));
  plat::win::detach(id);
  SendMessage(win, WM_COMMAND, 100, 0);
  // The third send came after the detach, so the count stays at two and that message reaches the
  // log instead.
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(IsWindow(win));
  EXPECT_EQ(log.back(), "273:100");
}

TEST_F(LoopTest, ProcedureSubclassingWithCallWindowProc) {
  // Both are static because a lambda that captures nothing is needed for the conversion to a
  // WNDPROC. The counter is reset below since statics keep their values if the test is repeated.
  static WNDPROC old = nullptr;
  static int hits = 0;
  hits = 0;
  // SetWindowLongPtr returns the procedure it replaces, and CallWindowProc needs that to pass
  // messages on; the log entry shows that the chain works.
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      win, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_COMMAND) ++hits;
        return CallWindowProc(old, h, m, wp, lp);
      })));
  SendMessage(win, WM_COMMAND, 1, 0);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(log.size(), 1u);
  SetWindowLongPtr(win, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(old));
}

TEST_F(LoopTest, HandlerMayDetachItselfWhileRunning) {
  // Declared ahead of the lambda, which captures it by reference, because the id is known only
  // after attach returns.
  plat::win::AttachId id = 0;
  id = plat::win::attach(win, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    // The handler is removed during its own call and still returns false, so this command and the
    // next both reach the log.
    if (m == WM_COMMAND) plat::win::detach(id);
    return false;
  });
  SendMessage(win, WM_COMMAND, 1, 0);
  SendMessage(win, WM_COMMAND, 2, 0);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(LoopTest, WindowStateTextParentsAndFocus) {
  char buf[8];
  SetWindowText(win, "A long title");
  // Eight bytes hold seven characters and the terminator, so the text is cut, while
  // GetWindowTextLength still reports all 12.
  EXPECT_EQ(GetWindowText(win, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "A long ");
  EXPECT_EQ(GetWindowTextLength(win), 12);

  // For a child window the menu argument carries the control id, here 7, which GetDlgItem looks
  // up.
  HWND child = CreateWindow("LoopTestClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, win,
                            reinterpret_cast<HMENU>(7), nullptr, nullptr);
  EXPECT_EQ(GetParent(child), win);
  EXPECT_EQ(GetDlgItem(win, 7), child);
  EXPECT_EQ(GetWindow(win, GW_CHILD), child);
  EXPECT_FALSE(IsWindowVisible(child));  // the parent is hidden
  ShowWindow(win, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(IsZoomed(win));
  EXPECT_EQ(GetActiveWindow(), win);
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  EnableWindow(child, FALSE);  // the focus leaves a disabled control for its parent
  EXPECT_EQ(GetFocus(), win);
  ShowWindow(win, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(win));
  // Destroying the parent takes the child with it, and posting to the dead handle then fails.
  DestroyWindow(win);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(win));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_FALSE(PostMessage(win, WM_COMMAND, 1, 0));
}

TEST_F(LoopTest, DestroySendsDestroyToParentThenChildren) {
  std::vector<std::string> order;
  HWND child = CreateWindow("LoopTestClass", "", WS_CHILD, 0, 0, 10, 10, win, nullptr, nullptr, nullptr);
  // Each handler keeps its own copy of h to tell which window it serves, while the order vector is
  // shared by reference.
  for (HWND h : {win, child})
    plat::win::attach(h, [&, h](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == WM_DESTROY) order.push_back(h == win ? "parent" : "child");
      return false;
    });
  DestroyWindow(win);
  EXPECT_EQ(order, (std::vector<std::string>{"parent", "child"}));
}

TEST_F(LoopTest, FindWindowInTheProcessByClassAndTitle) {
  // Class names match without regard to case, and a null argument matches any class or title. When
  // both are given, both must match.
  EXPECT_EQ(FindWindow("looptestclass", "Loop Test"), win);
  EXPECT_EQ(FindWindow("LoopTestClass", nullptr), win);
  EXPECT_EQ(FindWindow(nullptr, "Loop Test"), win);
  EXPECT_EQ(FindWindow("LoopTestClass", "Other"), nullptr);
}

}  // namespace
