// The tuning computations with known numbers.
#include "pci/phone_data.h"
#include "pcit/tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The defaults give a base power of 0.151 and levels that pass the falling check; the DAC and
// block tests below count on both.
RQ_PHONE_DATA gsm(char variant = ' ') {
  RQ_PHONE_DATA d{};
  d.band = RQ_BAND_GSM;
  d.variant = variant;
  rq_pcit_tx_power_defaults(d);
  return d;
}

TEST(TxPower, TheQuadraticThroughAGeometricSeriesGivesItBack) {
  // Values halving every eight levels lie on a line in log space: the
  // interpolation through levels 5, 13 and 15 must give every level on it.
  RQ_PHONE_DATA d = gsm();
  // Level 5 gives 0.5, level 13 gives 0.25 and level 15 about 0.210. These three are the anchors
  // the computation reads; it fills in the levels between them and copies the end values outwards.
  auto series = [](int level) { return 0.5 * std::pow(2.0, -(level - 5) / 8.0); };
  for (int level : {5, 13, 15}) d.tx_power[level] = float(series(level));
  ASSERT_EQ(rq_pcit_tx_power_compute(d), 0);
  for (int level = 5; level <= 15; ++level) EXPECT_NEAR(d.tx_power[level], series(level), 1e-6) << level;
  for (int level = 0; level < 5; ++level) EXPECT_EQ(d.tx_power[level], d.tx_power[5]) << level;
  for (int level = 16; level < 20; ++level) EXPECT_EQ(d.tx_power[level], d.tx_power[15]) << level;
  // The check passes although levels 0 to 4 and 16 to 19 are equal copies, so equal neighbours
  // count as an error only inside the band's own range.
  EXPECT_EQ(rq_pcit_tx_power_check(d), 0);
}

// The anchors must fall strictly. The comparison with the copy shows that a refusal leaves all
// levels as they were, so the anchors have to be judged before the first write.
TEST(TxPower, AnchorsThatDoNotFallAreAMathError) {
  const struct {
    const char* name;
    float first, middle, top;
  } table[] = {{"first equals middle", 0.4f, 0.4f, 0.2f},
               {"middle equals top", 0.4f, 0.2f, 0.2f},
               {"rising", 0.2f, 0.3f, 0.4f}};
  for (const auto& row : table) {
    RQ_PHONE_DATA d = gsm();
    d.tx_power[5] = row.first;
    d.tx_power[13] = row.middle;
    d.tx_power[15] = row.top;
    RQ_PHONE_DATA before = d;
    EXPECT_EQ(rq_pcit_tx_power_compute(d), 101) << row.name;
    EXPECT_EQ(std::memcmp(d.tx_power, before.tx_power, sizeof d.tx_power), 0) << row.name;
  }
}

// GSM levels start at 5 and PCN levels at 0; the extended range raises the top from 15 to 19 and
// from 10 to 15. The high power flag raises it for variant '!' but has no effect for variant ' '.
TEST(TxPower, LevelsByBandAndFlags) {
  const struct {
    BYTE band, extended;
    char variant;
    BYTE high_power;
    WORD first, top;
  } table[] = {{RQ_BAND_GSM, 0, ' ', 0, 5, 15}, {RQ_BAND_GSM, 1, ' ', 0, 5, 19}, {RQ_BAND_GSM, 0, '!', 1, 5, 19},
               {RQ_BAND_GSM, 0, ' ', 1, 5, 15}, {RQ_BAND_PCN, 0, ' ', 0, 0, 10}, {RQ_BAND_PCN, 1, ' ', 0, 0, 15}};
  for (const auto& row : table) {
    RQ_PHONE_DATA d{};
    d.band = row.band;
    d.extended_range = row.extended;
    d.variant = row.variant;
    d.high_power = row.high_power;
    EXPECT_EQ(rq_pci_first_tx_level(d), row.first);
    EXPECT_EQ(rq_pci_top_tx_level(d), row.top);
  }
}

