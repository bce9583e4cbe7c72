// RSSI, RX and RX sensitivity tuning against the simulated phone and its
// signal generator: gain codes that follow the level, their linearity, the
// saved gain-code and AFC blocks, and the burst measurements.
#include "proc/pci_proc.h"
#include "tune_fixture.h"

#include <cmath>

namespace {

// Shared fixture: starts the program as type 8 against a phone whose generator gives -60 dBm, the
// level at which the expected gain codes are line(120, 24). A test that needs another level or
// type must set it itself, as the sensitivity rows do.
class RxTest : public TuneTest {
 protected:
  void SetUp() override {
    start(8);
    phone.tuning.generator_dbm = -60;
  }
  std::vector<int> codes() const {
    std::vector<int> out;
    for (short c : phone_data->gain_codes) out.push_back(c);
    return out;
  }
  // Expected gain codes as 20 evenly spaced values. line(120, 24) runs 120, 144, ... up to 120 +
  // 24 * 19 = 576.
  static std::vector<int> line(int offset, int step) {
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) out.push_back(offset + step * i);
    return out;
  }
  // Gain codes as they lie in a saved block: 16-bit words, high byte first, so 120 becomes 00 78
  // and 576 becomes 02 40.
  static Bytes block_of(const std::vector<int>& v) {
    Bytes out;
    for (int w : v) {
      out.push_back(BYTE(w >> 8));
      out.push_back(BYTE(w));
    }
    return out;
  }
};

TEST_F(RxTest, CalibrationsStartOnlyFromTheRecord) {
  struct Row {
    WORD (*start)(WORD);
    WORD code;
    WORD result;
    std::string text;
  } rows[] = {
      {pcit_rssi_tuning_start, PCI_READ_PHONE, 16, "pcit_rssi_tuning_start: 'only PCI_DEFAULT supported!'"},
      {pcit_rx_tuning_start, PCI_READ_PHONE_MODE3, 16, "pcit_rx_tuning_start: 'only PCI_DEFAULT supported!'"},
      {pcit_rxsens_tuning_start, PCI_READ_PHONE, 16,
       "pcit_rxsens_tuning_start: 'only PCI_DEFAULT supported!'"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.start(row.code), row.result);
    EXPECT_EQ(text(), row.text);
  }
  // The list must still be empty after all three refusals: the code is checked before the phone is
  // addressed.
  EXPECT_TRUE(phone.requests().empty());
  for (auto start : {pcit_rssi_tuning_start, pcit_rx_tuning_start}) {
    phone.clear_requests();
    // Begin in the pulsed mode, so that the continuous mode seen afterwards can only come from the
    // start call.
    rec().operation_mode = PCI_PULSED_RX;
    EXPECT_EQ(start(PCI_DEFAULT), 0) << text();
    EXPECT_EQ(rec().operation_mode, PCI_CONTINUOUS_RX);
    EXPECT_EQ(commands(), std::vector<int>({119}));
    EXPECT_EQ(request(119).at(9), 0);  // receiver mode byte of 1400
  }
}

