// What one trace line costs the station: with no debug window open, with the
// debug window program running, and with that window held up (stopped, as a
// loaded machine may hold it) so that it takes no lines for a while. For
// comparison, the same line sent to the window's list with SendMessage, which
// waits for the window's answer. The station's line work comes right after a
// trace line, so its cost is what a reply's acknowledgement is late by.
// Not a test.
//
//   trace_cost_bench [lines, default 2000] [lines while held up, default 200]
#include <app/trace.h>
#include <plat/window.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

double now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Figures {
  double mean = 0, worst = 0;
};

template <typename F>
Figures measure(int lines, F&& one) {
  Figures f;
  double total = 0;
  for (int i = 0; i < lines; ++i) {
    const double t0 = now_us();
    one(i);
    const double d = now_us() - t0;
    total += d;
    f.worst = std::max(f.worst, d);
  }
  f.mean = total / lines;
  return f;
}

void row(const char* what, const Figures& f) { std::printf("%-46s %10.1f %10.1f\n", what, f.mean, f.worst); }

pid_t start_debug_window() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string path = std::string(VARDO_BIN_DIR) + "/debugwin";
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--ready"), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  char c;
  while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
  }
  ::close(fds[0]);
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const int held_lines = argc > 2 ? std::max(0, std::atoi(argv[2])) : 200;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  app::trace::reset_target();
  const auto trace = [](int i) { DebugTrace("MainFrame::CmPhoneLoad step %d\n", i); };

  std::printf("One trace line (%d lines, %d while the window is held up)\n\n", lines, held_lines);
  std::printf("%-46s %10s %10s\n", "", "mean us", "worst us");
  row("no debug window", measure(lines, trace));

  const pid_t window = start_debug_window();
  if (window <= 0) {
    std::fprintf(stderr, "debugwin could not be started\n");
    return 1;
  }
  row("debug window running", measure(lines, trace));
  HWND top = FindWindow("WinVardo Debug Window", nullptr);
  HWND list = top ? GetWindow(top, GW_CHILD) : nullptr;
  if (list) {
    row("  the same with SendMessage (waits)", measure(lines, [list](int i) {
          const std::string text = "MainFrame::CmPhoneLoad step " + std::to_string(i);
          SendMessage(list, WM_USER + 1, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }));
  }
  if (held_lines > 0) {
    ::kill(window, SIGSTOP);
    row("debug window held up", measure(held_lines, trace));
    ::kill(window, SIGCONT);
  }
  if (top) SendMessage(top, WM_CLOSE, 0, 0);
  ::waitpid(window, nullptr, 0);
  app::trace::silence();
  return 0;
}
