// Arbitrary bytes as another process's request to one of our published
// windows: the request is read, checked and answered without crashing,
// reading past what was sent or waiting for more than came. When the first
// byte is odd, the request's window handle (bytes 8-15 of the request that
// follows) is replaced by a real window's, so that the messages reach it.
#include "../src/internal.h"

#include <plat/window.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

HWND target_window() {
  static HWND h = nullptr;
  if (h && IsWindow(h)) return h;
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "FuzzTarget";
    return RegisterClass(&wc) != 0;
  }();
  if (!registered) return nullptr;
  h = CreateWindow("FuzzTarget", "target", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  if (h) CreateWindow("LISTBOX", "", WS_CHILD, 0, 0, 50, 50, h, nullptr, nullptr, nullptr);
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  HWND h = target_window();
  if (!h) return 0;
  std::vector<std::uint8_t> request(data + 1, data + size);
  if ((data[0] & 1) && request.size() >= 16) {
    const std::uint64_t handle = reinterpret_cast<std::uintptr_t>(h);
    std::memcpy(request.data() + 8, &handle, sizeof handle);
  }
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  std::size_t done = 0;
  while (done < request.size()) {
    const ssize_t n = ::send(fds[1], request.data() + done, request.size() - done, MSG_NOSIGNAL);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::shutdown(fds[1], SHUT_WR);  // nothing more comes: a short request must not wait
  plat::win::detail::serve_connection(fds[0]);
  ::close(fds[0]);
  ::close(fds[1]);
  // What the message loop does between requests: the widgets of windows a
  // request destroyed (WM_CLOSE) and the host's posted events are freed only
  // there, and without it they pile up with every input.
  plat::win::detail::qt_pump();
  return 0;
}
