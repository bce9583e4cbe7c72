// Values scaled into the words and bytes the phone keeps, at the ends of
// what each one holds: the last value that fits goes to the phone and reads
// back as sent; one step beyond, on either side, is refused with 52 before
// anything is sent, and what the station holds stays as it was.
#include <rp258/kp270_engine.h>

#include "msg/requests.h"
#include "tune/tune.h"

#include "fixture.h"

#include <cmath>
#include <functional>
#include <string>

namespace rp258_test {
namespace {

using namespace rp258;

WORD word_at(const std::vector<BYTE>& b, std::size_t at) { return WORD(b.at(at) << 8 | b.at(at + 1)); }

// --- the signal-processor parameters of the KP381 project ---------------------

struct ParameterInputs {
  float table[17];
  float slope = 0.5f, c[3] = {0.25f, -0.5f, 1.0f};
  WORD rssi[20] = {};
  ParameterInputs() {
    for (int k = 0; k < 16; ++k) table[k] = 0.5f;
    table[16] = 0.326f;
  }
  WORD send() const { return w_msg_dsp_parameters_set(0, table, slope, c[0], c[1], c[2], 0x1234, rssi, 0x77); }
};

struct ParameterRow {
  const char* name;
  std::function<void(ParameterInputs&)> set;
  bool fits;
  std::size_t at = 0;  // the word's data byte in the request, when it fits
  WORD word = 0;
};

class ParameterLimits : public Rp258Test, public ::testing::WithParamInterface<ParameterRow> {};

TEST_P(ParameterLimits, LastValueGoesOutAndOneBeyondIsRefused) {
  const ParameterRow& row = GetParam();
  ParameterInputs in;
  row.set(in);
  forget();
  if (!row.fits) {
    EXPECT_EQ(in.send(), 52);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(phone_.dsp_block.empty());
    return;
  }
  ASSERT_EQ(in.send(), 0);
  // The phone keeps data from the mode on: data byte n of the request is
  // byte n - 2 of its block.
  ASSERT_EQ(phone_.dsp_block.size(), 86u);
  EXPECT_EQ(word_at(phone_.dsp_block, row.at - 2), row.word);
}

INSTANTIATE_TEST_SUITE_P(
    Rp258, ParameterLimits,
    ::testing::Values(
        ParameterRow{"entry_top", [](auto& i) { i.table[0] = 4 - 1.0f / 16384; }, true, 3, 0xFFFF},
        ParameterRow{"entry_past_top", [](auto& i) { i.table[0] = 4; }, false},
        ParameterRow{"last_entry_past_top", [](auto& i) { i.table[15] = 4; }, false},
        ParameterRow{"entry_zero", [](auto& i) { i.table[15] = 0; }, true, 33, 0},
        ParameterRow{"entry_a_hair_below_zero", [](auto& i) { i.table[15] = -0.5f / 16384; }, true, 33, 0},
        ParameterRow{"entry_below_zero", [](auto& i) { i.table[15] = -1.0f / 16384; }, false},
        ParameterRow{"base_near_top", [](auto& i) { i.table[16] = 64.12f; }, true, 35, 65532},
        ParameterRow{"base_past_top", [](auto& i) { i.table[16] = 64.13f; }, false},
        ParameterRow{"base_below_offset", [](auto& i) { i.table[16] = -64.13f; }, true, 35, 0},
        ParameterRow{"base_not_a_number", [](auto& i) { i.table[16] = std::nanf(""); }, false},
        ParameterRow{"slope_top", [](auto& i) { i.slope = 4 - 1.0f / 8192; }, true, 37, 0x7FFF},
        ParameterRow{"slope_past_top", [](auto& i) { i.slope = 4; }, false},
        ParameterRow{"slope_bottom", [](auto& i) { i.slope = -4; }, true, 37, 0x8000},
        ParameterRow{"slope_past_bottom", [](auto& i) { i.slope = -4 - 1.0f / 8192; }, false},
        ParameterRow{"first_coefficient_top", [](auto& i) { i.c[0] = 16 - 1.0f / 2048; }, true, 39, 0x7FFF},
        ParameterRow{"first_coefficient_past_top", [](auto& i) { i.c[0] = 16; }, false},
        ParameterRow{"third_coefficient_bottom", [](auto& i) { i.c[2] = -16; }, true, 43, 0x8000},
        ParameterRow{"third_coefficient_past_bottom", [](auto& i) { i.c[2] = -16 - 1.0f / 2048; }, false},
        ParameterRow{"second_coefficient_past_bottom", [](auto& i) { i.c[1] = -16 - 1.0f / 2048; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The record's parameters at their ends go to the phone and come back from
// its EEPROM block as they were sent.
TEST_F(Rp258Test, ParametersAtTheirEndsReadBackAsSent) {
  U_PHONE_DATA& p = data();
  p.afc_slope = -4;
  p.afc_working_coefficients[0] = 16 - 1.0f / 2048;
  p.afc_working_coefficients[1] = -16;
  p.afc_working_coefficients[2] = 0;
  ASSERT_EQ(w_dsp_parameters_send(p), 0);
  ASSERT_EQ(phone_.dsp_block.size(), 86u);
  EXPECT_EQ(word_at(phone_.dsp_block, 35), 0x8000);
  EXPECT_EQ(word_at(phone_.dsp_block, 37), 0x7FFF);
  EXPECT_EQ(word_at(phone_.dsp_block, 39), 0x8000);
  // The block from the table on is what the phone's item 9 holds.
  phone_.eeprom[9].assign(phone_.dsp_block.begin() + 1, phone_.dsp_block.end());
  U_PHONE_DATA back = p;
  back.afc_slope = 0;
  std::fill(std::begin(back.afc_working_coefficients), std::end(back.afc_working_coefficients), 1.0f);
  ASSERT_EQ(w_dsp_parameters_read(back), 0);
  EXPECT_FLOAT_EQ(back.afc_slope, -4);
  EXPECT_FLOAT_EQ(back.afc_working_coefficients[0], 16 - 1.0f / 2048);
  EXPECT_FLOAT_EQ(back.afc_working_coefficients[1], -16);
  EXPECT_FLOAT_EQ(back.afc_working_coefficients[2], 0);
}

// The AFC diagram of item 4: its ends store and read back; one beyond is
// refused and the item keeps what it held.
struct AfcRow {
  const char* name;
  float slope, coefficient;
  bool fits;
};

class AfcStoreLimits : public Rp258Test, public ::testing::WithParamInterface<AfcRow> {};

TEST_P(AfcStoreLimits, EndsStoreAndOneBeyondIsRefused) {
  const AfcRow& row = GetParam();
  U_PHONE_DATA& p = data();
  p.afc_slope = row.slope;
  p.afc_working_coefficients[0] = 0.5f;
  p.afc_working_coefficients[1] = row.coefficient;
  p.afc_working_coefficients[2] = -0.5f;
  phone_.eeprom[4] = std::vector<BYTE>(10, 0xA5);
  forget();
  if (!row.fits) {
    EXPECT_EQ(w_tune_afc_store(p), 52);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(phone_.eeprom[4], std::vector<BYTE>(10, 0xA5));
    return;
  }
  ASSERT_EQ(w_tune_afc_store(p), 0);
  const std::vector<BYTE>& b = phone_.eeprom[4];
  EXPECT_FLOAT_EQ(short(word_at(b, 0)) / 8192.0f, row.slope);
  EXPECT_FLOAT_EQ(short(word_at(b, 4)) / 2048.0f, row.coefficient);
}

INSTANTIATE_TEST_SUITE_P(Rp258, AfcStoreLimits,
                         ::testing::Values(AfcRow{"slope_top", 4 - 1.0f / 8192, 0, true},
                                           AfcRow{"slope_past_top", 4, 0, false},
                                           AfcRow{"slope_bottom", -4, 0, true},
                                           AfcRow{"slope_past_bottom", -4 - 1.0f / 8192, 0, false},
                                           AfcRow{"coefficient_top", 0, 16 - 1.0f / 2048, true},
                                           AfcRow{"coefficient_past_top", 0, 16, false},
                                           AfcRow{"coefficient_bottom", 0, -16, true},
                                           AfcRow{"coefficient_past_bottom", 0, -16 - 1.0f / 2048, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The local-mode ramp of the base level, 1023 x base - 512, is a signed word.
struct RampRow {
  const char* name;
  float base;
  bool fits;
  WORD word = 0;
};

class BaseRampLimits : public Rp258Test, public ::testing::WithParamInterface<RampRow> {};

TEST_P(BaseRampLimits, EndsGoOutAndOneBeyondIsRefused) {
  const RampRow& row = GetParam();
  U_PHONE_DATA& p = data();
  p.phone_mode = kLocalMode;
  p.operation_mode = kBurst;
  p.tx_power_level = kBaseLevel;
  p.tx_power[kBaseLevel] = row.base;
  phone_.dsp[0x7F1C] = 0x1234;
  forget();
  if (!row.fits) {
    EXPECT_EQ(w_tune_power_level_send(p), 52);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(phone_.dsp[0x7F1C], 0x1234);
    return;
  }
  ASSERT_EQ(w_tune_power_level_send(p), 0);
  EXPECT_EQ(phone_.dsp[0x7F1C], row.word);
  EXPECT_EQ(phone_.dsp[0x7F1C + 31], row.word);
}

INSTANTIATE_TEST_SUITE_P(Rp258, BaseRampLimits,
                         ::testing::Values(RampRow{"top", 32.53f, true, 0x7FFE},         // 33278.2 - 512
                                           RampRow{"past_top", 32.535f, false},          // 33283 - 512
                                           RampRow{"bottom", -31.5f, true, 0x8020},      // -32224.5 - 512
                                           RampRow{"past_bottom", -31.535f, false}),     // -32260 - 512
                         [](const auto& info) { return std::string(info.param.name); });

// The AFC calculation adds the interpolated step to the AFC word, a signed
// word: at 0 degrees the step on the lower band is -108, at -20 degrees +4.
struct AfcValueRow {
  const char* name;
  signed char temperature;
  short value;
  bool fits;
  short sent = 0;
};

class AfcValueLimits : public Rp258Test, public ::testing::WithParamInterface<AfcValueRow> {};

TEST_P(AfcValueLimits, NewValueAtTheEndsGoesOutAndOneBeyondIsRefused) {
  const AfcValueRow& row = GetParam();
  U_PHONE_DATA& p = data();
  p.operation_mode = p.active_unit = kContinuous;
  p.temperature = row.temperature;
  p.afc_working_coefficients[0] = 0.1f;
  p.afc_working_coefficients[1] = 0.2f;
  p.afc_working_coefficients[2] = 0.3f;
  p.afc_value = static_cast<WORD>(row.value);
  forget();
  if (!row.fits) {
    EXPECT_EQ(w_tune_afc_calculate(p), 101);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(p.afc_value, static_cast<WORD>(row.value));
    return;
  }
  ASSERT_EQ(w_tune_afc_calculate(p), 0);
  EXPECT_EQ(phone_.afc_word(), row.sent);
  EXPECT_EQ(static_cast<short>(p.afc_value), row.sent);
}

INSTANTIATE_TEST_SUITE_P(Rp258, AfcValueLimits,
                         ::testing::Values(AfcValueRow{"bottom", 0, -32660, true, -32768},
                                           AfcValueRow{"past_bottom", 0, -32661, false},
                                           AfcValueRow{"top", -20, 32763, true, 32767},
                                           AfcValueRow{"past_top", -20, 32764, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the KP270 engine --------------------------------------------------------

// One member of the engine set past what its word or byte holds.
struct EngineRow {
  const char* name;
  std::function<void(C_270MSG&)> set;
  bool fits;
};

void ordinary(C_270MSG& e) {
  for (int k = 0; k < 16; ++k) e.m_afTxPower[k] = 0.75f - 0.03125f * k;
  e.m_fAfcSlope = 0.125f;
  for (float& c : e.m_afAfcCoefficient) c = 0.5f;
  e.m_fRssiOffset = 1;
  e.m_fNifGainCorrection = 1;
  for (float& t : e.m_afRssiTerm) t = 0.5f;
}

class Kp270BlockLimits : public Kp270Test, public ::testing::WithParamInterface<EngineRow> {};

TEST_P(Kp270BlockLimits, BlockAtItsEndsGoesOutAndOneBeyondIsRefused) {
  const EngineRow& row = GetParam();
  C_270PCI e;
  ordinary(e);
  row.set(e);
  forget();
  if (!row.fits) {
    EXPECT_EQ(e.PCICSENDDSPPARAMETERS(data()), 52);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(phone_.dsp_block.empty());
    return;
  }
  ASSERT_EQ(e.PCICSENDDSPPARAMETERS(data()), 0);
  // What the phone was sent is what the engine builds, and it reads back
  // into the same block.
  BYTE block[C_270MSG::kBlockSize];
  e.BUILDBLOCK(data().parameter_byte, block);
  ASSERT_EQ(phone_.dsp_block.size(), 1u + sizeof block);
  EXPECT_EQ(hex({phone_.dsp_block.begin() + 1, phone_.dsp_block.end()}), hex({block, block + sizeof block}));
  std::copy(std::begin(block), std::end(block), phone_.eeprom[9].begin());
  C_270PCI back;
  ASSERT_EQ(back.PCISENDDSPPARAMETERSASKING(data()), 0);
  BYTE again[C_270MSG::kBlockSize];
  back.BUILDBLOCK(data().parameter_byte, again);
  EXPECT_EQ(hex({again, again + sizeof again}), hex({block, block + sizeof block}));
}

INSTANTIATE_TEST_SUITE_P(
    Kp270, Kp270BlockLimits,
    ::testing::Values(
        EngineRow{"entry_top", [](auto& e) { e.m_afTxPower[3] = 4 - 1.0f / 16384; }, true},
        EngineRow{"entry_past_top", [](auto& e) { e.m_afTxPower[3] = 4; }, false},
        EngineRow{"entry_below_zero", [](auto& e) { e.m_afTxPower[3] = -1.0f / 16384; }, false},
        // The slope and the coefficients read back unsigned: a word's
        // sixteen bits hold from -32768 to 65535.
        EngineRow{"slope_top", [](auto& e) { e.m_fAfcSlope = 8 - 1.0f / 8192; }, true},
        EngineRow{"slope_past_top", [](auto& e) { e.m_fAfcSlope = 8; }, false},
        EngineRow{"slope_bottom", [](auto& e) { e.m_fAfcSlope = -4; }, true},
        EngineRow{"slope_past_bottom", [](auto& e) { e.m_fAfcSlope = -4 - 1.0f / 8192; }, false},
        EngineRow{"coefficient_top", [](auto& e) { e.m_afAfcCoefficient[2] = 32 - 1.0f / 2048; }, true},
        EngineRow{"coefficient_past_top", [](auto& e) { e.m_afAfcCoefficient[2] = 32; }, false},
        EngineRow{"coefficient_bottom", [](auto& e) { e.m_afAfcCoefficient[0] = -16; }, true},
        EngineRow{"coefficient_past_bottom", [](auto& e) { e.m_afAfcCoefficient[0] = -16 - 1.0f / 2048; }, false},
        EngineRow{"offset_top", [](auto& e) { e.m_fRssiOffset = 512 - 1.0f / 64; }, true},
        EngineRow{"offset_past_top", [](auto& e) { e.m_fRssiOffset = 512; }, false},
        EngineRow{"offset_bottom", [](auto& e) { e.m_fRssiOffset = -512; }, true},
        EngineRow{"offset_past_bottom", [](auto& e) { e.m_fRssiOffset = -512 - 1.0f / 64; }, false},
        EngineRow{"nif_top", [](auto& e) { e.m_fNifGainCorrection = 4 - 1.0f / 32; }, true},
        EngineRow{"nif_past_top", [](auto& e) { e.m_fNifGainCorrection = 4; }, false},
        EngineRow{"term_bottom", [](auto& e) { e.m_afRssiTerm[14] = -4; }, true},
        EngineRow{"term_past_bottom", [](auto& e) { e.m_afRssiTerm[14] = -4 - 1.0f / 32; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The table of EEPROM item 0 and the signal processor's coefficient words:
// an entry at the top stores and reads back; one beyond is refused by both,
// with the table and the phone as they were.
struct TableRow {
  const char* name;
  int entry;
  float value;
  bool fits;
  WORD word = 0;
};

class Kp270TableLimits : public Kp270Test, public ::testing::WithParamInterface<TableRow> {};

TEST_P(Kp270TableLimits, TableAtItsEndsStoresAndOneBeyondIsRefused) {
  const TableRow& row = GetParam();
  C_270PCI e;
  ordinary(e);
  e.m_afTxPower[row.entry] = row.value;
  phone_.eeprom[0] = std::vector<BYTE>(32, 0xA5);
  phone_.dsp[0x072C + row.entry] = 0x1234;
  data().phone_mode = kNormalMode;
  forget();
  if (!row.fits) {
    EXPECT_EQ(e.PCICSENDTXTBLTOEEPROM(data()), 52);
    EXPECT_EQ(e.PCICSENDTXPOWERLEVEL(data()), 52);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(phone_.eeprom[0], std::vector<BYTE>(32, 0xA5));
    EXPECT_EQ(phone_.dsp[0x072C + row.entry], 0x1234);
    EXPECT_EQ(e.m_afTxPower[row.entry], row.value);
    return;
  }
  ASSERT_EQ(e.PCICSENDTXTBLTOEEPROM(data()), 0);
  ASSERT_EQ(e.PCICSENDTXPOWERLEVEL(data()), 0);
  EXPECT_EQ(word_at(phone_.eeprom[0], 2 * row.entry), row.word);
  EXPECT_EQ(phone_.dsp[0x072C + row.entry], row.word);
  C_270PCI back;
  ASSERT_EQ(back.PCICSENDTXTBLASKING(data()), 0);
  EXPECT_FLOAT_EQ(back.m_afTxPower[row.entry], row.word / 16384.0f);
}

INSTANTIATE_TEST_SUITE_P(Kp270, Kp270TableLimits,
                         ::testing::Values(TableRow{"top", 0, 4 - 1.0f / 16384, true, 0xFFFF},
                                           TableRow{"past_top", 0, 4, false},
                                           TableRow{"zero", 15, 0, true, 0},
                                           TableRow{"below_zero", 15, -1.0f / 16384, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Items 3 and 4 refuse what their words and bytes cannot hold and keep what
// they held; at the ends they store.
struct ItemRow {
  const char* name;
  int item;
  std::function<void(C_270MSG&)> set;
  bool fits;
};

class Kp270ItemLimits : public Kp270Test, public ::testing::WithParamInterface<ItemRow> {};

TEST_P(Kp270ItemLimits, ItemsAtTheirEndsStoreAndOneBeyondIsRefused) {
  const ItemRow& row = GetParam();
  C_270PCI e;
  ordinary(e);
  row.set(e);
  const std::vector<BYTE> before(phone_.eeprom[row.item].size(), 0xA5);
  phone_.eeprom[row.item] = before;
  forget();
  const WORD r = row.item == 3 ? e.PCICSENDRSSITOEEPROM(data()) : e.PCICSENDAFCDIAGRAMTOEEPROM();
  if (!row.fits) {
    EXPECT_EQ(r, 52);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(phone_.eeprom[row.item], before);
    return;
  }
  ASSERT_EQ(r, 0);
  const std::vector<BYTE>& b = phone_.eeprom[row.item];
  if (row.item == 3) {
    EXPECT_FLOAT_EQ(short(word_at(b, 0)) / 64.0f, e.m_fRssiOffset);
    for (int n = 0; n < 15; ++n) EXPECT_FLOAT_EQ(static_cast<signed char>(b[2 + n]) / 32.0f, e.m_afRssiTerm[n]) << n;
  } else {
    EXPECT_EQ(word_at(b, 0), WORD(int(std::trunc(8192.0 * e.m_fAfcSlope))));
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(word_at(b, 2 + 2 * k), WORD(int(std::trunc(2048.0 * e.m_afAfcCoefficient[k])))) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kp270, Kp270ItemLimits,
    ::testing::Values(
        ItemRow{"offset_top", 3, [](auto& e) { e.m_fRssiOffset = 512 - 1.0f / 64; }, true},
        ItemRow{"offset_past_top", 3, [](auto& e) { e.m_fRssiOffset = 512; }, false},
        ItemRow{"offset_bottom", 3, [](auto& e) { e.m_fRssiOffset = -512; }, true},
        ItemRow{"offset_past_bottom", 3, [](auto& e) { e.m_fRssiOffset = -512 - 1.0f / 64; }, false},
        ItemRow{"term_top", 3, [](auto& e) { e.m_afRssiTerm[0] = 4 - 1.0f / 32; }, true},
        ItemRow{"term_past_top", 3, [](auto& e) { e.m_afRssiTerm[0] = 4; }, false},
        ItemRow{"term_bottom", 3, [](auto& e) { e.m_afRssiTerm[7] = -4; }, true},
        ItemRow{"term_past_bottom", 3, [](auto& e) { e.m_afRssiTerm[7] = -4 - 1.0f / 32; }, false},
        ItemRow{"slope_bottom", 4, [](auto& e) { e.m_fAfcSlope = -4; }, true},
        ItemRow{"slope_past_bottom", 4, [](auto& e) { e.m_fAfcSlope = -4 - 1.0f / 8192; }, false},
        ItemRow{"slope_past_top", 4, [](auto& e) { e.m_fAfcSlope = 8; }, false},
        ItemRow{"coefficient_top", 4, [](auto& e) { e.m_afAfcCoefficient[1] = 32 - 1.0f / 2048; }, true},
        ItemRow{"coefficient_past_top", 4, [](auto& e) { e.m_afAfcCoefficient[1] = 32; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A power step on a table one of whose other entries cannot be coded is
// refused and the stepped entry keeps its value.
TEST_F(Kp270Test, StepOnAnUncodableTableKeepsTheEntry) {
  C_270PCI e;
  ordinary(e);
  e.m_afTxPower[0] = 4;
  data().phone_mode = kNormalMode;
  data().tx_power_level = 7;
  forget();
  EXPECT_EQ(e.PCITTXPOWERTUNINGVALUECHANGE(data(), 293 + 3 * 5, +1), 52);
  EXPECT_TRUE(sent().empty());
  EXPECT_FLOAT_EQ(e.m_afTxPower[5], 0.75f - 0.03125f * 5);
  EXPECT_EQ(data().tx_power_level, 7);
}

}  // namespace
}  // namespace rp258_test
