// The tuning computations: TX power interpolation and coding, power steps,
// the AFC measurement against the simulated phone's linear radio, the RSSI
// coefficients, the AGC word, the noise sums and the I/Q waveform.
#include "tune/tune.h"

#include "fixture.h"
#include "items/items.h"

#include <cmath>

namespace rp258_test {
namespace {

using namespace rp258;

TEST_F(Rp258Test, TxInterpolationThroughTheAdjustedLevels) {
  U_PHONE_DATA& p = data();
  w_tune_tx_table_defaults(p);
  ASSERT_EQ(w_tune_tx_power_calculate(p), 0);
  // The adjusted levels stay; a level between them lies on the curve, which
  // falls from level 5 to 15.
  EXPECT_FLOAT_EQ(p.tx_power[5], 0.7f);
  EXPECT_FLOAT_EQ(p.tx_power[13], 0.403f);
  EXPECT_FLOAT_EQ(p.tx_power[15], 0.377f);
  for (int l = 5; l < 15; ++l) EXPECT_GT(p.tx_power[l], p.tx_power[l + 1]) << l;
  // At the adjusted points the quadratic in log10 c + 1 is exact.
  auto y = [&p](int l) { return std::log10(p.tx_power[l]) + 1; };
  const double at9 = lagrange(2 * 5 - 43, y(5), 2 * 13 - 43, y(13), 2 * 15 - 43, y(15), 2 * 9 - 43);
  EXPECT_NEAR(p.tx_power[9], std::pow(10, at9 - 1), 1e-6);
  for (int l = 0; l < 5; ++l) EXPECT_EQ(p.tx_power[l], p.tx_power[5]);
}

TEST_F(Rp258Test, TxInterpolationRefusesAnUnorderedTable) {
  U_PHONE_DATA& p = data();
  w_tune_tx_table_defaults(p);
  p.tx_power[13] = 0.71f;  // above level 5
  p.tx_power[2] = 0.1f;
  EXPECT_EQ(w_tune_tx_power_calculate(p), 101);
  for (int l = 0; l < 5; ++l) EXPECT_EQ(p.tx_power[l], p.tx_power[5]) << l;
  EXPECT_FLOAT_EQ(p.tx_power[9], 0.52f);  // untouched
}

TEST_F(PcnTest, PcnFillsTheLevelsAboveTen) {
  U_PHONE_DATA& p = data();
  w_tune_tx_table_defaults(p);
  p.tx_power[12] = 0.9f;
  ASSERT_EQ(w_tune_tx_power_calculate(p), 0);
  for (int l = 11; l < 16; ++l) EXPECT_EQ(p.tx_power[l], p.tx_power[10]) << l;
}

TEST(Coding, RoundTrip) {
  // A coefficient has a word from its offset, base - 1/16.5, up to four
  // above that; the base from 62/1023 on. Edge rows give the coefficient as
  // `delta` from the offset of the base as it reads back.
  struct Case {
    double c;
    float base;
    bool codes;
    bool from_offset = false;
  };
  for (const Case& k : {Case{0.7, 0.326f, true}, Case{0.377, 0.326f, true}, Case{0.804, 0.292f, true},
                        Case{0.3, 0.3f, true},
                        // Below the offset: 0.2 on the GSM base once read back as 4.1995.
                        Case{0.2, 0.326f, false}, Case{0.001, 0.292f, false},
                        // At the offset and a step below it.
                        Case{0, 0.326f, true, true}, Case{-2.0 / 16384, 0.326f, false, true},
                        Case{1.0 / 16384, 0.292f, true, true},
                        // At the top: the last word, and the first value past it.
                        Case{4 - 2.0 / 16384, 0.326f, true, true}, Case{4 + 1.0 / 16384, 0.326f, false, true},
                        Case{4 - 2.0 / 16384, 0.292f, true, true}, Case{4 + 1.0 / 16384, 0.292f, false, true},
                        // The base has no word below 62/1023.
                        Case{0.1, 62.0f / 1023, true}, Case{0.1, 60.0f / 1023, false}, Case{0.1, -0.5f, false}}) {
    const bool base_codes = w_tune_base_codable(k.base);
    const WORD b = w_tune_base_word(k.base);
    const float base = w_tune_base_value(b);
    const float c = static_cast<float>(k.from_offset ? base - 1 / 16.5 + k.c : k.c);
    EXPECT_EQ(base_codes && w_tune_coefficient_codable(c, base), k.codes) << k.c << " on " << k.base;
    if (!k.codes) continue;
    EXPECT_EQ(b, WORD(std::trunc(1023.0 * k.base - 62)));
    EXPECT_NEAR(base, k.base, 1.0 / 1023);
    const WORD w = w_tune_coefficient_word(c, base);
    EXPECT_NEAR(w_tune_coefficient_value(w, base), c, 1.0 / 16384) << k.c;
  }
}

// A coefficient the table cannot code is refused before anything goes to
// the phone, in the EEPROM and in the signal processor alike.
TEST_F(Rp258Test, UncodableCoefficientIsRefusedBeforeAnythingIsSent) {
  U_PHONE_DATA& p = data();
  phone_.eeprom[0] = std::vector<BYTE>(34, 0xA5);
  phone_.dsp[0x072C + 15] = 0x1234;
  const auto eeprom = phone_.eeprom[0];
  p.tx_power[15] = 0.2f;  // still below level 14: the table is in order
  ASSERT_EQ(w_tune_levels_in_order(p), 0);
  struct Case {
    const char* what;
    WORD (*run)(U_PHONE_DATA&);
  };
  for (const Case& c : {Case{"store", [](U_PHONE_DATA& d) { return w_tuning_end(d, 515, 5); }},
                        Case{"table store", w_tune_tx_table_store}, Case{"level send", w_tune_power_level_send}}) {
    forget();
    EXPECT_EQ(c.run(p), 52) << c.what;
    EXPECT_TRUE(sent().empty()) << c.what;
    EXPECT_EQ(phone_.eeprom[0], eeprom) << c.what;
    EXPECT_EQ(phone_.dsp[0x072C + 15], 0x1234) << c.what;
  }
}

// Stepping down to the lowest coefficient that codes and storing it reads
// back as stored; the step past it is refused and the value stays.
TEST_F(Rp258Test, PowerStepsStopAtTheLowestCodableCoefficient) {
  struct Case {
    WORD item;
    int step, accepted;
  };
  // GSM level 15 (0.377) takes 48 steps down; the base (0.326) 40 up,
  // after which level 15 would fall below its offset.
  for (const Case& c : {Case{338, -1, 48}, Case{377, +1, 40}}) {
    U_PHONE_DATA& p = data();
    w_tune_defaults_set(p);
    const int index = c.item == 377 ? kBaseLevel : (c.item - 293) / 3;
    for (int n = 0; n < c.accepted; ++n) ASSERT_EQ(w_tuning_change(p, c.item, c.step), 0) << c.item << " " << n;
    const float last = p.tx_power[index];
    forget();
    EXPECT_EQ(w_tuning_change(p, c.item, c.step), 52) << c.item;
    EXPECT_TRUE(sent().empty()) << c.item;
    EXPECT_EQ(p.tx_power[index], last) << c.item;
    // What is left stores and reads back.
    float table[17];
    std::copy(p.tx_power, p.tx_power + 17, table);
    ASSERT_EQ(w_tune_tx_table_store(p), 0);
    std::fill(p.tx_power, p.tx_power + 17, 0.0f);
    ASSERT_EQ(w_tune_tx_table_read(p), 0);
    EXPECT_NEAR(p.tx_power[kBaseLevel], table[kBaseLevel], 1.0 / 1023) << c.item;
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(p.tx_power[k], table[k], 1.0 / 1023 + 1.0 / 16384) << c.item << " " << k;
  }
}

TEST_F(Rp258Test, PowerStepsAreCapped) {
  U_PHONE_DATA& p = data();
  struct Case {
    float from;
    int steps;
    float to;
    float base = 0.326f;
  };
  // The floor of 0.001 only codes on a base whose offset lies below it.
  for (const Case& c : {Case{0.999f, 1, 1.0f}, Case{0.5f, 1, 0.5f * 1.0073f}, Case{0.5f, -2, 0.5f / 1.0073f / 1.0073f},
                        Case{0.0f, -1, 0.001f, 0.061f}}) {
    p.tx_power[kBaseLevel] = c.base;
    p.tx_power[7] = c.from;
    ASSERT_EQ(w_tune_power_step(p, 293 + 3 * 7, c.steps), 0);
    EXPECT_NEAR(p.tx_power[7], c.to, 1e-6) << c.from << " " << c.steps;
    EXPECT_EQ(p.tx_power_level, 7);
  }
  EXPECT_EQ(w_tune_power_step(p, 294, 1), 52);
}

TEST_F(Rp258Test, PowerLevelSendInNormalMode) {
  U_PHONE_DATA& p = data();
  p.tx_power_level = 15;
  forget();
  ASSERT_EQ(w_tune_power_level_send(p), 0);
  const auto frames = sent();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].substr(0, 32), "E9 28 29 02 73 02 01 00 07 2C 20");
  EXPECT_EQ(frames[1], "E9 05 29 02 1F 05 0E 00");  // the last level: one below first
  EXPECT_EQ(frames[2], "E9 05 29 02 1F 05 0F 00");
}

