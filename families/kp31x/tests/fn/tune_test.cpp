// The tuning classes over the simulated phone: the common start, save and
// end, the battery window of the A/D calibrations, range checks and levels.
#include "fn_fixture.h"

#include <kp31x/tune.h>

namespace {

using Tune = FnTest;

// A plain C_31XPCITUNE has no tuning name, so it is refused with 18 even though the box is open.
// As nothing was started, the save that follows finds no running tuning and gives 19.
TEST_F(Tune, StartWithoutATuneNameIsAnInvalidParameter) {
  ASSERT_TRUE(open_box());
  C_31XPCITUNE t;
  EXPECT_FALSE(t.SETTUNEON());
  EXPECT_EQ(t.GETSTATUS(), 18);
  EXPECT_FALSE(t.SETDATATOPHONE());  // no tuning runs
  EXPECT_EQ(t.GETSTATUS(), 19);
}

TEST_F(Tune, TheBatteryWindowOfTheCalibrations) {
  const struct {
    WORD size;
    // The window runs from 318 to 369 with both ends included. The rows are the two ends and the
    // first value outside each.
    bool ok;
  } table[] = {{317, false}, {318, true}, {369, true}, {370, false}};
  for (const auto& row : table) {
    ASSERT_TRUE(open_box());
    phone.st.ad[3] = row.size;
    C_31XPCIADBAT bat;
    bat.TUNESTART();
    const BOOL started = bat.SETTUNEON();
    if (!row.ok) {
      EXPECT_FALSE(started) << row.size;
      EXPECT_EQ(bat.GETSTATUS(), 1000);
      EXPECT_EQ(bat.GETSTATUSINDEX(), 11200);
      EXPECT_FALSE(bat.ISTUNEON());
    } else {
      // Inside the window only the window's own status 1000 is ruled out; whether the start then
      // succeeds is not asserted.
      EXPECT_NE(bat.GETSTATUS(), 1000) << row.size;
    }
    C_31XPCIADBSI bsi;
    bsi.TUNESTART();
    bsi.SETTUNEON();
    // The second calibration has to apply the same window, so it shows status 1000 exactly when
    // the row lies outside.
    EXPECT_EQ(bsi.GETSTATUS() == 1000, !row.ok) << row.size;
    // Each row opens the box again, so the connection is closed before the next one.
    EXPECT_TRUE(fn().CLOSECONNECTION());
  }
}

TEST_F(Tune, AllowedRanges) {
  const struct {
    double value;
    // The ranges include their ends and overlap: 530.0 suits both bat and cha, and 650.0 is still
    // good for bat while 650.1 is not. For current, 500.0 passes and 500.1 fails.
    bool bat, cha, current;
  } table[] = {{529.9, false, true, false}, {530.0, true, true, false}, {650.0, true, false, false},
               {650.1, false, false, false}, {470.0, false, true, true}, {306.0, false, false, true},
               {500.0, false, true, true},   {500.1, false, true, false}};
  for (const auto& row : table) {
    C_31XPCIADBAT bat;
    C_31XPCIADCHA cha;
    C_31XPCICHACURRCALIBRATION cur;
    bat.m_dVRef = cha.m_dVRef = cur.m_dResult = row.value;
    EXPECT_EQ(bat.ISINALLOWEDRANGE(), row.bat) << row.value;
    EXPECT_EQ(cha.ISINALLOWEDRANGE(), row.cha) << row.value;
    EXPECT_EQ(cur.ISINALLOWEDRANGE(), row.current) << row.value;
  }
}

TEST_F(Tune, TxIqSelectionAndThePowerLevelItKeeps) {
  ASSERT_TRUE(open_box());
  phone_data->tx_power_level = 7;
  {
    // The constructor puts 10 in place of the phone's level 7, and the destructor restores it. The
    // inner block exists so that the destructor runs before the last check.
    C_31XPCITXIQ iq;
    EXPECT_EQ(phone_data->tx_power_level, 10);
    // The selections are 0 to 3, so 4 is the first one refused.
    iq.m_nSelected = 4;
    EXPECT_FALSE(iq.CHANGETUNE());
    EXPECT_EQ(iq.GETSTATUS(), 18);
  }
  EXPECT_EQ(phone_data->tx_power_level, 7);
}

// Each selection shows and steps its own value: I and Q offsets, phase and
// amplitude, all distinct in the phone.
TEST_F(Tune, TxIqEachSelectionIsItsOwnValue) {
  ASSERT_TRUE(open_box());
  // I 10, Q -5, amplitude 20, phase -8 as the phone packs them
  const signed char i = 10, q = -5, amplitude = 20, phase = -8;
  phone.st.blocks[{1, 272}] = {BYTE((i >> 2) & 0x0F), BYTE(((i & 3) << 6) | (q & 0x3F)), BYTE(amplitude),
                               BYTE(phase)};
  C_31XPCITXIQ iq;
  iq.SETTUNESTART(2);  // with the phone's values
  ASSERT_TRUE(iq.SETTUNEON()) << iq.GETSTATUS();
  // The rows follow the order of m_pIq, where phase comes before amplitude. The phone's block
  // holds amplitude first, so a mix-up of the two would show.
  const struct {
    const char* name;
    signed char value;
  } rows[] = {{"I", i}, {"Q", q}, {"phase", phase}, {"amplitude", amplitude}};
  for (WORD k = 0; k < 4; ++k) EXPECT_EQ(*iq.m_pIq[k], rows[k].value) << rows[k].name;
  for (WORD k = 0; k < 4; ++k) {
    SCOPED_TRACE(rows[k].name);
    iq.m_nSelected = k;
    iq.m_nChange = 1;
    ASSERT_TRUE(iq.CHANGETUNE()) << iq.GETSTATUS();
    for (WORD other = 0; other < 4; ++other)
      EXPECT_EQ(*iq.m_pIq[other], rows[other].value + (other <= k ? 1 : 0)) << rows[other].name;
  }
  // Saved, the phone holds each stepped value in its own place.
  ASSERT_TRUE(iq.SETDATATOPHONE()) << iq.GETSTATUS();
  const signed char i2 = i + 1, q2 = q + 1;
  EXPECT_EQ(phone.st.blocks[std::make_pair(BYTE(1), DWORD(272))],
            (Bytes{BYTE((i2 >> 2) & 0x0F), BYTE(((i2 & 3) << 6) | (q2 & 0x3F)), BYTE(amplitude + 1), BYTE(phase + 1)}));
  EXPECT_TRUE(iq.SETTUNEOFF());
}

TEST_F(Tune, TxPowerLevelTableAndAdjustableLevels) {
  ASSERT_TRUE(open_box());
  C_31XPCITXPOW p;
  EXPECT_EQ(p.m_nLevelCount, 23);
  EXPECT_EQ(p.m_pnLevelIds[0], 4256);
  EXPECT_EQ(p.m_pnLevelIds[20], 4336);
  EXPECT_EQ(p.m_pnLevelIds[21], 0xF07A);
  EXPECT_EQ(p.m_pnLevelIds[22], 0);
  EXPECT_EQ(p.m_pdCoefficients[1], 30.0);
  const struct {
    BYTE type;
    WORD band;
    BYTE range;
    WORD level;
    // For type 8 in band 2000 the range flag decides: level 11 is adjustable with flag 0 but not
    // with flag 1, where 19 is.
    bool adjustable;
  } table[] = {{9, 2001, 0, 7, true},   {8, 2000, 0, 7, false}, {8, 2000, 0, 11, true},
               {8, 2000, 1, 19, true},  {8, 2000, 1, 11, false}, {13, 2001, 0, 11, true},
               {13, 2001, 0, 5, false}, {12, 2002, 0, 8, true}};
  for (const auto& row : table) {
    // One object serves all rows, so ISLEVELADJUSTABLE has to read the phone data at each call and
    // not keep a copy from construction.
    phone_data->cellular_type = row.type;
    phone_data->mode_band = row.band;
    phone_data->power_range_flag = row.range;
    EXPECT_EQ(p.ISLEVELADJUSTABLE(row.level), row.adjustable) << int(row.type) << "/" << row.level;
  }
  // The table has 23 entries, so 22 is the last index and 23 is refused.
  p.m_nLevelIndex = 23;
  EXPECT_FALSE(p.CHANGETUNE());
  EXPECT_EQ(p.GETSTATUS(), 18);
}

TEST_F(Tune, AfcSlopeChecksBySystem) {
  ASSERT_TRUE(open_box());
  C_31XPCIAFC afc;
  // These values stay the same throughout; only the system changes. Slopes of 300 and 150/8192
  // pass for type 8 and fail for type 9, and 300 passes again for type 13 in band 2002.
  phone_data->afc.psw_slope = 300;
  phone_data->afc.slope = 150.0f / 8192.0f;
  phone_data->afc.init_value = 501;
  phone_data->cellular_type = 8;
  EXPECT_FALSE(afc.ISPSWSLOPEFAILED());
  EXPECT_FALSE(afc.ISAFCSLOPEFAILED());
  EXPECT_TRUE(afc.ISAFCINITVALUEFAILED());
  phone_data->cellular_type = 9;
  EXPECT_TRUE(afc.ISPSWSLOPEFAILED());
  EXPECT_TRUE(afc.ISAFCSLOPEFAILED());
  phone_data->cellular_type = 13;
  phone_data->mode_band = 2002;
  EXPECT_FALSE(afc.ISPSWSLOPEFAILED());
}

// Without an open box there is no phone data to point into. The constructors leave null pointers,
// and the methods have to test for them before use.
TEST_F(Tune, WithoutPhoneDataTheClassesKeepNullPointers) {
  C_31XPCITXIQ iq;
  EXPECT_EQ(iq.m_pIq[0], nullptr);
  EXPECT_FALSE(iq.CHANGETUNE());
  EXPECT_EQ(iq.GETSTATUS(), 19);
  C_31XPCIRSSI rssi;
  EXPECT_EQ(rssi.m_pnGainCodes, nullptr);
  EXPECT_FALSE(rssi.SETTUNEON());
  C_31XPCITXPOW p;
  EXPECT_EQ(p.m_pfLevelValues, nullptr);
  EXPECT_FALSE(p.ISLEVELADJUSTABLE(5));
  C_31XPCIEMCALIBRATION em;
  EXPECT_EQ(em.m_nWork, 255);
}

}  // namespace
