// The main program's trace: one formatted text per call, sent line by line to
// the outside debug window program when one runs.
//
// The target is the first child of the top-level window of class
// "WinVardo Debug Window"; each line goes to it as WM_USER+1 with the text in
// lParam. With no such window a call costs one window lookup and returns -1.
#pragma once

#include <plat/types.h>

#include <functional>

// Formats like printf (at most 259 characters are kept) and sends the lines.
// Returns the length of the formatted text, or -1 when no debug window exists.
int DebugTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

namespace app::trace {

// How the trace reaches its window: finding the target (nullptr: none) and
// sending one line to it (0: the send failed). The default looks the window up
// by its class and sends WM_USER+1; tests put a recorder in its place.
struct Target {
  std::function<HWND()> find;
  std::function<LRESULT(HWND, const char*)> send;
};
void set_target(Target target);
// Back to the debug window program; forgets the cached window.
void reset_target();
// No target at all: every call returns -1 (tests that must not feed a debug
// window another test runs meanwhile).
void silence();

}  // namespace app::trace
