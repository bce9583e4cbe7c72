// The program: the switches, one running copy, the application's run, and
// every start-up failure shown in its message box (result -1).
#pragma once

#include <functional>
#include <memory>
#include <string>

class vardoApp;

namespace app {

// Whether the switches clear the start flag ("/X" or "/x").
bool StartFlagFromArguments(int argc, char** argv);

// Held by the running copy of the program; a second copy finds it taken.
class InstanceLock {
 public:
  explicit InstanceLock(const std::string& host_path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  // Another process (or another lock of this one) holds it.
  bool TakenByAnother() const { return taken_; }

 private:
  int fd_ = -1;
  bool taken_ = false;
};
// The lock file of the running station (beside the published windows).
std::string InstanceLockPath();

// Runs the program with the lock file of the running copy and a factory for
// its application object.
int RunProgram(int argc, char** argv, const std::string& lock_path,
               const std::function<std::unique_ptr<vardoApp>(bool start_flag)>& make);
int ProgramEntry(int argc, char** argv);

}  // namespace app
