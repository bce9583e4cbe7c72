// The TX power list's lines: the head by level, a TAB, the coefficient.
#include "lines.h"

#include <gtest/gtest.h>

namespace {

// Checks the exact text that the rp258en formatters build for lists and dialogs, with no phone or
// window involved. Tables of rows pair an input with its full expected string, and a loop compares
// them; the shorter checks call a formatter directly. Spaces, TABs and line ends are part of each
// comparison, so any change to a column shows up here. The tests share no state and can run in any
// order.
struct TxLineRow {
  WORD level;
  float coefficient;
  const char* line;
};

TEST(Rp258enLines, TxPowerLine) {
  const TxLineRow rows[] = {
      {5, 0.403f, " 5\t0.403"},
      {7, 0.2f, " 7\t0.200"},
      {13, 0.1234f, "13\t0.123"},
      {16, 0.9f, "BASE\t0.900"},
      {17, 1.0f, "TEST\t1.000"},
      {0, 0.0f, " 0\t0.000"},
  };
  // 16 and 17 go in as the base and test levels, so those two print as BASE and TEST while other
  // levels print as numbers padded to two places. The coefficient is rounded to three decimals:
  // 0.1234 gives 0.123.
  for (const TxLineRow& r : rows) EXPECT_EQ(rp258en::tx_power_line(r.level, 16, 17, r.coefficient), r.line);
}

struct AfcRow {
  const char* what;
  // In order: whether the measurement succeeded, the three AFC values, the three frequency errors
  // in Hz, the AFC value of the 25 C line, and the temperature.
  rp258en::AfcResult result;
  const char* text;
};

// The DAC column of the first three lines stays -341, +0 and +341 whatever was measured; only the
// voltage follows the AFC value. One step is about 2 mV, so an error of one step shows only next
// to a rounding edge: -601.6 must be cut to -601 and give 0.87 V, since -602 gives 0.86 V.
TEST(Rp258enLines, AfcText) {
  constexpr const char* kHead = "Value       DAC    Voltage  Frequency\nType                        Error\n";
  const AfcRow rows[] = {
      {"the DAC's ends and an error in kHz",
       {true, {-1023.7f, 0.4f, 1023.0f}, {1500.0f, -20.0f, -1500.0f}, 1023, 31},
       "Low          -341  0.00 V   +1.50 kHz\n"
       "Middle         +0  2.10 V   -0.02 kHz\n"
       "High         +341  4.20 V   -1.50 kHz\n"
       "25 C Middle +1023  4.20 V\n\n"
       "Temperature   +31"},
      {"a negative AFC value and temperature",
       {true, {-500.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 0.0f}, -1023, -5},
       "Low          -341  1.07 V   +0.00 kHz\n"
       "Middle         +0  2.10 V   +0.00 kHz\n"
       "High         +341  3.12 V   +0.00 kHz\n"
       "25 C Middle -1023  0.00 V\n\n"
       "Temperature    -5"},
      // Voltages a step either side of a rounding edge: an offset moved by
      // one, or a working value rounded instead of truncated, shows.
      {"voltages at their rounding edges",
       {true, {-601.6f, 300.6f, 0.0f}, {0.0f, 0.0f, 0.0f}, 301, 0},
       "Low          -341  0.87 V   +0.00 kHz\n"
       "Middle         +0  2.71 V   +0.00 kHz\n"
       "High         +341  2.10 V   +0.00 kHz\n"
       "25 C Middle  +301  2.72 V\n\n"
       "Temperature    +0"},
      {"the other sides of the edges",
       {true, {-602.0f, 301.0f, 300.0f}, {0.0f, 0.0f, 0.0f}, -601, 0},
       "Low          -341  0.86 V   +0.00 kHz\n"
       "Middle         +0  2.72 V   +0.00 kHz\n"
       "High         +341  2.71 V   +0.00 kHz\n"
       "25 C Middle  -601  0.87 V\n\n"
       "Temperature    +0"},
      {"the AFC value's voltage on the other side of its edges",
       {true, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 300, 0},
       "Low          -341  2.10 V   +0.00 kHz\n"
       "Middle         +0  2.10 V   +0.00 kHz\n"
       "High         +341  2.10 V   +0.00 kHz\n"
       "25 C Middle  +300  2.71 V\n\n"
       "Temperature    +0"},
      {"and below zero",
       {true, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -602, 0},
       "Low          -341  2.10 V   +0.00 kHz\n"
       "Middle         +0  2.10 V   +0.00 kHz\n"
       "High         +341  2.10 V   +0.00 kHz\n"
       "25 C Middle  -602  0.86 V\n\n"
       "Temperature    +0"},
      {"no measurement", {false, {}, {}, 0, 0},
       "Low    \nMiddle Measurement failed!\nHigh   \n25 C Middle\n\nTemperature\n"},
  };
  for (const AfcRow& r : rows) EXPECT_EQ(rp258en::afc_text(r.result), std::string(kHead) + r.text) << r.what;
}

TEST(Rp258enLines, AdcReadingsText) {
  // The values stand in the order of the lines, and -3 shows that they print signed.
  const short values[7] = {612, 0, -3, 25, 1, 2, 0};
  EXPECT_EQ(rp258en::adc_readings_text(true, values),
            "Battery Voltage.........: 612\r\nCharge Voltage..........: 0\r\nBattery Temperature.....: -3\r\n"
            "Board Temperature.......: 25\r\nJunction Box Connected..: 1\r\nBattery Size............: 2\r\n"
            "HOOK Information........: 0\r\n");
  // Without a result the message replaces the whole text, whatever the values hold.
  EXPECT_EQ(rp258en::adc_readings_text(false, values), "No measuring results");
}

struct NoiseRow {
  const char* what;
  // The first flag covers the clipping distance, the second the three other values. An unmeasured
  // value leaves its line blank, with no verdict.
  rp258en::NoiseResult r;
  const char* text;
};

// The verdict uses the unrounded value: 19.81 prints as 19.8 and passes, -1.01 prints as -1.0 and
// is out of range. At the limit itself the SNR fails, while sensitivity and Si-Sq pass. The
// clipping distance gets no verdict.
TEST(Rp258enLines, NoiseTextJudgesAtTheLimits) {
  const NoiseRow rows[] = {
      {"all at their limits", {true, true, 12.0f, 19.8f, -81.7f, 1.0f},
       "Clipping Distance..:  12.0\r\nSNR (A/D converter):  19.8 Out of Range\r\n"
       "Sensitivity........: -81.7\r\nSi-Sq..............:  1.0"},
      {"just inside", {true, true, 3.5f, 19.81f, -81.71f, -1.0f},
       "Clipping Distance..:  3.5\r\nSNR (A/D converter):  19.8\r\n"
       "Sensitivity........: -81.7\r\nSi-Sq..............: -1.0"},
      {"just outside", {true, true, 3.5f, 19.0f, -81.6f, -1.01f},
       "Clipping Distance..:  3.5\r\nSNR (A/D converter):  19.0 Out of Range\r\n"
       "Sensitivity........: -81.6 Out of Range\r\nSi-Sq..............: -1.0 Out of Range"},
      {"only the signal measured", {true, false, 3.5f, 30.0f, -90.0f, 0.0f},
       "Clipping Distance..:  3.5\r\nSNR (A/D converter): \r\nSensitivity........: \r\nSi-Sq..............: "},
      {"nothing measured", {false, false, 3.5f, 30.0f, -90.0f, 0.0f},
       "Clipping Distance..: \r\nSNR (A/D converter): \r\nSensitivity........: \r\nSi-Sq..............: "},
  };
  for (const NoiseRow& r : rows) EXPECT_EQ(rp258en::noise_text(r.r), r.text) << r.what;
  EXPECT_EQ(rp258en::noise_ranges_text(),
            "Clipping Distance..: -\r\nSNR (A/D converter): > 19.8\r\nSensitivity........: <-81.7\r\n"
            "Si-Sq..............: -1..1\r\n");
}

TEST(Rp258enLines, StartUpLinesFollowThePhonesFlagOrder) {
  // The phone's order: ASIC bus, timer and IRQX, timer and NMI, audio codec.
  const WORD only_audio[4] = {0, 0, 0, 1};
  EXPECT_EQ(rp258en::startup_line(0, only_audio), "Asic Timer & IRQX...: Off");
  EXPECT_EQ(rp258en::startup_line(1, only_audio), "Asic Timer & NMI....: Off");
  EXPECT_EQ(rp258en::startup_line(2, only_audio), "Audio Codec.........: On");
  EXPECT_EQ(rp258en::startup_line(3, only_audio), "Asic Bus............: Off");
  const WORD only_bus[4] = {1, 0, 0, 0};
  EXPECT_EQ(rp258en::startup_line(3, only_bus), "Asic Bus............: On");
  // An index past either end gives an empty string.
  EXPECT_EQ(rp258en::startup_line(4, only_bus), "");
  EXPECT_EQ(rp258en::startup_line(-1, only_bus), "");
}

TEST(Rp258enLines, AdText) {
  EXPECT_EQ(rp258en::ad_text(true, 612), "612");
  // The largest WORD must print unsigned, not as -1.
  EXPECT_EQ(rp258en::ad_text(true, 65535), "65535");
  EXPECT_EQ(rp258en::ad_text(false, 612), "Measurement failed!\n");
}

}  // namespace
