// The short code memory list lines and files.
#include "files/scm_file.h"

#include <uicore/ini_file.h>

#include <plat/profile.h>
#include <gtest/gtest.h>
#include <vtest/env.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using rq::scm::Entry;
using rq::scm::Errors;

// Covers the three forms of a short code entry: the fixed-width list line, the `[SCM]` profile
// section and the text file with its own header. Entries are numbered from 0 in the code and from
// 1 in lines and profile keys. Readers report through two channels, the return value for an entry
// that cannot be understood and the Errors flags for what was wrong, so an entry cut to its limit
// still counts as valid. The name limit and the character that ends a number vary by phone and are
// passed in.
TEST(ScmLine, WiderNamesWidenTheColumn) {
  const rq::scm::Limits wide{20, 30};
  const std::string line = rq::scm::format_line(124, "555", "Carol", wide);
  // The name is padded to 20 characters and the number to 30, with one blank between them.
  EXPECT_EQ(line, "125: Carol" + std::string(15, ' ') + " 555" + std::string(27, ' '));
  // A name that fills its column leaves just the one blank before the number, so parsing has to go
  // by the same limits as formatting.
  const Entry e = rq::scm::parse_line(rq::scm::format_line(0, "1", std::string(20, 'N'), wide), wide);
  EXPECT_EQ(e.name, std::string(20, 'N'));
  EXPECT_EQ(e.number, "1");
}

TEST(ScmLine, FormatAndParse) {
  EXPECT_EQ(rq::scm::format_line(4, "123", "Bob"),
            "  5: Bob" + std::string(13, ' ') + " 123" + std::string(27, ' '));
  // An empty entry keeps the full width: 16 for the name, 1 blank and 30 for the number make the
  // 47.
  EXPECT_EQ(rq::scm::format_line(99, "", ""), "100: " + std::string(47, ' '));

  // Blanks that pad a column are dropped, those inside a text stay ("+358 40"). A line that ends
  // early gives an empty number, and one without a colon gives an empty entry.
  const struct {
    std::string line;
    const char* name;
    const char* number;
  } rows[] = {
      {rq::scm::format_line(4, "123", "Bob"), "Bob", "123"},
      {rq::scm::format_line(0, std::string(30, '9'), std::string(16, 'N')), "NNNNNNNNNNNNNNNN",
       "999999999999999999999999999999"},
      {rq::scm::format_line(2, "+358 40", "Ann Lee"), "Ann Lee", "+358 40"},
      {"  1: Ann", "Ann", ""},
      {"no colon", "", ""},
      {"1:", "", ""},
  };
  for (const auto& row : rows) {
    const Entry e = rq::scm::parse_line(row.line);
    EXPECT_EQ(e.name, row.name) << row.line;
    EXPECT_EQ(e.number, row.number) << row.line;
  }
}

TEST(ScmProfileFile, EntriesTable) {
  vtest::TempDir dir;
  const std::string path = dir.write("a.scm",
                                     "[SCM]\r\n1=A,B,C,12345\r\n2=Ann,\r\n3=NoComma\r\n"
                                     "4=" + std::string(20, 'n') + "," + std::string(35, '1') + "\r\n");
  C_COREINIFILE file(path.c_str());
  // The last comma separates name and number, so "A,B,C,12345" keeps two commas in its name. A
  // line without a comma is invalid, but a missing key is a valid empty entry. Texts that are too
  // long are cut to 16 and 30 characters.
  const struct {
    unsigned index;
    bool valid;
    const char* name;
    const char* number;
  } rows[] = {
      {0, true, "A,B,C", "12345"},
      {1, true, "Ann", ""},
      {2, false, "", ""},
      {3, true, "nnnnnnnnnnnnnnnn", "111111111111111111111111111111"},
      {4, true, "", ""},  // a missing key
  };
  for (const auto& row : rows) {
    // Starts with other texts, so the rows that expect an empty entry show that it was really
    // cleared.
    Entry e{"x", "y"};
    Errors errors;
    EXPECT_EQ(rq::scm::read_profile_entry(file, row.index, e, errors), row.valid) << row.index;
    EXPECT_EQ(e.name, row.name) << row.index;
    EXPECT_EQ(e.number, row.number) << row.index;
    EXPECT_EQ(errors.invalid_format, !row.valid) << row.index;
  }
  EXPECT_TRUE(rq::scm::has_scm_section(path));
}

