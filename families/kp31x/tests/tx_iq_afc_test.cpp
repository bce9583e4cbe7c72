// TX I/Q and AFC tuning against the simulated phone: offsets and
// differences sent at every change, the I/Q block saved and read back, the
// AFC zero crossing found on the phone's frequency error line.
#include "proc/pci_proc.h"
#include "tune_fixture.h"

#include <cmath>

namespace {

class TxIqTest : public TuneTest {
 protected:
  void SetUp() override { start(8); }
  // Sets all four values at once, so that nothing from an earlier row remains.
  void iq(int amplitude, int phase, int i, int q) {
    rec().tx_iq[0] = static_cast<signed char>(amplitude);
    rec().tx_iq[1] = static_cast<signed char>(phase);
    rec().tx_iq[2] = static_cast<signed char>(i);
    rec().tx_iq[3] = static_cast<signed char>(q);
  }
};

// The transmitter control (120) goes out before the code is looked at, so an unknown code fails
// with the mode and data type already changed. Reading from the phone adds command 212 before the
// offsets (118) and the differences (150). The default start sends what the record already holds.
TEST_F(TxIqTest, StartSendsTransmitterControlOffsetsAndDifferences) {
  struct Row {
    const char* name;
    WORD code;
    WORD result;
    std::vector<int> sent;
    int i;  // I offset afterwards
  } rows[] = {
      {"default", PCI_DEFAULT, 0, {120, 118, 150}, 3},
      {"phone_mode_1", PCI_READ_PHONE, 0, {120, 212, 118, 150}, -1},
      {"phone_mode_3", PCI_READ_PHONE_MODE3, 0, {120, 212, 118, 150}, 31},
      {"unknown_code", 3705, 18, {120}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    phone.clear_requests();
    iq(10, 20, 3, 4);
    // Set to the other type so that the change to type 1 shows in each row.
    rec().tx_data_type = PCI_DATA_TYPE_0;
    phone.st.blocks[{1, 272}] = {0x0F, 0xC5, 7, 9};  // I -1, Q 5
    phone.st.blocks[{3, 272}] = {0x07, 0xC5, 7, 9};  // I 31, Q 5
    EXPECT_EQ(pcit_tx_iq_tuning_start(row.code), row.result);
    EXPECT_EQ(commands(), row.sent);
    EXPECT_EQ(rec().tx_iq[2], row.i);
    EXPECT_EQ(rec().operation_mode, PCI_PULSED_TX);
    EXPECT_EQ(rec().tx_data_type, PCI_DATA_TYPE_1);
    EXPECT_EQ(request(120).at(4), 1);  // data type code of 1601
  }
  EXPECT_EQ(text(), "pcit_tx_iq_tuning_start: 'default:'");
  // The last row sent no offsets, so the phone still holds those of the mode 3 row: I 31 and Q 5
  // pack to 0x07, 0xC5, followed by that block's 7 and 9.
  EXPECT_EQ(phone.st.dc_x, 0x07);
  EXPECT_EQ(phone.st.dc_y, 0xC5);
  EXPECT_EQ(phone.st.iq_selector, 7);
  EXPECT_EQ(phone.st.iq_value, 9);
}

// Offsets stay within -32 to 31, amplitude and phase within -128 to 127. The flag says that the
// value was cut, not that it is at the limit: Q 0 - 32 lands on -32 with flag 0, 0 - 40 is cut to
// -32 with flag 1. A step outside -128 to 127 is refused before the flag, the record or the phone
// is touched.
TEST_F(TxIqTest, ChangeKeepsTheRangesAndSendsAtOnce) {
  struct Row {
    const char* name;
    WORD id;
    int from;
    short step;
    WORD result;
    int to;
    BYTE flag;
    int sent;  // command sent, -1 none
  } rows[] = {
      {"i_up_to_its_limit", PCI_TVAL_IQ_DC_I, 25, 10, 0, 31, 1, 118},
      {"q_down_to_its_limit", PCI_TVAL_IQ_DC_Q, 0, -40, 0, -32, 1, 118},
      {"q_inside", PCI_TVAL_IQ_DC_Q, 0, -32, 0, -32, 0, 118},
      {"phase_inside", PCI_TVAL_IQ_PHASE, 120, 5, 0, 125, 0, 150},
      {"amplitude_to_its_limit", PCI_TVAL_IQ_AMPLITUDE, -125, -10, 0, -128, 1, 150},
      {"step_too_large", PCI_TVAL_IQ_PHASE, 0, 200, 18, 0, 9, -1},
      {"step_too_small", PCI_TVAL_IQ_PHASE, 0, -129, 18, 0, 9, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    phone.clear_requests();
    iq(0, 0, 0, 0);
    // The index of the id's value in the record: amplitude 0, phase 1, I 2, Q 3.
    const int k = row.id == PCI_TVAL_IQ_AMPLITUDE ? 0 : row.id == PCI_TVAL_IQ_PHASE ? 1
                  : row.id == PCI_TVAL_IQ_DC_I    ? 2 : 3;
    rec().tx_iq[k] = static_cast<signed char>(row.from);
    // The refused rows expect this 9 back, which shows that the flag was not written.
    BYTE flag = 9;
    EXPECT_EQ(pcit_tx_iq_value_change(row.id, row.step, &flag), row.result);
    EXPECT_EQ(rec().tx_iq[k], row.to);
    EXPECT_EQ(flag, row.flag);
    EXPECT_EQ(commands(), row.sent < 0 ? std::vector<int>{} : std::vector<int>{row.sent});
  }
  EXPECT_EQ(text(), "pcit_tx_iq_value_change: 'value out of range!'");
  BYTE flag;
  EXPECT_EQ(pcit_tx_iq_value_change(4350, 1, &flag), 16);
  EXPECT_EQ(text(), "pcit_tx_iq_value_change: 'default:'");
  // The offsets as the phone got them: I 31, Q -32.
  iq(0, 0, 31, -32);
  // A step of 0 leaves the record alone but still sends both offsets: I 31 gives 0x07 and 0xC0, Q
  // -32 adds 0x20, hence 0x07, 0xE0.
  ASSERT_EQ(pcit_tx_iq_value_change(PCI_TVAL_IQ_DC_Q, 0, &flag), 0);
  EXPECT_EQ(request(118), Bytes({118, 2, 2, 14, 0x07, 0xE0}));
}

// The range is checked before the fraction is dropped. So 127.9 is refused although it would
// truncate to 127, and -128.5 although it would truncate to -128; -0.7 passes and becomes 0.
TEST_F(TxIqTest, StoreTruncatesAndRefusesOutOfRange) {
  struct Row {
    WORD id;
    double value;
    WORD result;
    int kept;
    std::string text;
  } rows[] = {
      {PCI_TVAL_IQ_PHASE, 127.0, 0, 127, ""},
      {PCI_TVAL_IQ_PHASE, -0.7, 0, 0, ""},
      {PCI_TVAL_IQ_PHASE, 127.9, 18, 5, "pcit_tx_iq_value_store: 'value out of range!'"},
      {PCI_TVAL_IQ_PHASE, -128.5, 18, 5, "pcit_tx_iq_value_store: 'value out of range!'"},
      {PCI_TVAL_IQ_DC_I, 40, 0, 40, ""},  // no 6-bit limit in the record
      {4345, 1, 16, 5, "pcit_tx_iq_value_store: 'default:'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    iq(5, 5, 5, 5);
    pci_last_error_set(0, "");
    EXPECT_EQ(pcit_tx_iq_value_store(row.id, row.value), row.result);
    EXPECT_EQ(text(), row.text);
    // The row with the unknown id also looks at the phase, which must still be 5.
    const int k = row.id == PCI_TVAL_IQ_DC_I ? 2 : 1;
    EXPECT_EQ(rec().tx_iq[k], row.kept);
    double v;
    if (row.result == 0) {
      EXPECT_EQ(pcit_tx_iq_value_load(row.id, &v), 0);
      EXPECT_EQ(v, row.kept);
    }
  }
  EXPECT_TRUE(phone.requests().empty());
  // Sent in its low 6 bits.
  rec().tx_iq[2] = 40;
  BYTE high, low;
  pcic_tx_iq_dc_offset_pack(&high, &low);
  EXPECT_EQ(high, 0x0A);
  EXPECT_EQ(low, 0x05);
}

// A save writes the block (213) and an exit sends the receiver control (119), in that order, so a
// write without an answer ends the call with its error and the exit is not sent. The plain prepare
// code and an unknown code send nothing and differ in their results, 16 and 18.
TEST_F(TxIqTest, EndCodes) {
  struct Row {
    const char* name;
    WORD code;
    bool silent_write;
    WORD result;
    std::vector<int> sent;
    bool saved;
  } rows[] = {
      {"exit", PCI_EXIT, false, 0, {119}, false},
      {"save", PCI_SAVE, false, 0, {213}, true},
      {"save_exit", PCI_SAVE_EXIT, false, 0, {213, 119}, true},
      {"prepare_save_exit", PCI_PREPARE_SAVE_EXIT, false, 0, {213, 119}, true},
      {"prepare", PCI_PREPARE, false, 16, {}, false},
      {"unknown", 3806, false, 18, {}, false},
      {"save_exit_no_answer", PCI_SAVE_EXIT, true, 129, {213}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    phone.clear_requests();
    phone.clear_faults();
    // Erased so that a block found after the call was written by this row.
    phone.st.blocks.erase({1, 272});
    if (row.silent_write) phone.stay_silent(0x40, 213);
    iq(-3, 4, -1, 5);
    // The state a started tuning leaves behind.
    rec().operation_mode = PCI_PULSED_TX;
    EXPECT_EQ(pcit_tx_iq_tuning_end(row.code), row.result);
    EXPECT_EQ(commands(), row.sent);
    if (row.saved) {
      // I -1 and Q 5 pack to 0x0F, 0xC5; amplitude -3 and phase 4 follow as plain signed bytes.
      EXPECT_EQ(block(1, 272), Bytes({0x0F, 0xC5, 0xFD, 0x04}));
    } else {
      // Looked up with find because block() indexes the map and would create the missing entry.
      EXPECT_TRUE(phone.st.blocks.find({1, 272}) == phone.st.blocks.end());
    }
  }
}

TEST_F(TxIqTest, ThroughTheDispatchersFromThePhoneToItsMemory) {
  phone.st.blocks[{1, 272}] = {0x00, 0x41, 0x02, 0xFE};  // I 1, Q 1, amplitude 2, phase -2
  ASSERT_EQ(pci_proc_start(PCI_TUNE_TX_IQ, PCI_READ_PHONE), 0) << text();
  BYTE flag;
  ASSERT_EQ(pci_tuning_value_change(PCI_TVAL_IQ_DC_I, -3, &flag), 0);
  ASSERT_EQ(pci_tuning_value_change(PCI_TVAL_IQ_AMPLITUDE, 7, &flag), 0);
  // The phone already has the new amplitude, before anything is saved.
  EXPECT_EQ(phone.st.iq_selector, 9);
  ASSERT_EQ(pci_proc_end(PCI_TUNE_TX_IQ, PCI_SAVE_EXIT), 0) << text();
  // I -2: high 0x0F, low 0x80 | Q 1
  EXPECT_EQ(block(1, 272), Bytes({0x0F, 0x81, 0x09, 0xFE}));
  // Preset to 1 so that the 0 expected below must come from the check; ending the tuning through
  // the dispatcher frees its table entry.
  BYTE active = 1;
  pcit_tuning_table_item_check(PCI_TUNE_TX_IQ, &active);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_RX);
}

// ---------------------------------------------------------------------------
// AFC

class AfcTest : public TuneTest {
 protected:
  // Type 8 again; the AFC tests set the phone's zero and slope themselves where they measure.
  void SetUp() override { start(8); }
};

// The phone's error is a straight line, and the tuning measures it 341 below and above the current
// value. With zero 100 and slope 0.01 the errors at -341 and 341 are -4.41 and 2.41, so the line
// crosses zero at -341 + 682 * 4.41 / 6.82 = 100. The recorded slope is scaled by 55 / 2, here to
// 0.275.
TEST_F(AfcTest, FindsTheZeroCrossingOfThePhonesFrequencyError) {
  struct Row {
    int zero;
    double slope;
    short measured_at;  // the AFC value the receiver control carries
  } rows[] = {{100, 0.01, 0}, {-250, 0.02, 0}, {700, 0.005, 600}, {0, -0.01, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zero);
    phone.st.afc_zero = row.zero;
    phone.st.afc_slope = row.slope;
    // This value is both input and result: the measurement is centred on it, and the crossing
    // found replaces it.
    rec().afc.dac = row.measured_at;
    EXPECT_EQ(pcit_afc_tuning_start(0), 0) << text();
    EXPECT_EQ(rec().operation_mode, PCI_CONTINUOUS_RX);
    EXPECT_EQ(rec().afc.points[0], row.measured_at - 341);
    EXPECT_EQ(rec().afc.points[2], row.measured_at + 341);
    // The AFC value is a whole number, so it may miss the phone's zero by a step.
    EXPECT_NEAR(rec().afc.dac, row.zero, 1);
    EXPECT_NEAR(rec().afc.slope, row.slope * 55 / 2, 1e-4);
    // The middle error belongs to the crossing found, not to the value measured at: in the first
    // row the phone's error at 0 is -1, but this one is close to 0.
    EXPECT_NEAR(rec().afc.errors[1], row.slope * (rec().afc.dac - row.zero), 1e-3);
    EXPECT_NEAR(rec().afc.errors[2] - rec().afc.errors[0], row.slope * 682, 1e-3);
    double v;
    ASSERT_EQ(pcit_afc_value_load(PCI_TVAL_AFC_DAC, &v), 0);
    EXPECT_EQ(v, rec().afc.dac);
    // Measured again at what it found, the phone is on frequency.
    EXPECT_EQ(pcit_afc_tuning_start(0), 0);
    // One step of the AFC value is worth one slope, so this allows one and a half steps.
    EXPECT_NEAR(rec().afc.errors[1], 0, std::fabs(row.slope) * 1.5);
  }
}

// The zero crossing becomes the AFC value, a signed word: at its ends it is
// taken; one beyond is a failed measurement that changes nothing.
TEST_F(AfcTest, ZeroCrossingPastTheAfcWordFails) {
  // The measuring points themselves fit a signed word (32000 + 341 = 32341), so in the refused
  // rows it is only the computed crossing that does not.
  struct Row {
    int zero;
    short measured_at;
    bool fits;
  } rows[] = {{32766, 32000, true}, {32769, 32000, false}, {-32767, -32000, true}, {-32770, -32000, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zero);
    phone.st.afc_zero = row.zero;
    phone.st.afc_slope = 0.01;
    rec().afc.dac = row.measured_at;
    // The slope and the first point get values no measurement here would produce, so a failed run
    // that wrote any part of its result would show.
    rec().afc.slope = 1.5f;
    rec().afc.points[0] = 7;
    if (!row.fits) {
      EXPECT_EQ(pcit_afc_tuning_start(0), 128);
      EXPECT_EQ(text(), "pcit_afc_tuning_start: 'measurement failed!'");
      EXPECT_EQ(rec().afc.dac, row.measured_at);
      EXPECT_EQ(rec().afc.slope, 1.5f);
      EXPECT_EQ(rec().afc.points[0], 7);
      continue;
    }
    ASSERT_EQ(pcit_afc_tuning_start(0), 0) << text();
    EXPECT_NEAR(rec().afc.dac, row.zero, 1);
    EXPECT_EQ(rec().afc.points[0], row.measured_at - 341);
  }
}

// The answer holds three AFC values from byte 2 and their three errors from byte 8, as 16-bit
// words. Two equal values or errors give no usable line, and the tuning then fails with 128 and
// leaves the record as it was. Faults in the exchange itself keep their own codes: 130 for a
// refusal, 129 for silence.
TEST_F(AfcTest, RepeatedMeasurementsFail) {
  struct Row {
    const char* name;
    std::function<void(Bytes&)> change;
  } rows[] = {
      {"a1_equals_a2", [](Bytes& d) { d[2] = d[4], d[3] = d[5]; }},
      {"f1_equals_f3", [](Bytes& d) { d[8] = d[12], d[9] = d[13]; }},
      {"flat_line", [](Bytes& d) { std::fill(d.begin() + 8, d.begin() + 14, 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    phone.clear_faults();
    phone.answer_wrongly(0x40, 6, -1, row.change);
    // Set again in each row because a successful start would overwrite both.
    rec().afc.dac = 5;
    rec().afc.slope = 1.5f;
    EXPECT_EQ(pcit_afc_tuning_start(0), 128);
    EXPECT_EQ(text(), "pcit_afc_tuning_start: 'measurement failed!'");
    EXPECT_EQ(rec().afc.dac, 5);
    EXPECT_EQ(rec().afc.slope, 1.5f);
  }
  phone.clear_faults();
  phone.answer_wrongly(0x40, 6, -1, [](Bytes& d) { d[1] = 1; });  // the phone refuses
  EXPECT_EQ(pcit_afc_tuning_start(0), 130);
  EXPECT_EQ(text(), "msg_loc_frequency_error_read: 'resp status not OK'");
  phone.clear_faults();
  phone.stay_silent(0x40, 6);
  EXPECT_EQ(pcit_afc_tuning_start(0), 129);
  phone.clear_faults();
  phone.stay_silent(0x40, 119);
  phone.clear_requests();
  EXPECT_EQ(pcit_afc_tuning_start(0), 129);
  // The receiver control comes first; when it gets no answer the frequency error is not asked for.
  EXPECT_EQ(commands(), std::vector<int>({119}));
}

// The error ids run against the array: 4240 loads entry 2, 4241 entry 1 and 4242 entry 0. The
// values are exact in binary, so they can be compared without a tolerance.
TEST_F(AfcTest, LoadsAndEnds) {
  rec().afc.dac = 123;
  rec().afc.errors[0] = -1.5f;
  rec().afc.errors[1] = 0.25f;
  rec().afc.errors[2] = 2.0f;
  rec().afc.slope = 0.375f;
  rec().afc.psw_slope = -20.0f;
  rec().afc.init_value = 300.0f;
  struct Row {
    WORD id;
    double value;
  } loads[] = {{4239, 123}, {4240, 2.0}, {4241, 0.25}, {4242, -1.5}, {4243, 0.375}};
  for (const auto& row : loads) {
    double v = 0;
    EXPECT_EQ(pcit_afc_value_load(row.id, &v), 0);
    EXPECT_EQ(v, row.value) << row.id;
  }
  double v;
  EXPECT_EQ(pcit_afc_value_load(4244, &v), 16);
  EXPECT_EQ(text(), "pcit_afc_value_load: 'default:'");

  // Unlike the I/Q tuning, the AFC tuning sends no receiver control on exit.
  EXPECT_EQ(pcit_afc_tuning_end(PCI_EXIT), 0);
  EXPECT_TRUE(phone.requests().empty());
  EXPECT_EQ(pcit_afc_tuning_end(PCI_PREPARE), 16);
  EXPECT_EQ(text(), "pcit_afc_tuning_end: PCI_PREPARE: 'not supported!'");
  EXPECT_EQ(pcit_afc_tuning_end(3806), 18);
  EXPECT_EQ(text(), "pcit_afc_tuning_end: 'default:'");
  EXPECT_TRUE(phone.requests().empty());
  // All three save codes write the same block; erasing it before each call shows that each one
  // does.
  for (WORD code : {PCI_SAVE, PCI_SAVE_EXIT, PCI_PREPARE_SAVE_EXIT}) {
    phone.st.blocks.erase({1, 263});
    EXPECT_EQ(pcit_afc_tuning_end(code), 0);
    // slope * 8192 = 3072; the PSW slope -20 as its 16-bit word
    EXPECT_EQ(block(1, 263), words({3072, 0xFFEC, 300}));
  }
}

}  // namespace

namespace {

// The AFC block's words go out as their 16 bits of either sign; a value
// beyond them is refused and nothing is written.
TEST_F(AfcTest, TheSavedWordsKeepTo16Bits) {
  struct Row {
    const char* name;
    float slope, psw_slope, init_value;
    WORD result;
    std::vector<WORD> block;  // empty: nothing written
  } rows[] = {
      {"slope at the top", 65535.0f / 8192, 0, 0, 0, {0xFFFF, 0, 0}},
      {"slope at the bottom", -4.0f, 0, 0, 0, {0x8000, 0, 0}},
      {"slope one past the top", 8.0f, 0, 0, 18, {}},
      {"slope one below the bottom", -32769.0f / 8192, 0, 0, 18, {}},
      {"psw slope at the top", 0, 65535, 0, 0, {0, 0xFFFF, 0}},
      {"psw slope one past the top", 0, 65536, 0, 18, {}},
      {"init value at the bottom", 0, 0, -32768, 0, {0, 0, 0x8000}},
      {"init value one below the bottom", 0, 0, -32769, 18, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rec().afc.slope = row.slope;
    rec().afc.psw_slope = row.psw_slope;
    rec().afc.init_value = row.init_value;
    phone.st.blocks.erase({1, 263});
    phone.clear_requests();
    EXPECT_EQ(pcit_afc_tuning_end(PCI_SAVE), row.result);
    // The empty expected block stands for a refusal; one value out of range stops the whole block
    // before a request is made.
    if (row.block.empty()) {
      EXPECT_EQ(text(), "pcic_afc_values_write: 'value out of range!'");
      EXPECT_TRUE(phone.requests().empty());
    } else {
      Bytes want;
      // The phone's block holds each word high byte first.
      for (WORD w : row.block) want.insert(want.end(), {BYTE(w >> 8), BYTE(w)});
      EXPECT_EQ(block(1, 263), want);
    }
  }
}

}  // namespace
