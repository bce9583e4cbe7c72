// The I/Q offsets in percent and the RSSI table's lines.
#include "tuning_lines.h"

#include <gtest/gtest.h>

namespace {

struct PercentRow {
  signed char raw;
  short percent;
};

TEST(Rp258enTuningLines, IqOffsetPercentScalesEachSideOnItsOwn) {
  const PercentRow rows[] = {
      {31, 100}, {-32, -100}, {-16, -50}, {0, 0}, {1, 3}, {-1, -3}, {30, 96}, {-31, -96},
  };
  for (const PercentRow& r : rows) EXPECT_EQ(rp258en::iq_offset_percent(r.raw), r.percent) << int(r.raw);
}

struct RssiRow {
  int step;
  short word;
  const char* line;
};

TEST(Rp258enTuningLines, RssiLineGivesTheDacAndItsVoltage) {
  const RssiRow rows[] = {
      {0, -512, "    0 dB       0     0.25 V"},
      {1, 0, "    3 dB     512     2.25 V"},
      {19, 511, "   57 dB    1023     4.25 V"},
      // A word below the DAC's range wraps as the phone's unsigned DAC does.
      {2, -513, "    6 dB   65535     256.25 V"},
      // Voltages just either side of a rounding edge.
      {4, -510, "   12 dB       2     0.26 V"},
      {5, 127, "   15 dB     639     2.75 V"},
      {6, -511, "   18 dB       1     0.25 V"},
  };
  for (const RssiRow& r : rows) EXPECT_EQ(rp258en::rssi_line(r.step, r.word), r.line) << r.word;
}

// The texts differ by the signal processor's software; the help of each
// reference does not.
TEST(Rp258enTuningLines, RssiPromptsKeepTheirHelpOnTheNewSoftware) {
  struct Row {
    bool high, new_dsp;
    UINT text, help;
  };
  const Row rows[] = {{false, false, 13261, 13261}, {true, false, 13262, 13262},
                      {false, true, 13264, 13261}, {true, true, 13265, 13262}};
  for (const Row& r : rows) {
    const rp258en::RssiPrompt p = rp258en::rssi_prompt(r.high, r.new_dsp);
    EXPECT_EQ(p.text_id, r.text) << r.high << r.new_dsp;
    EXPECT_EQ(p.help_id, r.help) << r.high << r.new_dsp;
  }
}

}  // namespace
