// Power connection diagram tuning against the simulated phone: the table
// read with memory mode 3, changes and sets kept in order and in range, the
// whole table sent after each, never saved.
#include "proc/pci_proc.h"
#include "tune_fixture.h"

namespace {

// Entry ids are consecutive, so k from 0 to 31 covers the table. 0xF0C0 in the tests below stands
// for an id outside it.
constexpr WORD entry_id(int k) { return WORD(PCI_TVAL_PWR_DIAG_0 + k); }

class PwrDiagTest : public TuneTest {
 protected:
  // Also called again inside the row loops, so that each row begins with the same table.
  void SetUp() override {
    start(8);
    // Ascending from 10 in steps of 32 up to 1002. The neighbours matter to the rows below: entry
    // 2 is 74, 3 is 106, 4 is 138, 5 is 170 and 6 is 202.
    for (int k = 0; k < 32; ++k) rec().pwr_conn_diagram[k] = WORD(10 + 32 * k);
    // The high byte is not zero, so a send that did not reduce the level to its low byte would
    // show.
    rec().tx_power_level = 0x0107;
  }
  std::vector<int> table() const {
    return std::vector<int>(phone_data->pwr_conn_diagram, phone_data->pwr_conn_diagram + 32);
  }
  // What the phone last received, as plain ints so that it compares directly with table().
  std::vector<int> in_phone() const {
    return std::vector<int>(phone.st.diagram.begin(), phone.st.diagram.end());
  }
};

TEST_F(PwrDiagTest, StartReadsTheTableAndSendsIt) {
  Bytes b;
  for (int k = 0; k < 32; ++k) {
    b.push_back(0);
    // Words arrive high byte first: 0, 16 is entry 0 with value 16, and 0, 32 is entry 1 with
    // value 32.
    b.push_back(BYTE(16 * (k + 1)));
  }
  phone.st.blocks[{3, 271}] = b;
  // Set to the other mode, so that the change to PCI_PULSED_TX is visible.
  rec().operation_mode = PCI_PULSED_RX;
  ASSERT_EQ(pcit_pwr_conn_diag_start(PCI_READ_PHONE_MODE3), 0) << text();
  EXPECT_EQ(table()[0], 16);
  EXPECT_EQ(table()[1], 32);
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_TX);
  // 212 reads the table and 127 carries it back to the phone.
  EXPECT_EQ(commands(), std::vector<int>({212, 8, 127, 8, 7}));
  // Memory mode 3, the handle 271 as four bytes (1 * 256 + 15), and a length of 64 bytes for 32
  // words.
  EXPECT_EQ(request(212), Bytes({212, 3, 0, 0, 1, 15, 64}));
  EXPECT_EQ(in_phone(), table());
  EXPECT_EQ(phone.st.diagram_selector, 7);  // low byte of the power level
  EXPECT_TRUE(phone.st.frame_running);
}

TEST_F(PwrDiagTest, StartCodes) {
  phone.clear_requests();
  // With PCI_DEFAULT there is no read: the table already in the record is sent.
  EXPECT_EQ(pcit_pwr_conn_diag_start(PCI_DEFAULT), 0) << text();
  EXPECT_EQ(commands(), std::vector<int>({8, 127, 8, 7}));
  EXPECT_EQ(in_phone(), table());

  phone.clear_requests();
  rec().operation_mode = PCI_PULSED_RX;
  EXPECT_EQ(pcit_pwr_conn_diag_start(PCI_READ_PHONE), 18);
  EXPECT_EQ(text(), "pcit_pwr_conn_diag_start: 'default:'");
  // The mode is changed even though the start code is refused, while nothing reaches the phone.
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_TX);
  EXPECT_TRUE(phone.requests().empty());

  phone.stay_silent(0x40, 212);
  EXPECT_EQ(pcit_pwr_conn_diag_start(PCI_READ_PHONE_MODE3), 129);
  // When the read fails the start stops there, so an old table is not sent in its place.
  EXPECT_EQ(commands(), std::vector<int>({212}));
}

