// The test classes, the self tests and the identity view over the simulated
// phone.
#include "fn_fixture.h"

#include <kp31x/tests.h>

#include <cstring>

namespace {

using TestClasses = FnTest;

TEST_F(TestClasses, AboutSplitsTheProcedureVersion) {
  C_31XPCIABOUT a;
  EXPECT_STREQ(a.m_szVersion, "V 30.05");
  EXPECT_STREQ(a.m_szDate, "30-01-98");
  EXPECT_STREQ(a.m_szKtxVersion, "06.03.00");
  EXPECT_EQ(a.GETSTATUS(), 22);  // the 19-character buffer is too small for the whole text
  EXPECT_EQ(a.GETSTATUSINDEX(), 11020);
}

TEST_F(TestClasses, AudioLoops) {
  const struct {
    WORD in, out, on, buzzer;
    // With the loop on, two requests are expected, 0 first and then the chosen loop. With it off
    // only the 0 goes out, and the buzzer row sends none.
    std::vector<int> loops;  // the loop bytes the phone received
  } table[] = {{1, 1, 1, 0, {0, 1}}, {0, 0, 0, 0, {0}}, {2, 0, 1, 0, {0, 7}}, {1, 1, 1, 1, {}}};
  for (const auto& row : table) {
    ASSERT_TRUE(open_box());
    C_31XPCIAUDIO a;
    a.m_nInput = row.in;
    a.m_nOutput = row.out;
    a.m_bLoopOn = row.on;
    a.m_bBuzzer = row.buzzer;
    a.SETLEVEL(50);
    // The requests sent before this point are dropped, so the count below covers SETDATATOPHONE
    // alone.
    phone.clear_requests();
    EXPECT_TRUE(a.SETDATATOPHONE());
    std::vector<int> loops;
    for (const auto& q : phone.requests())
      if (q.type == 0x40 && q.data[0] == 128) loops.push_back(q.data[1]);
    EXPECT_EQ(loops.size(), row.loops.size()) << row.in << row.out << row.on << row.buzzer;
    // Switching the loop on resets the level to 0, while a row with the loop off keeps the 50 set
    // above.
    EXPECT_EQ(a.m_nLevel, row.on ? 0 : 50);
    EXPECT_EQ(phone.st.tone_frequency, row.buzzer ? 2500 : 0);
  }
  C_31XPCIAUDIO a;
  const struct {
    // The level is capped at 127 when it is set: 128 and 200 are both stored as 127, while 127 and
    // 0 pass unchanged.
    WORD level, stored;
  } levels[] = {{200, 127}, {128, 127}, {127, 127}, {0, 0}};
  for (const auto& l : levels) {
    a.SETLEVEL(l.level);
    EXPECT_EQ(a.m_nLevel, l.stored);
  }
}

TEST_F(TestClasses, InfraredOnlyOverTheBusBox) {
  ASSERT_TRUE(open_box());
  // The bus type is changed after the box has opened, so the refusal comes from the bus check and
  // not from a missing connection.
  msg_buffer.connection.bus_type = KTX_BUS_ZBUS;
  C_31XPCIIRTEST ir;
  EXPECT_FALSE(ir.SETTESTON());
  EXPECT_EQ(ir.GETSTATUS(), 1000);
  EXPECT_EQ(ir.GETSTATUSINDEX(), 11301);
  // The class gives its own text index only for its own status 1000; a general status such as 19
  // still maps to the common index 11006.
  ir.SETSTATUS(19);
  EXPECT_EQ(ir.GETSTATUSINDEX(), 11006);
}

TEST_F(TestClasses, KeysAndDisplayPatterns) {
  C_31XPCIUI ui;
  ui.m_aKeys[0][2] = 0x02;  // key 9
  ui.m_aKeys[1][3] = 0x01;  // key 0
  EXPECT_TRUE(ui.ISKEYPRESSED(9));
  EXPECT_TRUE(ui.ISKEYPRESSED(0));
  EXPECT_FALSE(ui.ISKEYPRESSED(8));
  // Key 32 is out of range. The answer is the same FALSE as for a key that is up, so only status
  // 18 tells the two apart.
  EXPECT_FALSE(ui.ISKEYPRESSED(32));
  EXPECT_EQ(ui.GETSTATUS(), 18);
  ui.m_nPattern = 2;
  EXPECT_FALSE(ui.SETDATATOPHONE());
  EXPECT_EQ(ui.GETSTATUS(), 18);
}

TEST_F(TestClasses, ScaledBatteryTemperature) {
  C_31XPCIADCREAD ad;
  const struct {
    std::int32_t kelvin100;
    // The input is in hundredths of a kelvin. The fraction is dropped toward zero: 0 stands for
    // -273.15 and gives -273.
    long celsius;
  } table[] = {{29815, 24}, {27315, 0}, {0, -273}};
  for (const auto& row : table) {
    ad.m_nScaledBatTemp = row.kelvin100;
    EXPECT_EQ(ad.GETSCALEDBTEMP(), row.celsius) << row.kelvin100;
  }
  EXPECT_EQ(ad.GETBATVREF(), 0);  // no phone data
  EXPECT_EQ(ad.GETSTATUS(), 19);
}

// The box is not opened here, so the classes find no phone data. Each has to check for that before
// it uses a pointer into the data, and answers FALSE.
TEST_F(TestClasses, NoPhoneDataGivesTheGeneralErrorNotACrash) {
  C_31XPCINOISESENS n;
  EXPECT_EQ(n.m_pSignal, nullptr);
  EXPECT_FALSE(n.SETTESTON());
  EXPECT_EQ(n.GETSTATUS(), 19);
  C_31XPCIRSSIREAD r;
  EXPECT_FALSE(r.GETDATAFROMPHONE());
  EXPECT_FALSE(r.SETTESTON());
  C_31XPCIAUDIO a;
  EXPECT_FALSE(a.SETDATATOPHONE());
  C_31XPCISTUPSTS s;
  EXPECT_FALSE(s.GETDATAFROMPHONE());
  EXPECT_EQ(s.GETSTATUS(), 19);
}

TEST_F(TestClasses, RunAllSetsTheMapOfItsTests) {
  ASSERT_TRUE(open_box());
  C_31XPCIST st_;
  // The simulated results are indexed by test number: tests 12 and 13 return their own number,
  // which counts as failed, and the others return 0.
  for (int i = 0; i < 40; ++i) phone.st.self_test_results[i] = BYTE(i == 12 ? 12 : i == 13 ? 13 : 0);
  EXPECT_TRUE(st_.RUNALL());
  const BYTE* map = st_.run_map();
  EXPECT_EQ(std::vector<BYTE>(map, map + 5), (std::vector<BYTE>{0xFE, 0x23, 0, 0, 0}));
  EXPECT_EQ(pci_self_test_bytemap_size, 40);
  char text[32];
  // The methods take an index from 0 while the results are stored by test number, so index 11
  // reads the result of test 12.
  st_.GETRESULTSTRING(text, 11);  // test 12: its own number
  EXPECT_STREQ(text, "Failed");
  st_.GETRESULTSTRING(text, 12);  // test 13: a result of 13 is its own number too
  EXPECT_STREQ(text, "Failed");
  st_.GETRESULTSTRING(text, 0);
  EXPECT_STREQ(text, "Passed");
  // An index without a test empties the text, so the "Passed" of the call before does not remain.
  st_.GETRESULTSTRING(text, 20);
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(st_.ISRESULTPASSED(1));
  EXPECT_FALSE(st_.ISRESULTPASSED(12));
  // The byte map has 40 entries, so 40 is the first index beyond it and is refused with status 18.
  EXPECT_FALSE(st_.ISRESULTPASSED(40));
  EXPECT_EQ(st_.GETSTATUS(), 18);
  EXPECT_FALSE(st_.RUN(19));
  EXPECT_EQ(st_.GETSTATUS(), 18);
  EXPECT_FALSE(st_.ISINITSELFTESTFAILED());
}

TEST_F(TestClasses, ASingleTestThatCannotStartShowsItsStatus) {
  ASSERT_TRUE(open_box());
  C_31XPCIST st_;
  phone.stay_silent(0x40, 206);
  // RUN still returns TRUE when the phone does not answer. The failure is kept as result 129 in
  // the slot of test 1, which is index 0.
  EXPECT_TRUE(st_.RUN(0));
  EXPECT_EQ(st_.results()[1], 129);
  char text[32];
  st_.GETRESULTSTRING(text, 0);
  EXPECT_STREQ(text, "No response");
  const struct {
    BYTE result;
    const char* text;
  } table[] = {{254, "Not valid"}, {255, "Not executed"}, {65, "Result: 41"}, {13, "Result: d"}};
  for (const auto& row : table) {
    phone.clear_faults();
    phone.st.first_failed = row.result;
    EXPECT_TRUE(st_.RUN(11));  // test 12
    st_.GETRESULTSTRING(text, 11);
    EXPECT_STREQ(text, row.text);
  }
}

TEST_F(TestClasses, IdentityViewReadsTwentyFieldsWhateverHappens) {
  ASSERT_TRUE(open_box());
  phone.st.info[1] = "V 05.11\n30-01-98\nRTA-5";
  C_31XPCIVIEWPHONEID v;
  EXPECT_TRUE(v.GETDATAFROMPHONE());
  EXPECT_STREQ(v.m_szText[0], "V 05.11 30-01-98 RTA-5");
  EXPECT_EQ(v.m_nStatus[0], 0);
  EXPECT_STREQ(v.m_szText[10], "357001/23/456789/0");
  phone.stay_silent(0x40);
  C_31XPCIVIEWPHONEID silent;
  // The read succeeds even when no field was answered, so a caller has to look at the status of
  // each field.
  EXPECT_TRUE(silent.GETDATAFROMPHONE());
  for (int i = 0; i < 20; ++i) EXPECT_NE(silent.m_nStatus[i], 0) << i;
}

}  // namespace
