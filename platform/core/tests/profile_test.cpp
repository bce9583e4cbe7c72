#include <plat/path.h>
#include <plat/profile.h>
#include <vtest/env.h>
#include <vtest/file_size_limit.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <string>
#include <vector>

namespace {

// A file with comments, odd spacing, quotes, duplicate-looking keys and
// label keys with dots, colons and trailing blanks.
const char* const kIni =
    "; station settings\r\n"
    "orphan=before any section\r\n"
    "[CONFIGURATION]\r\n"
    "Language=EN\r\n"
    "  RescanPeriod =  12abc  \r\n"
    "Empty=\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatched=\"x'\r\n"
    "OneQuote=\"\r\n"
    "List=name,number;group=x\r\n"
    ";Commented=1\r\n"
    "   ; Indented=1\r\n"
    "no equals sign here\r\n"
    "gpib01=3,0,-1\r\n"
    "\r\n"
    "  [ Product Profile ]  ; trailing text\r\n"
    "Codec EFR........: =1\r\n"
    "Battery voltage..........................: =0\n"  // LF only
    "[SIMULATION]\r\n"
    "[configuration]\r\n"
    "Later=second section of the same name\r\n"
    "Language=XX\r\n";

// One lookup in kIni. The size is what the call is told and must stay below the test's 80-byte
// array, since the byte at that index is checked too. The count leaves out the closing NUL, so a
// cut text counts size - 1: List with size 5 gives "name" and 4.
struct ReadCase {
  const char* section;
  const char* key;
  const char* def;
  DWORD size;
  const char* want;
  DWORD count;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {
 protected:
  void SetUp() override { st.write("vardo.ini", kIni); }
  vtest::Station st;
};

TEST_P(ProfileRead, String) {
  const ReadCase& c = GetParam();
  char out[80];
  // The fill makes untouched bytes recognisable, so out[c.size], the first byte beyond the size
  // passed, shows an overrun.
  std::memset(out, '#', sizeof out);
  DWORD n = GetPrivateProfileString(c.section, c.key, c.def, out, c.size, ".\\VARDO.INI");
  EXPECT_STREQ(out, c.want);
  EXPECT_EQ(n, c.count);
  EXPECT_EQ(out[c.size], '#') << "wrote past the buffer";
}

// Blanks around section, key and value are trimmed, then one matching pair of quotes comes off:
// Quoted keeps the two blanks on each side within its quotes, 10 characters in all, while
// Mismatched keeps both of its marks. The key ends at the first equals sign, so List keeps the
// later one in its value. A key that is present but empty gives an empty text; the default is for
// a missing key or section, and a null default acts as an empty one.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileRead,
    ::testing::Values(
        ReadCase{"CONFIGURATION", "Language", "None", 64, "EN", 2},
        ReadCase{"configuration", "LANGUAGE", "None", 64, "EN", 2},
        ReadCase{" Configuration ", " language ", "None", 64, "EN", 2},
        ReadCase{"CONFIGURATION", "RescanPeriod", "", 64, "12abc", 5},
        ReadCase{"CONFIGURATION", "Empty", "None", 64, "", 0},
        ReadCase{"CONFIGURATION", "Quoted", "", 64, "  spaced  ", 10},
        ReadCase{"CONFIGURATION", "Single", "", 64, "x", 1},
        ReadCase{"CONFIGURATION", "Mismatched", "", 64, "\"x'", 3},
        ReadCase{"CONFIGURATION", "OneQuote", "", 64, "\"", 1},
        ReadCase{"CONFIGURATION", "List", "", 64, "name,number;group=x", 19},
        ReadCase{"CONFIGURATION", "Commented", "None", 64, "None", 4},
        ReadCase{"CONFIGURATION", "Indented", "None", 64, "None", 4},
        ReadCase{"CONFIGURATION", "no equals sign here", "None", 64, "None", 4},
        ReadCase{"CONFIGURATION", "GPIB01", "", 64, "3,0,-1", 6},
        // Only the first section of a name is searched.
        ReadCase{"CONFIGURATION", "Later", "None", 64, "None", 4},
        ReadCase{"", "orphan", "None", 64, "None", 4},
        ReadCase{"Product Profile", "Codec EFR........: ", "-1", 64, "1", 1},
        ReadCase{"PRODUCT PROFILE", "Battery voltage..........................: ", "-1", 64, "0", 1},
        ReadCase{"CONFIGURATION", "Missing", "None  ", 64, "None", 4},
        ReadCase{"CONFIGURATION", "Missing", "  lead", 64, "  lead", 6},
        ReadCase{"CONFIGURATION", "Missing", nullptr, 64, "", 0},
        ReadCase{"NOSECTION", "Language", "dflt", 64, "dflt", 4},
        ReadCase{"SIMULATION", "x", "d", 64, "d", 1},
        ReadCase{"CONFIGURATION", "Language", "", 2, "E", 1},
        ReadCase{"CONFIGURATION", "Language", "", 1, "", 0},
        ReadCase{"CONFIGURATION", "List", "", 5, "name", 4},
        ReadCase{"CONFIGURATION", "Missing", "abcdef", 4, "abc", 3}));

TEST(Profile, MissingFileGivesDefaults) {
  vtest::Station st;
  char out[16];
  EXPECT_EQ(GetPrivateProfileString("A", "B", "None", out, sizeof out, ".\\vardo.ini"), 4u);
  EXPECT_STREQ(out, "None");
  EXPECT_EQ(GetPrivateProfileInt("A", "B", 44, ".\\vardo.ini"), 44u);
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", out, sizeof out, ".\\vardo.ini"), 0u);
  // The first call left "None" in the buffer, so both zeros come from the listing: even an empty
  // list is closed by two NULs.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
}

// Takes apart a list where each name ends with a NUL and one more NUL ends the whole. It stops at
// the first empty string, so the buffer must be doubly terminated or the loop runs on into old
// bytes.
std::vector<std::string> split_list(const char* p) {
  std::vector<std::string> v;
  while (*p) {
    v.emplace_back(p);
    p += v.back().size() + 1;
  }
  return v;
}

TEST(Profile, ListsSectionsAndKeysInFileOrder) {
  vtest::Station st;
  st.write("vardo.ini", kIni);
  char out[512];
  DWORD n = GetPrivateProfileString(nullptr, nullptr, "", out, sizeof out, ".\\vardo.ini");
  using V = std::vector<std::string>;
  EXPECT_EQ(split_list(out), (V{"CONFIGURATION", "Product Profile", "SIMULATION", "configuration"}));
  // The blank after each name stands in for its NUL: 13 + 15 + 10 + 13 characters and 4 NULs make
  // 55. The NUL closing the list is not counted, so it sits at out[n].
  EXPECT_EQ(n, std::string("CONFIGURATION Product Profile SIMULATION configuration ").size());
  EXPECT_EQ(out[n], 0);

  n = GetPrivateProfileString("product profile", nullptr, "", out, sizeof out, ".\\vardo.ini");
  EXPECT_EQ(split_list(out), (V{"Codec EFR........:", "Battery voltage..........................:"}));
  GetPrivateProfileString("CONFIGURATION", nullptr, "", out, sizeof out, ".\\vardo.ini");
  // Comments and the line without an equals sign yield no name, and Later is absent because it
  // stands in the second section of this name.
  EXPECT_EQ(split_list(out), (V{"Language", "RescanPeriod", "Empty", "Quoted", "Single", "Mismatched",
                                "OneQuote", "List", "gpib01"}));
  // An empty section lists nothing but is still there.
  n = GetPrivateProfileString("SIMULATION", nullptr, "", out, sizeof out, ".\\vardo.ini");
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(out[0], 0);

  // Cut short: the list stays double-terminated within the buffer.
  char small[12];
  std::memset(small, '#', sizeof small);
  n = GetPrivateProfileString(nullptr, nullptr, "", small, 10, ".\\vardo.ini");
  // A cut list returns the size less 2, here 10 - 2, because the last two bytes go to the NULs.
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::string(small, 10), std::string("CONFIGUR\0\0", 10));
  EXPECT_EQ(small[10], '#');
}

