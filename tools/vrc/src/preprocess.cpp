// Runs the C preprocessor on a resource script.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vrc.h"

// Spawns cpp with its stdout on a pipe, collects the output until end of file, then reaps the
// child and turns a non-zero exit into an exception.
extern char** environ;

namespace vrc {

std::string preprocess(const std::string& script, const std::vector<std::string>& include_dirs) {
  // No shell: the arguments go to the preprocessor as they are.
  std::vector<std::string> args = {"cpp", "-xc", "-undef", "-DRC_INVOKED"};
  for (const auto& d : include_dirs) {
    args.push_back("-I");
    args.push_back(d);
  }
  args.push_back(script);
  std::vector<char*> argv;
  // The pointers refer into args, so args must not change from here until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid;
  const int rc = ::posix_spawnp(&pid, "cpp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // posix_spawnp returns the error number itself, hence rc and not errno in the message.
  if (rc != 0) {
    ::close(fds[0]);
    throw std::runtime_error(std::string("cannot run cpp: ") + std::strerror(rc));
  }
  std::string out;
  char buf[65536];
  // Drain the pipe before waiting: a child with more output than the pipe holds would block and
  // never exit. End of file arrives only because the parent closed its own write end.
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the preprocessor failed on " + script);
  return out;
}

}  // namespace vrc
