// The test classes over the simulated phone: call simulation, audio loops,
// A/D readings, noise sensitivity, self tests, display and RSSI reading.
#include "classes/classes.h"
#include "class_fixture.h"

#include <rpab34/tests.h>

#include <cstring>

namespace {

// The fixture resets the call simulation after each test, because its running state is shared by
// every C_RQPCICALLSIM object: a second object is refused while the first one runs. Without the
// reset, a test that fails halfway would leave the next start refused.
class TestClasses : public ClassTest {
 protected:
  ~TestClasses() override { rqcls::reset_call_simulation(); }
  // The ids of the signal-processor messages sent through the controller.
  std::vector<BYTE> dsp_ids() const {
    // A message holds its id in byte 2. Byte 1 counts the bytes from the id on, as in {2, 3, 56,
    // 1, 1}, where 3 covers 56, 1 and 1.
    std::vector<BYTE> ids;
    for (const Bytes& m : phone.st.dsp_messages) ids.push_back(m[2]);
    return ids;
  }
};

// ---- Call simulation ----------------------------------------------------------

TEST_F(TestClasses, CallSimulationStartSequence) {
  open();
  d().power_level = 19;  // beyond the top level 15: limited to it
  d().channel = 37;
  C_RQPCICALLSIM sim;
  const double start = seconds();
  // Requests counted so far, so that requests_of(100, mark) leaves out what open() sent.
  const std::size_t mark = phone.requests().size();
  ASSERT_TRUE(sim.SETTESTON());
  EXPECT_TRUE(sim.ISTESTON());
  // The limited level is written back to the shared data, not just used in the message.
  EXPECT_EQ(d().power_level, 15);
  EXPECT_EQ(d().monitoring_channel, 60);
  // Normal mode, the phone's own message, then the call itself.
  const std::vector<Bytes> modes = requests_of(100, mark);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0], (Bytes{3}));
  EXPECT_EQ(modes[1], (Bytes{5}));
  EXPECT_EQ(fake_hlb::pending(), 0u);  // the extra frame was taken
  // The start has to let at least six seconds pass on the clock read by seconds().
  EXPECT_GE(seconds() - start, 6.0);
  EXPECT_EQ(dsp_ids(), (std::vector<BYTE>{56, 31, 15, 21}));
  EXPECT_EQ(phone.st.dsp_messages[0], (Bytes{2, 3, 56, 1, 1}));
  EXPECT_EQ(phone.st.dsp_messages[1], (Bytes{2, 4, 31, 5, 15, 0}));
  // Monitoring channels 60..65: bits 3..7 of map byte 39 and bit 0 of byte 38.
  const Bytes& map = phone.st.dsp_messages[2];
  // The map starts after three header bytes and two more. Bits count from channel 1 and bytes run
  // backwards: 60 - 1 = 59 = 7 * 8 + 3 gives bit 3 of byte 39, while 65 - 1 = 64 = 8 * 8 gives bit
  // 0 of the byte before it.
  EXPECT_EQ(map[3 + 2 + 39], 0xF8);
  EXPECT_EQ(map[3 + 2 + 38], 0x01);
  // The block follows the three header bytes. Its byte 11 is the channel, here 37.
  const Bytes block = {0x01, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x2F, 0xC1, 0x00,
                       0x00, 37,   0x00, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bytes(phone.st.dsp_messages[3].begin() + 3, phone.st.dsp_messages[3].end()), block);

  // A second start while it runs.
  C_RQPCICALLSIM again;
  EXPECT_FALSE(again.SETTESTON());
  // Status 512 stands for the wrong state in both directions: a start while running here, and a
  // change after the stop below.
  EXPECT_EQ(again.GETSTATUS(), 512);

  ASSERT_TRUE(sim.SETTESTOFF());
  EXPECT_EQ(requests_of(100, mark).back(), (Bytes{2}));
  EXPECT_FALSE(sim.SETDATATOPHONE());
  EXPECT_EQ(sim.GETSTATUS(), 512);
}

