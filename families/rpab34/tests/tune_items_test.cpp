// The tuning items against the simulated phone: what each start, change and
// end sends, and what it leaves in the phone data and the phone.
#include "fixture.h"
#include "pci/phone_data.h"
#include "pcit/handlers.h"
#include "pcit/tuning.h"

#include <cmath>
#include <string>

namespace {

// These tests call the tuning functions directly, without the exported classes, and so check the
// status numbers themselves, where 0 is success.
class TuneItems : public PhoneDataTest {
 protected:
  std::vector<BYTE> block(BYTE bank, BYTE number) { return phone.st.memory[{bank, number, 0}]; }
  // The mark is phone.requests().size() from before the step under test. Taken before a start, it
  // would count the start's own requests too.
  std::size_t since(std::size_t mark) const { return phone.requests().size() - mark; }
};

TEST_F(TuneItems, ItemsAndStartModesThatAreRefused) {
  open(' ');
  const struct {
    WORD item, mode;
  } table[] = {{546, 2}, {547, 3}, {516, 2}, {515, 4}, {512, 3}, {518, 2}, {536, 11}};
  // A refused start must leave no trace: the status is 52, no item becomes active and not one
  // request goes out.
  for (const auto& row : table) {
    const std::size_t mark = phone.requests().size();
    EXPECT_EQ(rq_pci_tune_on(row.item, row.mode), 52) << row.item << " " << row.mode;
    EXPECT_EQ(d().active_item, 0) << row.item;
    EXPECT_EQ(since(mark), 0u) << row.item;
  }
  // With no item active, ending gives 52 but changing gives 53.
  EXPECT_EQ(rq_pci_tune_off(515, 8), 52);
  EXPECT_EQ(rq_pci_tuning_change(348, 1), 53);  // no active item
}

TEST_F(TuneItems, TxPowerFromBankOneComputedAndWritten) {
  open(' ');
  std::vector<BYTE> stored(42, 0);
  // Level words falling from 0x2000 by 0x180 per level; base word 69.
  for (int i = 0; i < 20; ++i) {
    // The words stay positive to the end: level 5 gets 0x2000 - 5 * 0x180 = 0x1880 and level 19
    // gets 0x2000 - 19 * 0x180 = 0x380.
    const WORD w = WORD(0x2000 - 0x180 * i);
    stored[2 * i] = BYTE(w >> 8);
    stored[2 * i + 1] = BYTE(w);
  }
  stored[41] = 69;
  phone.st.memory[{1, 0, 0}] = stored;
  ASSERT_EQ(rq_pci_tune_on(515, RQ_START_BANK1), 0);
  EXPECT_EQ(d().active_item, 515);
  EXPECT_EQ(phone.subcommands(), (std::vector<BYTE>{100, 1, 120}));
  // Reading adds back the 85 that the save takes off: the base word 69 becomes 154, divided by
  // 1023.
  EXPECT_FLOAT_EQ(d().base_tx_power, 154.0f / 1023);
  EXPECT_TRUE(phone.st.transmitting);
  // A step of the base level sends its DAC value.
  ASSERT_EQ(rq_pci_tuning_change(377, 1), 0);
  EXPECT_EQ(phone.subcommands().back(), 121);
  // One step gives 154 * 1.0073 = 155.12, sent as 155.
  EXPECT_EQ(phone.st.power_factor[0], WORD(154.0f / 1023 * 1.0073f * 1023));
  // Back to the block's base, computed and written.
  ASSERT_EQ(rq_pci_tuning_value_set(377, 154.0f / 1023), 0);
  // The base has to be back at 154 / 1023 for the comparison with the stored block. After the step
  // alone, the base word would be 155.12 - 85, rounded to 70 instead of 69.
  ASSERT_EQ(rq_pci_tune_off(515, RQ_END_COMPUTE_WRITE), 0);
  const std::vector<BYTE> written = block(1, 0);
  ASSERT_EQ(written.size(), 42u);
  EXPECT_EQ(written[41], 69);
  // The anchors 5, 13 and 15 keep their words.
  for (int level : {5, 13, 15}) {
    EXPECT_EQ(written[2 * level], stored[2 * level]) << level;
    EXPECT_EQ(written[2 * level + 1], stored[2 * level + 1]) << level;
  }
  // Levels below 5 take level 5's value, above 15 level 15's.
  EXPECT_EQ(written[0], written[10]);
  EXPECT_EQ(written[38], written[30]);
}

TEST_F(TuneItems, TxPowerWithEqualAnchorsWritesNothing) {
  open(' ');
  ASSERT_EQ(rq_pci_tune_on(515, RQ_START_DATA), 0);
  // Makes two anchors equal after a good start. The computation comes before the write and stops
  // with 101, so the phone keeps its block.
  d().tx_power[13] = d().tx_power[5];
  const std::size_t mark = phone.requests().size();
  EXPECT_EQ(rq_pci_tune_off(515, RQ_END_COMPUTE_WRITE), 101);
  EXPECT_EQ(since(mark), 0u);
  EXPECT_EQ(d().status, 101);
}

// The AFC block's words at their ends are written and read back; one
// beyond is refused (52) and nothing is written.
TEST_F(TuneItems, AfcBlockWordsAtTheirEnds) {
  const struct {
    const char* name;
    // The slope is stored times 8192 and the errors times 2048. The slope's top is 65535 / 8192,
    // just under 8, and its bottom -32768 / 8192 = -4. The errors run from -32768 / 2048 = -16 to
    // 32767 / 2048, just under 16.
    float slope, error;  // the slope, and the low frequency error
    bool written;
    // Refused rows leave these at 0, as the loop moves on before it would compare them.
    WORD slope_word = 0, error_word = 0;
  } rows[] = {
      {"slope_top", 8 - 1.0f / 8192, 0, true, 0xFFFF, 0},
      {"slope_past_top", 8, 0, false},
      {"slope_bottom", -4, 0, true, 0x8000, 0},
      {"slope_past_bottom", -4 - 1.0f / 8192, 0, false},
      {"error_top", 0, 16 - 1.0f / 2048, true, 0, 0x7FFF},
      {"error_past_top", 0, 16, false},
      {"error_bottom", 0, -16, true, 0, 0x8000},
      {"error_past_bottom", 0, -16 - 1.0f / 2048, false},
  };
  open(' ');
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(rq_pci_tune_on(513, RQ_START_DATA), 0);
    // A pattern that no row writes, so a block left alone can be told from a written one.
    phone.st.memory[{1, 1, 0}] = std::vector<BYTE>(10, 0xA5);
    // The values are set after the start, because the start measures and fills in its own.
    d().afc_slope = row.slope;
    d().low_frequency_error = row.error;
    d().centre_frequency_error = 0.5f;
    d().high_frequency_error = -0.5f;
    const std::size_t mark = phone.requests().size();
    // One value out of range refuses the whole block, although the centre and high errors here
    // would fit.
    if (!row.written) {
      EXPECT_EQ(rq_pci_tune_off(513, RQ_END_WRITE), 52);
      EXPECT_EQ(since(mark), 0u);
      EXPECT_EQ(block(1, 1), std::vector<BYTE>(10, 0xA5));
      continue;
    }
    ASSERT_EQ(rq_pci_tune_off(513, RQ_END_WRITE), 0);
    const std::vector<BYTE> written = block(1, 1);
    ASSERT_EQ(written.size(), 10u);
    auto word = [&written](int at) { return WORD(written[at] << 8 | written[at + 1]); };
    EXPECT_EQ(word(0), row.slope_word);
    EXPECT_EQ(word(2), row.error_word);
    // 0.5 * 2048 is 1024, and the high error of -0.5 gives the same magnitude with the sign kept
    // in two's complement.
    EXPECT_EQ(word(4), 1024);
    EXPECT_EQ(word(6), WORD(-1024));
  }
}