TEST(TxPower, StepsAndSettingsAreClamped) {
  // A step multiplies or divides by 1.0073, and the result is held between 0.001 and 1. A hundred
  // steps up from 0.9 would give about 1.86, so 1 comes back.
  const struct {
    float value;
    int steps;
    float expected;
  } table[] = {{0.9f, 100, 1.0f}, {0.5f, 1, 0.5f * 1.0073f}, {0.5f, -1, 0.5f / 1.0073f}, {0.5f, 0, 0.5f}};
  for (const auto& row : table) EXPECT_FLOAT_EQ(rq_pcit_tx_power_step(row.value, row.steps), row.expected);
  EXPECT_EQ(rq_pcit_tx_power_clamp(-3.0f), 0.001f);
  EXPECT_EQ(rq_pcit_tx_power_clamp(0.0f), 0.001f);
  EXPECT_EQ(rq_pcit_tx_power_clamp(1.5f), 1.0f);
}

TEST(TxPower, BlockRoundTripAndDacValues) {
  // The block is twenty level words and then the base word, high byte first. The pattern wraps at
  // 256, so word 18 is 0xFD04: level words above 32767 must come back unchanged as unsigned
  // values. The base word is stored without the variant's offset, which reading adds again.
  for (char variant : {' ', '!', ')'}) {
    RQ_PHONE_DATA d = gsm(variant);
    std::vector<BYTE> block(42);
    for (int i = 0; i < 42; ++i) block[i] = BYTE(i * 7 + 1);
    block[40] = 0x00;
    block[41] = 0x50;  // base word 80
    rq_pcit_tx_power_from_block(d, block.data());
    EXPECT_FLOAT_EQ(d.base_tx_power, float(80 + rq_pcit_variant_offset(variant)) / 1023.0f);
    std::vector<BYTE> back(42);
    ASSERT_EQ(rq_pcit_tx_power_to_block(d, back.data()), 0);
    EXPECT_EQ(back, block) << variant;
  }
  RQ_PHONE_DATA d = gsm();
  // Level 20 stands for the base power alone, so the low DAC stays 0. A real level lowers the high
  // DAC by the offset of 85 and makes up the rest in steps of 1/16384: for level 5 the low word is
  // 0.34048 x 16384, cut to 5578.
  d.power_level = 20;
  WORD high = 0, low = 0;
  ASSERT_EQ(rq_pcit_tx_power_dac(d, &high, &low), 0);
  EXPECT_EQ(high, 154);  // 0.151 x 1023
  EXPECT_EQ(low, 0);
  d.power_level = 5;
  ASSERT_EQ(rq_pcit_tx_power_dac(d, &high, &low), 0);
  EXPECT_EQ(high, 69);  // 154.47 - 85
  EXPECT_EQ(low, WORD((0.40838623046875 - (0.151 - 85.0 / 1023)) * 16384));
  d.base_tx_power = 1.1f;
  d.power_level = 20;
  EXPECT_EQ(rq_pcit_tx_power_dac(d, &high, &low), 52);  // 1125 does not fit the DAC
}

