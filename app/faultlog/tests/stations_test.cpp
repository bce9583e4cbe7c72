// Several station processes on one fault-log directory, and writers killed in
// the middle of a rewrite.
#include <faultlog/log_format.h>
#include <faultlog/logger.h>

#include <plat/clock.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "test_env.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;

struct Child {
  pid_t pid;
  std::string out;  // file receiving its standard output
};

Child Start(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(FAULTLOG_STATION));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, FAULTLOG_STATION, &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  return {pid, out};
}

int Wait(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
}

struct Parsed {
  std::vector<CFaultLogEntry> records;
  int version = 0;
  int damaged = 0;
};

Parsed ParseLog(const std::string& bytes) {
  faultlog::MemorySource src(bytes);
  faultlog::LogReader reader(src);
  Parsed p;
  p.version = reader.ReadHeader();
  CFaultLogEntry r;
  while (reader.Next(r)) p.records.push_back(r);
  p.damaged = reader.damaged_lines();
  return p;
}

std::string Trim(const char* s) {
  std::string t = s;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

TEST(Stations, SeveralAtOnceLoseAndTearNothing) {
  vtest::Station st;
  stdfs::create_directory(st.dir().path() + "/FAULTLOG");
  // Four station ids, and two programs sharing a fifth.
  const std::vector<std::pair<std::string, int>> stations = {
      {"001", 1}, {"002", 2}, {"003", 3}, {"004", 4}, {"005", 5}, {"005", 6}};
  constexpr int kEntries = 12;
  std::vector<Child> children;
  for (auto& [id, index] : stations)
    children.push_back(Start({"work", "FAULTLOG\\", id, std::to_string(index), std::to_string(kEntries)},
                             st.dir().path() + "/out" + std::to_string(index)));
  for (auto& c : children) {
    int status = Wait(c.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::map<std::string, std::set<std::string>> completed, replaced;  // by station id
  std::size_t reported = 0;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    std::istringstream in(st.read("out" + std::to_string(stations[i].second)));
    std::string kind, psn;
    while (in >> kind >> psn) {
      (kind == "C" ? completed : replaced)[stations[i].first].insert(psn);
      reported += kind == "C";
    }
  }
  // Most entries get through; refusals are retried.
  EXPECT_GT(reported, stations.size() * kEntries / 2);

  for (auto& id : {"001", "002", "003", "004", "005"}) {
    Parsed full = ParseLog(st.read(std::string("FAULTLOG/flf_") + id + ".log"));
    Parsed part = ParseLog(st.read(std::string("FAULTLOG/flp_") + id + ".log"));
    EXPECT_EQ(full.version, 200) << id;
    EXPECT_EQ(full.damaged, 0) << id;
    EXPECT_EQ(part.damaged, 0) << id;
    std::map<std::string, int> seen;
    for (auto& r : full.records) {
      std::string psn = r.GetField(3);
      ++seen[psn];
      EXPECT_EQ(Trim(r.GetField(35)), id);
      const bool was_replaced = replaced[id].count(psn) > 0;
      EXPECT_EQ(Trim(r.GetField(33)), was_replaced ? "R" + psn : "completed") << id << " " << psn;
    }
    for (auto& psn : completed[id]) EXPECT_EQ(seen[psn], 1) << id << " " << psn;
    EXPECT_EQ(seen.size(), completed[id].size()) << id;
    for (auto& r : part.records) EXPECT_EQ(completed[id].count(r.GetField(3)), 0u) << id;
  }
  // Every lock file is gone, every temporary file too.
  for (auto& f : stdfs::directory_iterator(st.dir().path() + "/FAULTLOG"))
    EXPECT_EQ(f.path().extension(), ".log") << f.path();
}

struct CrashCase {
  const char* what;
  const char* log;  // file rewritten
};

class CrashSafety : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashSafety, LogIsAlwaysTheOldOrTheNew) {
  vtest::Station st;
  const std::string dir = st.dir().path() + "/FAULTLOG";
  stdfs::create_directory(dir);
  const std::string path = std::string("FAULTLOG/") + GetParam().log;

  // The old log, written through the library itself.
  {
    fltest::Env e("FAULTLOG\\");
    C_FaultLogger log(nullptr, e.env, nullptr);
    for (int i = 1; i <= 4; ++i) {
      log.NewEntry(C_FaultLogger::kManualEntry);
      char psn[9];
      std::snprintf(psn, sizeof psn, "%08X", i);
      log.GetRecord()->SetField(3, psn);
      ASSERT_TRUE(log.AddPartialEntry());
      if (std::string(GetParam().log) == "flf_001.log") {
        ASSERT_TRUE(log.CompleteEntry(*log.GetRecord()));
      }
    }
  }
  const std::string old_log = st.read(path);

  auto run = [&](long step) {
    Child c = Start({"rewrite", "FAULTLOG\\", "001", std::to_string(step), GetParam().what},
                    st.dir().path() + "/out");
    return Wait(c.pid);
  };
  auto clean_locks = [&] {
    for (auto& f : stdfs::directory_iterator(dir)) {
      std::string ext = f.path().extension().string();
      if (ext == ".LCK") stdfs::remove(f.path());
    }
  };

  // The new log, from one run that is not killed.
  ASSERT_EQ(run(0), 0);
  const std::string new_log = st.read(path);
  ASSERT_NE(new_log, old_log);

  std::mt19937 rng(7);
  int killed = 0;
  for (long step = 1; step <= 400; ++step) {
    st.write(path, old_log);
    int status = run(step);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(st.read(path), new_log);
      break;  // the whole rewrite has fewer steps
    }
    ++killed;
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = st.read(path);
    EXPECT_TRUE(now == old_log || now == new_log) << "step " << step << ", " << now.size() << " bytes";
    clean_locks();
    step += static_cast<long>(rng() % 2);  // not every step: random points, many runs
  }
  EXPECT_GT(killed, 10);

  // A leftover temporary file goes with the next lock.
  fltest::Env e("FAULTLOG\\");
  C_FaultLogger log(nullptr, e.env, nullptr);
  ASSERT_TRUE(log.AcquireLock());
  log.ReleaseLock();
  for (auto& f : stdfs::directory_iterator(dir)) EXPECT_EQ(f.path().extension(), ".log") << f.path();
}

