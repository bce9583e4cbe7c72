#include <faultlog/file_lock.h>
#include <faultlog/hostfs.h>

#include <plat/clock.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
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

void SetModified(const std::string& host_path, std::time_t t) {
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, host_path.c_str(), times, 0), 0);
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
        // Only files are locks: a directory of a lock's name is not one.
        LockCase{"DirectoryNamedLikeALock",
                 [](const vtest::Station& s) { stdfs::create_directory(s.dir().path() + "/FAULTLOG/OTHER.LCK"); }, 0,
                 {"FLF_001.LCK", "OTHER.LCK"}, {"OTHER.LCK"}, ""},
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

// A station lock file of station 001, written `seconds_ago`: on the virtual
// clock (its lines then disagree with its modification time, which is real
// time), or on the real clock with its modification time then too.
void WriteOwnLock(const vtest::Station& st, long seconds_ago, bool real_clock) {
  const std::time_t t = (real_clock ? std::time(nullptr) : plat::clk::wall_time()) - seconds_ago;
  std::tm tm = *std::localtime(&t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d\n%02d%02d\n001\nop9\n", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
  const std::string path = st.write("FAULTLOG/FLF_001.LCK", buf);
  if (real_clock) SetModified(path, t);
}

struct StaleCase {
  const char* name;
  long written_ago;  // seconds
  bool real_clock;
  int limit;  // seconds
  WORD status;
  bool removed;
  long blocking_minutes;
};

class StaleOwnLock : public ::testing::TestWithParam<StaleCase> {};

// The lines give only the minute: a file is as old as it can be said to be
// at least, from the last second of that minute; where its modification time
// lies in that minute, the seconds come from there.
TEST_P(StaleOwnLock, OlderThanTheConfiguredLimitIsRemovedAndTraced) {
  const StaleCase& c = GetParam();
  vtest::VirtualTime vt;
  plat::clk::advance_us(30'000'000);  // 00:00:30
  vtest::Station st;
  WriteOwnLock(st, c.written_ago, c.real_clock);
  fltest::Env e("FAULTLOG\\");
  e.env.settings.lock_stale_seconds = c.limit;
  C_file_lock lock("FAULTLOG\\", e.env);
  EXPECT_EQ(lock.GetStatus(), c.status);
  EXPECT_EQ(e.Traced("removed stale"), c.removed);
  if (!c.removed) {
    EXPECT_EQ(lock.GetBlockingAge(), c.blocking_minutes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleOwnLock,
    ::testing::Values(StaleCase{"TwentyMinutes", 1200, false, 600, 0, true, -1},
                      StaleCase{"TwentyMinutesUnderAHalfHourLimit", 1200, false, 1800, 1, false, 19},
                      StaleCase{"NineMinutes", 540, false, 600, 1, false, 8},
                      StaleCase{"ElevenMinutes", 660, false, 600, 0, true, -1},
                      // Written at 23:59:50: the lines say 23:59, 90 s ago,
                      // though the file may be only 31 s old.
                      StaleCase{"FortySecondsAcrossAMinute", 40, false, 60, 1, false, 0},
                      StaleCase{"ThirtySecondsByModifiedTime", 30, true, 20, 0, true, -1},
                      StaleCase{"ThirtySecondsUnderAMinuteLimit", 30, true, 60, 1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A temporary lock file of a station killed while it took the lock is
// removed once it is older than the limit; other programs' locks stay.
struct TempCase {
  const char* name;
  const char* file;
  long age;  // seconds, by its modification time
  WORD status;
  bool kept;
};

class LeftTempLock : public ::testing::TestWithParam<TempCase> {};

TEST_P(LeftTempLock, OlderThanTheLimitIsRemoved) {
  const TempCase& c = GetParam();
  vtest::VirtualTime vt;
  vtest::Station st;
  SetModified(st.write(std::string("FAULTLOG/") + c.file, ""), std::time(nullptr) - c.age);
  fltest::Env e("FAULTLOG\\");
  e.env.settings.lock_stale_seconds = 600;
  const std::string dir = st.dir().path() + "/FAULTLOG";
  {
    C_file_lock lock("FAULTLOG\\", e.env);
    EXPECT_EQ(lock.GetStatus(), c.status);
    EXPECT_EQ(e.Traced(std::string("removed stale FAULTLOG\\") + c.file), !c.kept);
  }
  EXPECT_EQ(Files(dir), c.kept ? std::vector<std::string>{c.file} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftTempLock,
    ::testing::Values(TempCase{"Fresh", "ABCDEFGH.LCK", 5, 1, true},
                      TempCase{"UnderTheLimit", "ABCDEFGH.LCK", 590, 1, true},
                      TempCase{"Stale", "ABCDEFGH.LCK", 700, 0, false},
                      TempCase{"StaleOfAnotherProgram", "collect.lck", 700, 1, true},
                      TempCase{"StaleSmallLetters", "abcdefgh.LCK", 700, 1, true},
                      TempCase{"StaleNineLetters", "ABCDEFGHI.LCK", 700, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program of this station id holds the lock when the exclusive
// create runs and releases it before the name is looked at again: that is
// "busy", never "cannot be created", and the create is tried again.
struct RaceCase {
  const char* name;
  int taken_creates;  // creates of FLF_001.LCK that find the name taken
  WORD status;
  const char* blocking;
  int error = EEXIST;  // what those creates fail with (a share may say EPERM)
  // The existence check after a failed create still sees the name (a cached
  // answer, or the partner released just after it), though it is gone.
  bool seen_then_gone = false;
};

class SameIdRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(SameIdRace, TakenNameIsBusy) {
  const RaceCase& c = GetParam();
  vtest::VirtualTime vt;
  vtest::Station st;
  stdfs::create_directory(st.dir().path() + "/FAULTLOG");
  int taken = 0;
  faultlog::fs::SetHook([&](faultlog::fs::Op op, const std::string& path) {
    const bool own = path.size() >= 11 && path.compare(path.size() - 11, 11, "FLF_001.LCK") == 0;
    if (op == faultlog::fs::Op::kExists && own && c.seen_then_gone) return EEXIST;
    return op == faultlog::fs::Op::kCreate && own && taken++ < c.taken_creates ? c.error : 0;
  });
  fltest::Env e("FAULTLOG\\");
  {
    C_file_lock lock("FAULTLOG\\", e.env);
    faultlog::fs::SetHook(nullptr);
    EXPECT_EQ(lock.GetStatus(), c.status);
    EXPECT_EQ(lock.GetBlockingFile(), c.blocking);
  }
  EXPECT_EQ(Files(st.dir().path() + "/FAULTLOG"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, SameIdRace,
                         ::testing::Values(RaceCase{"ReleasedMeanwhile", 1, 0, ""},
                                           RaceCase{"ReleasedTwice", 2, 0, ""},
                                           RaceCase{"TakenEveryTime", 100, 1, "FLF_001.LCK"},
                                           RaceCase{"GoneBeforeTheFileCheck", 1, 0, "", EEXIST, true},
                                           RaceCase{"GoneBeforeTheFileCheckEveryTime", 100, 1, "FLF_001.LCK", EEXIST, true},
                                           RaceCase{"RacingCreateOnAShare", 1, 0, "", EPERM},
                                           RaceCase{"RacingCreateOnAShareThreeTimes", 3, 0, "", EPERM},
                                           RaceCase{"StaleHandleOnAShare", 1, 0, "", ESTALE},
                                           RaceCase{"RefusedForGood", 100, 3, "", EPERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each lock check lists the directory right after a file was created and
// removed through the same path, so that a client mount's cached listing is
// dropped first.
TEST(FileLock, EachCheckFollowsACreateAndRemove) {
  vtest::VirtualTime vt;
  vtest::Station st;
  stdfs::create_directory(st.dir().path() + "/FAULTLOG");
  using faultlog::fs::Op;
  std::vector<std::pair<Op, std::string>> ops;
  faultlog::fs::SetHook([&](Op op, const std::string& path) {
    ops.emplace_back(op, path);
    return 0;
  });
  fltest::Env e("FAULTLOG\\");
  C_file_lock lock("FAULTLOG\\", e.env);
  faultlog::fs::SetHook(nullptr);
  ASSERT_EQ(lock.GetStatus(), 0);
  int checks = 0;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].first != Op::kList || (i > 0 && ops[i - 1].first == Op::kList)) continue;
    ++checks;
    ASSERT_GE(i, 2u);
    EXPECT_EQ(ops[i - 2].first, Op::kCreate) << "check " << checks;
    EXPECT_EQ(ops[i - 1].first, Op::kRemove) << "check " << checks;
    EXPECT_EQ(ops[i - 2].second, ops[i - 1].second) << "check " << checks;
  }
  EXPECT_EQ(checks, 2);
}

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
