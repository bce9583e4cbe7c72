// Station programs (faultlog_station) started by the tests, and the check of
// the fault-log directory they worked on.
#pragma once

#include <faultlog/log_format.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.h"

extern char** environ;

namespace fltest {

struct Child {
  pid_t pid;
  std::string out;  // file receiving its standard output
};

// Starts faultlog_station with the arguments, in directory `cwd` when given.
inline Child Start(const std::vector<std::string>& args, const std::string& out, const std::string& cwd = "") {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(FAULTLOG_STATION));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, FAULTLOG_STATION, &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  return {pid, out};
}

inline int Wait(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
}

struct Parsed {
  std::vector<CFaultLogEntry> records;
  int version = 0;
  int damaged = 0;
};

// A log written with the test strings' header text (test_env.h) of its kind.
inline Parsed ParseLog(const std::string& bytes, const std::string& header) {
  faultlog::MemorySource src(bytes);
  faultlog::LogReader reader(src);
  Parsed p;
  p.version = reader.ReadHeader({header});
  CFaultLogEntry r;
  while (reader.Next(r)) p.records.push_back(r);
  p.damaged = reader.damaged_lines();
  return p;
}

inline std::string Trim(const char* s) {
  std::string t = s;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

inline std::string ReadFile(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the station programs reported, by station id: "C <psn>" for each
// entry completed, "R <psn>" for each one replaced, "X <psn> <lock status>"
// for each operation that failed for good.
struct Reports {
  std::map<std::string, std::set<std::string>> completed, replaced;
  std::size_t count = 0;  // entries completed
  std::vector<std::string> refused;  // "<id> <psn> <status>"
  void Add(const std::string& id, const std::string& out_file) {
    std::istringstream in(ReadFile(out_file));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string kind, psn, status;
      fields >> kind >> psn >> status;
      if (kind == "X") {
        refused.push_back(id + " " + psn + " " + status);
      } else if (kind == "C" || kind == "R") {
        (kind == "C" ? completed : replaced)[id].insert(psn);
        count += kind == "C";
      }
    }
  }
  // Refused operations whose lock status was anything but busy: a station
  // waits for another, it never gives up on it.
  std::vector<std::string> NotBusy() const {
    std::vector<std::string> out;
    for (const std::string& r : refused)
      if (r.substr(r.rfind(' ') + 1) != "1") out.push_back(r);
    return out;
  }
};

// Checks the fault-log directory `dir` (a host path) after the programs have
// ended: every completed entry is in its station's full log exactly once (an
// entry whose program was killed before it reported may be there once, or
// not), with the text of its last reported change, no line is damaged, no
// completed entry is left in a partial log, and only log files are left.
inline void CheckDirectory(const std::string& dir, const std::vector<std::string>& ids, Reports& reports,
                           bool killed) {
  for (auto& id : ids) {
    Parsed full = ParseLog(ReadFile(dir + "/flf_" + id + ".log"), TestString(30087));
    Parsed part = ParseLog(ReadFile(dir + "/flp_" + id + ".log"), TestString(30088));
    EXPECT_EQ(full.version, 200) << id;
    EXPECT_EQ(full.damaged, 0) << id;
    EXPECT_EQ(part.damaged, 0) << id;
    std::map<std::string, int> seen;
    for (auto& r : full.records) {
      std::string psn = r.GetField(3);
      ++seen[psn];
      EXPECT_EQ(Trim(r.GetField(35)), id);
      const std::string text = Trim(r.GetField(33));
      if (reports.replaced[id].count(psn))
        EXPECT_EQ(text, "R" + psn) << id << " " << psn;
      else if (!killed)
        EXPECT_EQ(text, "completed") << id << " " << psn;
      else
        EXPECT_TRUE(text == "completed" || text == "R" + psn) << id << " " << psn << ": " << text;
    }
    for (auto& psn : reports.completed[id]) EXPECT_EQ(seen[psn], 1) << id << " " << psn;
    for (auto& [psn, n] : seen) EXPECT_EQ(n, 1) << id << " " << psn;
    if (!killed) EXPECT_EQ(seen.size(), reports.completed[id].size()) << id;
    for (auto& r : part.records) EXPECT_EQ(reports.completed[id].count(r.GetField(3)), 0u) << id;
  }
  for (auto& f : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(f.path().extension(), ".log") << f.path();
}

}  // namespace fltest
