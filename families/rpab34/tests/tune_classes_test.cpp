// The exported tuning classes over the simulated phone: each tuning from
// its start to its save, read back from the phone's memory, and the checks
// that refuse a start or leave a change undone.
#include "class_fixture.h"

#include <rpab34/tune.h>

#include <cmath>

namespace {

// Tests set up the simulated phone first, then drive a tuning object and read the result back
// through phone.st. A mark is a request count taken before the step under test.
class TuneClasses : public ClassTest {
 protected:
  // Tuning runs with the phone in local mode.
  void open(char variant = ' ') {
    // The mode is in place before the base class opens the phone data, so the opening already
    // meets a phone in mode 2.
    phone.st.mode = 2;
    ClassTest::open(variant);
  }
  // Returns a copy, so a block fetched before a later save does not show that save. Fetch it again
  // after each write.
  std::vector<BYTE> block(BYTE bank, BYTE number) { return phone.st.memory[{bank, number, 0}]; }
  std::size_t sent_since(std::size_t mark) const { return requests() - mark; }
};

// A tuning class of no item: what a family class would be without its number.
class NoItem : public C_RQPCITUNE {};

// Three refusals with three effects on the status: a start without an item sets 52, ending what
// never started leaves the status alone, and saving without a tuning sets 53.
TEST_F(TuneClasses, StartWithoutItemAndEndWithoutStart) {
  open();
  NoItem none;
  EXPECT_FALSE(none.SETTUNEON());
  EXPECT_EQ(none.GETSTATUS(), 52);

  // Ending a tuning that never started sends nothing and keeps the status.
  C_RQPCITXPOW txpow;
  // 103 is planted here so that a status left alone can be told from one that was reset or set by
  // the call.
  txpow.SETSTATUS(103);
  const std::size_t mark = phone.requests().size();
  EXPECT_FALSE(txpow.SETTUNEOFF());
  EXPECT_EQ(txpow.GETSTATUS(), 103);
  EXPECT_FALSE(txpow.SETDATATOPHONE());
  EXPECT_EQ(txpow.GETSTATUS(), 53);
  EXPECT_EQ(sent_since(mark), 0u);
}

TEST_F(TuneClasses, TxPowerStartChangeAndSave) {
  open();
  C_RQPCITXPOW txpow;
  ASSERT_NE(txpow.m_pnParameters, nullptr);
  // The table turns an index into a parameter number. Index 20 is the base level, with the same
  // parameter 377 that the item tests step, and the numbers do not follow the index evenly.
  EXPECT_EQ(txpow.m_pnParameters[0], 293);
  EXPECT_EQ(txpow.m_pnParameters[15], 338);
  EXPECT_EQ(txpow.m_pnParameters[20], 377);
  EXPECT_EQ(txpow.m_pnParameters[22], 0);

  // The start transmits on the base level and sends its DAC value.
  ASSERT_TRUE(txpow.SETTUNEON());
  EXPECT_TRUE(txpow.ISTUNEON());
  EXPECT_TRUE(phone.st.transmitting);
  EXPECT_EQ(phone.subcommands().back(), 121);
  // The DAC value is cut off, not rounded: 0.151 * 1023 is 154.47 and 154 is sent.
  EXPECT_EQ(phone.st.power_factor[0], WORD(0.151f * 1023));

  // Three steps up of the base level, then the save writes the block.
  txpow.m_nIndex = 20;
  txpow.m_nSteps = 3;
  ASSERT_TRUE(txpow.CHANGETUNE());
  const float base = txpow.m_pfTxPower[20];
  // Each step multiplies by 1.0073, so m_nSteps = 3 takes 0.151 to about 0.15433 in a single call.
  EXPECT_FLOAT_EQ(base, 0.151f * 1.0073f * 1.0073f * 1.0073f);
  ASSERT_TRUE(txpow.SETDATATOPHONE());
  const std::vector<BYTE> written = block(1, 0);
  ASSERT_EQ(written.size(), 42u);
  // The saved base word is rounded and lowered by 85: 0.15433 * 1023 is 157.88, less 85 is 72.88,
  // stored as 73. It is the last of 21 words, high byte first.
  EXPECT_EQ(WORD(written[40] << 8 | written[41]), WORD(std::lround(base * 1023 - 85)));

  // Cancelling switches the transmitter off.
  ASSERT_TRUE(txpow.SETTUNEOFF());
  EXPECT_FALSE(txpow.ISTUNEON());
  EXPECT_FALSE(phone.st.transmitting);
}

TEST_F(TuneClasses, TxPowerLevelsAdjustableAndInOrder) {
  open();
  C_RQPCITXPOW txpow;
  // GSM without the extended range: first tunable 5, top 15.
  const struct {
    WORD level;
    BOOL adjustable;
  } rows[] = {{5, TRUE}, {13, TRUE}, {15, TRUE}, {20, TRUE}, {4, FALSE}, {14, FALSE}, {19, FALSE}, {21, FALSE}};
  // Just the anchors 5, 13 and 15 and the base level at index 20 may be stepped. Level 14 lies
  // between anchors, and 4 and 19 lie outside them.
  for (const auto& row : rows) EXPECT_EQ(txpow.ISLEVELADJUSTABLE(row.level), row.adjustable) << row.level;
  EXPECT_TRUE(txpow.ISLEVELSINORDER());
  // Equal neighbours already break the order, so it must be strict. Levels 8 and 9 are not
  // anchors, which lets the computation below replace both.
  d().tx_power[9] = d().tx_power[8];
  EXPECT_FALSE(txpow.ISLEVELSINORDER());
  // The computation rebuilds the levels between the anchors.
  ASSERT_TRUE(txpow.SETTUNEON());
  ASSERT_TRUE(txpow.CALCULATE());
  EXPECT_TRUE(txpow.ISLEVELSINORDER());
}

TEST_F(TuneClasses, TxIqStepsStopAtTheirLimits) {
  open();
  // Offset A is five bits split over two bytes: 011 from the end of 0x03 and 11 from the top of
  // 0xC5 give 01111, 15. The low five bits of 0xC5, 00101, give offset B, 5.
  phone.st.memory[{1, 8, 0}] = {0, 0, 0x03, 0xC5};  // offset A 15, offset B 5
  C_RQPCITXIQ iq;
  // Start mode 2 takes the offsets from the bank 1 block set above, which the check on offset A
  // confirms.
  iq.SETTUNESTART(2);
  ASSERT_TRUE(iq.SETTUNEON());
  ASSERT_EQ(*iq.m_pOffsetA, 15);
  struct Row {
    const char* name;
    WORD selector;
    int steps;
    // Points at the object's live value. The loop writes the start value through it before each
    // change, so a row does not depend on what the row before it left.
    signed char* value;
    signed char start;
    BOOL ok;
    bool sends;
    WORD status;
  };
  // A step that meets its limit still succeeds with status 0 and merely sends nothing. Just the
  // unknown selector 4 fails, with 52. The pairs around a limit fix it exactly: offset A may go
  // from 14 to 15 but no further.
  const Row rows[] = {
      {"offset A above 14 up", 0, 1, iq.m_pOffsetA, 15, TRUE, false, 0},
      {"offset A at 14 up", 0, 1, iq.m_pOffsetA, 14, TRUE, true, 0},
      {"offset B at -16 down", 1, -1, iq.m_pOffsetB, -16, TRUE, false, 0},
      {"offset B at -16 up", 1, 1, iq.m_pOffsetB, -16, TRUE, true, 0},
      {"phase above 9 up", 2, 1, iq.m_pPhase, 10, TRUE, false, 0},
      {"phase at -10 down", 2, -1, iq.m_pPhase, -10, TRUE, false, 0},
      {"phase at -9 down", 2, -1, iq.m_pPhase, -9, TRUE, true, 0},
      {"amplitude at -9 down", 3, -1, iq.m_pAmplitude, -9, TRUE, true, 0},
      {"amplitude below -9 down", 3, -1, iq.m_pAmplitude, -10, TRUE, false, 0},
      {"amplitude above 9 up", 3, 2, iq.m_pAmplitude, 10, TRUE, false, 0},
      {"no such selector", 4, 1, iq.m_pPhase, 0, FALSE, false, 52},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    *row.value = row.start;
    iq.m_nSelector = row.selector;
    iq.m_nSteps = row.steps;
    const std::size_t mark = phone.requests().size();
    EXPECT_EQ(iq.CHANGETUNE(), row.ok);
    EXPECT_EQ(iq.GETSTATUS(), row.status);
    // Compares only whether something was sent, not how many requests a step takes.
    EXPECT_EQ(sent_since(mark) != 0, row.sends);
  }
  *iq.m_pOffsetA = 3;
  *iq.m_pOffsetB = -2;
  ASSERT_TRUE(iq.SETDATATOPHONE());
  EXPECT_EQ(block(1, 8)[2], 0x00);  // offset A 00011: bits 4-2 are 000
  EXPECT_EQ(block(1, 8)[3], 0xDE);  // offset A bits 1-0 (11), offset B 11110
}

TEST_F(TuneClasses, TxIqPhaseDifferenceWindowByVariant) {
  const struct {
    char variant;
    WORD low, high;
  } rows[] = {{' ', 85, 95}, {'!', 85, 95}, {')', 80, 100}};
  for (const auto& row : rows) {
    phone.st.variant = BYTE(row.variant);
    // The phone data is opened anew after the variant changes, so that the object is built on data
    // of this row's variant. The windows are 90 plus or minus 5, and plus or minus 10 for ')'.
    rq_pci_phone_data_free();
    ASSERT_EQ(rq_pci_phone_data_open(), 0);
    C_RQPCITXIQ iq;
    EXPECT_EQ(iq.GETPHASEDIFFLOW(), row.low) << row.variant;
    EXPECT_EQ(iq.GETPHASEDIFFHIGH(), row.high) << row.variant;
  }
}

TEST_F(TuneClasses, RssiOnTheContinuousChannelComputedAndSaved) {
  open();
  rpab34::connection_values().continuous_channel = 62;
  d().channel = 30;
  C_RQPCIRSSI rssi;
  ASSERT_TRUE(rssi.SETTUNEON());
  EXPECT_EQ(phone.st.rx_channel, 62);  // received on the continuous-mode channel
  EXPECT_EQ(d().channel, 30);          // and the traffic channel given back
  ASSERT_TRUE(rssi.SETLOWREFTOPHONE(-20.0f));
  EXPECT_EQ(phone.requests().back().data[3], 20);  // the step's magnitude
  // The simulated phone answers 200 plus the level, here 200 + 20, and each further reading is 24
  // higher. The last one, index 19, is therefore 220 + 456 = 676.
  EXPECT_EQ(rssi.m_pnRssi[0], 220);
  ASSERT_TRUE(rssi.GETDATAFROMPHONE());
  // Evenly spaced readings need no correction, so the computed steps are zero within rounding.
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(rssi.m_pfGainSteps[i], 0.0f, 1e-3) << i;
  ASSERT_TRUE(rssi.SETDATATOPHONE());
  const std::vector<BYTE> written = block(1, 9);
  ASSERT_EQ(written.size(), 40u);
  EXPECT_EQ(WORD(written[0] << 8 | written[1]), 220);
  EXPECT_EQ(WORD(written[38] << 8 | written[39]), 220 + 24 * 19);
}

TEST_F(TuneClasses, AfcMeasuresOnTheContinuousChannelAndSaves) {
  open();
  d().channel = 30;
  C_RQPCIAFC afc;
  // A save needs a measurement first. Without one it fails, although the object itself exists.
  EXPECT_FALSE(afc.SETDATATOPHONE());  // nothing measured yet
  ASSERT_TRUE(afc.GETDATAFROMPHONE());
  EXPECT_TRUE(afc.ISTUNEON());
  EXPECT_EQ(phone.st.rx_channel, 60);
  EXPECT_EQ(d().channel, 30);
  EXPECT_NE(afc.m_pnPoints[0], afc.m_pnPoints[2]);
  EXPECT_NEAR(*afc.m_pfCentreError, 0.0f, 0.05f);
  ASSERT_TRUE(afc.SETDATATOPHONE());
  const std::vector<BYTE> written = block(1, 1);
  ASSERT_EQ(written.size(), 10u);
  // The AFC value is the fifth and last word. The slope and the low, centre and high errors come
  // before it, as AfcBlockWordsAtTheirEnds in the item tests shows.
  EXPECT_EQ(WORD(written[8] << 8 | written[9]), d().afc_value);
  // A second measurement that fails keeps the flag of the first.
  phone.stay_silent(0, 6);
  // Subcommand 6 is the measurement request, and its missing answer gives 102. The object still
  // counts as tuning, because the first measurement succeeded.
  EXPECT_FALSE(afc.GETDATAFROMPHONE());
  EXPECT_EQ(afc.GETSTATUS(), 102);
  EXPECT_TRUE(afc.ISTUNEON());
}

TEST_F(TuneClasses, BatteryWindowBeforeAnyCalibration) {
  const struct {
    WORD battery;
    BOOL ok;
    WORD status, string;
  } rows[] = {{5, FALSE, 1000, 11200}, {6, TRUE, 0, 11000}, {50, TRUE, 0, 11000}, {51, FALSE, 1000, 11200}};
  // Both ends of the window, 6 and 50, are allowed. One outside it refuses the start with 1000 and
  // string 11200, for the battery and the charger object alike.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.battery);
    open();
    // The reading is set after the opening and before the start, since it is the start that checks
    // it.
    phone.st.ad[2] = row.battery;
    C_RQPCIADBAT bat;
    EXPECT_EQ(bat.SETTUNEON(), row.ok);
    EXPECT_EQ(bat.GETSTATUS(), row.status);
    EXPECT_EQ(bat.GETSTATUSINDEX(), row.string);
    EXPECT_EQ(bat.ISTUNEON(), row.ok);
    C_RQPCIADCHA cha;
    EXPECT_EQ(cha.SETTUNEON(), row.ok);
    EXPECT_EQ(cha.GETSTATUSINDEX(), row.string);
    rq_pci_phone_data_free();
  }
}

