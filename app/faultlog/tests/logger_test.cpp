/*
 * Runs C_FaultLogger on real files in a station directory and compares the bytes left behind with
 * logs put together by Header and Rec. The Logs fixture sets the time zone, the clock and the
 * FAULTLOG directory and holds the environment that collects messages and trace text; the other
 * fixtures derive from it and add parameters or helpers. Failures are forced by a hook that is
 * told of file operations and returns an errno value (0 lets the operation go on), or by a
 * file-size limit held for one block. Most hooks refer to locals of the test, so SetHook(nullptr)
 * has to run before those locals go out of scope.
 */
#include <faultlog/hostfs.h>
#include <faultlog/logger.h>

#include <plat/clock.h>
#include <vtest/env.h>
#include <vtest/file_size_limit.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "test_env.h"

namespace {

namespace stdfs = std::filesystem;
using faultlog::AppendRecord;
using faultlog::FieldInVersion;

// 2000-03-15 12:00 UTC.
constexpr std::time_t kNow = 953121600;

// Joins 87 column names with tabs, C0 to C86, and ends the line with CR LF. The first name gets no
// tab before it, so the text starts "C0\tC1". A log created by the logger is compared with this
// byte for byte.
std::string Headings() {
  std::string s;
  for (int i = 0; i < 87; ++i) s += (i ? "\tC" : "C") + std::to_string(i);
  return s + "\r\n";
}
// The kind has to bring its own trailing blank ("PART "), as nothing is put between it and the
// version text. The headings do not depend on the version, so headers of two versions differ in
// their first line only.
std::string Header(const char* kind, int version = 200) {
  return std::string(kind) + faultlog::VersionText(version) + "\r\n" + Headings();
}
// A record with a PSN and a date, in the layout of `version`.
std::string Rec(const char* psn, const char* date = "01032000", int version = 200,
                const char* text = "") {
  CFaultLogEntry r;
  r.SetField(0, "A");
  r.SetField(1, date);
  r.SetField(2, "1000");
  r.SetField(3, psn);
  r.SetField(33, text);
  // Padding comes before AppendRecord, because records in the log hold fields filled up with
  // blanks; without it the expected bytes would not match.
  r.PadFields();
  std::string line;
  AppendRecord(r, line);
  // The line is always built in the current layout first and then converted, so one set of field
  // numbers serves old and new versions alike.
  return fltest::InVersion(line, version);
}


// The header texts of a second language module of the station.
std::vector<std::string> OtherLanguages(unsigned id) {
  // One id gives the full log's header text and the other the partial log's. Any other id gets an
  // empty list, which stands for no further language.
  if (id == 30087) return {"Gesamtprotokoll ", ""};
  if (id == 30088) return {"Teilprotokoll ", ""};
  return {};
}

// Base of the fixtures here. A test writes the starting logs, runs a logger on them and reads the
// files back.
class Logs : public ::testing::Test {
 protected:
  // The expected dates and times are written for UTC, so the zone is fixed before any time is
  // converted; tzset makes the changed variable take effect.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // With the clock held at kNow a new entry gets the date 15032000 and the time 1200, which the
    // tests can then spell out.
    plat::clk::use_virtual(kNow);
    // The directory has to exist beforehand: the logger answers a missing one with message 38, as
    // the BadDirectory cases show.
    stdfs::create_directory(st.dir().path() + "/FAULTLOG");
  }
  // Gives the real clock back to whatever test runs next. Warranty sets another virtual time in
  // its body and relies on this too.
  void TearDown() override { plat::clk::use_real(); }

  // Read, Write and Exists take a bare file name and use the host's path form, while the logger is
  // given the directory with a backslash.
  std::string Read(const char* name) const { return st.read(std::string("FAULTLOG/") + name); }
  void Write(const char* name, const std::string& bytes) const {
    st.write(std::string("FAULTLOG/") + name, bytes);
  }
  bool Exists(const char* name) const { return stdfs::exists(st.dir().path() + "/FAULTLOG/" + name); }

  // Declared before e, so the station is set up before the environment and is still there when the
  // environment is destroyed.
  vtest::Station st;
  fltest::Env e{"FAULTLOG\\"};
};

TEST_F(Logs, FirstAppendCreatesHeaderHeadingsAndRecord) {
  C_FaultLogger log(nullptr, e.env, nullptr);
  log.NewEntry(C_FaultLogger::kAutomaticEntry);
  log.GetRecord()->SetField(3, "0012D687");
  ASSERT_TRUE(log.AddPartialEntry());
  // The expected record is written out field by field. The test itself set only field 3; the kind,
  // date, time, operator text and station number have to come from the logger, its clock and its
  // environment.
  CFaultLogEntry expect;
  expect.SetField(0, "A");
  expect.SetField(1, "15032000");
  expect.SetField(2, "1200");
  expect.SetField(3, "0012D687");
  expect.SetField(34, "op1");
  expect.SetField(35, "001");
  std::string line;
  expect.PadFields();
  AppendRecord(expect, line);
  EXPECT_EQ(Read("flp_001.log"), Header("PART ") + line);
  EXPECT_FALSE(Exists("FLF_001.LCK"));  // released
  // A partial append must not create the full log as a side effect.
  EXPECT_FALSE(Exists("flf_001.log"));
}

struct UpgradeCase {
  int version;
};

// The parameter is the version the log is written in before the logger sees it.
class Upgrades : public Logs, public ::testing::WithParamInterface<int> {};

