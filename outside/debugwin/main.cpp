// The debug window: a top-level window of class "WinVardo Debug Window"
// whose first child, a list, shows every text it receives (WM_USER+1 with the
// text in lParam), one line each. Other processes find it by its class.
//
//   debugwin [--ready] [--print]
//     --ready  writes "ready" to standard output once the window can be found
//     --print  writes the received lines to standard output when it closes
#include <plat/window.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kListId = 1;

LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_SIZE:
      if (HWND list = GetDlgItem(h, kListId)) MoveWindow(list, 0, 0, LOWORD(static_cast<DWORD>(lp)), HIWORD(static_cast<DWORD>(lp)), TRUE);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  bool ready = false, print = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--ready")) ready = true;
    if (!std::strcmp(argv[i], "--print")) print = true;
  }
  WNDCLASS wc{};
  wc.style = CS_PUBLISHED;
  wc.lpfnWndProc = frame_proc;
  wc.lpszClassName = "WinVardo Debug Window";
  wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
  if (!RegisterClass(&wc)) return 1;
  HWND frame = CreateWindow("WinVardo Debug Window", "WinVardo Debug Window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, 600, 400, nullptr, nullptr, nullptr, nullptr);
  if (!frame) return 1;
  RECT rc;
  GetClientRect(frame, &rc);
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, rc.right, rc.bottom, frame,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kListId)), nullptr, nullptr);
  std::vector<std::string> lines;
  // A received text becomes the last line, which is kept in view; the send
  // answers non-zero so that the sender knows it arrived.
  plat::win::attach(list, [&](HWND l, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_USER + 1) return false;
    std::string text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    lines.push_back(text);
    LRESULT at = SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(l, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    *r = at >= 0 ? 1 : 0;
    return true;
  });
  ShowWindow(frame, SW_SHOWNORMAL);
  if (ready) {
    std::puts("ready");
    std::fflush(stdout);
  }
  int code = plat::win::run_loop();
  if (print) {
    for (auto& l : lines) std::printf("%s\n", l.c_str());
    std::fflush(stdout);
  }
  return code;
}