TEST_F(PwrDiagTest, ChangeClampsAndKeepsTheOrder) {
  struct Row {
    const char* name;
    int entry;
    // Written into the entry just before the call. It is also the value that must come back when
    // the change is refused.
    int from;
    // 1000 + 32000 does not fit in 16 signed bits, so the sum has to be formed in a wider type
    // before it is limited to 1023.
    short step;
    WORD result;
    int to;
    // 1 when the result was limited to 0 or 1023. Checked for successful changes only.
    BYTE flag;
  } rows[] = {
      {"up_to_the_top", 31, 1020, 10, 0, 1023, 1},
      {"down_to_zero", 0, 5, -10, 0, 0, 1},
      {"inside", 5, 170, 3, 0, 173, 0},
      {"equal_neighbours_pass", 5, 170, 32, 0, 202, 0},
      {"a_large_step_does_not_wrap", 31, 1000, 32000, 0, 1023, 1},
      {"a_large_step_down", 31, 1000, -32000, 18, 1000, 0},
      {"past_the_next", 3, 106, 40, 18, 106, 0},
  };
  // The limit is applied first, then the order is checked. 1000 - 32000 is limited to 0, which
  // lies below entry 30 at 970, so the change is refused and 1000 restored. Equal neighbours pass:
  // 170 + 32 = 202, the value of entry 6. 106 + 40 = 146 is above entry 4 at 138 and is refused.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    phone.clear_requests();
    rec().pwr_conn_diagram[row.entry] = WORD(row.from);
    BYTE flag = 9;
    EXPECT_EQ(pcit_pwr_conn_diag_value_change(entry_id(row.entry), row.step, &flag), row.result);
    EXPECT_EQ(table()[row.entry], row.to);
    if (row.result == 0) {
      EXPECT_EQ(flag, row.flag);
      EXPECT_EQ(commands(), std::vector<int>({8, 127, 8, 7}));
      EXPECT_EQ(in_phone(), table());
    } else {
      EXPECT_EQ(text(), "pcic_pwr_conn_diag_values_check:'pwr diag values not in ascending order!'");
      // The check runs before the send, so a table out of order never reaches the phone.
      EXPECT_TRUE(phone.requests().empty());
    }
  }
  BYTE flag;
  EXPECT_EQ(pcit_pwr_conn_diag_value_change(0xF0C0, 1, &flag), 16);
  EXPECT_EQ(text(), "pcit_pwr_conn_diag_value_change: 'Power diagram value not found!'");
}

TEST_F(PwrDiagTest, SetAndStore) {
  struct Row {
    const char* name;
    // Set and store have the same signature, so one table of rows can drive both.
    WORD (*call)(WORD, double);
    WORD id;
    double value;
    // Store tests the range before it looks up the id: 0xF0C0 gives 18 with 2000, but 16 with 5.
    WORD result;
    std::string text;
    // The entry to inspect and its value after the call. On refusal that is the old value: 100 for
    // entry 1 would exceed entry 2 at 74, so 42 stays.
    int entry, kept;
    bool sends;
  } rows[] = {
      {"set_past_the_top", pcit_pwr_conn_diag_value_set, entry_id(31), 1023.5, 18,
       "pcit_pwr_conn_diag_value_set: 'value > 1023 || value < 0'", 31, 1002, false},
      {"set_below_zero", pcit_pwr_conn_diag_value_set, entry_id(0), -0.5, 18,
       "pcit_pwr_conn_diag_value_set: 'value > 1023 || value < 0'", 0, 10, false},
      {"set_the_top", pcit_pwr_conn_diag_value_set, entry_id(31), 1023.0, 0, "", 31, 1023, true},
      {"set_truncates", pcit_pwr_conn_diag_value_set, entry_id(1), 41.9, 0, "", 1, 41, true},
      {"set_out_of_order", pcit_pwr_conn_diag_value_set, entry_id(1), 100, 18,
       "pcic_pwr_conn_diag_values_check:'pwr diag values not in ascending order!'", 1, 42, false},
      {"set_unknown", pcit_pwr_conn_diag_value_set, 0xF0C0, 1, 16,
       "pcit_pwr_conn_diag_value_set: 'Power diagram value not found!'", 0, 10, false},
      {"store_too_large", pcit_pwr_conn_diag_value_store, 0xF0C0, 2000, 18,
       "pcit_pwr_conn_diag_value_store: 'value > 1023!'", 0, 10, false},
      {"store_negative", pcit_pwr_conn_diag_value_store, entry_id(0), -1, 18,
       "pcit_pwr_conn_diag_value_store: 'value > 1023!'", 0, 10, false},
      {"store_the_top", pcit_pwr_conn_diag_value_store, entry_id(31), 1023.9, 0, "", 31, 1023, false},
      {"store_one_past_the_top", pcit_pwr_conn_diag_value_store, entry_id(31), 1024, 18,
       "pcit_pwr_conn_diag_value_store: 'value > 1023!'", 31, 1002, false},
      {"store_zero", pcit_pwr_conn_diag_value_store, entry_id(0), 0, 0, "", 0, 0, false},
      {"store_just_below_zero", pcit_pwr_conn_diag_value_store, entry_id(0), -0.5, 0, "", 0, 0, false},
      // 65541 does not wrap to 5
      {"store_past_sixteen_bits", pcit_pwr_conn_diag_value_store, entry_id(0), 65541, 18,
       "pcit_pwr_conn_diag_value_store: 'value > 1023!'", 0, 10, false},
      {"store_unknown", pcit_pwr_conn_diag_value_store, 0xF0C0, 5, 16,
       "pcit_pwr_conn_diag_value_store: 'Power diagram value not found!'", 0, 10, false},
      // a store is not checked against its neighbours and sends nothing
      {"store_out_of_order", pcit_pwr_conn_diag_value_store, entry_id(0), 900.6, 0, "", 0, 900, false},
  };
  // The two calls treat fractions differently. Set compares the value as given, so 1023.5 and -0.5
  // are refused. Store drops the fraction first, so 1023.9 is kept as 1023 and -0.5 as 0, while
  // 1024 and -1 are refused.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    rec().pwr_conn_diagram[31] = 1002;
    rec().pwr_conn_diagram[1] = 42;
    phone.clear_requests();
    // The rows that succeed expect an empty text, so the one left by the row before has to go.
    pci_last_error_set(0, "");
    EXPECT_EQ(row.call(row.id, row.value), row.result);
    EXPECT_EQ(text(), row.text);
    EXPECT_EQ(table()[row.entry], row.kept);
    EXPECT_EQ(phone.requests().empty(), !row.sends);
  }
  double v;
  EXPECT_EQ(pcit_pwr_conn_diag_value_load(entry_id(4), &v), 0);
  // 10 + 32 * 4; the last row changed entry 0 alone.
  EXPECT_EQ(v, 138);
  EXPECT_EQ(pcit_pwr_conn_diag_value_load(0xF0C0, &v), 16);
  EXPECT_EQ(text(), "pcit_pwr_conn_diag_value_load: 'Power diagram value not found!'");
}