TEST_F(TuneItems, AfcMeasuresAtThreePointsAndWritesItsBlock) {
  open(' ');
  ASSERT_EQ(rq_pci_tune_on(513, RQ_START_DATA), 0);
  // The measurement itself is the last request, subcommand 6, the one whose answer is falsified
  // further down.
  EXPECT_EQ(phone.subcommands(), (std::vector<BYTE>{100, 119, 6}));
  EXPECT_NEAR(d().afc_value, phone.st.afc_zero, 2);
  EXPECT_NEAR(d().centre_frequency_error, 0.0, 0.05);
  ASSERT_EQ(rq_pci_tune_off(513, RQ_END_WRITE), 0);
  const std::vector<BYTE> written = block(1, 1);
  ASSERT_EQ(written.size(), 10u);
  EXPECT_EQ(WORD(written[8] << 8 | written[9]), d().afc_value);

  // Two equal errors leave nothing to solve.
  phone.answer_wrongly(0, 6, [](std::vector<sim::Message>& r) {
    // Each error takes two bytes of the answer, the first at 10 and the second at 12. Both bytes
    // are cleared to make the errors equal.
    for (int k : {10, 12}) {  // errors 0 and 1: both zero
      r[0].data[k] = 0;
      r[0].data[k + 1] = 0;
    }
  });
  // The phone did answer, so this is the computation's 101 and not a failed request. A start that
  // fails this way leaves no item active.
  EXPECT_EQ(rq_pci_tune_on(513, RQ_START_DATA), 101);
  EXPECT_EQ(d().active_item, 0);
}