// The log is opened for reading without asking for the lock, yet an older version makes the logger
// take the lock, rewrite the file in the current layout and release the lock again.
TEST_P(Upgrades, OlderLogIsRewrittenWithBlankNewFields) {
  const int v = GetParam();
  Write("flf_001.log", Header("FULL ", v) + Rec("00000001", "01032000", v, "first") +
                           Rec("00000002", "01032000", v, "second"));
  C_FaultLogger log(nullptr, e.env, nullptr);
  ASSERT_TRUE(log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, false));
  CFaultLogEntry r;
  ASSERT_TRUE(log.ReadRecord(r));
  // The text comes back padded with blanks to the width of its field, so the old record was read
  // through the new layout without a shift.
  EXPECT_STREQ(r.GetField(33), "first               ");
  log.CloseLog(true);
  EXPECT_EQ(Read("flf_001.log"),
            Header("FULL ") + Rec("00000001", "01032000", 200, "first") + Rec("00000002", "01032000", 200, "second"));
  EXPECT_TRUE(e.Traced("C_file_lock OKAY"));  // the upgrade took the lock
  EXPECT_FALSE(Exists("FLF_001.LCK"));
}

INSTANTIATE_TEST_SUITE_P(Versions, Upgrades, ::testing::Values(100, 130));

// The message member is the number expected after the "S" at the start of the message text.
struct RefusedCase {
  const char* name;
  std::string bytes;
  unsigned message;
};

class Refused : public Logs, public ::testing::WithParamInterface<RefusedCase> {};

// Both ways into a log are tried, opening it to read and appending to it. Each has to fail without
// changing a byte, since the file may belong to something else or to a newer program.
TEST_P(Refused, LeftUntouchedWithAMessage) {
  const RefusedCase& c = GetParam();
  Write("flp_001.log", c.bytes);
  // The one case left out runs with no second language. Its header is one that
  // HeaderOfAnotherLanguageIsRecognised accepts, so only the missing language texts make it
  // foreign here.
  if (std::string(c.name) != "HeaderOfAnUnknownLanguage") e.env.other_languages = OtherLanguages;
  C_FaultLogger log(nullptr, e.env, nullptr);
  EXPECT_FALSE(log.OpenLog(C_FaultLogger::kPartial, C_FaultLogger::kRead, false));
  log.NewEntry(C_FaultLogger::kManualEntry);
  EXPECT_FALSE(log.AddPartialEntry());
  EXPECT_EQ(Read("flp_001.log"), c.bytes);
  ASSERT_FALSE(e.messages.empty());
  EXPECT_EQ(e.messages.back().title, "Title");
  // Six characters are just enough for "S30092" and cut off any detail after it. For number 85
  // they also demand that nothing follows, since "S85" has three characters and a fourth would
  // show up in the comparison.
  EXPECT_EQ(e.messages.back().text.substr(0, 6), "S" + std::to_string(c.message));
  EXPECT_FALSE(Exists("FLF_001.LCK"));
}

// A newer version gets its own message, 85; whatever is not the right kind of log gets 30092. A
// version at the end of the first line is not enough, the text before it must be the header for
// that place. An existing file of no bytes is refused as well, unlike a missing log, which is
// created.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefusedCase{"Newer", Header("PART ", 201) + Rec("00000001"), 85},
                      RefusedCase{"Foreign", "Some other file\r\n" + Rec("00000001"), 30092},
                      RefusedCase{"FullLogInThePartialLogsPlace", Header("FULL ") + Rec("00000001"), 30092},
                      RefusedCase{"FirstLineEndsInAVersion", "Repair notes V01.00\r\nline 2\r\n" + Rec("00000001"),
                                  30092},
                      RefusedCase{"HeaderOfAnUnknownLanguage", "Teilprotokoll V02.00\r\nK0\tK1\r\n" + Rec("00000001"),
                                  30092},
                      RefusedCase{"FullHeaderOfAnotherLanguage", "Gesamtprotokoll V02.00\r\nK0\tK1\r\n" + Rec("00000001"),
                                  30092},
                      RefusedCase{"Empty", "", 30092}),
    [](const auto& i) { return std::string(i.param.name); });

// Completing an entry takes the lock itself: its refusals are shown once the
// lock is released, so that no other program waits on an open message.
struct CompleteRefusedCase {
  // Here log names the file that receives the bad bytes; the case expects that same file to be
  // unchanged afterwards.
  const char* name;
  const char* log;
  std::string bytes;
  unsigned message;
};

class CompleteRefused : public Logs, public ::testing::WithParamInterface<CompleteRefusedCase> {};

TEST_P(CompleteRefused, MessageShownAfterTheLockIsReleased) {
  const CompleteRefusedCase& c = GetParam();
  Write("flp_001.log", Header("PART ") + Rec("00000001"));
  // Written second on purpose: when the case names flp_001.log, this replaces the good partial log
  // from the line above.
  Write(c.log, c.bytes);
  std::vector<bool> locked_while_shown;
  // The original callback is kept so that the wrapper can pass the message on; otherwise
  // e.messages would stay empty and the checks below would fail.
  auto shown = e.env.message;
  e.env.message = [&](HWND h, const std::string& title, const std::string& text, unsigned help) {
    locked_while_shown.push_back(Exists("FLF_001.LCK"));
    shown(h, title, text, help);
  };
  C_FaultLogger log(nullptr, e.env, nullptr);
  CFaultLogEntry done;
  done.SetField(3, "00000001");
  EXPECT_FALSE(log.CompleteEntry(done));
  ASSERT_EQ(e.messages.size(), 1u);
  EXPECT_EQ(e.messages[0].text.substr(0, 6), "S" + std::to_string(c.message));
  // One element that is false means one message was shown, and the lock file was already gone at
  // that moment.
  EXPECT_EQ(locked_while_shown, std::vector<bool>{false});
  EXPECT_EQ(Read(c.log), c.bytes);
}

