// The procedure dispatchers, the user-interface key test and its display
// patterns, and the loading of pictures.
#include "proc_fixture.h"
#include "proc/pci_proc.h"

#include <plat/path.h>

namespace {

// Nothing is active when a test body begins: the fixture start sets up the phone link but no
// procedure, so each test starts the ones it needs itself.
class DispatchTest : public ProcTest {
 protected:
  // The start is checked with EXPECT because a fatal ASSERT returns from its function and cannot
  // be used in a constructor; a failed start therefore marks the test but does not stop it.
  DispatchTest() { EXPECT_EQ(start(8), 0); }
  // Returns a reference into the live record, so a later read shows what the dispatcher has
  // changed since.
  const PCI_TUNING_DATA& tuning() { return rec().tuning; }
};

// Walks the key test through start, patterns and end. The two key words differ on purpose, so that
// keys 0 to 3 cover all four combinations of their bits.
TEST_F(DispatchTest, KeyTestFromStartToEnd) {
  phone.st.keys_a = 0x5;  // keys 0 and 2
  phone.st.keys_b = 0x3;  // keys 0 and 1
  EXPECT_EQ(pci_proc_start(3500, 3702), 0);
  EXPECT_EQ(request(211), (Bytes{211, 1, 3}));
  EXPECT_EQ(tuning().current, 3500);
  EXPECT_EQ(tuning().ui_mode, 1);
  // One procedure at a time.
  EXPECT_EQ(pci_proc_start(3300, 3702), 139);
  // The refusal comes from adding to the table, which one running procedure already fills. The
  // running test must stay current, or its later calls would be refused.
  EXPECT_EQ(text(), "pcit_tuning_table_item_add: 'tuning table full!'");
  EXPECT_EQ(tuning().current, 3500);
  WORD status = 0, detail[32] = {};
  EXPECT_EQ(pci_proc_status_get(3500, &status, detail), 0);
  EXPECT_EQ(status, 3901);
  // Each pattern id must produce its own code in the third byte of the request: 4700 gives 1 and
  // 4701 gives 2.
  const std::pair<WORD, BYTE> patterns[] = {{4700, 1}, {4701, 2}};
  for (auto [pattern, code] : patterns) {
    EXPECT_EQ(pci_disp_pattern_set(pattern), 0);
    EXPECT_EQ(request(211), (Bytes{211, 3, code}));
  }
  EXPECT_EQ(pci_disp_pattern_set(4702), 16);
  EXPECT_EQ(text(), "pci_disp_pattern_set: 'default'");
  // Ending keeps the key states of the last reply readable.
  EXPECT_EQ(pci_proc_end(3500, 3802), 0);
  // Ending sends 3 as its last byte, which is also left in ui_pattern. Neither pattern of the loop
  // uses 3, so the value can only come from the end.
  EXPECT_EQ(request(211), (Bytes{211, 2, 3}));
  EXPECT_EQ(tuning().ui_pattern, 3);
  EXPECT_EQ(tuning().count, 0);
  // Cleared because it still holds 3901 from the read during the test; after the end the call must
  // not report 3901 again.
  status = 0;
  EXPECT_EQ(pci_proc_status_get(3500, &status, detail), 0);
  EXPECT_EQ(status, 0);
  // Each entry combines one bit of both key words. Key 0 is set in both and gives 0, key 1 only in
  // keys_b gives 4000, key 2 only in keys_a gives 4001, and key 3 in neither gives 4002, as does
  // key 31.
  EXPECT_EQ(detail[0], 0);
  EXPECT_EQ(detail[1], 4000);
  EXPECT_EQ(detail[2], 4001);
  EXPECT_EQ(detail[3], 4002);
  EXPECT_EQ(detail[31], 4002);
  EXPECT_EQ(pci_disp_pattern_set(4700), 20);
  EXPECT_EQ(text(), "pci_disp_pattern_set: 'test not active!'");
  EXPECT_EQ(pci_proc_end(3500, 3801), 20);
  EXPECT_EQ(text(), "pci_proc_end: 'tuning is not active!'");
}

// With no answer to the request the start fails with 129, and it must take back its table entry
// and current id; a leftover entry would make later starts fail as table full.
TEST_F(DispatchTest, FailedKeyTestStartLeavesNothingActive) {
  phone.stay_silent(0x40, 211);
  EXPECT_EQ(pci_proc_start(3500, 3702), 129);
  EXPECT_EQ(tuning().current, 0);
  EXPECT_EQ(tuning().count, 0);
}

// Id 3800 ends whatever is active. Unlike the end of a named procedure, which returns 20 when
// idle, it succeeds with nothing to do. For a running key test it sends the same request as the
// test's own end.
TEST_F(DispatchTest, EndOfAllProcedures) {
  EXPECT_EQ(pci_proc_end(3800, 3801), 0);  // nothing active: nothing ended
  EXPECT_TRUE(phone.requests().empty());
  ASSERT_EQ(pci_proc_start(3500, 3702), 0);
  EXPECT_EQ(pci_proc_end(3800, 3801), 0);
  EXPECT_EQ(request(211), (Bytes{211, 2, 3}));
  EXPECT_EQ(tuning().count, 0);
  EXPECT_EQ(tuning().current, 0);
}

TEST_F(DispatchTest, UnknownAndRefusedIds) {
  // The call is a std::function, so entry points with different parameters share one table and one
  // checking loop.
  struct Row {
    std::function<WORD()> call;
    WORD rc;
    const char* text;
  };
  // The rows capture these by reference, so they must be declared before the table and live until
  // the loop has run.
  WORD status, detail[32];
  double value = 0;
  BYTE limit;
  // Refusals depend on both the id and the state: 3302 is not known and gives 16, while 3305 is
  // known but idle and gives 20. For value 4201 the third argument of the get decides: 4101 and
  // 4100 give 16 with different texts, 4150 gives 18.
  const Row rows[] = {
      {[] { return pci_proc_start(3302, 3702); }, 16, "pci_proc_start: 'default:'"},
      {[] { return pci_proc_start(3700, 3702); }, 16, "pci_proc_start: PCI_PROC_RX_TX_SET: 'not supported!'"},
      {[] { return pci_proc_start(3701, 3702); }, 16, "pci_proc_start: PCI_PROC_UI_SET: 'not supported!'"},
      {[] { return pci_proc_end(3302, 3801); }, 16, "pci_proc_end: 'default:'"},
      {[] { return pci_proc_end(3700, 3801); }, 16, "pci_proc_end: PCI_PROC_RX_TX_SET: 'not supported!'"},
      {[] { return pci_proc_end(3701, 3801); }, 16, "pci_proc_end: PCI_PROC_UI_SET: 'not supported!'"},
      {[] { return pci_proc_end(3305, 3801); }, 20, "pci_proc_end: 'tuning is not active!'"},
      {[&] { return pci_proc_status_get(3300, &status, detail); }, 20,
       "pci_proc_status_get: '(name != PCI_UI_KEYS) && (name != PCI_BUS_IR)'"},
      {[&] { return pci_proc_status_get(3500, &status, detail); }, 20,
       "pci_proc_status_get: 'tuning not active!'"},
      {[&] { return pci_tuning_value_get(4201, &value, 4101); }, 16,
       "pci_tuning_value_get: 'not supported!'"},
      {[&] { return pci_tuning_value_get(4201, &value, 4150); }, 18,
       "pci_tuning_value_get: 'default (!PC && !PHONE):'"},
      {[&] { return pci_tuning_value_get(4201, &value, 4100); }, 16, "pci_tuning_value_get: 'default:'"},
      {[] { return pci_tuning_value_set(4201, 1, 4101); }, 20,
       "pci_tuning_value_set: phone_data->tuning.current != RSSI || RX_1"},
      {[] { return pci_tuning_value_set(4354, 1, 4101); }, 20,
       "pci_tuning_value_set: PCI_TVAL_CHARGE_CURRENT: 'tuning not active!'"},
      {[] { return pci_tuning_value_set(4999, 1, 4101); }, 16, "pci_tuning_value_set: default"},
      {[] { return pci_tuning_value_set(4201, 1, 4000); }, 20,
       "pci_tuning_value_set: 'default: (NOT PCI_PC, PCI_PHONE OR PCI_BOTH'"},
      {[] { return pci_tuning_value_set(4201, 1, 4100); }, 16, "pcit_tuning_value_store: 'default:'"},
      {[&] { return pci_tuning_value_change(4201, 1, &limit); }, 16, "pci_tuning_value_change: 'default:'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.call(), r.rc);
    EXPECT_EQ(text(), r.text);
    EXPECT_EQ(tuning().count, 0);
  }
  // Checked once after the loop, since requests add up: a single one sent by any row would show
  // here.
  EXPECT_TRUE(phone.requests().empty());
}

TEST_F(DispatchTest, IrTestResult) {
  // The 9 makes the first check meaningful, because the expected 0 must then have been written by
  // the call.
  WORD status, detail[32] = {9};
  // The reported value is the inverse of the stored one: 1 in the record reads as 0, and 0 reads
  // as 1. No procedure needs to be active for this id.
  rec().ir_test_result = 1;
  EXPECT_EQ(pci_proc_status_get(3604, &status, detail), 0);
  EXPECT_EQ(detail[0], 0);
  rec().ir_test_result = 0;
  EXPECT_EQ(pci_proc_status_get(3604, &status, detail), 0);
  EXPECT_EQ(detail[0], 1);
}

TEST_F(DispatchTest, Coefficients) {
  // The first value goes to the coefficient word and is cut, not rounded, so 7.9 becomes 7. The
  // others fill the coefficients in order from index 0.
  const double values[5] = {7.9, 1.5, 2.5, 3.5, 4.5};
  EXPECT_EQ(pci_tuning_coefficients_set(4270, 5, values), 18);  // no TX power tuning
  // Set directly in the record instead of running a start; the coefficient call only needs this id
  // to be current.
  rec().tuning.current = 3308;
  struct Row {
    WORD id, count;
    WORD rc;
    WORD word;
    double c[4];
  };
  // Id 4270 takes at most five values and 4269 at most four; one more gives 135 and stores
  // nothing. Four values for 4269 are the word and three coefficients, so the last coefficient
  // stays 0.
  const Row rows[] = {
      {4270, 6, 135, 0, {0, 0, 0, 0}},
      {4269, 5, 135, 0, {0, 0, 0, 0}},
      {4270, 5, 0, 7, {1.5, 2.5, 3.5, 4.5}},
      {4269, 4, 0, 7, {1.5, 2.5, 3.5, 0}},
      {4269, 2, 0, 7, {1.5, 0, 0, 0}},  // only what was given
      {4271, 1, 16, 0, {0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.count);
    // The record outlives a row. Without this reset the refused 4271 row would still see the 7 and
    // 1.5 of the row before it.
    rec().tuning.coefficient_word = 0;
    for (double& c : rec().tuning.coefficients) c = 0;
    EXPECT_EQ(pci_tuning_coefficients_set(r.id, r.count, values), r.rc);
    EXPECT_EQ(rec().tuning.coefficient_word, r.word);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rec().tuning.coefficients[i], r.c[i]);
  }
}

// ---------------------------------------------------------------------------
// Pictures

std::string graphic_message() {
  std::string text;
  for (int line = 0; line < 84; ++line) {
    for (int i = 0; i < 6; ++i) {
      char field[4];
      std::snprintf(field, sizeof field, "%02X", (line * 6 + i) & 0xFF);
      text += field;
      text += i < 5 ? "," : "\r\n";
    }
  }
  return text;
}

TEST_F(DispatchTest, PictureLoadSizes) {
  vtest::TempDir dir;
  const std::string small = dir.write("small.txt", std::string(100, 'A'));
  const std::string picture = dir.write("picture.txt", graphic_message());
  struct Row {
    WORD id;
    std::string file;
    DWORD length;
    WORD rc;
    const char* text;
    bool sends;
  };
  // The given length must equal the file's size: 120 and 70000 both fail for 100 bytes. With the
  // right length the same file gets as far as the picture check and is too short there, while id
  // 4803 is refused before that check.
  const Row rows[] = {
      {4800, small, 120, 19, "pci_disp_picture_load: 'Wrong length picture file!'", false},
      {4800, small, 70000, 19, "pci_disp_picture_load: 'Wrong length picture file!'", false},
      {4800, dir.path() + "/none.txt", 10, 19, "pci_disp_picture_load: 'Cannot open picture file!'", false},
      {4800, small, 100, 18, "pcic_graph_disp_msg_write: 'picture too short!'", false},
      {4803, small, 100, 16, "pci_disp_picture_load: 'default'", false},
      {4800, picture, DWORD(graphic_message().size()), 0, "", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    phone.clear_requests();
    EXPECT_EQ(pci_disp_picture_load(r.id, r.file.c_str(), r.length), r.rc);
    EXPECT_EQ(text(), r.text);
    EXPECT_EQ(phone.requests().size(), r.sends ? 1u : 0u);
  }
  // Fatal, because the loop below indexes 504 bytes and would read past a shorter bitmap. The size
  // fits 48 by 84 at one bit a point: 6 bytes a line times 84.
  ASSERT_EQ(phone.st.welcome_bitmap.size(), 504u);
  EXPECT_EQ(phone.st.welcome_w, 48);
  EXPECT_EQ(phone.st.welcome_h, 84);
  for (int i = 0; i < 504; ++i) EXPECT_EQ(phone.st.welcome_bitmap[i], BYTE(i)) << i;
}

}  // namespace

namespace {

// Follows one tuning through the dispatchers. The value read must come from the active tuning's
// own part of the record, hence the 123 placed there first.
TEST_F(DispatchTest, RoutingToATuning) {
  EXPECT_EQ(pci_proc_start(3305, 3702), 0) << text();
  EXPECT_EQ(tuning().current, 3305);
  EXPECT_EQ(pci_proc_start(3300, 3702), 139);
  EXPECT_EQ(tuning().current, 3305);
  WORD status = 0, detail[32];
  EXPECT_EQ(pci_proc_status_get(3305, &status, detail), 0);
  EXPECT_EQ(status, 3901);
  rec().afc.dac = 123;
  double value = 0;
  EXPECT_EQ(pci_tuning_value_get(4239, &value, 4100), 0) << text();
  EXPECT_EQ(value, 123.0);
  // Saving keeps the tuning active; the end of all ends it.
  EXPECT_EQ(pci_proc_end(3305, 3802), 0) << text();
  // Here 3802 leaves the entry in place, whereas the same argument ended the key test.
  EXPECT_EQ(tuning().count, 1);
  phone.clear_requests();
  EXPECT_EQ(pci_proc_end(3800, 3801), 0) << text();
  EXPECT_EQ(tuning().count, 0);
  EXPECT_EQ(tuning().current, 0);
  EXPECT_EQ(pci_proc_end(3305, 3801), 20);
}

TEST_F(DispatchTest, FailedTuningStartLeavesNothingActive) {
  // Only a failure is required, not a certain code; what counts is that the table and the current
  // id are empty again.
  EXPECT_NE(pci_proc_start(3307, 3705), 0);
  EXPECT_EQ(tuning().count, 0);
  EXPECT_EQ(tuning().current, 0);
}

}  // namespace