TEST(ScmProfileFile, WrittenEntriesReadBack) {
  vtest::TempDir dir;
  const std::string path = dir.path() + "/out.scm";
  plat::ProfileDocument doc(path.c_str(), /*fresh=*/true);
  ASSERT_TRUE(rq::scm::write_profile_entry(doc, 0, {"Bob", "123"}));
  ASSERT_TRUE(rq::scm::write_profile_entry(doc, 1, {"", ""}));
  ASSERT_TRUE(doc.commit());
  // An empty entry is written as a lone comma. Without it the line would read back as invalid.
  EXPECT_EQ(dir.read("out.scm"), "[SCM]\r\n1=Bob,123\r\n2=,\r\n");
  C_COREINIFILE file(path.c_str());
  Entry e;
  Errors errors;
  EXPECT_TRUE(rq::scm::read_profile_entry(file, 0, e, errors));
  EXPECT_EQ(e.name, "Bob");
  EXPECT_EQ(e.number, "123");
}

// An entry copied from the phone into a settings file goes back the same:
// blanks before a name are part of it.
TEST(ScmProfileFile, NamesWithBlanksAndQuotesReadBack) {
  // A profile reader commonly trims the blanks around a value and strips a pair of quotes. These
  // names would lose characters that way, and the one of three blanks would vanish.
  const Entry rows[] = {{" Bob", "123"}, {"   ", "5"}, {"\"Al\"", ""}, {"'", "0"}, {"Ann  ", ""}};
  vtest::TempDir dir;
  const std::string path = dir.path() + "/out.suc";
  plat::ProfileDocument doc(path.c_str(), /*fresh=*/true);
  for (unsigned i = 0; i < std::size(rows); ++i) ASSERT_TRUE(rq::scm::write_profile_entry(doc, i, rows[i]));
  ASSERT_TRUE(doc.commit());
  C_COREINIFILE file(path.c_str());
  for (unsigned i = 0; i < std::size(rows); ++i) {
    Entry e;
    Errors errors;
    EXPECT_TRUE(rq::scm::read_profile_entry(file, i, e, errors)) << i;
    EXPECT_EQ(e.name, rows[i].name) << i;
    EXPECT_EQ(e.number, rows[i].number) << i;
  }
}

TEST(ScmProfileFile, FileWithoutScmSectionIsNotAnScmFile) {
  vtest::TempDir dir;
  EXPECT_FALSE(rq::scm::has_scm_section(dir.write("x.ini", "[Other]\r\n1=a,b\r\n")));
  // The length is given because the text contains a NUL, which would otherwise end it after two
  // bytes.
  EXPECT_FALSE(rq::scm::has_scm_section(dir.write("bin.dat", std::string("\x01\x02\x00\xFF", 4))));
  EXPECT_FALSE(rq::scm::has_scm_section(dir.path() + "/none.scm"));
  // Section names are compared without regard to case, and a section without keys is enough.
  EXPECT_TRUE(rq::scm::has_scm_section(dir.write("lower.scm", "[scm]\r\n")));
}

// The first bytes of the text form. Each hex escape ends where it should because '%' and 'S' are
// not hex digits.
const std::string kHeader = "\xAF%\xAFSCM PHONE";

// One line of a text file and what reading it must give: the return value, the entry and the
// flags.
struct TextRow {
  const char* what;
  std::string line;
  bool valid;
  std::string name;
  std::string number;
  Errors errors;
};

