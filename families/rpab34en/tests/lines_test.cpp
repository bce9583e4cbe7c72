// The texts of the TX power list and the self-test list, one row per case.
#include "lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Compares the strings built by the functions of lines.h with literal expected text, so tabs,
// padding and line ends count as much as the numbers, and no window or phone is involved. The
// tests share no state beyond these two level numbers: the inputs are fixed in the test and go
// straight to the function. Where cases sit in a table, a loop runs them and adds the row's name
// or input to the failure message.
constexpr WORD kBase = 20;
constexpr WORD kTest = 21;

// The coefficient has no field because the loop passes 1.25 for every row. A line is level, tab,
// coefficient with three decimals and, where there is a target, another tab and the dBm value;
// without a target the second tab is absent too.
struct TxRow {
  const char* name;
  WORD project, revision;
  bool gsm;
  WORD level;
  bool adjustable;
  const char* line;
};

// The base target depends on project and revision: 9.0 for project 41, 5.0 for project 32 on
// revision 1, 0.0 for project 33 on revision 0. The GSM flag matters because the same number means
// different power: level 13 has 17.5 dBm in GSM and no target in PCN.
TEST(TxPowerLine, ShowsLevelCoefficientAndTarget) {
  const TxRow rows[] = {
      {"base of project 41 whatever the revision", 41, 1, true, kBase, true, "BASE\t1.250\t9.0 dBm"},
      {"base on revision 1", 32, 1, true, kBase, true, "BASE\t1.250\t5.0 dBm"},
      {"base on another revision", 33, 0, false, kBase, true, "BASE\t1.250\t0.0 dBm"},
      {"test level", 32, 0, true, kTest, false, "TEST\t1.250"},
      {"GSM level 5", 32, 0, true, 5, true, "5\t1.250\t32.8 dBm"},
      {"GSM level 13", 32, 0, true, 13, true, "13\t1.250\t17.5 dBm"},
      {"GSM level 19", 32, 1, true, 19, true, "19\t1.250\t7.8 dBm"},
      {"GSM adjustable level without a target", 32, 0, true, 7, true, "7\t1.250"},
      {"PCN level 0", 32, 0, false, 0, true, "0\t1.250\t30.0 dBm"},
      {"PCN level 8 shares GSM 15's text", 32, 0, false, 8, true, "8\t1.250\t14.0 dBm"},
      {"PCN level 13 has no target", 32, 0, false, 13, true, "13\t1.250"},
      {"level not tuned directly", 32, 0, true, 6, false, "6\t1.250"},
  };
  for (const TxRow& r : rows) {
    // The context names the two level numbers that print as words, so level 20 gives BASE and 21
    // gives TEST.
    const rpab34en::TxLineContext c{kBase, kTest, r.project, r.revision, r.gsm};
    EXPECT_EQ(rpab34en::tx_power_line(rpab34en::kRpab34enTraits, c, r.level, 1.25f, r.adjustable), r.line) << r.name;
  }
}

struct SelfTestRow {
  const char* name;
  WORD flags, index, revision;
  const char* line;
};

// Flags 2 and 3 differ only in bit 0, which turns the dots into (p). The index and revision decide
// separately whether the given result is replaced, so flags 3 with index 4 on revision 1 shows
// both effects: "L(p):Not executable".
TEST(SelfTestLine, MarksShortTestsAndThoseThePhoneCannotRun) {
  const SelfTestRow rows[] = {
      {"a test that ran", 2, 0, 0, "L...:Passed"},
      {"bit 0 of the flags", 3, 0, 0, "L(p):Passed"},
      {"test 3 never runs", 2, 3, 0, "L...:Not executable"},
      {"test 1 on revision 1", 2, 1, 1, "L...:Not executable"},
      {"test 4 on revision 1", 3, 4, 1, "L(p):Not executable"},
      {"test 4 on another revision", 2, 4, 0, "L...:Passed"},
      {"test 2 on revision 1", 2, 2, 1, "L...:Passed"},
  };
  for (const SelfTestRow& r : rows) {
    EXPECT_EQ(rpab34en::self_test_line(rpab34en::kRpab34enTraits, "L", r.flags, r.index, r.revision, "Passed"), r.line) << r.name;
  }
}