TEST(TxPower, WordsOutsideAWordAreRefusedAndTheBlockKept) {
  // The level words and the base word at 0 and 65535 are written; one step
  // beyond either is refused with the block as it was.
  const struct {
    const char* name;
    int index;    // 0..19 a level word, 20 the base word
    double word;  // the word the value stands for
    WORD result;
  } rows[] = {{"level word 0", 10, 0.0, 0},           {"level word -1", 10, -1.0, 52},
              {"level word 65535", 3, 65535.0, 0},    {"level word 65536", 3, 65536.0, 52},
              {"level word -0.6 rounds to -1", 19, -0.6, 52}, {"level word -0.4 rounds to 0", 19, -0.4, 0},
              {"base word 0", 20, 0.0, 0},            {"base word -1", 20, -1.0, 52},
              {"base word 65535", 20, 65535.0, 0},    {"base word 65536", 20, 65536.0, 52}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RQ_PHONE_DATA d = gsm();
    // The levels count from the base word's origin, word / 1023.
    const double base_word = row.index == 20 ? row.word : 69;
    // 85 is the offset of variant ' ', so word 69 stands for base power 154 / 1023. A word of -1
    // gives 84 / 1023, a valid looking power that must still be refused.
    d.base_tx_power = float((base_word + 85) / 1023);
    const double origin = std::lround(d.base_tx_power * 1023.0 - 85) / 1023.0;
    // The levels have to move with the base word. At 65535 the origin is about 64.06, and the
    // default levels would lie far below it, so the block would be refused for the levels and not
    // for the word under test.
    if (row.index == 20) {
      // The levels kept at words 100 + i above the new origin.
      for (int i = 0; i < 20; ++i) d.tx_power[i] = float(origin + (100 + i) / 16384.0);
    } else {
      d.tx_power[row.index] = float(origin + row.word / 16384.0);
    }
    // The fill makes even a partial write visible when the block is refused.
    std::vector<BYTE> block(42, 0xA5);
    EXPECT_EQ(rq_pcit_tx_power_to_block(d, block.data()), row.result);
    if (row.result) {
      EXPECT_EQ(block, std::vector<BYTE>(42, 0xA5));
      continue;
    }
    const int at = 2 * row.index;
    EXPECT_EQ(long(block[at] << 8 | block[at + 1]), std::lround(row.word));
    RQ_PHONE_DATA back = gsm();
    rq_pcit_tx_power_from_block(back, block.data());
    const float& got = row.index == 20 ? back.base_tx_power : back.tx_power[row.index];
    const float& put = row.index == 20 ? d.base_tx_power : d.tx_power[row.index];
    EXPECT_NEAR(got, put, row.index == 20 ? 0.5 / 1023 : 1.0 / 16384);
  }
}

TEST(TxPower, WritingWantsFallingValues) {
  // The defaults fall from level to level; making level 10 equal to level 9 is enough to be
  // refused, so a value need not rise to fail.
  RQ_PHONE_DATA d = gsm();
  EXPECT_EQ(rq_pcit_tx_power_check(d), 0);
  d.tx_power[10] = d.tx_power[9];
  EXPECT_EQ(rq_pcit_tx_power_check(d), 52);
}

TEST(Afc, TheZeroCrossingOfTheFrequencyError) {
  RQ_PHONE_DATA d{};
  // The line through the points crosses zero at 100. The low and high errors are taken 341 to
  // either side of that crossing, and the stored slope is 55 times the line's 1/64. The point -28
  // is kept as a word, 65508.
  const float x[3] = {-28, 100, 228}, y[3] = {-2, 0, 2};  // error (x - 100) / 64
  ASSERT_EQ(rq_pcit_afc_compute(d, x, y), 0);
  EXPECT_EQ(d.afc_value, 100);
  EXPECT_FLOAT_EQ(d.centre_frequency_error, 0.0f);
  EXPECT_FLOAT_EQ(d.low_frequency_error, -341.0f / 64);
  EXPECT_FLOAT_EQ(d.high_frequency_error, 341.0f / 64);
  EXPECT_FLOAT_EQ(d.afc_slope, 55.0f * 4 / 256);
  EXPECT_EQ(d.afc_points[0], WORD(-28));
  const struct {
    const char* name;
    // Two equal points give no slope to divide by. Two equal errors are refused as well, and in
    // both cases the AFC value keeps its 0.
    float x[3], y[3];
  } refused[] = {{"two equal points", {0, 0, 10}, {-1, 0, 1}}, {"two equal errors", {0, 5, 10}, {-1, 1, 1}}};
  for (const auto& row : refused) {
    RQ_PHONE_DATA e{};
    EXPECT_EQ(rq_pcit_afc_compute(e, row.x, row.y), 101) << row.name;
    EXPECT_EQ(e.afc_value, 0) << row.name;
  }
}

