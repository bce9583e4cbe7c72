// The product profile's value texts and its .pps file: which options are
// written and which are taken back.
#include "product_profile_file.h"

#include <gtest/gtest.h>
#include <vtest/env.h>
#include <vtest/whole_save.h>

#include <string>
#include <vector>

namespace {

using rp258en::profile_value_text;

// The position in this list is the option number that the save and the load take, so the order
// must not change. The file's keys drop the trailing blank: "Brand.............: " is written as
// "Brand.............:=1".
const std::vector<std::string> kLabels = {"Italian Language..: ", "Greek Language....: ", "Hungarian Language: ",
                                          "Turkish Language..: ", "Brand.............: ", "Keypad Layout.....: ",
                                          "Ringing tone set..: "};
// Option 4 alone is the list for a phone that shows nothing but its brand; the save and the load
// then leave the other six options out.
const std::vector<WORD> kAll = {0, 1, 2, 3, 4, 5, 6};
const std::vector<WORD> kBrandOnly = {4};

std::string pps(const std::string& keys) { return "[ProductProfileSettings]\r\n" + keys; }

// The settings word's fields: Italian 0x0004, Greek 0x0008, Hungarian
// 0x0001, Turkish 0x0080, brand 0x0070, keypad 0x0300, ringing tones 0x1C00.
WORD word_of(const C_WPCIPPS& pps) { return *pps.m_pnSettings; }

// A value beyond an option's field gives an empty text, not a number: 2 for an on/off option, 8
// for the brand, 4 for the keypad, and anything for option 7. A valid value without a name reads
// as value plus one, so brand 7 is "8".
TEST(ProductProfile, ValueTexts) {
  const struct {
    WORD option, value;
    const char* text;
  } rows[] = {
      {0, 0, "Off"},   {3, 1, "On"},      {1, 2, ""},        {4, 0, "Ardex"},       {4, 1, "Vos"},
      {4, 7, "8"},     {4, 8, ""},        {5, 1, "AT&T"},    {5, 3, "4"},           {5, 4, ""},            {6, 0, "Default set"},
      {6, 7, "Set 7 Ardex"}, {7, 0, ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(profile_value_text(row.option, row.value), row.text) << row.option << "/" << row.value;
}

TEST(ProductProfile, SavedFileHoldsOneKeyPerShownOption) {
  vtest::TempDir dir;
  C_WPCIPPS profile;
  *profile.m_pnSettings = 0x0004 | 0x0010 | 0x0300 | 0x0800;  // Italian on, brand 1, keypad 3, tones 2
  // The word is 0x0B14. Shifted down to their lowest bit, its fields give the file's numbers:
  // 0x0010 >> 4 is brand 1, 0x0300 >> 8 is keypad 3 and 0x0800 >> 10 is tone set 2.
  ASSERT_TRUE(rp258en::save_pps(dir.path() + "/all.pps", profile, kAll, kLabels));
  EXPECT_EQ(dir.read("all.pps"), pps("Italian Language..:=1\r\nGreek Language....:=0\r\nHungarian Language:=0\r\n"
                                     "Turkish Language..:=0\r\nBrand.............:=1\r\nKeypad Layout.....:=3\r\n"
                                     "Ringing tone set..:=2\r\n"));
  ASSERT_TRUE(rp258en::save_pps(dir.path() + "/brand.pps", profile, kBrandOnly, kLabels));
  EXPECT_EQ(dir.read("brand.pps"), pps("Brand.............:=1\r\n"));
  // The parent folder does not exist, so the file cannot be created and the save has to return
  // false.
  EXPECT_FALSE(rp258en::save_pps(dir.path() + "/no/such/dir.pps", profile, kAll, kLabels));
}

// A save replaces the file: the brand alone over a file of every option
// keeps none of the others.
TEST(ProductProfile, SaveReplacesTheFileWhole) {
  vtest::TempDir dir;
  C_WPCIPPS profile;
  *profile.m_pnSettings = 0x0010;  // brand 1
  // The lambda ignores the flag because save_pps shows no box that would need an answer; its
  // return value alone tells the helper whether the save worked.
  vtest::expect_whole_save({
      dir.path(),
      "brand.pps",
      pps("Brand.............:=1\r\n"),
      pps("Italian Language..:=1\r\nGreek Language....:=1\r\nBrand.............:=5\r\nKeypad Layout.....:=3\r\n"),
      "[UserSettings]\r\nSecurityId=12345\r\n",
      [&](bool) { return rp258en::save_pps(dir.path() + "/brand.pps", profile, kBrandOnly, kLabels); },
  });
}

struct LoadRow {
  const char* what;
  std::vector<WORD> options;
  std::string file;
  WORD expected;  // the settings word after the load, from 0x0050 (brand 5)
  // True when each option asked for had a usable value; one left out makes it false although the
  // others are still taken.
  bool all;
};

TEST(ProductProfile, LoadTable) {
  // These six keys leave out the brand, which each row adds in its own form. They give 7 << 10, 2
  // << 8, 0x0080, 0x0008 and 0x0004, with Hungarian off.
  const std::string seven = "Italian Language..:=1\r\nGreek Language....:=1\r\nHungarian Language:=0\r\n"
                            "Turkish Language..:=1\r\nKeypad Layout.....:=2\r\nRinging tone set..:=7\r\n";
  // A rejected brand leaves the starting 0x0050 in place. 65538 is 0x10002, so cutting it to 16
  // bits before the range check would let it through as brand 2 and give 0x0020.
  const LoadRow rows[] = {
      {"every option", kAll, pps(seven + "Brand.............:=1\r\n"), 0x1C00 | 0x0200 | 0x0080 | 0x0010 | 0x0008 | 0x0004,
       true},
      {"brand 8 is left out", kAll, pps(seven + "Brand.............:=8\r\n"),
       0x1C00 | 0x0200 | 0x0080 | 0x0050 | 0x0008 | 0x0004, false},
      {"brand 65538 is left out, not read as 2", kAll, pps(seven + "Brand.............:=65538\r\n"),
       0x1C00 | 0x0200 | 0x0080 | 0x0050 | 0x0008 | 0x0004, false},
      {"brand -2 is left out", kAll, pps(seven + "Brand.............:=-2\r\n"),
       0x1C00 | 0x0200 | 0x0080 | 0x0050 | 0x0008 | 0x0004, false},
      {"brand -1 is a missing value", kAll, pps(seven + "Brand.............:=-1\r\n"),
       0x1C00 | 0x0200 | 0x0080 | 0x0050 | 0x0008 | 0x0004, false},
      {"a missing key", kAll, pps("Brand.............:=2\r\n"), 0x0020, false},
      {"an empty value is 0", kAll, pps(seven + "Brand.............:=\r\n"),
       0x1C00 | 0x0200 | 0x0080 | 0x0008 | 0x0004, true},
      {"keys written with their trailing blank", kBrandOnly, pps("Brand.............: =3\r\n"), 0x0030, true},
      {"the brand alone ignores the other keys", kBrandOnly, pps(seven + "Brand.............:=6\r\n"), 0x0060, true},
      {"the brand alone without its key", kBrandOnly, pps(seven), 0x0050, false},
      {"not a profile file", kAll, "[Other]\r\nx=1\r\n", 0x0050, false},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    C_WPCIPPS profile;
    *profile.m_pnSettings = 0x0050;
    const rp258en::PpsLoaded loaded =
        rp258en::load_pps(dir.write("p.pps", row.file), profile, row.options, kLabels);
    EXPECT_EQ(word_of(profile), row.expected) << row.what;
    EXPECT_EQ(loaded.all, row.all) << row.what;
    // The expectation is derived from the word having changed, so a new row that loads exactly
    // brand 5 and nothing else would fail here.
    EXPECT_EQ(loaded.any, row.expected != 0x0050) << row.what;
  }
}

}  // namespace
