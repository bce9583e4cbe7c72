// TX power level tuning against the simulated phone: values kept and sent,
// the factor check, the base level search, the reads at start and the
// block written at save, read back from the phone's memory.
#include "proc/pci_proc.h"
#include "tune_fixture.h"

#include <cmath>

namespace {

constexpr WORD kLevel0 = PCI_TVAL_POWER_LEVEL_0;
// The ids of neighbouring levels are four apart, so level 3 is at kLevel0 + 12 and an id between
// two levels belongs to none. The base and level 21 are addressed by their own constants.
constexpr WORD level_id(int n) { return WORD(kLevel0 + 4 * n); }

// There is no SetUp here: the phone type changes what is sent and stored, so each test starts its
// own. Entries 0 to 19 of levels() are the power levels, entry 20 is the base and entry 21 the
// extra level 21.
class TxPowerTest : public TuneTest {
 protected:
  // The last power factor request: factor and base DAC.
  std::pair<int, int> factor() {
    const Bytes q = request(121);
    EXPECT_EQ(q.size(), 5u);
    // A wrong size fails the test above, and this return keeps the indexing below inside the data;
    // -1 matches no real factor.
    if (q.size() < 5) return {-1, -1};
    return {q[1] << 8 | q[2], q[3] << 8 | q[4]};
  }
  // Strictly falling, as a save demands: from 0.9 at level 0 to 0.14 at level 19.
  void falling(float from = 0.9f) {
    for (int i = 0; i < 20; ++i) levels()[i] = from - 0.04f * i;
  }
  // Rounds an expected value to the float precision in which the record holds it.
  static float f32(double v) { return float(v); }
};

// A value outside 0.001 to 1.0 is limited and the call still succeeds, so a caller sees the cut
// only by loading the value again.
TEST_F(TxPowerTest, StoreAndLoadKeepTheValueBetweenTheLimits) {
  start(8);
  struct Row {
    WORD id;
    double value;
    WORD result;
    float kept;
    int level;
  } rows[] = {
      {level_id(3), 1.5, 0, 1.0f, 3},     {level_id(3), 0.0, 0, 0.001f, 3},
      {level_id(3), -3, 0, 0.001f, 3},    {level_id(3), 0.25, 0, 0.25f, 3},
      {PCI_TVAL_POWER_LEVEL_BASE, 0.2, 0, 0.2f, 20},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pcit_power_level_value_store(row.id, row.value), row.result);
    EXPECT_FLOAT_EQ(levels()[row.level], row.kept);
    double v = -1;
    EXPECT_EQ(pcit_power_level_value_load(row.id, &v), 0);
    EXPECT_FLOAT_EQ(float(v), row.kept);
  }
  double v;
  // Level 21 has an id, yet load and store refuse it; only the change in the next test reaches it.
  for (WORD id : {WORD(PCI_TVAL_POWER_LEVEL_21), WORD(kLevel0 + 1), WORD(4340), WORD(4252)}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(pcit_power_level_value_load(id, &v), 16);
    EXPECT_EQ(text(), "pcit_power_level_value_load: 'default:'");
    EXPECT_EQ(pcit_power_level_value_store(id, 0.5), 16);
    EXPECT_EQ(text(), "pcit_power_level_value_store: 'default:'");
  }
  EXPECT_TRUE(phone.requests().empty());
}

