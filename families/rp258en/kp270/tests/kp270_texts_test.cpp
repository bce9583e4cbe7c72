// The KP270 dialogs' texts and choices, one row per case.
#include "kp270_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rp258en::kp270 {
namespace {

// Counts CR LF pairs, moving past both characters after each find. A lone line feed, or a last
// line without an ending, does not count.
int count_lines(const std::string& text) {
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

TEST(Kp270ClassSet, EveryCommandTakesItsOwnClass) {
  struct Row {
    UINT command;
    std::vector<UINT> templates;
  };
  // The templates are compared in order, so {305, 302} also checks the row order for 32835. A
  // command outside the table must give an empty list.
  const Row rows[] = {
      {32840, {300}}, {32844, {303}}, {32839, {109}}, {32799, {131}}, {32837, {111}},
      {32818, {301}}, {32817, {113}}, {32838, {115}}, {32835, {305, 302}}, {32819, {116}},
      {32845, {110}}, {32848, {132}}, {32830, {118}}, {32832, {119}}, {32829, {401}},
      {32828, {121}}, {32833, {122}}, {32834, {122}}, {32821, {134}},
      {32846, {}},  // not one of the KP270 set
  };
  for (const Row& row : rows) {
    std::vector<UINT> templates;
    for (const Kp270Dialog& d : dialogs_for(row.command)) templates.push_back(d.template_id);
    EXPECT_EQ(templates, row.templates) << row.command;
  }
  std::set<std::string> classes;
  std::set<UINT> modeless;
  for (const Kp270Dialog& d : dialogs()) {
    // The insert reports false for a class already in the set, so a duplicate row fails under its
    // own name.
    EXPECT_TRUE(classes.insert(d.dialog_class).second) << d.dialog_class;
    if (d.modeless) modeless.insert(d.command);
  }
  // As each class must be unique, this also fixes the table at twenty rows: a dialog added to the
  // table fails here until the test is extended.
  EXPECT_EQ(classes.size(), 20u);
  // Comparing whole sets catches a dialog wrongly marked modeless as well as one that lost its
  // mark.
  EXPECT_EQ(modeless, (std::set<UINT>{32799, 32848}));
}

TEST(Kp270ProductProfile, OnlyTheBrandTakesPart) {
  EXPECT_EQ(visible_options(kProfileVisibility), std::vector<WORD>{4});
  // Two separated options show that a line number is turned into an option number, which the
  // single-option profile cannot prove for lines after the first.
  const std::array<WORD, 7> two = {0, 1, 0, 1, 0, 0, 0};
  struct Row {
    std::span<const WORD> visibility;
    int line;
    WORD option;
  };
  const Row rows[] = {
      {kProfileVisibility, 0, 4},
      {kProfileVisibility, -1, 4},  // no selection: the first visible option
      {kProfileVisibility, 3, 4},   // a line past the visible ones
      {two, 0, 1},
      {two, 1, 3},
      {two, -1, 1},
  };
  for (const Row& row : rows) EXPECT_EQ(option_of_line(row.visibility, row.line), row.option) << row.line;
}

TEST(Kp270Identity, TenLinesWithoutTheManufacturingDate) {
  const std::string text = identity_text({"V 3.1", "V 3.2", "D1", "D2", "A", "HW 7", "4900", "ON", "PC", "123"});
  EXPECT_EQ(count_lines(text), 10);
  EXPECT_EQ(text.find("Manufactured"), std::string::npos);
  // 36 is the 29-character label, the five of "V 3.1" and the CR LF, so a change in padding fails
  // here.
  EXPECT_EQ(text.substr(0, 36), "MCU INT SW.................: V 3.1\r\n");
  // The line ends on both sides prove that the label starts its line and that nothing follows the
  // value.
  EXPECT_NE(text.find("\r\nProduction Serial Number...: 123\r\n"), std::string::npos);
}

TEST(Kp270Adc, SixValuesWithoutTheBoardTemperature) {
  // The 0 and -1 check that zero and negative readings are printed as they are, not taken for a
  // failed read.
  const std::string text = adc_text(std::array<int, 6>{612, 0, 300, 1, 2, -1});
  EXPECT_EQ(count_lines(text), 6);
  EXPECT_EQ(text.find("Board Temperature"), std::string::npos);
  // 31 is the 26-character label, three digits and the CR LF.
  EXPECT_EQ(text.substr(0, 31), "Battery Voltage.........: 612\r\n");
  EXPECT_NE(text.find("HOOK Information........: -1\r\n"), std::string::npos);
  EXPECT_EQ(adc_text(std::nullopt), "No measuring results");
}

TEST(Kp270Levels, TextsHaveNoBaseLevel) {
  struct Row {
    const char* name;
    std::string text;
    const char* expected;
  };
  // The test level is 16 in every row. The last two rows differ only in the adjustable flag, so
  // they isolate its effect on the text.
  const Row rows[] = {
      {"list test", level_text(16, 16), "TEST"},
      {"list level", level_text(5, 16), " 5"},
      {"list two digits", level_text(15, 16), "15"},
      {"tune adjustable", tx_power_line(5, 0.772f, true, 16), " 5\t0.772"},
      {"tune fixed", tx_power_line(6, 0.5f, false, 16), " 6\t0.500"},
      {"tune test", tx_power_line(16, 0.0151f, true, 16), "TEST\t0.015"},
      // A test level the tuning cannot adjust reads by its number.
      {"tune fixed test", tx_power_line(16, 0.0151f, false, 16), "16\t0.015"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.text, row.expected) << row.name;
}

TEST(Kp270Generator, LevelsAndFrequency) {
  struct Row {
    Generator use;
    bool gsm;
    double level;
  };
  const Row rows[] = {
      {Generator::kRssi, true, -55.0},
      {Generator::kRssi, false, -45.0},
      {Generator::kAfc, true, -57.0},
      {Generator::kAfc, false, -47.0},
  };
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(default_generator_level(row.use, row.gsm), row.level);
  // The offset is written out because its constant is private to kp270_texts.cpp; a change there
  // must be repeated here.
  EXPECT_DOUBLE_EQ(generator_frequency(947.4), 947.4 + 0.06771);
}

TEST(Kp270Rssi, CompensationListOfSixteenLines) {
  std::array<float, kRssiTerms> terms{};
  // Multiples of 0.5 are exact in a float, so the expected texts do not depend on rounding: the
  // last term is 14 times 0.5, or 7.0.
  for (std::size_t i = 0; i < terms.size(); ++i) terms[i] = 0.5f * static_cast<float>(i);
  const std::vector<std::string> lines = rssi_compensation_lines(1.25f, terms);
  ASSERT_EQ(lines.size(), 16u);
  // 1.25 is exact in binary and lies halfway between 1.2 and 1.3; the expected text takes the tie
  // to the even digit.
  EXPECT_EQ(lines[0], "     12 dB/NIF   1.2 dB");
  EXPECT_EQ(lines[1], "      3 dB       0.0 dB");
  EXPECT_EQ(lines[15], "     45 dB       7.0 dB");
  EXPECT_EQ(rssi_offset_text(-2.04f), "RSSI Offset Value = -2.0 dB");
}

TEST(Kp270Afc, DiagramAndItsFailureLines) {
  // The three values cover a negative error, a small one rounded up from 0.055 and one that gains
  // a digit by rounding, 9.96 to 10.0.
  EXPECT_EQ(afc_diagram_text(std::array<float, 3>{-12340.0f, 55.0f, 9960.0f}),
            "Voltage  Frequency Error\nLow      -12.3 kHz\nMiddle   +0.1 kHz\nHigh     +10.0 kHz\n");
  // The blanks after "Low" and "High" are part of the expected text, so trimming them in the
  // source fails this check.
  EXPECT_EQ(afc_diagram_text(std::nullopt),
            "Voltage  Frequency Error\nLow    \nMiddle Measurement failed!\nHigh   \n");
}

}  // namespace
}  // namespace rp258en::kp270
