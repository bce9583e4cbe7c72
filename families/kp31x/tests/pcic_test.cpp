// RF control requests, receiver gain conversions, the tuning data reload,
// and the memory, signal-processor memory and SIM queries.
#include "proc_fixture.h"

#include <cstring>

namespace {

// Checks the layer that builds RF requests from the phone record, converts between receiver gain
// and DAC values, reloads tuning data and reads phone memory and the SIM. The RF functions take no
// arguments: a test sets the operation mode, data type, level and gain fields in the record, calls
// the function and compares the bytes that the simulated phone received. Faults such as silence or
// an altered reply are planted in the phone beforehand, and they last until they are cleared
// unless a count limits them. Tests on other phone types start the phone themselves, calling
// pci_destructor before another start.
class RfTest : public ProcTest {
 protected:
  RfTest() { EXPECT_EQ(start(8), 0); }
  void gain_codes() {
    // Codes rise by 30 from -300 at index 0 to 270 at index 19. The conversions count 3 dB per
    // index, which makes one dB worth 10 DAC steps.
    for (int i = 0; i < 20; ++i) rec().gain_codes[i] = short(-300 + 30 * i);
  }
};

TEST_F(RfTest, OperationModeTable) {
  struct Row {
    WORD mode;
    WORD rc;
    const char* text;
    int command;  // the RF request sent, 0 for none
    Bytes params;
  };
  // Modes 1400 and 1402 lead to the receiver request 119, while 1401 and 1403 lead to the
  // transmitter request 120. Within each pair a single flag byte tells the modes apart: the ninth
  // parameter of 119 and the fifth of 120. 1404 is known but unsupported, 1399 is unknown, and
  // both are refused before anything is sent.
  const Row rows[] = {
      {1400, 0, "", 119, {0, 60, 0, 1, 0, 0, 0, 100, 0, 0}},
      {1402, 0, "", 119, {0, 60, 0, 1, 0, 0, 0, 100, 1, 0}},
      {1401, 0, "", 120, {0, 60, 7, 1, 0}},
      {1403, 0, "", 120, {0, 60, 7, 1, 1}},
      {1404, 16, "pcic_operation_mode_set: 'PCI_PULSED_ALL not supported!'", 0, {}},
      {1399, 16, "pcic_operation_mode_set: 'default:'", 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    phone.clear_requests();
    rec().operation_mode = r.mode;
    // In gain mode 1 the DAC value is taken from the record as it stands, so 100 appears unchanged
    // in the receiver request.
    rec().agc.mode = 1;
    rec().agc.dac = 100;
    rec().tx_power_level = 7;
    EXPECT_EQ(pcic_operation_mode_set(), r.rc);
    EXPECT_EQ(text(), r.text);
    if (r.command) {
      EXPECT_EQ(commands(), std::vector<int>{r.command});
      Bytes want{BYTE(r.command)};
      want.insert(want.end(), r.params.begin(), r.params.end());
      EXPECT_EQ(request(BYTE(r.command)), want);
    } else {
      EXPECT_TRUE(phone.requests().empty());
    }
  }
}

TEST_F(RfTest, RefusedParameters) {
  struct Row {
    WORD mode, data_type;
    short dac;
    std::function<WORD()> call;
    WORD rc;
    const char* text;
  };
  // The receiver and transmitter functions each refuse the other's modes with 16 and an unknown
  // mode with 18. The DAC values 512 and -513 lie one step outside the range -512 to 511. Gain
  // mode 1 makes the stored DAC value the one that is checked.
  const Row rows[] = {
      {1401, 1601, 0, pcic_rf_rx_control_command_send, 16,
       "pcic_rf_rx_control_command_send: 'Not supported parameter!'"},
      {1404, 1601, 0, pcic_rf_rx_control_command_send, 16,
       "pcic_rf_rx_control_command_send: 'Not supported parameter!'"},
      {1399, 1601, 0, pcic_rf_rx_control_command_send, 18,
       "pcic_rf_rx_control_command_send: 'default:'"},
      {1400, 1601, 512, pcic_rf_rx_control_command_send, 18,
       "pcic_rf_rx_control_command_send: 'invalid agc.dac'"},
      {1400, 1601, -513, pcic_rf_rx_control_command_send, 18,
       "pcic_rf_rx_control_command_send: 'invalid agc.dac'"},
      {1402, 1601, 0, pcic_rf_tx_control_command_send, 16,
       "pcic_rf_tx_control_command_send: 'Not supported parameter!'"},
      {1399, 1601, 0, pcic_rf_tx_control_command_send, 18,
       "pcic_rf_tx_control_command_send: 'default: invalid operation_mode!'"},
      {1401, 1603, 0, pcic_rf_tx_control_command_send, 18,
       "pcic_rf_tx_control_command_send: 'default: invalid data_type!'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    rec().operation_mode = r.mode;
    rec().tx_data_type = r.data_type;
    rec().agc.mode = 1;
    rec().agc.dac = r.dac;
    EXPECT_EQ(r.call(), r.rc);
    EXPECT_EQ(text(), r.text);
  }
  EXPECT_TRUE(phone.requests().empty());
}

TEST_F(RfTest, DataTypeCodes) {
  rec().operation_mode = 1401;
  const std::pair<WORD, BYTE> rows[] = {{1600, 2}, {1601, 1}, {1602, 0}};
  for (auto [type, code] : rows) {
    rec().tx_data_type = type;
    EXPECT_EQ(pcic_rf_tx_control_command_send(), 0);
    EXPECT_EQ(request(120)[4], code);
  }
}

TEST_F(RfTest, FrameSet) {
  // The fraction is cut off towards zero, giving -3, which goes out as 0xFFFD. Rounding would give
  // -4, or 0xFFFC.
  rec().afc.init_value = -3.9f;
  const struct {
    WORD mode;
    WORD rc;
    Bytes sent;
  } rows[] = {
      {1400, 0, {7, 0, 0, 60, 0, 60, 0, 1, 0, 0, 0xFF, 0xFD}},
      {1401, 0, {7, 0, 0, 60, 0, 60, 0, 1, 0, 1, 0xFF, 0xFD}},
      {1402, 0, {7, 0, 0, 60, 0, 60, 0, 1, 1, 0, 0xFF, 0xFD}},
      {1403, 0, {7, 0, 0, 60, 0, 60, 0, 1, 1, 1, 0xFF, 0xFD}},
      {1404, 16, {}},
  };
  for (const auto& r : rows) {
    phone.clear_requests();
    rec().operation_mode = r.mode;
    EXPECT_EQ(pcic_frame_set_command_send(), r.rc);
    // This holds for the refused mode 1404 too: the stop request goes out before the mode is
    // looked at, so a refusal still leaves the frame stopped.
    EXPECT_EQ(request(8), (Bytes{8, 0}));  // the frame is stopped first
    EXPECT_EQ(request(7), r.sent);
  }
  EXPECT_EQ(text(), "pcic_frame_set_command_send: 'default'");
  phone.stay_silent(0x40, 8);
  // The mode is still the unsupported 1404, yet the result is the failed stop request and not 16.
  EXPECT_EQ(pcic_frame_set_command_send(), 129);
}

TEST_F(ProcTest, PowerLevelControlOfThe1800And1900Phones) {
  struct Row {
    BYTE type;
    WORD level;
    Bytes bitmask;  // empty: none sent
  };
  // Types 9 and 12 send request 3 ahead of the transmitter request, and the level decides a single
  // bit, 0x0002. Either the first mask lacks it and the second is 0, or the first is full and the
  // second carries it. For type 9 the change lies between levels 7 and 8; for type 12, level 20
  // falls on the same side as 7 does for type 9. Types 8 and 13 send no request 3.
  const Row rows[] = {
      {9, 7, {3, 2, 0, 12, 0xFF, 0xFD, 0, 0}},
      {9, 8, {3, 2, 0, 12, 0xFF, 0xFF, 0, 2}},
      {12, 20, {3, 2, 0, 12, 0xFF, 0xFD, 0, 0}},
      {12, 15, {3, 2, 0, 12, 0xFF, 0xFF, 0, 2}},
      {8, 7, {}},
      {13, 7, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    pci_destructor();
    ASSERT_EQ(start(r.type), 0);
    rec().operation_mode = 1403;
    rec().tx_power_level = r.level;
    EXPECT_EQ(pcic_rf_tx_control_command_send(), 0);
    if (r.bitmask.empty()) {
      EXPECT_EQ(commands(), std::vector<int>{120});
    } else {
      EXPECT_EQ(commands(), (std::vector<int>{3, 120}));
      EXPECT_EQ(request(3), r.bitmask);
    }
  }
  phone.clear_requests();
  pci_destructor();
  ASSERT_EQ(start(9), 0);
  rec().operation_mode = 1403;
  phone.stay_silent(0x40, 3);
  EXPECT_EQ(pcic_rf_tx_control_command_send(), 129);
  EXPECT_EQ(commands(), std::vector<int>{3});  // nothing more after the failure
}

TEST_F(RfTest, GainToDac) {
  gain_codes();
  struct Row {
    BYTE type;
    short gain;
    WORD rc;
    short dac;
    WORD front_end;
  };
  // From 33 dB the front end is switched on and accounts for 33 dB; the rest is divided by 3 to
  // find the code, with a linear step between neighbours. A gain of 10 is a third of the way from
  // code 3 (-210) to code 4 (-180), so -200. A gain of 32 gives two thirds of the way from 0 to
  // 30, so 20, and 33 starts again at code 0 with the front end on. A negative gain is refused and
  // leaves the output at 77.
  const Row rows[] = {
      {8, 81, 0, 180, 1},   // 81 - 33 = 48 dB: code 16
      {8, 10, 0, -200, 0},  // between codes 3 and 4
      {8, 32, 0, 20, 0},
      {8, 33, 0, -300, 1},
      {8, 100, 0, 270, 1},  // 57 dB and more: the last code
      {8, -1, 18, 77, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.gain);
    rec().agc.gain = r.gain;
    short dac = 77;
    EXPECT_EQ(pcic_agc_to_agc_dac(&dac), r.rc);
    EXPECT_EQ(dac, r.dac);
    // Gain mode 0 makes the receiver request work out the DAC value from the gain, so it must
    // agree with the direct conversion above and fail with the same code.
    rec().agc.mode = 0;
    rec().operation_mode = 1400;
    phone.clear_requests();
    EXPECT_EQ(pcic_rf_rx_control_command_send(), r.rc);
    if (r.rc == 0) {
      const Bytes q = request(119);
      // The value is sent high byte first. The cast to short brings back the sign, as in 0xFF38
      // for -200.
      EXPECT_EQ(short(q[7] << 8 | q[8]), r.dac);
      EXPECT_EQ(q[10], r.front_end);
    } else {
      EXPECT_TRUE(phone.requests().empty());
    }
  }
}

TEST_F(RfTest, DacToGain) {
  gain_codes();
  struct Row {
    short dac;
    WORD front_end;
    short gain;
  };
  // The inverse conversion adds 33 dB when the front end is on, so -200 gives 10 or 43. Values
  // outside the table are extended along the slope and not clamped: 300 is 30 past the last code
  // at 57 dB, which adds 3 and gives 60, and -400 is 100 below the first, which gives -10.
  const Row rows[] = {{-200, 0, 10}, {-200, 1, 43}, {-300, 0, 0}, {300, 0, 60}, {-400, 0, -10}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dac);
    rec().agc.dac = r.dac;
    rec().agc.front_end = r.front_end;
    short gain = 0;
    EXPECT_EQ(pcic_agc_dac_to_agc(&gain), 0);
    EXPECT_EQ(gain, r.gain);
  }
  // Two equal neighbours leave no slope between them. The DAC value is still -400, far from these
  // two codes, but the conversion fails all the same and does not write the output.
  rec().gain_codes[10] = rec().gain_codes[11];
  short gain = 5;
  EXPECT_EQ(pcic_agc_dac_to_agc(&gain), 133);
  EXPECT_EQ(gain, 5);
  EXPECT_EQ(text(), "pcic_agc_dac_to_agc: 'same gain_codes'");
}

TEST_F(ProcTest, DefaultsRefuseADualBandPhoneIn1900) {
  ASSERT_EQ(start(13), 0);
  // The band is written straight into the record, so the check is reached without a band switch. A
  // refusal must come before any default is stored, which is why channel 5 survives.
  rec().mode_band = 2002;
  rec().channel = 5;
  EXPECT_EQ(pcic_default_values_set(), 18);
  EXPECT_EQ(text(), "pcic_default_values_set: 'mode_band not supported!'");
  EXPECT_EQ(rec().channel, 5);
  rec().mode_band = 2001;
  EXPECT_EQ(pcic_default_values_set(), 0);
  EXPECT_EQ(rec().channel, 700);
  EXPECT_EQ(rec().tuning_memory_offset, 5);
  EXPECT_EQ(rec().tx_pwr_ref_levels[1], 11);
  // An unknown phone type is told apart from an unsupported band by its code, 16 instead of 18,
  // and by its text.
  rec().cellular_type = 3;
  EXPECT_EQ(pcic_default_values_set(), 16);
  EXPECT_EQ(text(), "pcic_default_values_set: 'cellular_type not supported!'");
}

// ---------------------------------------------------------------------------
// Reload of the tuning data

TEST_F(ProcTest, TuningDataReload) {
  struct Row {
    BYTE type;
    BYTE offset;
    float level;  // levels 0..19 after the reload
  };
  // The offset moves the first, third and fourth block numbers but not 263: type 13 reads 277,
  // 263, 278 and 279. The stored levels are the same in all rows, yet come out 1.0 higher for
  // types 8 and 13 than for type 9.
  const Row rows[] = {{8, 0, 1.5f}, {9, 0, 0.5f}, {13, 5, 1.5f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.type));
    pci_destructor();
    ASSERT_EQ(start(r.type), 0);
    rec().tuning_memory_offset = r.offset;
    phone.st.blocks.clear();
    // The bytes are stored in another order than they arrive: the third and fourth become entries
    // 0 and 1, the first and second become entries 2 and 3. They are signed, so 0xFC is -4 and
    // 0xE5 is -27, while 0x0F must come out as -1 and not 15.
    block(1, 272 + r.offset, {0x0F, 0xE5, 3, 0xFC});
    // The first word is divided by 8192, so 16384 gives a slope of 2.0. The other two are taken
    // unscaled.
    block(1, 263, words({16384, 7, 300}));
    Bytes levels;
    // Levels 0 to 19 count 16384 as 1.0, so 0x2000, or 8192, is 0.5. The last entry has a
    // different scale, where 1023 is 1.0.
    for (int i = 0; i < 20; ++i) levels.insert(levels.end(), {0x20, 0x00});  // 0.5
    levels.insert(levels.end(), {0x03, 0xFF});                               // 1.0
    block(1, 273 + r.offset, levels);
    Bytes codes;
    for (int i = 0; i < 20; ++i) codes.insert(codes.end(), {0, BYTE(10 * i)});
    block(1, 274 + r.offset, codes);
    EXPECT_EQ(pcic_tuning_data_read(), 0) << text();
    const PHONE_DATA_STR& d = rec();
    EXPECT_EQ(d.tx_iq[0], 3);
    EXPECT_EQ(d.tx_iq[1], -4);
    EXPECT_EQ(d.tx_iq[2], -1);
    EXPECT_EQ(d.tx_iq[3], -27);
    EXPECT_FLOAT_EQ(d.afc.slope, 2.0f);
    EXPECT_FLOAT_EQ(d.afc.psw_slope, 7.0f);
    EXPECT_FLOAT_EQ(d.afc.init_value, 300.0f);
    EXPECT_FLOAT_EQ(d.power_level_values[20], 1.0f);
    EXPECT_FLOAT_EQ(d.power_level_values[0], r.level);
    EXPECT_FLOAT_EQ(d.power_level_values[19], r.level);
    EXPECT_EQ(d.gain_codes[19], 190);
  }
  // An all-zero gain-code block keeps the codes.
  block(1, 274 + 5, Bytes(40, 0));
  rec().gain_codes[3] = 1234;
  EXPECT_EQ(pcic_tuning_data_read(), 0);
  EXPECT_EQ(rec().gain_codes[3], 1234);
  // The first block the phone does not have ends the reload.
  phone.st.blocks.erase({1, 263});
  // The level block comes after 263, so the marker value 9.0 must survive the aborted reload.
  rec().power_level_values[0] = 9.0f;
  EXPECT_EQ(pcic_tuning_data_read(), 18);
  EXPECT_EQ(text(), "pcic_mem_read: 'len > 0 && len_res == 0'");
  EXPECT_EQ(rec().power_level_values[0], 9.0f);
}

// ---------------------------------------------------------------------------
// Memory and signal-processor memory

TEST_F(ProcTest, MemoryChecks) {
  BYTE buffer[8] = {};
  block(1, 500, {1, 2, 3, 4});
  struct Row {
    const char* name;
    std::function<WORD()> call;
    WORD rc;
    std::string text;
    std::function<void(sim::Kp31xPhone&)> setup = nullptr;
  };
  // An empty transfer is a success even when the phone reports a length of 0; the same length is
  // an error once data was asked for. A silent phone keeps the text of the message layer below,
  // whereas a reply that does not fit gets the text of the function called. For a signal-processor
  // read the reply must repeat the mode and control byte that were sent, and an odd byte count
  // cannot be written because that memory holds 16-bit words.
  const Row rows[] = {
      {"read", [&] { return pcic_mem_read(1, 500, 4, buffer); }, 0, ""},
      {"read of nothing", [&] { return pcic_mem_read(1, 999, 0, buffer); }, 0, ""},
      {"read, nothing returned", [&] { return pcic_mem_read(1, 999, 4, buffer); }, 18,
       "pcic_mem_read: 'len > 0 && len_res == 0'"},
      {"read, no answer", [&] { return pcic_mem_read(1, 500, 4, buffer); }, 129,
       "msg_loc_memory_read: ktx_msg_io: 'status != KTX_OK'",
       [](sim::Kp31xPhone& p) { p.stay_silent(0x40, 212); }},
      {"write", [&] { return pcic_mem_write(3, 271, 2, buffer); }, 0, ""},
      {"write, nothing taken", [&] { return pcic_mem_write(3, 271, 2, buffer); }, 198,
       "pcic_mem_write: 'data_length_res == 0'",
       [](sim::Kp31xPhone& p) { p.answer_wrongly(0x40, 213, -1, [](Bytes& r) { r[6] = 0; }); }},
      {"write of nothing", [&] { return pcic_mem_write(3, 272, 0, buffer); }, 0, "",
       [](sim::Kp31xPhone& p) { p.answer_wrongly(0x40, 213, -1, [](Bytes& r) { r[6] = 0; }); }},
      {"dsp read", [&] { return pcic_dsp_read(1, 0x100, 2, 6, buffer); }, 0, ""},
      {"dsp read, other control byte", [&] { return pcic_dsp_read(1, 0x100, 2, 6, buffer); }, 18,
       "pcic_dsp_read: 'Error in phone!'",
       [](sim::Kp31xPhone& p) { p.answer_wrongly(0x40, 1, -1, [](Bytes& r) { r[5] = 7; }); }},
      {"dsp read, other mode", [&] { return pcic_dsp_read(1, 0x100, 2, 6, buffer); }, 18,
       "pcic_dsp_read: 'Error in phone!'",
       [](sim::Kp31xPhone& p) { p.answer_wrongly(0x40, 1, -1, [](Bytes& r) { r[1] = 3; }); }},
      {"dsp read, nothing returned", [&] { return pcic_dsp_read(1, 0x100, 2, 6, buffer); }, 18,
       "pcic_dsp_read: 'len > 0 && len_res == 0'",
       [](sim::Kp31xPhone& p) { p.answer_wrongly(0x40, 1, -1, [](Bytes& r) { r[4] = 0; }); }},
      {"dsp write", [&] { return pcic_dsp_write(1, 0x200, 2, buffer); }, 0, ""},
      {"dsp write, odd count", [&] { return pcic_dsp_write(1, 0x200, 3, buffer); }, 18,
       "msg_loc_dsp_mem_write: 'data_len % 2 != 0'"},
  };
  ASSERT_EQ(start(8), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Faults from the row before are removed first, then the row plants its own.
    phone.clear_faults();
    phone.st.dsp[{1, 0x100}] = 0x1234;
    if (r.setup) r.setup(phone);
    // The seven bytes written out and the closing NUL of the literal make the eight copied.
    // Refilling is needed because a successful read overwrites the bytes that later rows write.
    std::memcpy(buffer, "\xAA\xBB\0\0\0\0\0", 8);
    pci_last_error_set(0, "");
    EXPECT_EQ(r.call(), r.rc);
    EXPECT_EQ(text(), r.text);
  }
  EXPECT_EQ((phone.st.blocks[{3, 271}]), (Bytes{0xAA, 0xBB}));
  // Words are sent high byte first, so the buffer bytes 0xAA and 0xBB arrive as 0xAABB.
  EXPECT_EQ((phone.st.dsp[{1, 0x200}]), 0xAABB);
  // The table checks only codes and texts, so the data of both kinds of read is compared here,
  // with no fault left from the last row.
  EXPECT_EQ(pcic_dsp_read(1, 0x100, 2, 6, buffer), 0);
  EXPECT_EQ(buffer[0], 0x12);
  EXPECT_EQ(buffer[1], 0x34);
  EXPECT_EQ(pcic_mem_read(1, 500, 4, buffer), 0);
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 4}));
}