// The refusal can come from either log: the full log that would receive the entry, or the partial
// log the entry would be removed from.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteRefused,
    ::testing::Values(CompleteRefusedCase{"NewerFullLog", "flf_001.log", Header("FULL ", 201), 85},
                      CompleteRefusedCase{"PartialLogInTheFullLogsPlace", "flf_001.log",
                                          Header("PART ") + Rec("00000002"), 30092},
                      CompleteRefusedCase{"FullLogInThePartialLogsPlace", "flp_001.log",
                                          Header("FULL ") + Rec("00000001") + Rec("00000003"), 30092},
                      CompleteRefusedCase{"FullLogNotALog", "flf_001.log", "Some other file\r\n", 30092},
                      CompleteRefusedCase{"NewerPartialLog", "flp_001.log", Header("PART ", 201), 85}),
    [](const auto& i) { return std::string(i.param.name); });

// A client mount may still list a log that was deleted on the server. Such a
// log is missing, not "not a log": an append creates it anew.
TEST_F(Logs, ListedButDeletedLogIsCreatedAnew) {
  faultlog::fs::SetHook([](faultlog::fs::Op op, const std::string& path) {
    // The name has 11 characters. The size test comes first because size() - 11 would wrap round
    // for a shorter path and compare would throw.
    const bool log = path.size() > 11 && path.compare(path.size() - 11, 11, "flp_001.log") == 0;
    // For this one path the existence check reports a file that is not there. Other operations,
    // opening included, go on as normal and find nothing.
    return op == faultlog::fs::Op::kExists && log ? EEXIST : 0;
  });
  C_FaultLogger log(nullptr, e.env, nullptr);
  log.NewEntry(C_FaultLogger::kAutomaticEntry);
  log.GetRecord()->SetField(3, "0012D687");
  const bool added = log.AddPartialEntry();
  faultlog::fs::SetHook(nullptr);
  EXPECT_TRUE(added);
  EXPECT_TRUE(e.messages.empty());
  // Only the start is compared: a proper header shows that the log was created anew rather than
  // appended to without one.
  EXPECT_EQ(Read("flp_001.log").substr(0, Header("PART ").size()), Header("PART "));
}

// The rewrites (purge and replace) close every handle on the log before the
// new file is renamed over it, and check the log once it is in place.
struct RewriteCase {
  const char* name;
  const char* log;
};

// Runs the same tests on the purge of the partial log and on the replacement of a record in the
// full log.
class Rewrites : public Logs, public ::testing::WithParamInterface<RewriteCase> {
 protected:
  // Runs the rewrite of this case; true when it reports success.
  bool Run() {
    // The logger is local to the call, so its destructor has closed the files and released the
    // lock before a test looks at the directory.
    C_FaultLogger log(nullptr, e.env, nullptr);
    if (std::string(GetParam().log) == "flp_001.log") {
      if (!log.OpenLog(C_FaultLogger::kPartial, C_FaultLogger::kRead, true)) return false;
      return log.PurgePartialLog("00000001");
    }
    CFaultLogEntry r;
    if (!log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, true) || !log.ReadRecord(r)) return false;
    r.SetField(33, "edited");
    // After ReadRecord the file position is the end of the record just read, and that end is how
    // ReplaceFullRecord is told which record to replace.
    return log.ReplaceFullRecord(r, log.GetFilePosition());
  }
  void SetUp() override {
    // The base part goes first, as the writes below need the directory it creates.
    Logs::SetUp();
    Write("flp_001.log", Header("PART ") + Rec("00000001") + Rec("00000002"));
    Write("flf_001.log", Header("FULL ") + Rec("00000001") + Rec("00000002"));
  }
  // Whether this process has the file open.
  static bool OpenHere(const std::string& host_path) {
    // The links under /proc/self/fd show resolved paths, so the wanted path is resolved in the
    // same way before they are compared as text.
    const std::string want = stdfs::weakly_canonical(host_path).string();
    for (auto& fd : stdfs::directory_iterator("/proc/self/fd")) {
      // With an error code, a descriptor that cannot be read gives an empty path, which matches
      // nothing, instead of an exception.
      std::error_code ec;
      if (stdfs::read_symlink(fd.path(), ec).string() == want) return true;
    }
    return false;
  }
};

TEST_P(Rewrites, NoHandleOnTheLogWhileItIsReplaced) {
  const std::string target = st.dir().path() + "/FAULTLOG/" + GetParam().log;
  int renames = 0, open_at_rename = 0;
  faultlog::fs::SetHook([&](faultlog::fs::Op op, const std::string&) {
    if (op == faultlog::fs::Op::kRename) {
      ++renames;
      open_at_rename += OpenHere(target);
    }
    return 0;
  });
  const bool ok = Run();
  faultlog::fs::SetHook(nullptr);
  EXPECT_TRUE(ok);
  // Shows that the hook did see the rename. Without this, a rewrite that renamed nothing would
  // pass the next check for the wrong reason.
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(open_at_rename, 0);
}