TEST(AdcText, ListsTheReadingsWithTheLcdTemperatureOnlyForLcdPhones) {
  // Every reading is its index plus 10, which makes a swapped pair visible. The expected text does
  // cross two of them: BT is followed by 13, which is ad[3], and BS by 12, which is ad[2].
  const WORD ad[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  const std::string labels[8] = {"BV: ", "CV: ", "BT: ", "BS: ", "AR: ", "AD: ", "LT: ", "HI: "};
  const struct {
    bool lcd;
    const char* text;
  } rows[] = {
      {false, "BV: 10\r\nCV: 11\r\nBT: 13\r\nBS: 12\r\nAR: 14\r\nAD: 15\r\nHI: 17\r\n"},
      {true, "BV: 10\r\nCV: 11\r\nBT: 13\r\nBS: 12\r\nAR: 14\r\nAD: 15\r\nLT: 16\r\nHI: 17\r\n"},
  };
  for (const auto& r : rows) EXPECT_EQ(rpab34en::adc_text(ad, labels, r.lcd), r.text) << "lcd " << r.lcd;
}

TEST(CallSimChannel, IsHeldLess511WhileTheFlagIs0) {
  const struct {
    WORD held, flag;
    unsigned shown;
  } rows[] = {{1, 0, 512}, {0, 0, 511}, {60, 1, 60}, {124, 1, 124}};
  // Both directions are checked on the same pair, so the two functions must stay inverse: with
  // flag 0, held 1 is shown as 512 and 512 is held as 1; with flag 1 the number passes unchanged.
  for (const auto& r : rows) {
    EXPECT_EQ(rpab34en::shown_channel(r.held, r.flag), r.shown) << r.held << " flag " << r.flag;
    EXPECT_EQ(rpab34en::held_channel(r.shown, r.flag), r.held) << r.shown << " flag " << r.flag;
  }
}

// Negative offsets are scaled by 16 and positive ones by 15, and the fraction is cut toward zero:
// -15 x 100 / 16 is -93.75 and gives -93, while 1 x 100 / 15 is 6.67 and gives 6.
TEST(IqPercent, ScalesEachSideOfZeroByItsOwnRange) {
  const struct {
    int offset, percent;
  } rows[] = {{-15, -93}, {15, 100}, {-16, -100}, {1, 6}, {-1, -6}, {0, 0}};
  for (const auto& r : rows) EXPECT_EQ(rpab34en::iq_percent(r.offset), r.percent) << r.offset;
}

TEST(AfcText, ShowsThreePointsOrTheFailedMeasurement) {
  const short dac[3] = {-300, 0, 300};
  const float error[3] = {-0.5f, 0.0f, 0.5f};
  const std::string header = "Value  DAC    Voltage  Frequency\nType                   Error\n";
  EXPECT_EQ(rpab34en::afc_text(true, dac, error),
            header + "Low     -300  1.57 V   -10.78 kHz\nMiddle    +0  2.10 V   +0.00 kHz\n"
                     "High    +300  2.63 V   +10.78 kHz");
  // A failed measurement keeps the header and row names but ignores the numbers passed in. This
  // text ends with a newline; the successful one does not.
  EXPECT_EQ(rpab34en::afc_text(false, dac, error), header + "Low    \nMiddle Measurement failed!\nHigh   \n");
}

// The AFC voltage, (DAC + 1023) x 1.8 / 1024 + 0.3, at DAC values where an
// offset or a divisor one off would print another voltage: both signs, the
// extremes, and values next to a rounding edge.
TEST(AfcText, VoltagesNearTheirRoundingEdges) {
  // At DAC -1021 the formula gives 2 x 1.8 / 1024 + 0.3 = 0.3035, so 0.30; an offset of 1024 would
  // give 0.3053 and print 0.31.
  const struct {
    short dac;
    const char* volts;
  } rows[] = {{-1023, "0.30"}, {-1021, "0.30"}, {-300, "1.57"}, {-2, "2.09"}, {-1, "2.10"},
              {300, "2.63"},   {1021, "3.89"},  {1022, "3.89"}, {1023, "3.90"}};
  const float error[3] = {0, 0, 0};
  for (const auto& row : rows) {
    const short dac[3] = {row.dac, row.dac, row.dac};
    char middle[64];
    // The pattern repeats the row's sign, width and spacing, so the search cannot match a voltage
    // standing beside another DAC value.
    std::snprintf(middle, sizeof middle, "Middle %+5d  %s V", row.dac, row.volts);
    EXPECT_NE(rpab34en::afc_text(true, dac, error).find(middle), std::string::npos) << middle;
  }
}

// The RSSI steps' voltage, (value + 512) x 3.6 / 1024 + 0.3, the same way.
TEST(RssiLines, VoltagesNearTheirRoundingEdges) {
  // The printed step is value + 512. For -510 that is 2, and 2 x 3.6 / 1024 + 0.3 = 0.307 rounds
  // up to 0.31, while -511 gives 0.3035 and stays at 0.30.
  const struct {
    short value;
    const char* line;
  } rows[] = {{-512, "  0 dB     0   0.30 V   +0.00 "}, {-511, "  0 dB     1   0.30 V   +0.00 "},
              {-510, "  0 dB     2   0.31 V   +0.00 "}, {-2, "  0 dB   510   2.09 V   +0.00 "},
              {-1, "  0 dB   511   2.10 V   +0.00 "},   {1, "  0 dB   513   2.10 V   +0.00 "},
              {2, "  0 dB   514   2.11 V   +0.00 "},    {510, "  0 dB  1022   3.89 V   +0.00 "},
              {511, "  0 dB  1023   3.90 V   +0.00 "}};
  for (const auto& row : rows) {
    short values[20] = {};
    float differences[20] = {};
    values[0] = row.value;
    EXPECT_EQ(rpab34en::rssi_lines(rpab34en::kRpab34enTraits, false, values, differences)[0], row.line) << row.value;
  }
}

// The flag selects the form. In the long one, value 100 becomes step 612 and 2.45 V, with its
// difference beside it; in the short one, the same 100 is divided by 64 and prints as 1.6, and the
// difference is left out.
TEST(RssiLines, GiveTwentyStepsOrFourPlainValues) {
  short values[20] = {};
  float differences[20] = {};
  values[0] = -512;
  values[1] = 100;
  differences[1] = -1.5f;
  values[3] = 64;
  const auto twenty = rpab34en::rssi_lines(rpab34en::kRpab34enTraits, false, values, differences);
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(twenty[0], "  0 dB     0   0.30 V   +0.00 ");
  EXPECT_EQ(twenty[1], "  3 dB   612   2.45 V   -1.50 ");
  const auto four = rpab34en::rssi_lines(rpab34en::kRpab34enTraits, true, values, differences);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[1], "    1     1.6");
  EXPECT_EQ(four[3], "    3     1.0");
}