TEST_F(TuneClasses, BatteryTwoPointsMeasuredAndSaved) {
  open();
  phone.st.ad[2] = 30;
  C_RQPCIADBAT bat;
  ASSERT_TRUE(bat.SETTUNEON());
  phone.st.ad[0] = 400;
  // Point 1 fills m_pnFirstPoint and point 0 fills m_pnSecondPoint, so the number does not follow
  // the order of the names.
  bat.m_nPoint = 1;
  ASSERT_TRUE(bat.GETDATAFROMPHONE());
  phone.st.ad[0] = 0x8001;  // no voltage
  bat.m_nPoint = 0;
  EXPECT_FALSE(bat.GETDATAFROMPHONE());
  EXPECT_EQ(bat.GETSTATUS(), 51);
  phone.st.ad[0] = 700;
  // The failed reading does not end the tuning: the same point can be measured again without a new
  // start.
  ASSERT_TRUE(bat.GETDATAFROMPHONE());
  EXPECT_EQ(*bat.m_pnFirstPoint, 400);
  EXPECT_EQ(*bat.m_pnSecondPoint, 700);
  ASSERT_TRUE(bat.SETDATATOPHONE());
  EXPECT_EQ(phone.st.ad_calibration[0x2300], (std::vector<WORD>{400, 700, 0, 0, 0, 800, 0, 0}));
}