TEST_F(TestClasses, CallSimulationWithoutThePhonesMessage) {
  open();
  // The phone answers the normal-mode request but sends nothing after it.
  phone.answer_wrongly(0, 100, [](std::vector<sim::Message>& r) { r.resize(1); });
  C_RQPCICALLSIM sim;
  // The start waits for the phone's own message before going on, so it gives up here with the
  // status of a missing answer and sends neither the call mode nor a signal-processor message.
  EXPECT_FALSE(sim.SETTESTON());
  EXPECT_EQ(sim.GETSTATUS(), 102);
  EXPECT_FALSE(sim.ISTESTON());
  EXPECT_TRUE(phone.st.dsp_messages.empty());
  EXPECT_EQ(requests_of(100).size(), 2u);  // the state, then normal mode only
}

TEST_F(TestClasses, CallSimulationValuesCheckedBeforeAnythingIsSent) {
  // A status of 0 means that the start must succeed. Any other status also means that no request
  // may leave.
  struct Row {
    const char* name;
    BYTE band;
    WORD level, channel, monitoring0;
    WORD status;
  };
  // PCN channels are reduced by 511 before use: 885 becomes 374, the highest monitoring channel
  // accepted there, and 511 would become 0. For GSM the limit is 124.
  const Row rows[] = {
      {"monitoring channel 0", 8, 10, 37, 0, 52},
      {"GSM monitoring channel 125", 8, 10, 37, 125, 52},
      {"GSM channel 125", 8, 10, 125, 60, 52},
      {"level below the first", 8, 4, 37, 60, 52},
      {"PCN channel 885 is 374", 9, 5, 885, 374, 0},
      {"PCN monitoring channel 375", 9, 5, 700, 375, 52},
      {"PCN channel 511", 9, 5, 511, 60, 52},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    open(' ', row.band);
    d().power_level = row.level;
    d().channel = row.channel;
    C_RQPCICALLSIM sim;
    sim.m_anMonitoring[0] = row.monitoring0;
    const std::size_t mark = phone.requests().size();
    EXPECT_EQ(sim.SETTESTON(), row.status == 0);
    EXPECT_EQ(sim.GETSTATUS(), row.status);
    if (row.status) {
      EXPECT_EQ(phone.requests().size(), mark);
    }
    // The result is not checked, since a refused start leaves nothing to stop.
    sim.SETTESTOFF();
    // The next row uses a new object but the same shared state, so a run left over would turn its
    // status into 512.
    rqcls::reset_call_simulation();
  }
}

TEST_F(TestClasses, CallSimulationChangesWhileRunning) {
  open();
  d().power_level = 10;
  d().channel = 37;
  C_RQPCICALLSIM sim;
  ASSERT_TRUE(sim.SETTESTON());
  phone.st.dsp_messages.clear();
  d().power_level = 12;
  d().channel = 40;
  sim.m_anMonitoring[5] = 70;
  ASSERT_TRUE(sim.SETDATATOPHONE());
  // A change sends message 15 last, unlike the start, so a bad monitoring channel holds back that
  // message alone.
  EXPECT_EQ(dsp_ids(), (std::vector<BYTE>{31, 21, 15}));
  EXPECT_EQ(phone.st.dsp_messages[0][4], 12);
  // Byte 11 of the block again, after the three header bytes.
  EXPECT_EQ(phone.st.dsp_messages[1][3 + 11], 40);

  // A monitoring channel out of range: message 15 is not sent again.
  phone.st.dsp_messages.clear();
  sim.m_anMonitoring[2] = 0;
  EXPECT_FALSE(sim.SETDATATOPHONE());
  EXPECT_EQ(sim.GETSTATUS(), 52);
  EXPECT_EQ(dsp_ids(), (std::vector<BYTE>{31, 21}));
  phone.st.dsp_messages.clear();
  // The upper bound is checked on a change too, not only the zero.
  sim.m_anMonitoring[2] = 500;
  EXPECT_FALSE(sim.SETDATATOPHONE());
  EXPECT_EQ(dsp_ids(), (std::vector<BYTE>{31, 21}));

  // A level beyond the top: nothing sent.
  phone.st.dsp_messages.clear();
  // A start lowers a level above 15 to 15, but a change refuses it before the first message.
  d().power_level = 16;
  EXPECT_FALSE(sim.SETDATATOPHONE());
  EXPECT_EQ(sim.GETSTATUS(), 52);
  EXPECT_TRUE(phone.st.dsp_messages.empty());
  EXPECT_TRUE(sim.SETTESTOFF());
}