// ---------------------------------------------------------------------------
// SIM queries

TEST_F(ProcTest, SimCardType) {
  struct Row {
    std::array<BYTE, 4> abcd;
    WORD length;
    std::string text;
  };
  // An unknown byte turns only its own part into UNKNOWN: 9 for the second byte changes the first
  // word, and 8 for the last byte changes the last word. The length counts the closing NUL, so 10
  // leaves nine characters and 7 leaves just NORMAL without its slash.
  const Row rows[] = {
      {{2, 1, 5, 7}, 59, "NORMAL/phase1/RENTAL/HML"},
      {{2, 9, 5, 7}, 59, "UNKNOWN/phase1/RENTAL/HML"},
      {{2, 1, 5, 8}, 59, "NORMAL/phase1/RENTAL/UNKNOWN"},
      {{4, 0, 0, 0}, 59, "UNKNOWN/UNKNOWN/UNKNOWN/UNKNOWN"},
      {{1, 3, 4, 6}, 59, "phase2/type approval/NORMAL/test/PREPAID"},
      {{1, 3, 4, 6}, 10, "phase2/ty"},
      {{1, 1, 4, 6}, 7, "NORMAL"},
      {{1, 1, 4, 6}, 8, "NORMAL/"},
  };
  ASSERT_EQ(start(8), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    phone.st.card_type = r.abcd;
    phone.st.sim_access_log.clear();
    char area[60];
    // The filler shows whether the call puts a NUL after the text, above all when the text is cut.
    std::memset(area, 'x', sizeof area);
    EXPECT_EQ(pcic_sim_card_type_read(area, r.length), 0);
    EXPECT_EQ(std::string(area), r.text);
    EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));
  }
  char area[10];
  phone.st.sim_present = false;
  phone.st.sim_access_log.clear();
  EXPECT_EQ(pcic_sim_card_type_read(area, 10), 0);
  // The area was not initialised, so the zeros must come from the call, which fills the rest of
  // the given length.
  EXPECT_EQ(Bytes(area, area + 10), (Bytes{'N', 'O', '_', 'S', 'I', 'M', 0, 0, 0, 0}));
  EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));  // closed after "NO_SIM" too
  phone.st.sim_present = true;
  phone.st.sim_access_log.clear();
  phone.stay_silent(0x40, 114, 19);
  EXPECT_EQ(pcic_sim_card_type_read(area, 10), 129);
  EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));  // and after a failed type read
  phone.clear_faults();
  // The reply to this first step is well formed but reports a status field of 0, which is below
  // the required 1.
  phone.answer_wrongly(0x40, 114, 29, [](Bytes& r) { r[2] = 0; }, 1);
  EXPECT_EQ(pcic_sim_card_type_read(area, 10), 19);
  EXPECT_EQ(text(), "pcic_sim_card_type_read: '(status == PCI_OK) && (status_field >= 1)'");
  phone.stay_silent(0x40, 114, 29);
  // Silence in this step also gives 19, not the 129 of the failed type read above, since one
  // condition covers both the status and the field.
  EXPECT_EQ(pcic_sim_card_type_read(area, 10), 19);
}

