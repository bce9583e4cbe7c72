// The Quick Info window's two views, Quick Testing's power level names
// and the AGC steps.
#include "quick_lines.h"

#include <gtest/gtest.h>

#include <ostream>

namespace rp258en {
// GoogleTest finds this function by the type's namespace, so it has to stand in rp258en and not in
// the unnamed one below. Without it a failed comparison would not show the text and the mark in
// readable form.
void PrintTo(const InfoLine& line, std::ostream* os) { *os << '"' << line.text << (line.marked ? "\" marked" : "\""); }
}  // namespace rp258en

namespace {

using rp258en::InfoLine;

TEST(Rp258enQuickInfo, RfInformationView) {
  // Receiving in burst mode: the three burst lines marked, not the
  // continuous-mode ones nor the transmitter's.
  const rp258en::RfInfo rx{false, 12, 16, 17, false, 1, 7, 60, 1023, 935.4, 947.0, 960.0, 81, -12};
  // The transmitter is off, so the level reads "( Off )" although the struct holds 12, and the
  // data type is still named but not marked.
  const std::vector<InfoLine> rx_lines = {
      {"Active Unit.........:   RX", true},
      {"TX Power Level......: ( Off )", false},
      {"Operation Mode......:   Burst", true},
      {"TX Data Type........:  Cont0 ", false},
      {"Cont. Mode Channel..:  7      935.400000 ", false},
      {"Channel.............:  60     947.000000 ", true},
      {"Monitoring Channel..:  1023   960.000000 ", true},
      {"AGC.................:  81 dB ", false},
      {"AFC.................: -12 ", false},
  };
  EXPECT_EQ(rp258en::rf_information_lines(rx), rx_lines);

  // Transmitting continuously (as local mode may leave it), the level
  // and data type named.
  const rp258en::RfInfo tx{true, 16, 16, 17, true, 0, 512, 513, 514, 1710.2, 1710.4, 1710.6, 0, 300};
  // Level 16 equals the phone's base level and so reads "BASE". In continuous mode the marks move
  // from the two burst channels to the continuous one, and the AGC and AFC lines are marked as
  // well.
  const std::vector<InfoLine> tx_lines = {
      {"Active Unit.........:   TX", true},
      {"TX Power Level......:   BASE", true},
      {"Operation Mode......:   Cont.", true},
      {"TX Data Type........:  Random ", true},
      {"Cont. Mode Channel..:  512    1710.200000 ", true},
      {"Channel.............:  513    1710.400000 ", false},
      {"Monitoring Channel..:  514    1710.600000 ", false},
      {"AGC.................:  0 dB ", true},
      {"AFC.................:  300 ", true},
  };
  EXPECT_EQ(rp258en::rf_information_lines(tx), tx_lines);
}

struct LevelRow {
  WORD level;
  int data_type;
  const char* level_line;
  const char* type_line;
};

TEST(Rp258enQuickInfo, LevelAndDataTypeWhileTransmitting) {
  // Level 17 equals the test level and takes its name; other levels appear as plain numbers. Data
  // type 3 has no name and leaves its line blank.
  const LevelRow rows[] = {
      {17, 2, "TX Power Level......:   TEST", "TX Data Type........:  Cont1 "},
      {5, 3, "TX Power Level......:   5", "TX Data Type........: "},
      {15, 0, "TX Power Level......:   15", "TX Data Type........:  Random "},
  };
  for (const LevelRow& r : rows) {
    // The cast is needed because a braced list does not allow an int variable to be narrowed to
    // WORD.
    const rp258en::RfInfo rf{true, r.level, 16, 17, false, static_cast<WORD>(r.data_type), 1, 2, 3, 1, 2, 3, 0, 0};
    const std::vector<InfoLine> lines = rp258en::rf_information_lines(rf);
    EXPECT_EQ(lines[1].text, r.level_line);
    EXPECT_EQ(lines[3].text, r.type_line);
  }
}

// A phone without a base level of its own (whose base level is its test
// level) and without an AFC in its RF tests: the test level reads "TEST",
// and the view has no AFC line.
TEST(Rp258enQuickInfo, WithoutBaseLevelOrAfc) {
  const struct {
    bool tx;
    WORD level;
    const char* level_line;
  } rows[] = {
      {true, 16, "TX Power Level......:   TEST"},
      {true, 7, "TX Power Level......:   7"},
      {false, 16, "TX Power Level......: ( Off )"},
  };
  for (const auto& r : rows) {
    // The two empty optionals stand for the base level and the AFC. Level 16 is now the test
    // level, which must read "TEST" and not "BASE".
    const rp258en::RfInfo rf{r.tx, r.level, std::nullopt, 16, true, 0, 60, 61, 62, 1, 2, 3, 81, std::nullopt};
    const std::vector<InfoLine> lines = rp258en::rf_information_lines(rf);
    // The AFC line is dropped, not left blank: eight lines in place of nine, with AGC as the last.
    // The assertion stops before an index could run past a shorter list.
    ASSERT_EQ(lines.size(), 8u) << r.level_line;
    EXPECT_EQ(lines[1].text, r.level_line);
    EXPECT_EQ(lines.back().text, "AGC.................:  81 dB ");
  }
  EXPECT_EQ(rp258en::power_level_text(16, std::nullopt, 16), "TEST");
}

TEST(Rp258enQuickInfo, NormalModeSummary) {
  // Headings alternate with values, so index 7, used below, is the text of the cellular type.
  const std::vector<InfoLine> golden = {
      {"Phone Mode:", false},    {"NORMAL", false},        {"Phone Version:", false},
      {"   V 4.12 03-11-97 RPA-8", false}, {"Serial Number:", false}, {"   004400/10/123456/7", false},
      {"Cellular Type:", false}, {"   GSM", false},
  };
  EXPECT_EQ(rp258en::quick_info_lines("V 4.12 03-11-97 RPA-8", "004400/10/123456/7", 1), golden);
  const struct {
    int type;
    const char* text;
  } types[] = {{2, "   PCN"}, {0, "   Unknown"}, {3, "   Unknown"}, {-1, "   Unknown"}};
  // Types 1 and 2 have names; zero, negative and larger numbers fall back to "Unknown".
  for (const auto& t : types) EXPECT_EQ(rp258en::quick_info_lines("", "", t.type)[7].text, t.text) << t.type;
}

TEST(Rp258enQuickTesting, PowerLevelNames) {
  const struct {
    WORD level;
    const char* text;
  } rows[] = {{5, " 5"}, {0, " 0"}, {10, "10"}, {15, "15"}, {16, "BASE"}, {17, "TEST"}};
  // Numbers are padded to two places here, " 5" beside "10", whereas the Quick Info line puts the
  // same blanks before 5 and 15.
  for (const auto& r : rows) EXPECT_EQ(rp258en::power_level_text(r.level, 16, 17), r.text) << r.level;
}

TEST(Rp258enQuickTesting, AgcGoesUpToWholeSteps) {
  const struct {
    short entered, sent;
  } rows[] = {{7, 9}, {8, 9}, {9, 9}, {81, 81}, {82, 84}, {0, 0}, {1, 3}};
  // The step is 3 and a value between two steps goes up: 7 and 8 become 9, 82 becomes 84. Exact
  // multiples, zero among them, stay.
  for (const auto& r : rows) EXPECT_EQ(rp258en::agc_in_steps(r.entered), r.sent) << r.entered;
}

}  // namespace