// ---- Audio ----------------------------------------------------------------------------

TEST_F(TestClasses, AudioLoopBySelectors) {
  // With the loop enabled the mode is 2 * a + b, so a = 1 and b = 0 give 2. With it disabled the
  // mode is 4 whatever the selectors say. The setting byte follows enable, and the switch value is
  // 78 or 0.
  struct Row {
    WORD a, b, enable, audio_switch;
    BYTE loop_mode, setting, switch_value;
  };
  const Row rows[] = {
      {1, 1, 0, 0, 4, 0, 0},  {1, 1, 1, 1, 3, 1, 78}, {0, 1, 1, 0, 1, 1, 0},
      {1, 0, 1, 0, 2, 1, 0},  {0, 0, 1, 0, 0, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.a << row.b << row.enable << row.audio_switch);
    open();
    C_RQPCIAUDIO audio;
    audio.m_nLoopA = row.a;
    audio.m_nLoopB = row.b;
    audio.m_nLoopEnable = row.enable;
    audio.m_nAudioSwitch = row.audio_switch;
    ASSERT_TRUE(audio.SETDATATOPHONE());
    EXPECT_EQ(phone.st.param_writes[74], (Bytes{row.switch_value}));
    EXPECT_EQ(phone.st.param_writes[5], (Bytes{0x04, 0x80, row.setting}));
    EXPECT_EQ(requests_of(128).back(), (Bytes{row.loop_mode}));
  }
}

TEST_F(TestClasses, AudioTestOnAndOff) {
  open();
  C_RQPCIAUDIO audio;
  EXPECT_TRUE(audio.SETTESTOFF());  // not on: nothing sent
  EXPECT_TRUE(requests_of(128).empty());
  audio.m_nLoopA = audio.m_nLoopEnable = 1;
  audio.m_nAudioSwitch = 1;
  ASSERT_TRUE(audio.SETTESTON());
  EXPECT_TRUE(audio.ISTESTON());
  // The start clears the selector set above, so mode 4, no loop, goes out although the loop had
  // been enabled.
  EXPECT_EQ(audio.m_nLoopA, 0);
  EXPECT_EQ(requests_of(128).back(), (Bytes{4}));
  EXPECT_EQ(phone.st.param_writes[74], (Bytes{78}));
  ASSERT_TRUE(audio.SETTESTOFF());
  EXPECT_FALSE(audio.ISTESTON());
  // The stop clears the switch member as well as the phone's parameter 74.
  EXPECT_EQ(audio.m_nAudioSwitch, 0);
  EXPECT_EQ(phone.st.param_writes[74], (Bytes{0}));
}

// ---- Readings ------------------------------------------------------------------------

TEST_F(TestClasses, AdReadingsInTheirOrder) {
  open();
  C_RQPCIADCREAD adc;
  ASSERT_TRUE(adc.SETTESTON());
  EXPECT_EQ(phone.subcommands().back(), 8);
  phone.st.ad = {10, 11, 12, 13, 14, 15, 16, 17};
  ASSERT_TRUE(adc.GETDATAFROMPHONE());
  WORD shown[8];
  for (int i = 0; i < 8; ++i) shown[i] = *adc.m_apnAd[i];
  // Entries 4 to 7 do not follow the phone's order: they show readings 5, 6, 5 and 7. Reading 5
  // therefore appears twice, and reading 4, the 14, is not shown.
  EXPECT_EQ(std::vector<WORD>(shown, shown + 8), (std::vector<WORD>{10, 11, 12, 13, 15, 16, 15, 17}));
  EXPECT_EQ(adc.m_nBit, 1u);
  // Clearing this memory byte must turn m_nBit to 0 on the next reading.
  phone.st.memory[{2, 255, 0x8030}] = {0x00};
  ASSERT_TRUE(adc.GETDATAFROMPHONE());
  EXPECT_EQ(adc.m_nBit, 0u);
}

