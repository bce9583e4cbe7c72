// The debug window program receives trace lines sent from another process.
#include <app/trace.h>
#include <plat/window.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string read_line() {
    std::string line;
    char c;
    while (::read(out, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  std::string read_rest() {
    std::string s;
    char buf[256];
    ssize_t n;
    while ((n = ::read(out, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
  }
};

Child start(const char* program) {
  Child c;
  int fds[2];
  if (::pipe(fds) != 0) return c;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string path = std::string(VARDO_BIN_DIR) + "/" + program;
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--ready"), const_cast<char*>("--print"), nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (posix_spawn(&c.pid, path.c_str(), &fa, nullptr, argv, environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  c.out = fds[0];
  return c;
}

TEST(DebugWindow, ShowsEveryLineSentFromAnotherProcess) {
  Child c = start("debugwin");
  ASSERT_GT(c.pid, 0);
  ASSERT_EQ(c.read_line(), "ready");
  HWND top = FindWindow("WinVardo Debug Window", nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(plat::win::is_remote(top));
  EXPECT_TRUE(IsWindow(top));
  HWND list = GetWindow(top, GW_CHILD);
  ASSERT_NE(list, nullptr);
  for (const char* line : {"MainFrame::CmPhoneLoad", "second line", "\xC4 ansi"})
    EXPECT_NE(SendMessage(list, WM_USER + 1, 0, reinterpret_cast<LPARAM>(line)), 0) << line;
  // Messages that would carry a pointer of ours do not cross.
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, 0), 0);
  EXPECT_TRUE(ShowWindow(top, SW_SHOWMAXIMIZED));
  SendMessage(top, WM_CLOSE, 0, 0);
  EXPECT_EQ(c.read_rest(), "MainFrame::CmPhoneLoad\nsecond line\n\xC4 ansi\n");
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(c.out);
  EXPECT_EQ(FindWindow("WinVardo Debug Window", nullptr), nullptr);  // unpublished at exit
}

// A debug window that does not take its lines (stopped here) holds up no
// trace line: each is handed over at once, none is lost or doubled, and they
// show in order once the window runs again.
TEST(DebugWindow, AWindowThatIsHeldUpDelaysNoTraceLine) {
  Child c = start("debugwin");
  ASSERT_GT(c.pid, 0);
  ASSERT_EQ(c.read_line(), "ready");
  app::trace::reset_target();
  EXPECT_EQ(DebugTrace("InitMainWindow\n"), 15);  // the window found while it runs
  std::string want = "\nInitMainWindow\n";    // a newly found window gets an empty line first
  ASSERT_EQ(::kill(c.pid, SIGSTOP), 0);
  for (int i = 0; i < 3; ++i) {
    const std::string line = "MainFrame::CmPhoneLoad " + std::to_string(i);
    EXPECT_EQ(DebugTrace("%s\n", line.c_str()), int(line.size()) + 1);
    want += line + "\n";
  }
  ASSERT_EQ(::kill(c.pid, SIGCONT), 0);
  HWND top = FindWindow("WinVardo Debug Window", nullptr);
  ASSERT_NE(top, nullptr);
  SendMessage(top, WM_CLOSE, 0, 0);
  EXPECT_EQ(c.read_rest(), want);
  ::waitpid(c.pid, nullptr, 0);
  ::close(c.out);
  app::trace::silence();
}

}  // namespace