// The failure text replaces the numbers even when they are passed in, and it ends with a newline
// that the successful texts lack.
TEST(AdCalibrationText, ShowsThePointsOrTheFailure) {
  EXPECT_EQ(rpab34en::battery_ad_text(true, 310, 450), "Low Value.: 310\r\nHigh Value: 450");
  EXPECT_EQ(rpab34en::battery_ad_text(false, 310, 450), "Measurement failed!\n");
  EXPECT_EQ(rpab34en::charger_ad_text(true, 600), "600");
  EXPECT_EQ(rpab34en::charger_ad_text(false, 600), "Measurement failed!\n");
}

TEST(RfInfoLines, ShowTheRadioStateAndMarkWhatItUses) {
  // The braces zero every field first, which is why the two channels not set below are expected as
  // 0 with 0.000000.
  rpab34en::RfView v{};
  v.tx = true;
  v.level = 7;
  v.base_level = 20;
  v.test_level = 21;
  v.data_type = 1;
  v.channel = 60;
  v.channel_mhz = 902.0;
  v.agc_db = 30;
  v.afc = -12;
  v.antenna_path = 2;
  v.has_agc = true;
  const auto lines = rpab34en::rf_info_lines(v);
  ASSERT_EQ(lines.size(), 10u);
  const rpab34en::InfoLine expected[] = {
      {"Active Unit.........:  TX", true},
      {"TX Power Level......:  7", true},
      {"Operation Mode......:  Burst", true},
      {"TX Data Type........:  Cont0 ", true},
      {"Cont. Mode Channel..:  0      0.000000 ", false},
      {"Channel.............:  60     902.000000 ", true},
      {"Monitoring Channel..:  0      0.000000 ", true},
      {"AGC.................:  30 dB ", false},
      {"AFC.................: -12 ", false},
      {"Antenna Path........:  EXTERNAL", true},
  };
  // The size was asserted above because this loop indexes the ten expected lines by the result's
  // own length.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].text, expected[i].text) << i;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].marked, expected[i].marked) << lines[i].text;

  const struct {
    const char* name;
    bool tx;
    WORD level;
    bool has_agc;
    WORD antenna;
    std::size_t count;
    const char* level_line;
    const char* antenna_line;
  } rows[] = {
      {"receiving: the level is off", false, 7, true, 0, 10, "TX Power Level......: ( Off )",
       "Antenna Path........:  ( Off )"},
      {"base level", true, 20, true, 1, 10, "TX Power Level......:  BASE", "Antenna Path........:  INTERNAL"},
      {"test level, no AGC", true, 21, false, 0, 9, "TX Power Level......:  TEST", "Antenna Path........:  ( Off )"},
  };
  for (const auto& r : rows) {
    // A fresh copy of the view keeps one row's changes out of the next. Without AGC its line
    // disappears and the list shrinks to nine, so the antenna line is taken from the end and not
    // by a fixed index.
    rpab34en::RfView w = v;
    w.tx = r.tx;
    w.level = r.level;
    w.has_agc = r.has_agc;
    w.antenna_path = r.antenna;
    const auto got = rpab34en::rf_info_lines(w);
    ASSERT_EQ(got.size(), r.count) << r.name;
    EXPECT_EQ(got[1].text, r.level_line) << r.name;
    EXPECT_EQ(got.back().text, r.antenna_line) << r.name;
    EXPECT_EQ(got.back().marked, r.antenna != 0) << r.name;
  }
}