TEST_P(Rewrites, ReplacedLogNotAsWrittenIsAFailure) {
  // Something else lands in the log's place: here the new file grows on the
  // way, as a second writer on the same name would make it.
  faultlog::fs::SetHook([&](faultlog::fs::Op op, const std::string& from) {
    if (op == faultlog::fs::Op::kRename) {
      // Adds 11 bytes to the finished temporary file just before it is renamed. The rename itself
      // then succeeds, so the only way to notice is to check the log once it is in place.
      std::FILE* f = std::fopen(from.c_str(), "ab");
      std::fputs("other bytes", f);
      std::fclose(f);
    }
    return 0;
  });
  const bool ok = Run();
  faultlog::fs::SetHook(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(e.Traced("not as written after the rewrite"));
}

// A rewrite whose temporary file cannot be written whole (a write fails on
// the way, or the disk fills part-way) fails, and the log stays byte for
// byte, with no temporary file left.
TEST_P(Rewrites, AWriteThatFailsOnTheWayLeavesTheLog) {
  const std::string target = st.dir().path() + "/FAULTLOG/" + GetParam().log;
  const std::string before = Read(GetParam().log);
  // The log is not written again between the two passes: the second one starts from what the first
  // left, which the comparison with before has shown to be unchanged.
  for (const bool size_limit : {false, true}) {
    SCOPED_TRACE(size_limit ? "file-size limit" : "failing write");
    e.messages.clear();
    if (!size_limit) {
      faultlog::fs::SetHook([&](faultlog::fs::Op op, const std::string& path) {
        // Fails only writes to paths containing ".t", the temporary file's kind of extension, so
        // that the lock and the log itself are not affected.
        return op == faultlog::fs::Op::kWrite && path.find(".t") != std::string::npos ? ENOSPC : 0;
      });
    }
    bool ok;
    {
      // Empty in the first pass. In the second the limit ends with this block, so it holds for the
      // rewrite and not for the checks after it.
      std::optional<FileSizeLimit> limit;
      if (size_limit) limit.emplace(before.size() - 723 - 100);  // within the last record either rewrite keeps
      ok = Run();
    }
    faultlog::fs::SetHook(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(GetParam().log), before);
    // A leftover temporary file (.tNN) or lock file (.LCK) has another extension and would be
    // reported here by its path.
    for (auto& f : stdfs::directory_iterator(st.dir().path() + "/FAULTLOG"))
      EXPECT_EQ(f.path().extension(), ".log") << f.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Rewrites,
                         ::testing::Values(RewriteCase{"Purge", "flp_001.log"}, RewriteCase{"Replace", "flf_001.log"}),
                         [](const auto& i) { return std::string(i.param.name); });

// A rewrite changes only what it means to: every damaged line, and the header
// lines of a log of the current version, stay byte for byte.
struct KeepCase {
  const char* name;
  const char* log;
  std::string before;
  // The rewrite under test, given as a function so that upgrade, purge and replace can share one
  // test body. It returns whether each step succeeded.
  std::function<bool(C_FaultLogger&)> run;
  std::string after;
};

class RewritesKeep : public Logs, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(RewritesKeep, EveryLineNotChanged) {
  const KeepCase& c = GetParam();
  Write(c.log, c.before);
  e.env.other_languages = OtherLanguages;
  {
    // The inner block destroys the logger before the file is read back, so no open handle or lock
    // remains.
    C_FaultLogger log(nullptr, e.env, nullptr);
    EXPECT_TRUE(c.run(log));
  }
  EXPECT_EQ(Read(c.log), c.after);
  // Damaged lines are carried along silently; they are no reason to bother the user with a
  // message.
  EXPECT_TRUE(e.messages.empty());
  for (auto& f : stdfs::directory_iterator(st.dir().path() + "/FAULTLOG"))
    EXPECT_EQ(f.path().extension(), ".log") << f.path();
}

// Two kinds of damage: a whole line with far too few fields, and a record broken off after 300
// characters but still ended by CR LF.
const std::string kDamaged = "damaged\tline\r\n";
const std::string kTorn = Rec("00000009").substr(0, 300) + "\r\n";

// Opening is all it takes, since an older log is rewritten as part of OpenLog.
bool Upgrade(C_FaultLogger& log) { return log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, false); }
bool Purge1(C_FaultLogger& log) {
  return log.OpenLog(C_FaultLogger::kPartial, C_FaultLogger::kRead, true) && log.PurgePartialLog("00000001");
}
// Replaces record n of the full log with one whose text is "edited".
std::function<bool(C_FaultLogger&)> Edit(int n) {
  // The number is captured by value because the returned function is called after Edit has
  // returned.
  return [n](C_FaultLogger& log) {
    if (!log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, true)) return false;
    CFaultLogEntry r;
    // Counts readable records, not lines. In ReplaceAfterADamagedLine two reads reach 00000002
    // although a torn line stands between the two records.
    for (int i = 0; i < n; ++i)
      if (!log.ReadRecord(r)) return false;
    r.SetField(33, "edited");
    return log.ReplaceFullRecord(r, log.GetFilePosition());
  };
}
// The second line has two headings instead of 87, so a log in another language must be recognised
// by its first line alone.
const std::string kGerman = "Teilprotokoll V02.00\r\nK0\tK1\r\n";

// The damaged line in the upgrade case is copied as it stands while its neighbours change layout.
// In ReplaceBeforeATornEnd the last 100 characters have no CR LF, and none may be added. The
// German log keeps its own two header lines after the purge instead of getting new ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewritesKeep,
    ::testing::Values(
        KeepCase{"Upgrade", "flf_001.log",
                 Header("FULL ", 130) + Rec("00000001", "01032000", 130) + kDamaged + Rec("00000002", "01032000", 130),
                 Upgrade, Header("FULL ") + Rec("00000001") + kDamaged + Rec("00000002")},
        KeepCase{"Purge", "flp_001.log", Header("PART ") + Rec("00000001") + kTorn + Rec("00000002") + kDamaged, Purge1,
                 Header("PART ") + kTorn + Rec("00000002") + kDamaged},
        KeepCase{"ReplaceAfterADamagedLine", "flf_001.log", Header("FULL ") + Rec("00000001") + kTorn + Rec("00000002"),
                 Edit(2), Header("FULL ") + Rec("00000001") + kTorn + Rec("00000002", "01032000", 200, "edited")},
        KeepCase{"ReplaceBeforeATornEnd", "flf_001.log",
                 Header("FULL ") + Rec("00000001") + Rec("00000002").substr(0, 100), Edit(1),
                 Header("FULL ") + Rec("00000001", "01032000", 200, "edited") + Rec("00000002").substr(0, 100)},
        KeepCase{"PurgeOfALogInAnotherLanguage", "flp_001.log", kGerman + Rec("00000001") + Rec("00000002"), Purge1,
                 kGerman + Rec("00000002")}),
    [](const auto& i) { return std::string(i.param.name); });

