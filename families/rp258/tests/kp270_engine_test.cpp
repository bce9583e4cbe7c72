// The KP270 tuning engine against the simulated KP270 phone: the parameter
// block byte for byte, the TX power table, the AFC measurement, the RSSI
// calibration, and the sequences of the tuning items.
#include <rp258/kp270_engine.h>

#include "fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace rp258_test {
namespace {

using namespace rp258;
using Fault = sim::Rp258Phone::Fault;

// A block with a distinct, sign-carrying value in every field.
void fill_members(C_270MSG& e) {
  // These values are binary fractions that the block's words and bytes hold exactly, so the
  // expected bytes need no rounding: 0.75 x 16384 is 0x3000, and each step of 0.03125 takes off
  // 0x0200, down to 0x1200 at entry 15. Entry 16 is left alone because the block has no place for
  // it.
  for (int k = 0; k < 16; ++k) e.m_afTxPower[k] = 0.75f - 0.03125f * k;
  e.m_fAfcSlope = -0.25f;
  e.m_afAfcCoefficient[0] = -1.5f;
  e.m_afAfcCoefficient[1] = 0.125f;
  e.m_afAfcCoefficient[2] = 2.0f;
  // The two values have different scales and sizes: -5.5 x 64 is -352, the word FE A0, while 1.25
  // x 32 is 40, the single byte 28.
  e.m_fRssiOffset = -5.5f;
  e.m_fNifGainCorrection = 1.25f;
  // The terms run from -3.5 to 3.5 and are scaled by 32 into signed bytes: -112 is 90, n = 7 gives
  // 00 and 112 is 70.
  for (int n = 0; n < 15; ++n) e.m_afRssiTerm[n] = 0.5f * (n - 7);
}

// The block has 59 bytes: the table at 0, the slope at 32, three AFC words at 34, the RSSI offset
// at 40, the NIF gain at 42, fifteen terms at 43 and the parameter byte at 58. Words go high byte
// first. The slope is scaled by 8192, so -0.25 gives F8 00, and the AFC coefficients by 2048, so
// -1.5 gives F4 00. Tests that patch or compare EEPROM item 9 rely on these offsets.
constexpr const char* kGoldenBlock =
    "30 00 2E 00 2C 00 2A 00 28 00 26 00 24 00 22 00 20 00 1E 00 1C 00 1A 00 18 00 16 00 14 00 12 00 "  // table
    "F8 00 "                                                                                             // slope
    "F4 00 01 00 10 00 "                                                                                 // AFC
    "FE A0 28 "                                                                                          // RSSI, NIF
    "90 A0 B0 C0 D0 E0 F0 00 10 20 30 40 50 60 70 "                                                      // terms
    "5A";

TEST_F(Kp270Test, ParameterBlockIsSentByteForByte) {
  C_270PCI e;
  fill_members(e);
  data().parameter_byte = 0x5A;
  forget();
  ASSERT_EQ(e.PCICSENDDSPPARAMETERS(data()), 0);
  ASSERT_EQ(sent().size(), 1u);
  // The count 3E is 62: the three bytes 02 3C 00 and the 59 of the block. The type byte 29 is not
  // counted.
  EXPECT_EQ(sent()[0], std::string("E9 3E 29 02 3C 00 ") + kGoldenBlock);
  EXPECT_EQ(hex(phone_.dsp_block), std::string("00 ") + kGoldenBlock);
}

// BUILDBLOCK fills EEPROM item 9, so the reader is checked against the writer here; the golden
// string at the end ties both to fixed bytes, and a matching mistake in the two would still show.
TEST_F(Kp270Test, ParameterBlockIsReadFromTheEeprom) {
  C_270MSG written;
  fill_members(written);
  written.BUILDBLOCK(0x5A, phone_.eeprom[9].data());
  C_270PCI e;
  ASSERT_EQ(e.PCISENDDSPPARAMETERSASKING(data()), 0);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(e.m_afTxPower[k], written.m_afTxPower[k]) << k;
  EXPECT_FLOAT_EQ(e.m_afTxPower[16], 0.015f);  // the base is not in the block
  EXPECT_FLOAT_EQ(e.m_fRssiOffset, -5.5f);
  EXPECT_FLOAT_EQ(e.m_fNifGainCorrection, 1.25f);
  for (int n = 0; n < 15; ++n) EXPECT_FLOAT_EQ(e.m_afRssiTerm[n], 0.5f * (n - 7)) << n;
  EXPECT_EQ(data().parameter_byte, 0x5A);
  // The slope and the AFC coefficients are taken unsigned: a negative one
  // comes back as its word over 2048, and so goes out again unchanged.
  EXPECT_FLOAT_EQ(e.m_fAfcSlope, 0xF800 / 8192.0f);
  // F4 00 is 62464 when read unsigned, so the -1.5 that was written comes back as 30.5.
  EXPECT_FLOAT_EQ(e.m_afAfcCoefficient[0], 0xF400 / 2048.0f);
  EXPECT_FLOAT_EQ(e.m_afAfcCoefficient[1], 0.125f);
  // 30.5 x 2048 is 62464 again, which gives back F4 00. If BUILDBLOCK limited values to the signed
  // range, the round trip would alter the phone's data.
  BYTE again[C_270MSG::kBlockSize];
  e.BUILDBLOCK(data().parameter_byte, again);
  EXPECT_EQ(hex({again, again + sizeof again}), kGoldenBlock);
}

// The gain and the terms are taken independently: the gain byte 0x20 gives 32 / 32 = 1.0 even
// though the terms are passed over. The engine's own terms are non-zero from n = 1 on, so copying
// empty ones over them would be noticed.
TEST_F(Kp270Test, BlockWithoutCompensationTermsKeepsTheEnginesOwn) {
  C_270PCI e;
  for (int n = 0; n < 15; ++n) e.m_afRssiTerm[n] = 0.25f * n;
  phone_.eeprom[9][42] = 0x20;  // NIF gain 1 dB, no terms
  ASSERT_EQ(e.PCISENDDSPPARAMETERSASKING(data()), 0);
  EXPECT_FLOAT_EQ(e.m_fNifGainCorrection, 1.0f);
  for (int n = 0; n < 15; ++n) EXPECT_FLOAT_EQ(e.m_afRssiTerm[n], 0.25f * n) << n;
}

// --- TX power ---------------------------------------------------------------

struct DefaultsRow {
  bool pcn;
  int entry;
  int k;  // the entry is k / 16384
};

class TxDefaults : public ::testing::TestWithParam<DefaultsRow> {};

TEST_P(TxDefaults, EntryIsItsCodeOver16384) {
  const DefaultsRow& row = GetParam();
  C_270PCI e;
  // The record is all zero except for the band, which is all that tells the two sets of defaults
  // apart here.
  U_PHONE_DATA u{};
  u.band = row.pcn ? kPcn : kGsm;
  e.PCICTXTBLINITIALIZE(u);
  EXPECT_FLOAT_EQ(e.m_afTxPower[row.entry], static_cast<float>(row.k / 16384.0));
  EXPECT_FLOAT_EQ(e.m_afTxPower[16], 0.015f);
}

// The rows sit at the ends of the flat parts of each table. In the lower band entries 0 and 5
// share 12648, about 0.772, and entry 6 is already lower; in the upper band entries 10 and 15
// share 2375.
INSTANTIATE_TEST_SUITE_P(Kp270, TxDefaults,
                         ::testing::Values(DefaultsRow{false, 0, 12648}, DefaultsRow{false, 5, 12648},
                                           DefaultsRow{false, 6, 9633}, DefaultsRow{false, 14, 1523},
                                           DefaultsRow{false, 15, 1261}, DefaultsRow{true, 0, 8683},
                                           DefaultsRow{true, 10, 2375}, DefaultsRow{true, 15, 2375}));

// One step multiplies or divides an entry by 1.0073, and the item number alone picks the entry.
// The limits apply after the step: 0.999 x 1.0073 would be about 1.0063 and ends at 1.0, while 0,
// which no factor could move, ends at 0.001.
TEST_F(Kp270Test, PowerStepsByItem) {
  struct Row {
    WORD item;
    float before;
    int steps;
    WORD result;
    int entry;  // -1: none changes
    float after;
  };
  const Row rows[] = {
      {293, 0.5f, 1, 0, 0, 0.5f * 1.0073f},
      {338, 0.5f, -2, 0, 15, 0.5f / 1.0073f / 1.0073f},
      {378, 0.5f, 1, 0, 16, 0.5f * 1.0073f},  // the test level's entry is the base
      {296, 0.999f, 1, 0, 1, 1.0f},           // capped at 1.0
      {299, 0.0f, -3, 0, 2, 0.001f},          // never reaches 0
      {377, 0.5f, 1, 52, -1, 0},
      {294, 0.5f, 1, 52, -1, 0},
  };
  for (const Row& row : rows) {
    C_270PCI e;
    for (float& c : e.m_afTxPower) c = row.before;
    // No row changes entry 3, so the level check at the end of the loop shows that the call itself
    // moved the level to the changed entry.
    data().tx_power_level = 3;
    EXPECT_EQ(e.PCITUNINGVALUECHANGE(data(), row.item, row.steps), row.result) << row.item;
    // All 17 entries are compared, so a step that also touched a neighbour fails, as does a
    // refused item that changed anything.
    for (int k = 0; k < 17; ++k)
      EXPECT_FLOAT_EQ(e.m_afTxPower[k], k == row.entry ? row.after : row.before) << row.item << " entry " << k;
    if (row.entry >= 0) EXPECT_EQ(data().tx_power_level, row.entry) << row.item;
  }
}

TEST_F(Kp270Test, PowerLevelInNormalModeSendsTheTableThenTwoLevels) {
  struct Row {
    WORD level;
    BYTE first, second;
  };
  // Each wanted level is preceded by a neighbour: 5 by the next higher number, 15 and 16 by the
  // next lower one.
  for (const Row& row : {Row{5, 6, 5}, Row{15, 14, 15}, Row{16, 15, 16}}) {
    C_270PCI e;
    e.PCICTXTBLINITIALIZE(data());
    data().phone_mode = kNormalMode;
    data().tx_power_level = row.level;
    // The phone lives through all rows, so its command list is emptied each time to keep the count
    // of three and the indexes below valid.
    phone_.dsp_commands.clear();
    ASSERT_EQ(e.PCICSENDTXPOWERLEVEL(data()), 0);
    EXPECT_EQ(phone_.dsp[0x072C], 12648);
    EXPECT_EQ(phone_.dsp[0x072C + 15], 1261);
    ASSERT_EQ(phone_.dsp_commands.size(), 3u);
    EXPECT_EQ(hex(phone_.dsp_commands[1]), hex({2, 0x1F, 5, row.first, 0})) << row.level;
    EXPECT_EQ(hex(phone_.dsp_commands[2]), hex({2, 0x1F, 5, row.second, 0})) << row.level;
  }
}

// In burst mode each ramp word is multiplied by the table entry of the current level and lowered
// by 512. With entry 16 at 0.5 the last word, 992, becomes 496 - 512 = -16.
TEST_F(Kp270Test, RampInLocalModeByOperationMode) {
  C_270PCI e;
  U_PHONE_DATA& u = data();
  u.phone_mode = kLocalMode;
  for (int i = 0; i < 32; ++i) u.ramp[i] = static_cast<WORD>(32 * i);
  e.m_afTxPower[16] = 0.5f;
  u.tx_power_level = 16;
  u.operation_mode = kBurst;
  ASSERT_EQ(e.PCICSENDTXPOWERLEVEL(u), 0);
  EXPECT_EQ(phone_.dsp[0x7F1C], WORD(-512));
  EXPECT_EQ(phone_.dsp[0x7F1C + 31], WORD(16 * 31 - 512));
  u.operation_mode = kContinuous;
  ASSERT_EQ(e.PCICSENDTXPOWERLEVEL(u), 0);
  // 0xFE00 is -512 as a word: in continuous mode the last ramp value adds nothing, where burst
  // mode gave -16.
  EXPECT_EQ(phone_.dsp[0x7F1C + 31], 0xFE00);
}

TEST_F(Kp270PcnTest, CalculationFillsLevelsElevenToFourteenOnly) {
  C_270PCI e;
  e.PCICTXTBLINITIALIZE(data());
  // 0.9 lies far above entry 10, about 0.145, and the calculation still returns 0, so entry 15 is
  // not held against the order in this band. The 0.8 in entry 12 is there to be overwritten.
  e.m_afTxPower[15] = 0.9f;
  e.m_afTxPower[12] = 0.8f;
  ASSERT_EQ(e.PCITUNINGEND(data(), 515, 4), 0);
  for (int l = 11; l < 15; ++l) EXPECT_EQ(e.m_afTxPower[l], e.m_afTxPower[10]) << l;
  EXPECT_FLOAT_EQ(e.m_afTxPower[15], 0.9f);
  for (int l = 0; l < 10; ++l) EXPECT_GT(e.m_afTxPower[l], e.m_afTxPower[l + 1]) << l;
}

TEST_F(Kp270Test, CalculationRefusesAnUnorderedTableButStillFills) {
  C_270PCI e;
  e.PCICTXTBLINITIALIZE(data());
  // Entry 5 is about 0.772, so 0.9 at level 13 breaks the order. The 0.1 in entry 0 makes it
  // visible that the lower entries are filled from entry 5 before 101 is returned.
  e.m_afTxPower[13] = 0.9f;  // above level 5
  e.m_afTxPower[0] = 0.1f;
  EXPECT_EQ(e.PCITUNINGEND(data(), 515, 6), 101);
  EXPECT_EQ(e.m_afTxPower[0], e.m_afTxPower[5]);
  // 0x28 is the message type that carries EEPROM writes, so its absence shows that the store half
  // of step 6 did not run.
  EXPECT_TRUE(std::all_of(phone_.requests.begin(), phone_.requests.end(),
                          [](const sim::Message& m) { return m.type != sim::rp258::code(0x28); }));
}

TEST_F(Kp270Test, StoreRefusesLevelsOutOfOrderAndWritesNothing) {
  C_270PCI e;
  e.PCICTXTBLINITIALIZE(data());  // entries 0..5 are equal, 5..15 fall
  // Two equal neighbours are enough for a refusal from level 5 on, where the entries must really
  // fall. Equal entries 0 to 5 are no obstacle, as the successful store below shows.
  e.m_afTxPower[9] = e.m_afTxPower[8];
  const std::vector<BYTE> before = phone_.eeprom[0];
  EXPECT_EQ(e.PCITUNINGEND(data(), 515, 5), 52);
  EXPECT_EQ(phone_.eeprom[0], before);
  e.PCICTXTBLINITIALIZE(data());
  ASSERT_EQ(e.PCITUNINGEND(data(), 515, 5), 0);
  EXPECT_EQ(hex({phone_.eeprom[0].begin(), phone_.eeprom[0].begin() + 4}), "31 68 31 68");  // 12648
  // ... and a start from the phone reads it back.
  C_270PCI other;
  ASSERT_EQ(other.PCITUNINGSTART(data(), 515, 3), 0);
  EXPECT_FLOAT_EQ(other.m_afTxPower[15], e.m_afTxPower[15]);
  EXPECT_EQ(data().active_tuning, 515);
}

TEST_F(Kp270Test, TxTuningStartInLocalModeSwitchesTheTransmitterOn) {
  C_270PCI e;
  U_PHONE_DATA& u = data();
  u.phone_mode = kLocalMode;
  u.tx_data_type = 256;
  ASSERT_EQ(e.PCITUNINGSTART(u, 515, 2), 0);
  EXPECT_EQ(u.active_unit, kTransmitter);
  EXPECT_EQ(u.operation_mode, kBurst);
  EXPECT_EQ(u.tx_power_level, 15);
  EXPECT_EQ(u.tx_data_type, 257);
  // Slot 1 holds the active unit and slot 0 the operation mode. They must be saved before the
  // switch to the transmitter, or the end of the tuning would have nothing to restore.
  EXPECT_EQ(u.saved_settings[1], kReceiver);  // the state before the start
  // The two results differ: 0x4000 answers step 1 of item 515 and step 2 of item 512, while 52
  // answers step 1 of item 514 and the unknown item 600.
  EXPECT_EQ(e.PCITUNINGSTART(u, 515, 1), 0x4000);
  EXPECT_EQ(e.PCITUNINGSTART(u, 514, 1), 52);
  EXPECT_EQ(e.PCITUNINGSTART(u, 512, 2), 0x4000);
  EXPECT_EQ(e.PCITUNINGSTART(u, 600, 3), 52);
}

TEST_F(Kp270PcnTest, IqTuningStartSendsTheEnginesPowerTable) {
  C_270PCI e;
  e.PCICTXTBLINITIALIZE(data());
  data().phone_mode = kNormalMode;
  ASSERT_EQ(e.PCITUNINGSTART(data(), 514, 2), 0);
  EXPECT_EQ(data().traffic_channel, 187);
  EXPECT_EQ(data().tx_power_level, 5);
  EXPECT_EQ(phone_.dsp[0x072C], 8683);  // the engine's table, not the phone data's
  EXPECT_EQ(data().active_tuning, 514);
}

// --- radio state ------------------------------------------------------------

TEST_F(Kp270PcnTest, ChannelsAreStoredInTheirOwnNumbering) {
  // In the upper band the stored number is the channel minus 511: 700 becomes 189 and 885 becomes
  // 374. Mode 256 stores a traffic and a monitoring channel and selects burst; mode 257 stores its
  // first channel as the continuous one.
  C_270PCI e;
  ASSERT_EQ(e.PCICHANNELSET(data(), 700, 710, 256), 0);
  EXPECT_EQ(data().traffic_channel, 189);
  EXPECT_EQ(data().monitoring_channel, 199);
  EXPECT_EQ(data().operation_mode, kBurst);
  ASSERT_EQ(e.PCICHANNELSET(data(), 885, 512, 257), 0);
  EXPECT_EQ(data().continuous_channel, 374);
  EXPECT_EQ(data().operation_mode, kContinuous);
}

TEST_F(Kp270Test, ChannelOutsideTheBandChangesNothing) {
  struct Row {
    WORD channel, second, mode;
  };
  C_270PCI e;
  // The rows fail for different reasons: second channel 0, first channel 125, second channel 700
  // in continuous mode, and a pair of good channels with the mode 258. Both channels must
  // therefore be checked before either is stored.
  for (const Row& row : {Row{60, 0, 256}, Row{125, 1, 256}, Row{60, 700, 257}, Row{60, 1, 258}}) {
    const U_PHONE_DATA before = data();
    forget();
    EXPECT_EQ(e.PCICHANNELSET(data(), row.channel, row.second, row.mode), 52) << row.channel << " " << row.second;
    EXPECT_EQ(std::memcmp(&before, &data(), sizeof before), 0);
    EXPECT_TRUE(sent().empty());
  }
}

TEST_F(Kp270Test, AfcAndAgcWordsOnlyInContinuousMode) {
  C_270PCI e;
  U_PHONE_DATA& u = data();
  u.operation_mode = kBurst;
  forget();
  // In burst mode both calls return 0 without sending, so a 0 does not tell the caller that the
  // word reached the phone.
  EXPECT_EQ(e.PCIAFCSET(u, 261, 300), 0);
  EXPECT_EQ(e.PCICSENDAGC(u), 0);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(e.PCIAFCSET(u, 258, 300), 0x4000);
  EXPECT_EQ(e.PCIAFCSET(u, 263, 300), 52);
  u.operation_mode = u.active_unit = kContinuous;
  ASSERT_EQ(e.PCIAFCSET(u, 261, -300), 0);
  EXPECT_EQ(phone_.afc_word(), -300);
  u.agc_manual = 1;
  u.agc_word = 0x1234;
  ASSERT_EQ(e.PCICSENDAGC(u), 0);
  EXPECT_EQ(phone_.dsp[0x7F24], 0x1234);
  EXPECT_EQ(phone_.dsp[0x7F23], 7);
}

// --- AFC --------------------------------------------------------------------

// What the simulated phone reads at an AFC word, in units of K.
double reading_at(const sim::Rp258Phone& phone, int afc) {
  // The rounding copies the phone's resolution of 1/2048 unit. Without it the expected value could
  // be off by half a step, about 0.00024, far more than the 1e-5 allowed for the coefficients.
  return std::lround(phone.hz_per_step * (afc - phone.afc_zero) * 2048 / phone.hz_per_unit) / 2048.0;
}

struct AfcRow {
  bool pcn;
  double afc_zero;
  double lo_shift, hi_shift;  // the wrap correction expected at the ends
};

class AfcMeasurement : public Rp258Test, public ::testing::WithParamInterface<AfcRow> {
 protected:
  // GetParam is static, so the row can choose the band while the base fixture is still being
  // constructed.
  AfcMeasurement() : Rp258Test({GetParam().pcn, "RPA-5", true}) {}
};

TEST_P(AfcMeasurement, ThreePointsAndTheWrapRuleOfTheUpperBand) {
  const AfcRow& row = GetParam();
  phone_.afc_zero = row.afc_zero;
  C_270PCI e;
  U_PHONE_DATA& u = data();
  u.operation_mode = kBurst;
  u.active_unit = kTransmitter;
  ASSERT_EQ(e.PCITUNINGSTART(u, 513, 3), 0);
  const double K = C_270PCI::kHzPerUnit;
  // The points are the AFC words -1024, 0 and 1023. The expected corrections apply to the two
  // ends; the middle reading is taken as it comes.
  const double lo = reading_at(phone_, -1024) + row.lo_shift, mid = reading_at(phone_, 0),
               hi = reading_at(phone_, 1023) + row.hi_shift;
  EXPECT_NEAR(e.m_afFrequencyError[0], lo * K, 0.05);
  EXPECT_NEAR(e.m_afFrequencyError[1], mid * K, 0.05);
  EXPECT_NEAR(e.m_afFrequencyError[2], hi * K, 0.05);
  EXPECT_NEAR(e.m_afAfcCoefficient[0], lo, 1e-5);
  EXPECT_NEAR(e.m_afAfcCoefficient[2], hi, 1e-5);
  // 16376 is 8 x 2047, and 2047 is the distance from word -1024 to word 1023.
  EXPECT_NEAR(e.m_fAfcSlope, (hi - lo) / 16376 * 55, 1e-6);
  EXPECT_EQ(u.saved_settings[0], kBurst);
  EXPECT_EQ(u.operation_mode, kContinuous);
  EXPECT_EQ(u.active_tuning, 513);
  EXPECT_EQ(phone_.afc_word(), 1023);  // the last point measured
}

// With the zero at 120 the readings lie on both sides of 0 and nothing is corrected. At -2000 they
// are all positive and pi comes off the low end; at 2000 they are all negative and pi is added to
// the high end.
INSTANTIATE_TEST_SUITE_P(Kp270, AfcMeasurement,
                         ::testing::Values(AfcRow{false, 120, 0, 0},
                                           // every reading above 0: only the low end is corrected
                                           AfcRow{true, -2000, -std::numbers::pi, 0},
                                           AfcRow{true, 2000, 0, std::numbers::pi},
                                           // the lower band never corrects
                                           AfcRow{false, -2000, 0, 0}));

TEST_F(Kp270Test, FailedAfcPointLeavesTheMembersAndWaitsOut) {
  C_270PCI e;
  // Distinct values in the members make it visible if a failed measurement overwrites any of them.
  fill_members(e);
  const C_270PCI before = e;
  // The low point's reading gets no answer; the 500 ms pauses still run.
  phone_.add_fault({Fault::Silent, 0x29, 0x05, 2, -1});
  const unsigned long start = elapsed_ms();
  EXPECT_EQ(e.PCITUNINGSTART(data(), 513, 3), 102);
  EXPECT_EQ(std::memcmp(&before.m_afFrequencyError, &e.m_afFrequencyError,
                        sizeof(float) * 9), 0);
  EXPECT_FLOAT_EQ(e.m_fAfcSlope, before.m_fAfcSlope);
  EXPECT_EQ(data().active_tuning, 0);
  // The lower bound is 5000 ms: four pauses of 500 ms and another 3000 ms.
  EXPECT_GE(elapsed_ms() - start, 500u * 4 + 3000u);
}

TEST_F(Kp270Test, AfcCalculateReadsTheTunedError) {
  C_270PCI e;
  U_PHONE_DATA& u = data();
  u.operation_mode = u.active_unit = kContinuous;
  ASSERT_EQ(e.PCITUNINGEND(u, 513, 4), 0);
  EXPECT_NEAR(e.m_fTunedFrequencyError, reading_at(phone_, 0) * C_270PCI::kHzPerUnit, 0.05);
}

TEST_F(Kp270Test, AfcStoreWritesTheDiagram) {
  C_270PCI e;
  fill_members(e);
  ASSERT_EQ(e.PCITUNINGEND(data(), 513, 5), 0);
  // The record holds the slope and the three coefficients with the scales of the parameter block,
  // so its eight bytes equal bytes 32 to 39 there.
  EXPECT_EQ(hex(phone_.eeprom[4]), "F8 00 F4 00 01 00 10 00");
}

// --- RSSI -------------------------------------------------------------------

TEST_F(Kp270Test, RssiCalibrationIsParsed) {
  phone_.rssi_offset = -352;  // -5.5 dB
  phone_.nif_gain = -16;
  // The terms run from -56 to 56 and fit a signed byte; divided by 32 they become -1.75 to 1.75.
  for (int n = 0; n < 15; ++n) phone_.rssi_terms[std::size_t(n)] = static_cast<signed char>(8 * n - 56);
  C_270PCI e;
  forget();
  ASSERT_EQ(e.PCITUNINGEND(data(), 512, 4), 0);
  EXPECT_FLOAT_EQ(e.m_fRssiOffset, -5.5f);
  EXPECT_FLOAT_EQ(e.m_fNifGainCorrection, -0.5f);
  for (int n = 0; n < 15; ++n) EXPECT_FLOAT_EQ(e.m_afRssiTerm[n], (8 * n - 56) / 32.0f) << n;
  // The request's last byte is defined: a lower-band phone with a 5.55
  // signal processor gets the other project's high reference, 80.
  EXPECT_EQ(sent().back(), "E9 04 29 02 70 1F 50");
  ASSERT_EQ(e.PCITUNINGEND(data(), 512, 5), 0);
  // The record is the offset word and the fifteen terms, from C8 (-56) to 38 (56). The NIF gain,
  // which would be F0, is not part of it.
  EXPECT_EQ(hex(phone_.eeprom[3]), "FE A0 C8 D0 D8 E0 E8 F0 F8 00 08 10 18 20 28 30 38");
}

TEST_F(Kp270PcnTest, RssiCalibrationParameterOfTheUpperBand) {
  C_270PCI e;
  forget();
  ASSERT_EQ(e.PCITUNINGEND(data(), 512, 4), 0);
  EXPECT_EQ(sent().back(), "E9 04 29 02 70 1F 4B");  // 75
}

// A failed first step of "calculate and store" keeps the failure and
// stores nothing: the phone's calibration data stay as they were.
TEST_F(Kp270Test, FailedCalibrationIsNotStored) {
  struct Row {
    WORD item;
    BYTE sub;  // the reading that gets no answer
    int eeprom_item;
  };
  // Each row silences the reading that its item starts with and names the EEPROM item that a store
  // would have changed: 3 for the RSSI, 4 for the AFC.
  for (const Row& row : {Row{512, 0x1F, 3}, Row{513, 0x05, 4}}) {
    C_270PCI e;
    fill_members(e);
    // The previous row's fault has to go first, so that each item fails through its own reading.
    phone_.clear_faults();
    phone_.add_fault({Fault::Silent, 0x29, row.sub, 2, -1});
    const std::vector<BYTE> before = phone_.eeprom[row.eeprom_item];
    data().operation_mode = data().active_unit = kContinuous;
    EXPECT_EQ(e.PCITUNINGEND(data(), row.item, 6), 102) << row.item;
    EXPECT_EQ(phone_.eeprom[row.eeprom_item], before) << row.item;
  }
}

TEST_F(Kp270Test, RssiEndRestoresTheRadioAndClearsTheItem) {
  C_270PCI e;
  U_PHONE_DATA& u = data();
  u.operation_mode = kBurst;
  ASSERT_EQ(e.PCITUNINGSTART(u, 512, 3), 0);
  EXPECT_EQ(u.operation_mode, kContinuous);
  EXPECT_EQ(u.active_tuning, 512);
  ASSERT_EQ(e.PCITUNINGEND(u, 512, 7), 0);
  EXPECT_EQ(u.operation_mode, kBurst);
  EXPECT_EQ(u.active_tuning, 0);
  // Start and end have separate step numbers: step 3 of item 512 is accepted by the start above
  // and refused here.
  EXPECT_EQ(e.PCITUNINGEND(u, 512, 3), 52);
  EXPECT_EQ(e.PCITUNINGEND(u, 600, 7), 52);
}

// --- local mode -------------------------------------------------------------

TEST_F(Kp270Test, LocalModeReadsAndSendsTheBlock) {
  // The expected bytes come from the EEPROM: the local mode call has to read item 9 before it
  // sends the block, since the fresh engine holds none of these values.
  C_270MSG written;
  fill_members(written);
  written.BUILDBLOCK(0x5A, phone_.eeprom[9].data());
  C_270PCI e;
  U_PHONE_DATA& u = data();
  EXPECT_EQ(e.PCILOCALMODESET(u, 260), 52);
  ASSERT_EQ(e.PCILOCALMODESET(u, 259), 0);
  EXPECT_EQ(u.phone_mode, kLocalMode);
  EXPECT_EQ(phone_.mode, sim::Rp258Phone::Mode::Local);
  EXPECT_EQ(hex(phone_.dsp_block), std::string("00 ") + kGoldenBlock);
  EXPECT_EQ(u.ramp[1], 40);  // the phone's ramp
}

}  // namespace
}  // namespace rp258_test
