// The self-test and audio dialogs' texts: the list labels, which selected
// tests a Run runs, the BUS window's table and the audio measurement table.
#include "test_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(Rp258enTestLines, LabelsLineUpInTheirColumns) {
  // The results follow the labels in one column: a label with a dot too
  // many or too few shifts its result.
  for (int i = 0; i <= 12; ++i) {
    const std::string label = rp258en::power_up_label(i);
    EXPECT_EQ(label.size(), 38u) << label;
    EXPECT_TRUE(label.ends_with(": ")) << label;
  }
  for (int i = 0; i < 15; ++i) {
    const std::string label = rp258en::mcu_test_label(i);
    EXPECT_EQ(label.size(), 45u) << label;
    EXPECT_TRUE(label.ends_with(": ")) << label;
  }
  EXPECT_EQ(rp258en::mcu_test_label(15), "G Power Off Test                         ");
  for (int outside : {-1, 16, 100}) {
    EXPECT_EQ(rp258en::mcu_test_label(outside), "");
    if (outside != 16) {
      EXPECT_EQ(rp258en::power_up_label(outside), "");
    }
  }
  EXPECT_EQ(rp258en::power_up_label(13), "");
}

struct PlanRow {
  const char* what;
  std::vector<WORD> selected;
  std::vector<WORD> runs;
  bool refused;
};

TEST(Rp258enTestLines, RunStopsAtTheFirstTestThatMayNotRunAlone) {
  // Tests 0 to 3 may run alone, test 4 may not; the table has 6 tests.
  const unsigned char flags[6] = {3, 2, 3, 2, 1, 2};
  const PlanRow rows[] = {
      {"one test", {2}, {2}, false},
      {"three, the second refused", {1, 4, 5}, {1}, true},
      {"the refused one first", {4, 0}, {}, true},
      {"all may run", {0, 1, 5}, {0, 1, 5}, false},
      {"nothing selected", {}, {}, false},
      {"an index past the table", {0, 6}, {0}, true},
  };
  for (const PlanRow& r : rows) {
    const rp258en::RunPlan plan = rp258en::run_plan(r.selected, flags, 6);
    EXPECT_EQ(plan.tests, r.runs) << r.what;
    EXPECT_EQ(plan.refused, r.refused) << r.what;
  }
}

struct TitleRow {
  WORD test;
  const char* title;
};

TEST(Rp258enTestLines, BusTestTitleNamesTheFailedTest) {
  const TitleRow rows[] = {{0, "Failed BUS Test: MCU RAM BUS Test"},  {1, "Failed BUS Test: MCU ROM BUS Test"},
                           {2, "Failed BUS Test: MCU ASIC BUS Test"}, {3, "Failed BUS Test: MCU EEPROM BUS Test"},
                           {4, "Failed BUS Test: Unknown Test"},      {0xFFFF, "Failed BUS Test: Unknown Test"}};
  for (const TitleRow& r : rows) EXPECT_EQ(rp258en::bus_test_title(r.test), r.title) << r.test;
}

TEST(Rp258enTestLines, BusErrorTableShowsEachWordLowByteFirst) {
  EXPECT_EQ(rp258en::bus_error_table({}), "Address\t\tBin\t\t\tHex\n");
  EXPECT_EQ(rp258en::bus_error_table({{16, 0x12F0, 0x12E0}, {65535, 0x0001, 0x8000}}),
            "Address\t\tBin\t\t\tHex\n"
            "  16\tWritten\t11110000 00010010\t12F0\n"
            "\tRead\t11100000 00010010\t12E0\n"
            "65535\tWritten\t00000001 00000000\t0001\n"
            "\tRead\t00000000 10000000\t8000\n");
}

TEST(Rp258enTestLines, AudioTableHasTheLevelsOnlyWhenMeasured) {
  EXPECT_EQ(rp258en::audio_measurement_text(nullptr), "Frequency/Hz      300  1000  3000\r\n");
  const WORD levels[3] = {90, 1200, 65535};
  EXPECT_EQ(rp258en::audio_measurement_text(levels),
            "Frequency/Hz      300  1000  3000\r\nReceived level     90  1200 65535");
}

}  // namespace
