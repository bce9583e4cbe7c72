// The flash dialog's rules without windows: one row per case.
#include "flash_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace kp31xen::flash;

// Stored 0 and 3 pass unchanged as the ends of the accepted range; -1 and 4, just outside it, fall
// back to port 1 and are not clamped to the nearer end.
TEST(FlashRules, LptPortSetting) {
  const struct {
    int stored, shown;
  } rows[] = {{0, 0}, {1, 1}, {3, 3}, {4, 1}, {7, 1}, {-1, 1}};
  for (const auto& row : rows) EXPECT_EQ(lpt_port(row.stored), row.shown) << row.stored;
}

// The bus is judged before the version: TVA-1 is wrong even at 3.01, and version 0.00 counts as a
// wrong bus, not an old one. Below 3.0 is refused only with flash_mode set. The number is passed
// beside the reply, so each row must keep the two in step.
TEST(FlashRules, AdapterCheck) {
  const struct {
    const char* reply;
    double number;
    bool flash_mode;
    Adapter result;
  } rows[] = {
      {"TV 3.01 BUS BOX  JKW-8", 3.01, true, Adapter::kOk},
      {"TV 2.5  BUS BOX  JKW-8", 2.5, true, Adapter::kOldVersion},
      {"TV 3.0  BUS BOX  JKW-8", 3.0, true, Adapter::kOk},  // the limit itself is new enough
      {"TV 2.99 BUS BOX  JKW-8", 2.99, true, Adapter::kOldVersion},
      {"TV 2.5  BUS BOX  JKV-8", 2.5, false, Adapter::kOk},  // only a whole flash loses settings
      {"TV 3.01 BUS BOX  TVA-1", 3.01, true, Adapter::kWrongBus},
      {"TV 0.00 BUS BOX  JKW-8", 0.0, true, Adapter::kWrongBus},
      {"", 0.0, false, Adapter::kWrongBus},
  };
  for (const auto& row : rows) EXPECT_EQ(check_adapter(row.reply, row.number, row.flash_mode), row.result) << row.reply;
  // The version is shown with two decimals, so 2.5 reads 2.50.
  EXPECT_NE(old_adapter_warning(2.5).find("\nYour JKV-8/JKW-8 version is:\n2.50\n\n"), std::string::npos);
}

// Letter case varies between the accepted words, and "2" is not set: a number other than 1 does
// not count as true.
TEST(FlashRules, ProfileFlags) {
  const struct {
    const char* text;
    bool set;
  } rows[] = {{"On", true}, {"yes", true}, {"TRUE", true}, {"1", true}, {"Off", false}, {"", false}, {"2", false}};
  for (const auto& row : rows) EXPECT_EQ(flag_set(row.text), row.set) << row.text;
}

// The phone's version must begin with the whole header text. An empty header would begin any text,
// so it needs a refusal of its own.
TEST(FlashRules, PackageAgainstThePhone) {
  const struct {
    const char* header;
    const char* phone;
    bool matches;
  } rows[] = {
      {"V 06.00", "V 06.00 PPM 1", true},
      {"V 06.00", "v 06.00 PPM 1", false},  // case counts
      {"V 06.00 LONGER", "V 06.00", false},
      {"", "V 06.00", false},  // a package without a header suits no phone
  };
  for (const auto& row : rows) EXPECT_EQ(package_matches(row.header, row.phone), row.matches) << row.header;
}

TEST(FlashRules, PackageListing) {
  std::vector<std::unique_ptr<C_PPMENTRY>> entries;
  // "ABCD" and "LONGNAME" fill their four and eight characters, and "A B " shows that only blanks
  // at the end are dropped.
  for (auto [text, name] : {std::pair{"MCU", "V1.0"}, std::pair{"ABCD", "LONGNAME"}, std::pair{"DSP ", "V2.0"},
                            std::pair{"A B ", "X"}}) {
    auto entry = std::make_unique<C_PPMENTRY>();
    std::snprintf(entry->text, sizeof entry->text, "%s", text);
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    entries.push_back(std::move(entry));
  }
  EXPECT_EQ(package_listing(entries), "MCU:V1.0\r\nABCD:LONGNAME\r\nDSP:V2.0\r\nA B:X\r\n");
}

// std::tm counts years from 1900 and months from 0, so 124 and 2 give 2024 and 3. The month is
// padded with a blank, the hour and minute with a 0.
TEST(FlashRules, DateText) {
  std::tm time{};
  time.tm_year = 124;
  time.tm_mon = 2;
  time.tm_mday = 21;
  time.tm_hour = 9;
  time.tm_min = 5;
  EXPECT_EQ(date_text(time), "Check date and time set to ME:\n21. 3.2024 09:05");
}

// The four errors stand for welcome, user, cli and operator_logo in that order, and any count
// above 0 checks its part. There is none for profiles, which is cleared even when nothing failed.
// Parts already checked stay so, and show is set once something failed.
TEST(FlashRules, RestorePreselection) {
  const struct {
    const char* name;
    WORD errors[4];
    RestoreChoice before, after;
  } rows[] = {
      {"NothingFailed", {0, 0, 0, 0}, {0, 0, 1, 0, 0, false}, {0, 0, 0, 0, 0, false}},
      {"GraphicAndLogo", {1, 0, 0, 1}, {0, 0, 1, 0, 0, false}, {1, 0, 0, 0, 1, true}},
      {"SettingsAndCli", {0, 2, 3, 0}, {0, 0, 0, 0, 0, false}, {0, 1, 0, 1, 0, true}},
      {"KeepsChecked", {0, 1, 0, 0}, {1, 0, 0, 0, 0, false}, {1, 1, 0, 0, 0, true}},
  };
  for (const auto& row : rows) {
    RestoreChoice choice = row.before;
    preselect_errors(row.errors, &choice);
    EXPECT_EQ(choice.welcome, row.after.welcome) << row.name;
    EXPECT_EQ(choice.user, row.after.user) << row.name;
    EXPECT_EQ(choice.profiles, row.after.profiles) << row.name;
    EXPECT_EQ(choice.cli, row.after.cli) << row.name;
    EXPECT_EQ(choice.operator_logo, row.after.operator_logo) << row.name;
    EXPECT_EQ(choice.show, row.after.show) << row.name;
  }
  RestoreChoice defaults;
  preselect_defaults(&defaults);
  // The sum is 4 only if all four parts are checked, given flags of 0 or 1.
  EXPECT_EQ(defaults.welcome + defaults.user + defaults.profiles + defaults.cli, 4);
  EXPECT_EQ(defaults.operator_logo, 0);
  EXPECT_TRUE(defaults.show);
}

}  // namespace
