// The tunings' computations that need no phone, with known numbers: the I/Q
// DC offset packing, the trimmed A/D mean, the gain-code linearity and the
// burst powers.
#include "tune_fixture.h"

#include <cmath>
#include <vector>

namespace {

// The rows of a test share one started layer and one record, so each row first sets all the inputs
// it depends on.
class TuneCalcTest : public TuneTest {
 protected:
  void SetUp() override { start(8); }
};

TEST_F(TuneCalcTest, DcOffsetsPackIntoTheBlockBytesAndReadBack) {
  struct Row {
    int i, q;
    BYTE high, low;
  } rows[] = {
      {-1, 5, 0x0F, 0xC5}, {31, 0, 0x07, 0xC0}, {31, 31, 0x07, 0xDF},  {-32, -32, 0x08, 0x20},
      {0, -1, 0x00, 0x3F}, {1, 1, 0x00, 0x41},  {-2, 17, 0x0F, 0x91},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "I " << row.i << " Q " << row.q);
    rec().tx_iq[2] = static_cast<signed char>(row.i);
    rec().tx_iq[3] = static_cast<signed char>(row.q);
    BYTE high = 0, low = 0;
    // A successful call must clear an earlier error text.
    pci_last_error_set(5, "stale");
    EXPECT_EQ(pcic_tx_iq_dc_offset_pack(&high, &low), 0);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(high, row.high);
    EXPECT_EQ(low, row.low);
    // The same bytes as a block in the phone come back as the offsets.
    phone.st.blocks[{1, 272}] = {high, low, 0x80, 0x7F};
    // Zeroed so that the offsets checked next can only have come from the block.
    rec().tx_iq[2] = rec().tx_iq[3] = 0;
    ASSERT_EQ(pcic_tx_iq_values_read(1), 0);
    EXPECT_EQ(rec().tx_iq[2], row.i);
    EXPECT_EQ(rec().tx_iq[3], row.q);
    EXPECT_EQ(rec().tx_iq[0], -128);
    EXPECT_EQ(rec().tx_iq[1], 127);
  }
}

// Of 100, 102, 98, 500 and 101 the 98 and the 500 are dropped, and 303 / 3 gives 101. An extreme
// that occurs twice loses one copy only, so 10, 11, 11 gives 11.
TEST_F(TuneCalcTest, AdResultIsTheMeanWithoutOneLargestAndOneSmallest) {
  struct Row {
    std::vector<WORD> samples;
    WORD result;
    double value;
  } rows[] = {
      {{100, 102, 98, 500, 101}, 0, 101.0},
      {{10, 11, 11}, 0, 11.0},
      {{7, 7, 7, 7}, 0, 7.0},
      {{1, 2, 4, 8}, 0, 3.0},
      {{40000, 50000, 60000}, 0, 50000.0},  // no 16-bit wrap of largest + smallest
      {{5, 6}, 17, -1},
      {{}, 17, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.samples.size());
    // The refused rows expect this -1 back: with fewer than three samples the output is not
    // written.
    double v = -1;
    pci_last_error_set(5, "stale");
    EXPECT_EQ(pcit_calculate_ad_result(row.samples.data(), BYTE(row.samples.size()), &v),
              row.result);
    EXPECT_DOUBLE_EQ(v, row.value);
    EXPECT_EQ(text(), row.result ? "pcit_calculate_ad_result: 'values_amount < 3!'" : "");
  }
}

TEST_F(TuneCalcTest, GainCodeLinearity) {
  struct Row {
    const char* name;
    std::function<short(int)> code;
    WORD result;
    std::function<double(int)> rssi;
  } rows[] = {
      {"30_per_3_dB", [](int i) { return short(100 + 30 * i); }, 0, [](int) { return 0.0; }},
      {"all_equal", [](int) { return short(400); }, 18, [](int) { return -99.0; }},
      // one code 20 steps high: k = (10 * 19 + 20 / 30) / 19, b = 0
      {"one_step_off", [](int i) { return short(100 + 30 * i + (i == 10 ? 20 : 0)); }, 0,
       [](int i) {
         // k is the mean of (g[i] - g[0]) / (3 * i) over i = 1 to 19, and b the mean distance of
         // the codes from that line. Entry 10 then gives (420 - 401.05) / 10.035, about 1.89.
         const double k = (10.0 * 19 + 20.0 / 30) / 19, b = (3 * k - 30) * 10 - 20.0 / 19;
         const double g = 100 + 30 * i + (i == 10 ? 20 : 0);
         return (g - (100 + 3 * i * k - b)) / k;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int i = 0; i < 20; ++i) rec().gain_codes[i] = row.code(i);
    pci_last_error_set(0, "");
    EXPECT_EQ(pcic_rssi_calc(), row.result);
    EXPECT_EQ(text(), row.result ? "pcic_rssi_calc: 'kk==0'" : "");
    // Equal codes fail the call but still fill the whole array with -99, over the zeros of the row
    // before.
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(rec().rssi_calc[i], row.rssi(i), 1e-5) << i;
  }
}

// The power is the mean square, so 150 samples of 100 give 10 * log10(10000) = 40. A zero power
// yields 0 instead of the logarithm's minus infinity. At full scale the sum of both squares is
// 2^31, one more than a signed 32-bit integer holds.
TEST_F(TuneCalcTest, BurstPowersInDecibelsUnlessZero) {
  struct Row {
    const char* name;
    short i, q;
    double i_db, q_db, db;
  } rows[] = {
      {"both", 100, 100, 40, 40, 10 * std::log10(20000.0)},
      {"i_only", 1000, 0, 60, 0, 60},
      {"none", 0, 0, 0, 0, 0},
      {"negative_samples", -10, 10, 20, 20, 10 * std::log10(200.0)},
      {"full_scale", -32768, -32768, 10 * std::log10(32768.0 * 32768), 10 * std::log10(32768.0 * 32768),
       10 * std::log10(2 * 32768.0 * 32768)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<short> si(150, row.i), sq(150, row.q);
    double pi = -1, pq = -1, p = -1;
    EXPECT_EQ(pcic_rx_burst_power_calc(si.data(), sq.data(), &pi, &pq, &p), 0);
    EXPECT_NEAR(pi, row.i_db, 1e-9);
    EXPECT_NEAR(pq, row.q_db, 1e-9);
    EXPECT_NEAR(p, row.db, 1e-9);
  }
}

}  // namespace
