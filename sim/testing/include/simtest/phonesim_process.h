// Runs the phonesim program for a test: its first line of output is the
// path of the pseudo-terminal it serves; it is ended with the object.
#pragma once

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace simtest {

class Phonesim {
 public:
  Phonesim(const std::string& prog_dir, const std::string& spec) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string prog = prog_dir + "/phonesim";
    char* argv[] = {prog.data(), const_cast<char*>(spec.c_str()), nullptr};
    if (posix_spawn(&pid_, prog.c_str(), &fa, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // The first line is the path.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
    ::close(out[0]);
  }
  Phonesim(const Phonesim&) = delete;
  Phonesim& operator=(const Phonesim&) = delete;
  ~Phonesim() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
  }
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

}  // namespace simtest
