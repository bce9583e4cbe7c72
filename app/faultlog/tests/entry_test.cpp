/*
 * Checks fault log records from a single field up to a whole log read back from a byte stream.
 * Tables of cases drive most tests: field texts, header lines and complete logs, each with its
 * expected result. Log builds the input text with the same AppendRecord that the reader test later
 * uses to write records back, so reading and writing are compared byte for byte. The expected
 * sizes hang together: changing a column width or the number of columns changes the totals, the
 * record lengths and the offsets used to build damaged logs.
 */
#include <faultlog/entry.h>
#include <faultlog/log_format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "test_env.h"

namespace {

using namespace faultlog;

TEST(FaultLogEntry, NewRecordIsEmptyAndPadsToWidths) {
  CFaultLogEntry r;
  ASSERT_EQ(r.count, 87);
  for (int i = 0; i < 87; ++i) EXPECT_STREQ(r.GetField(BYTE(i)), "") << i;
  r.PadFields();
  int total = 0;
  for (int i = 0; i < 87; ++i) {
    EXPECT_EQ(std::string(r.GetField(BYTE(i))), std::string(FaultLogColumns[i].width, ' ')) << i;
    total += FaultLogColumns[i].width;
  }
  // With a TAB after each of the 87 fields and CR LF at the end this gives the 2.00 record length:
  // 634 + 87 + 2 = 723.
  EXPECT_EQ(total, 634);
  // Valid indexes run from 0 to 86, so 87 is the first one refused and 255 the largest a BYTE can
  // hold.
  EXPECT_EQ(r.GetField(87), nullptr);
  EXPECT_EQ(r.GetField(255), nullptr);
}

struct SetCase {
  BYTE index;
  const char* text;
  const char* stored;        // after SetField
  const char* padded;        // after PadFields
};

class SetFieldTable : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetFieldTable, StoresAtMostTheWidthWithoutSeparators) {
  const SetCase& c = GetParam();
  CFaultLogEntry r;
  // The result is 1 even when the text is cut: twelve characters for field 3 still succeed and
  // leave eight.
  EXPECT_EQ(r.SetField(c.index, c.text), 1);
  EXPECT_STREQ(r.GetField(c.index), c.stored);
  r.PadFields();
  EXPECT_STREQ(r.GetField(c.index), c.padded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetFieldTable,
    ::testing::Values(SetCase{3, "0012D687ABCD", "0012D687", "0012D687"},  // cut to 8
                      SetCase{3, "12", "12", "12      "},
                      SetCase{0, "A", "A", "A"},
                      SetCase{32, "45", "45", "45 "},
                      SetCase{33, "a\tb\rc\nd", "a b c d", "a b c d             "},  // separators blanked
                      SetCase{86, "YES", "Y", "Y"},
                      SetCase{38, "", "", "                "}));

TEST(FaultLogEntry, CountedTextBlanksNulAndOutOfRangeIsRefused) {
  CFaultLogEntry r;
  // The count of 5 takes in the NUL and what follows it. Stored as a blank, it no longer ends the
  // string that GetField returns, so "cd" stays readable.
  EXPECT_EQ(r.SetFieldBytes(33, "ab\0cd", 5), 1);
  EXPECT_STREQ(r.GetField(33), "ab cd");
  EXPECT_EQ(r.SetField(87, "x"), 0);
  r.TruncateField(87);  // no effect, no fault
  CFaultLogEntry copy;
  copy.CopyFields(r);
  EXPECT_STREQ(copy.GetField(33), "ab cd");
}

TEST(FaultLogColumns, VersionsAndRecordLengths) {
  // Record line lengths of the three log versions.
  EXPECT_EQ(RecordLength(200), 723);
  EXPECT_EQ(RecordLength(100), 298);
  EXPECT_EQ(RecordLength(130), 369);
  int n100 = 0, n130 = 0;
  for (int i = 0; i < 87; ++i) {
    // FieldInVersion adds one for each column present, so the sums are the numbers of columns in a
    // 1.00 and a 1.30 record.
    n100 += FieldInVersion(i, 100);
    n130 += FieldInVersion(i, 130);
  }
  EXPECT_EQ(n100, 38);
  EXPECT_EQ(n130, 46);
  // Field 6 exists from 1.30: in a 1.30 or 2.00 log, not in a 1.00 one.
  EXPECT_FALSE(FieldInVersion(6, 100));
  EXPECT_TRUE(FieldInVersion(6, 130));
  EXPECT_TRUE(FieldInVersion(6, 200));
  EXPECT_EQ(FaultLogColumns[53].MacroVersion(), 103);
  EXPECT_EQ(FaultLogColumns[54].MacroVersion(), 102);
  EXPECT_EQ(FaultLogColumns[7].MacroVersion(), 101);
  int flagged = 0;
  for (auto& c : FaultLogColumns) flagged += c.flag;
  EXPECT_EQ(flagged, 26 + 1 + 2 + 41);
}

struct HeaderCase {
  const char* line;
  int version;
};

class HeaderTable : public ::testing::TestWithParam<HeaderCase> {};

// Without a header argument only the end of the line counts: V, two digits, a point, two digits.
// V02.01 gives 201, the digits read as one number. One digit too few, or a blank after the mark,
// gives 0.
TEST_P(HeaderTable, VersionFromTheTrailingMark) {
  EXPECT_EQ(HeaderVersion(GetParam().line), GetParam().version);
}

// A header line is the header text of the kind asked for followed directly by
// the version: a line that only ends in a version is not a log.
struct KnownHeaderCase {
  const char* line;
  const char* header;
  int version;
};

class KnownHeaderTable : public ::testing::TestWithParam<KnownHeaderCase> {};

TEST_P(KnownHeaderTable, VersionOnlyAfterTheHeaderText) {
  EXPECT_EQ(HeaderVersion(GetParam().line, GetParam().header), GetParam().version);
}

// The text must match from the first character to the mark, so XPART and a doubled blank both give
// 0. An empty header text leaves the version alone as the whole line.
INSTANTIATE_TEST_SUITE_P(Cases, KnownHeaderTable,
                         ::testing::Values(KnownHeaderCase{"PART V02.00", "PART ", 200},
                                           KnownHeaderCase{"PART V01.30", "PART ", 130},
                                           KnownHeaderCase{"FULL V02.00", "PART ", 0},
                                           KnownHeaderCase{"Notes V02.00", "PART ", 0},
                                           KnownHeaderCase{"XPART V02.00", "PART ", 0},
                                           KnownHeaderCase{"PART  V02.00", "PART ", 0},
                                           KnownHeaderCase{"PART V02.00x", "PART ", 0},
                                           KnownHeaderCase{"PART ", "PART ", 0},
                                           KnownHeaderCase{"V02.00", "", 200}));

INSTANTIATE_TEST_SUITE_P(Cases, HeaderTable,
                         ::testing::Values(HeaderCase{"PART V02.00", 200},
                                           HeaderCase{"Teilprotokoll V01.30", 130},  // another language
                                           HeaderCase{"V01.00", 100},
                                           HeaderCase{"PART V02.01", 201},
                                           HeaderCase{"PART V2.00", 0},
                                           HeaderCase{"PART V02.00 ", 0},
                                           HeaderCase{"not a log", 0},
                                           HeaderCase{"", 0}));

std::string Line(const CFaultLogEntry& r) {
  std::string s;
  AppendRecord(r, s);
  return s;
}

// Only three fields are set and PadFields is not called, yet the line has full length:
// AppendRecord writes unset fields as blanks. Parsing keeps those blanks, so field 5 comes back as
// four spaces and not as an empty string.
TEST(LogFormat, RecordLineRoundTripsAndIsChecked) {
  CFaultLogEntry r;
  r.SetField(0, "A");
  r.SetField(3, "0012D687");
  r.SetField(86, "N");
  std::string s = Line(r);
  ASSERT_EQ(s.size(), 723u);
  EXPECT_EQ(s.substr(0, 13), "A\t        \t  ");
  EXPECT_EQ(s.substr(719), "N\t\r\n");
  ASSERT_TRUE(IsRecordLine(s.data(), 200));
  CFaultLogEntry back;
  ParseRecord(s.data(), 200, back);
  EXPECT_STREQ(back.GetField(3), "0012D687");
  EXPECT_STREQ(back.GetField(5), "    ");

  std::string moved = s;
  // The length is unchanged here, so the check has to look at the separator positions and not just
  // at where the line ends.
  moved[1] = 'x';  // the TAB after field 0 gone
  EXPECT_FALSE(IsRecordLine(moved.data(), 200));
  std::string early = s;
  early[100] = '\n';  // a line end inside
  EXPECT_FALSE(IsRecordLine(early.data(), 200));
}

// Builds a log of two header lines and the given number of records. Field 3 holds the record
// number from 1 as eight hex digits, so the 80th record is 00000050. Each record is first written
// in full and then reduced to the columns of the version asked for.
std::string Log(int version, int records, const char* header = "PART ") {
  std::string s = std::string(header) + VersionText(version) + "\r\nH0\tH1\r\n";
  for (int i = 0; i < records; ++i) {
    CFaultLogEntry r;
    char psn[9];
    std::snprintf(psn, sizeof psn, "%08X", i + 1);
    r.SetField(3, psn);
    r.PadFields();
    std::string line;
    AppendRecord(r, line);
    line = fltest::InVersion(line, version);
    s += line;
  }
  return s;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  int version;
  std::vector<std::string> psns;
  int damaged;
};

class ReaderTable : public ::testing::TestWithParam<ReadCase> {};

// Gives at most 64 KiB at a time, as a file read does.
class ChunkSource : public ByteSource {
 public:
  // Only a view is kept, so the bytes must outlive the source.
  explicit ChunkSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buf, std::size_t n) override {
    // The smallest of the three limits applies; once all bytes are given out this is 0, which
    // marks the end.
    n = std::min({n, std::size_t{65536}, bytes_.size() - pos_});
    std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

TEST_P(ReaderTable, IntactRecordsAndDamagedLinesStepped) {
  const ReadCase& c = GetParam();
  ChunkSource src(c.bytes);
  LogReader reader(src);
  EXPECT_EQ(reader.ReadHeader({"PART "}), c.version);
  std::vector<std::string> psns;
  // Taken after ReadHeader, which has to run first for the header lines to be there.
  std::string kept = reader.header_lines();
  CFaultLogEntry r;
  // Next appends the damaged lines it steps over to kept before the record it returns is added
  // below, so kept grows in the order of the log.
  while (reader.Next(r, &kept)) {
    psns.push_back(r.GetField(3));
    std::string line;
    AppendRecord(r, line);
    kept += fltest::InVersion(line, c.version);
  }
  EXPECT_EQ(psns, c.psns);
  EXPECT_EQ(reader.damaged_lines(), c.damaged);
  // The header lines, the records and the damaged lines stepped over are
  // together the whole log, byte for byte.
  if (c.version) {
    // Compared only for a recognised log; with version 0 no records are expected and the text is
    // not rebuilt.
    EXPECT_EQ(kept, c.bytes);
  }
}

std::string Cut(std::string s, std::size_t drop) { return s.substr(0, s.size() - drop); }

// Records, then a damaged line whose CR is the last byte of the first 64 KiB
// read and its LF the first of the next, then one more record.
std::string CrOnTheReadBoundary() {
  std::string log = Log(200, 80);
  const std::string head = Log(200, 0);
  // Skips the header and 79 records, which leaves the 80th, 00000050.
  const std::string last = log.substr(head.size() + 79 * 723);
  // 79 - 70 leaves nine records, so the reader must return 1 to 9 and then 50 hex.
  log.resize(head.size() + 79 * 723 - 723 * 70);  // header and nine records
  // Fills up to offset 65535, counted from 0. The CR added next takes that offset and the LF takes
  // 65536, the first byte of the second read.
  log.append(65535 - log.size(), 'x');
  return log + "\r\n" + last;
}

std::string TornInMiddle() {
  std::string two = Log(200, 2);
  std::string head = Log(200, 0);
  std::string rec1 = two.substr(head.size(), 723), rec2 = two.substr(head.size() + 723);
  // The first record keeps 300 of its 723 bytes but gets a proper line end. The reader must count
  // one damaged line and find the second record directly behind it.
  return head + rec1.substr(0, 300) + "\r\n" + rec2;
}

// A last record that lacks only its CR LF counts as damaged too, and its number is not among those
// returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTable,
    ::testing::Values(
        ReadCase{"empty", Log(200, 0), 200, {}, 0},
        ReadCase{"two", Log(200, 2), 200, {"00000001", "00000002"}, 0},
        ReadCase{"v100", Log(100, 2), 100, {"00000001", "00000002"}, 0},
        ReadCase{"v130", Log(130, 1), 130, {"00000001"}, 0},
        ReadCase{"truncated last line", Cut(Log(200, 2), 100), 200, {"00000001"}, 1},
        ReadCase{"last line without CR LF", Cut(Log(200, 2), 2), 200, {"00000001"}, 1},
        ReadCase{"torn line then resync", TornInMiddle(), 200, {"00000002"}, 1},
        ReadCase{"garbage line", Log(200, 0) + "junk\r\n" + Log(200, 1).substr(Log(200, 0).size()),
                 200, {"00000001"}, 1},
        ReadCase{"CR on the read boundary", CrOnTheReadBoundary(), 200,
                 {"00000001", "00000002", "00000003", "00000004", "00000005", "00000006", "00000007",
                  "00000008", "00000009", "00000050"},
                 1},
        ReadCase{"not a log", "hello\r\nworld\r\n", 0, {}, 0},
        ReadCase{"full log header", Log(200, 1, "FULL "), 0, {}, 0},
        ReadCase{"not a log ending in a version", "My notes V01.00\r\n" + Log(200, 1).substr(Log(200, 0).size()), 0,
                 {}, 0},
        ReadCase{"no line end", "PART V02.00", 0, {}, 0}),
    [](const auto& info) {
      // Test names may not contain blanks, so other characters become underscores. The cast keeps
      // isalnum defined for negative char values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The number is how many conversions the format must have; on a mismatch the third argument is
// returned instead. Two valid conversions do not excuse an additional %n.
TEST(LogFormat, CheckedFormatAcceptsOnlyUnsignedConversions) {
  EXPECT_EQ(CheckedFormat("%02u%02u%04u", 3, "x"), "%02u%02u%04u");
  EXPECT_EQ(CheckedFormat("%02u.%02u", 2, "x"), "%02u.%02u");
  EXPECT_EQ(CheckedFormat("%s%02u%04u", 3, "x"), "x");
  EXPECT_EQ(CheckedFormat("%02u%02u", 3, "x"), "x");
  EXPECT_EQ(CheckedFormat("%02u%02u%n", 2, "x"), "x");
}

}  // namespace
