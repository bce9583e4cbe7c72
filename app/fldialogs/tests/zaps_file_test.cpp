/*
 * Runs fl::AppendSwapRecord against a scratch station folder and compares the resulting
 * zapsswap.log byte for byte with the expected text. A log is a header line, SWAP records and an
 * END line whose number counts those records. The tests first cover a new log, then appends to
 * existing ones, then the limits on centre id, field and file size, and the refusals that must
 * leave the files as they were. The last two tests call the date and field checks directly, with
 * no station. ZapsTest supplies the station that the parameterised fixtures share.
 */
#include <fldialogs/zaps_file.h>

#include <faultlog/hostfs.h>
#include <plat/file.h>

#include <gtest/gtest.h>
#include <vtest/env.h>

namespace {

// std::tm counts years from 1900 and months from 0, so Day(2024, 3, 9) holds 124, 2 and 9. The
// remaining members stay zero.
std::tm Day(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  return t;
}

// The record date is fixed at 9 March 2024, which is why each added line in the expected logs ends
// in 20240309.
fl::ZAPSFileDataRecord Swap(const char* a, const char* b, const char* text) {
  fl::ZAPSFileDataRecord r;
  r.first_serial = a;
  r.second_serial = b;
  r.text = text;
  r.date = Day(2024, 3, 9);
  return r;
}

// A valid log with two records. END says 2 because the comment line is not counted.
const std::string kTwo =
    "KVRSWAP;V1.0;CENTRE9;20240101;\r\n"
    "# a comment the append keeps\r\n"
    "SWAP;111111111111111;222222222222222;screen;20240102;\r\n"
    "SWAP;333333333333333;444444444444444;keys;20240103;\r\n"
    "END;2;\r\n";

// Files are written and read through station_ with forward slashes, while the code under test gets
// the same folder as ".\\logs\\".
class ZapsTest : public ::testing::Test {
 protected:
  // Puts a file into logs first, so the folder is there even for tests that start without a log.
  void SetUp() override { station_.write("logs/.keep", ""); }
  std::string Log() const { return station_.read("logs/zapsswap.log"); }
  vtest::Station station_;
};

TEST_F(ZapsTest, FirstSwapCreatesTheLog) {
  // With no log yet, the header's centre id has to come from this ini.
  station_.write("zapsswap.ini", "[CENTRE]\r\nCentreID=CENTRE9\r\n");
  fl::AppendSwapRecord(".\\logs\\", Swap("111111111111111", "ABCDE123456", "screen"), Day(2024, 3, 9));
  EXPECT_EQ(Log(),
            "KVRSWAP;V1.0;CENTRE9;20240309;\r\n"
            "SWAP;111111111111111;ABCDE123456;screen;20240309;\r\n"
            "END;1;\r\n");
  // A successful append leaves no temporary file. One found without a log makes the next append
  // refuse, as the OnlyTheTmpLeft case shows.
  EXPECT_FALSE(faultlog::fs::Exists(".\\logs\\zapsswap.tmp"));
}

// An append adds its record after the last one and counts it in the END
// line; every other byte of the log stays: comments, lines of other kinds,
// the line ends as they were.
TEST_F(ZapsTest, AppendKeepsEveryOtherLineOfTheLog) {
  struct Row {
    const char* name;
    std::string before, after;
  };
  // Ends in CRLF whatever the log uses. In the LF row, only this line and the rewritten END line
  // get CRLF.
  const std::string added = "SWAP;555555555555555;666666666666666;board;20240309;\r\n";
  // The second row shows where the record goes: straight after the last SWAP line, ahead of the
  // comment before END, while END goes from 1 to 2. In the third there is no SWAP line, so the
  // record follows the header and END;0; becomes END;1; with a line end added.
  const Row rows[] = {
      {"a comment among the records", kTwo,
       "KVRSWAP;V1.0;CENTRE9;20240101;\r\n"
       "# a comment the append keeps\r\n"
       "SWAP;111111111111111;222222222222222;screen;20240102;\r\n"
       "SWAP;333333333333333;444444444444444;keys;20240103;\r\n" +
           added + "END;3;\r\n"},
      {"a comment before END, a line of another kind, LF line ends",
       "KVRSWAP;V1.0;C1;20240101;\nNOTE;kept;\nSWAP;1;2;t;20240102;\n# before the end\nEND;1;\n# after it\n",
       "KVRSWAP;V1.0;C1;20240101;\nNOTE;kept;\nSWAP;1;2;t;20240102;\n" + added +
           "# before the end\nEND;2;\r\n# after it\n"},
      {"END without a line end", "KVRSWAP;V1.0;C1;20240101;\r\nEND;0;",
       "KVRSWAP;V1.0;C1;20240101;\r\n" + added + "END;1;\r\n"},
  };
  // Each row overwrites the log, so rows don't depend on one another. No ini is written here: the
  // centre and date of an existing header are kept.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    station_.write("logs/zapsswap.log", row.before);
    fl::AppendSwapRecord(".\\logs\\", Swap("555555555555555", "666666666666666", "board"), Day(2024, 3, 9));
    EXPECT_EQ(Log(), row.after);
  }
}