// The zero crossing becomes the AFC word, a signed word: near its ends it
// is taken; one beyond is refused and the data keep their values.
TEST(Afc, ZeroCrossingPastTheAfcWordIsRefused) {
  // The crossing lies outside the three points, so the line is extended to reach it. The refused
  // rows lie two beyond the range, not one, which keeps float rounding from turning them into
  // valid words.
  const struct {
    const char* name;
    float x0;    // the three points x0, x0 + 100, x0 + 200
    double zero;  // where the error (x - zero) / 64 crosses 0
    bool taken;
  } rows[] = {{"top", 32000, 32767, true},       {"past_top", 32000, 32769, false},
              {"bottom", -32200, -32768, true},  {"past_bottom", -32200, -32770, false}};
  for (const auto& row : rows) {
    const float x[3] = {row.x0, row.x0 + 100, row.x0 + 200};
    float y[3];
    for (int k = 0; k < 3; ++k) y[k] = static_cast<float>((x[k] - row.zero) / 64);
    RQ_PHONE_DATA d{};
    // Values other than 0 are put in first, so that a refusal that cleared or half wrote the data
    // would show.
    d.afc_value = 7;
    d.afc_slope = 1.5f;
    if (!row.taken) {
      EXPECT_EQ(rq_pcit_afc_compute(d, x, y), 101) << row.name;
      EXPECT_EQ(d.afc_value, 7) << row.name;
      EXPECT_EQ(d.afc_slope, 1.5f) << row.name;
      EXPECT_EQ(d.afc_points[0], 0) << row.name;
      continue;
    }
    ASSERT_EQ(rq_pcit_afc_compute(d, x, y), 0) << row.name;
    EXPECT_NEAR(short(d.afc_value), row.zero, 1) << row.name;
  }
}

TEST(TxIq, TablesAndOffsets) {
  RQ_PHONE_DATA d{};
  d.variant = ' ';
  rq_pcit_iq_tables(d);
  // The table has two halves of 64 samples that are equal while the phase is 0: sample 64 repeats
  // sample 0 and 127 repeats 63.
  const struct {
    int sample;
    signed char i, q;
  } plain[] = {{0, -91, -88}, {2, -127, 3}, {63, -116, -51}, {64, -91, -88}, {127, -116, -51}};
  for (const auto& row : plain) {
    EXPECT_EQ(d.i_table[row.sample], row.i) << row.sample;
    EXPECT_EQ(d.q_table[row.sample], row.q) << row.sample;
  }
  // A gain of 10^0.1 scales the I samples down; the largest magnitude (an I
  // sample of 127) sets the scale again, so the Q samples grow by the gain.
  d.iq_amplitude = 20;
  rq_pcit_iq_tables(d);
  EXPECT_EQ(d.i_table[2], -127);
  EXPECT_EQ(d.q_table[0], -111);  // -88 x 1.2589 = -110.8
  // A phase turns the halves opposite ways.
  d.iq_amplitude = 0;
  d.iq_phase = 10;
  rq_pcit_iq_tables(d);
  EXPECT_GT(d.i_table[0], -91);
  EXPECT_LT(d.i_table[64], -91 + 1);

  // An offset stays within -16 to 15, the range of a signed five-bit number; steps beyond either
  // end stop there.
  const struct {
    signed char offset;
    int steps;
    signed char expected;
  } steps[] = {{15, 1, 15}, {-16, -1, -16}, {3, -5, -2}, {0, 40, 15}};
  for (const auto& row : steps) EXPECT_EQ(rq_pcit_iq_offset_step(row.offset, row.steps), row.expected);

  RQ_PHONE_DATA e{};
  e.iq_offset_a = -1;
  e.iq_offset_b = 5;
  // The low five bits of offset a sit above the six lowest bits, and offset b is at the bottom: -1
  // is 31 in five bits, and 31 x 64 + 5 = 0x07C5, high byte first. Reading back must extend the
  // sign to return -1.
  EXPECT_EQ(rq_pcit_iq_offset_bytes(e), (std::array<BYTE, 2>{0x07, 0xC5}));
  BYTE block[4];
  e.iq_amplitude = -3;
  e.iq_phase = 7;
  rq_pcit_iq_to_block(e, block);
  RQ_PHONE_DATA f{};
  rq_pcit_iq_from_block(f, block);
  EXPECT_EQ(f.iq_offset_a, -1);
  EXPECT_EQ(f.iq_offset_b, 5);
  EXPECT_EQ(f.iq_amplitude, -3);
  EXPECT_EQ(f.iq_phase, 7);
}

