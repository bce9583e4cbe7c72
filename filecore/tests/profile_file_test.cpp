// Product profile and hardware settings: option texts and .pps files.
#include "files/profile_file.h"

#include <gtest/gtest.h>
#include <vtest/env.h>

namespace {

using rq::files::PhoneKind;
using rq::files::ProfileTable;

// Checks the texts shown for option values and the .pps files that hold such values under their
// labels. Saving writes one key per label, and loading looks the keys up again by label, so two
// tables with different orders can read each other's files. Loading has two ways to return false:
// with a missing key the values found are still taken, while a value out of range leaves the
// caller's list untouched. The tests therefore check the list as well as the result.
struct TextRow {
  ProfileTable table;
  WORD item, value;
  PhoneKind phone;
  const char* text;
};

TEST(ProductProfile, OptionTexts) {
  // Stands in the rows whose text does not depend on the phone; the rows for item 8 of kQ and the
  // last kHw cases give their own.
  const PhoneKind any{32, 8, 0};
  // An item past the end of its table gives an empty text (kRq 9, kQ 9, kHw 1). A value past the
  // end is treated item by item: 7 still reads "On" for kRq item 3, but 3 gives nothing for item
  // 4. Item 8 of kQ has a text only for some phones, and the phone's own text, where given,
  // replaces that of kHw value 1 but not of value 0.
  const TextRow rows[] = {
      {ProfileTable::kRq, 0, 0, any, "Off"},
      {ProfileTable::kRq, 3, 1, any, "On"},
      {ProfileTable::kRq, 3, 7, any, "On"},
      {ProfileTable::kRq, 4, 0, any, "Ardex Design 1"},
      {ProfileTable::kRq, 4, 2, any, "OEM Design"},
      {ProfileTable::kRq, 4, 3, any, ""},
      {ProfileTable::kRq, 5, 1, any, "Non GSM"},
      {ProfileTable::kRq, 6, 1, any, "Enhanced"},
      {ProfileTable::kRq, 7, 0, any, "Not Available"},
      {ProfileTable::kRq, 8, 2, any, "Used"},
      {ProfileTable::kRq, 9, 0, any, ""},
      {ProfileTable::kQ, 0, 0, any, "GSM"},
      {ProfileTable::kQ, 5, 1, any, "On"},
      {ProfileTable::kQ, 6, 2, any, "Set 2"},
      {ProfileTable::kQ, 6, 3, any, "Default set"},
      {ProfileTable::kQ, 7, 1, any, "Used"},
      {ProfileTable::kQ, 8, 0, {33, 8, 1}, "Not supported"},
      {ProfileTable::kQ, 8, 4, {33, 8, 1}, "Supported"},
      {ProfileTable::kQ, 8, 1, {33, 5, 0}, "Supported"},
      {ProfileTable::kQ, 8, 1, {33, 8, 2}, ""},
      {ProfileTable::kQ, 8, 1, {32, 5, 1}, ""},
      {ProfileTable::kQ, 9, 0, {33, 5, 1}, ""},
      {ProfileTable::kHw, 0, 0, any, "Normal"},
      {ProfileTable::kHw, 0, 9, any, "SEIKO122"},
      {ProfileTable::kHw, 0, 1, {32, 8, 0, "Off"}, "Off"},
      {ProfileTable::kHw, 0, 0, {32, 8, 0, "Off"}, "Normal"},
      {ProfileTable::kHw, 1, 0, any, ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(rq::files::option_text(row.table, row.item, row.value, row.phone), row.text)
        << int(row.table) << " item " << row.item << " value " << row.value;
  EXPECT_EQ(rq::files::first_label_id(ProfileTable::kRq), 13036);
  EXPECT_EQ(rq::files::first_label_id(ProfileTable::kQ), 13056);
  EXPECT_EQ(rq::files::first_label_id(ProfileTable::kHw), 13072);
}

// The labels end in a colon and a blank. The key in the file keeps the colon but not the blank.
const std::vector<std::string> kRqLabels = {"Russian Language......: ", "Italian Language......: ",
                                            "Greek Language........: "};
// Shares three languages with the list above, at other places, and has two labels that list lacks.
const std::vector<std::string> kQLabels = {"Redial Type...........: ", "Italian Language......: ",
                                           "Greek Language........: ", "Turkish Language......: ",
                                           "Russian Language......: "};

TEST(ProductProfile, FileRoundTripAndMissingKeys) {
  vtest::TempDir dir;
  const std::string path = dir.path() + "/default.pps";
  ASSERT_TRUE(rq::files::save_profile_file(path, kRqLabels, {1, 0, 1}));
  EXPECT_EQ(dir.read("default.pps"),
            "[ProductProfileSettings]\r\nRussian Language......:=1\r\nItalian Language......:=0\r\n"
            "Greek Language........:=1\r\n");

  std::vector<WORD> values = {0, 1, 0};
  EXPECT_TRUE(rq::files::load_profile_file(path, kRqLabels, values));
  EXPECT_EQ(values, (std::vector<WORD>{1, 0, 1}));

  // The other product profile finds the same languages in other places and
  // keeps what the file lacks.
  std::vector<WORD> q = {1, 1, 0, 1, 0};
  // False, because Redial Type and Turkish Language are not in the file; they keep their 1.
  // Italian becomes 0, Greek 1 and Russian, first in the file but last here, 1.
  EXPECT_FALSE(rq::files::load_profile_file(path, kQLabels, q));
  EXPECT_EQ(q, (std::vector<WORD>{1, 0, 1, 1, 1}));
}

// Each item's values run from 0 to its count - 1: a file with a value past
// either end is refused whole, nothing taken; -1 is a missing key.
struct LimitRow {
  const char* what;
  // Written to the file as text, so that numbers beyond 16 bits can be tried.
  const char* russian;
  const char* keypad;  // nullptr: no key
  bool ok;
  // What the list must hold afterwards. A 1 at the start differs from the 0 in many files, so a
  // value taken by mistake is seen.
  std::vector<WORD> values;  // from {1, 1}
};

TEST(ProductProfile, ValuesItsItemsCannotHoldRefuseTheFile) {
  const std::vector<std::string> labels = {"Russian Language......: ", "Keypad Type...........: "};
  // The number of values of each item: the language takes 0 and 1, the keypad 0 to 2.
  const std::vector<WORD> counts = {2, 3};
  // The range has to be checked on the full number: 65538 - 65536 = 2 would pass as a keypad type,
  // and 65535 cut to 16 bits equals -1. All items are checked before one is stored, so with "0"
  // and "3" the valid 0 is not taken either.
  const LimitRow rows[] = {
      {"each item's largest value", "1", "2", true, {1, 2}},
      {"each item's lowest value", "0", "0", true, {0, 0}},
      {"one past the two-value item", "2", "0", false, {1, 1}},
      {"one past the three-value item", "0", "3", false, {1, 1}},
      {"far past", "0", "32767", false, {1, 1}},
      {"past 16 bits, where 65538 would read as 2", "0", "65538", false, {1, 1}},
      {"65535, where 16 bits would read a missing key", "0", "65535", false, {1, 1}},
      {"one below the lowest is a missing key", "0", "-1", false, {0, 1}},
      {"two below the lowest", "0", "-2", false, {1, 1}},
      {"a key missing beside a value past its item", "2", nullptr, false, {1, 1}},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    std::string text = std::string("[ProductProfileSettings]\r\nRussian Language......:=") + row.russian + "\r\n";
    if (row.keypad) text += std::string("Keypad Type...........:=") + row.keypad + "\r\n";
    // A fresh list for each row, since a successful load changes it.
    std::vector<WORD> values = {1, 1};
    EXPECT_EQ(rq::files::load_profile_file(dir.write("p.pps", text), labels, values, counts), row.ok) << row.what;
    EXPECT_EQ(values, row.values) << row.what;
  }

  // The largest values go to a file and come back as they were.
  vtest::TempDir dir;
  const std::string path = dir.path() + "/max.pps";
  ASSERT_TRUE(rq::files::save_profile_file(path, labels, {1, 2}));
  std::vector<WORD> back = {0, 0};
  // True needs both keys present and in range, here at the top of each item's range.
  EXPECT_TRUE(rq::files::load_profile_file(path, labels, back, counts));
  EXPECT_EQ(back, (std::vector<WORD>{1, 2}));
}

TEST(ProductProfile, MissingFileChangesNothing) {
  vtest::TempDir dir;
  std::vector<WORD> values = {1, 0, 1};
  EXPECT_FALSE(rq::files::load_profile_file(dir.path() + "/none.pps", kRqLabels, values));
  // The result is the same as for missing keys, so the caller keeps its settings.
  EXPECT_EQ(values, (std::vector<WORD>{1, 0, 1}));
}

}  // namespace