// A centre id of the ini goes into a new log's header cut to 29 characters.
TEST_F(ZapsTest, NewLogHeaderTakesACentreIdOfAtMost29Characters) {
  // 29 is the longest id kept whole; 30 is the first that loses a character.
  const struct {
    std::size_t given, kept;
  } rows[] = {{29, 29}, {30, 29}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.given);
    std::string centre;
    // Letters restart after Z, so the 30th character is D and the expected header shows exactly
    // which one was dropped.
    for (std::size_t i = 0; i < row.given; ++i) centre += char('A' + i % 26);
    station_.write("zapsswap.ini", "[CENTRE]\r\nCentreID=" + centre + "\r\n");
    // Without this the second row would append to the first row's log and keep its header, and the
    // ini would not be tested.
    faultlog::fs::Remove(".\\logs\\zapsswap.log");
    fl::AppendSwapRecord(".\\logs\\", Swap("111111111111111", "ABCDE123456", "screen"), Day(2024, 3, 9));
    EXPECT_EQ(Log(), "KVRSWAP;V1.0;" + centre.substr(0, row.kept) +
                         ";20240309;\r\n"
                         "SWAP;111111111111111;ABCDE123456;screen;20240309;\r\n"
                         "END;1;\r\n");
  }
}

// A field of the log holds at most 99 characters: the longest is copied
// into the rewritten log as it stands.
TEST_F(ZapsTest, AFieldOf99CharactersInTheLogIsCopied) {
  // The accepted side of the limit; FieldOf100InTheLog below is the refused side.
  const std::string text(99, 't');
  const std::string log = "KVRSWAP;V1.0;C1;20240101;\r\nSWAP;1;2;" + text + ";20240102;\r\nEND;1;\r\n";
  station_.write("logs/zapsswap.log", log);
  fl::AppendSwapRecord(".\\logs\\", Swap("555555555555555", "666666666666666", "board"), Day(2024, 3, 9));
  EXPECT_EQ(Log(), "KVRSWAP;V1.0;C1;20240101;\r\nSWAP;1;2;" + text +
                       ";20240102;\r\n"
                       "SWAP;555555555555555;666666666666666;board;20240309;\r\n"
                       "END;2;\r\n");
}

// Every failure leaves the log as it was.
struct Failure {
  const char* name;
  std::string log;      // "" for none
  std::string ini;      // zapsswap.ini
  // When true, the temporary file is written with kTwo as its content, which is compared again
  // after the refusal.
  bool orphan_tmp;      // zapsswap.tmp present
  const char* text;     // of the new swap
  int kind;             // 0 format, 1 ini, 2 orphan tmp
};

class ZapsFailure : public ZapsTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ZapsFailure, RefusedLogUnchanged) {
  const Failure& p = GetParam();
  if (!p.log.empty()) station_.write("logs/zapsswap.log", p.log);
  station_.write("zapsswap.ini", p.ini);
  if (p.orphan_tmp) station_.write("logs/zapsswap.tmp", kTwo);
  // Wrapped in a lambda because EXPECT_THROW needs its exception type at compile time, so the
  // switch picks the type for the same call.
  const auto run = [&] {
    fl::AppendSwapRecord(".\\logs\\", Swap("555555555555555", "666666666666666", p.text), Day(2024, 3, 9));
  };
  switch (p.kind) {
    case 0: EXPECT_THROW(run(), fl::ZAPSFormatExcept); break;
    case 1: EXPECT_THROW(run(), fl::ZAPSIniFileExcept); break;
    default: EXPECT_THROW(run(), fl::ZAPSOrphanTempExcept); break;
  }
  if (!p.log.empty()) {
    EXPECT_EQ(Log(), p.log);
  } else {
    // A refusal that started without a log must not create one either.
    EXPECT_FALSE(faultlog::fs::Exists(".\\logs\\zapsswap.log"));
  }
  if (p.orphan_tmp) {
    EXPECT_EQ(station_.read("logs/zapsswap.tmp"), kTwo);
  }
}

// A usable ini, so a case that takes it can fail only for its own reason.
const std::string kIni = "[CENTRE]\r\nCentreID=C1\r\n";

