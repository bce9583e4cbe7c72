// Several station processes on one fault-log directory, and writers killed in
// the middle of a rewrite.
#include <faultlog/log_format.h>
#include <faultlog/logger.h>

#include <plat/clock.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <random>

#include "station_runs.h"
#include "test_env.h"

namespace {

namespace stdfs = std::filesystem;

using fltest::Child;
using fltest::Start;
using fltest::Wait;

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

  fltest::Reports reports;
  for (auto& [id, index] : stations) reports.Add(id, st.dir().path() + "/out" + std::to_string(index));
  // Most entries get through; refusals are retried, and only a lock still
  // busy after a minute of retries may give up.
  EXPECT_GT(reports.count, stations.size() * kEntries / 2);
  EXPECT_EQ(reports.NotBusy(), std::vector<std::string>{});
  fltest::CheckDirectory(st.dir().path() + "/FAULTLOG", {"001", "002", "003", "004", "005"}, reports, false);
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