TEST_F(Rp258Test, PowerLevelSendInLocalModeNeedsARampScale) {
  U_PHONE_DATA& p = data();
  p.phone_mode = kLocalMode;
  p.tx_power_level = 10;
  ASSERT_EQ(w_tune_power_level_send(p), 0);
  EXPECT_EQ(phone_.dsp[0x7F1C + 31], WORD(int(std::trunc(1023 * 0.326 - 62 + 0.481 * (1 - (1023 * 0.326 - 62) / (0.481 * 1023)) * 1023 - 512))));
  // A blank ramp (or a zero coefficient) gives no scale: nothing is sent.
  std::fill(p.ramp, p.ramp + 32, WORD(0));
  forget();
  EXPECT_EQ(w_tune_power_level_send(p), 101);
  EXPECT_TRUE(sent().empty());
  // The base level needs none.
  p.tx_power_level = kBaseLevel;
  EXPECT_EQ(w_tune_power_level_send(p), 0);
  EXPECT_EQ(phone_.dsp[0x7F1C], WORD(int(std::trunc(1023 * 0.326 - 512))));
}

class Afc : public Rp258Test, public ::testing::WithParamInterface<int> {};

TEST_P(Afc, MeasurementFindsTheZeroOfTheLinearRadio) {
  phone_.afc_zero = GetParam();
  U_PHONE_DATA& p = data();
  ASSERT_EQ(w_tuning_start(p, 513, 3), 0);
  // At 25 degrees the target offset is 0 Hz, so the AFC word lands on the
  // radio's zero.
  EXPECT_EQ(p.temperature, 25);
  EXPECT_NEAR(static_cast<short>(p.afc_value), GetParam(), 1);
  EXPECT_NEAR(p.afc_working_values[1], GetParam(), 1);
  EXPECT_NEAR(p.afc_working_values[2] - p.afc_working_values[0], 682, 1);
  EXPECT_NEAR(p.afc_coefficients[1], 0, 60);
  // The calculation keeps it there and measures what is left.
  ASSERT_EQ(w_tuning_end(p, 513, 4), 0);
  EXPECT_NEAR(static_cast<short>(p.afc_value), GetParam(), 2);
  EXPECT_LT(std::fabs(p.afc_frequency_error), 60);
  ASSERT_EQ(w_tuning_end(p, 513, 5), 0);
  EXPECT_EQ(phone_.eeprom[4][8] << 8 | phone_.eeprom[4][9], p.afc_value);
}

