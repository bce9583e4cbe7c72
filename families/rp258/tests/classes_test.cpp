// The exported control classes over an open connection to the simulated
// phone: RF state, tunings, settings and tests.
#include <rp258/connection.h>
#include <rp258/kp270.h>
#include <rp258/main.h>
#include <rp258/rf.h>
#include <rp258/settings.h>
#include <rp258/tests.h>
#include <rp258/tune.h>

#include "data/phone_data.h"
#include "fixture.h"

#include <fncore/state.h>

#include <plat/text.h>

#include <cstring>
#include <functional>
#include <memory>
#include <memory>

namespace rp258_test {
namespace {

using Fault = sim::Rp258Phone::Fault;

// Fixture whose constructor opens the connection, so each test body starts with the phone
// connected and no frames recorded. Tests act through the control classes, then check three
// places: the object itself, the simulated phone in phone_, and the frames returned by sent().
// State that the classes share is reached through p().
class Classes : public Rp258Test {
 protected:
  explicit Classes(sim::Rp258Config config = {}) : Rp258Test(std::move(config)) {
    // EXPECT and not ASSERT, because an ASSERT macro returns from the function and cannot be used
    // in a constructor. A failed open is therefore reported here, but the test body still runs.
    EXPECT_TRUE(fn_.OPENCONNECTION()) << fn_.GETSTATUS();
    // Drops the frames recorded while opening. Tests that index sent() from 0 or check its exact
    // size, such as the seven frames in AdReadingsInOrder, depend on this.
    forget();
  }
  // A reference to the live shared data, not a copy: CallSimulation sets monitoring_channel to 5
  // here and a control object then reports channel 5.
  rp258::U_PHONE_DATA& p() { return *rp258::phone_data(); }
  C_WPCIMAIN main_;
  C_270PCIFNMAIN fn_;
};

class PcnClasses : public Classes {
 protected:
  // With this configuration the classes must work in channels 512 to 885 instead of 1 to 124,
  // which gives the pcn column of the table below.
  PcnClasses() : Classes({true, "RPA-5", false}) {}
};

// The getter returns double so that levels, channels and frequencies fit one table. It takes a
// non-const reference because some rows set a value before reading it back.
struct RfRow {
  const char* name;
  std::function<double(C_WPCIRF&)> get;
  double gsm, pcn;
};

// Levels and indices differ by band. In the gsm column levels 5 to 15 take indices 0 to 10, so
// level 7 is index 2 and index 3 is level 8; in the pcn column levels start at 0, so level 7 is
// index 7. Both put base level 16 at index 11 and test level 17 at index 12, which makes 13
// levels. The AFC row checks only the sum of the limits, -1 for a two's complement range.
const RfRow kRfRows[] = {
    {"level_min", [](C_WPCIRF& r) { return r.GETTXPOWERLEVELMIN(); }, 5, 0},
    {"level_max", [](C_WPCIRF& r) { return r.GETTXPOWERLEVELMAX(); }, 15, 10},
    {"level_count", [](C_WPCIRF& r) { return r.GETTXPOWERLEVELCOUNT(); }, 13, 13},
    {"base_index", [](C_WPCIRF& r) { r.SETTXPOWERLEVEL(16); return r.GETTXPOWERLEVELINDEX(); }, 11, 11},
    {"test_index", [](C_WPCIRF& r) { r.SETTXPOWERLEVEL(17); return r.GETTXPOWERLEVELINDEX(); }, 12, 12},
    {"level_7_index", [](C_WPCIRF& r) { r.SETTXPOWERLEVEL(7); return r.GETTXPOWERLEVELINDEX(); }, 2, 7},
    {"index_11_is_base", [](C_WPCIRF& r) { return r.CONVERTINDEXTOTXPOWERLEVEL(11); }, 16, 16},
    {"index_3", [](C_WPCIRF& r) { return r.CONVERTINDEXTOTXPOWERLEVEL(3); }, 8, 3},
    {"channel_min", [](C_WPCIRF& r) { return r.GETCHANNELMIN(); }, 1, 512},
    {"channel_max", [](C_WPCIRF& r) { return r.GETCHANNELMAX(); }, 124, 885},
    {"agc_max", [](C_WPCIRF& r) { return r.GETAGCDBVALUEMAX(); }, 93, 81},
    {"tx_first_channel", [](C_WPCIRF& r) { return r.GETTXFREQUENCY(r.GETCHANNELMIN()); }, 890.2, 1710.2},
    {"rx_first_channel", [](C_WPCIRF& r) { return r.GETRXFREQUENCY(r.GETCHANNELMIN()); }, 935.2, 1805.2},
    {"channel_round_trip", [](C_WPCIRF& r) { r.SETCHANNEL(r.GETCHANNELMAX()); return r.GETCHANNEL(); }, 124, 885},
    {"data_type_1", [](C_WPCIRF& r) { r.SETTXDATATYPE(1); return r.GETTXDATATYPE(); }, 1, 1},
    {"afc_limits", [](C_WPCIRF& r) { return r.GETAFCVALUEMIN() + r.GETAFCVALUEMAX(); }, -1, -1},
};

TEST_F(Classes, RfGettersGsm) {
  for (const RfRow& row : kRfRows) {
    C_WPCIRF rf;
    // The tolerance is for the frequency rows: values such as 890.2 have no exact binary form.
    EXPECT_NEAR(row.get(rf), row.gsm, 1e-9) << row.name;
  }
}

TEST_F(PcnClasses, RfGettersPcn) {
  for (const RfRow& row : kRfRows) {
    C_WPCIRF rf;
    EXPECT_NEAR(row.get(rf), row.pcn, 1e-9) << row.name;
  }
  C_WPCIRF rf;
  rf.SETMONITORINGCHANNEL(700);
  // The channel is stored as a one-based position in the band: 700 - 512 + 1 = 189.
  EXPECT_EQ(p().monitoring_channel, 189);
}

// Sending the RF data clears continuous mode even though it was set beforehand, and keeps the
// transmitter on. The continuous channel is then refused until the transmitter is off and
// continuous mode is set again.
TEST_F(Classes, RfDataToPhoneEndsInBurstWithTheTransmitter) {
  C_WPCIRF rf;
  rf.SETCONTMODE(TRUE);
  rf.SETTX(TRUE);
  ASSERT_TRUE(rf.SETDATATOPHONE()) << rf.GETSTATUS();
  EXPECT_FALSE(rf.ISCONTMODE());
  EXPECT_TRUE(rf.ISTX());
  // The second byte counts what follows the type byte: 0A is the ten bytes after 29.
  EXPECT_EQ(sent().back(), "E9 0A 29 02 73 02 01 00 7F 23 02 00 04");  // the AFC word last
  EXPECT_FALSE(rf.SETCONTMODECHANNELTOPHONE());
  EXPECT_EQ(rf.GETSTATUS(), 52);
  rf.SETTX(FALSE);
  rf.SETCONTMODE(TRUE);
  rf.SETCONTMODECHANNEL(100);
  ASSERT_TRUE(rf.SETCONTMODECHANNELTOPHONE()) << rf.GETSTATUS();
  // Sending continuous channel 100 leaves the ordinary channel at 60; the two are kept apart.
  EXPECT_EQ(rf.GETCHANNEL(), 60);
}

TEST_F(Classes, TxPowerTuningStoredAndReadBack) {
  C_WPCITXPOW tx;
  tx.SETTUNESTART(1);
  ASSERT_TRUE(tx.SETTUNEON()) << tx.GETSTATUS();
  tx.m_nSelectedIndex = 13;
  tx.m_nSteps = -4;
  ASSERT_TRUE(tx.CHANGETUNE());
  tx.TXPOWERTABLE()[2] = 0.1f;
  ASSERT_TRUE(tx.SETDATATOPHONE()) << tx.GETSTATUS();
  // The table is indexed by level and the lowest level here is 5, so the 0.1 put in entry 2 does
  // not survive: sending gives that entry the value of entry 5.
  EXPECT_EQ(tx.TXPOWERTABLE()[2], tx.TXPOWERTABLE()[5]);
  const float level13 = tx.TXPOWERTABLE()[13];
  ASSERT_TRUE(tx.SETTUNEOFF());
  C_WPCITXPOW again;
  again.SETTUNESTART(2);
  ASSERT_TRUE(again.SETTUNEON());
  // The value comes back through a second object, so it is compared with an allowance of 1/1023 +
  // 1/16384, about 0.00104, and not for equality.
  EXPECT_NEAR(again.TXPOWERTABLE()[13], level13, 1.0 / 1023 + 1.0 / 16384);
  EXPECT_TRUE(again.ISLEVELADJUSTABLE(13));
  EXPECT_FALSE(again.ISLEVELADJUSTABLE(12));
  EXPECT_EQ(again.LEVELTABLE()[16], 377);
  // A tuning object that was never switched on refuses to send, with status 53.
  C_WPCITUNE none;
  EXPECT_FALSE(none.SETDATATOPHONE());
  EXPECT_EQ(none.GETSTATUS(), 53);
}

TEST_F(Classes, IqTuningLimits) {
  C_WPCITXIQ iq;
  iq.SETTUNESTART(1);
  ASSERT_TRUE(iq.SETTUNEON()) << iq.GETSTATUS();
  EXPECT_TRUE(iq.ISTUNEON());
  *iq.OFFSETI() = 31;
  iq.m_nSelectedIndex = 0;
  iq.m_nSteps = 1;
  forget();
  // A step past the limit still returns TRUE. The only signs that nothing moved are the unchanged
  // value and the absence of frames, so callers cannot take TRUE to mean a change.
  EXPECT_TRUE(iq.CHANGETUNE());
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(*iq.OFFSETI(), 31);
  iq.m_nSelectedIndex = 3;
  EXPECT_TRUE(iq.CHANGETUNE());
  EXPECT_EQ(*iq.GAIN(), 1);
  // The count starts at the forget() above, and the step stopped at the limit sent nothing, so all
  // four frames belong to the single gain step from 0 to 1.
  EXPECT_EQ(sent().size(), 4u);  // the waveform's four blocks
  iq.m_nSelectedIndex = 4;
  // Only indices 0 to 3 select a value; 4 is refused with 52, unlike a step at a limit, which
  // succeeds.
  EXPECT_FALSE(iq.CHANGETUNE());
  EXPECT_EQ(iq.GETSTATUS(), 52);
}

TEST_F(Classes, IqTuningStartThatFailsLeavesTheRadioAsItWas) {
  expect_failed_iq_starts_restore_the_radio(phone_, p(), [] {
    C_WPCITXIQ iq;
    iq.SETTUNESTART(2);
    const bool ok = iq.SETTUNEON();
    // The tuning state and status are captured before SETTUNEOFF, which could change both; the
    // helper needs them as the failed start left them.
    const IqStartResult r{ok, bool(iq.ISTUNEON()), iq.GETSTATUS()};
    iq.SETTUNEOFF();
    return r;
  });
}

// Each limit of the I/Q steps on its own row: the last value that still
// moves and the first that does not, on both sides.
TEST_F(Classes, IqTuningLimitsEachOnItsRow) {
  C_WPCITXIQ iq;
  iq.SETTUNESTART(1);
  ASSERT_TRUE(iq.SETTUNEON()) << iq.GETSTATUS();
  struct Row {
    WORD index;
    signed char from;
    int steps;
    signed char to;
  };
  // The offsets run from -32 to 31, phase and gain from -10 to 10. For offset I, a step up from 30
  // gives 31 and must send frames, while a step up from 31 stays at 31 and must send none.
  const Row rows[] = {
      {0, 30, 1, 31},   {0, 31, 1, 31},   {0, -31, -1, -32}, {0, -32, -1, -32},  // offset I
      {1, 30, 1, 31},   {1, 31, 1, 31},   {1, -31, -1, -32}, {1, -32, -1, -32},  // offset Q
      {2, 9, 1, 10},    {2, 10, 1, 10},   {2, -9, -1, -10},  {2, -10, -1, -10},  // phase
      {3, 9, 1, 10},    {3, 10, 1, 10},   {3, -9, -1, -10},  {3, -10, -1, -10},  // gain
  };
  // The order must match the selection indices 0 to 3, since a row's index picks both the pointer
  // and the value that CHANGETUNE moves.
  signed char* value[4] = {iq.OFFSETI(), iq.OFFSETQ(), iq.PHASE(), iq.GAIN()};
  for (const Row& r : rows) {
    *value[r.index] = r.from;
    iq.m_nSelectedIndex = r.index;
    iq.m_nSteps = r.steps;
    forget();
    EXPECT_TRUE(iq.CHANGETUNE()) << r.index << " " << int(r.from);
    EXPECT_EQ(*value[r.index], r.to) << r.index << " " << int(r.from) << " " << r.steps;
    // Frames are expected exactly when the value moved, so this fails both for a silent change and
    // for a needless send.
    EXPECT_EQ(sent().empty(), r.from == r.to) << r.index << " " << int(r.from) << " " << r.steps;
  }
  iq.SETTUNEOFF();
}

TEST_F(Classes, RssiAfcAndAdClasses) {
  C_WPCIRSSI rssi;
  EXPECT_TRUE(rssi.USENEWLEVELS());
  phone_.texts.kind2 = "V5.54";
  // The same object answers differently once the phone's text changes, so the answer is not fixed
  // at construction.
  EXPECT_FALSE(rssi.USENEWLEVELS());
  ASSERT_TRUE(rssi.SETTUNEON()) << rssi.GETSTATUS();
  EXPECT_EQ(p().traffic_channel, 60);
  ASSERT_TRUE(rssi.SETLOWREFTOPHONE(-80));
  ASSERT_TRUE(rssi.GETDATAFROMPHONE());
  EXPECT_EQ(rssi.GETRSSILOWCHANNEL(), 50);
  ASSERT_TRUE(rssi.SETTUNEOFF());

  C_WPCIAFC afc;
  ASSERT_TRUE(afc.GETDATAFROMPHONE()) << afc.GETSTATUS();
  // The AFC word holds a signed number. Without the cast a value just below zero would compare as
  // one near 65535.
  EXPECT_NEAR(static_cast<short>(*afc.AFCVALUE()), phone_.afc_zero, 1);
  // No SETTUNEON was called: reading the data has itself switched the tuning on, which is why
  // SETTUNEOFF follows.
  EXPECT_TRUE(afc.ISTUNEON());
  ASSERT_TRUE(afc.SETDATATOPHONE());
  ASSERT_TRUE(afc.SETTUNEOFF());

  C_WPCIADCHA charger;
  ASSERT_TRUE(charger.SETTUNEON());
  phone_.ad[1] = 333;
  ASSERT_TRUE(charger.GETDATAFROMPHONE());
  EXPECT_EQ(*charger.ADWORD(), 333);
  ASSERT_TRUE(charger.SETDATATOPHONE());
  // Stored high byte first: 333 = 1 * 256 + 77, so 01 then 4D. The profile settings in item 32 use
  // the opposite order.
  EXPECT_EQ(phone_.eeprom[23], (std::vector<BYTE>{0x01, 0x4D}));
}

// Whether both texts fit the user-settings object's fields; a text that does
// not never reaches the phone object through them, and its check refuses it.
bool FitsTheFields(const C_WPCIUSER& user, const char* id, const char* message) {
  // Strictly less than the field size, to leave room for the terminator. The strcpy calls in the
  // tests below rely on this check.
  return std::strlen(id) < sizeof user.m_szSecurityId && std::strlen(message) < sizeof user.m_szWakeUpMessage;
}

TEST_F(Classes, UserSettings) {
  C_WPCIUSER user;
  ASSERT_TRUE(user.GETDATAFROMPHONE()) << user.GETSTATUS();
  EXPECT_STREQ(user.m_szSecurityId, "12345");
  EXPECT_STREQ(user.m_szMasterCode, "1234567890");
  EXPECT_STREQ(user.m_szWakeUpMessage, "HELLO");
  struct Case {
    const char* id;
    const char* message;
    bool ok;
  };
  for (const Case& c : {Case{"54321", "Good day!", true}, Case{"5432A", "Hi", false}, Case{"1234", "Hi", false},
                        Case{"54321", "0123456789012345678901234567890", false}, Case{"54321", "a_b", false}}) {
    forget();
    if (!FitsTheFields(user, c.id, c.message)) {
      // A pair that does not fit cannot be copied into the fields, so the check functions are
      // called directly. At least one of the two must refuse its text.
      EXPECT_FALSE(user.CHECKSECURITYID(c.id, nullptr) && user.CHECKWAKEUPMESSAGECHARS(c.message, nullptr)) << c.message;
      continue;
    }
    std::strcpy(user.m_szSecurityId, c.id);
    std::strcpy(user.m_szWakeUpMessage, c.message);
    EXPECT_EQ(bool(user.SETDATATOPHONE()), c.ok) << c.id << " " << c.message;
    if (!c.ok) {
      EXPECT_EQ(user.GETSTATUS(), 52);
    }
    // A refusal sends nothing, whichever of the two is refused.
    if (!c.ok) {
      EXPECT_TRUE(sent().empty()) << c.id << " " << c.message;
    }
  }
  // The accepted pair came first in the loop, so these values also show that none of the refused
  // pairs after it reached the phone.
  EXPECT_EQ(phone_.user_settings[2], "54321");
  EXPECT_EQ(phone_.user_data[std::make_pair(5, 0)].first, "Good day!");
  char out[8];
  EXPECT_TRUE(user.CONVERTSCMCHARSTOMS("@a", out));
  // '@' is 64 in ASCII, so it must come through the conversion unchanged.
  EXPECT_EQ(BYTE(out[0]), 64);
}

TEST_F(Classes, ProfileOptionsAndStartUpTests) {
  C_WPCIPPS pps;
  *pps.m_pnSettings = 0x0050;
  // Option 4 is read from bit 4 upwards: 0x0050 >> 4 = 5. Option 5 starts at bit 8, so setting it
  // to 3 adds 0x0300 and leaves option 4 alone.
  EXPECT_EQ(pps.GETVALUE(4), 5);
  EXPECT_EQ(pps.GETOPTIONCOUNT(4), 8);
  EXPECT_EQ(pps.GETOPTIONCOUNT(6), 8);
  pps.SETVALUE(5, 3);
  EXPECT_EQ(*pps.m_pnSettings, 0x0350);
  ASSERT_TRUE(pps.SETDATATOPHONE());
  // Low byte first: 0x0350 is stored as 50 03. The word is then zeroed so that the read has to
  // bring the value back.
  EXPECT_EQ(phone_.eeprom[32], (std::vector<BYTE>{0x50, 0x03}));
  *pps.m_pnSettings = 0;
  ASSERT_TRUE(pps.GETDATAFROMPHONE());
  EXPECT_EQ(*pps.m_pnSettings, 0x0350);

  C_WPCISTUPSTS st;
  ASSERT_TRUE(st.GETDATAFROMPHONE());
  EXPECT_EQ(st.m_nFlags[0], 1);  // bit 5 of E0
  EXPECT_EQ(st.m_nFlags[3], 1);  // bit 8: bit 0 of byte 1
  st.m_nFlags[1] = 0;
  ASSERT_TRUE(st.SETDATATOPHONE());
  // Flag 1 is bit 6, so clearing it turns E0 into A0 and leaves the other bytes as they were.
  EXPECT_EQ(phone_.eeprom[40], (std::vector<BYTE>{0xA0, 0x01, 0x00}));
  BYTE bits[3] = {0xFF, 0xFF, 0xFF};
  st.SETTESTBIT(4, bits, FALSE);
  EXPECT_EQ(bits[0], 0xFF);
  EXPECT_FALSE(st.TESTBITON(9, bits));
}

// A read that did not get the wake-up message leaves it empty, which is no
// message: a write after it sends the code typed and leaves the phone's
// message as it was, on either project's class.
TEST_F(Classes, UserSettingsWriteAfterAFailedReadKeepsThePhonesMessage) {
  for (const bool orange : {false, true}) {
    SCOPED_TRACE(orange ? "lock code class" : "security id class");
    phone_.user_settings[2] = "12345";
    phone_.user_settings[3] = "0000";
    phone_.user_data[std::make_pair(5, 0)] = {"HELLO", "HELLO"};
    // Both arms of the conditional must have the same type, so the derived object is wrapped in a
    // base pointer at once.
    std::unique_ptr<C_WPCIUSER> user = orange ? std::unique_ptr<C_WPCIUSER>(new C_270PCIUSERORANGE)
                                              : std::make_unique<C_WPCIUSER>();
    phone_.add_fault({Fault::Silent, 0x1F, 0x1A, 0, -1});  // the wake-up message read
    EXPECT_FALSE(user->GETDATAFROMPHONE());
    // Only the read is meant to fail; the faults are removed so that the write below gets its
    // replies.
    phone_.clear_faults();
    std::strcpy(user->m_szSecurityId, "54321");
    // The cast is valid only because orange chose the derived class above. That class writes its
    // lock code to setting 3, where the base class writes the security id to setting 2.
    if (orange) std::strcpy(static_cast<C_270PCIUSERORANGE&>(*user).m_szLockCode, "9A9B");
    ASSERT_TRUE(user->SETDATATOPHONE()) << user->GETSTATUS();
    EXPECT_EQ(phone_.user_settings[orange ? 3 : 2], orange ? "9A9B" : "54321");
    EXPECT_EQ(phone_.user_data[std::make_pair(5, 0)], (std::pair<std::string, std::string>{"HELLO", "HELLO"}));
  }
}

TEST_F(Classes, FactoryDefaultsKeepTheDigits) {
  C_WPCIFACTORY factory;
  ASSERT_TRUE(factory.SETDATATOPHONE()) << factory.GETSTATUS();
  EXPECT_EQ(phone_.defaults[0], 1);  // 0x13
  EXPECT_EQ(phone_.defaults[1], 1);  // 0x14
  // Two bytes hold the four digits, one per half byte. The defaults would leave 00 00 here, as the
  // next test shows, so 12 34 means the digits were written back.
  EXPECT_EQ(phone_.eeprom[46], (std::vector<BYTE>{0x12, 0x34}));
  // Mode 0 runs the single default request 0x15 in place of the pair 0x13 and 0x14.
  factory.m_nMode = 0;
  ASSERT_TRUE(factory.SETDATATOPHONE());
  EXPECT_EQ(phone_.defaults[2], 1);  // 0x15
}

// Without the factory digits in hand the defaults would erase them: a failed
// read stops before the defaults, and the phone keeps its digits and values.
TEST_F(Classes, FactoryDefaultsStopWhenTheDigitsDoNotRead) {
  struct Case {
    WORD mode;
    Fault fault;
    WORD status;
  };
  // A reply of the wrong type or a short one ends in the same status as silence, 102, and both
  // modes must stop on it.
  for (const Case& c : {Case{1, Fault::Silent, 102}, Case{0, Fault::Silent, 102}, Case{1, Fault::WrongType, 102},
                        Case{0, Fault::Short, 102}}) {
    phone_.eeprom[46] = {0x98, 0x76};
    phone_.user_settings[2] = "54321";
    // Compared with counts taken beforehand, since the simulated phone and its counters live
    // through all the cases.
    const int before[3] = {phone_.defaults[0], phone_.defaults[1], phone_.defaults[2]};
    phone_.clear_faults();
    phone_.add_fault({c.fault, 0x20, 46, 6, 1});  // the EEPROM read of item 46
    C_WPCIFACTORY factory;
    factory.m_nMode = c.mode;
    EXPECT_FALSE(factory.SETDATATOPHONE()) << c.mode;
    EXPECT_EQ(factory.GETSTATUS(), c.status) << c.mode;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(phone_.defaults[k], before[k]) << c.mode << " " << k;
    EXPECT_EQ(phone_.eeprom[46], (std::vector<BYTE>{0x98, 0x76})) << c.mode;
    EXPECT_EQ(phone_.user_settings[2], "54321") << c.mode;
  }
  // Digits that read but are not four decimal digits are not written back.
  phone_.clear_faults();
  // The low half of 1F is not a decimal digit, so the write-back is skipped. The call still
  // succeeds and the item keeps the zeros left by the defaults.
  phone_.eeprom[46] = {0x1F, 0x34};
  C_WPCIFACTORY factory;
  ASSERT_TRUE(factory.SETDATATOPHONE()) << factory.GETSTATUS();
  EXPECT_EQ(phone_.eeprom[46], (std::vector<BYTE>{0x00, 0x00}));
}

// A refused message or id leaves both the id and the message in the phone as
// they were; an accepted pair reads back as written, accented text included.
TEST_F(Classes, UserSettingsCheckedBeforeEitherIsWritten) {
  struct Case {
    const char* id;
    const char* message;
  };
  // The ids fail in different ways: a letter at the end, a letter at the start, ':' which is the
  // character just after '9', six digits, and none. The first two cases pair a good id with a bad
  // message, so a check made only after writing the id would show up.
  for (const Case& c : {Case{"54321", "a_b"}, Case{"54321", "0123456789012345678901234567890"},
                        Case{"5432A", "Hi"}, Case{"A4321", "Hi"}, Case{"54:21", "Hi"}, Case{"123456", "Hi"},
                        Case{"", "Hi"}}) {
    phone_.user_settings[2] = "11111";
    phone_.user_data[std::make_pair(5, 0)] = {"OLD", "OLD"};
    C_WPCIUSER user;
    if (!FitsTheFields(user, c.id, c.message)) {
      EXPECT_FALSE(user.CHECKSECURITYID(c.id, nullptr) && user.CHECKWAKEUPMESSAGECHARS(c.message, nullptr)) << c.id;
      continue;
    }
    std::strcpy(user.m_szSecurityId, c.id);
    std::strcpy(user.m_szWakeUpMessage, c.message);
    forget();
    EXPECT_FALSE(user.SETDATATOPHONE()) << c.id << " " << c.message;
    EXPECT_EQ(user.GETSTATUS(), 52) << c.id << " " << c.message;
    EXPECT_TRUE(sent().empty()) << c.id << " " << c.message;
    EXPECT_EQ(phone_.user_settings[2], "11111") << c.id << " " << c.message;
    EXPECT_EQ(phone_.user_data[std::make_pair(5, 0)].first, "OLD") << c.id << " " << c.message;
  }
  for (const char* message : {"Hyv\xE4\xE4 p\xE4iv\xE4\xE4 \xC5s\xE9", "\xA3$(1,2).:'\"?!-", "Hi"}) {
    C_WPCIUSER user;
    std::strcpy(user.m_szSecurityId, "90210");
    char oem[32] = {};
    // The message field holds OEM text, so the ANSI literal is converted first, and the read-back
    // is compared with the converted form.
    AnsiToOem(message, oem);
    std::strcpy(user.m_szWakeUpMessage, oem);
    ASSERT_TRUE(user.SETDATATOPHONE()) << message << " " << user.GETSTATUS();
    C_WPCIUSER back;
    ASSERT_TRUE(back.GETDATAFROMPHONE()) << back.GETSTATUS();
    EXPECT_STREQ(back.m_szSecurityId, "90210");
    EXPECT_STREQ(back.m_szWakeUpMessage, oem) << message;
  }
}

TEST_F(Classes, IdentityView) {
  C_WPCIVIEWPHONEID view;
  EXPECT_STREQ(view.FIELD(9), "----");
  EXPECT_STREQ(view.FIELD(1), "Not read");
  phone_.add_fault({Fault::Silent, 0x1F, 3, 1, 1});  // product data kind 3 (item 281)
  // One item that gets no reply does not fail the whole read: its field shows "Error", the others
  // are filled, and the result is still TRUE.
  EXPECT_TRUE(view.GETDATAFROMPHONE());
  EXPECT_STREQ(view.FIELD(2), "SN 2137 RPA-8XG KP381 GSM");
  EXPECT_STREQ(view.FIELD(5), "Error");
  EXPECT_STREQ(view.FIELD(6), "0501");
  EXPECT_STREQ(view.FIELD(7), "440123/45/678901/2");
  EXPECT_STREQ(view.FIELD(8), "Not supported");
  EXPECT_STREQ(view.FIELD(9), "1234");
  EXPECT_STREQ(view.FIELD(12), "0502345");
  EXPECT_STREQ(view.FIELD(13), "1234567");
  EXPECT_STREQ(view.FIELD(14), "Not read");
}

TEST_F(Classes, ShortCodeMemory) {
  C_WPCISCM scm;
  EXPECT_EQ(scm.GETNUMBEROFENTRIES(), 125);
  struct Case {
    const char* number;
    bool ok;
    const char* after;
  };
  for (const Case& c : {Case{"+358p123", true, "+358p123"}, Case{"12a4", false, "12?4"}, Case{"*#wW", true, "*#wW"}}) {
    char text[32];
    std::strcpy(text, c.number);
    // The check edits the text in place, turning each refused character into '?', so it needs the
    // writable copy made above.
    EXPECT_EQ(bool(scm.CHECKNUMBERCHARS(text)), c.ok) << c.number;
    EXPECT_STREQ(text, c.after);
  }
  // The literal is split because a hex escape takes every hex digit after it: "\x01AB" would be
  // read as one character.
  char name[8] = "\x01" "AB";
  EXPECT_FALSE(scm.CHECKNAMECHARS(name));
  std::strcpy(scm.m_szName, "MUM");
  std::strcpy(scm.m_szNumber, "+441");
  scm.m_nIndex = 9;
  ASSERT_TRUE(scm.SETDATATOPHONE());
  // The object's index counts from 0 and the phone's entries from 1, so index 9 is entry 10.
  EXPECT_EQ(phone_.user_data[std::make_pair(3, 10)].first, "MUM");
  scm.m_szName[0] = 0;
  ASSERT_TRUE(scm.GETDATAFROMPHONE());
  EXPECT_STREQ(scm.m_szName, "MUM");
  EXPECT_STREQ(scm.m_szNumber, "+441");
}

TEST_F(Classes, CallSimulation) {
  C_WPCICALLSIM call;
  p().monitoring_channel = 5;
  ASSERT_TRUE(call.SETTESTON()) << call.GETSTATUS();
  const auto frames = sent();
  // Must be an ASSERT: frames[7] below would read past the end of a shorter list.
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(frames[0], "E9 01 1F 0F");
  // Sixteen bytes printed as two digits with spaces between take 16 * 3 - 1 = 47 characters. Only
  // this start of the frame is compared.
  EXPECT_EQ(frames[7].substr(0, 47), "E9 16 29 02 02 04 01 01 00 00 00 00 2F C1 00 00");
  EXPECT_EQ(call.GETMONITORINGCHANNEL(0), 5);
  ASSERT_TRUE(call.SETTESTOFF()) << call.GETSTATUS();
  EXPECT_EQ(phone_.mode, sim::Rp258Phone::Mode::Normal);
}

TEST_F(PcnClasses, CallSimulationChannels) {
  C_WPCICALLSIM call;
  ASSERT_TRUE(call.SETMONITORINGCHANNEL(2, 700));
  EXPECT_EQ(call.m_nMonitoring[2], 189);
  // The conversion runs both ways: 700 is kept as 189, and the getter returns 189 + 511 = 700.
  EXPECT_EQ(call.GETMONITORINGCHANNEL(2), 700);
}

TEST_F(Classes, Audio) {
  C_WPCIAUDIO audio;
  ASSERT_TRUE(audio.SETTESTON()) << audio.GETSTATUS();
  WORD l1, l2, l3;
  EXPECT_TRUE(audio.MEASURE(&l1, &l2, &l3));
  EXPECT_EQ(l1, 90);
  EXPECT_TRUE(audio.INRANGE());
  struct Case {
    WORD interface, l1, l2, l3;
    bool in;
  };
  // The limits are inclusive. Interface 3 accepts 47 to 95 for the first level and 48 to 96 for
  // the other two; interface 2 accepts 60 to 120 and 84 to 170. In the single-limit rows the other
  // levels sit well inside, so only one limit can decide the result.
  for (const Case& c : {Case{3, 95, 96, 96, true}, Case{3, 96, 96, 96, false}, Case{3, 47, 48, 48, true},
                        Case{2, 60, 84, 170, true}, Case{2, 121, 100, 100, false}, Case{2, 60, 83, 100, false},
                        // Each limit on its own row: at it, and one beyond.
                        Case{3, 46, 70, 70, false}, Case{3, 70, 47, 70, false}, Case{3, 70, 97, 70, false},
                        Case{3, 70, 70, 47, false}, Case{3, 70, 70, 97, false}, Case{3, 70, 48, 70, true},
                        Case{3, 70, 70, 48, true}, Case{3, 70, 70, 96, true}, Case{2, 59, 100, 100, false},
                        Case{2, 120, 100, 100, true}, Case{2, 100, 171, 100, false}, Case{2, 100, 100, 83, false},
                        Case{2, 100, 100, 171, false}, Case{2, 100, 170, 100, true}, Case{2, 100, 100, 84, true}}) {
    audio.m_nInterface = c.interface;
    audio.m_nLevel[0] = c.l1;
    audio.m_nLevel[1] = c.l2;
    audio.m_nLevel[2] = c.l3;
    EXPECT_EQ(bool(audio.INRANGE()), c.in) << c.interface << " " << c.l1 << " " << c.l2 << " " << c.l3;
  }
  audio.m_nLoop = 1;
  audio.m_nSecond = 1;
  forget();
  ASSERT_TRUE(audio.SETDATATOPHONE());
  EXPECT_EQ(phone_.cells[0x04FF], 65);  // row 1 (item 258)
  ASSERT_TRUE(audio.SETTESTOFF());
  EXPECT_EQ(sent().back(), "E9 03 29 02 70 0E");
}

TEST_F(Classes, AdReadingsInOrder) {
  C_WPCIADCREAD adc;
  ASSERT_TRUE(adc.GETDATAFROMPHONE());
  EXPECT_EQ(adc.m_n262, 80);
  EXPECT_EQ(*adc.ADWORD(0), 612);
  EXPECT_EQ(*adc.ADWORD(4), 400);
  const auto frames = sent();
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[0], "E9 04 E5 22 02 01 00");
  // The seventh reading asks for channel 7, not 6, so a reading's position is not its channel
  // number.
  EXPECT_EQ(frames[6], "E9 04 E5 22 02 01 07");
}

TEST_F(Classes, PowerUpSelfTests) {
  phone_.results[4] = 7;
  C_WPCIPOWERUPST st;
  ASSERT_TRUE(st.SETTESTON());
  EXPECT_EQ(st.NUMBEROFTESTS(), 12);
  WORD r = 0;
  ASSERT_TRUE(st.SELFTESTRESULTGET(4, &r));
  EXPECT_EQ(r, 7);
  // The argument is a row from 0 to 11, not a test number: row 11 is test 19, and row 12 is
  // refused with 52.
  ASSERT_TRUE(st.SELFTESTRESULTGET(11, &r));  // test 19
  EXPECT_EQ(r, 254);
  EXPECT_FALSE(st.SELFTESTRESULTGET(12, &r));
  EXPECT_EQ(st.GETSTATUS(), 52);
  char text[32];
  struct Case {
    WORD result;
    const char* text;
  };
  for (const Case& c : {Case{0, "Passed"}, Case{254, "Not executed"}, Case{255, "Not executed"}, Case{7, "Failed"}}) {
    st.GETSTRESULTSTRING(c.result, text);
    EXPECT_STREQ(text, c.text);
  }
  for (const Case& c : {Case{0, "Passed"}, Case{254, "No Response"}, Case{0xFFFF, "Unknown Result"},
                        Case{27, "Download Error"}, Case{29, "Asic Bus Faul"}, Case{31, "Unknown Result"}}) {
    // The text is made from the shared result word, so the cases need no traffic. The same 254
    // reads "No Response" here but "Not executed" in the table above.
    p().dsp_test_result = c.result;
    st.GETDSPRESULTSTRING(text);
    EXPECT_STREQ(text, c.text) << c.result;
  }
}

// A test that was never switched on is not switched off: nothing goes to
// the phone, which keeps its mode and is not restarted. Once on, the same
// call does switch it off.
TEST_F(Classes, TestOffActsOnlyWhileTheTestIsOn) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<C_COREPCIBASE>()> make;
  };
  const Case cases[] = {
      {"MCU self tests", [] { return std::make_unique<C_WPCIST>(); }},
      {"call simulation", [] { return std::make_unique<C_WPCICALLSIM>(); }},
      {"audio", [] { return std::make_unique<C_WPCIAUDIO>(); }},
      {"noise", [] { return std::make_unique<C_WPCINOISESENS>(); }},
      {"display", [] { return std::make_unique<C_WPCIDISPLAY>(); }},
  };
  for (const Case& c : cases) {
    auto test = c.make();
    // A copy by value; with a reference the memcmp below would compare the data with itself.
    const rp258::U_PHONE_DATA before = p();
    const int restarts = phone_.restarts;
    const auto mode = phone_.mode;
    forget();
    EXPECT_TRUE(test->SETTESTOFF()) << c.name;
    EXPECT_EQ(test->GETSTATUS(), 0) << c.name;
    EXPECT_TRUE(sent().empty()) << c.name;
    EXPECT_EQ(phone_.restarts, restarts) << c.name;
    EXPECT_EQ(phone_.mode, mode) << c.name;
    EXPECT_EQ(std::memcmp(&before, &p(), sizeof before), 0) << c.name;
    ASSERT_TRUE(test->SETTESTON()) << c.name << " " << test->GETSTATUS();
    // Cleared after switching on, so that any frame found below comes from switching off.
    forget();
    test->SETTESTOFF();
    EXPECT_FALSE(sent().empty()) << c.name;
    EXPECT_FALSE(test->ISTESTON()) << c.name;
  }
}