// Takes the flags in the order of the Errors fields, so that a table row can set one by its place.
Errors flags(bool format, bool name_long, bool number_long, bool bad_number, bool bad_name) {
  return {format, name_long, number_long, bad_number, bad_name};
}

TEST(ScmTextFile, EntryTable) {
  // In a name "/=" ends it, "//" is a slash and a slash with three digits is a character code. 321
  // keeps its low 8 bits, 321 - 256 = 65, which is 'A'; code 0 becomes '?' and is flagged. Any
  // other escape makes the entry invalid and empty. After a name that is too long the reader still
  // goes on to "/=", so the number is not lost.
  const TextRow rows[] = {
      {"plain", "Ann/=12345\r\n", true, "Ann", "12345", {}},
      {"escaped slash", "Ann//Lee/=12345\r\n", true, "Ann/Lee", "12345", {}},
      {"decimal code", "/065bc/=1\r\n", true, "Abc", "1", {}},
      {"code 000", "X/000/=1\r\n", true, "X?", "1", flags(false, false, false, false, true)},
      {"code above 255 keeps its low bits", "/321/=1\r\n", true, "A", "1", {}},
      {"bad escape", "X/a/=1\r\n", false, "", "", flags(true, false, false, false, false)},
      {"short code", "X/06b/=1\r\n", false, "", "", flags(true, false, false, false, false)},
      {"20-character name", std::string(20, 'n') + "/=1\r\n", true, std::string(16, 'n'), "1",
       flags(false, true, false, false, false)},
      {"35-character number", "N/=" + std::string(35, '5') + "\r\n", true, "N", std::string(30, '5'),
       flags(false, false, true, false, false)},
      {"no number", "Name only\r\n", true, "Name only", "", {}},
      {"a NUL ends its chunk", std::string("Ab\0zz\r\n", 7), true, "Ab", "", {}},
      {"escape after a long name", std::string(16, 'n') + "///=9\r\n", true, std::string(16, 'n'), "9",
       flags(false, true, false, false, false)},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    // The text after the header on its line must be skipped and not be taken for the first entry.
    const std::string path = dir.write("t.scm", kHeader + " anything\r\n" + row.line);
    rq::scm::TextReader reader;
    ASSERT_TRUE(reader.open(path)) << row.what;
    Entry e;
    Errors errors;
    EXPECT_EQ(reader.read_entry(e, errors), row.valid) << row.what;
    EXPECT_EQ(e.name, row.name) << row.what;
    EXPECT_EQ(e.number, row.number) << row.what;
    EXPECT_EQ(errors.invalid_format, row.errors.invalid_format) << row.what;
    EXPECT_EQ(errors.name_too_long, row.errors.name_too_long) << row.what;
    EXPECT_EQ(errors.number_too_long, row.errors.number_too_long) << row.what;
    EXPECT_EQ(errors.invalid_name_char, row.errors.invalid_name_char) << row.what;
  }
}

TEST(ScmTextFile, EntriesFollowLineByLineAndEmptyPastTheEnd) {
  vtest::TempDir dir;
  // The header line ends in a bare line feed here, which has to do as well as CR LF.
  const std::string path = dir.write("t.scm", kHeader + "\nAnn/=1\r\nBob/=22\r\n");
  rq::scm::TextReader reader;
  ASSERT_TRUE(reader.open(path));
  // The last two reads lie past the end: they give valid empty entries without a flag, so a short
  // file can fill a longer list.
  const std::pair<const char*, const char*> expected[] = {{"Ann", "1"}, {"Bob", "22"}, {"", ""}, {"", ""}};
  for (const auto& [name, number] : expected) {
    Entry e;
    Errors errors;
    EXPECT_TRUE(reader.read_entry(e, errors));
    EXPECT_EQ(e.name, name);
    EXPECT_EQ(e.number, number);
    EXPECT_FALSE(errors.any());
  }
}

