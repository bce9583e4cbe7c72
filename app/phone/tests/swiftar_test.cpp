// The number-programming module: loaded per command, bound by its ordinals 3
// to 6, and the stand-in's conversation with the station while it runs.
#include "phone_env.h"

#include <app/swiftar_module.h>

#include <vtest/ui.h>

namespace {

using phonetest::PhoneEnv;

class SwiftarTest : public PhoneEnv {};

// PhoneEnv does not link SWIFTAR.so by itself, so the program directory has no such module here.
// The empty log shows that the run after the failed binding reached nothing.
TEST_F(SwiftarTest, MissingModuleIsNeitherBoundNorCalled) {
  C_SwiftarModule module;
  EXPECT_EQ(module.Bind(), 0);
  EXPECT_TRUE(Traced(" FAIL File Not Found"));
  module.RunWithoutPhone(nullptr, "EN");  // does nothing
  EXPECT_EQ(station_.read("SWIFTAR.LOG"), "");
}

TEST_F(SwiftarTest, AMissingOrdinalFailsTheBinding) {
  // A module with ordinals 3, 4 and 6 but not 5.
  Copy("PhoneTestPairFn.so", "SWIFTAR.so");
  // The copy's file stem is SWIFTAR, so it reads this section. SETUIWINDOW is its ordinal 5, and
  // taking its address leaves 3, 4 and 6 to be found.
  Script("SWIFTAR", "Missing", "SETUIWINDOW");
  C_SwiftarModule module;
  EXPECT_EQ(module.Bind(), 0);
  EXPECT_FALSE(module.IsBound());
  EXPECT_TRUE(Traced("Assertion failed: result == true, file SWIFTIF, line 236"));
}

TEST_F(SwiftarTest, StandInAsksThePhoneTypeAndOffersHelp) {
  Link("SWIFTAR.so");
  auto module = std::make_unique<C_SwiftarModule>();
  ASSERT_EQ(module->Bind(), 1);
  // A second call on a bound module reports success again.
  EXPECT_EQ(module->Bind(), 1) << "bound before";
  EXPECT_TRUE(Traced("SWIFTAR Functions OK"));

  // The station's side: 0xE052 answers with the phone type through ordinal 4;
  // 0xE805 comes through the loop's pre-translation.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "SwiftarTestFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindow("SwiftarTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  int scans = 0;
  // Runs while RunWithPhone is still on the stack: the module asks, and the answer goes back into
  // it through SetPhoneType before the command returns.
  const auto attached = plat::win::attach(frame, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_COMMAND || command_id(w) != 0xE052) return false;
    ++scans;
    module->SetPhoneType("RTA-5");
    *r = 0;
    return true;
  });
  std::vector<LPARAM> help;
  const auto hook = plat::win::add_pretranslate([&](MSG& msg) {
    if (msg.message != WM_COMMAND || command_id(msg.wParam) != 0xE805) return false;
    help.push_back(msg.lParam);
    // True consumes the message, so the help request is counted here and not dispatched to a
    // window.
    return true;
  });
  vtest::Ui ui;
  ui.answer_box(IDOK);
  module->RunWithPhone(frame, "EN", resources_, resources_);
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(help.size(), 1u);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(ui.boxes()[0].text.find("Phone type: RTA-5"), std::string::npos) << ui.boxes()[0].text;
  EXPECT_EQ(station_.read("SWIFTAR.LOG"),
            "PHONE EN resources functionality\nPHONETYPE RTA-5\nSCANNED RTA-5\n");

  // One answer for each of the two runs below; with the box of the first run, three are recorded
  // in all.
  ui.answer_box(IDOK);
  ui.answer_box(IDOK);
  module->RunWithoutPhone(frame, "FR");
  module->Configure(frame, "FR", resources_);
  EXPECT_EQ(ui.boxes().size(), 3u);
  module.reset();
  // The hook and the window handler hold references to locals of this test, so both are removed
  // before it ends.
  plat::win::remove_pretranslate(hook);
  plat::win::detach(attached);
  DestroyWindow(frame);
}

}  // namespace
