// Frames: menus with their popups, accelerators, the status bar, and the demo
// program's screenshot.
#include <plat/resource.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Drives a frame window through its menu, keyboard and status bar, and runs the demo as a child
// process. In the fixture's tests frame_proc writes menu commands and popup openings as text into
// the vector that g_seen points to, and the tests compare that log with the sequence they expect,
// so a command that should have been held back shows as an extra entry. The Demo tests don't use
// the fixture: they spawn the program, wait for its exit and then inspect the files it left.
extern char** environ;

namespace {

const plat::res::MenuItem kPhone[] = {
    {"&Scan\tF5", 0xE001, 0, nullptr, 0},
    {"&Local mode", 0xE021, plat::res::kMenuGrayed, nullptr, 0},
};
const plat::res::MenuItem kBar[] = {{"&Phone", 0, plat::res::kMenuPopup, kPhone, 2}};
const plat::res::Menu kMenu{{1, nullptr}, kBar, 1};
const plat::res::MenuItem kOther[] = {{"&Other", 0x9000, 0, nullptr, 0}};
const plat::res::Menu kOtherMenu{{2, nullptr}, kOther, 1};
// F5 leads to 0xE020, which no menu item carries, so no item's state can hold it back. Shift+F5
// leads to 0xE021, the item that starts grayed.
const plat::res::Accel kKeys[] = {
    {plat::res::kAccelVirtKey, VK_F5, 0xE020},
    {plat::res::kAccelVirtKey | plat::res::kAccelShift, VK_F5, 0xE021},
};
const plat::res::AccelTable kAccel{{1, nullptr}, kKeys, 2};

// Points at the running fixture's `seen`, because a plain window procedure cannot reach the test
// object. It is null outside a fixture test, and frame_proc then records nothing.
std::vector<std::string>* g_seen = nullptr;

// The command code tells the source: 0 for a menu choice, 1 for an accelerator. For a popup the
// low word of lp is its position in the bar, so the only popup here logs "popup 0".
LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (g_seen && m == WM_COMMAND)
    g_seen->push_back("command " + std::to_string(command_id(wp)) + "/" + std::to_string(command_code(wp)));
  if (g_seen && m == WM_INITMENUPOPUP) g_seen->push_back("popup " + std::to_string(LOWORD(static_cast<DWORD>(lp))));
  return DefWindowProc(h, m, wp, lp);
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = &seen;
    // A window class stays registered while the process lives, but SetUp runs for each test, so
    // just the first run registers it.
    static bool once = false;
    if (!once) {
      WNDCLASS wc{};
      wc.lpfnWndProc = frame_proc;
      wc.lpszClassName = "FrameTestClass";
      RegisterClass(&wc);
      once = true;
    }
    frame = CreateWindow("FrameTestClass", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                         LoadMenuIndirect(&kMenu), nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
  }
  void TearDown() override {
    DestroyWindow(frame);
    g_seen = nullptr;
  }
  vtest::VirtualTime vt;
  vtest::Ui ui;
  std::vector<std::string> seen;
  HWND frame = nullptr;
};