// A step multiplies or divides the value by 1.0073, so three steps up from 0.5 give about 0.5110.
// The flag is set when the result had to be held at 0.001 or 1.0. The change also makes the level
// the current one and sends its factor at once.
TEST_F(TxPowerTest, ChangeStepsTheValueAndTransmitsTheLevel) {
  start(8);
  struct Row {
    const char* name;
    WORD id;
    int level;
    float from;
    short step;
    float to;
    BYTE flag;
  } rows[] = {
      {"up_3", level_id(5), 5, 0.5f, 3, f32(0.5 * 1.0073 * 1.0073 * 1.0073), 0},
      {"down_2", level_id(5), 5, 0.5f, -2, f32(0.5 / 1.0073 / 1.0073), 0},
      {"floor", level_id(5), 5, 0.001f, -2, 0.001f, 1},
      {"ceiling", level_id(7), 7, 0.999f, 5, 1.0f, 1},
      {"level_21", PCI_TVAL_POWER_LEVEL_21, 21, 0.3f, 1, f32(0.3 * 1.0073), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    levels()[row.level] = row.from;
    // Type 8 sends the ramp above the base, so with a base of 0 the factor is simply the value
    // times 16383.
    levels()[20] = 0.0f;
    BYTE flag = 9;
    EXPECT_EQ(pcit_power_level_value_change(row.id, row.step, &flag), 0) << text();
    EXPECT_NEAR(levels()[row.level], row.to, 1e-7);
    EXPECT_EQ(flag, row.flag);
    EXPECT_EQ(rec().tx_power_level, row.level);
    EXPECT_EQ(factor().first, int(double(row.to) * 16383));
  }
  BYTE flag;
  EXPECT_EQ(pcit_power_level_value_change(4257, 1, &flag), 16);
  EXPECT_EQ(text(), "pcit_power_level_value_change: 'Power level not found!'");
  EXPECT_EQ(pcit_power_level_value_set(4257, 0.5), 16);
  EXPECT_EQ(text(), "pcit_power_level_value_set: 'Power level not found!'");
}

// Type 8 sends the level less the base: (0.6 - 0.15) * 16383 = 7372. Types 9 and 12 send the level
// as it is: 0.9 * 16383 = 14744. The base DAC is the base times 1023, cut to a whole number, so
// 0.15 gives 153. Full ramp together with full base is refused.
TEST_F(TxPowerTest, FactorAndBaseDacOfEachPhoneType) {
  struct Row {
    const char* name;
    BYTE type;
    int level;
    float value, base;
    WORD result;
    int factor, base_dac;  // -1: nothing sent
    int dsp_value;         // the word 12 control sent before (-1: none)
  } rows[] = {
      {"gsm_ramp_over_base", 8, 6, 0.6f, 0.15f, 0, 7372, 153, -1},
      {"gsm_base_level", 8, 20, 0.15f, 0.15f, 0, 0, 153, -1},
      {"1800_relative", 9, 10, 0.9f, 0.5f, 0, 14744, 511, 2},
      {"1800_just_below_full_scale", 9, 10, 0.9f, 0.99f, 0, 14744, 1012, 2},
      {"1800_low_level", 9, 5, 0.9f, 0.5f, 0, 14744, 511, 0},
      {"1900_over_full_scale", 12, 10, 1.0f, 1.0f, 18, -1, -1, -1},
      // the ramp is unsigned: a level at the base has none, and one below
      // it none either rather than a wrapped ramp near full scale
      {"gsm_level_at_base", 8, 6, 0.2f, 0.2f, 0, 0, 204, -1},
      {"gsm_level_just_over_base", 8, 6, 0.2002f, 0.2f, 0, 3, 204, -1},
      {"gsm_level_below_base", 8, 6, 0.1f, 0.2f, 0, 0, 204, -1},
      {"1800_full_ramp", 9, 10, 1.0f, 0.0f, 0, 16383, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs the layer started for its own type, so the layer is shut down at the end of
    // the row.
    start(row.type);
    levels()[row.level] = row.value;
    levels()[20] = row.base;
    rec().tx_power_level = WORD(row.level);
    EXPECT_EQ(pcic_tx_power_factor_write(), row.result) << text();
    if (row.factor < 0) {
      // The sum is checked before anything goes out, so not even the word 12 control is sent.
      EXPECT_TRUE(phone.requests().empty());
      EXPECT_EQ(text(), "pcic_tx_power_factor_write: 'power_factor/MAC_PCI_MAX_RAMP+base>1023!'");
    } else {
      EXPECT_EQ(factor(), std::make_pair(row.factor, row.base_dac));
    }
    if (row.dsp_value >= 0) {
      // The word 12 control must come before the factor. Its bit 2 follows the level: set for
      // level 10, clear for level 5.
      EXPECT_EQ(commands().front(), 3);
      const WORD word12 = phone.st.dsp[std::make_pair(BYTE(2), WORD(12))];
      EXPECT_EQ(word12 & 2, row.dsp_value);
    }
    pci_destructor();
  }
}

// The block has 20 level words in units of 1 / 16384 and a base word in units of 1 / 1023. Type 8
// adds the base to each level: word 7936 is 0.4844, and with base 102 / 1023 level 1 becomes about
// 0.5841. Type 9 takes the words as they are and also reads the coefficient word from block 260.
TEST_F(TxPowerTest, StartReadsTheLevelBlockFromThePhone) {
  struct Row {
    const char* name;
    BYTE type;
    WORD code;
    BYTE mode;
    WORD result;
    std::string text;
    int level;  // tx_power_level afterwards
  } rows[] = {
      {"gsm_mode_1", 8, PCI_READ_PHONE, 1, 0, "", 15},
      {"gsm_mode_3", 8, PCI_READ_PHONE_MODE3, 3, 0, "", 15},
      {"gsm_extended_range", 8, PCI_READ_PHONE, 1, 0, "", 19},
      {"1800_with_coefficient", 9, PCI_READ_PHONE, 1, 0, "", 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // With power range 1 the tuning starts at level 19 instead of 15.
    start(row.type, std::string(row.name) == "gsm_extended_range" ? 1 : 0);
    Bytes b;
    for (int i = 0; i < 20; ++i) {
      const int w = 8192 - 256 * i;
      b.push_back(BYTE(w >> 8));
      b.push_back(BYTE(w));
    }
    b.push_back(0);
    b.push_back(102);  // base 102 / 1023
    // Only the mode of the row gets the block, so a read from the wrong mode finds no data.
    phone.st.blocks[{row.mode, 273}] = b;
    phone.st.blocks[{1, 260}] = {0xAB, 0xCD};
    EXPECT_EQ(pcit_power_level_tuning_start(row.code), row.result) << text();
    const float base = float(102 / 1023.0);
    if (row.type == 8) {  // 9: the search follows
      EXPECT_FLOAT_EQ(levels()[20], base);
    }
    const float add = row.type == 8 ? base : 0.0f;
    EXPECT_FLOAT_EQ(levels()[1], float((8192 - 256) / 16384.0) + add);
    EXPECT_EQ(rec().tx_power_level, row.level);
    EXPECT_EQ(rec().operation_mode, PCI_PULSED_TX);
    EXPECT_EQ(rec().tuning.coefficient_word, row.type == 9 ? 0xABCD : 0);
    EXPECT_EQ(request(120).at(3), row.level);  // transmitter control at the level
    pci_destructor();
  }
}

// The default start succeeds but leaves a text behind, so the result and not the text tells
// whether it worked. An unknown code, silence and an empty answer each end the start with an
// error.
TEST_F(TxPowerTest, StartFailures) {
  start(8);
  const float level3 = levels()[3];
  EXPECT_EQ(pcit_power_level_tuning_start(PCI_DEFAULT), 0);
  EXPECT_EQ(text(), "pcit_power_level_tuning_start: 'pci_default:'");
  EXPECT_EQ(count_of(212), 0);

  EXPECT_EQ(pcit_power_level_tuning_start(3705), 18);
  EXPECT_EQ(text(), "pcit_power_level_tuning_start: 'default:'");

  // Cleared so that the count of command 120 below covers this start alone.
  phone.clear_requests();
  phone.stay_silent(0x40, 212);
  EXPECT_EQ(pcit_power_level_tuning_start(PCI_READ_PHONE), 129);
  EXPECT_FLOAT_EQ(levels()[3], level3);
  EXPECT_EQ(count_of(120), 0);  // not started: no transmitter control

  phone.clear_faults();
  phone.st.blocks.erase({1, 273});  // the phone answers with no data
  EXPECT_EQ(pcit_power_level_tuning_start(PCI_READ_PHONE), 18);
  EXPECT_EQ(text(), "pcic_mem_read: 'len > 0 && len_res == 0'");
}

// The 1800/1900 phones look for the base DAC where the power amplifier
// starts (A/D channel 1 reads 100 or more from the threshold on).
struct SearchRow {
  const char* name;
  WORD threshold;
  double x;  // where the search ends
};
// One test per row, each with a freshly started phone, because the search leaves its result in the
// record and the phone.
class BaseSearchTest : public TxPowerTest, public ::testing::WithParamInterface<SearchRow> {};

TEST_P(BaseSearchTest, FindsTheThreshold) {
  const SearchRow& row = GetParam();
  start(9);
  phone.st.base_threshold = row.threshold;
  EXPECT_EQ(pcit_power_level_tuning_start(PCI_DEFAULT), 0) << text();
  // An amplifier that is always on ends the search at 1, and 1 - 2 would be negative; the lower
  // limit of 0.001 takes over.
  EXPECT_FLOAT_EQ(levels()[20], std::max(0.001f, float((row.x - 2) / 1023)));
  // Seven probes whatever the threshold, each a factor sent (121) and an A/D reading (104), so the
  // search ends even if the threshold is never reached.
  EXPECT_EQ(count_of(121), 7);
  EXPECT_EQ(count_of(104), 7);
  const Bytes mask = request(3);
  EXPECT_EQ(mask, Bytes({3, 2, 0, 12, 0xFF, 0xFD, 0, 0}));  // level 20's control, last
  // After the transmitter control (with its own word 12 control): 0xFFFE / 4.
  const std::vector<int> sent = commands();
  // The level's own word 12 control and the transmitter control go first, then the word 12 control
  // of the search.
  EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + 3), std::vector<int>({3, 120, 3}));
  EXPECT_EQ(phone.requests()[2].data, Bytes({3, 2, 0, 12, 0xFF, 0xFE, 0, 4}));
  EXPECT_EQ(rec().tx_power_level, 20);
}

// The last argument names each test after its row, so the row names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, BaseSearchTest,
    ::testing::Values(SearchRow{"threshold_150", 150, 151}, SearchRow{"threshold_160", 160, 161},
                      SearchRow{"threshold_200", 200, 199}, SearchRow{"threshold_100", 100, 99},
                      // saturated: the amplifier always on, the base stays above 0
                      SearchRow{"always_on", 0, 1},
                      // saturated: never reached, the base at the search's top
                      SearchRow{"never_on", 600, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TxPowerTest, BaseSearchFailures) {
  start(12);
  // The transmitter control's word 12 control passes, the search's does not.
  phone.answer_wrongly(0x40, 3, -1, [](Bytes&) {}, 1);
  phone.stay_silent(0x40, 3, -1, 1);
  EXPECT_EQ(pcit_power_level_tuning_start(PCI_DEFAULT), 129);
  EXPECT_EQ(text(), "base level tuning failed");
  // The search gave up before its first probe. The result keeps the cause, 129 for no answer,
  // while the text names the failed search.
  EXPECT_EQ(count_of(104), 0);

  phone.clear_faults();
  phone.stay_silent(0x40, 104);
  EXPECT_EQ(pcit_power_level_tuning_start(PCI_DEFAULT), 129);
  // One reading without an answer ends the search; it is not tried again.
  EXPECT_EQ(count_of(104), 1);
}

// Type 8 stores each level less the base: level 5 is (0.7 - 0.1) * 16384 = 9830, and the base word
// is 0.1 * 1023 = 102. The write goes out before the receiver control of the exit.
TEST_F(TxPowerTest, SaveWritesTheBlockTheStartReadsBack) {
  start(8);
  phone.st.blocks.erase({1, 273});
  ASSERT_EQ(pcit_power_level_tuning_start(PCI_DEFAULT), 0);
  falling();
  levels()[20] = 0.1f;
  ASSERT_EQ(pcit_power_level_value_set(level_id(15), 0.3), 0);
  // Drops what the start and the value set sent, so that the commands below are those of the end
  // alone.
  phone.clear_requests();
  EXPECT_EQ(pcit_power_level_tuning_end(PCI_SAVE_EXIT), 0) << text();
  const Bytes& b = block(1, 273);
  ASSERT_EQ(b.size(), 42u);
  // Computed in double from the float values, because the product is truncated and another
  // rounding could move the word by one.
  EXPECT_EQ(be_at(b, 5), int((double(0.9f - 0.04f * 5) - double(0.1f)) * 16384));
  EXPECT_EQ(be_at(b, 15), int((double(0.3f) - double(0.1f)) * 16384));
  EXPECT_EQ(be_at(b, 0), be_at(b, 5));  // the ends filled from levels 5 and 15
  EXPECT_EQ(be_at(b, 19), be_at(b, 15));
  EXPECT_EQ(be_at(b, 20), int(double(0.1f) * 1023));
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_RX);
  EXPECT_EQ(commands(), std::vector<int>({213, 119}));

  // What was saved comes back as the same levels.
  float saved[21];
  // Copied after the save, which has also filled the end levels in the record.
  std::copy(levels(), levels() + 21, saved);
  // Cleared so that the levels compared below can only have come from the block.
  for (int i = 0; i < 21; ++i) levels()[i] = 0;
  ASSERT_EQ(pcic_power_levels_read(1), 0);
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(levels()[i], saved[i], 1.0 / 1023) << i;
}

// Type 9 stores a level without taking off the base, 0.8 * 16384 = 13107, so the levels under the
// base of 0.2 are no error here as they would be for type 8. The coefficient word goes out twice,
// in word 18 of the level block and in block 260.
TEST_F(TxPowerTest, SaveOfAn1800PhoneCarriesTheCoefficientWord) {
  start(9);
  for (int i = 0; i < 20; ++i) levels()[i] = 0.8f - 0.04f * i;
  levels()[20] = 0.2f;
  rec().tuning.coefficient_word = 0x2468;
  rec().operation_mode = PCI_PULSED_TX;
  EXPECT_EQ(pcit_power_level_tuning_end(PCI_SAVE), 0) << text();
  const Bytes& b = block(1, 273);
  ASSERT_EQ(b.size(), 42u);
  EXPECT_EQ(be_at(b, 0), int(double(0.8f) * 16384));
  EXPECT_EQ(be_at(b, 18), 0x2468);
  EXPECT_EQ(block(1, 260), words({0x2468}));
  // Both blocks are written before the word 12 control.
  EXPECT_EQ(commands(), std::vector<int>({213, 213, 3}));
  EXPECT_EQ(request(3), Bytes({3, 2, 0, 12, 0xFF, 0xFB, 0, 1}));
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_TX);  // a save alone leaves the mode
}