INSTANTIATE_TEST_SUITE_P(Zeros, Afc, ::testing::Values(120, -300, 600, 0));

TEST_F(Rp258Test, AfcStartOutsideTheDacRange) {
  U_PHONE_DATA& p = data();
  phone_.afc_zero = 700;
  EXPECT_EQ(w_tune_afc_start(p), 101);
  phone_.afc_zero = -700;
  EXPECT_EQ(w_tune_afc_start(p), 103);
  // A radio that does not move gives equal readings.
  phone_.afc_zero = 0;
  phone_.hz_per_step = 0;
  EXPECT_EQ(w_tune_afc_start(p), 101);
}

TEST_F(Rp258Test, RssiCoefficients) {
  U_PHONE_DATA& p = data();
  for (int i = 0; i < 20; ++i) p.rssi_words[i] = 500;
  ASSERT_EQ(w_tune_rssi_calculate(p), 0);
  for (float c : p.rssi_coefficients) EXPECT_EQ(c, -99.0f);
  // A straight line of 5 per dB leaves no residue.
  for (int i = 0; i < 20; ++i) p.rssi_words[i] = WORD(100 + 15 * i);
  ASSERT_EQ(w_tune_rssi_calculate(p), 0);
  for (float c : p.rssi_coefficients) EXPECT_NEAR(c, 0, 1e-4);
  p.rssi_words[10] += 10;
  ASSERT_EQ(w_tune_rssi_calculate(p), 0);
  EXPECT_GT(p.rssi_coefficients[10], 1);
}

TEST_F(Rp258Test, RssiReferenceTakesTheSamplesByVersion) {
  U_PHONE_DATA& p = data();
  struct Case {
    const char* version;
    WORD item;
    BYTE value;
  };
  for (const Case& c : {Case{"V5.55 DSP", 354, 80}, Case{"V5.55 DSP", 355, 50}, Case{"V5.54 DSP", 354, 75},
                        Case{"V4.10", 355, 45}}) {
    phone_.texts.kind2 = c.version;
    phone_.dsp_commands.clear();
    ASSERT_EQ(w_reference_set(p, c.item, 0), 0) << c.version;
    ASSERT_FALSE(phone_.dsp_commands.empty());
    EXPECT_EQ(phone_.dsp_commands.back(), (std::vector<BYTE>{2, 0x70, 0x1F, c.value})) << c.version;
  }
  EXPECT_EQ(p.rssi_words[19], 100 + 15 * 19);
  phone_.texts.kind2 = "V0.00";
  phone_.dsp_commands.clear();
  EXPECT_EQ(w_reference_set(p, 354, 0), 0);
  EXPECT_EQ(phone_.dsp_commands.size(), 1u);  // the version read only
}

