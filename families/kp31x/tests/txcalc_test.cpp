// The TX power calculation with known numbers: the quadratic fit of types 8
// and 13 with its base level extrapolation, the reference rescaling of the
// other types, the guarded divisions and the order check.
#include "tune_fixture.h"

#include <cmath>

namespace {

// Each test sets the record up through this fixture, runs one function of the library and then
// reads the same record back, so the order is start, levels and references, calculation, checks.
class TxCalcTest : public TuneTest {
 protected:
  void refs(int a, int b, int c) {
    rec().tx_pwr_ref_levels[0] = BYTE(a);
    rec().tx_pwr_ref_levels[1] = BYTE(b);
    rec().tx_pwr_ref_levels[2] = BYTE(c);
  }
  // With the default start this gives 0.9, 0.86 and so on down to 0.14 at level 19. Level 20, the
  // base level, is left alone, so a test that depends on it sets it itself.
  void falling(float from = 0.9f) {  // levels 0..19 strictly falling
    for (int i = 0; i < 20; ++i) levels()[i] = from - 0.04f * i;
  }
};

// A type 8 phone steps by 2 dB, so level n has 43 - 2n dBm. Level 8 is 27 dBm: the curve through
// the three points gives 0.2724 + 0.2634 = 0.5358 there, and 10 to the power 0.5358 - 1 is
// 0.34336, the table's value.
TEST_F(TxCalcTest, QuadraticFitFollowsTheCurveInDbmAndFillsTheEnds) {
  start(8);
  falling();
  refs(5, 11, 15);
  levels()[5] = 0.6f;
  levels()[11] = 0.2f;
  levels()[15] = 0.1f;
  levels()[20] = 0.15f;
  EXPECT_EQ(pcic_tx_pwr_tuning_calculation(), 0) << text();
  // The quadratic through (33 dBm, log 0.6 + 1), (21, log 0.2 + 1), (13, 0).
  const struct { int level; double value; } expected[] = {
      {6, 0.4971640408}, {7, 0.4127629101}, {8, 0.3433635533}, {9, 0.2861938179},
      {10, 0.2390115261}, {12, 0.1676847935}, {13, 0.1408672184}, {14, 0.1185710579}};
  for (const auto& e : expected) EXPECT_NEAR(levels()[e.level], e.value, 1e-6) << e.level;
  // Levels above the first reference's power take its value and those below the last one's take
  // that one's, so nothing is extrapolated outside the three points.
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(levels()[i], 0.6f) << i;
  for (int i = 16; i < 20; ++i) EXPECT_FLOAT_EQ(levels()[i], 0.1f) << i;
  EXPECT_FLOAT_EQ(levels()[20], 0.15f);  // no base level calculation
  EXPECT_TRUE(phone.requests().empty());
}

// Levels 5 and 11 both hold 0.3, so y1 == y2 and the fit is refused. The 128 does not mean an
// untouched record: level 8 keeps its old value, but levels 0 and 19 have been overwritten with
// the end references.
TEST_F(TxCalcTest, EqualReferenceValuesStopTheFitButTheEndsAreStillFilled) {
  start(8);
  falling();
  refs(5, 11, 15);
  levels()[5] = 0.3f;
  levels()[11] = 0.3f;
  levels()[15] = 0.1f;
  const float level8 = levels()[8];
  EXPECT_EQ(pcic_tx_pwr_tuning_calculation(), 128);
  EXPECT_EQ(text(), "pcic_tx_pwr_tuning_calculation: 'y1 == y2 || y2 == y3 || y3 == y1'");
  EXPECT_FLOAT_EQ(levels()[8], level8);
  EXPECT_FLOAT_EQ(levels()[0], 0.3f);
  EXPECT_FLOAT_EQ(levels()[19], 0.1f);
}

// Levels 14 and 15 tuned; the base level lies on their straight line,
// base_offset dB below level 15 (13 dBm on a type 8 phone).
struct BaseRow {
  const char* name;
  float level14, level15, offset;
  WORD result;
  float base;  // level 20 afterwards
};
class BaseLevelTest : public TxCalcTest, public ::testing::WithParamInterface<BaseRow> {};

TEST_P(BaseLevelTest, ExtrapolatesFromTheTwoLowestLevels) {
  const BaseRow& row = GetParam();
  start(8);
  falling();
  // Level 14 is made a reference so that the fit has no level to fill between the two points of
  // the straight line. With 11 as the middle reference the row's level 14 would be replaced before
  // the base level is worked out.
  refs(5, 14, 15);
  levels()[5] = 0.6f;
  levels()[14] = row.level14;
  levels()[15] = row.level15;
  levels()[20] = 0.5f;
  rec().base_level_calculation = 1;
  rec().base_offset = row.offset;
  EXPECT_EQ(pcic_tx_pwr_tuning_calculation(), row.result);
  // A refused row expects the 0.5 set above, which shows that a failed calculation leaves the old
  // base level in place.
  EXPECT_NEAR(levels()[20], row.base, 1e-6);
  if (row.result) {
    EXPECT_EQ(text(), "pcic_tx_pwr_tuning_calculation: 'base level calculation failed!'");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BaseLevelTest,
    ::testing::Values(
        // slope 0.01 per dB, intercept -0.03: -0.1, kept as 0.001
        BaseRow{"below_zero_kept_at_the_floor", 0.12f, 0.1f, 20.0f, 0, 0.001f},
        // slope 0.01: 0.1 - 0.01 * 5 = 0.05
        BaseRow{"on_the_line", 0.12f, 0.1f, 5.0f, 0, 0.05f},
        // 0.1 + 20 * 0.03 = 0.7, not below level 5 (0.6): refused
        BaseRow{"above_the_first_reference", 0.04f, 0.1f, 20.0f, 128, 0.5f},
        // clamped to 1.0, still not below 0.6
        BaseRow{"above_full_scale", 0.0f + 0.1f, 0.2f, 20.0f, 128, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// In the 1800 band level n has 30 - 2n dBm, so the same three reference levels stand for other
// powers than on a type 8 phone. Level 5 is 20 dBm: 0.3284 + 0.3421 = 0.6705, and 10 to the power
// 0.6705 - 1 is 0.46825.
TEST_F(TxCalcTest, DualBandPhoneIn1800UsesTheFitOnItsOwnPowers) {
  start(13);
  rec().mode_band = PCI_BAND_GSM1800;
  falling();
  refs(0, 11, 15);  // 30, 8 and 0 dBm
  levels()[0] = 0.8f;
  levels()[11] = 0.2f;
  levels()[15] = 0.1f;
  EXPECT_EQ(pcic_tx_pwr_tuning_calculation(), 0) << text();
  EXPECT_NEAR(levels()[5], 0.4682479799, 1e-6);  // 20 dBm on the quadratic
}

TEST_F(TxCalcTest, ReferenceRescalingPutsTheUntunedLevelsOnTheShiftedCurves) {
  start(9);  // the 1800 defaults: levels n / 16384, base 0.183
  rec().tuning.coefficients[0] = 30;
  rec().tuning.coefficients[1] = 16;
  rec().tuning.coefficients[2] = 14;
  rec().tuning.coefficients[3] = 0;
  rec().tuning.coefficient_word = 0x1357;
  const float level16 = levels()[16], level20 = levels()[20];
  EXPECT_EQ(pcic_tx_pwr_tuning_calculation(), 0) << text();
  // Levels 0 to 7 and 8 to 15 are separate ranges, which is why the value jumps up from 0.103 to
  // 0.251 at level 8. The ends of both ranges are whole multiples of 1/16384 (10142, 1688, 4113
  // and 459), while the levels between them are recalculated.
  const double expected[16] = {0.6190185547, 0.4947699010, 0.3913392425, 0.2852279246,
                               0.2185793519, 0.1710184962, 0.1320640594, 0.1030273438,
                               0.2510375977, 0.1974586099, 0.1527721882, 0.1109255850,
                               0.0789161399, 0.0578654073, 0.0414141826, 0.0280151367};
  for (int n = 0; n < 16; ++n) EXPECT_NEAR(levels()[n], expected[n], 1e-6) << n;
  EXPECT_FLOAT_EQ(levels()[16], level16);
  EXPECT_FLOAT_EQ(levels()[20], level20);
  // DAC points are levels scaled to 1023: level 0 is 10142 / 16384 = 0.619, so its point is about
  // 633.3.
  EXPECT_NEAR(rec().tuning.dac_points[0], 10142 / 16384.0 * 1023, 1e-3);
  EXPECT_FLOAT_EQ(rec().tx_pwr_tables[1][0], 2600.0f);  // B halved
  EXPECT_FLOAT_EQ(rec().tx_pwr_tables[4][20], 1.0f);    // C: 41 - 2k
  EXPECT_EQ(block(1, 260), words({0x1357}));
}

// The base is counted together with each level, so a base of 0.9 leaves 0.1 for level 0, and the
// levels after it are held 0.002 lower. Levels 1 to 11 would all be above 0.098 without the cap;
// level 12 is below it and keeps the value of the test before.
TEST_F(TxCalcTest, ReferenceRescalingCapsLevelsThatWouldPassFullScale) {
  start(9);
  rec().tuning.coefficients[0] = 30;
  rec().tuning.coefficients[1] = 16;
  rec().tuning.coefficients[2] = 14;
  rec().tuning.coefficients[3] = 0;
  levels()[20] = 0.9f;  // 920.7 of the 1023 already in the base
  EXPECT_EQ(pcic_tx_pwr_tuning_calculation(), 0) << text();
  EXPECT_NEAR(levels()[0], 0.1, 1e-6);
  for (int n = 1; n <= 11; ++n) EXPECT_NEAR(levels()[n], 0.098, 1e-6) << n;
  EXPECT_NEAR(levels()[12], 0.0789161399, 1e-6);
}

struct ZeroRow {
  const char* name;
  int zero_level;  // level whose DAC point is 0
};
class RescaleDivisionTest : public TxCalcTest, public ::testing::WithParamInterface<ZeroRow> {};

TEST_P(RescaleDivisionTest, AZeroDivisorLeavesTheLevelsAndWritesNothing) {
  start(12);
  rec().tuning.coefficients[0] = 30;
  rec().tuning.coefficients[1] = 16;
  rec().tuning.coefficients[2] = 14;
  rec().tuning.coefficients[3] = 0;
  // Levels 0 and 8 each begin a range, so the two rows reach the division of the high and of the
  // low range separately.
  levels()[GetParam().zero_level] = 0.0f;
  float before[22];
  std::copy(levels(), levels() + 22, before);
  EXPECT_EQ(pcic_tx_pwr_tuning_calculation(), 128);
  EXPECT_EQ(text(), "pcic_tx_pwr_tuning_calculation: 'division by zero!'");
  // The comparison is exact and covers all 22 entries: the division has to be refused before any
  // level is stored, also in the range that has no zero.
  for (int i = 0; i < 22; ++i) EXPECT_EQ(levels()[i], before[i]) << i;
  EXPECT_TRUE(phone.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, RescaleDivisionTest,
                         ::testing::Values(ZeroRow{"high_range_v_equals_d1", 0},
                                           ZeroRow{"low_range_w_equals_u", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Types 9 and 12 are checked as two ranges, 0 to 7 and 8 to 15, so an equal pair 7 and 8 passes
// there. Type 13 in the 1800 band has one range, and the same pair gives 18.
TEST_F(TxCalcTest, OrderCheckWantsStrictlyFallingLevelsOverTheBand) {
  struct Row {
    const char* name;
    BYTE type;
    int equal_at;  // level i set equal to level i + 1; -1 for none
    WORD result;
  } rows[] = {
      {"falling", 8, -1, 0},
      {"level_9_equals_10", 8, 9, 18},
      {"outside_the_band_is_not_looked_at", 8, 2, 0},
      {"last_pair", 8, 14, 18},
      {"1800_from_level_0", 9, 0, 18},
      {"1800_range_switch_is_not_compared", 9, 7, 0},
      {"1900_range_switch_is_not_compared", 12, 7, 0},
      {"1900_last_pair_of_the_high_range", 12, 6, 18},
      {"1900_inside_the_low_range", 12, 8, 18},
      {"dual_band_in_1800_has_one_range", 13, 7, 18},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    start(row.type);
    falling();
    if (row.type == 13) rec().mode_band = PCI_BAND_GSM1800;
    // Lowering level i to its neighbour makes just that one pair equal. For i = 9 level 9 drops
    // from 0.54 to 0.50, still below level 8 at 0.58.
    if (row.equal_at >= 0) levels()[row.equal_at] = levels()[row.equal_at + 1];
    EXPECT_EQ(pcic_tx_pwr_levels_order_check(), row.result);
    // Every row starts its own phone, so the library is closed again before the next start. The
    // check above is an EXPECT, which lets this call run after a mismatch too.
    pci_destructor();
  }
}

}  // namespace
