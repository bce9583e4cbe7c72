// What one more line costs in a list that follows its newest line, as the
// debug window's does (the line added, the list scrolled to it, the window
// drawn), when the list already holds 10, 100, 1000 or 10,000 lines. The
// figure should not grow with the list. Not a test.
//
//   debug_lines_bench [lines measured at each length, default 200]
#include <plat/window.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

double now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void add_line(HWND list, int i) {
  const std::string text = "MainFrame::CmPhoneLoad line " + std::to_string(i);
  const LRESULT at = SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int measured = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BenchLines";
  RegisterClass(&wc);
  HWND frame = CreateWindow("BenchLines", "Lines", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                            nullptr);
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 580, 360, frame, nullptr,
                           nullptr, nullptr);
  ShowWindow(frame, SW_SHOW);
  plat::win::pump_waiting();
  std::printf("One more line in a list that follows its newest line (%d lines measured at each length)\n\n",
              measured);
  std::printf("%12s %14s %16s\n", "lines before", "us per line", "us per line+draw");
  int count = 0;
  for (int length : {10, 100, 1000, 10000}) {
    while (count < length) add_line(list, count++);
    plat::win::pump_waiting();
    double t0 = now_us();
    for (int i = 0; i < measured; ++i) add_line(list, count++);
    const double added = (now_us() - t0) / measured;
    t0 = now_us();
    for (int i = 0; i < measured; ++i) {
      add_line(list, count++);
      plat::win::pump_waiting();
    }
    const double drawn = (now_us() - t0) / measured;
    std::printf("%12d %14.1f %16.1f\n", length, added, drawn);
    // Back to the length the next row starts from.
    while (SendMessage(list, LB_GETCOUNT, 0, 0) > length) SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(length), 0);
    count = length;
  }
  DestroyWindow(frame);
  return 0;
}