// The lock line is appended as a ninth entry only when locks are active, so the other positions
// stay fixed. Values 9 and 8 give PCN and GSM; another value, such as 3, leaves just the indent.
TEST(QuickInfoLines, SummariseThePhoneAndItsSimLocks) {
  const auto plain = rpab34en::quick_info_lines("V 5.11", "357001234567890", 9, false);
  ASSERT_EQ(plain.size(), 8u);
  EXPECT_EQ(plain[1].text, "    NORMAL");
  EXPECT_EQ(plain[3].text, "   V 5.11");
  EXPECT_EQ(plain[5].text, "   357001234567890");
  EXPECT_EQ(plain[7].text, "   PCN");
  const auto locked = rpab34en::quick_info_lines("V", "S", 8, true);
  ASSERT_EQ(locked.size(), 9u);
  EXPECT_EQ(locked[7].text, "   GSM");
  // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
  EXPECT_EQ(locked[8], (rpab34en::InfoLine{"*** SIM LOCKS ACTIVE ***", true}));
  EXPECT_EQ(rpab34en::quick_info_lines("V", "S", 3, false)[7].text, "   ");
}

// Length separates the two kinds: four digits make a date and three a service number, so no row
// passes both. Empty text and a letter or slash among the digits fail both.
TEST(ServiceValues, RepairDatesAndServiceNumbersAreDigits) {
  const struct {
    const char* text;
    bool date, number;
  } rows[] = {
      {"1297", true, false}, {"12/9", false, false}, {"129", false, true}, {"12", false, false},
      {"", false, false},    {"12a", false, false},  {"12345", false, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(rpab34en::valid_repair_date(r.text), r.date) << r.text;
    EXPECT_EQ(rpab34en::valid_service_number(r.text), r.number) << r.text;
  }
  // The month is padded to two digits and the year cut to its last two, so 3 and 1998 give 0398,
  // the four-digit form accepted above.
  EXPECT_EQ(rpab34en::repair_date(3, 1998), "0398");
  EXPECT_EQ(rpab34en::repair_date(11, 2001), "1101");
}

}  // namespace