// Two SWAP lines with END;3; or END;1; test the count in both directions, and 20240230 is no
// calendar date. NoCentre and OnlyTheTmpLeft start without a log.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZapsFailure,
    ::testing::Values(
        Failure{"EndSaysMore", "KVRSWAP;V1.0;C1;20240101;\r\nSWAP;1;2;t;20240102;\r\nSWAP;3;4;t;20240103;\r\nEND;3;\r\n",
                kIni, false, "x", 0},
        Failure{"EndSaysLess", "KVRSWAP;V1.0;C1;20240101;\r\nSWAP;1;2;t;20240102;\r\nSWAP;3;4;t;20240103;\r\nEND;1;\r\n",
                kIni, false, "x", 0},
        Failure{"BadDate", "KVRSWAP;V1.0;C1;20240101;\r\nSWAP;1;2;t;20240230;\r\nEND;1;\r\n", kIni, false, "x", 0},
        Failure{"NoSemicolonAtEnd", "KVRSWAP;V1.0;C1;20240101;\r\nSWAP;1;2;t;20240102\r\nEND;1;\r\n", kIni, false,
                "x", 0},
        Failure{"SemicolonInText", kTwo, kIni, false, "a;b", 0},
        Failure{"FieldOf100InTheLog",
                "KVRSWAP;V1.0;C1;20240101;\r\nSWAP;1;2;" + std::string(100, 't') + ";20240102;\r\nEND;1;\r\n",
                kIni, false, "x", 0},
        Failure{"ControlInText", kTwo, kIni, false, "a\tb", 0},
        Failure{"NoCentre", "", "[CENTRE]\r\n", false, "x", 1},
        Failure{"OnlyTheTmpLeft", "", kIni, true, "x", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The log is read whole up to the size limit of the station's files: one of
// exactly the limit takes the new swap; one a byte over it is a read error
// and stays as it was, never replaced by a new log.
struct SizeRow {
  const char* name;
  std::size_t size;
  bool appended;
};

class ZapsSize : public ZapsTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(ZapsSize, LimitDecides) {
  // Head and tail take 95 bytes, and the filler's "#", CR and LF another 3, so it holds size minus
  // 98 letters. A row size under 98 would wrap the unsigned subtraction.
  const std::string head = "KVRSWAP;V1.0;CENTRE9;20240101;\r\n";
  const std::string tail = "SWAP;111111111111111;222222222222222;screen;20240102;\r\nEND;1;\r\n";
  // A comment line fills the log to the row's size.
  const std::string comment = "#" + std::string(GetParam().size - head.size() - tail.size() - 3, 'c') + "\r\n";
  const std::string log = head + comment + tail;
  ASSERT_EQ(log.size(), GetParam().size);
  station_.write("logs/zapsswap.log", log);
  // A valid ini means a new log could be made, so the oversize row would notice if an unreadable
  // log were treated as a missing one.
  station_.write("zapsswap.ini", "[CENTRE]\r\nCentreID=CENTRE9\r\n");
  const auto run = [] {
    fl::AppendSwapRecord(".\\logs\\", Swap("555555555555555", "666666666666666", "board"), Day(2024, 3, 9));
  };
  if (!GetParam().appended) {
    EXPECT_THROW(run(), fl::ZAPSReadExcept);
    EXPECT_EQ(Log(), log);
    EXPECT_FALSE(faultlog::fs::Exists(".\\logs\\zapsswap.tmp"));
    return;
  }
  run();
  // The result is 54 bytes longer than the limit: it bounds the log that is read, not the one
  // written.
  EXPECT_EQ(Log(), head + comment + "SWAP;111111111111111;222222222222222;screen;20240102;\r\n"
                                    "SWAP;555555555555555;666666666666666;board;20240309;\r\nEND;2;\r\n");
}

INSTANTIATE_TEST_SUITE_P(Limit, ZapsSize,
                         ::testing::Values(SizeRow{"exactly_the_limit", fl::kMaxSwapLog, true},
                                           SizeRow{"a_byte_over", fl::kMaxSwapLog + 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// 29 February passes in 2024 and fails in 2023. Month 13, seven digits and a letter are refused
// too.
TEST(SwapDate, CalendarDatesOnly) {
  std::tm t{};
  EXPECT_TRUE(fl::ParseSwapDate("20240229", t));
  EXPECT_EQ(fl::FormatSwapDate(t), "20240229");
  EXPECT_FALSE(fl::ParseSwapDate("20230229", t));
  EXPECT_FALSE(fl::ParseSwapDate("20241301", t));
  EXPECT_FALSE(fl::ParseSwapDate("2024011", t));
  EXPECT_FALSE(fl::ParseSwapDate("2024a101", t));
}

// A semicolon would split the field and a line end would split the record; 99 characters is the
// same limit the log's own fields have.
TEST(SwapField, TextsOfTheLog) {
  EXPECT_TRUE(fl::IsSwapFieldText("ABCDE123456"));
  EXPECT_TRUE(fl::IsSwapFieldText(std::string(99, 'x')));
  EXPECT_FALSE(fl::IsSwapFieldText(std::string(100, 'x')));
  EXPECT_FALSE(fl::IsSwapFieldText("AB;DE123456"));
  EXPECT_FALSE(fl::IsSwapFieldText("line\r\n"));
}

}  // namespace
