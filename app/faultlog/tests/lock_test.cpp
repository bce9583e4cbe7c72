#include <faultlog/file_lock.h>

#include <plat/clock.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "test_env.h"

namespace {

namespace stdfs = std::filesystem;

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : stdfs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A station lock file written `minutes_ago` by station `id`.
std::string StationLockText(int minutes_ago, const char* id) {
  std::time_t t = plat::clk::wall_time() - minutes_ago * 60;
  std::tm tm = *std::localtime(&t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d\n%02d%02d\n%s\nop9\n", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, id);
  return buf;
}

struct LockCase {
  const char* name;
  std::function<void(const vtest::Station&)> setup;
  WORD status;
  std::vector<std::string> files_while_held;  // in FAULTLOG, sorted
  std::vector<std::string> files_after;
  const char* blocking;  // the file a refusal names, or ""
};

class LockTable : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockTable, Outcome) {
  const LockCase& c = GetParam();
  vtest::VirtualTime vt;
  vtest::Station st;
  stdfs::create_directory(st.dir().path() + "/FAULTLOG");
  if (c.setup) c.setup(st);
  fltest::Env e("FAULTLOG\\");
  const std::string dir = st.dir().path() + "/FAULTLOG";
  {
    C_file_lock lock("FAULTLOG\\", e.env);
    EXPECT_EQ(lock.GetStatus(), c.status);
    EXPECT_EQ(lock.GetBlockingFile(), c.blocking);
    stdfs::permissions(dir, stdfs::perms::owner_all, stdfs::perm_options::add);
    EXPECT_EQ(Files(dir), c.files_while_held);
  }
  EXPECT_EQ(Files(dir), c.files_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockTable,
    ::testing::Values(
        LockCase{"EmptyDirectory", nullptr, 0, {"FLF_001.LCK"}, {}, ""},
        LockCase{"OtherStationHoldsItsLock",
                 [](const vtest::Station& s) { s.write("FAULTLOG/FLF_002.LCK", StationLockText(1, "002")); },
                 0, {"FLF_001.LCK", "FLF_002.LCK"}, {"FLF_002.LCK"}, ""},
        LockCase{"ForeignLockMakesItBusy",
                 [](const vtest::Station& s) { s.write("FAULTLOG/ABCDEFGH.LCK", ""); }, 1,
                 {"ABCDEFGH.LCK"}, {"ABCDEFGH.LCK"}, "ABCDEFGH.LCK"},
        LockCase{"ForeignLockInLowerCase",
                 [](const vtest::Station& s) { s.write("FAULTLOG/collect.lck", ""); }, 1,
                 {"collect.lck"}, {"collect.lck"}, "collect.lck"},
        LockCase{"ReadOnlyDirectory",
                 [](const vtest::Station& s) {
                   ::chmod((s.dir().path() + "/FAULTLOG").c_str(), 0555);
                 },
                 2, {}, {}, ""},
        LockCase{"StationFileCannotBeCreated",
                 [](const vtest::Station& s) {
                   stdfs::create_directory(s.dir().path() + "/FAULTLOG/FLF_001.LCK");
                 },
                 3, {"FLF_001.LCK"}, {"FLF_001.LCK"}, ""},
        LockCase{"OwnLockInUseIsRefused",
                 [](const vtest::Station& s) { s.write("FAULTLOG/FLF_001.LCK", StationLockText(5, "001")); },
                 1, {"FLF_001.LCK"}, {"FLF_001.LCK"}, "FLF_001.LCK"},
        LockCase{"StaleOwnLockIsReplaced",
                 [](const vtest::Station& s) { s.write("FAULTLOG/FLF_001.LCK", StationLockText(20, "001")); },
                 0, {"FLF_001.LCK"}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileLock, StationFileHoldsDateTimeStationAndUser) {
  vtest::VirtualTime vt;
  vtest::Station st;
  stdfs::create_directory(st.dir().path() + "/FAULTLOG");
  fltest::Env e("FAULTLOG\\");
  C_file_lock lock("FAULTLOG\\", e.env);
  ASSERT_EQ(lock.GetStatus(), 0);
  // Virtual time starts at 2000-01-01 00:00 UTC.
  std::tm t = plat::clk::local_time();
  char expect[64];
  std::snprintf(expect, sizeof expect, "%02d%02d%04d\n%02d%02d\n001\nop1\n", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min);
  EXPECT_EQ(st.read("FAULTLOG/FLF_001.LCK"), expect);
  EXPECT_TRUE(e.Traced("C_file_lock OKAY"));
}

struct StaleCase {
  int age, limit;
  WORD status;
  bool removed;
};

class StaleOwnLock : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleOwnLock, OlderThanTheConfiguredLimitIsRemovedAndTraced) {
  const StaleCase& c = GetParam();
  vtest::VirtualTime vt;
  vtest::Station st;
  st.write("FAULTLOG/FLF_001.LCK", StationLockText(c.age, "001"));
  fltest::Env e("FAULTLOG\\");
  e.env.settings.lock_stale_minutes = c.limit;
  C_file_lock lock("FAULTLOG\\", e.env);
  EXPECT_EQ(lock.GetStatus(), c.status);
  EXPECT_EQ(e.Traced("removed stale"), c.removed);
  if (!c.removed) {
    EXPECT_EQ(lock.GetBlockingAge(), c.age);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleOwnLock,
                         ::testing::Values(StaleCase{20, 10, 0, true}, StaleCase{20, 30, 1, false},
                                           StaleCase{9, 10, 1, false}, StaleCase{10, 10, 0, true}));

// Another station creates the very temporary name this one drew, at the same
// moment: the exclusive create notices it, a new name is drawn, and the recount
// sees the other station's file, so this one backs off and leaves it alone.
TEST(FileLock, ExclusiveCreateCollisionBacksOff) {
  vtest::VirtualTime vt;
  vtest::Station st;
  stdfs::create_directory(st.dir().path() + "/FAULTLOG");
  fltest::Env e("FAULTLOG\\");
  int draws = 0;
  auto names = [&]() -> std::string {
    if (draws++ == 0) {
      st.write("FAULTLOG/QWERTYUI.LCK", "");
      return "QWERTYUI.LCK";
    }
    return "ASDFGHJK.LCK";
  };
  {
    C_file_lock lock("FAULTLOG\\", e.env, names);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(lock.GetStatus(), 1);
    EXPECT_TRUE(e.Traced("BEATEN TO IT"));
    EXPECT_EQ(lock.GetBlockingFile(), "QWERTYUI.LCK");
  }
  EXPECT_EQ(Files(st.dir().path() + "/FAULTLOG"), std::vector<std::string>{"QWERTYUI.LCK"});
}

}  // namespace
