// A/D calibrations and the IR test against the simulated phone: the
// averaged conversions follow the battery, charger and charging conditions
// a test sets; the saves reach the phone's tuning-value store.
#include "proc/pci_proc.h"
#include "tune_fixture.h"

namespace {

using Model = sim::Kp31xTuningModel;

// Fixture for the A/D tests: each test starts from the same battery, resistor, temperature,
// charger and current settings, so the raw values 614, 184, 472, 512 and 341 recur as literals
// throughout.
class AdTest : public TuneTest {
 protected:
  void SetUp() override {
    start(8);
    phone.tuning.battery_mv = 3600;
    phone.tuning.bsi_kohm = 22;
    phone.tuning.battery_temp_c = 30;
    phone.tuning.charger_mv = 8000;
    phone.tuning.charge_ma = 500;
  }
  // Copies the eight slots out of the phone record, so that one comparison shows both the slot a
  // call wrote and the neighbours it had to leave alone.
  std::vector<int> slots() const {
    return std::vector<int>(phone_data->ad_values, phone_data->ad_values + 8);
  }
};

// Pins the raw values that the simulator derives from the SetUp conditions. The tests below
// compare against these numbers directly, so a change to the model's scaling shows up here first.
TEST_F(AdTest, TheModelsConversions) {
  EXPECT_EQ(Model::battery_raw(3600), 614);
  EXPECT_EQ(Model::bsi_raw(22), 184);
  EXPECT_EQ(Model::temperature_raw(30), 472);
  EXPECT_EQ(Model::charger_raw(8000), 512);
  EXPECT_EQ(Model::current_raw(500), 341);
}

// The requested count arrives as a double, loses its fraction, is cut to its low byte and is then
// clamped to 3..20. So 276 becomes 20 and 259 becomes 3, while -1 becomes 255 and is clamped to
// 20.
TEST_F(AdTest, SampleCountIsTheLowByteBetween3And20) {
  struct Row {
    double value;
    BYTE n;
  } rows[] = {{1.9, 3}, {0, 3}, {10, 10}, {25, 20}, {276, 20}, {259, 3}, {-1, 20}, {3.99, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    // Cleared for each row, so that 614 must come from this row's conversion and not from the one
    // before.
    rec().ad_values[2] = 0;
    EXPECT_EQ(pcit_batt_voltage_value_set(PCI_TVAL_AD_AVERAGED, row.value), 0) << text();
    EXPECT_EQ(request(151), Bytes({151, 2, 7, row.n}));
    EXPECT_EQ(rec().ad_values[2], 614);
  }
}

// One lowest and one highest sample are dropped and the rest averaged with rounding to nearest.
// For 100, 102, 98, 500, 101 that leaves (100 + 102 + 101) / 3 = 101. The divisor follows the
// samples received, not the count asked for, so asking for 10 and getting 5 gives the same 101.
// Fewer than three samples fail with 17.
TEST_F(AdTest, AveragesOnlyWhatThePhoneSent) {
  // With no battery voltage set, the simulator answers from st.ad_samples, which lets each row
  // choose the samples exactly.
  phone.tuning.battery_mv.reset();  // the phone's fixed samples
  struct Row {
    const char* name;
    std::vector<WORD> samples;
    double asked;
    WORD result;
    int slot;
  } rows[] = {
      {"trimmed_mean", {100, 102, 98, 500, 101}, 5, 0, 101},
      {"fewer_than_asked", {100, 102, 98, 500, 101}, 10, 0, 101},
      {"half_up", {10, 11, 12, 13}, 4, 0, 12},  // 11.5
      {"below_half", {10, 11, 11, 12, 10}, 5, 0, 11},  // 10.67
      {"two_sent", {10, 11}, 10, 17, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    phone.st.ad_samples = row.samples;
    // A marker value: the two_sent row expects 7 afterwards, which shows that a failed average
    // leaves the slot unwritten.
    rec().ad_values[2] = 7;
    EXPECT_EQ(pcit_batt_voltage_value_set(PCI_TVAL_AD_AVERAGED, row.asked), row.result);
    EXPECT_EQ(rec().ad_values[2], row.slot);
  }
  // Left by the last row, the one with too few samples. A row added after it would change this
  // text.
  EXPECT_EQ(text(), "pcit_calculate_ad_result: 'values_amount < 3!'");
}

// Goes through the generic pci_proc and pci_tuning_value entry points instead of the pcit_
// functions, from start through measuring and reading back to the save.
TEST_F(AdTest, BatteryVoltageThroughTheDispatchersToTheTuningValueStore) {
  ASSERT_EQ(pci_proc_start(PCI_TUNE_BATT_VOLTAGE, PCI_DEFAULT), 0) << text();
  // A start with PCI_DEFAULT reads no conversions: command 104, which PCI_READ_PHONE adds in the
  // charger test below, is absent.
  EXPECT_EQ(commands(), std::vector<int>({8, 142}));
  EXPECT_EQ(phone.st.charge_control, 0);
  ASSERT_EQ(pci_tuning_value_set(PCI_TVAL_AD_AVERAGED, 10, PCI_PHONE), 0) << text();
  double v;
  ASSERT_EQ(pci_tuning_value_get(PCI_TVAL_BATT_VOLTAGE, &v, PCI_PC), 0);
  EXPECT_EQ(v, 614);
  ASSERT_EQ(pci_proc_end(PCI_TUNE_BATT_VOLTAGE, PCI_SAVE_EXIT), 0) << text();
  EXPECT_EQ(phone.st.tuning_masks, std::vector<WORD>({1024}));
  // The save carries a 16-bit mask, high byte first, then eight 16-bit slots. The mask bit is 1 <<
  // (8 + slot), so slot 2 gives 1024, or bytes 4, 0. Slot n begins at byte 3 + 2n, which puts 614
  // = 0x0266 in bytes 7 and 8.
  EXPECT_EQ(request(122), Bytes({122, 4, 0, 0, 0, 0, 0, 0x02, 0x66, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(phone.st.tuning[2], 614);
  // Ending the tuning moves the charge control from the 0 set at the start to 3.
  EXPECT_EQ(phone.st.charge_control, 3);
}

TEST_F(AdTest, BatteryVoltageFromTheCurrentConversionChangesOnlyItsSlot) {
  // Gives every slot its own index as value, so a write to a wrong slot would be visible.
  for (int i = 0; i < 8; ++i) rec().ad_values[i] = WORD(i);
  // With this id the second argument is not the value to store: 0 is passed, yet the slot receives
  // the measured 614.
  EXPECT_EQ(pcit_batt_voltage_value_set(PCI_TVAL_BATT_VOLTAGE, 0), 0);
  EXPECT_EQ(slots(), std::vector<int>({0, 1, 614, 3, 4, 5, 6, 7}));
  EXPECT_EQ(pcit_batt_voltage_value_set(4254, 0), 16);
  EXPECT_EQ(text(), "pcit_batt_voltage_value_set: 'default:'");
}

// Runs two tunings one after the other on the same phone. The voltage tuning holds charging at
// control 0, while the current tuning sets control 1, without which there would be no current to
// measure.
TEST_F(AdTest, ChargerVoltageAndChargeCurrent) {
  ASSERT_EQ(pcit_charge_voltage_tuning_start(PCI_READ_PHONE), 0);
  EXPECT_EQ(commands(), std::vector<int>({8, 142, 104}));
  EXPECT_EQ(slots()[5], 512);
  EXPECT_EQ(slots()[7], 0);  // no charging, no current
  // Changed after the start has already filled slot 5 with 512, so 575 can come only from a new
  // measurement.
  phone.tuning.charger_mv = 9000;
  ASSERT_EQ(pcit_charge_voltage_value_set(PCI_TVAL_CHARGE_VOLTAGE, 10), 0);
  EXPECT_EQ(slots()[5], 575);
  ASSERT_EQ(pcit_charge_voltage_tuning_end(PCI_SAVE), 0);
  EXPECT_EQ(phone.st.tuning[5], 575);
  EXPECT_EQ(phone.st.charge_control, 3);

  // Forgets the voltage tuning's requests, so the command list at the end covers the current
  // tuning alone. The masks are not cleared, which is why 8192 still precedes 0x8000 there.
  phone.clear_requests();
  ASSERT_EQ(pcit_charge_current_tuning_start(PCI_DEFAULT), 0);
  EXPECT_EQ(phone.st.charge_control, 1);
  ASSERT_EQ(pcit_charge_current_value_set(PCI_TVAL_CHARGE_CURRENT, 10), 0);
  EXPECT_EQ(slots()[7], 341);
  double v;
  ASSERT_EQ(pcit_charge_current_value_load(PCI_TVAL_CHARGE_CURRENT, &v), 0);
  EXPECT_EQ(v, 341);
  // The store changes the record without a request to the phone and drops the fraction, so 350.9
  // is kept and later saved as 350.
  ASSERT_EQ(pcit_charge_current_value_store(PCI_TVAL_CHARGE_CURRENT, 350.9), 0);
  ASSERT_EQ(pcit_charge_current_tuning_end(PCI_PREPARE_SAVE_EXIT), 0);
  EXPECT_EQ(phone.st.tuning_masks, std::vector<WORD>({8192, 0x8000}));
  EXPECT_EQ(phone.st.tuning[7], 350);
  // Commands 8 and 142 belong to the start, 151 to the measurement, and 122 and the second 142 to
  // the save and the charging control at the end.
  EXPECT_EQ(commands(), std::vector<int>({8, 142, 151, 122, 142}));
}

// The charge current is kept as an unsigned word: its limits reach the
// phone, a value one beyond either is refused and leaves the slot.
TEST_F(AdTest, ChargeCurrentStoreKeepsToAWord) {
  struct Row {
    double value;
    WORD result;
    int slot;
  } rows[] = {{0, 0, 0}, {65535.9, 0, 65535}, {-1, 18, 777}, {65536, 18, 777}, {-0.5, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    ASSERT_EQ(pcit_charge_current_tuning_start(PCI_DEFAULT), 0);
    // Seeds the slot with a valid value, so a refused store can be told from one that wrote 0. The
    // refused rows then save this 777 to the phone.
    ASSERT_EQ(pcit_charge_current_value_store(PCI_TVAL_CHARGE_CURRENT, 777), 0);
    // Empties the error text, because the accepted rows expect it to be still empty after the
    // store.
    pci_last_error_set(0, "");
    EXPECT_EQ(pcit_charge_current_value_store(PCI_TVAL_CHARGE_CURRENT, row.value), row.result);
    EXPECT_EQ(text(), row.result ? "pcit_charge_current_value_store: 'value out of range!'" : "");
    EXPECT_EQ(slots()[7], row.slot);
    ASSERT_EQ(pcit_charge_current_tuning_end(PCI_SAVE_EXIT), 0);
    EXPECT_EQ(phone.st.tuning[7], row.slot);
  }
}

// One call with PCI_TVAL_AD_AVERAGED fills slots 2 to 5 in that order, leaving 0, 1, 6 and 7
// alone. Results are written as they arrive, so a failure part way leaves the earlier channels
// changed.
TEST_F(AdTest, AdConverterMeasuresFourChannelsInTurn) {
  ASSERT_EQ(pcit_ad_converter_tuning_start(PCI_READ_PHONE), 0);
  ASSERT_EQ(pcit_ad_converter_value_set(PCI_TVAL_AD_AVERAGED, 10), 0) << text();
  EXPECT_EQ(slots(), std::vector<int>({0, 0, 614, 184, 472, 512, 0, 0}));
  struct Row {
    WORD id;
    double value;
  } loads[] = {{4252, 512}, {4253, 614}, {4355, 184}, {4356, 472}};
  for (const auto& row : loads) {
    double v;
    EXPECT_EQ(pcit_ad_converter_value_load(row.id, &v), 0);
    EXPECT_EQ(v, row.value);
  }
  ASSERT_EQ(pcit_ad_converter_tuning_end(PCI_SAVE_EXIT), 0);
  // The four slot bits together: 1024 + 2048 + 4096 + 8192 = 15360.
  EXPECT_EQ(phone.st.tuning_masks, std::vector<WORD>({15360}));
  EXPECT_EQ(std::vector<int>(phone.st.tuning.begin(), phone.st.tuning.end()),
            std::vector<int>({0, 0, 614, 184, 472, 512, 0, 0}));

  // Failing at channel 4: channels 2 and 3 are already in.
  for (WORD& s : rec().ad_values) s = 1;
  // A new battery voltage makes slot 2 turn into 512, so its change from 1 is clearly this call's
  // work.
  phone.tuning.battery_mv = 3000;
  phone.stay_silent(0x40, 151, 4);
  EXPECT_EQ(pcit_ad_converter_value_set(PCI_TVAL_AD_AVERAGED, 10), 129);
  EXPECT_EQ(slots(), std::vector<int>({1, 1, 512, 184, 1, 1, 1, 1}));
  double v;
  EXPECT_EQ(pcit_ad_converter_value_set(4254, 0), 16);
  EXPECT_EQ(pcit_ad_converter_value_load(4254, &v), 16);
  EXPECT_EQ(text(), "pcit_ad_converter_value_load: 'default:'");
}

// The four tunings that touch the charging control share their return codes, and the error text is
// built from the function's prefix. A known code that does not apply gives 16, an unknown end code
// such as 3806 gives 18, and neither reaches the phone.
TEST_F(AdTest, StartAndEndCodesOfTheChargingTunings) {
  struct Row {
    const char* function;
    WORD (*start)(WORD);
    WORD (*end)(WORD);
  } rows[] = {
      {"pcit_batt_voltage", pcit_batt_voltage_tuning_start, pcit_batt_voltage_tuning_end},
      {"pcit_charge_voltage", pcit_charge_voltage_tuning_start, pcit_charge_voltage_tuning_end},
      {"pcit_ad_converter", pcit_ad_converter_tuning_start, pcit_ad_converter_tuning_end},
      {"pcit_charge_current", pcit_charge_current_tuning_start, pcit_charge_current_tuning_end},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    const std::string name = row.function;
    phone.clear_requests();
    phone.clear_faults();
    EXPECT_EQ(row.start(PCI_READ_PHONE_MODE3), 16);
    EXPECT_EQ(text(), name + "_tuning_start: 'default:'");
    EXPECT_EQ(row.end(PCI_PREPARE), 16);
    EXPECT_EQ(text(), name + "_tuning_end: 'PCI_PREPARE:'");
    EXPECT_EQ(row.end(3806), 18);
    EXPECT_EQ(text(), name + "_tuning_end: 'default:'");
    EXPECT_TRUE(phone.requests().empty());
    // Leaving without saving still sends 142, so the charging control is put back even though
    // nothing is stored.
    EXPECT_EQ(row.end(PCI_EXIT), 0);
    EXPECT_EQ(commands(), std::vector<int>({142}));
    // A save the phone does not answer skips the charging control.
    phone.clear_requests();
    phone.stay_silent(0x40, 122);
    EXPECT_EQ(row.end(PCI_SAVE_EXIT), 129);
    EXPECT_EQ(commands(), std::vector<int>({122}));
    phone.clear_faults();
    // Silences the first command of a start, which must then report 129.
    phone.stay_silent(0x40, 8);
    EXPECT_EQ(row.start(PCI_DEFAULT), 129);
  }
}

// The charger voltage and charge current take only their own value id.
TEST_F(AdTest, TheChargingChannelsTakeTheirOwnValueIds) {
  struct Row {
    const char* function;
    WORD (*load)(WORD, double*);
    WORD (*set)(WORD, double);
    WORD own, other;
    int slot;
  } rows[] = {
      {"pcit_charge_voltage", pcit_charge_voltage_value_load, pcit_charge_voltage_value_set, 4252, 4354, 5},
      {"pcit_charge_current", pcit_charge_current_value_load, pcit_charge_current_value_set, 4354, 4252, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    const std::string name = row.function;
    // A sentinel: a refused load must leave the caller's variable as it was.
    double v = -1;
    EXPECT_EQ(row.load(row.other, &v), 16);
    EXPECT_EQ(text(), name + "_value_load: 'default:'");
    EXPECT_EQ(v, -1);
    phone.clear_requests();
    EXPECT_EQ(row.set(row.other, 10), 16);
    EXPECT_EQ(text(), name + "_value_set: 'default:'");
    EXPECT_TRUE(phone.requests().empty());
    phone_data->ad_values[row.slot] = 432;
    EXPECT_EQ(row.load(row.own, &v), 0);
    EXPECT_EQ(v, 432);
  }
}

// These two tunings measure during the start itself, with ten samples, and send neither 8 nor 142.
// The command lists prove that charging is not touched at the start or at the end.
TEST_F(AdTest, BatterySizeAndTemperatureLeaveChargingAlone) {
  struct Row {
    const char* function;
    WORD (*start)(WORD);
    WORD (*end)(WORD);
    int slot;
    WORD mask;
    int raw;
  } rows[] = {
      {"pcit_bsi", pcit_bsi_tuning_start, pcit_bsi_tuning_end, 3, 2048, 184},
      {"pcit_batt_temp", pcit_batt_temp_tuning_start, pcit_batt_temp_tuning_end, 4, 4096, 472},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    const std::string name = row.function;
    phone.clear_requests();
    phone.st.tuning_masks.clear();
    EXPECT_EQ(row.start(PCI_DEFAULT), 0);
    EXPECT_EQ(request(151), Bytes({151, BYTE(row.slot), 7, 10}));
    EXPECT_EQ(commands(), std::vector<int>({151}));
    EXPECT_EQ(slots()[row.slot], row.raw);
    EXPECT_EQ(row.start(PCI_READ_PHONE), 0);
    EXPECT_EQ(row.start(PCI_READ_PHONE_MODE3), 16);
    EXPECT_EQ(text(), name + "_tuning_start: 'default:'");

    // Differs from the measured value, so the save must take what the record holds at that moment.
    rec().ad_values[row.slot] = 612;
    phone.clear_requests();
    EXPECT_EQ(row.end(PCI_SAVE_EXIT), 0);
    // Apart from the mask and the saved slot the frame is zero. For slot 3 the value 612 goes to
    // bytes 9 and 10 as 2 and 100, and the mask 2048 gives 8 in byte 1.
    Bytes expected(19, 0);
    expected[0] = 122;
    expected[1] = BYTE(row.mask >> 8);
    expected[3 + 2 * row.slot] = 612 >> 8;
    expected[4 + 2 * row.slot] = 612 & 0xFF;
    EXPECT_EQ(request(122), expected);
    EXPECT_EQ(commands(), std::vector<int>({122}));
    // A stale code makes the next check meaningful: PCI_EXIT resets the code to 0 but leaves a
    // text behind.
    pci_last_error_set(5, "");
    EXPECT_EQ(row.end(PCI_EXIT), 0);
    EXPECT_EQ(pci_last_error_code_get(), 0);
    EXPECT_EQ(text(), name + "_tuning_end: 'PCI_EXIT'");
    EXPECT_EQ(row.end(PCI_PREPARE), 16);
    EXPECT_EQ(text(), name + "_tuning_end: 'PCI_PREPARE:'");
    EXPECT_EQ(row.end(3806), 18);
    EXPECT_EQ(text(), name + "_tuning_end: 'default:'");
    // Still the single save: the exit and the two refused codes sent nothing.
    EXPECT_EQ(commands(), std::vector<int>({122}));
  }
}

// ---------------------------------------------------------------------------
// IR test

class IrTest : public TuneTest {
 protected:
  void SetUp() override { start(8); }
};

// A good run exchanges two infrared frames, with ids 31 and 28, and leaves 1 in ir_test_result.
// That result survives the end call.
TEST_F(IrTest, PassesOverTheIrLink) {
  ASSERT_EQ(pci_proc_start(PCI_BUS_IR, PCI_READ_PHONE), 0) << text();
  EXPECT_EQ(phone.st.ir_frame_ids, std::vector<BYTE>({31, 28}));
  ASSERT_EQ(pci_proc_end(PCI_BUS_IR, PCI_EXIT), 0) << text();
  EXPECT_EQ(rec().ir_test_result, 1);
}

// Separates a broken infrared link, in either direction, from a phone that is silent on the bus.
// The first two give 19 with a text naming the direction; the last gives 129.
TEST_F(IrTest, Failures) {
  struct Row {
    const char* name;
    std::function<void(sim::Kp31xPhone&)> setup;
    WORD result;
    std::string text;
  } rows[] = {
      {"the_phone_never_got_it", [](sim::Kp31xPhone& p) { p.st.ir_link_works = false; }, 19,
       "pcit_ir_test_start: 'phone did not receive IR msg'"},
      {"its_answer_was_lost",
       [](sim::Kp31xPhone& p) { p.answer_wrongly(0x40, 148, 1, [](Bytes& d) { d[0] = 0; }); }, 19,
       "pcit_ir_test_start: 'phone sent but travix didn't receive IR msg'"},
      {"no_answer_on_the_bus", [](sim::Kp31xPhone& p) { p.stay_silent(0x40, 148, 0); }, 129, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    phone.clear_faults();
    phone.st.ir_link_works = true;
    // Neither a pass nor a failure value, so the 0 expected below must have been written by this
    // run.
    rec().ir_test_result = 5;
    row.setup(phone);
    EXPECT_EQ(pcit_ir_test_start(PCI_READ_PHONE), row.result);
    // The silent row has no text of its own, and for it neither the text nor the stored result is
    // checked.
    if (!row.text.empty()) {
      EXPECT_EQ(text(), row.text);
      EXPECT_EQ(rec().ir_test_result, 0);
    }
  }
  struct End {
    WORD code;
    WORD result;
    std::string text;
  } ends[] = {{PCI_SAVE, 16, "pcit_ir_test_end: 'PCI_SAVE:'"},
              {PCI_SAVE_EXIT, 16, "pcit_ir_test_end: 'PCI_SAVE_EXIT:'"},
              {PCI_PREPARE, 16, "pcit_ir_test_end: 'PCI_PREPARE:'"},
              {PCI_PREPARE_SAVE_EXIT, 16, "pcit_ir_test_end: 'PCI_PREPARE_SAVE_EXIT:'"},
              {3806, 18, "pcit_ir_test_end: 'default:'"}};
  // The infrared test has nothing to save or prepare, so these codes are refused with 16, and an
  // unknown one with 18.
  for (const End& e : ends) {
    EXPECT_EQ(pcit_ir_test_end(e.code), e.result);
    EXPECT_EQ(text(), e.text);
  }
  EXPECT_EQ(pcit_ir_test_start(PCI_DEFAULT), 16);
  EXPECT_EQ(text(), "pcit_ir_test_start: 'default:'");
}

}  // namespace