TEST_F(RxTest, RssiGainCodesFollowTheGeneratorLevel) {
  struct Row {
    const char* name;
    double level;  // the value set
    BYTE selector;
    std::vector<int> codes;
  } rows[] = {
      {"at_the_level", -60.7, 60, line(120, 24)},
      {"positive_value", 60, 60, line(120, 24)},
      // calibrated at -50 dB while the generator gives -60: 80 steps low
      {"wrong_level", -50, 50, line(40, 24)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    phone.clear_requests();
    EXPECT_EQ(pcit_rssi_value_set(PCI_TVAL_RX_1, row.level), 0) << text();
    // The selector is the level's magnitude with the fraction cut off: -60.7 and 60 both send 60.
    // The -50 row then shows the scale: 10 dB off moves each code by 80, so 120 becomes 40, while
    // the step of 24 stays.
    EXPECT_EQ(request(5), Bytes({5, row.selector}));
    EXPECT_EQ(codes(), row.codes);
  }
  EXPECT_EQ(pcit_rssi_value_set(4203, -60), 16);
  EXPECT_EQ(text(), "pcit_rssi_value_set: 'default:'");

  // When the phone does not answer, the call returns 129 and the codes keep the values of the last
  // row, line(40, 24), rather than being cleared or half written.
  phone.stay_silent(0x40, 5);
  EXPECT_EQ(pcit_rssi_value_set(PCI_TVAL_RX_2, -60), 129);
  EXPECT_EQ(codes(), line(40, 24));
}

// The generator level goes to the phone as the byte of its magnitude: at
// the byte's end it is sent; one beyond, of either sign, is refused (18)
// before anything is sent and the gain codes stay.
TEST_F(RxTest, LevelsPastTheByteAreRefused) {
  struct Row {
    const char* name;
    double level;
    bool sent;
  } rows[] = {{"top", 255.9, true}, {"past_top", 256, false}, {"bottom", -255.9, true}, {"past_bottom", -256, false}};
  const struct {
    const char* name;
    WORD (*set)(WORD, double);
    const char* refused;
  } calls[] = {{"rssi", pcit_rssi_value_set, "pcit_rssi_value_set: 'value out of range!'"},
               {"rx", pcit_rx_value_set, "pcit_rx_value_set: 'value out of range!'"}};
  for (const auto& call : calls) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(call.name) + " " + row.name);
      // Refill with 0..19 on each pass, because an accepted row overwrites the codes; the last one
      // still being 19 then proves that a refusal wrote nothing.
      for (int i = 0; i < 20; ++i) rec().gain_codes[i] = short(i);
      phone.clear_requests();
      if (!row.sent) {
        EXPECT_EQ(call.set(PCI_TVAL_RX_1, row.level), 18);
        EXPECT_EQ(text(), call.refused);
        EXPECT_TRUE(phone.requests().empty());
        EXPECT_EQ(rec().gain_codes[19], 19);
        continue;
      }
      EXPECT_EQ(call.set(PCI_TVAL_RX_1, row.level), 0) << text();
      // 255.9 is cut to 255 and still fits. 256 would wrap to 0 in a byte, hence the refusal
      // above.
      EXPECT_EQ(request(5), Bytes({5, 255}));
    }
  }
}

