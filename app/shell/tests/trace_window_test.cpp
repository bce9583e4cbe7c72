// The trace reaches the debug window's first child.
#include <app/trace.h>

#include <gtest/gtest.h>
#include <plat/window.h>

#include <string>
#include <vector>

namespace {

// A window procedure is a plain function and cannot capture the test's local vector, so it reaches
// it through this pointer. While it is null, child_proc passes the message on to DefWindowProc.
std::vector<std::string>* g_lines = nullptr;

LRESULT child_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1 && g_lines) {
    // lParam carries the text as a pointer; the string made here keeps its own copy.
    g_lines->emplace_back(reinterpret_cast<const char*>(l));
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(TraceWindow, LinesGoToTheFirstChildOfTheDebugWindow) {
  std::vector<std::string> lines;
  g_lines = &lines;
  app::trace::reset_target();
  WNDCLASS top{};
  top.lpfnWndProc = DefWindowProc;
  top.lpszClassName = "WinVardo Debug Window";
  RegisterClass(&top);
  WNDCLASS list{};
  list.lpfnWndProc = child_proc;
  list.lpszClassName = "TraceTestList";
  RegisterClass(&list);
  HWND window = CreateWindow("WinVardo Debug Window", "Debug", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                             nullptr, nullptr, nullptr);
  CreateWindow("TraceTestList", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
  // The result counts the newline: 14 characters and 1 make 15. The child receives the text
  // without it, after an empty first line.
  EXPECT_EQ(DebugTrace("InitMainWindow\n"), 15);
  EXPECT_EQ(lines, (std::vector<std::string>{"", "InitMainWindow"}));
  DestroyWindow(window);
  lines.clear();
  DebugTrace("gone");
  EXPECT_TRUE(lines.empty());
  // Cleared before the local vector it points to goes out of scope.
  g_lines = nullptr;
  app::trace::silence();
}

}  // namespace
