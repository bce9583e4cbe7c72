#include <app/trace.h>

#include <plat/text.h>
#include <plat/window.h>

#include <cstdarg>
#include <cstring>
#include <utility>

namespace app::trace {
namespace {

constexpr int kTraceBuffer = 260;

constexpr UINT kTraceText = WM_USER + 1;

HWND find_debug_window() {
  HWND top = FindWindow("WinVardo Debug Window", nullptr);
  return top ? GetWindow(top, GW_CHILD) : nullptr;
}

// The line is handed over without waiting for the window to show it: the
// answer says nothing but that it arrived, and the line's work comes first.
LRESULT send_line(HWND target, const char* text) {
  return SendNotifyMessage(target, kTraceText, 0, reinterpret_cast<LPARAM>(text));
}

Target& target() {
  static Target t{find_debug_window, send_line};
  return t;
}

// The debug window's child, while one is known.
HWND g_cached = nullptr;

}  // namespace

void set_target(Target t) {
  target() = std::move(t);
  g_cached = nullptr;
}

void reset_target() { set_target(Target{find_debug_window, send_line}); }

void silence() {
  set_target(Target{[] { return HWND(nullptr); }, [](HWND, const char*) { return LRESULT(0); }});
}

namespace {

int vtrace(const char* fmt, std::va_list args) {
  if (!g_cached) {
    // A window newly found gets an empty line first.
    g_cached = target().find();
    if (!g_cached) return -1;
    if (target().send(g_cached, "") == 0) {
      g_cached = nullptr;
      return -1;
    }
  }
  char buffer[kTraceBuffer];
  const int length = plat::text::vformat(buffer, sizeof buffer, fmt, args);
  char* line = buffer;
  char* const end = buffer + length;
  while (line < end) {
    char* newline = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    if (newline) *newline = '\0';
    if (target().send(g_cached, line) == 0) {
      // The window went away or was replaced: look it up again and send this
      // line once more to the new one; the rest of the text is dropped.
      g_cached = target().find();
      if (!g_cached) return -1;
      target().send(g_cached, line);
      break;
    }
    if (!newline) break;
    line = newline + 1;
  }
  return length;
}

}  // namespace
}  // namespace app::trace

int DebugTrace(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  const int n = app::trace::vtrace(fmt, args);
  va_end(args);
  return n;
}