TEST_F(ProcTest, SimId) {
  ASSERT_EQ(start(8), 0);
  char area[30];
  std::memset(area, 'x', sizeof area);
  // The 20 digits and their NUL fit exactly.
  EXPECT_EQ(pcic_sim_id_read(area, 21), 0);
  EXPECT_EQ(std::string(area), "89440123456789012345");
  EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));
  // The low half of a byte comes first and is added to '0' without a check for decimal digits:
  // 0xAF gives '?' and ':', 0x0B gives ';' and '0'. The remaining bytes read as zeros and fill the
  // text up to 20 characters.
  phone.st.sim_id = {0xAF, 0x0B};
  EXPECT_EQ(pcic_sim_id_read(area, 30), 0);
  EXPECT_EQ(std::string(area), "?:;" + std::string(17, '0'));
  // Too small for the digits and their NUL: refused before anything is sent.
  phone.clear_requests();
  for (WORD length : {19, 20}) {
    EXPECT_EQ(pcic_sim_id_read(area, length), 18);
    EXPECT_EQ(text(), "");
  }
  EXPECT_TRUE(phone.requests().empty());
  // A failed read still closes SIM access, and keeps its own text.
  phone.st.sim_access_log.clear();
  phone.stay_silent(0x40, 114, 28);
  EXPECT_EQ(pcic_sim_id_read(area, 21), 129);
  // Closing SIM access succeeds after the failed read, and must not replace the stored error with
  // its own result.
  EXPECT_EQ(pci_last_error_code_get(), 129);
  EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));
}

}  // namespace