// Equal neighbours already count as out of order. In the second row the levels fall below the base
// of 0.3 from level 11 on (0.5 - 0.22 = 0.28), which would make the stored ramp negative. The fit
// needs three different values, so levels 5 and 11 must not be equal.
TEST_F(TxPowerTest, EndFailuresWriteNothing) {
  struct Row {
    const char* name;
    WORD code;
    std::function<void(float*, sim::Kp31xPhone&)> setup;
    WORD result;
    std::string text;
  } rows[] = {
      {"out_of_order", PCI_SAVE,
       [](float* lv, sim::Kp31xPhone&) { lv[9] = lv[10]; }, 18, ""},
      {"ramp_below_the_base", PCI_SAVE_EXIT,
       [](float* lv, sim::Kp31xPhone&) {
         for (int i = 0; i < 20; ++i) lv[i] = 0.5f - 0.02f * i;
         lv[20] = 0.3f;
       },
       18, "pcic_power_levels_write: 'power level word out of range!'"},
      {"fit_fails", PCI_PREPARE_SAVE_EXIT,
       [](float* lv, sim::Kp31xPhone&) {
         lv[5] = 0.3f;
         lv[11] = 0.3f;
       },
       128, "pcic_tx_pwr_tuning_calculation: 'y1 == y2 || y2 == y3 || y3 == y1'"},
      {"no_answer_to_the_write", PCI_SAVE,
       [](float*, sim::Kp31xPhone& p) { p.stay_silent(0x40, 213); }, 129, ""},
      {"write_refused", PCI_SAVE_EXIT,
       [](float*, sim::Kp31xPhone& p) {
         p.answer_wrongly(0x40, 213, -1, [](Bytes& d) { d[6] = 0; });
       },
       198, "pcic_mem_write: 'data_length_res == 0'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    start(8);
    falling();
    levels()[20] = 0.05f;
    phone.st.blocks.erase({1, 273});
    // Runs after the good values are in place, so each row spoils just one thing.
    row.setup(levels(), phone);
    pci_last_error_set(0, "");
    EXPECT_EQ(pcit_power_level_tuning_end(row.code), row.result);
    // An empty text here means that the text is not checked, not that none is expected.
    if (!row.text.empty()) {
      EXPECT_EQ(text(), row.text);
    }
    // In the refused row only the answer is altered, so the phone may have taken the block and its
    // memory is not checked.
    if (row.result != 198) {
      EXPECT_TRUE(phone.st.blocks.find({1, 273}) == phone.st.blocks.end());
    }
    EXPECT_EQ(count_of(119), 0);  // the exit step did not run
    pci_destructor();
    // The faults belong to the phone, which outlives the layer, and would otherwise reach the next
    // row.
    phone.clear_faults();
  }
}

// An unknown end code succeeds here, whereas the I/Q and AFC tunings return 18 for it. On type 12
// even such a code sends the word 12 control.
TEST_F(TxPowerTest, ExitAndOtherCodes) {
  start(8);
  EXPECT_EQ(pcit_power_level_tuning_end(PCI_EXIT), 0);
  EXPECT_EQ(commands(), std::vector<int>({119}));
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_RX);
  phone.clear_requests();
  EXPECT_EQ(pcit_power_level_tuning_end(3806), 0);
  EXPECT_TRUE(phone.requests().empty());

  pci_destructor();
  start(12);
  EXPECT_EQ(pcit_power_level_tuning_end(3806), 0);  // only the word 12 control
  EXPECT_EQ(commands(), std::vector<int>({3}));
}

