// Phone modes, band switch, channel and power-level rules, audio and tones.
#include "proc_fixture.h"
#include "proc/pci_proc.h"

namespace {

// Drives the mode, band, channel, power, audio and call functions against a simulated phone. The
// checks compare return codes, the request bytes that reached the phone and the fields left in the
// phone record. The fixture starts a type 8 phone and then stores four tuning blocks, so that mode
// sequences which reload tuning data can run to their end. Tests that need another phone type use
// ProcTest and call start themselves. Record and phone state carry over between table rows, so
// loops reset what the next row depends on, and checks after a loop read what earlier rows left.
class ModesTest : public ProcTest {
 protected:
  ModesTest() {
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_EQ(start(8), 0);
    // A reload reads blocks 272, 263, 273 and 274 in this order, one command 212 each. The zeros
    // in 274 are accepted, but leave the gain codes as they were.
    block(1, 272, {0, 0, 0, 0});
    block(1, 263, words({8192, 1, 2}));
    block(1, 273, Bytes(42, 1));
    block(1, 274, Bytes(40, 0));
  }
};

TEST_F(ModesTest, FlagSequences) {
  struct Row {
    DWORD flags;
    WORD rc;
    std::vector<int> commands;
    Bytes modes;  // the mode requests, in order
  };
  // Flags combine into one sequence with a fixed order that is not the order of the bits. 0x10
  // alone requests mode 2, reads the four tuning blocks and sends 119; 0x30 puts the mode 3
  // request of 0x20 in front of all that, and 0x41 likewise sends mode 3 before mode 2. No flag,
  // or only an unknown one such as 0x80, is refused with 16 and sends nothing.
  const Row rows[] = {
      {0, 16, {}, {}},
      {0x80, 16, {}, {}},
      {0x1, 0, {100}, {2}},
      {0x2, 0, {100}, {2}},
      {0x4, 0, {100, 212, 212, 212, 212}, {2}},
      {0x8, 0, {119}, {}},
      {0x10, 0, {100, 212, 212, 212, 212, 119}, {2}},
      {0x30, 0, {100, 100, 212, 212, 212, 212, 119}, {3, 2}},
      {0x40, 0, {100}, {3}},
      {0x41, 0, {100, 100}, {3, 2}},
      {0x1000, 0, {146}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    phone.clear_requests();
    phone.st.mode_requests.clear();
    EXPECT_EQ(pci_ms_mode_set(r.flags), r.rc);
    EXPECT_EQ(commands(), r.commands);
    EXPECT_EQ(phone.st.mode_requests, r.modes);
  }
  EXPECT_EQ(rec().operation_mode, 1402);
  // The last mode request came from the 0x41 row. The sleep request of the final row does not
  // change the recorded mode.
  EXPECT_EQ(rec().phone_mode, 2);
}

TEST_F(ModesTest, NormalModeWaitsForThePhone) {
  const double t0 = seconds();
  EXPECT_EQ(pci_ms_mode_set(0x20), 0);
  EXPECT_LT(seconds() - t0, 1.0);  // the phone's first message ends the wait
  // Without the phone's message the call sits out its full wait of at least five seconds, so this
  // half makes the test slow.
  phone.st.unsolicited_after_normal = false;
  const double t1 = seconds();
  EXPECT_EQ(pci_ms_mode_set(0x20), 0);  // a wait without a message is no failure
  EXPECT_GE(seconds() - t1, 5.0);
  EXPECT_EQ(rec().phone_mode, 1);
}

TEST_F(ModesTest, Sleep) {
  // The sign of the time travels apart from its size: -500 is sent as 0x01F4, which is 500, with a
  // last byte of 1, and 2000 as 0x07D0 with a last byte of 0.
  const std::pair<std::int32_t, Bytes> rows[] = {
      {-500, {146, 0, 0, 0x01, 0xF4, 1}}, {2000, {146, 0, 0, 0x07, 0xD0, 0}}};
  for (const auto& [time, sent] : rows) {
    rec().sleep_time = time;
    EXPECT_EQ(pci_ms_mode_set(0x1000), 0);
    EXPECT_EQ(request(146), sent);
  }
  phone.answer_wrongly(0x40, 146, -1, [](Bytes& r) { r[1] = 3; });
  EXPECT_EQ(pci_ms_mode_set(0x1000), 19);
  EXPECT_EQ(text(), "pci_ms_mode_set: 'unknown error in phone!'");
}

TEST_F(ModesTest, FailedStepStopsTheSequence) {
  // Block 263 is the second of the four reads. The sequence therefore ends after the mode request
  // and two reads, and the 119 that flag 0x10 would send last is never reached.
  phone.st.blocks.erase({1, 263});
  EXPECT_EQ(pci_ms_mode_set(0x10), 18);
  EXPECT_EQ(commands(), (std::vector<int>{100, 212, 212}));
}

TEST_F(ModesTest, StateFromTheCellularStatus) {
  // Only some values have a state of their own. 0x80 gives 2, while 0x7F just below it and 0 both
  // fall to 32.
  const std::pair<BYTE, DWORD> rows[] = {{10, 16},   {0x84, 8}, {0x85, 8}, {0x87, 4},
                                         {0x95, 4},  {0x80, 2}, {0x7F, 32}, {0, 32}};
  for (auto [s, state] : rows) {
    phone.st.cs_status = s;
    DWORD got = 99;
    EXPECT_EQ(pci_ms_state_get(&got), 0);
    EXPECT_EQ(got, state);
  }
  phone.stay_silent(0x40, 141);
  DWORD got = 0;
  EXPECT_EQ(pci_ms_state_get(&got), 129);
  // The output is written even when the query fails: it held 0 before the call and now holds 32.
  EXPECT_EQ(got, 32u);
  // With mode 2 in the record the answer comes from the record alone, so the silent phone no
  // longer matters.
  rec().phone_mode = 2;
  phone.clear_requests();
  EXPECT_EQ(pci_ms_state_get(&got), 0);
  EXPECT_EQ(got, 1u);
  EXPECT_TRUE(phone.requests().empty());
}

TEST_F(ProcTest, BandSwitch) {
  ASSERT_EQ(start(13), 0);
  // A value other than 29 shows that the switch itself replaces the size.
  pci_self_test_bytemap_size = 40;
  rec().channel = 33;
  EXPECT_EQ(pci_mode_band_select(2001), 0);
  EXPECT_EQ(request(152), (Bytes{152, 1}));
  EXPECT_EQ(typeid(*pciSystem), typeid(pci_pcn));
  EXPECT_EQ(rec().mode_band, 2001);
  EXPECT_EQ(rec().channel, 700);
  EXPECT_EQ(rec().tuning_memory_offset, 5);
  EXPECT_EQ(pci_self_test_bytemap_size, 29);
  EXPECT_EQ(rec().band_select_status, 1);
  for (WORD level = 0; level <= 15; ++level) EXPECT_EQ(pci_power_level_set(level, 1501), 0) << level;
  EXPECT_EQ(pci_power_level_set(16, 1501), 18);
  // Back to 900.
  EXPECT_EQ(pci_mode_band_select(2000), 0);
  EXPECT_EQ(request(152), (Bytes{152, 0}));
  EXPECT_EQ(typeid(*pciSystem), typeid(pci_gsm));
  // Level 4 was accepted a moment ago in the other band. The limits follow the band object, and
  // the lowest level here is 5.
  EXPECT_EQ(pci_power_level_set(4, 1501), 18);
  // A dual-band phone has no 1900 defaults.
  EXPECT_EQ(pci_mode_band_select(2002), 18);
  EXPECT_EQ(text(), "pcic_default_values_set: 'mode_band not supported!'");
  // The band object is replaced before the defaults are set, so a refusal by the defaults leaves
  // the new object in place.
  EXPECT_EQ(typeid(*pciSystem), typeid(pci_pcs));
}

TEST_F(ProcTest, BandSwitchRefusals) {
  ASSERT_EQ(start(12), 0);
  EXPECT_EQ(pci_mode_band_select(2002), 0);
  EXPECT_EQ(request(152), (Bytes{152, 1}));
  EXPECT_EQ(typeid(*pciSystem), typeid(pci_pcs));
  EXPECT_EQ(pci_mode_band_select(2003), 16);
  EXPECT_EQ(text(), "pci_mode_band_select: 'mode_band not supported!'");
  rec().channel = 77;
  // The wrong answer is given for one request only, so the next band switch gets past this step
  // and reaches the mode query.
  phone.answer_wrongly(0x40, 152, -1, [](Bytes& r) { r[1] = 2; }, 1);
  EXPECT_EQ(pci_mode_band_select(2000), 21);
  EXPECT_EQ(text(), "pci_mode_band_select: 'Error in phone, nothing is done!'");
  EXPECT_EQ(rec().channel, 77);
  // A failed mode query leaves the record zeroed and no band object.
  phone.stay_silent(0x40, 100);
  EXPECT_EQ(pci_mode_band_select(2000), 129);
  EXPECT_EQ(pciSystem, nullptr);
  EXPECT_EQ(rec().channel, 0);
  WORD a, b;
  // With no band object the limits cannot be looked up, and the call reports 24 instead of using
  // the null pointer.
  EXPECT_EQ(kp310_pci_system_limits_get(4906, &a, &b), 24);
}

TEST_F(ModesTest, ChannelRules) {
  struct Row {
    WORD channel, monitoring, mode;
    WORD rc;
    const char* text;
  };
  // Channel and monitoring channel are both checked: 125 lies just past the last valid channel,
  // and a monitoring channel of 0 is refused although 60 itself is valid. A refused row must leave
  // the 5 stored before the call.
  const Row rows[] = {
      {124, 1, 1402, 0, ""},
      {125, 1, 1402, 17, "pci_channel_set: 'invalid channel number!'"},
      {60, 0, 1402, 17, "pci_channel_set: 'invalid channel number!'"},
      {60, 60, 1404, 16, "pci_channel_set: 'default:'"},
      {60, 60, 1401, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.channel);
    rec().channel = 5;
    EXPECT_EQ(pci_channel_set(r.channel, r.monitoring, r.mode), r.rc);
    EXPECT_EQ(text(), r.text);
    EXPECT_EQ(rec().channel, r.rc ? 5 : r.channel);
  }
  EXPECT_EQ(request(120), (Bytes{120, 0, 60, 15, 1, 0}));
  EXPECT_EQ(request(119), (Bytes{119, 0, 124, 0, 1, 0, 0, 0, 0, 1, 1}));
}

TEST_F(ProcTest, PowerLevelRules) {
  struct Row {
    BYTE type, power_range;
    std::vector<WORD> good, bad;
  };
  // Range 0 on type 8 leaves a gap between 15 and 20, which range 1 closes. 0x0105 and 0x0114 have
  // low bytes of 5 and 20, both valid levels, so they would pass if the level were cut to a byte
  // before the check.
  const Row rows[] = {
      {8, 0, {5, 10, 15, 20, 21}, {4, 16, 19, 22, 0x0105, 0x0114}},
      {8, 1, {5, 19, 20, 21}, {4, 22}},
      {9, 0, {0, 15, 20, 21}, {16, 19}},
      {12, 1, {0, 15}, {16}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.type));
    pci_destructor();
    ASSERT_EQ(start(r.type, r.power_range), 0);
    for (WORD level : r.good) {
      EXPECT_EQ(pci_power_level_set(level, 1500), 0) << level;
      EXPECT_EQ(rec().tx_power_level, level);
      EXPECT_EQ(rec().operation_mode, 1401);
    }
    for (WORD level : r.bad) {
      EXPECT_EQ(pci_power_level_set(level, 1501), 18) << level;
      EXPECT_EQ(text(), "pci_power_level_set: 'invalid power level!'");
      EXPECT_NE(rec().tx_power_level, level);
    }
  }
  EXPECT_EQ(pci_power_level_set(5, 1501), 0);
  EXPECT_EQ(rec().operation_mode, 1403);
  // Mode 0 does not check the level, so even 99 is accepted.
  EXPECT_EQ(pci_power_level_set(99, 0), 0);
  EXPECT_EQ(rec().operation_mode, 1402);
  EXPECT_EQ(pci_power_level_set(5, 7), 16);
}

TEST_F(ModesTest, DataFlow) {
  struct Row {
    WORD type, mode;
    WORD rc;
    const char* text;
    WORD operation_mode;
  };
  const Row rows[] = {
      {1600, 1501, 0, "", 1403},
      {1602, 1500, 0, "", 1401},
      {1603, 1500, 16, "pci_data_flow_set 'alternate:'", 1402},
      {1604, 1500, 18, "pci_data_flow_set 'loop:'", 1402},
      {1605, 1500, 18, "pci_data_flow_set 'default:'", 1402},
      {1600, 0, 0, "", 1402},
      {1600, 3, 18, "", 1402},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    rec().operation_mode = 1402;
    // Two rows fail or succeed without a text of their own, so a text left from the row before
    // would spoil the comparison.
    pci_last_error_set(0, "");
    EXPECT_EQ(pci_data_flow_set(r.type, r.mode), r.rc);
    EXPECT_EQ(text(), r.text);
    EXPECT_EQ(rec().operation_mode, r.operation_mode);
  }
  EXPECT_EQ(request(4), (Bytes{4, 2}));
  // The later rows with type 1600 did not store it: mode 0 succeeds without touching the data
  // type, and mode 3 is refused.
  EXPECT_EQ(rec().tx_data_type, 1602);
}

TEST_F(ModesTest, AudioLoops) {
  struct Row {
    WORD loop;
    WORD rc;
    WORD in, out;
    int code;  // -1: nothing sent
  };
  const Row rows[] = {{1100, 0, 1003, 1003, 0}, {1101, 0, 1001, 1001, 2}, {1102, 0, 1000, 1001, 5},
                      {1103, 0, 1001, 1000, 1}, {1104, 0, 1000, 1000, 4}, {1107, 0, 1002, 1002, 8},
                      {1105, 16, 0, 0, -1},     {1106, 16, 0, 0, -1},     {1108, 16, 0, 0, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.loop);
    phone.clear_requests();
    // Zeros show that a refused loop number changes none of the three fields.
    rec().audio_in = rec().audio_out = rec().audio_loop = 0;
    EXPECT_EQ(pci_audio_loop_set(r.loop), r.rc);
    EXPECT_EQ(rec().audio_in, r.in);
    EXPECT_EQ(rec().audio_out, r.out);
    EXPECT_EQ(rec().audio_loop, r.rc ? 0 : r.loop);
    if (r.code < 0)
      EXPECT_TRUE(phone.requests().empty());
    else
      EXPECT_EQ(request(128), (Bytes{128, BYTE(r.code)}));
  }
  // A refused request keeps the input and output, not the loop.
  phone.stay_silent(0x40, 128);
  EXPECT_EQ(pci_audio_loop_set(1101), 129);
  EXPECT_EQ(rec().audio_in, 1001);
  EXPECT_EQ(rec().audio_loop, 0);
}

TEST_F(ModesTest, TonesVolumeAntennaAndCalls) {
  EXPECT_EQ(pci_tone_set(1203, 1, 0x101), 0);
  // 0x09C4 is 2500. Switching the same tone off sends the same request with 0 in its place.
  EXPECT_EQ(request(143), (Bytes{143, 1, 0x09, 0xC4}));
  EXPECT_EQ(pci_tone_set(1203, 0, 1), 0);
  EXPECT_EQ(request(143), (Bytes{143, 1, 0, 0}));
  EXPECT_EQ(pci_tone_set(1204, 1, 1), 16);
  EXPECT_EQ(pci_tone_set(1203, 2, 1), 18);
  EXPECT_EQ(text(), "pci_tone_set: 'mode !=PCI_ON && mode != PCI_OFF'");
  EXPECT_EQ(pci_audio_out_level_set(4), 0);
  EXPECT_EQ(request(144), (Bytes{144, 0, 0, 4}));
  EXPECT_EQ(pci_audio_out_level_set(5), 17);
  EXPECT_EQ(pci_audio_in_set(1000), 0x4000);
  EXPECT_EQ(pci_audio_out_set(1000), 0x4000);
  phone.clear_requests();
  EXPECT_EQ(pci_antenna_select(0), 0);  // a phone-bus connection: nothing to do
  EXPECT_TRUE(phone.requests().empty());
  EXPECT_EQ(pci_antenna_select(1), 16);
  msg_buffer.connection.bus_type = KTX_BUS_TRAVIX;
  EXPECT_EQ(pci_antenna_select(0), 0);
  // The requests were last cleared before the first antenna call, so this one request belongs to
  // the call made with the other bus type.
  EXPECT_EQ(phone.requests().size(), 1u);
  msg_buffer.connection.bus_type = 0;
  // Calls can be created in recorded mode 1; mode 2 is refused below with 19.
  rec().phone_mode = 1;
  EXPECT_EQ(pci_call_create("0401234"), 0);
  EXPECT_EQ(phone.st.call_number, "0401234");
  EXPECT_EQ(pci_call_action2_send(), 0);
  EXPECT_EQ(request(124), (Bytes{124, 2}));
  EXPECT_EQ(pci_call_action3_send(), 0);
  rec().phone_mode = 2;
  EXPECT_EQ(pci_call_create("1"), 19);
  EXPECT_EQ(text(), "pci_call_create: 'phone_data->phone_mode == LOC_MS_MODE_LOCAL'");
}

}  // namespace
