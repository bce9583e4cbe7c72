// The two libraries built from the second family's sources, side by side:
// what each hardware project gets, and the dialog texts that differ, one row
// per case with both libraries' traits.
#include "lines.h"
#include "menus.h"
#include "quick_testing_lines.h"
#include "resource.h"
#include "traits.h"

#include <gtest/gtest.h>

namespace {

using rpab34en::kRpab34enTraits;
using rpab34en::kRpab67enTraits;
using rpab34en::SettingsKind;
using rpab34en::UiTraits;

constexpr SettingsKind kNone = SettingsKind::kNone, kPlain = SettingsKind::kPlain,
                       kExtended = SettingsKind::kExtended;

// One case: the library's traits and a project go in, and the menu and policy fields must come out
// as the row says.
struct ProjectRow {
  const UiTraits* traits;
  WORD project;
  WORD menu;
  bool lcd;  // also the antenna path and the LCD temperature
  SettingsKind profile, user;
};

TEST(ProjectTable, GivesEachProjectItsMenuAndClasses) {
  // Projects 44 and 0 have no entry in kRpab67enTraits.projects, so their rows pin down the
  // fallback: the menu for other projects, no LCD and no settings of either kind. A project added
  // to the traits needs its row here as well.
  const ProjectRow rows[] = {
      {&kRpab34enTraits, 32, IDR_MENU_PHONE, false, kPlain, kPlain},
      {&kRpab34enTraits, 33, IDR_MENU_PHONE_33, true, kExtended, kExtended},
      {&kRpab34enTraits, 41, IDR_MENU_PHONE, false, kPlain, kPlain},
      {&kRpab34enTraits, 42, IDR_MENU_PHONE, false, kNone, kNone},
      {&kRpab34enTraits, 0, IDR_MENU_PHONE, false, kNone, kNone},
      {&kRpab67enTraits, 32, IDR_MENU_OTHER_PROJECTS, false, kPlain, kPlain},
      {&kRpab67enTraits, 33, IDR_MENU_LCD_PROJECTS, true, kExtended, kExtended},
      {&kRpab67enTraits, 41, IDR_MENU_OTHER_PROJECTS, false, kNone, kNone},
      {&kRpab67enTraits, 42, IDR_MENU_LCD_PROJECTS, true, kExtended, kPlain},
      {&kRpab67enTraits, 43, IDR_MENU_LCD_PROJECTS, true, kExtended, kPlain},
      {&kRpab67enTraits, 44, IDR_MENU_OTHER_PROJECTS, false, kNone, kNone},
      {&kRpab67enTraits, 0, IDR_MENU_OTHER_PROJECTS, false, kNone, kNone},
  };
  for (const ProjectRow& r : rows) {
    const auto& policy = rpab34en::project_policy(*r.traits, r.project);
    // The same four checks run for each row, so the library's file name and the project number are
    // what tell a failing row from the others.
    const std::string name = std::string(r.traits->file_name) + " project " + std::to_string(r.project);
    EXPECT_EQ(rpab34en::menu_after_init(*r.traits, r.project), r.menu) << name;
    EXPECT_EQ(policy.lcd, r.lcd) << name;
    EXPECT_EQ(policy.profile, r.profile) << name;
    EXPECT_EQ(policy.user, r.user) << name;
  }
}

// The two levels that are shown by name: in the rows below 20 prints as BASE and 21 as TEST, while
// 5, 6 and 19 print as their numbers.
constexpr WORD kBase = 20;
constexpr WORD kTest = 21;

struct TxRow {
  const UiTraits* traits;
  WORD project;
  WORD level;
  bool adjustable;
  const char* line;
};

TEST(TxPowerLine, TheFourthFamilyShowsNoTargetPower) {
  // In the RPAB34EN rows the third column appears for the adjustable levels (level 5 ends in 32.8
  // dBm) and not for TEST, which is not adjustable. RPAB67EN has tx_power_targets false, so its
  // lines stop after the coefficient whether the level is adjustable or not.
  const TxRow rows[] = {
      {&kRpab34enTraits, 32, kBase, true, "BASE\t1.250\t0.0 dBm"},
      {&kRpab67enTraits, 32, kBase, true, "BASE\t1.250"},
      {&kRpab67enTraits, 41, kBase, false, "BASE\t1.250"},
      {&kRpab34enTraits, 32, kTest, false, "TEST\t1.250"},
      {&kRpab67enTraits, 32, kTest, false, "TEST\t1.250"},
      {&kRpab34enTraits, 32, 5, true, "5\t1.250\t32.8 dBm"},
      {&kRpab67enTraits, 32, 5, true, "5\t1.250"},
      {&kRpab67enTraits, 32, 19, true, "19\t1.250"},
      {&kRpab67enTraits, 32, 6, false, "6\t1.250"},
  };
  for (const TxRow& r : rows) {
    // The project is part of the context, so each row needs its own. The coefficient 1.25 is exact
    // in binary, so its three decimals do not depend on rounding.
    const rpab34en::TxLineContext c{kBase, kTest, r.project, 0, true};
    EXPECT_EQ(rpab34en::tx_power_line(*r.traits, c, r.level, 1.25f, r.adjustable), r.line)
        << r.traits->file_name << " level " << r.level;
  }
  EXPECT_STREQ(rpab34en::tx_power_header(kRpab34enTraits), "Level     Coefficient   Target");
  EXPECT_EQ(rpab34en::tx_power_header(kRpab67enTraits), nullptr) << "the template's label stays";
}

struct SelfTestRow {
  const UiTraits* traits;
  WORD index, revision;
  const char* line;
};

TEST(SelfTestLine, TheFourthFamilyShowsEveryResult) {
  // Both libraries are given the result "Failed". RPAB34EN replaces it for index 3 at revision 0
  // and for index 1 at revision 1; RPAB67EN, with tests_not_executable false, passes it through.
  const SelfTestRow rows[] = {
      {&kRpab34enTraits, 3, 0, "L...:Not executable"},
      {&kRpab67enTraits, 3, 0, "L...:Failed"},
      {&kRpab34enTraits, 1, 1, "L...:Not executable"},
      {&kRpab67enTraits, 1, 1, "L...:Failed"},
      {&kRpab67enTraits, 4, 1, "L...:Failed"},
      {&kRpab67enTraits, 0, 0, "L...:Failed"},
  };
  for (const SelfTestRow& r : rows) {
    EXPECT_EQ(rpab34en::self_test_line(*r.traits, "L", 2, r.index, r.revision, "Failed"), r.line)
        << r.traits->file_name << " test " << r.index;
  }
}

struct RssiRow {
  const UiTraits* traits;
  short value;
  const char* line;  // the line of the first of the four values
};

TEST(RssiLines, TheFourthFamilysFourValuesShowTheirVoltageInRange) {
  // The expected dB matches value / 64 to one decimal: 600 gives 9.375, shown as 9.4. RPAB67EN
  // adds the voltage from -512 (0.30 V) to 511 (3.90 V), both ends included; -513 and 512, one
  // step outside, lose the column.
  const RssiRow rows[] = {
      {&kRpab67enTraits, -512, "    0    -8.0   0.30 V"},
      {&kRpab67enTraits, 511, "    0     8.0   3.90 V"},
      {&kRpab67enTraits, 512, "    0     8.0"},
      {&kRpab67enTraits, 600, "    0     9.4"},
      {&kRpab67enTraits, -513, "    0    -8.0"},
      {&kRpab34enTraits, -512, "    0    -8.0"},
      {&kRpab34enTraits, 64, "    0     1.0"},
  };
  for (const RssiRow& r : rows) {
    // Only the first element is given; the language sets the other 19, and all the differences, to
    // zero.
    short values[20] = {r.value};
    const float differences[20] = {};
    const auto lines = rpab34en::rssi_lines(*r.traits, true, values, differences);
    // An ASSERT, because lines[0] below must not be read from an empty result.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], r.line) << r.traits->file_name << " value " << r.value;
  }
  EXPECT_STREQ(rpab34en::rssi_four_values_header(kRpab34enTraits), "   AGC   dB");
  EXPECT_STREQ(rpab34en::rssi_four_values_header(kRpab67enTraits), "   AGC   dB     Voltage");
}

TEST(QuickTestingAgc, TheFourthFamilyChecksTheRfObjectsRange) {
  // An RF object whose AGC reaches from -10 dB to 60 dB: a negative entry
  // down to -10 is taken, and nothing above 60 though below 256.
  const struct {
    const UiTraits* traits;
    long min, max;
  } rows[] = {{&kRpab34enTraits, 0, 255}, {&kRpab67enTraits, -10, 60}};
  for (const auto& r : rows) {
    // Both libraries are asked with the same limits. RPAB34EN answers 0 to 255 regardless, while
    // RPAB67EN, with agc_range_of_rf set, answers the limits passed in although its own agc_min
    // and agc_max are also 0 and 255.
    const rpab34en::AgcRange range = rpab34en::agc_range(*r.traits, -10, 60);
    EXPECT_EQ(range.min, r.min) << r.traits->file_name;
    EXPECT_EQ(range.max, r.max) << r.traits->file_name;
  }
}

TEST(AfcLevel, TheProjectWithoutAgcHasItsFamilysDefault) {
  const struct {
    const UiTraits* traits;
    WORD project;
    // Project 41 is the no_agc_project of kRpab67enTraits and gets its no_agc_afc_level; the rows
    // for 32 and 42 expect -55.0 instead. These whole numbers are exact as floats, so EXPECT_EQ
    // needs no tolerance.
    float level;
  } rows[] = {
      {&kRpab34enTraits, 41, -43.0f}, {&kRpab67enTraits, 41, -70.0f},
      {&kRpab34enTraits, 32, -55.0f}, {&kRpab67enTraits, 42, -55.0f},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(rpab34en::afc_default_level(*r.traits, r.project), r.level)
        << r.traits->file_name << " project " << r.project;
  }
}

}  // namespace