// The RSSI step's level goes out as the byte of its magnitude: at the
// byte's end it is sent; one beyond, of either sign, is refused (52) with
// nothing sent and the RSSI words as they were.
TEST_F(TuneItems, RssiStepLevelsPastTheByteAreRefused) {
  // The fraction is cut off before sending: 255.9 goes out as 255 and still fits the byte, while
  // 256 does not. The negative levels use parameter 355 and lose their sign.
  const struct {
    const char* name;
    WORD parameter;
    float level;
    bool sent;
  } rows[] = {{"top", 354, 255.9f, true}, {"past_top", 354, 256, false},
              {"bottom", 355, -255.9f, true}, {"past_bottom", 355, -256, false}};
  open(' ');
  ASSERT_EQ(rq_pci_tune_on(512, RQ_START_DATA), 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A value the simulated phone does not answer, so that a refused step which still touched the
    // readings would show.
    for (WORD& w : d().rssi) w = 7;
    const std::size_t mark = phone.requests().size();
    // For these two parameters the float carries the level in, and the read call is what makes the
    // phone step and measure.
    float v = row.level;
    if (!row.sent) {
      EXPECT_EQ(rq_pci_tuning_value_get(row.parameter, &v), 52);
      EXPECT_EQ(since(mark), 0u);
      EXPECT_EQ(d().rssi[0], 7);
      continue;
    }
    ASSERT_EQ(rq_pci_tuning_value_get(row.parameter, &v), 0);
    EXPECT_EQ(d().rssi[0], 200 + 255);  // the phone stepped at 255 dB
  }
}

TEST_F(TuneItems, RssiStepsComputedAndWritten) {
  open(' ');
  ASSERT_EQ(rq_pci_tune_on(512, RQ_START_DATA), 0);
  float v = 20;
  ASSERT_EQ(rq_pci_tuning_value_get(354, &v), 0);
  EXPECT_EQ(d().rssi[0], 220);
  EXPECT_EQ(d().rssi[19], 220 + 24 * 19);
  ASSERT_EQ(rq_pci_tune_off(512, RQ_END_COMPUTE_WRITE), 0);
  for (float g : d().gain_steps) EXPECT_NEAR(g, 0.0f, 1e-3);  // 8 per dB, on a line
  EXPECT_EQ(block(1, 9).size(), 40u);
  // Parameter numbers do not run with the index: gain step 0 is 370, step 15 is 279 and step 19 is
  // 374. They have to be looked up, not computed from the first.
  const struct {
    WORD parameter;
    float value;
  } readings[] = {{395, 220}, {414, 220 + 24 * 19}, {370, d().gain_steps[0]}, {279, d().gain_steps[15]},
                  {374, d().gain_steps[19]}};
  for (const auto& row : readings) {
    float got = -1;
    // The item has already ended, so these reads answer from the phone data without an active
    // tuning.
    ASSERT_EQ(rq_pci_tuning_value_get(row.parameter, &got), 0) << row.parameter;
    EXPECT_FLOAT_EQ(got, row.value) << row.parameter;
  }
  float agc = 0;
  ASSERT_EQ(rq_pci_tuning_value_get(394, &agc), 0);
  EXPECT_EQ(rq_pci_tuning_value_set(394, 82), 52);  // beyond the GSM range
  EXPECT_EQ(rq_pci_tuning_value_set(394, -1), 52);
  EXPECT_EQ(rq_pci_tuning_value_set(394, 45), 0);
}