// A list cut where the names so far fill the buffer but one: nothing of the
// next name fits, and nothing is written past the buffer.
TEST(Profile, ListCutRightAfterAName) {
  // The wanted text is a std::string built with an explicit length, since the NULs inside it would
  // end a plain C string. The whole list takes 10 bytes: ABC, X and YZ with a NUL each make 9, and
  // one more closes it. Below that size the count is size - 2.
  struct Row {
    DWORD size;
    std::string want;
    DWORD count;
  };
  const std::vector<Row> rows = {
      {5, std::string("ABC\0\0", 5), 3},
      {6, std::string("ABC\0\0\0", 6), 4},
      {7, std::string("ABC\0X\0\0", 7), 5},
      {8, std::string("ABC\0X\0\0", 7), 6},
      // The names with their NULs fill the buffer to the byte: no room for
      // the list's closing NUL, so the last name is cut, and nothing goes past.
      {9, std::string("ABC\0X\0Y\0\0", 9), 7},
      // Room for the whole list and its closing NUL, to the byte.
      {10, std::string("ABC\0X\0YZ\0\0", 10), 9},
  };
  vtest::Station st;
  st.write("k.ini", "[ABC]\r\n[X]\r\n[YZ]\r\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    std::vector<char> out(row.size + 1, '#');
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", out.data(), row.size, ".\\k.ini"), row.count);
    // Compares only as many bytes as the row gives; for size 8 that is 7, and the eighth is left
    // open.
    EXPECT_EQ(std::string(out.data(), row.want.size()), row.want);
    EXPECT_EQ(out[row.size], '#');
  }
}

