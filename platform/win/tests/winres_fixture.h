// Tests with the window layer's test module of resources (TestWinRes.so):
// its dialogs, menu, accelerators and icon.
#pragma once

#include <plat/module.h>
#include <plat/path.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

namespace wintest {

// Ends the dialog with OK or Cancel.
inline INT_PTR ok_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_COMMAND && (command_id(wp) == IDOK || command_id(wp) == IDCANCEL)) {
    EndDialog(h, command_id(wp));
    return TRUE;
  }
  return m == WM_INITDIALOG;
}

inline LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

class WinResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::path::set_program_dir(VARDO_TEST_MODULE_DIR);
    module = LoadLibrary("TESTWINRES.DLL");
    ASSERT_FALSE(IsLoadError(module));
  }
  void TearDown() override {
    FreeLibrary(module);
    plat::path::set_program_dir("");
  }
  // Registers a frame class of the plain frame procedure once per process.
  static void frame_class(const char* name, HICON icon = nullptr) {
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, name, &wc)) return;
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = name;
    wc.hIcon = icon;
    RegisterClass(&wc);
  }
  vtest::Station station;
  vtest::VirtualTime vt;
  vtest::Ui ui;
  HINSTANCE module = nullptr;
};

}  // namespace wintest