TEST_F(TuneItems, TheVariantWithFourReadingsWritesAndShowsFour) {
  open(')');
  ASSERT_EQ(rq_pci_tune_on(512, RQ_START_DATA), 0);
  // Level 0 makes the simulated readings start at 200 and rise by 24: 200, 224, 248 and 272. This
  // variant shows them divided by 64, from 3.125 to 4.25.
  float v = 0;
  ASSERT_EQ(rq_pci_tuning_value_get(354, &v), 0);
  ASSERT_EQ(rq_pci_tune_off(512, RQ_END_WRITE), 0);
  EXPECT_EQ(block(1, 9).size(), 14u);
  // The four readings sit on 395, 415, 416 and 396, in that order. Parameter 397 is refused here.
  const struct {
    WORD parameter;
    WORD result;
    float value;
  } table[] = {{395, 0, 200 / 64.0f}, {415, 0, 224 / 64.0f}, {416, 0, 248 / 64.0f}, {396, 0, 272 / 64.0f},
               {397, 52, 0}};
  for (const auto& row : table) {
    float got = 0;
    EXPECT_EQ(rq_pci_tuning_value_get(row.parameter, &got), row.result) << row.parameter;
    if (!row.result) EXPECT_FLOAT_EQ(got, row.value) << row.parameter;
  }
}

TEST_F(TuneItems, BatteryCalibrationNeedsRisingPoints) {
  open(' ');
  ASSERT_EQ(rq_pci_tune_on(518, RQ_START_BANK1), 0);
  EXPECT_EQ(phone.subcommands().back(), 8);  // the frame stopped
  float v = 0;
  phone.st.ad[0] = 600;
  ASSERT_EQ(rq_pci_tuning_value_get(453, &v), 0);
  phone.st.ad[0] = 500;
  ASSERT_EQ(rq_pci_tuning_value_get(454, &v), 0);
  // The second point, 500, lies below the first, 600, so the end is refused before anything is
  // saved. The item stays active, and measuring just the second point again is enough for the next
  // end to succeed.
  EXPECT_EQ(rq_pci_tune_off(518, RQ_END_WRITE), 52);
  EXPECT_TRUE(phone.st.ad_calibration.empty());
  phone.st.ad[0] = 700;
  ASSERT_EQ(rq_pci_tuning_value_get(454, &v), 0);
  ASSERT_EQ(rq_pci_tune_off(518, RQ_END_WRITE), 0);
  EXPECT_EQ(phone.st.ad_calibration[0x2300], (std::vector<WORD>{600, 700, 0, 0, 0, 800, 0, 0}));
}