TEST_F(RxTest, RssiLoads) {
  // Each code differs, so a wrong index shows. The ids have a gap at 4214: 4213 reads index 8 (10
  // * 8 - 5 = 75), 4215 reads index 9 (85), and 4225 reads index 19 (185).
  for (int i = 0; i < 20; ++i) rec().gain_codes[i] = short(10 * i - 5);
  rec().agc = PCI_AGC_DATA{1, 0, -300, 1, 45, 0};
  struct Row {
    WORD id;
    WORD result;
    double value;
  } rows[] = {{4205, 0, -5},    {4213, 0, 75},  {4214, 16, 0},  {4215, 0, 85},   {4225, 0, 185},
              {4226, 16, 0},    {0xF087, 0, 1}, {0xF088, 0, -300}, {0xF089, 0, 1}, {0xF08A, 0, 45},
              {4239, 16, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // Reset on each pass, so a refused id has to leave 0 and cannot pass on the value of the row
    // before.
    double v = 0;
    EXPECT_EQ(pcit_rssi_value_load(row.id, &v), row.result);
    EXPECT_EQ(v, row.value);
  }
  // Text left by the last row: 4239 is refused here, although pcit_rx_value_load accepts it as the
  // AFC start value.
  EXPECT_EQ(text(), "pcit_rssi_value_load: 'default:'");
}

TEST_F(RxTest, RssiEndChecksLinearityAndSavesTheBlock) {
  struct Row {
    const char* name;
    bool generator_on;
    WORD code;
    BYTE offset;
    WORD result;
    std::string text;
    bool saved;
  } rows[] = {
      {"prepare_save_exit", true, PCI_PREPARE_SAVE_EXIT, 0, 0, "", true},
      {"save_in_the_1800_band", true, PCI_SAVE, 5, 0, "", true},
      {"no_signal_no_slope", false, PCI_PREPARE_SAVE_EXIT, 0, 18, "pcic_rssi_calc: 'kk==0'", false},
      {"prepare_only", true, PCI_PREPARE, 0, 0, "", false},
      {"exit", true, PCI_EXIT, 0, 0, "pcit_rssi_tuning_end: 'PCI_EXIT'", false},
      {"other_code", true, 3806, 0, 0, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    phone.st.blocks.clear();
    phone.tuning.generator_on = row.generator_on;
    rec().tuning_memory_offset = row.offset;
    // This succeeds even with the generator off. The missing slope is noticed only by the
    // linearity calculation in the end call, which then returns 18 and skips the save.
    ASSERT_EQ(pcit_rssi_value_set(PCI_TVAL_RX_1, -60), 0);
    // Drop the requests and error text of the value set, so that what is checked below belongs to
    // the end call alone.
    phone.clear_requests();
    pci_last_error_set(0, "");
    EXPECT_EQ(pcit_rssi_tuning_end(row.code), row.result);
    EXPECT_EQ(text(), row.text);
    if (row.saved) {
      // The block number moves with the record's memory offset: 274 for offset 0, 279 for offset
      // 5.
      EXPECT_EQ(block(1, 274 + row.offset), block_of(line(120, 24)));
      EXPECT_EQ(commands(), std::vector<int>({213}));
    } else {
      EXPECT_TRUE(phone.requests().empty());
    }
    // Only the two codes with a prepare step are checked for linearity results. Codes on a
    // straight line deviate by 0; without a slope every entry is -99.
    if (row.code == PCI_PREPARE_SAVE_EXIT || row.code == PCI_PREPARE) {
      for (float r : rec().rssi_calc) EXPECT_FLOAT_EQ(r, row.generator_on ? 0.0f : -99.0f);
    }
  }
}

TEST_F(RxTest, RxCalibrationTakesTheAfcValuesToo) {
  phone.st.afc_zero = 100;
  phone.st.afc_slope = 0.01;
  ASSERT_EQ(pcit_rx_value_set(PCI_TVAL_RX_2, -60.2), 0) << text();
  EXPECT_EQ(codes(), line(120, 24));
  const PCI_AFC_DATA& afc = rec().afc;
  EXPECT_EQ(afc.init_value, 100.0f);
  // The phone sends errors in units of 1/2048: 0.01 * 341 = 3.41, times 2048 is 6983.68, rounded
  // to 6984. The expected value must carry this rounding, so it is about 3.4102 and not 3.41.
  EXPECT_FLOAT_EQ(afc.error_low, -6984 / 2048.0f);  // 0.01 * -341, as the phone sends it
  EXPECT_FLOAT_EQ(afc.error_high, 6984 / 2048.0f);
  EXPECT_EQ(afc.points[0], -341);
  EXPECT_EQ(afc.points[2], 341);
  // Distance between the two errors, about 6.82. It gives a slope of 55 * 6.82 / 682 = 0.55 and a
  // PSW slope of 341 / (4 * 6.82) = 12.5.
  const double d = 2 * 6984 / 2048.0;
  EXPECT_NEAR(afc.slope, 55 * d / 682, 1e-6);
  EXPECT_NEAR(afc.psw_slope, 341 / (4 * d), 1e-4);
  struct Row {
    WORD id;
    double value;
  } loads[] = {{4239, 100}, {4240, 6984 / 2048.0}, {4241, -6984 / 2048.0},
               {4243, float(55 * d / 682)}, {4244, float(341 / (4 * d))}};
  for (const auto& row : loads) {
    double v = 0;
    EXPECT_EQ(pcit_rx_value_load(row.id, &v), 0);
    EXPECT_NEAR(v, row.value, 1e-6) << row.id;
  }
  double v;
  EXPECT_EQ(pcit_rx_value_load(4242, &v), 16);
  EXPECT_EQ(text(), "pcit_rx_value_load: 'default:'");

  // Saved: the gain codes, then the AFC block with these values.
  phone.clear_requests();
  EXPECT_EQ(pcit_rx_tunig_end(PCI_SAVE_EXIT), 0) << text();
  EXPECT_EQ(commands(), std::vector<int>({213, 213}));
  EXPECT_EQ(block(1, 274), block_of(line(120, 24)));
  // Both slopes are cut to whole numbers, the first after scaling by 8192: 0.550025 * 8192 gives
  // 4505, and 12.5 (just below) gives 12. The start value 100 goes in unscaled.
  EXPECT_EQ(block(1, 263), words({int(afc.slope * 8192.0), int(afc.psw_slope), 100}));
  EXPECT_EQ(pcit_rx_tunig_end(PCI_EXIT), 0);
  EXPECT_EQ(text(), "pcit_rx_tunig_end: 'PCI_EXIT:'");
}

TEST_F(RxTest, RxCalibrationWithEqualErrorsCannotGiveAPswSlope) {
  phone.answer_wrongly(0x40, 5, -1, [](Bytes& d) {
    d[46] = d[48] = 0x0C;  // both errors 1.5
    d[47] = d[49] = 0x00;
  });
  // Preset values tell written fields from untouched ones. With equal errors the slope becomes 0
  // by plain calculation, but the PSW slope would divide by their difference, so the call stops
  // there and 9 stays. Points and errors are already stored by then.
  rec().afc.slope = 7;
  rec().afc.psw_slope = 9;
  EXPECT_EQ(pcit_rx_value_set(PCI_TVAL_RX_1, -60), 133);
  EXPECT_EQ(text(), "pcit_rx_value_set: afc3==afc2->divide/0");
  EXPECT_EQ(rec().afc.slope, 0.0f);
  EXPECT_EQ(rec().afc.psw_slope, 9.0f);
  EXPECT_EQ(rec().afc.points[2], 341);
  EXPECT_EQ(rec().afc.error_high, 1.5f);
}

TEST_F(RxTest, RssiThroughTheDispatchers) {
  rec().tuning_memory_offset = 5;
  ASSERT_EQ(pci_proc_start(PCI_TUNE_RSSI, PCI_DEFAULT), 0) << text();
  ASSERT_EQ(pci_tuning_value_set(PCI_TVAL_RX_1, -60, PCI_PHONE), 0) << text();
  double v;
  ASSERT_EQ(pci_tuning_value_get(4215, &v, PCI_PC), 0);
  // Id 4215 is gain code index 9, so 120 + 216 = 336.
  EXPECT_EQ(v, 120 + 24 * 9);
  ASSERT_EQ(pci_proc_end(PCI_TUNE_RSSI, PCI_PREPARE_SAVE_EXIT), 0) << text();
  EXPECT_EQ(block(1, 279), block_of(line(120, 24)));
  // Start from 1, so that the 0 must have been written by the check.
  BYTE active = 1;
  pcit_tuning_table_item_check(PCI_TUNE_RSSI, &active);
  EXPECT_EQ(active, 0);
}

// ---------------------------------------------------------------------------
// RX sensitivity

class RxSensTest : public RxTest {};

TEST_F(RxSensTest, StartSetsTheGainAndEndRestoresIt) {
  rec().agc.gain = 40;
  rec().agc.mode = 1;
  rec().agc.dac = 10;
  rec().rx_sens.gain = -93.6f;
  rec().operation_mode = PCI_PULSED_RX;
  EXPECT_EQ(pcit_rxsens_tuning_start(PCI_DEFAULT), 0) << text();
  // The gain is the magnitude of rx_sens.gain without its fraction: -93.6 gives 93. The old gain
  // 40 and mode 1 have to be kept for the end call.
  EXPECT_EQ(rec().agc.gain, 93);
  EXPECT_EQ(rec().agc.mode, 0);
  EXPECT_EQ(rec().agc.front_end, 1);  // 93 dB is past the front-end threshold
  EXPECT_EQ(rec().operation_mode, PCI_CONTINUOUS_RX);
  EXPECT_EQ(request(119).at(9), 0);

  // A refused end must not use up the kept values: the PCI_EXIT below still restores 40 and 1.
  EXPECT_EQ(pcit_rxsens_tuning_end(PCI_SAVE), 16);
  EXPECT_EQ(text(), "pcit_rxsens_tuning_end: 'only PCI_EXIT supported!'");
  phone.clear_requests();
  EXPECT_EQ(pcit_rxsens_tuning_end(PCI_EXIT), 0) << text();
  EXPECT_EQ(rec().agc.gain, 40);
  EXPECT_EQ(rec().agc.mode, 1);
  EXPECT_EQ(rec().operation_mode, PCI_PULSED_RX);
  const Bytes control = request(119);
  ASSERT_EQ(control.size(), 11u);
  EXPECT_EQ(control[9], 1);
  EXPECT_EQ(control[7] << 8 | control[8], 10);  // the DAC of gain mode 1
}

TEST_F(RxSensTest, NoiseThenSignalGiveTheSensitivity) {
  struct Row {
    const char* name;
    double noise_amplitude, generator, imbalance;
    double signal_db, noise_db;  // expected burst powers
    BYTE type;
  } rows[] = {
      // noise uniform in +-4 on I and Q: 2 * 16 / 3; the signal 1000 (-60 dBm)
      {"gsm", 4, -60, 0, 60, 10 * std::log10(32.0 / 3), 8},
      {"stronger_signal_1800", 4, -40, 0, 80, 10 * std::log10(32.0 / 3), 9},
      {"q_path_1_dB_low", 4, -60, 1, 10 * std::log10(0.5 + 0.5 * std::pow(10, -0.1)) + 60,
       10 * std::log10(32.0 / 3), 8},
      // a receiver without noise: the powers stay 0, no logarithm
      {"no_noise", 0, -60, 0, 60, 0, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Tear down what SetUp started, since the type is chosen at start and the rows need both 8 and
    // 9.
    pci_destructor();
    start(row.type);
    phone.tuning.noise_amplitude = row.noise_amplitude;
    phone.tuning.iq_imbalance_db = row.imbalance;
    phone.tuning.generator_dbm = row.generator;
    ASSERT_EQ(pcit_rxsens_tuning_start(PCI_DEFAULT), 0);
    phone.clear_requests();
    // Noise has to be measured first, with the generator off: the signal step takes its SNR from
    // the noise power left in pci_burst_powers.
    phone.tuning.generator_on = false;
    ASSERT_EQ(pcit_rxsens_value_set(PCI_TVAL_RX_1, 0), 0) << text();
    EXPECT_EQ(count_of(12), 7);
    EXPECT_EQ(request(12), Bytes({12, BYTE(row.type == 8 ? 93 : 81)}));
    // Uniform noise in +-4 has a power of 16 / 3 per path, so 32 / 3 for both, or 10.28 dB. The
    // tolerance is wide because seven bursts of noise scatter, while the strong signal is held to
    // 0.05.
    EXPECT_NEAR(pci_burst_powers.noise, row.noise_db, 0.6);
    phone.tuning.generator_on = true;
    ASSERT_EQ(pcit_rxsens_value_set(PCI_TVAL_RX_2, 0), 0) << text();
    // Requests were not cleared in between: seven noise bursts plus a single signal burst.
    EXPECT_EQ(count_of(12), 8);
    const PCI_BURST_POWERS& p = pci_burst_powers;
    EXPECT_NEAR(p.signal, row.signal_db, 0.05);
    EXPECT_NEAR(p.signal_i - p.signal_q, row.imbalance, 0.05);
    const PCI_RX_SENS_DATA& s = rec().rx_sens;
    // For the first row, about: signal 66 - 60 + 4.64 = 10.64, SNR 60 - 10.28 + 4.64 = 54.36,
    // sensitivity -81.73 - 54.36 = -136.09. Type 9 starts from -79.73 instead.
    EXPECT_NEAR(s.signal, 66 - p.signal + 4.64, 1e-4);
    EXPECT_NEAR(s.iq_balance, p.signal_i - p.signal_q, 1e-4);
    EXPECT_NEAR(s.snr, p.signal - p.noise + 4.64, 1e-4);
    EXPECT_NEAR(s.sensitivity, (row.type == 8 ? -81.73 : -79.73) - s.snr, 1e-4);
  }
}

TEST_F(RxSensTest, Failures) {
  EXPECT_EQ(pcit_rxsens_value_set(4203, 0), 16);
  EXPECT_EQ(text(), "pcit_rxsens_value_set: 'not supported!'");
  EXPECT_TRUE(phone.requests().empty());
  // The phone stops answering after three noise bursts.
  phone.answer_wrongly(0x40, 12, -1, [](Bytes&) {}, 3);
  phone.stay_silent(0x40, 12);
  EXPECT_EQ(pcit_rxsens_value_set(PCI_TVAL_RX_1, 0), 129);
  // Three answered bursts and the silent fourth: the measurement stops at the first failure,
  // without a repeat or the remaining bursts.
  EXPECT_EQ(count_of(12), 4);
  // A burst message out of its order.
  phone.clear_faults();
  // Byte 1 of the answer is changed to 2, which is not accepted for the requested burst; this
  // gives 130, distinct from the 129 of a silent phone.
  phone.answer_wrongly(0x40, 12, -1, [](Bytes& d) { d[1] = 2; });
  EXPECT_EQ(pcit_rxsens_value_set(PCI_TVAL_RX_2, 0), 130);
}

}  // namespace
