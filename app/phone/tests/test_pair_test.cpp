// The test pair as the station meets it: CREATEUIHANDLER attaches to the host
// window, hands its window object to its functionality library and, with a
// phone present, runs the phone initialisation inside the call, telling the
// main frame of its status (0xE017) and of its menu (0xE015) synchronously.
#include "phone_env.h"

namespace {

using phonetest::PhoneEnv;
using Log = std::vector<std::string>;

// The frame records each command at the moment it arrives, asking the pair for its status text or
// menu just then, so the tests see what the station would see in the middle of the creation.
class TestPairTest : public PhoneEnv {
 protected:
  TestPairTest() {
    Product("RTA-5", "KP31X", "KP31X");
    ProvideFn("KP31X");
    ProvideUi("KP31XEN");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TestPairHost";
    RegisterClass(&wc);
    frame_ = CreateWindow("TestPairHost", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                          nullptr);
    host_ = CreateWindow("TestPairHost", "UIWindow", WS_CHILD, 0, 0, 10, 10, frame_, nullptr, nullptr, nullptr);
    // Uses pair_ without a check, so a test must store the loaded pair there before anything makes
    // the library send to the frame.
    attached_ = plat::win::attach(frame_, [this](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
      if (m != WM_COMMAND) return false;
      char text[128] = {};
      // GETSTATUSMESSAGE puts its zero at the last position of the length given, here index 126,
      // so a longer status is cut.
      if (command_id(w) == 0xE017) pair_->Procs().GETSTATUSMESSAGE(text, sizeof text - 1);
      if (command_id(w) == 0xE015) std::snprintf(text, sizeof text, "menu %u", pair_->GetMenuId());
      frame_saw_.push_back(std::to_string(command_id(w)) + " " + text);
      *r = 0;
      return true;
    });
  }
  ~TestPairTest() override {
    // The pair goes first, while the host window its user-interface library is attached to still
    // exists.
    pair_.reset();
    plat::win::detach(attached_);
    DestroyWindow(frame_);
  }

  HWND frame_ = nullptr, host_ = nullptr;
  plat::win::AttachId attached_ = 0;
  std::unique_ptr<C_PhoneInterface> pair_;
  std::vector<std::string> frame_saw_;
};

TEST_F(TestPairTest, CreationRunsThePhoneInitialisationInsideTheCall) {
  pair_ = std::make_unique<C_PhoneInterface>("RTA-5", "EN", resources_);
  ASSERT_TRUE(pair_->IsLoaded());
  // The menu id the library has from its load; the initialisation below changes it to 5.
  EXPECT_EQ(pair_->GetMenuId(), 2);
  void* fn = pair_->Procs().CREATEFNHANDLER(frame_, nullptr);
  ASSERT_NE(fn, nullptr);
  void* ui = pair_->Procs().CREATEUIHANDLER(frame_, host_);
  ASSERT_NE(ui, nullptr);
  // The ids are in decimal: 57367 is 0xE017 and 57365 is 0xE015. The first status is seen before
  // the description replaces it, which proves that the commands are sent and not posted.
  EXPECT_EQ(frame_saw_, (Log{"57367 Initialising the phone...", "57367 KP31XEN User Interface DLL\nVersion 01.00",
                             "57365 menu 5"}));
  // Lies in the range 0xB000 to 0xCFFF that the library's window takes, and is logged in
  // hexadecimal as "COMMAND B123".
  SendMessage(host_, WM_COMMAND, 0xB123, 0);
  pair_.reset();
  SendMessage(host_, WM_COMMAND, 0xB124, 0);  // detached: nobody takes it
  EXPECT_EQ(PairLog(), (Log{"KP31X LOAD", "KP31XEN LOAD", "KP31X CREATEFNHANDLER", "KP31XEN CREATEUIHANDLER",
                            "KP31X SETUIWINDOW", "KP31XEN PHONE INIT", "KP31XEN COMMAND B123",
                            "KP31XEN DESTROYUIHANDLER", "KP31X DESTROYFNHANDLER", "KP31XEN FREE", "KP31X FREE"}));
}

TEST_F(TestPairTest, WithoutAPhoneNothingIsSentAndAFailedCreationAnswersNull) {
  Script("UI", "PhonePresent", "0");
  pair_ = std::make_unique<C_PhoneInterface>("RTA-5", "EN", resources_);
  ASSERT_NE(pair_->Procs().CREATEUIHANDLER(frame_, host_), nullptr);
  EXPECT_TRUE(frame_saw_.empty());
  EXPECT_EQ(pair_->GetMenuId(), 2);
  // Takes effect without a new load, because the library reads its script at each call.
  Script("FN", "Create", "0");
  EXPECT_EQ(pair_->Procs().CREATEFNHANDLER(frame_, nullptr), nullptr);
}

}  // namespace