// Reading accepts the foreign header and leaves the bytes alone: being in another language does
// not cause a rewrite.
TEST_F(Logs, HeaderOfAnotherLanguageIsRecognised) {
  const std::string bytes = "Teilprotokoll V02.00\r\nK0\tK1\r\n" + Rec("00000007");
  Write("flp_001.log", bytes);
  e.env.other_languages = OtherLanguages;
  C_FaultLogger log(nullptr, e.env, nullptr);
  std::string psn;
  EXPECT_TRUE(log.GetLastPartialPsn(psn));
  EXPECT_EQ(psn, "00000007");
  EXPECT_EQ(Read("flp_001.log"), bytes);
}

// Now is March 2000, so February and March stay and the rest goes, whether older or dated ahead.
// The second 0000000A is from February and would be kept by its month; it goes because of its PSN.
TEST_F(Logs, CompletingPurgesThePsnAndOldMonths) {
  Write("flp_001.log", Header("PART ") + Rec("0000000A", "10032000") +  // the one completed
                           Rec("0000000B", "01032000") +                 // this month: kept
                           Rec("0000000C", "15022000") +                 // last month: kept
                           Rec("0000000D", "31012000") +                 // two months back: dropped
                           Rec("0000000E", "01042000") +                 // a later month: dropped
                           Rec("0000000A", "20022000"));                 // the PSN again: dropped
  C_FaultLogger log(nullptr, e.env, nullptr);
  CFaultLogEntry done;
  done.SetField(3, "0000000A");
  done.SetField(1, "10032000");
  ASSERT_TRUE(log.CompleteEntry(done));
  EXPECT_EQ(Read("flp_001.log"), Header("PART ") + Rec("0000000B", "01032000") + Rec("0000000C", "15022000"));
  // The entry was passed in unpadded. It is padded here only to build the line expected in the
  // full log.
  done.PadFields();
  std::string line;
  AppendRecord(done, line);
  EXPECT_EQ(Read("flf_001.log"), Header("FULL ") + line);
  EXPECT_FALSE(Exists("FLF_001.LCK"));
  for (auto& f : stdfs::directory_iterator(st.dir().path() + "/FAULTLOG"))
    EXPECT_EQ(f.path().extension(), ".log") << f.path();  // no temporary file left
}

struct RepairCase {
  const char* start_date;
  const char* start_time;
  const char* minutes;  // field 32 padded
};

class RepairTimes : public Logs, public ::testing::WithParamInterface<RepairCase> {};

// Field 32 gets the minutes from the start in fields 1 and 2 to now: 11:15 to 12:00 gives 45, and
// a start at 12:05 gives -5. From 16:00 the day before it is 20 hours, or 1200 minutes, which does
// not fit the three characters of the field and becomes 0.
TEST_P(RepairTimes, MinutesSinceTheStart) {
  C_FaultLogger log(nullptr, e.env, nullptr);
  CFaultLogEntry* r = log.GetRecord();
  r->SetField(1, GetParam().start_date);
  r->SetField(2, GetParam().start_time);
  log.FinishRepairTimes(12);
  r->PadFields();
  EXPECT_STREQ(r->GetField(32), GetParam().minutes);
  EXPECT_STREQ(r->GetField(1), GetParam().start_date);  // the start is kept
  EXPECT_STREQ(r->GetField(2), GetParam().start_time);
}

// Now is 15.03.2000 12:00.
INSTANTIATE_TEST_SUITE_P(Cases, RepairTimes,
                         ::testing::Values(RepairCase{"15032000", "1115", "45 "},
                                           RepairCase{"14032000", "1600", "0  "},  // 1200 minutes
                                           RepairCase{"15032000", "1205", "-5 "},
                                           RepairCase{"29022000", "1200", "0  "},
                                           RepairCase{"15032000", "1200", "0  "}));

struct WarrantyCase {
  std::time_t now;
  const char* start;  // field 40
  int months;
  const char* within;
};

// Field 40 holds month and two-digit year, and field 42 receives Y or N.
class Warranty : public Logs, public ::testing::WithParamInterface<WarrantyCase> {};

TEST_P(Warranty, CountedInCalendarMonths) {
  // Replaces the time set by the fixture, as the cases are counted from different dates.
  plat::clk::use_virtual(GetParam().now);
  C_FaultLogger log(nullptr, e.env, nullptr);
  log.GetRecord()->SetField(40, GetParam().start);
  log.FinishRepairTimes(GetParam().months);
  EXPECT_STREQ(log.GetRecord()->GetField(42), GetParam().within);
}

constexpr std::time_t k1998 = 889963200;  // 1998-03-15 12:00
// Days play no part. From April 1997 to March 1998 is 11 months, less than 12, so Y; from March
// 1997 it is 12, so N. A start in a later month is N although the difference of -1 is below 12.
// With -1 months allowed, even the current month is outside. Year 00 is read as 2000, two months
// before kNow's March.
INSTANTIATE_TEST_SUITE_P(Cases, Warranty,
                         ::testing::Values(WarrantyCase{k1998, "0195", 12, "N"},
                                           WarrantyCase{k1998, "0000", 1, "Y"},
                                           WarrantyCase{k1998, "0497", 12, "Y"},   // 11 months
                                           WarrantyCase{k1998, "0397", 12, "N"},   // 12 months
                                           WarrantyCase{k1998, "0498", 12, "N"},   // a later month
                                           WarrantyCase{k1998, "0398", -1, "N"},
                                           WarrantyCase{kNow, "0100", 12, "Y"}));