// A whole file body read under one phone's rules; `entries` lists what successive reads must
// return.
struct RuleRow {
  const char* what;
  rq::scm::Limits limits;
  rq::scm::NumberEnd end;
  std::string body;
  std::vector<std::pair<std::string, std::string>> entries;
  bool name_too_long;
};

// The phones differ in how long a name may be and in how a number ends.
TEST(ScmTextFile, LimitsAndNumberEnds) {
  using rq::scm::NumberEnd;
  const rq::scm::Limits wide{20, 30};
  std::string codes;
  // Codes 65 to 85 all have two digits, so one leading 0 makes the three the escape needs. They
  // spell A to U; with a limit of 20 the U is dropped and the name is flagged as too long.
  for (int i = 0; i < 21; ++i) codes += "/0" + std::to_string(65 + i % 26);
  // What stands between the CR and the line feed belongs to no entry. If the 300 characters were
  // not skipped, they would turn up as the next name.
  const std::string long_rest = "Ann/=1\r" + std::string(300, 'x') + "\r\nBob/=2\r\n";
  // With kCr a line feed is an ordinary character of the number, and so is a "/=" after it:
  // "12\nBob/=3" is one number. A line feed right after the CR is still passed over, so files with
  // CR LF read alike under both rules.
  const RuleRow rows[] = {
      {"line feed ends", {}, NumberEnd::kCrOrLf, "Ann/=12\nBob/=3\r\nCy/=4\r\n", {{"Ann", "12"}, {"Bob", "3"}, {"Cy", "4"}}, false},
      {"line feed is a character", wide, NumberEnd::kCr, "Ann/=12\nBob/=3\r\nCy/=4\r\n",
       {{"Ann", "12\nBob/=3"}, {"Cy", "4"}}, false},
      {"CR LF ends either way", wide, NumberEnd::kCr, "Ann/=12\r\nBob/=3\r\n", {{"Ann", "12"}, {"Bob", "3"}}, false},
      {"the rest of a line after CR is skipped", wide, NumberEnd::kCr, long_rest, {{"Ann", "1"}, {"Bob", "2"}}, false},
      {"20 of 21 escaped codes", wide, NumberEnd::kCr, codes + "/=5\r\n", {{"ABCDEFGHIJKLMNOPQRST", "5"}}, true},
      {"a 20-character name fits", wide, NumberEnd::kCr, std::string(20, 'n') + "/=5\r\n", {{std::string(20, 'n'), "5"}},
       false},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    rq::scm::TextReader reader(row.limits, row.end);
    ASSERT_TRUE(reader.open(dir.write("t.scm", kHeader + "\r\n" + row.body))) << row.what;
    // Shared by the reads of a row, since the row expects the flag for the file and not for one
    // entry.
    Errors errors;
    for (const auto& [name, number] : row.entries) {
      Entry e;
      EXPECT_TRUE(reader.read_entry(e, errors)) << row.what;
      EXPECT_EQ(e.name, name) << row.what;
      EXPECT_EQ(e.number, number) << row.what;
    }
    EXPECT_EQ(errors.name_too_long, row.name_too_long) << row.what;
  }
}

TEST(ScmTextFile, OnlyTheHeaderOpensTheTextForm) {
  vtest::TempDir dir;
  // The same reader is used for all four files, so a failed open must not hinder the next.
  rq::scm::TextReader reader;
  EXPECT_FALSE(reader.open(dir.write("p.scm", "[SCM]\r\n1=a,b\r\n")));
  EXPECT_FALSE(reader.open(dir.write("short.scm", "\xAF%\xAFSCM")));
  EXPECT_FALSE(reader.open(dir.path() + "/none.scm"));
  // The header alone is enough, even without a line end.
  EXPECT_TRUE(reader.open(dir.write("bare.scm", kHeader)));
}

}  // namespace