TEST_F(Rp258Test, AgcWord) {
  U_PHONE_DATA& p = data();
  struct Case {
    WORD band, db, word;
  };
  for (const Case& c : {Case{kGsm, 81, 96 + 15 * 15}, Case{kGsm, 50, 166}, Case{kGsm, 95, 381}, Case{kGsm, 20, 196},
                        Case{kPcn, 30, 126}, Case{kPcn, 81, 381},
                        // The band's threshold (36, 24, 42 for band 3) at and below it,
                        // and the last interpolated step (v = 56) against the top (57).
                        Case{kGsm, 35, 271}, Case{kGsm, 36, 96}, Case{kGsm, 92, 376}, Case{kGsm, 93, 381},
                        Case{3, 41, 301}, Case{3, 42, 96}, Case{3, 99, 381}, Case{3, 98, 376},
                        Case{kPcn, 23, 211}, Case{kPcn, 24, 96}, Case{kPcn, 80, 376}}) {
    p.band = c.band;
    p.agc_db = c.db;
    EXPECT_EQ(w_tune_agc_word(p), c.word) << c.band << " " << c.db;
  }
  EXPECT_EQ(w_tune_agc_threshold(p), 24);
}

TEST(NoiseSums, MeanSquaresInDecibels) {
  short first[150], second[150];
  std::fill(first, first + 150, short(100));   // 10000
  std::fill(second, second + 150, short(-10));  // 100
  w_tune_noise_sums(first, second);
  EXPECT_NEAR(noise_sums().pf, 40, 1e-9);
  EXPECT_NEAR(noise_sums().pq, 20, 1e-9);
  EXPECT_NEAR(noise_sums().pt, 10 * std::log10(10100.0), 1e-9);
  std::fill(second, second + 150, short(0));
  w_tune_noise_sums(first, second);
  EXPECT_EQ(noise_sums().pq, 0);  // nothing to convert
}

TEST_F(Rp258Test, NoiseMeasurement) {
  U_PHONE_DATA& p = data();
  ASSERT_EQ(w_tuning_start(p, 536, 3), 0);
  EXPECT_EQ(p.agc_db, 93);
  ASSERT_EQ(w_reference_set(p, 375, 0), 0);
  const double pt = noise_sums().pt;
  EXPECT_NEAR(noise_sums().a7, pt, 1e-9);  // the same samples seven times
  EXPECT_NEAR(p.noise[kNoise4], 70.64 - pt, 1e-4);
  EXPECT_NEAR(p.noise[kNoise1], 4.64, 1e-4);
  EXPECT_NEAR(p.noise[kNoise2], -81.73 - 4.64, 1e-4);
  EXPECT_NEAR(p.noise[kNoise5], noise_sums().pf - noise_sums().pq, 1e-4);
  ASSERT_EQ(w_tuning_end(p, 536, 7), 0);
  EXPECT_EQ(p.agc_db, 81);
}

TEST(IqWaveform, FromTheSourceTables) {
  U_PHONE_DATA p{};
  w_tune_iq_waveform_compute(p, 1, 1.0, 1.0, 0.0);
  // The largest value of table A (-1.073) becomes -80.
  EXPECT_EQ(p.iq_i[2], -80);
  EXPECT_EQ(p.iq_i[0], static_cast<signed char>(std::floor(80 * -0.733 / 1.073 + 0.5)));
  // Pairs 64.. are the same pairs with I and Q exchanged.
  EXPECT_EQ(p.iq_i[64], p.iq_q[0]);
  EXPECT_EQ(p.iq_q[64], p.iq_i[0]);
  w_tune_iq_waveform_compute(p, 0, 1.0, 1.0, 0.0);
  EXPECT_EQ(p.iq_i[0], static_cast<signed char>(std::floor(127 * -1.063 / 1.063 + 0.5)));
  // A gain imbalance divides I; a phase moves I against Q.
  w_tune_iq_waveform_compute(p, 0, 2.0, 1.0, 0.0);
  EXPECT_EQ(p.iq_q[3], 127);
  w_tune_iq_waveform_compute(p, 0, 1.0, 1.0, 0.1);
  EXPECT_NE(p.iq_i[64], static_cast<signed char>(std::floor(127 * 0.143 / 1.063 + 0.5)));
}

}  // namespace
}  // namespace rp258_test
