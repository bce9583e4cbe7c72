// Test environment helpers: a private station directory and virtual time.
#pragma once

#include <plat/clock.h>

#include <string>
#include <vector>

namespace vtest {

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file (binary, as given) below the directory; returns its host path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  // The names in the directory (not below it), sorted: to see that a write
  // left no temporary file beside its target.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

// Switches the process to virtual time for its lifetime.
class VirtualTime {
 public:
  explicit VirtualTime(plat::clk::Micros auto_step_us = 0);
  ~VirtualTime();
};

// A station directory of its own (with windows/ in it), made the working
// directory and the station directory for the test's lifetime.
class Station {
 public:
  Station();
  ~Station();
  const TempDir& dir() const { return dir_; }
  std::string write(const std::string& relative, const std::string& bytes) const {
    return dir_.write(relative, bytes);
  }
  std::string read(const std::string& relative) const { return dir_.read(relative); }

 private:
  TempDir dir_;
  std::string old_cwd_;
};

}  // namespace vtest