TEST(ParseDate, FormsAndToday) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // This test has no fixture, so it sets the zone and clock itself and has to restore the real
  // clock at its end.
  plat::clk::use_virtual(kNow);
  // Eight digits are day, month and year. The results follow std::tm: months count from 0, so June
  // is 5, and years from 1900, so 1999 is 99.
  std::tm t = C_FaultLogger::ParseDate("05061999");
  EXPECT_EQ(t.tm_mday, 5);
  EXPECT_EQ(t.tm_mon, 5);
  EXPECT_EQ(t.tm_year, 99);
  // Four digits are month and two-digit year. The century changes between 89 and 90: 89 becomes
  // 2089 and 90 becomes 1990.
  t = C_FaultLogger::ParseDate("0789");
  EXPECT_EQ(t.tm_year + 1900, 2089);
  t = C_FaultLogger::ParseDate("0790");
  EXPECT_EQ(t.tm_year + 1900, 1990);
  t = C_FaultLogger::ParseDate("00061999");  // a zero part: today
  EXPECT_EQ(t.tm_mday, 15);
  EXPECT_EQ(t.tm_year, 100);
  // Three digits fit neither form, so the result is today; month 2 is March.
  t = C_FaultLogger::ParseDate("123");
  EXPECT_EQ(t.tm_mon, 2);
  plat::clk::use_real();
}

class Replace : public Logs {
 protected:
  // Opens the full log with the lock and reads up to record n; returns its end.
  long ReadTo(C_FaultLogger& log, int n, CFaultLogEntry& r) {
    // EXPECT is used rather than ASSERT, which cannot be used in a function that returns a value.
    // The log stays open and locked for the replacement that follows.
    EXPECT_TRUE(log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, true));
    for (int i = 0; i < n; ++i) EXPECT_TRUE(log.ReadRecord(r));
    return log.GetFilePosition();
  }
  const std::string before = Header("FULL ") + Rec("00000001") + Rec("00000002");
};

// The replacement is the very object returned by GetRecord. If the rewrite read old records into
// it before writing it out, the edited text would be lost.
TEST_F(Replace, FirstRecordIsReplacedFromTheLoggersOwnRecord) {
  Write("flf_001.log", before);
  C_FaultLogger log(nullptr, e.env, nullptr);
  CFaultLogEntry* own = log.GetRecord();
  long pos = ReadTo(log, 1, *own);
  own->SetField(33, "edited");
  ASSERT_TRUE(log.ReplaceFullRecord(*own, pos));
  log.CloseLog(true);
  EXPECT_EQ(Read("flf_001.log"), Header("FULL ") + Rec("00000001", "01032000", 200, "edited") + Rec("00000002"));
}

TEST_F(Replace, RefusedWhenNothingEndsThereOrTheRecordChanged) {
  Write("flf_001.log", before);
  C_FaultLogger log(nullptr, e.env, nullptr);
  CFaultLogEntry r;
  long pos = ReadTo(log, 1, r);
  r.SetField(33, "edited");
  // One byte past the end of the first record is not the end of any record, so there is nothing to
  // replace.
  EXPECT_FALSE(log.ReplaceFullRecord(r, pos + 1));
  // The position is right this time, but the record ending there has PSN 00000001. The two extra
  // arguments are what the caller believes it is replacing, and a mismatch is refused.
  EXPECT_FALSE(log.ReplaceFullRecord(r, pos, "00000002", "01032000"));  // not what the list showed
  log.CloseLog(true);
  EXPECT_EQ(Read("flf_001.log"), before);
}

// The last record breaks off after 200 characters with no line end. It is passed over when
// reading, and the append first ends that line; otherwise the new record would run on from the
// torn one and be unreadable too.
TEST_F(Logs, TruncatedLastLineIsSkippedAndTheNextAppendStartsALine) {
  const std::string torn = Header("PART ") + Rec("00000001") + Rec("00000002").substr(0, 200);
  Write("flp_001.log", torn);
  C_FaultLogger log(nullptr, e.env, nullptr);
  std::string psn;
  ASSERT_TRUE(log.GetLastPartialPsn(psn));
  EXPECT_EQ(psn, "00000001");
  CFaultLogEntry* r = log.GetRecord();
  r->SetField(0, "A");
  r->SetField(1, "01032000");
  r->SetField(2, "1000");
  r->SetField(3, "00000003");
  ASSERT_TRUE(log.AddPartialEntry());
  EXPECT_EQ(Read("flp_001.log"), torn + "\r\n" + Rec("00000003"));
  ASSERT_TRUE(log.GetLastPartialPsn(psn));
  EXPECT_EQ(psn, "00000003");
  CFaultLogEntry found;
  EXPECT_TRUE(log.FindPartialEntry("00000003", found));
  // Still one, although the log has been read more than once by now: the count is not added up
  // over the calls.
  EXPECT_EQ(log.GetDamagedLines(), 1);
  EXPECT_TRUE(e.Traced("damaged line"));
}

// An append that cannot finish leaves the log as it was and says so.
struct ShortAppendCase {
  const char* name;
  const char* log;  // the log appended to
  bool size_limit;  // the write runs into a file-size limit part-way; else it fails at once
  int error;        // the failing write's error (without the size limit)
};

class ShortAppend : public Logs, public ::testing::WithParamInterface<ShortAppendCase> {};

