// A signal that ends the program (SIGTERM for the station; SIGUSR2 here, so
// that nothing else of the test run takes it) ends the message loop at its
// next pass, also while a modal dialog runs or work runs between passes.
#include <plat/clock.h>
#include <plat/resource.h>
#include <plat/window.h>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

const plat::res::DialogItem kItems[] = {
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 60, 50, 50, 14},
};
const plat::res::Dialog kDialog{{-1, "QUIT"}, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 170, 70,
                                "Reading", "MS Sans Serif", 8, nullptr, nullptr, kItems, 1};

INT_PTR dialog_proc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

class QuitOnSignal : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plat::win::quit_on_signal(SIGUSR2)); }
  void TearDown() override {
    plat::win::set_modal_hook(nullptr);
    signal(SIGUSR2, SIG_DFL);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The main loop's next pass: false with the quit code once WM_QUIT came.
  static bool next_pass(int* code) { return plat::win::pump_one(true, code); }
};

TEST_F(QuitOnSignal, TheLoopEndsWithTheSignalsCode) {
  struct Case {
    const char* name;
    bool in_modal_dialog;  // the signal comes while a dialog runs modally
    bool during_work;      // between two passes, while the clock is read
  };
  const Case cases[] = {
      {"waiting_main_loop", false, false},
      {"modal_dialog", true, false},
      {"work_between_passes", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.in_modal_dialog) {
      plat::win::set_modal_hook([](HWND) { ASSERT_EQ(raise(SIGUSR2), 0); });
      EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kDialog, nullptr, dialog_proc, 0), IDCANCEL);
      plat::win::set_modal_hook(nullptr);
    } else {
      ASSERT_EQ(raise(SIGUSR2), 0);  // handled: the process goes on
      if (c.during_work) plat::clk::wait_us(1000);
    }
    int code = 0;
    EXPECT_FALSE(next_pass(&code));
    EXPECT_EQ(code, 128 + SIGUSR2);
  }
}

}  // namespace
