// Dialogs, menus and accelerators from a module's compiled resources.
#include <plat/module.h>
#include <plat/path.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

namespace {

// Ends the dialog with the command's own id, so the modal call returns IDOK or IDCANCEL. TRUE for
// WM_INITDIALOG leaves the first focus to the dialog manager.
INT_PTR entry_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_COMMAND && (command_id(wp) == IDOK || command_id(wp) == IDCANCEL)) {
    EndDialog(h, command_id(wp));
    return TRUE;
  }
  return m == WM_INITDIALOG;
}

LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

class ResourceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before LoadLibrary, which gets a bare file name and no directory.
    plat::path::set_program_dir(VARDO_TEST_MODULE_DIR);
    module = LoadLibrary("TESTWINRES.DLL");
    ASSERT_FALSE(IsLoadError(module));
  }
  void TearDown() override {
    FreeLibrary(module);
    plat::path::set_program_dir("");
  }
  vtest::Station station;
  vtest::VirtualTime vt;
  vtest::Ui ui;
  HINSTANCE module = nullptr;
};

TEST_F(ResourceWindowTest, DialogByNumberFromTheModule) {
  // Registered first, because DialogBoxParam returns only once the dialog has ended; the last
  // step, Return in field 7001, ends it with IDOK.
  ui.on_dialog([](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Fault Log Entry");
    d.type(7001, "psn123");
    EXPECT_EQ(d.text(7001), "PSN123");
    d.click(7002);
    EXPECT_EQ(d.checked(7002), 1u);
    d.key(7001, VK_RETURN);
  });
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(100), nullptr, entry_proc, 0), IDOK);
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(101), nullptr, entry_proc, 0), -1);  // no such template
}

TEST_F(ResourceWindowTest, MenuAndAcceleratorsFromTheModule) {
  // A window class outlives the test, so a repeated run in the same process must not register
  // ResFrame again.
  static bool once = false;
  if (!once) {
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = "ResFrame";
    RegisterClass(&wc);
    once = true;
  }
  HMENU menu = LoadMenu(module, MAKEINTRESOURCE(200));
  ASSERT_NE(menu, nullptr);
  HWND frame = CreateWindow("ResFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, menu, nullptr, nullptr);
  std::vector<UINT> commands;
  plat::win::attach(frame, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_COMMAND) commands.push_back(command_id(wp));
    return false;
  });
  EXPECT_TRUE(vtest::choose_menu(frame, 0xE001));
  // A refused choice must send nothing either: the final list has no 0xE00B.
  EXPECT_FALSE(vtest::choose_menu(frame, 0xE00B));
  plat::win::set_frame_accelerators(frame, LoadAccelerators(module, MAKEINTRESOURCE(300)));
  ShowWindow(frame, SW_SHOW);
  plat::win::post_key(frame, VK_F5);
  // The key is only posted, so its command arrives while the waiting messages are pumped. The list
  // then holds 0xE001 twice, first from the menu, then from F5.
  plat::win::pump_waiting();
  EXPECT_EQ(commands, (std::vector<UINT>{0xE001, 0xE001}));
  DestroyWindow(frame);
}

}  // namespace
