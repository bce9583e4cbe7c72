// The profile access object over a small file.
#include <uicore/ini_file.h>

#include <vtest/env.h>

#include <gtest/gtest.h>

namespace {

// The file is written anew for each test, so the values one test stores do not reach another.
class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    station_.write("TEST.INI",
                   "[Numbers]\r\nmixed=12abc\r\nempty=\r\nnegative=-7\r\nblank=  42\r\nfloat=2.25x\r\n"
                   "letters=abc\r\n[texts]\r\nlong=" +
                       std::string(300, 'a') + "\r\nlist=name,number;3\r\n");
  }
  vtest::Station station_;
};

// A number is read from the leading part of the text: "12abc" gives 12, "abc" and an empty value
// give 0. The default counts only when the key or section is missing, so "empty" yields 0 and not
// 5. Names match in either case.
TEST_F(IniFile, ReadsIntegersAsDecimalTextsWithTheDefaultThroughItsText) {
  C_COREINIFILE ini(".\\TEST.INI");
  struct Row {
    const char* section;
    const char* key;
    short def;
    short value;
  } rows[] = {
      {"Numbers", "mixed", 5, 12},  {"Numbers", "empty", 5, 0},   {"Numbers", "negative", 5, -7},
      {"Numbers", "blank", 5, 42},  {"Numbers", "letters", 5, 0}, {"Numbers", "missing", -3, -3},
      {"NUMBERS", "MIXED", 5, 12},  {"Missing", "mixed", 9, 9},
  };
  for (const Row& r : rows) EXPECT_EQ(ini.GETPROFILEINT(r.section, r.key, r.def), r.value) << r.key;
}

TEST_F(IniFile, ReadsFloatsAndTextsAsStored) {
  C_COREINIFILE ini(".\\TEST.INI");
  EXPECT_FLOAT_EQ(ini.GETPROFILEFLOAT("Numbers", "missing", 1.5f), 1.5f);
  EXPECT_FLOAT_EQ(ini.GETPROFILEFLOAT("Numbers", "float", 1.5f), 2.25f);
  // The stored text has 300 characters; a read returns at most 255 of them.
  EXPECT_EQ(ini.GETPROFILESTRING("texts", "long", "").size(), 255u);
  // Commas and semicolons belong to the value and do not end it.
  EXPECT_EQ(ini.GETPROFILESTRING("texts", "list", ""), "name,number;3");
  EXPECT_EQ(ini.GETPROFILESTRING("texts", "missing", "fallback"), "fallback");
}

TEST_F(IniFile, WritesNumbersInTheirFixedFormats) {
  C_COREINIFILE ini(".\\TEST.INI");
  EXPECT_TRUE(ini.SETPROFILEINT("Out", "Int", -12));
  EXPECT_TRUE(ini.SETPROFILEFLOAT("Out", "Float", 2.5f));
  EXPECT_TRUE(ini.SETPROFILESTRING("Out", "Text", "a=b;c"));
  EXPECT_EQ(ini.GETPROFILESTRING("Out", "Int", ""), "-12");
  // Floats are written with six decimals, whatever the value needs.
  EXPECT_EQ(ini.GETPROFILESTRING("Out", "Float", ""), "2.500000");
  EXPECT_EQ(ini.GETPROFILESTRING("Out", "Text", ""), "a=b;c");
}

}  // namespace