TEST(Rssi, GainSteps) {
  RQ_PHONE_DATA d{};
  // Equal readings have no slope that could turn them into dB, and -99 marks each step in that
  // case. With a true line the steps are distances from it, so readings exactly on the line give
  // 0.
  for (WORD& r : d.rssi) r = 500;
  rq_pcit_rssi_compute(d);
  for (float g : d.gain_steps) EXPECT_EQ(g, -99.0f);
  for (int i = 0; i < 20; ++i) d.rssi[i] = WORD(100 + 6 * i);  // 2 per dB, exactly
  rq_pcit_rssi_compute(d);
  for (float g : d.gain_steps) EXPECT_NEAR(g, 0.0f, 1e-5);
  d.rssi[7] += 4;  // two dB off the line
  rq_pcit_rssi_compute(d);
  EXPECT_GT(d.gain_steps[7], d.gain_steps[6] + 1.5f);
}

TEST(Rssi, AgcValueInterpolatesTheReadings) {
  RQ_PHONE_DATA d{};
  d.band = RQ_BAND_GSM;
  d.variant = ' ';
  for (int i = 0; i < 20; ++i) d.rssi[i] = WORD(100 + 6 * i);
  // Readings are 3 dB apart and rise by 2 per dB. At 10 dB the value lies a third of the way from
  // 118 to 124, which is 120. From the threshold of 36 on, that amount is taken off first: 40
  // becomes 4 dB and gives 108. Beyond the last reading, at 57 dB, the value stays 214.
  const struct {
    WORD agc_db;
    WORD result;
    short value;
  } table[] = {{0, 0, 100}, {10, 0, 120}, {40, 0, 108}, {81, 0, 190}, {82, 0, 192}, {93, 0, 214}, {0xFFFF, 0, 214}};
  for (const auto& row : table) {
    d.agc_db = row.agc_db;
    short value = 0;
    EXPECT_EQ(rq_pcit_agc_value(d, &value), row.result) << row.agc_db;
    if (row.result == 0) EXPECT_EQ(value, row.value) << row.agc_db;
  }
  d.band = RQ_BAND_PCN;
  d.agc_db = 93;
  short value = 0;
  EXPECT_EQ(rq_pcit_agc_value(d, &value), 0);  // 93 - 24 = 69: the last reading
  EXPECT_EQ(value, 214);
  const struct {
    BYTE band;
    char variant;
    WORD threshold;
  } thresholds[] = {{RQ_BAND_GSM, ' ', 36}, {RQ_BAND_GSM, '!', 48}, {RQ_BAND_PCN, ' ', 24}, {RQ_BAND_PCN, ')', 33}};
  for (const auto& row : thresholds) {
    RQ_PHONE_DATA e{};
    e.band = row.band;
    e.variant = row.variant;
    EXPECT_EQ(rq_pcit_agc_threshold(e), row.threshold);
  }
}

TEST(Noise, PowersAndResults) {
  std::vector<short> tens(150, 10), zeros(150, 0);
  // Samples of 10 have a mean square of 100, which is 20 dB. Silence has no logarithm and gives 0.
  EXPECT_FLOAT_EQ(rq_pcit_burst_power(tens.data()), 20.0f);
  EXPECT_EQ(rq_pcit_burst_power(zeros.data()), 0.0f);
  RQ_PHONE_DATA d{};
  d.band = RQ_BAND_GSM;
  rq_pcit_noise_results(d, 10, 40, 38, 35);
  EXPECT_FLOAT_EQ(d.clipping_distance, 30.64f);
  EXPECT_FLOAT_EQ(d.si_sq, 3.0f);
  EXPECT_FLOAT_EQ(d.snr, 34.64f);
  EXPECT_FLOAT_EQ(d.sensitivity, -81.73f - 34.64f);
  d.band = RQ_BAND_PCN;
  rq_pcit_noise_results(d, 10, 40, 38, 35);
  // The band changes only the constant from which the signal to noise ratio is subtracted; for PCN
  // it is 2 higher.
  EXPECT_FLOAT_EQ(d.sensitivity, -79.73f - 34.64f);
}