TEST_F(TestClasses, NoiseSensitivityOnTheContinuousChannel) {
  open();
  d().channel = 30;
  // Kept to prove that the stop restores the level which the start replaces.
  const WORD agc_db = d().agc_db;
  C_RQPCINOISESENS noise;
  ASSERT_TRUE(noise.SETTESTON()) << noise.GETSTATUS();
  EXPECT_EQ(d().agc_db, 93);  // the receiver level of a GSM phone
  EXPECT_EQ(phone.st.rx_channel, 60);
  // The receiver is tuned to 60 while the stored channel stays at 30.
  EXPECT_EQ(d().channel, 30);
  noise.m_nBurst = 1;
  ASSERT_TRUE(noise.GETDATAFROMPHONE());
  noise.m_nBurst = 0;
  ASSERT_TRUE(noise.GETDATAFROMPHONE());
  EXPECT_EQ(requests_of(12).size(), 8u);  // seven noise bursts and one signal burst
  // The sensitivity is a fixed level less the measured ratio: a ratio of 20 would give -101.73.
  EXPECT_FLOAT_EQ(*noise.m_pfSensitivity, -81.73f - *noise.m_pfSnr);
  EXPECT_NE(*noise.m_pfClippingDistance, 0.0f);
  ASSERT_TRUE(noise.SETTESTOFF());
  EXPECT_FALSE(noise.ISTESTON());
  EXPECT_EQ(d().agc_db, agc_db);
}

TEST_F(TestClasses, RssiReadingAveragesFiveReadings) {
  open();
  phone.st.generator_dbm = -62.5;
  C_RQPCIRSSIREAD rssi;
  ASSERT_TRUE(rssi.SETTESTON());
  EXPECT_TRUE(phone.st.receiving);
  ASSERT_TRUE(rssi.GETDATAFROMPHONE());
  EXPECT_FLOAT_EQ(rssi.m_fRssi, -62.5f);
  // The simulated level is constant, so the average alone could not tell five readings from one.
  // The request count does.
  EXPECT_EQ(requests_of(15).size(), 5u);
  // A reading that fails ends the series.
  phone.stay_silent(0, 15, 1);
  const std::size_t before = requests_of(15).size();
  EXPECT_FALSE(rssi.GETDATAFROMPHONE());
  EXPECT_EQ(rssi.GETSTATUS(), 102);
  EXPECT_EQ(requests_of(15).size(), before + 1);
}

// ---- Self tests ----------------------------------------------------------------------

