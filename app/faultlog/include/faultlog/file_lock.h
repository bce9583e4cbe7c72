// The lock of the fault-log directory, made of files in it.
//
// A station that holds the lock has FLF_<station id>.LCK there; any other
// .LCK file marks the directory as busy. Stations do not exclude each other,
// but two programs with the same station id do. Other stations may still run
// the old program: the files and their meaning are the same.
#pragma once

#include <faultlog/env.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class C_file_lock {
 public:
  enum Status : WORD { kHeld = 0, kBusy = 1, kNoAccess = 2, kNotCreated = 3 };

  C_file_lock(const char* directory, const FaultLogEnv& env);
  // The same with the temporary names drawn from `names` (tests).
  C_file_lock(const char* directory, const FaultLogEnv& env, std::function<std::string()> names);
  ~C_file_lock();
  C_file_lock(const C_file_lock&) = delete;
  C_file_lock& operator=(const C_file_lock&) = delete;

  WORD GetStatus() const { return status_; }
  // After a refusal for a busy directory: the lock file that blocked, and its
  // age in whole minutes (-1 when unknown).
  const std::string& GetBlockingFile() const { return blocking_file_; }
  long GetBlockingAge() const { return blocking_age_; }

 private:
  void Take(std::function<std::string()> names);
  void RefreshDirectory();
  bool RemoveStaleTempLocks(const std::vector<std::string>& locks);
  bool CreateStationFile();
  bool RemoveStaleStationFile();
  long AgeFromModifiedTime(const std::string& dos_path) const;
  long AgeOfStationFile(const std::string& dos_path) const;
  bool IsStale(long age_seconds) const;
  void Block(const std::string& name, long age_seconds);

  const FaultLogEnv& env_;
  std::string dir_;  // without its trailing '\'
  WORD status_ = kBusy;
  std::string temp_path_;
  std::string station_path_;
  std::string blocking_file_;
  long blocking_age_ = -1;
  // "Now" on the directory's own clock (the modification time of a file just
  // made there), 0 when unknown: ages of files are taken on that clock.
  std::time_t dir_now_ = 0;
};