TEST(AdCalibration, ChannelsAndValues) {
  RQ_PHONE_DATA d{};
  // The distinct values 10 to 80 show which reading lands in which place: place 2 gets ad[3],
  // place 4 gets ad[1].
  for (int i = 0; i < 8; ++i) d.ad[i] = WORD(10 * (i + 1));
  d.lcd_ad = 77;
  d.first_battery_point = 100;
  d.second_battery_point = 200;
  // The high byte of the channel word has one bit per place: 0x23 is bits 0, 1 and 5, the two
  // battery points and the 70. For item 540 variant ' ' leaves bits 6 and 7 out, although places 6
  // and 7 are still filled.
  const struct {
    WORD item;
    char variant;
    WORD result, channel;
    std::vector<WORD> values;
  } table[] = {
      {518, ' ', 0, 0x2300, {100, 200, 0, 0, 0, 70, 0, 0}},
      {517, ' ', 0, 0x1000, {0, 0, 0, 0, 20, 0, 0, 0}},
      {540, '!', 0, 0xFF00, {100, 200, 40, 30, 20, 70, 80, 77}},
      {540, ' ', 0, 0x3F00, {100, 200, 40, 30, 20, 70, 80, 77}},
      {544, ' ', 0, 0x0400, {0, 0, 40, 0, 0, 0, 0, 0}},
      {545, ' ', 0, 0x0800, {0, 0, 0, 30, 0, 0, 0, 0}},
      {547, '!', 0, 0xC000, {0, 0, 0, 0, 0, 0, 80, 77}},
      {519, ' ', 52, 0, {}},
  };
  for (const auto& row : table) {
    d.variant = row.variant;
    WORD channel = 0, values[8] = {};
    EXPECT_EQ(rq_pcit_ad_calibration_values(d, row.item, &channel, values), row.result) << row.item;
    if (row.result) continue;
    EXPECT_EQ(channel, row.channel) << row.item;
    EXPECT_EQ(std::vector<WORD>(values, values + 8), row.values) << row.item;
  }
  // Both items carry the battery points, so both are refused when the second is not above the
  // first; equal points count as wrong too.
  for (WORD item : {518, 540}) {
    d.second_battery_point = 100;  // not above the first
    WORD channel = 0, values[8] = {};
    EXPECT_EQ(rq_pcit_ad_calibration_values(d, item, &channel, values), 52) << item;
  }
}

TEST(ParameterBlock, TheCombinedBlockAtNormalMode) {
  RQ_PHONE_DATA d{};
  d.variant = ' ';
  // The levels and base word take bytes 0 to 41, the AFC data follow from 42, twenty readings fill
  // 52 to 91, and one last byte is at 92. The slope word counts in 1/8192, the error words in
  // 1/2048 and signed.
  std::vector<BYTE> block(93, 0);
  block[40] = 0;
  block[41] = 69;        // base word: base 154 / 1023
  block[42] = 0x40;      // slope word 0x4000: 2.0
  block[44] = 0xF8;      // low error -2048: -1.0
  block[48] = 0x08;      // high error 2048: 1.0
  block[50] = 0x00;
  block[51] = 120;       // AFC value
  block[92] = 0x5A;
  for (WORD& r : d.rssi) r = 33;
  rq_pcit_parameter_block_from(d, block.data());
  EXPECT_FLOAT_EQ(d.base_tx_power, 154.0f / 1023);
  EXPECT_FLOAT_EQ(d.afc_slope, 2.0f);
  EXPECT_FLOAT_EQ(d.low_frequency_error, -1.0f);
  EXPECT_FLOAT_EQ(d.high_frequency_error, 1.0f);
  EXPECT_EQ(d.afc_value, 120);
  EXPECT_EQ(d.parameter_block_last, 0x5A);
  EXPECT_EQ(d.rssi[0], 33);  // all-zero readings leave the stored ones
  // This is the low byte of the last reading. One reading other than zero makes the whole set
  // count, so the stored 33s are replaced by zeros as well.
  block[52 + 2 * 19 + 1] = 9;
  rq_pcit_parameter_block_from(d, block.data());
  EXPECT_EQ(d.rssi[0], 0);
  EXPECT_EQ(d.rssi[19], 9);
}

}  // namespace