TEST_F(TestClasses, SelfTestRunsAlone) {
  // The entry is a position in the class's table, not the test number: entry 2 is test 4. In the
  // map, test n is bit n % 8 of byte n / 8, so test 12 is 0x10 in byte 1. A test that does not
  // apply to the phone succeeds with nothing sent.
  struct Row {
    const char* name;
    char variant;
    BYTE extended;
    WORD entry;
    BOOL ok;
    WORD status;
    Bytes map;  // empty: nothing sent
  };
  const Row rows[] = {
      {"test 4", ' ', 0, 2, TRUE, 0, {0x10, 0, 0, 0, 0}},
      {"test 3", ' ', 0, 1, TRUE, 0, {0x08, 0, 0, 0, 0}},
      {"test 3 on an extended phone", '!', 1, 1, TRUE, 0, {}},
      {"test 3 on an extended phone of the normal range", '!', 0, 1, TRUE, 0, {0x08, 0, 0, 0, 0}},
      {"test 12 on an extended phone", '!', 1, 4, TRUE, 0, {}},
      {"test 12", ' ', 0, 4, TRUE, 0, {0, 0x10, 0, 0, 0}},
      {"test 5 never", ' ', 0, 3, TRUE, 0, {}},
      {"test 14 only in no run", ' ', 0, 13, FALSE, 52, {}},
      {"test 1", ' ', 0, 5, TRUE, 0, {0x02, 0, 0, 0, 0}},
      {"entry 17", ' ', 0, 17, FALSE, 52, {}},
      {"entry 18 beyond the table", ' ', 0, 18, FALSE, 52, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    open(row.variant, 8, row.extended);
    phone.st.self_test_runs.clear();
    C_RQPCIST st;
    EXPECT_EQ(st.RUN(row.entry), row.ok);
    EXPECT_EQ(st.GETSTATUS(), row.status);
    if (row.map.empty()) {
      EXPECT_TRUE(phone.st.self_test_runs.empty());
    } else {
      ASSERT_EQ(phone.st.self_test_runs.size(), 1u);
      EXPECT_EQ(phone.st.self_test_runs[0], row.map);
      EXPECT_EQ(requests_of(206).back()[0], 40);
    }
  }
}

TEST_F(TestClasses, SelfTestRunAllAndResults) {
  const struct {
    char variant;
    BYTE extended;
    Bytes map;
  } rows[] = {
      // Tests 1, 2, 4, 6, 7, 8, 9, 12, 13 and 15.
      {' ', 0, {0xD6, 0xB3, 0, 0, 0}},
      {'!', 1, {0xD6, 0xA3, 0, 0, 0}},  // without 12
  };
  for (const auto& row : rows) {
    open(row.variant, 8, row.extended);
    // 255 is the result of a test that has not run, so test 3, left out of the run, reads "Not
    // executed".
    phone.st.self_test_results.fill(255);
    phone.st.self_test_runs.clear();
    // Test 4 ends with 7, shown as "Failed", and test 13 with 254, shown as "Not valid".
    phone.st.self_test_failures = {{4, 7}, {13, 254}};
    C_RQPCIST st;
    ASSERT_TRUE(st.RUNALL());
    ASSERT_EQ(phone.st.self_test_runs.size(), 1u);
    EXPECT_EQ(phone.st.self_test_runs[0], row.map);
    char text[17];
    const struct {
      WORD entry;
      const char* text;
    } results[] = {{0, "Passed"}, {1, "Not executed"}, {2, "Failed"}, {7, "Not valid"}, {18, ""}};
    for (const auto& r : results) {
      // The filler makes a missing terminator or an untouched buffer show up, above all for entry
      // 18, which must give an empty string.
      std::memset(text, 'x', sizeof text);
      st.GETRESULTSTRING(text, r.entry);
      EXPECT_STREQ(text, r.text) << r.entry;
    }
  }
}

TEST_F(TestClasses, SelfTestFailureStoredAsItsResult) {
  open();
  C_RQPCIST st;
  phone.stay_silent(0, 206, 1);
  EXPECT_FALSE(st.RUN(2));
  EXPECT_EQ(st.GETSTATUS(), 102);
  char text[17];
  st.GETRESULTSTRING(text, 2);
  // The status of the failed request becomes the result of the test, so the text names the cause.
  EXPECT_STREQ(text, "No response");
  // Results are indexed by test number while the text is asked for by entry: index 4 belongs to
  // entry 2.
  st.m_abResults[4] = 52;
  st.GETRESULTSTRING(text, 2);
  EXPECT_STREQ(text, "Invalid param");
}

// ---- Display -------------------------------------------------------------------------

TEST_F(TestClasses, DisplayPatterns) {
  open();
  C_RQPCIDISPLAY display;
  // The name can be read before the test is started.
  EXPECT_EQ(display.GETTESTNAME(), 256);
  EXPECT_FALSE(display.SETDATATOPHONE());  // not started
  EXPECT_EQ(display.GETSTATUS(), 306);
  ASSERT_TRUE(display.SETTESTON());
  EXPECT_TRUE(phone.st.display_test);
  const struct {
    WORD pattern;
    BOOL ok;
    Bytes sent;
  } rows[] = {{0, TRUE, {3, 1}}, {1, TRUE, {3, 2}}, {2, FALSE, {}}};
  // Pattern p is sent as {3, p + 1}. Pattern 2 is refused with no request.
  for (const auto& row : rows) {
    const std::size_t mark = phone.requests().size();
    display.m_nPattern = row.pattern;
    EXPECT_EQ(display.SETDATATOPHONE(), row.ok) << row.pattern;
    const std::vector<Bytes> sent = requests_of(211, mark);
    // The empty check keeps sent[0] from being read when nothing was sent.
    EXPECT_EQ(sent.empty() ? Bytes{} : sent[0], row.sent) << row.pattern;
  }
  ASSERT_TRUE(display.SETTESTOFF());
  EXPECT_FALSE(phone.st.display_test);
  const std::size_t mark = phone.requests().size();
  EXPECT_TRUE(display.SETTESTOFF());  // already off: nothing sent
  EXPECT_EQ(phone.requests().size(), mark);
}

}  // namespace