// Inputs the host's profile functions are known to read in a particular way:
// the line ends, the blanks, names given twice and the default's blanks.
TEST(Profile, ReadsAsTheHostReads) {
  struct Row {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    const char* def;
    std::string want;
  };
  // A lone CR ends a line just as CR LF does, so in k=1\r[B] the value is 1 and [B] opens a
  // section. Vertical tabs and form feeds count as blanks, and a semicolon behind one still starts
  // a comment. The default is trimmed more narrowly than a value: only spaces leave its end, so
  // "d\t  " becomes "d\t".
  const std::vector<Row> rows = {
      {"LoneCrBeforeSection", "[A]\r\nk=1\r[B]\r\nm=2\r\n", "A", "k", "d", "1"},
      {"SectionAfterLoneCr", "[A]\r\nk=1\r[B]\r\nm=2\r\n", "B", "m", "d", "2"},
      {"LoneCrsOnly", "[A]\rk=1\rj=2\r", "A", "j", "d", "2"},
      {"CrCrLf", "[A]\r\r\nk=1\r\n", "A", "k", "d", "1"},
      {"VerticalTabsAroundKeyAndValue", "[A]\r\n\vk\v=\v v\v\r\n", "A", "k", "d", "v"},
      {"VerticalTabsAroundSection", "[\vA\v]\r\nk=1\r\n", "A", "k", "d", "1"},
      {"VerticalTabBeforeComment", "[A]\r\n\v;k=1\r\n", "A", ";k", "d", "d"},
      {"FormFeedsAroundValue", "[A]\r\nk=\f1\f\r\n", "A", "k", "d", "1"},
      {"TabInsideValueStays", "[A]\r\nk=1\t2\r\n", "A", "k", "d", "1\t2"},
      {"SecondSectionOfANameUnread", "[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n", "A", "y", "d", "d"},
      {"FirstSectionOfANameRead", "[A]\r\nx=1\r\n[a]\r\nx=2\r\n", "a", "x", "d", "1"},
      {"FirstOfAKeyGivenTwice", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "d", "1"},
      {"DefaultLosesTrailingSpaces", "", "A", "k", "d  ", "d"},
      {"DefaultKeepsTrailingTab", "", "A", "k", "d\t", "d\t"},
      {"DefaultKeepsTabBeforeSpaces", "", "A", "k", "d\t  ", "d\t"},
      {"DefaultKeepsLeadingBlanks", "", "A", "k", " \td", " \td"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vtest::Station st;
    st.write("k.ini", row.file);
    char out[32];
    const DWORD n = GetPrivateProfileString(row.section, row.key, row.def, out, sizeof out, ".\\k.ini");
    EXPECT_EQ(std::string(out), row.want);
    EXPECT_EQ(n, row.want.size());
  }
}

// Listing and lookup treat repeated names differently: a lookup stops at the first match, while a
// listing gives both k and K, or both A and a. Keys still come from the first section of the name
// alone, so y under the later [a] is not listed.
TEST(Profile, ListsNamesAsTheyStand) {
  struct Row {
    const char* name;
    std::string file;
    const char* section;  // null: the sections
    std::vector<std::string> want;
  };
  const std::vector<Row> rows = {
      {"SectionGivenTwice", "[A]\r\n[B]\r\n[a]\r\n", nullptr, {"A", "B", "a"}},
      {"SectionsAfterLoneCrs", "[A]\r[B]\rk=1\r[C]", nullptr, {"A", "B", "C"}},
      {"SectionsWithVerticalTabs", "\v[\vA\v]\v\r\n", nullptr, {"A"}},
      {"KeyGivenTwice", "[A]\r\nk=1\r\nK=2\r\nj=3\r\n", "A", {"k", "K", "j"}},
      {"KeysOfTheFirstSectionOnly", "[A]\r\nx=1\r\n[B]\r\nz=1\r\n[a]\r\ny=2\r\n", "A", {"x"}},
      {"KeysAfterLoneCrs", "[A]\rx=1\ry=2\r[B]\rz=3", "A", {"x", "y"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vtest::Station st;
    st.write("k.ini", row.file);
    char out[64];
    GetPrivateProfileString(row.section, nullptr, "", out, sizeof out, ".\\k.ini");
    EXPECT_EQ(split_list(out), row.want);
  }
}

TEST(Profile, Integers) {
  vtest::Station st;
  st.write("k.ini",
           "[A]\r\nplain=42\r\nlead=   7\r\nsuffix=12abc\r\nnone=abc\r\nempty=\r\nneg=-1\r\n"
           "plus=+5\r\nquoted=\"15\"\r\nhex=0x10\r\n");
  // The default is for a missing key alone: abc and an empty value give 0 although 9 is passed.
  // Digits count up to the first other character, so 12abc gives 12 and 0x10 gives 0. Quotes come
  // off before the conversion, and -1 wraps to the largest UINT.
  struct Case {
    const char* key;
    int def;
    UINT want;
  } cases[] = {
      {"plain", 0, 42}, {"lead", 0, 7},      {"suffix", 0, 12},  {"none", 9, 0},
      {"empty", 9, 0},  {"neg", 0, UINT(-1)}, {"plus", 0, 5},    {"quoted", 0, 15},
      {"hex", 0, 0},    {"missing", -1, UINT(-1)}, {"MISSING", 44, 44},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileInt("a", c.key, c.def, ".\\K.INI"), c.want) << c.key;
}

TEST(Profile, BareNamesMeanTheWindowsDirectory) {
  vtest::Station st;
  st.write("windows/system.ini", "[386Enh]\r\nCOM2Base=2E8\r\nCOM2Irq=3\r\n");
  st.write("windows/WIN.INI", "[intl]\r\niCountry=49\r\n");
  st.write("system.ini", "[386Enh]\r\nCOM2Base=111\r\n");  // not this one
  char out[16];
  GetPrivateProfileString("386Enh", "COM2Base", "", out, sizeof out, "SYSTEM.INI");
  EXPECT_STREQ(out, "2E8");
  // The calls without a file name work on WIN.INI in the windows directory.
  EXPECT_EQ(GetProfileInt("intl", "iCountry", 44), 49u);
  GetPrivateProfileString("386Enh", "COM2Base", "", out, sizeof out, ".\\system.ini");
  EXPECT_STREQ(out, "111");
  EXPECT_TRUE(WriteProfileString("intl", "sCountry", "x"));
  EXPECT_EQ(st.read("windows/WIN.INI"), "[intl]\r\niCountry=49\r\nsCountry=x\r\n");
  GetProfileString("INTL", "SCOUNTRY", "", out, sizeof out);
  EXPECT_STREQ(out, "x");
}

// One write with the file's bytes before and after it. A null value deletes the key; a null key as
// well deletes the whole section. A null before means that no file exists at the start, a null
// after that none may exist at the end.
struct WriteCase {
  // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  BOOL result;
  const char* after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, File) {
  const WriteCase& c = GetParam();
  vtest::Station st;
  if (c.before) st.write("vardo.ini", c.before);
  EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, ".\\Vardo.Ini"), c.result);
  if (c.after) {
    // A file already there keeps its name vardo.ini, while a new one can carry the spelling used
    // in the call, so to_host looks up the name on disk.
    EXPECT_EQ(st.read(plat::path::to_host("VARDO.INI")), c.after);
  } else {
    EXPECT_FALSE(plat::path::exists("vardo.ini"));
  }
}

// Holds what an edit could easily disturb: a semicolon inside a value, a blank line, blanks around
// a key, and a comment after the last key of CONFIGURATION.
const char* const kBase =
    "; top\r\n"
    "[CONFIGURATION]\r\n"
    "Language=EN ; not a comment\r\n"
    "\r\n"
    "  RescanState = 1\r\n"
    "; about GPIB\r\n"
    "[GPIB]\r\n"
    "GPIB01=3\r\n"
    "GPIB02=4,0,-1\r\n";

// A replaced line keeps everything up to its equals sign, so "  RescanState = 1" becomes "
// RescanState =0". A new key goes right behind the last key of its section, ahead of the GPIB
// comment; a new section goes to the end, after a blank line if the file had content. A real
// change gives the lines CR LF ends, while a deletion that finds nothing leaves even LF ends
// alone. Refusals protect the structure: the value with line breaks would otherwise bring in a [B]
// section of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWrite,
    ::testing::Values(
        WriteCase{"NewFile", nullptr, "CONFIGURATION", "Language", "EN", TRUE,
                  "[CONFIGURATION]\r\nLanguage=EN\r\n"},
        WriteCase{"EmptyFile", "", "UserSettings", "SecurityId", "12345", TRUE,
                  "[UserSettings]\r\nSecurityId=12345\r\n"},
        WriteCase{"ReplaceKeepsSpacingOfKey", kBase, "configuration", "RESCANSTATE", "0", TRUE,
                  "; top\r\n[CONFIGURATION]\r\nLanguage=EN ; not a comment\r\n\r\n"
                  "  RescanState =0\r\n; about GPIB\r\n[GPIB]\r\nGPIB01=3\r\nGPIB02=4,0,-1\r\n"},
        WriteCase{"NewKeyAfterLastKey", kBase, "CONFIGURATION", "PSN_in_Hex", "True", TRUE,
                  "; top\r\n[CONFIGURATION]\r\nLanguage=EN ; not a comment\r\n\r\n"
                  "  RescanState = 1\r\nPSN_in_Hex=True\r\n; about GPIB\r\n[GPIB]\r\nGPIB01=3\r\n"
                  "GPIB02=4,0,-1\r\n"},
        WriteCase{"NewSectionAppended", kBase, "Z2BUS", "Port", "2", TRUE,
                  "; top\r\n[CONFIGURATION]\r\nLanguage=EN ; not a comment\r\n\r\n"
                  "  RescanState = 1\r\n; about GPIB\r\n[GPIB]\r\nGPIB01=3\r\nGPIB02=4,0,-1\r\n"
                  "\r\n[Z2BUS]\r\nPort=2\r\n"},
        WriteCase{"DeleteKey", kBase, "gpib", "gpib01", nullptr, TRUE,
                  "; top\r\n[CONFIGURATION]\r\nLanguage=EN ; not a comment\r\n\r\n"
                  "  RescanState = 1\r\n; about GPIB\r\n[GPIB]\r\nGPIB02=4,0,-1\r\n"},
        WriteCase{"DeleteSection", kBase, "Gpib", nullptr, nullptr, TRUE,
                  "; top\r\n[CONFIGURATION]\r\nLanguage=EN ; not a comment\r\n\r\n"
                  "  RescanState = 1\r\n; about GPIB\r\n"},
        WriteCase{"DeleteMissingKeyChangesNothing", "[A]\nx=1\n", "A", "y", nullptr, TRUE,
                  "[A]\nx=1\n"},
        WriteCase{"DeleteMissingSectionChangesNothing", "[A]\nx=1\n", "B", nullptr, nullptr, TRUE,
                  "[A]\nx=1\n"},
        WriteCase{"DeleteOnMissingFileMakesNone", nullptr, "A", "x", nullptr, TRUE, nullptr},
        WriteCase{"LfFileBecomesCrLf", "[A]\nx=1\n[B]\ny=2", "B", "y", "3", TRUE,
                  "[A]\r\nx=1\r\n[B]\r\ny=3\r\n"},
        WriteCase{"ValueWithSeparators", "[SCM]\r\n", "SCM", "1", "name,0123;grp=1", TRUE,
                  "[SCM]\r\n1=name,0123;grp=1\r\n"},
        WriteCase{"LabelKeyWithTrailingBlank", "[ProductProfileSettings]\r\nCodec EFR........: =0\r\n",
                  "ProductProfileSettings", "Codec EFR........: ", "1", TRUE,
                  "[ProductProfileSettings]\r\nCodec EFR........: =1\r\n"},
        WriteCase{"KeepsUnknownLines", "junk line\r\n[A]\r\n[broken\r\nx=1\r\n", "A", "x", "2", TRUE,
                  "junk line\r\n[A]\r\n[broken\r\nx=2\r\n"},
        WriteCase{"EmptySectionStays", "[SIMULATION]\r\n[A]\r\nx=1\r\n", "A", "x", nullptr, TRUE,
                  "[SIMULATION]\r\n[A]\r\n"},
        WriteCase{"RefusesLineBreakInValue", "[A]\r\nx=1\r\n", "A", "x", "1\r\n[B]\r\ny=2", FALSE,
                  "[A]\r\nx=1\r\n"},
        WriteCase{"RefusesBracketInSection", "[A]\r\n", "A]x", "k", "v", FALSE, "[A]\r\n"},
        WriteCase{"RefusesEqualsInKey", "[A]\r\n", "A", "k=v", "v", FALSE, "[A]\r\n"},
        WriteCase{"RefusesHeaderLikeKey", "[A]\r\n", "A", "[B]", "v", FALSE, "[A]\r\n"},
        WriteCase{"RefusesCommentLikeKey", "[A]\r\n", "A", ";k", "v", FALSE, "[A]\r\n"},
        WriteCase{"RefusesCommentLikeKeyAfterVerticalTab", "[A]\r\n", "A", "\v;k", "v", FALSE, "[A]\r\n"},
        WriteCase{"RefusesLoneCrInValue", "[A]\r\n", "A", "k", "1\r[B]", FALSE, "[A]\r\n"},
        WriteCase{"RefusesLoneCrInSection", "[A]\r\n", "A\rB", "k", "v", FALSE, "[A]\r\n"},
        // A key standing only in a later section of the name is not read, so a
        // write adds it to the first, where the next read finds it.
        WriteCase{"WritesToTheFirstSectionOfAName", "[A]\r\nx=1\r\n[a]\r\ny=2\r\n", "A", "y", "3", TRUE,
                  "[A]\r\nx=1\r\ny=3\r\n[a]\r\ny=2\r\n"},
        WriteCase{"LoneCrFileBecomesCrLf", "[A]\rx=1\r[B]\ry=2", "B", "y", "3", TRUE,
                  "[A]\r\nx=1\r\n[B]\r\ny=3\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Profile, WriteIsSeenByNextReadAndOtherWriters) {
  vtest::Station st;
  char out[32];
  EXPECT_TRUE(WritePrivateProfileString("PRIORITY", "ProductFound", "2", ".\\ktx.ini"));
  EXPECT_EQ(GetPrivateProfileInt("Priority", "productfound", -1, ".\\KTX.INI"), 2u);
  // Another program changes the file behind our back.
  st.write("ktx.ini", "[PRIORITY]\r\nProductFound=5\r\n");
  // The same key gave 2 a moment ago, so contents kept from that read would be stale; the value
  // has to come from the disk again.
  EXPECT_EQ(GetPrivateProfileInt("PRIORITY", "ProductFound", -1, ".\\ktx.ini"), 5u);
  EXPECT_TRUE(WritePrivateProfileString("PRIORITY", "ProductFound", nullptr, ".\\ktx.ini"));
  EXPECT_EQ(GetPrivateProfileInt("PRIORITY", "ProductFound", -1, ".\\ktx.ini"), UINT(-1));
  GetPrivateProfileString(nullptr, nullptr, "", out, sizeof out, ".\\ktx.ini");
  // Deleting the only key leaves its header, so the section is still listed.
  EXPECT_STREQ(out, "PRIORITY");
}

// A text written through profile_value reads back as it stands, blanks and
// quotes at its ends included; a plain text goes in without quotes.
TEST(Profile, AProfileValueReadsBackAsItStands) {
  vtest::Station st;
  // Quotes are added only where a read would alter the text, by trimming blanks at its ends or by
  // taking off a matching pair. "Boss" is therefore stored with two quotes on each side and loses
  // the outer pair when read, while "half has no closing partner and goes in unchanged.
  const struct {
    const char* text;
    const char* line;  // as the file holds it
  } rows[] = {
      {"Hello", "Text=Hello"},
      {"", "Text="},
      {"  Good morning  ", "Text=\"  Good morning  \""},
      {"\tTab", "Text=\"\tTab\""},
      {"\"Boss\"", "Text=\"\"Boss\"\""},
      {"'x'", "Text=\"'x'\""},
      {"\"half", "Text=\"half"},
      {"\"", "Text=\""},
      {"a \"b\" c", "Text=a \"b\" c"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    ASSERT_TRUE(WritePrivateProfileString("T", "Text", plat::profile_value(r.text).c_str(), ".\\v.ini"));
    EXPECT_EQ(st.read("v.ini"), std::string("[T]\r\n") + r.line + "\r\n");
    char out[64] = {};
    // The default tells a lost key from the empty text that the second row stores.
    GetPrivateProfileString("T", "Text", "missing", out, sizeof out, ".\\v.ini");
    EXPECT_EQ(std::string(out), r.text);
  }
}

TEST(Profile, FailedWriteChangesNothing) {
  vtest::Station st;
  // A name that is a directory cannot be read, so it is not written either.
  std::filesystem::create_directories(st.dir().path() + "/dir.ini/sub");
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", ".\\DIR.INI"));
  // The listing leaves out directories, so an empty result means that the failed write left no
  // stray file beside dir.ini.
  EXPECT_EQ(plat::path::list("*"), std::vector<std::string>{});
  // A link to a file in a missing directory.
  ASSERT_EQ(::symlink("gone/k.ini", (st.dir().path() + "/k.ini").c_str()), 0);
  // The link's relative target is sought in the station's missing directory gone, so the write has
  // to fail although the name k.ini itself is there.
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", ".\\k.ini"));
  // A missing directory: nothing is created.
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", ".\\nodir\\vardo.ini"));
  EXPECT_FALSE(plat::path::exists("nodir"));
}

// A write that cannot finish (the disk fills part-way) fails, and leaves the
// file byte for byte and no temporary beside it.
TEST(Profile, AWriteCutShortLeavesTheFileAndNoTemporary) {
  vtest::Station st;
  const std::string old = "[A]\r\nx=1\r\n; kept\r\n[B]\r\ny=2\r\n";
  st.write("vardo.ini", old);
  const std::vector<std::string> names = st.dir().names();
  {
    FileSizeLimit full_disk(old.size() + 4);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "a value longer than the room left", ".\vardo.ini"));
  }
  EXPECT_EQ(st.read("vardo.ini"), old);
  EXPECT_EQ(st.dir().names(), names);
}

TEST(Profile, ReadOnlyDirectoryLeavesFileAndNoTemporary) {
  vtest::Station st;
  st.write("ro/vardo.ini", "[A]\r\nx=1\r\n");
  std::string dir = st.dir().path() + "/ro";
  // Mode 0555 still allows listing and searching the directory, but not creating, renaming or
  // deleting entries in it.
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  // Root, for one, can write whatever the mode says, and then no refusal can be provoked. The mode
  // is put back before GTEST_SKIP because that macro leaves the test.
  if (::access(dir.c_str(), W_OK) == 0) {
    ::chmod(dir.c_str(), 0755);
    GTEST_SKIP() << "running with rights that ignore directory permissions";
  }
  // Only the directory's mode was changed, not the file's, so failure here means that a write
  // needs to make an entry beside the file. These checks use EXPECT, so a failed one still lets
  // the test reach the chmod at its end.
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", ".\\RO\\vardo.ini"));
  EXPECT_EQ(st.read("ro/vardo.ini"), "[A]\r\nx=1\r\n");
  EXPECT_EQ(plat::path::list("ro\\*"), std::vector<std::string>{"vardo.ini"});
  ::chmod(dir.c_str(), 0755);
}

TEST(Profile, WriteKeepsFileModeAndName) {
  vtest::Station st;
  st.write("Vardo.INI", "[A]\r\n");
  std::string host = st.dir().path() + "/Vardo.INI";
  // Under the common umask 022 a new file would get 0644, so a replacement that did not take over
  // the old mode would show.
  ASSERT_EQ(::chmod(host.c_str(), 0640), 0);
  EXPECT_TRUE(WritePrivateProfileString("A", "x", "1", ".\\VARDO.INI"));
  struct stat s;
  ASSERT_EQ(::stat(host.c_str(), &s), 0);
  // The mask drops the file type bits, which st_mode holds as well.
  EXPECT_EQ(s.st_mode & 0777, 0640u);
  // A single entry in the old spelling shows that VARDO.INI did not become a second file and that
  // no temporary stayed behind.
  EXPECT_EQ(plat::path::list("*"), std::vector<std::string>{"Vardo.INI"});
}

}  // namespace