TEST_F(Classes, BusErrorsFromThePhone) {
  C_WPCIPOWERUPST st;
  // The bus errors can be fetched only after the self tests have run; before that the call is
  // refused with 53.
  EXPECT_FALSE(st.GETBUSERRORSFROMPHONE());
  EXPECT_EQ(st.GETSTATUS(), 53);
  phone_.results[3] = 9;
  ASSERT_TRUE(st.SETTESTON());
  EXPECT_TRUE(st.ISBUSERROR());
  phone_.outcome[3] = 9;
  phone_.bus_error_code = 2;
  phone_.bus_errors = {{0x1000, 0x5555, 0x5554}, {0x1002, 0xAAAA, 0xAAAB}};
  // Only the run of bus test 3 (mask byte 0 = 08) finds an error: it answers 0.
  phone_.add_fault({Fault::Set, 0x1F, 0x08, 2, -1, 1, 0});
  ASSERT_TRUE(st.GETBUSERRORSFROMPHONE()) << st.GETSTATUS();
  WORD test, address, written, read;
  ASSERT_TRUE(st.GETBUSERROR(1, &test, &address, &written, &read));
  EXPECT_EQ(test, 1);  // the ROM bus test, second of the bus tests 1, 3, 5 and 16
  EXPECT_EQ(address, 0x1002);
  EXPECT_EQ(written, 0xAAAA);
  EXPECT_EQ(read, 0xAAAB);
  // Errors are numbered from 0, so with two errors 2 is the first index past the end.
  EXPECT_FALSE(st.GETBUSERROR(2, &test, &address, &written, &read));
}

