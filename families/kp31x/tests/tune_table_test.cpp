// The tuning table (one procedure at a time) and the value store by the
// running tuning.
#include "tune_fixture.h"

namespace {

// The table decides which tuning may run, while the value store looks at the current tuning in the
// record; the two tests cover these separately.
class TuneTableTest : public TuneTest {
 protected:
  void SetUp() override { start(8); }
  bool active(WORD id) {
    // 9 is neither answer, so a check that leaves the flag unwritten does not read as active.
    BYTE flag = 9;
    EXPECT_EQ(pcit_tuning_table_item_check(id, &flag), 0);
    return flag == 1;
  }
};

// The steps build on each other: the single slot is taken, refuses even the id it holds, survives
// the removal of another id, and is free again at the end. Removal returns 20 both for a wrong id
// and for an empty table; only the text tells them apart.
TEST_F(TuneTableTest, OneProcedureAtATime) {
  EXPECT_FALSE(active(PCI_TUNE_RX));
  EXPECT_EQ(pcit_tuning_table_item_add(PCI_TUNE_RX), 0);
  EXPECT_TRUE(active(PCI_TUNE_RX));
  struct { WORD id; } refused[] = {{PCI_TUNE_RSSI}, {PCI_TUNE_RX}};
  for (auto r : refused) {
    pci_last_error_set(0, "");
    EXPECT_EQ(pcit_tuning_table_item_add(r.id), 139);
    EXPECT_EQ(text(), "pcit_tuning_table_item_add: 'tuning table full!'");
  }
  EXPECT_EQ(rec().tuning.count, 1);
  EXPECT_EQ(rec().tuning.table[0], PCI_TUNE_RX);
  EXPECT_FALSE(active(PCI_TUNE_RSSI));

  EXPECT_EQ(pcit_tuning_table_item_remove(PCI_TUNE_RSSI), 20);
  EXPECT_EQ(text(), "pcit_tuning_table_item_remove: 'tuning is not active!'");
  EXPECT_EQ(pcit_tuning_table_item_remove(PCI_TUNE_RX), 0);
  EXPECT_EQ(rec().tuning.count, 0);
  EXPECT_EQ(rec().tuning.table[0], 0);
  EXPECT_EQ(pcit_tuning_table_item_remove(PCI_TUNE_RX), 20);
  EXPECT_EQ(text(), "pcit_tuning_table_item_remove: 'tuning table is empty!'");
  EXPECT_EQ(pcit_tuning_table_item_add(PCI_TUNE_RSSI), 0);
}

// The running tuning picks the store function, and the id is then looked up within it. Integer
// targets drop the fraction toward zero (-7.9 becomes -7), while a power level is limited, 1.5 to
// 1.0.
TEST_F(TuneTableTest, ValueStoreGoesToTheRunningTuning) {
  struct Row {
    const char* name;
    WORD current, id;
    double value;
    WORD result;
    std::string text;
    std::function<bool(PHONE_DATA_STR&)> check;
  } rows[] = {
      {"rssi_has_no_store", PCI_TUNE_RSSI, 4205, 1, 16, "pcit_tuning_value_store: 'default:'",
       nullptr},
      {"none_running", 0, 4256, 1, 16, "pcit_tuning_value_store: 'default:'", nullptr},
      {"tx_power_level_3", PCI_TUNE_TX_POWER, 4268, 1.5, 0, "",
       [](PHONE_DATA_STR& d) { return d.power_level_values[3] == 1.0f; }},
      {"tx_iq_phase", PCI_TUNE_TX_IQ, PCI_TVAL_IQ_PHASE, -7.9, 0, "",
       [](PHONE_DATA_STR& d) { return d.tx_iq[1] == -7; }},
      {"diagram_entry_2", PCI_TUNE_PWR_CONN_DIAGRAM, 0xF0A2, 300.7, 0, "",
       [](PHONE_DATA_STR& d) { return d.pwr_conn_diagram[2] == 300; }},
      {"charge_current", PCI_TUNE_CHARGE_CURRENT, PCI_TVAL_CHARGE_CURRENT, 612.9, 0, "",
       [](PHONE_DATA_STR& d) { return d.ad_values[7] == 612; }},
      {"charge_current_other_id", PCI_TUNE_CHARGE_CURRENT, 4252, 1, 16,
       "pcit_charge_current_value_store: 'default:'", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pci_last_error_set(7, "stale");
    // Set directly, without the table, so a row can also have no tuning running.
    rec().tuning.current = row.current;
    EXPECT_EQ(pcit_tuning_value_store(row.id, row.value), row.result);
    EXPECT_EQ(text(), row.text);
    // Refused rows carry an empty function, and calling one would throw.
    if (row.check) {
      EXPECT_TRUE(row.check(rec()));
    }
  }
  // Storing changes the record only; the phone hears nothing.
  EXPECT_TRUE(phone.requests().empty());
}

}  // namespace
