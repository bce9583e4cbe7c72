// Dialogs, menus and accelerators from a module's compiled resources.
#include "winres_fixture.h"

namespace {

using wintest::ok_proc;
using ResourceWindowTest = wintest::WinResTest;

TEST_F(ResourceWindowTest, DialogByNumberFromTheModule) {
  ui.on_dialog([](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Fault Log Entry");
    d.type(7001, "psn123");
    EXPECT_EQ(d.text(7001), "PSN123");
    d.click(7002);
    EXPECT_EQ(d.checked(7002), 1u);
    d.key(7001, VK_RETURN);
  });
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(100), nullptr, ok_proc, 0), IDOK);
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(101), nullptr, ok_proc, 0), -1);  // no such template
}

TEST_F(ResourceWindowTest, MenuAndAcceleratorsFromTheModule) {
  frame_class("ResFrame");
  HMENU menu = LoadMenu(module, MAKEINTRESOURCE(200));
  ASSERT_NE(menu, nullptr);
  HWND frame = CreateWindow("ResFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, menu, nullptr, nullptr);
  std::vector<UINT> commands;
  plat::win::attach(frame, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_COMMAND) commands.push_back(command_id(wp));
    return false;
  });
  EXPECT_TRUE(vtest::choose_menu(frame, 0xE001));
  EXPECT_FALSE(vtest::choose_menu(frame, 0xE00B));
  plat::win::set_frame_accelerators(frame, LoadAccelerators(module, MAKEINTRESOURCE(300)));
  ShowWindow(frame, SW_SHOW);
  plat::win::post_key(frame, VK_F5);
  plat::win::pump_waiting();
  EXPECT_EQ(commands, (std::vector<UINT>{0xE001, 0xE001}));
  DestroyWindow(frame);
}

}  // namespace
