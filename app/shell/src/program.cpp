/*
 * Starts the program and turns its outcome into an exit code. ProgramEntry passes the lock path
 * and an application factory to RunProgram, which reads the start flag, takes the per-user lock,
 * then builds and runs the application. Exceptions from those last steps end in a message box and
 * -1.
 */
#include <app/program.h>

#include <app/application.h>
#include <app/framework_error.h>
#include <app/message_error.h>
#include <app/trace.h>

#include <plat/window.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace app {

bool StartFlagFromArguments(int argc, char** argv) {
  bool start = true;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Only the first two characters count, so "/xyz" clears the flag too; an empty argument stops
    // at a[0].
    if (a[0] == '/' && (a[1] == 'X' || a[1] == 'x')) start = false;
  }
  return start;
}

InstanceLock::InstanceLock(const std::string& host_path) {
  if (host_path.empty()) return;
  // The lock, not the file's existence, marks a running copy, so a leftover file does no harm.
  // O_CLOEXEC keeps exec'd children from holding the lock on.
  fd_ = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Read errno before close(), which may overwrite it.
    taken_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
  }
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string InstanceLockPath() {
  const std::string dir = plat::win::runtime_dir();
  // An empty path makes InstanceLock return without locking, so the program starts unguarded.
  return dir.empty() ? std::string() : dir + "/winvardo.lock";
}

int RunProgram(int argc, char** argv, const std::string& lock_path,
               const std::function<std::unique_ptr<vardoApp>(bool)>& make) {
  const bool start_flag = StartFlagFromArguments(argc, argv);
  try {
    // Declared before the application, so it is released after it; on an exception both are gone
    // before a handler shows its box.
    InstanceLock lock(lock_path);
    if (lock.TakenByAnother()) {
      // Another copy runs: bring its window up (when it has one yet) and end.
      HWND running = FindWindow(MainFrame::kClassName, nullptr);
      if (running) ShowWindow(running, SW_SHOWMAXIMIZED);
      return 0;
    }
    std::unique_ptr<vardoApp> application = make(start_flag);
    const int result = application->Run(SW_SHOWMAXIMIZED);
    application.reset();
    return result;
  } catch (const FrameworkError& e) {
    DebugTrace("OWL Fails\n");
    MessageBox(nullptr, e.what(), "Exception", MB_OK);
  } catch (const std::exception& e) {
    DebugTrace("xmsg exception\n");
    MessageBox(nullptr, e.what(), "Exception", MB_OK);
  } catch (const char* text) {
    MessageBox(nullptr, text, "", MB_OK);
  } catch (const C_MessageError& e) {
    MessageBox(nullptr, e.Text().c_str(), e.Caption().c_str(), MB_OK);
  } catch (...) {
    DebugTrace("... exception\n");
    MessageBox(nullptr, "Help!!!!", "Exception", MB_OK);
  }
  return -1;
}

int ProgramEntry(int argc, char** argv) {
  return RunProgram(argc, argv, InstanceLockPath(), [](bool start_flag) { return std::make_unique<vardoApp>(start_flag); });
}

}  // namespace app
