// What the library writes to the phone, read back from the phone and
// compared with what was written, for both families built from these
// sources.
#include "families_fixture.h"
#include "pcit/handlers.h"
#include "pcit/tuning.h"

#include <cmath>
#include <vector>

namespace {

class RoundTrip : public Families {
 protected:
  std::vector<BYTE>& block(BYTE bank, BYTE number) { return phone.st.memory[{bank, number, 0}]; }
};
RPAB_FAMILIES(RoundTrip);

// The parameter of a TX power level (0 to 19, 20 the base).
WORD tx_parameter(int level) {
  if (level == 20) return 377;
  return WORD(level < 16 ? 293 + 3 * level : 447 + level - 16);
}

// The origin the DAC value of a level counts from: the base less the
// variant offset of ' '. The block's level words count from the base word's
// origin, which lies on the base word's grid of 1/1023.
float dac_origin(float base) { return base - 85.0f / 1023; }

// The TX power block as the phone holds it, read back through a start from
// bank 1, against the values that were written.
void expect_tx_power_read_back(const RQ_PHONE_DATA& written) {
  ASSERT_EQ(rq_pci_tune_on(515, RQ_START_BANK1), 0);
  const RQ_PHONE_DATA& back = *rq_phone_data;
  EXPECT_NEAR(back.base_tx_power, written.base_tx_power, 0.5 / 1023);
  for (int level = 0; level < 20; ++level)
    EXPECT_NEAR(back.tx_power[level], written.tx_power[level], 1.0 / 16384) << "level " << level;
}

TEST_P(RoundTrip, TxPowerWordsAtTheirLimits) {
  constexpr float kKeep = -1000;  // the top level left at its default
  const struct {
    const char* name;
    float base;
    float top;  // the top level's value: DAC origin + top / 16384
    WORD set, write;
  } rows[] = {
      {"top level at the DAC's origin", 0.151f, 0.25f, 0, 0},
      {"top level below the DAC's origin", 0.151f, -1.5f, 52, 0},
      {"top level below the base word's origin", 154.6f / 1023, 0.25f, 0, 52},
      {"base raised to 0.40: its origin above the top level", 0.40f, kKeep, 0, 52},
      {"base at the variant offset: word 0", 85.25f / 1023, kKeep, 0, 0},
      {"base below the variant offset: word -1", 84.4f / 1023, kKeep, 0, 52},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(' ');
    const int top = rq_pci_top_tx_level(d());
    const std::vector<BYTE> before(42, 0x5A);
    block(1, 0) = before;
    ASSERT_EQ(rq_pci_tune_on(515, RQ_START_DATA), 0);
    ASSERT_EQ(rq_pci_tuning_value_set(tx_parameter(20), row.base), 0);
    EXPECT_EQ(d().base_tx_power, row.base);
    if (row.top != kKeep) {
      const float kept = d().tx_power[top];
      const float value = dac_origin(row.base) + row.top / 16384;
      EXPECT_EQ(rq_pci_tuning_value_set(tx_parameter(top), value), row.set);
      EXPECT_EQ(d().tx_power[top], row.set ? kept : value);
    }
    EXPECT_EQ(rq_pci_tune_off(515, RQ_END_WRITE), row.write);
    if (row.write) {
      EXPECT_EQ(block(1, 0), before);
      continue;
    }
    const RQ_PHONE_DATA written = d();
    expect_tx_power_read_back(written);
  }
}

TEST_P(RoundTrip, ARefusedTxPowerStepKeepsTheLevel) {
  // A step that takes the top level below its origin is refused by the DAC:
  // the level keeps its value, nothing is sent, and the block written
  // afterwards holds that value (it once held 0xFFC9, 4.06 read back).
  open(' ');
  const int top = rq_pci_top_tx_level(d());
  ASSERT_EQ(rq_pci_tune_on(515, RQ_START_DATA), 0);
  const float low = dac_origin(d().base_tx_power) + 0.5f / 16384;
  ASSERT_EQ(rq_pci_tuning_value_set(tx_parameter(top), low), 0);
  ASSERT_EQ(rq_pci_tuning_value_set(tx_parameter(20), d().base_tx_power), 0);  // the base level current
  const std::size_t mark = requests();
  EXPECT_EQ(rq_pci_tuning_change(tx_parameter(top), -1), 52);
  EXPECT_EQ(d().tx_power[top], low);
  EXPECT_EQ(d().power_level, 20);
  EXPECT_EQ(requests(), mark);
  ASSERT_EQ(rq_pci_tune_off(515, RQ_END_WRITE), 0);
  const RQ_PHONE_DATA written = d();
  expect_tx_power_read_back(written);
}

}  // namespace