// A station killed at any step of taking or releasing the lock leaves at
// most files that the next station removes once they are older than the
// stale limit: the directory heals by itself.
TEST(LockCrash, DirectoryHealsAfterAKillAtAnyStep) {
  vtest::Station st;
  const std::string dir = st.dir().path() + "/FAULTLOG";
  stdfs::create_directory(dir);
  int killed = 0;
  for (long step = 1; step <= 40; ++step) {
    Child c = Start({"lock", "FAULTLOG\\", "001", std::to_string(step)}, st.dir().path() + "/out");
    const int status = Wait(c.pid);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      break;  // taking and releasing has fewer steps
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    ++killed;
    // Three minutes later (the files' times and the lines of a station lock
    // file alike), another program of the same station id comes along.
    const std::time_t back = std::time(nullptr) - 180;
    for (auto& f : stdfs::directory_iterator(dir)) {
      const struct timespec times[2] = {{back, 0}, {back, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, f.path().c_str(), times, 0), 0);
    }
    plat::clk::use_virtual(std::time(nullptr) + 180);
    {
      fltest::Env e("FAULTLOG\\");
      e.env.settings.lock_stale_seconds = 60;
      C_FaultLogger log(nullptr, e.env, nullptr);
      EXPECT_TRUE(log.AcquireLock()) << "killed at step " << step;
      log.ReleaseLock();
    }
    plat::clk::use_real();
    std::vector<std::string> left;
    for (auto& f : stdfs::directory_iterator(dir)) left.push_back(f.path().filename().string());
    EXPECT_TRUE(left.empty()) << "killed at step " << step << ": " << left.front();
  }
  EXPECT_GT(killed, 5);
}

INSTANTIATE_TEST_SUITE_P(Rewrites, CrashSafety,
                         ::testing::Values(CrashCase{"replace", "flf_001.log"},
                                           CrashCase{"purge", "flp_001.log"}),
                         [](const auto& i) { return std::string(i.param.what); });

}  // namespace