TEST_P(ShortAppend, LogCutBackAndShown) {
  const ShortAppendCase& c = GetParam();
  // The torn end makes the append add a CR LF as well, so cutting back has to remove that too and
  // not just the record.
  const std::string partial = Header("PART ") + Rec("00000001") + Rec("00000002").substr(0, 150);  // a torn end
  const std::string full = Header("FULL ") + Rec("00000003");
  Write("flp_001.log", partial);
  Write("flf_001.log", full);
  const std::string target = st.dir().path() + "/FAULTLOG/" + c.log;
  bool ok;
  {
    C_FaultLogger log(nullptr, e.env, nullptr);
    log.NewEntry(C_FaultLogger::kAutomaticEntry);
    // This PSN is in the partial log. Completing it would purge it from there, so the unchanged
    // partial log below shows that nothing is purged when the full log could not take the entry.
    log.GetRecord()->SetField(3, "00000001");
    if (!c.size_limit) {
      faultlog::fs::SetHook([&](faultlog::fs::Op op, const std::string& path) {
        return op == faultlog::fs::Op::kWrite && path == target ? c.error : 0;
      });
    }
    {
      std::optional<FileSizeLimit> limit;
      // Leaves room for 100 bytes, less than a record, so the write stops after part of it has
      // reached the file.
      if (c.size_limit) limit.emplace(stdfs::file_size(target) + 100);
      ok = std::string(c.log) == "flp_001.log" ? log.AddPartialEntry() : log.CompleteEntry(*log.GetRecord());
    }
    faultlog::fs::SetHook(nullptr);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(Read("flp_001.log"), partial);
  EXPECT_EQ(Read("flf_001.log"), full);
  ASSERT_EQ(e.messages.size(), 1u);
  // The message names the log that could not be written, with the directory in the configured
  // backslash form.
  EXPECT_EQ(e.messages[0].text, "S30093\nFAULTLOG\\" + std::string(c.log));
  for (auto& f : stdfs::directory_iterator(st.dir().path() + "/FAULTLOG"))
    EXPECT_EQ(f.path().extension(), ".log") << f.path();  // no temporary or lock file left
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortAppend,
                         ::testing::Values(ShortAppendCase{"PartialCutShort", "flp_001.log", true, 0},
                                           ShortAppendCase{"PartialDiskFull", "flp_001.log", false, ENOSPC},
                                           ShortAppendCase{"FullCutShort", "flf_001.log", true, 0},
                                           ShortAppendCase{"FullOverQuota", "flf_001.log", false, EDQUOT}),
                         [](const auto& i) { return std::string(i.param.name); });

// An append is one write, the CR LF that ends a torn last line included: a
// second write on the log while it appends is refused here, as another
// writer's bytes could land between the two.
TEST_F(Logs, AppendIsOneWrite) {
  const std::string torn = Header("PART ") + Rec("00000001") + Rec("00000002").substr(0, 200);
  Write("flp_001.log", torn);
  const std::string target = st.dir().path() + "/FAULTLOG/flp_001.log";
  int writes = 0;
  faultlog::fs::SetHook([&](faultlog::fs::Op op, const std::string& path) {
    // The counter goes up only for writes to this log, as && stops at the first false part. The
    // first write gives 1 and passes, a second would give 2 and fail with ENOSPC.
    return op == faultlog::fs::Op::kWrite && path == target && ++writes > 1 ? ENOSPC : 0;
  });
  C_FaultLogger log(nullptr, e.env, nullptr);
  CFaultLogEntry* r = log.GetRecord();
  r->SetField(0, "A");
  r->SetField(1, "01032000");
  r->SetField(2, "1000");
  r->SetField(3, "00000003");
  const bool ok = log.AddPartialEntry();
  faultlog::fs::SetHook(nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Read("flp_001.log"), torn + "\r\n" + Rec("00000003"));
}

// A missing log is a failure, while a log with only a header is a success with no PSN. The
// starting "x" shows that the result is cleared even on failure.
TEST_F(Logs, LastPsnOfAnEmptyOrMissingLog) {
  C_FaultLogger log(nullptr, e.env, nullptr);
  std::string psn = "x";
  EXPECT_FALSE(log.GetLastPartialPsn(psn));
  EXPECT_EQ(psn, "");
  Write("flp_001.log", Header("PART "));
  EXPECT_TRUE(log.GetLastPartialPsn(psn));
  EXPECT_EQ(psn, "");
}

// Taking the lock also tidies up after an interrupted rewrite, but only under this station's
// number; a file of station 002 may be in use there.
TEST_F(Logs, LeftoverTemporaryFileIsRemovedAndOthersAreKept) {
  Write("flp_001.t07", "half a rewrite");
  Write("flp_002.t07", "another station's");
  C_FaultLogger log(nullptr, e.env, nullptr);
  ASSERT_TRUE(log.AcquireLock());
  EXPECT_FALSE(Exists("flp_001.t07"));
  EXPECT_TRUE(Exists("flp_002.t07"));
}

// No CloseLog is called, so only the destructor can have removed the lock file.
TEST_F(Logs, DestructorReleasesTheLock) {
  Write("flp_001.log", Header("PART "));
  {
    C_FaultLogger log(nullptr, e.env, nullptr);
    ASSERT_TRUE(log.OpenLog(C_FaultLogger::kPartial, C_FaultLogger::kRead, true));
    EXPECT_TRUE(Exists("FLF_001.LCK"));
  }
  EXPECT_FALSE(Exists("FLF_001.LCK"));
}

TEST_F(Logs, RefusalNamesTheBlockingFile) {
  // An empty file of this name is enough to block: its presence counts, not its content.
  Write("COLLECT1.LCK", "");
  C_FaultLogger log(nullptr, e.env, nullptr);
  EXPECT_FALSE(log.AddPartialEntry());
  EXPECT_EQ(log.GetLockStatus(), 1);
  ASSERT_EQ(e.messages.size(), 1u);
  EXPECT_EQ(e.messages[0].text.substr(0, 4), "S40\n");
  EXPECT_NE(e.messages[0].text.find("COLLECT1.LCK is"), std::string::npos);
  // The lock comes before any writing, so the refused append has not even created the log.
  EXPECT_FALSE(Exists("flp_001.log"));
  // Completing goes under the lock as well: nothing is written.
  Write("flp_001.log", Header("PART ") + Rec("00000001"));
  CFaultLogEntry done;
  done.SetField(3, "00000001");
  EXPECT_FALSE(log.CompleteEntry(done));
  EXPECT_FALSE(Exists("flf_001.log"));
  EXPECT_EQ(Read("flp_001.log"), Header("PART ") + Rec("00000001"));
}

// On a share, racing exclusive creates of a temporary name may fail with
// EPERM: the name is tried again when it is gone, the next one is taken when
// another station has it, and only a refusal that stays is "no directory".
struct ShareCreateCase {
  const char* name;
  int error;
  int failing;         // creates of fl?_001.tNN that fail with it
  bool name_taken;     // a file has the first name tried
  bool added;
};

class ShareCreates : public Logs, public ::testing::WithParamInterface<ShareCreateCase> {};

TEST_P(ShareCreates, RetriedAsBusy) {
  const ShareCreateCase& c = GetParam();
  char first[16];
  // The first temporary name ends in the process id modulo 100, two digits wide: process 12345
  // tries flp_001.t45. The test has to build the same name to occupy it beforehand.
  std::snprintf(first, sizeof first, "flp_001.t%02d", int(::getpid() % 100));
  if (c.name_taken) Write(first, "another program's");
  int failed = 0;
  faultlog::fs::SetHook([&](faultlog::fs::Op op, const std::string& path) {
    const bool temp = path.find("_001.t") != std::string::npos;
    // Counts only creates of temporary names. With failing at 3, the calls numbered 0, 1 and 2
    // fail and the fourth goes through.
    return op == faultlog::fs::Op::kCreate && temp && failed++ < c.failing ? c.error : 0;
  });
  C_FaultLogger log(nullptr, e.env, nullptr);
  CFaultLogEntry* r = log.GetRecord();
  r->SetField(0, "A");
  r->SetField(1, "01032000");
  r->SetField(2, "1000");
  r->SetField(3, "00000001");
  // The log does not exist yet and is built under a temporary name first, which is why a failing
  // create there decides whether the append succeeds.
  const bool added = log.AddPartialEntry();
  faultlog::fs::SetHook(nullptr);
  EXPECT_EQ(added, c.added);
  if (c.added) {
    EXPECT_TRUE(e.messages.empty());
    EXPECT_EQ(Read("flp_001.log"), Header("PART ") + Rec("00000001"));
  } else {
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0].text, "S38");
    EXPECT_FALSE(Exists("flp_001.log"));
  }
}