TEST_F(Classes, McuSelfTests) {
  C_WPCIST st;
  phone_.outcome[3] = 0;
  // The argument is a zero-based row, so 2 runs test 3, whose outcome was set above.
  ASSERT_TRUE(st.RUN(2));  // test 3
  EXPECT_EQ(st.LASTRESULT(), 0);
  char text[32];
  st.GETRESULTSTRING(text);
  EXPECT_STREQ(text, "Passed");
  // An explicit result outside the known ones returns FALSE but still fills the buffer, so the
  // text can be shown either way.
  EXPECT_FALSE(st.GETRESULTSTRING(text, 16));
  EXPECT_STREQ(text, "Invalid param");
  phone_.add_fault({Fault::Silent, 0x1F, 0xCB, 0, -1});
  EXPECT_FALSE(st.RUN(2));
  // When the run itself fails, the last result holds the PCI status, which is then shown as "No
  // response".
  EXPECT_EQ(st.LASTRESULT(), 102);
  st.GETRESULTSTRING(text);
  EXPECT_STREQ(text, "No response");
}

TEST_F(Classes, DisplayTest) {
  C_WPCIDISPLAY display;
  ASSERT_TRUE(display.SETTESTON());
  // Without this the frames from switching the test on would be part of the exact list compared
  // below.
  forget();
  display.m_nPattern = 1;
  ASSERT_TRUE(display.SETDATATOPHONE());
  EXPECT_EQ(sent(), (std::vector<std::string>{"E9 06 E5 2E 01 07 00 5E 00", "E9 03 E5 08 00 00", "E9 04 E5 07 00 01 01"}));
  display.m_nPattern = 2;
  EXPECT_FALSE(display.SETDATATOPHONE());
  EXPECT_EQ(display.GETSTATUS(), 52);
  ASSERT_TRUE(display.SETTESTOFF());
}

TEST_F(Classes, NoiseSensitivity) {
  C_WPCINOISESENS noise;
  ASSERT_TRUE(noise.SETTESTON()) << noise.GETSTATUS();
  ASSERT_TRUE(noise.GETDATAFROMPHONE());
  EXPECT_NEAR(*noise.NOISEVALUE(1), 4.64, 1e-4);
  ASSERT_TRUE(noise.SETTESTOFF());
}

}  // namespace
}  // namespace rp258_test