TEST_F(TuneClasses, ChargerPointMeasuredAndSaved) {
  open();
  phone.st.ad[2] = 30;
  C_RQPCIADCHA cha;
  ASSERT_TRUE(cha.SETTUNEON());
  phone.st.ad[1] = 612;
  ASSERT_TRUE(cha.GETDATAFROMPHONE());
  EXPECT_EQ(*cha.m_pnFirstPoint, 612);
  ASSERT_TRUE(cha.SETDATATOPHONE());
  // The charger has a single point. It is read from A/D value 1 and saved as the fifth word, where
  // the battery's two points take the first two.
  EXPECT_EQ(phone.st.ad_calibration[0x1000], (std::vector<WORD>{0, 0, 0, 0, 612, 0, 0, 0}));
}

TEST_F(TuneClasses, LcdContrastStepsWithinItsRangeAndSaves) {
  open('!');
  C_QPCILCDTUNE lcd;
  EXPECT_EQ(*lcd.m_pContrast, 8);
  ASSERT_TRUE(lcd.SETTUNEON());
  const struct {
    BYTE contrast;
    int step;
    BYTE after;
    bool sends;
  } rows[] = {{8, 1, 9, true}, {31, 1, 31, false}, {1, -1, 1, false}, {30, 1, 31, true}, {20, -5, 15, true}};
  for (const auto& row : rows) {
    *lcd.m_pContrast = row.contrast;
    lcd.m_nStep = row.step;
    // Cleared for each row, so that the count below tells of this step alone.
    phone.st.param_writes.clear();
    EXPECT_TRUE(lcd.CHANGETUNE()) << int(row.contrast) << " " << row.step;
    EXPECT_EQ(*lcd.m_pContrast, row.after);
    EXPECT_EQ(phone.st.param_writes.count(78) != 0, row.sends);
  }
  // Holds for the last row, which leaves contrast 15: the phone is sent 15 + 128 = 143, while the
  // saved block holds the plain 15. A row added at the end changes both expectations.
  EXPECT_EQ(phone.st.param_writes[78], (std::vector<BYTE>{15 + 128}));
  ASSERT_TRUE(lcd.SETDATATOPHONE());
  EXPECT_EQ(block(1, 12), (std::vector<BYTE>{15}));
  EXPECT_EQ(lcd.GETLCDCONTROLMIN(), 0);
  EXPECT_EQ(lcd.GETLCDCONTROLMAX(), 31);
}