TEST_F(TuneItems, AdCalibrationsAnswerTheirParameters) {
  // Each parameter an item answers, with the A/D value (index) it gives; -1:
  // the item does not answer it.
  const struct {
    WORD item;
    char variant;
    WORD parameter;
    int ad;
  } rows[] = {
      {517, ' ', 291, 1}, {517, ' ', 292, -1}, {517, ' ', 451, -1},
      {540, '!', 291, 1}, {540, '!', 292, 0},  {540, '!', 451, 2}, {540, '!', 452, 3},
      {540, '!', 455, 6}, {540, '!', 456, 7},  {540, '!', 290, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.item) + " " + std::to_string(row.parameter));
    open(row.variant);
    // All eight values differ, so a parameter that answers from the wrong index shows. The 30 at
    // index 2 lies within the battery window of 6 to 50.
    phone.st.ad = {101, 202, 30, 404, 505, 606, 707, 808};
    ASSERT_EQ(rq_pci_tune_on(row.item, RQ_START_BANK1), 0);
    if (row.item == 540) {
      float point = 0;
      ASSERT_EQ(rq_pci_tuning_value_get(453, &point), 0);  // the A/D read of this item
      EXPECT_EQ(point, 101);
    }
    // The -1 stands for a float left alone: a refused read must not write to it.
    float v = -1;
    const WORD s = rq_pci_tuning_value_get(row.parameter, &v);
    if (row.ad < 0) {
      EXPECT_EQ(s, 52);
      EXPECT_EQ(v, -1);
    } else {
      EXPECT_EQ(s, 0);
      EXPECT_EQ(v, phone.st.ad[std::size_t(row.ad)]);
    }
    rq_pci_phone_data_free();
  }
}

TEST_F(TuneItems, LcdContrastOnlyOnItsVariant) {
  open('!');
  ASSERT_EQ(rq_pci_tune_on(546, RQ_START_DATA), 0);
  EXPECT_EQ(rq_pci_tuning_value_set(457, 32), 52);
  ASSERT_EQ(rq_pci_tuning_value_set(457, 31), 0);
  // The phone is sent 31 + 128 = 159, but the block saved below holds 31 without the 128.
  EXPECT_EQ(phone.st.param_writes[78], (std::vector<BYTE>{31 + 128}));
  ASSERT_EQ(rq_pci_tune_off(546, RQ_END_WRITE), 0);
  EXPECT_EQ(block(1, 12), (std::vector<BYTE>{31}));
}

TEST_F(TuneItems, TxIqSendsOffsetsAndTablesAndKeepsOffsetsInRange) {
  open(' ');
  phone.st.memory[{1, 8, 0}] = {0, 0, 0x03, 0xC5};  // offset A 15, offset B 5
  ASSERT_EQ(rq_pci_tune_on(514, RQ_START_BANK1), 0);
  EXPECT_EQ(d().iq_offset_a, 15);
  EXPECT_EQ(d().iq_offset_b, 5);
  ASSERT_EQ(phone.st.dsp_messages.size(), 5u);  // the offsets, then four quarters of the tables
  // The last two bytes are the offsets packed just as in bytes 2 and 3 of the stored block.
  EXPECT_EQ(phone.st.dsp_messages[0], (std::vector<BYTE>{2, 3, 14, 0x03, 0xC5}));
  EXPECT_EQ(phone.st.dsp_messages[1][2], 13);
  EXPECT_EQ(phone.st.dsp_messages[1][3], 0);  // selector 0
  EXPECT_EQ(BYTE(phone.st.dsp_messages[1][4]), BYTE(-91));
  // Offset A is already at its top, 15, so the step succeeds and changes nothing. That is why the
  // block saved below equals the one that was read.
  ASSERT_EQ(rq_pci_tuning_change(348, 1), 0);
  EXPECT_EQ(d().iq_offset_a, 15);
  ASSERT_EQ(rq_pci_tune_off(514, RQ_END_WRITE), 0);
  EXPECT_EQ(block(1, 8), (std::vector<BYTE>{0, 0, 0x03, 0xC5}));
  EXPECT_EQ(block(1, 4).size(), 64u);
}

TEST_F(TuneItems, NoiseFromBursts) {
  open(' ');
  float n = 0, s = 0;
  ASSERT_EQ(rq_pci_tuning_value_get(375, &n), 0);
  ASSERT_EQ(rq_pci_tuning_value_get(376, &s), 0);
  // No item has to be active for these reads. The derived values need both results: with n equal
  // to s, the ratio is 4.64 and the sensitivity -81.73 - 4.64 = -86.37.
  EXPECT_FLOAT_EQ(d().snr, 4.64f - n + s);
  EXPECT_FLOAT_EQ(d().sensitivity, -81.73f - d().snr);
  EXPECT_FLOAT_EQ(d().clipping_distance, 70.64f - s);
}

}  // namespace