// EPERM and ESTALE are tried again, up to three failures in these cases. In RacingCreateLost the
// name exists, so the next one is used. The 1000 failures stand for a refusal that outlasts the
// retries, and ENOSPC ends the attempt at its first occurrence.
INSTANTIATE_TEST_SUITE_P(Cases, ShareCreates,
                         ::testing::Values(ShareCreateCase{"RacingCreate", EPERM, 1, false, true},
                                           ShareCreateCase{"RacingCreateThreeTimes", EPERM, 3, false, true},
                                           ShareCreateCase{"RacingCreateLost", EPERM, 1, true, true},
                                           ShareCreateCase{"StaleHandle", ESTALE, 2, false, true},
                                           ShareCreateCase{"RefusedForGood", EPERM, 1000, false, false},
                                           ShareCreateCase{"NoSpace", ENOSPC, 1, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

struct DirCase {
  const char* name;
  const char* dir;
  const char* station;
};

class BadDirectory : public Logs, public ::testing::WithParamInterface<DirCase> {};

TEST_P(BadDirectory, Message38) {
  // A separate environment is used in place of the fixture's, so the messages are counted on this
  // one.
  fltest::Env bad(GetParam().dir, GetParam().station);
  C_FaultLogger log(nullptr, bad.env, nullptr);
  EXPECT_FALSE(log.AddPartialEntry());
  ASSERT_EQ(bad.messages.size(), 1u);
  EXPECT_EQ(bad.messages[0].text, "S38");
}

// The station number becomes part of file names, so a separator or a wildcard in it is refused
// like a directory that is not there.
INSTANTIATE_TEST_SUITE_P(Cases, BadDirectory,
                         ::testing::Values(DirCase{"NotConfigured", "", "001"},
                                           DirCase{"Missing", "NOSUCH\\", "001"},
                                           DirCase{"StationIdWithSeparator", "FAULTLOG\\", "a\\b"},
                                           DirCase{"StationIdWildcard", "FAULTLOG\\", "*"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Logs, PhoneRecordCopiesAreBounded) {
  char phone[kFaultLogPhoneDataSize];
  std::memset(phone, 'x', sizeof phone);  // no terminator anywhere
  // Nine bytes, so the terminator is copied with the eight characters. It is the only one in the
  // buffer, and a copy that ran to the next terminator would go far beyond its field.
  std::memcpy(phone + 32, "0012D687", 9);
  C_FaultLogger log(nullptr, e.env, phone);
  EXPECT_TRUE(log.NewEntry(C_FaultLogger::kManualEntry));
  CFaultLogEntry* r = log.GetRecord();
  EXPECT_STREQ(r->GetField(0), "M");
  EXPECT_STREQ(r->GetField(3), "0012D687");
  EXPECT_STREQ(r->GetField(4), "xxxxxxx");     // width 7 of an 8-byte place
  EXPECT_STREQ(r->GetField(52), "xxxx");
  // Sixteen characters go to offset 14 and their terminator to offset 30, short of the PSN at 32,
  // which has to survive the copy.
  r->SetField(38, "1234567890123456");
  // An emptied field is padded and arrives as four blanks, replacing the x characters that stood
  // there.
  r->SetField(5, "");
  r->PadFields();
  EXPECT_TRUE(log.CopyToPhoneData());
  EXPECT_STREQ(phone + 14, "1234567890123456");
  EXPECT_STREQ(phone + 8, "    ");
  EXPECT_STREQ(phone + 32, "0012D687");
  C_FaultLogger none(nullptr, e.env, nullptr);
  // Without phone data the call returns false but still prepares the record, so an automatic entry
  // can go on from there.
  EXPECT_FALSE(none.NewEntry(C_FaultLogger::kAutomaticEntry));
  EXPECT_STREQ(none.GetRecord()->GetField(0), "A");
}

}  // namespace