TEST_F(TuneClasses, LcdAdStopsTheFrameAndSavesItsValue) {
  open('!');
  C_QPCIADLCD adlcd;
  EXPECT_EQ(adlcd.m_nAdValue, 25);
  const std::size_t mark = phone.subcommands().size();
  ASSERT_TRUE(adlcd.SETTUNEON());
  // Kept in a variable so that both iterators below come from the same vector.
  const std::vector<BYTE> all = phone.subcommands();
  const std::vector<BYTE> subs(all.begin() + long(mark), all.end());
  // Frame stop, the combined block, then the item's A/D read.
  EXPECT_EQ(subs, (std::vector<BYTE>{8, 1, 104}));
  adlcd.m_nAdValue = 42;
  ASSERT_TRUE(adlcd.SETDATATOPHONE());
  // The changed value 42 goes into the last word of the calibration.
  EXPECT_EQ(phone.st.ad_calibration[0xC000], (std::vector<WORD>{0, 0, 0, 0, 0, 0, 900, 42}));
  // Not on a phone without the LCD items.
  rq_pci_phone_data_free();
  open(' ');
  C_QPCIADLCD other;
  EXPECT_FALSE(other.SETTUNEON());
  EXPECT_EQ(other.GETSTATUS(), 52);
}

}  // namespace