TEST_F(PwrDiagTest, TheCheckAlsoBoundsTheLastEntry) {
  EXPECT_EQ(pcic_pwr_conn_diag_values_check(), 0);
  // 1024 still follows entry 30 in ascending order, so only the upper bound can refuse it. In an
  // ascending table, bounding the last entry bounds the others too.
  rec().pwr_conn_diagram[31] = 1024;
  EXPECT_EQ(pcic_pwr_conn_diag_values_check(), 18);
  EXPECT_EQ(text(), "pcic_pwr_conn_diag_values_check:'pwr diag value > 1023!'");
}

TEST_F(PwrDiagTest, ThroughTheDispatchersNeverSaved) {
  ASSERT_EQ(pci_proc_start(PCI_TUNE_PWR_CONN_DIAGRAM, PCI_DEFAULT), 0) << text();
  BYTE flag;
  ASSERT_EQ(pci_tuning_value_change(entry_id(2), 5, &flag), 0) << text();
  // 110 fits between entry 2, now 74 + 5 = 79, and entry 4 at 138.
  ASSERT_EQ(pci_tuning_value_set(entry_id(3), 110, PCI_BOTH), 0) << text();
  EXPECT_EQ(phone.st.diagram[2], 79);
  EXPECT_EQ(phone.st.diagram[3], 110);
  phone.clear_requests();
  // This tuning has no save step: a request to save is refused and sends nothing.
  EXPECT_EQ(pci_proc_end(PCI_TUNE_PWR_CONN_DIAGRAM, PCI_SAVE_EXIT), 16);
  EXPECT_EQ(text(), "pcit_pwr_conn_diag_tuning_end: 'default:'");
  EXPECT_TRUE(phone.requests().empty());
  // Starts as 1, so the 0 below must have been written by the check.
  BYTE active = 1;
  pcit_tuning_table_item_check(PCI_TUNE_PWR_CONN_DIAGRAM, &active);
  EXPECT_EQ(active, 0);

  EXPECT_EQ(pcit_pwr_conn_diag_tuning_end(PCI_PREPARE), 18);
  rec().operation_mode = PCI_PULSED_TX;
  EXPECT_EQ(pcit_pwr_conn_diag_tuning_end(PCI_EXIT), 0);
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_RX);
  // The list was cleared before the first end call, so the single 119 belongs to PCI_EXIT and the
  // two refused end codes sent nothing.
  EXPECT_EQ(commands(), std::vector<int>({119}));
}

}  // namespace