// Levels 5, 11 and 15 are tuned and the levels between them come from a fit through these three.
// Level 8 is expected at 0.34336, stored as (0.34336 - 0.05) * 16384 = 4806.
TEST_F(TxPowerTest, PrepareOfAGsmPhoneComputesAndSavesTheFit) {
  start(8);
  phone.st.blocks.erase({1, 273});
  ASSERT_EQ(pcit_power_level_tuning_start(PCI_DEFAULT), 0);
  ASSERT_EQ(pcit_power_level_value_set(level_id(5), 0.6), 0);
  ASSERT_EQ(pcit_power_level_value_set(level_id(11), 0.2), 0);
  ASSERT_EQ(pcit_power_level_value_set(level_id(15), 0.1), 0);
  ASSERT_EQ(pcit_power_level_value_set(PCI_TVAL_POWER_LEVEL_BASE, 0.05), 0);
  EXPECT_EQ(pcit_power_level_tuning_end(PCI_PREPARE_SAVE_EXIT), 0) << text();
  const Bytes& b = block(1, 273);
  ASSERT_EQ(b.size(), 42u);
  EXPECT_EQ(be_at(b, 8), int((double(0.3433635533f) - double(0.05f)) * 16384));
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_RX);
}

// The two amplifier ranges, levels 0 to 7 and 8 to 15, are each tuned at their ends only, and the
// prepare step computes the levels between. The values then go through the phone's memory and back
// into the record at the second start.
TEST_F(TxPowerTest, An1800PhoneFromStartToSavedBlockThroughTheDispatchers) {
  start(9);
  phone.st.base_threshold = 160;
  ASSERT_EQ(pci_proc_start(PCI_TUNE_TX_POWER, PCI_DEFAULT), 0) << text();
  EXPECT_FLOAT_EQ(levels()[20], float(159 / 1023.0));  // the base the search found
  // The technician tunes levels 0, 7, 8 and 15 against the power meter.
  const struct { int level; double value; } tuned[] = {
      {0, 10142 / 16384.0}, {7, 1688 / 16384.0}, {8, 4113 / 16384.0}, {15, 459 / 16384.0}};
  for (const auto& t : tuned) ASSERT_EQ(pci_tuning_value_set(level_id(t.level), t.value, PCI_BOTH), 0);
  BYTE flag;
  // One step up and one down cancel out, so level 15 keeps its value apart from rounding, while
  // both are sent to the phone.
  ASSERT_EQ(pci_tuning_value_change(level_id(15), 1, &flag), 0);
  ASSERT_EQ(pci_tuning_value_change(level_id(15), -1, &flag), 0);
  EXPECT_EQ(phone.st.base_dac, 159);
  // The first coefficient is the word that must turn up in word 18 of the level block and in block
  // 260.
  const double coefficients[5] = {0x0321, 30, 16, 14, 0};
  ASSERT_EQ(pci_tuning_coefficients_set(PCI_COEFFICIENTS_5, 5, coefficients), 0);
  ASSERT_EQ(pci_proc_end(PCI_TUNE_TX_POWER, PCI_PREPARE_SAVE_EXIT), 0) << text();

  const Bytes& b = block(1, 273);
  ASSERT_EQ(b.size(), 42u);
  EXPECT_EQ(be_at(b, 20), 159);
  EXPECT_EQ(be_at(b, 18), 0x0321);
  EXPECT_EQ(block(1, 260), words({0x0321}));
  for (int n = 0; n < 15; ++n) {  // each amplifier range falls
    // Level 8 begins the second range and is higher than level 7 (4113 against 1688), so this one
    // pair rises.
    if (n != 7) {
      EXPECT_GT(be_at(b, n), be_at(b, n + 1)) << n;
    }
  }
  EXPECT_NEAR(be_at(b, 3), 0.2852279246 * 16384, 2);
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_RX);
  EXPECT_EQ(request(3), Bytes({3, 2, 0, 12, 0xFF, 0xFB, 0, 1}));
  BYTE active = 1;
  pcit_tuning_table_item_check(PCI_TUNE_TX_POWER, &active);
  EXPECT_EQ(active, 0);

  // Started again from the phone, the tuning reads what was saved.
  ASSERT_EQ(pci_proc_start(PCI_TUNE_TX_POWER, PCI_READ_PHONE), 0) << text();
  EXPECT_EQ(rec().tuning.coefficient_word, 0x0321);
  // Truncation to a word loses less than 1 / 16384, about 0.00006, which the tolerance covers.
  EXPECT_NEAR(levels()[3], 0.2852279246, 1e-4);
}

}  // namespace