TEST_F(FrameTest, ChoosingAMenuItemOpensItsPopupThenSendsTheCommand) {
  EXPECT_TRUE(vtest::choose_menu(frame, 0xE001));
  EXPECT_EQ(seen, (std::vector<std::string>{"popup 0", "command 57345/0"}));
  seen.clear();
  EXPECT_FALSE(vtest::choose_menu(frame, 0xE021));  // grayed
  EnableMenuItem(GetMenu(frame), 0xE021, MF_BYCOMMAND | MF_ENABLED);
  CheckMenuItem(GetMenu(frame), 0xE021, MF_BYCOMMAND | MF_CHECKED);
  // MF_ENABLED is 0, so equality with MF_CHECKED alone also proves that the grayed bit is gone.
  EXPECT_EQ(GetMenuState(GetMenu(frame), 0xE021, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  EXPECT_TRUE(vtest::choose_menu(frame, 0xE021));
  EXPECT_EQ(seen.back(), "command 57377/0");
}

TEST_F(FrameTest, ReplacingTheMenuAtRunTime) {
  // SetMenu does not free the menu it replaces, and GetMenu returns the new one afterwards, so the
  // old handle has to be fetched first.
  HMENU old = GetMenu(frame);
  SetMenu(frame, LoadMenuIndirect(&kOtherMenu));
  DestroyMenu(old);
  EXPECT_FALSE(vtest::choose_menu(frame, 0xE001));
  EXPECT_TRUE(vtest::choose_menu(frame, 0x9000));
  char text[32];
  GetMenuString(GetMenu(frame), 0x9000, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Other");
}

TEST_F(FrameTest, AcceleratorsOfTheFrameTurnKeysIntoCommands) {
  plat::win::set_frame_accelerators(frame, LoadAcceleratorsIndirect(&kAccel));
  SetFocus(frame);
  plat::win::post_key(frame, VK_F5);
  plat::win::post_key(frame, VK_F5, true);
  plat::win::pump_waiting();
  EXPECT_EQ(seen, (std::vector<std::string>{"command 57376/1"}));  // Shift+F5's item is grayed
  EnableMenuItem(GetMenu(frame), 0xE021, MF_BYCOMMAND | MF_ENABLED);
  plat::win::post_key(frame, VK_F5, true);
  plat::win::pump_waiting();
  EXPECT_EQ(seen.back(), "command 57377/1");
}

TEST_F(FrameTest, StatusBarGadgetsAndLockState) {
  HWND sb = plat::win::create_status_bar(frame, {50}, {10});
  plat::win::set_status_text(sb, 0, "Ready");
  plat::win::set_status_text(sb, 1, "No User");
  EXPECT_EQ(plat::win::status_text(sb, 0), "Ready");
  EXPECT_EQ(plat::win::status_text(sb, 1), "No User");
  // The low bit of GetKeyState is the toggle state. It is compared with its value before the key,
  // since the lock may start on or off.
  bool caps = GetKeyState(VK_CAPITAL) & 1;
  plat::win::post_key(frame, VK_CAPITAL);
  plat::win::pump_waiting();
  EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1) != 0, !caps);
}

TEST(Demo, ScreenshotsOfTheFrameAndItsDialog) {
  vtest::TempDir dir;
  std::string program = VARDO_WINDEMO;
  char* argv[] = {program.data(), const_cast<char*>("--screenshot"), const_cast<char*>(dir.path().c_str()), nullptr};
  pid_t pid = -1;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const char* f : {"frame.png", "dialog.png"})
    EXPECT_GT(std::filesystem::file_size(dir.path() + "/" + f), 1000u) << f;
}

// A program started without a runtime directory in its environment starts
// without a warning about it.
TEST(Demo, StartsQuietlyWithoutARuntimeDirectory) {
  vtest::TempDir dir;
  std::string program = VARDO_WINDEMO;
  char* argv[] = {program.data(), const_cast<char*>("--screenshot"), const_cast<char*>(dir.path().c_str()), nullptr};
  std::vector<std::string> vars;
  // Both names with their equals sign are 16 characters long. The platform variable is dropped
  // too, so that the value appended below is the only one.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
      vars.emplace_back(*e);
  vars.emplace_back("QT_QPA_PLATFORM=offscreen");
  // The pointers are taken only once `vars` is complete: a later emplace_back could move the
  // strings and leave them dangling. The list must end in a null pointer.
  std::vector<char*> env;
  for (auto& v : vars) env.push_back(v.data());
  env.push_back(nullptr);
  const std::string errors = dir.path() + "/stderr.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("XDG_RUNTIME_DIR"), std::string::npos) << text;
  EXPECT_EQ(text.find("runtime directory"), std::string::npos) << text;
}

}  // namespace
