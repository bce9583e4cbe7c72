// The KP270 control classes over an open connection to the simulated
// KP270 phone: the class choice by hardware project, the local mode, the
// short code memory size by type, and the RF and tuning classes on the
// engine of their main object.
#include <rp258/kp270.h>

#include "data/phone_data.h"
#include "fixture.h"
#include "tune/tune.h"

#include <fncore/state.h>

#include <plat/text.h>

#include <cstring>
#include <memory>

namespace rp258_test {
namespace {

using Fault = sim::Rp258Phone::Fault;

void set_identity(const char* text) { fncore::copy_out(rp258::identity_text(), 201, text); }

class Kp270Classes : public Rp258Test {
 protected:
  explicit Kp270Classes(sim::Rp258Config config = {false, "RPA-5", true}) : Rp258Test(std::move(config)) {
    EXPECT_TRUE(fn_.OPENCONNECTION()) << fn_.GETSTATUS();
    forget();
  }
  rp258::U_PHONE_DATA& p() { return *rp258::phone_data(); }
  C_270PCI& engine() { return main_.ENGINE(); }
  C_270PCIMAIN main_;
  C_270PCIFNMAIN fn_;
};

class Kp270PcnClasses : public Kp270Classes {
 protected:
  Kp270PcnClasses() : Kp270Classes({true, "RPA-5", true}) {}
};

TEST(Kp270, ProjectByPhoneType) {
  struct Row {
    const char* identity;
    WORD type;
    BOOL kp381;
  };
  const Row rows[] = {
      {"SN 1 RPA-8XG", 9, TRUE},   {"SN 1 RPB-8XG", 10, TRUE}, {"SN 1 RPA-5XG", 7, FALSE},
      {"SN 1 RPB-5XG", 8, FALSE},  {"SN 1 RPB-2EA", 6, FALSE}, {"SN 1 RPA-2XN", 5, FALSE},
      {"SN 1 RPB-2X", 3, FALSE},   {"no mark", 1, FALSE},
  };
  for (const Row& row : rows) {
    set_identity(row.identity);
    EXPECT_EQ(C_WPCIMAIN::GETPHONETYPE(), row.type) << row.identity;
    EXPECT_EQ(C_270PCIMAIN::ISKP381(0), row.kp381) << row.identity;
  }
  set_identity("");
}

TEST_F(Kp270Classes, ProjectReadAgainFromThePhone) {
  set_identity("SN 1 RPA-5XG");
  phone_.texts.identity = "SN 2137 RPB-8XG";
  EXPECT_FALSE(C_270PCIMAIN::ISKP381(0));
  EXPECT_TRUE(C_270PCIMAIN::ISKP381(1));
  phone_.add_fault({Fault::Silent, 0x1F, 0xC8, 0, -1});
  EXPECT_FALSE(C_270PCIMAIN::ISKP381(1));
  EXPECT_STREQ(rp258::identity_text(), "Error");
}

TEST_F(Kp270Classes, ShortCodeMemorySizeByTypeThroughTheVirtual) {
  struct Row {
    const char* identity;
    WORD entries;
  };
  std::unique_ptr<C_WPCISCM> scm = std::make_unique<C_270PCISCM>();
  for (const Row& row : {Row{"RPB-2EA", 100}, Row{"RPA-5", 98}, Row{"RPB-5", 98}, Row{"RPA-2XN", 125},
                         Row{"RPA-8", 125}, Row{"", 125}}) {
    set_identity(row.identity);
    EXPECT_EQ(scm->GETNUMBEROFENTRIES(), row.entries) << row.identity;
  }
  C_WPCISCM kp381;
  set_identity("RPA-5");
  EXPECT_EQ(kp381.GETNUMBEROFENTRIES(), 125);
}

TEST_F(Kp270Classes, LocalModeThroughTheEngine) {
  C_270MSG stored;
  for (int k = 0; k < 16; ++k) stored.m_afTxPower[k] = 0.5f;
  stored.BUILDBLOCK(0x11, phone_.eeprom[9].data());
  EXPECT_TRUE(main_.SETLOCALMODETOPHONE()) << main_.GETSTATUS();
  EXPECT_EQ(phone_.mode, sim::Rp258Phone::Mode::Local);
  EXPECT_FLOAT_EQ(engine().m_afTxPower[3], 0.5f);
  ASSERT_EQ(phone_.dsp_block.size(), 60u);  // mode and the 59 bytes
  EXPECT_EQ(phone_.dsp_block[59], 0x11);
  EXPECT_GE(elapsed_ms(), 3000u);
}

TEST_F(Kp270Classes, LocalModeRefusedAfterATypeChange) {
  // The library identified an RPA-5 first; this one is an RPA-2.
  set_identity("SN 1 RPA-2XG");
  EXPECT_FALSE(main_.SETLOCALMODETOPHONE());
  EXPECT_EQ(main_.GETSTATUS(), 306);
  EXPECT_EQ(phone_.mode, sim::Rp258Phone::Mode::Normal);
  EXPECT_TRUE(sent().empty());
}

class Kp381OnKp270Main : public Kp270Classes {
 protected:
  Kp381OnKp270Main() : Kp270Classes({false, "RPA-8", false}) {}
};

TEST_F(Kp381OnKp270Main, LocalModeOfAKp381PhoneIsTheKp381One) {
  EXPECT_TRUE(main_.SETLOCALMODETOPHONE()) << main_.GETSTATUS();
  EXPECT_EQ(phone_.mode, sim::Rp258Phone::Mode::Local);
  ASSERT_FALSE(phone_.dsp_block.empty());
  EXPECT_EQ(phone_.dsp_block.size(), 86u);  // the KP381 block
}

TEST_F(Kp270Classes, RfLevelsCountTheBaseAsTheTestLevel) {
  struct Row {
    const char* name;
    WORD (*get)(C_WPCIRF&);
    WORD value;
  };
  const Row rows[] = {
      {"count", [](C_WPCIRF& r) { return r.GETTXPOWERLEVELCOUNT(); }, 12},
      {"test", [](C_WPCIRF& r) { return r.GETTXPOWERLEVELTEST(); }, 16},
      {"index_16", [](C_WPCIRF& r) { r.SETTXPOWERLEVEL(16); return r.GETTXPOWERLEVELINDEX(); }, 11},
      {"index_7", [](C_WPCIRF& r) { r.SETTXPOWERLEVEL(7); return r.GETTXPOWERLEVELINDEX(); }, 2},
      {"convert_11", [](C_WPCIRF& r) { return r.CONVERTINDEXTOTXPOWERLEVEL(11); }, 16},
      {"convert_10", [](C_WPCIRF& r) { return r.CONVERTINDEXTOTXPOWERLEVEL(10); }, 15},
  };
  for (const Row& row : rows) {
    C_270PCIRF rf(&engine());
    C_WPCIRF& base = rf;
    EXPECT_EQ(row.get(base), row.value) << row.name;
  }
}

TEST_F(Kp270PcnClasses, RfLevelsOfTheUpperBand) {
  C_270PCIRF rf(&engine());
  EXPECT_EQ(rf.GETTXPOWERLEVELCOUNT(), 12);
  EXPECT_EQ(rf.CONVERTINDEXTOTXPOWERLEVEL(11), 16);
  EXPECT_EQ(rf.CONVERTINDEXTOTXPOWERLEVEL(3), 3);
}

TEST_F(Kp270PcnClasses, RfContinuousChannelKeepsTheTrafficChannel) {
  C_270PCIRF rf(&engine());
  rf.SETTX(FALSE);
  rf.SETCHANNEL(700);
  rf.SETCONTMODE(TRUE);
  rf.SETCONTMODECHANNEL(800);
  ASSERT_TRUE(rf.SETCONTMODECHANNELTOPHONE()) << rf.GETSTATUS();
  EXPECT_EQ(rf.GETCHANNEL(), 700);
  EXPECT_EQ(p().continuous_channel, 800 - 511);
  rf.SETTX(TRUE);
  EXPECT_FALSE(rf.SETCONTMODECHANNELTOPHONE());
  EXPECT_EQ(rf.GETSTATUS(), 52);
}

TEST_F(Kp270Classes, RfTransmitterSwitchesContinuousModeOff) {
  C_270PCIRF rf(&engine());
  rf.SETCONTMODE(TRUE);
  rf.SETTX(TRUE);
  ASSERT_TRUE(rf.SETDATATOPHONE()) << rf.GETSTATUS();
  EXPECT_FALSE(rf.ISCONTMODE());
  // No AFC value goes out with it.
  for (const auto& d : phone_.dsp_commands)
    if (d.size() > 7 && d[1] == 0x73 && d[5] == 0x7F && d[6] == 0x23) EXPECT_NE(d[9], 4);
}

TEST_F(Kp270Classes, TxPowerTuningOnTheEnginesTable) {
  C_270PCITXPOW tx(&engine());
  ASSERT_EQ(tx.LEVELCOUNT(), 18);
  EXPECT_EQ(tx.LEVELTABLE()[15], 338);
  EXPECT_EQ(tx.LEVELTABLE()[16], 378);
  EXPECT_EQ(tx.LEVELTABLE()[17], 0);
  EXPECT_FALSE(tx.SETDATATOPHONE());
  EXPECT_EQ(tx.GETSTATUS(), 53);
  tx.SETSTATUS(0);
  tx.SETTUNESTART(1);  // from defaults
  ASSERT_TRUE(tx.SETTUNEON()) << tx.GETSTATUS();
  EXPECT_TRUE(tx.ISTUNEON());
  EXPECT_FLOAT_EQ(engine().m_afTxPower[0], 12648 / 16384.0f);
  tx.m_nSelectedIndex = 16;
  tx.m_nSteps = 1;
  ASSERT_TRUE(tx.CHANGETUNE());
  EXPECT_FLOAT_EQ(engine().m_afTxPower[16], 0.015f * 1.0073f);
  tx.m_nSelectedIndex = 17;  // the table's end
  EXPECT_FALSE(tx.CHANGETUNE());
  tx.SETSTATUS(0);
  EXPECT_TRUE(tx.ISLEVELSINORDER());
  ASSERT_TRUE(tx.SETDATATOPHONE()) << tx.GETSTATUS();
  EXPECT_EQ(phone_.eeprom[0][0], 12648 >> 8);
  ASSERT_TRUE(tx.SETTUNEOFF());
  EXPECT_FALSE(tx.ISTUNEON());
  EXPECT_EQ(p().active_tuning, 0);
}

TEST_F(Kp270Classes, IqTuningStartThatFailsLeavesTheRadioAsItWas) {
  expect_failed_iq_starts_restore_the_radio(phone_, p(), [this] {
    C_270PCITXIQ iq(&engine());
    iq.SETTUNESTART(2);
    const bool ok = iq.SETTUNEON();
    const IqStartResult r{ok, bool(iq.ISTUNEON()), iq.GETSTATUS()};
    iq.SETTUNEOFF();
    return r;
  });
}

// Undoing a failed start in continuous mode sends the engine's AGC (the
// parameter and command 7), not the other project's control words.
TEST_F(Kp270Classes, FailedIqStartRestoresContinuousModeWithTheEnginesAgc) {
  p().operation_mode = rp258::kContinuous;
  p().active_unit = rp258::kReceiver;
  phone_.add_fault({Fault::Silent, 0x29, 0x0E, 1, 1});  // the I/Q offsets
  C_270PCITXIQ iq(&engine());
  iq.SETTUNESTART(1);
  EXPECT_FALSE(iq.SETTUNEON());
  EXPECT_EQ(p().operation_mode, rp258::kContinuous);
  EXPECT_EQ(p().active_unit, rp258::kReceiver);
  // The mode settings were the last to write 0x7F20 and 0x7F21 (the other
  // project's AGC sets them to 192), and the parameter holds the AGC word
  // (the other project's switch leaves 0 or 1).
  EXPECT_EQ(phone_.dsp[0x7F20], 0x5555);
  EXPECT_EQ(phone_.dsp[0x7F21], 0x5555);
  EXPECT_EQ(phone_.dsp[0x7F24], rp258::w_tune_agc_word(p()));
  EXPECT_EQ(phone_.dsp[0x7F23], 7);
}

TEST_F(Kp270Classes, TxPowerAdjustableLevels) {
  C_270PCITXPOW tx(&engine());
  for (WORD l = 0; l <= 17; ++l) {
    const bool adjustable = l == 5 || l == 13 || l == 15 || l == 16;
    EXPECT_EQ(tx.ISLEVELADJUSTABLE(l), adjustable) << l;
  }
}

TEST_F(Kp270Classes, RssiAndAfcClassesUseTheEngine) {
  phone_.rssi_offset = 128;  // 2 dB
  phone_.nif_gain = 16;
  C_270PCIRSSI rssi(&engine());
  EXPECT_EQ(rssi.GETTUNENAME(), 512);
  EXPECT_EQ(rssi.GETRSSILOWCHANNEL(), 50);
  EXPECT_EQ(rssi.GETRSSIHIGHCHANNEL(), 70);
  p().continuous_channel = 80;
  p().traffic_channel = 30;
  ASSERT_TRUE(rssi.SETTUNEON()) << rssi.GETSTATUS();
  EXPECT_EQ(p().traffic_channel, 30);
  ASSERT_TRUE(rssi.GETDATAFROMPHONE()) << rssi.GETSTATUS();
  EXPECT_FLOAT_EQ(engine().m_fRssiOffset, 2.0f);
  EXPECT_FLOAT_EQ(rssi.GETNIFGAINCORRECTION(), 0.5f);
  EXPECT_FLOAT_EQ(rssi.CONVERTOFFSETTODB(2.0f), 2.0f);
  ASSERT_TRUE(rssi.SETDATATOPHONE());
  EXPECT_EQ(phone_.eeprom[3][1], 128);
  ASSERT_TRUE(rssi.SETTUNEOFF());
  EXPECT_TRUE(rssi.ISTUNEON());  // the flag stays as it was

  C_270PCIAFC afc(&engine());
  EXPECT_FALSE(afc.SETDATATOPHONE());  // no measurement yet
  EXPECT_EQ(afc.GETSTATUS(), 53);
  ASSERT_TRUE(afc.GETDATAFROMPHONE()) << afc.GETSTATUS();
  EXPECT_TRUE(afc.ISTUNEON());
  EXPECT_NE(engine().m_afFrequencyError[0], 0.0f);
  ASSERT_TRUE(afc.SETDATATOPHONE()) << afc.GETSTATUS();
  EXPECT_EQ(phone_.eeprom[4].size(), 8u);
  ASSERT_TRUE(afc.SETTUNEOFF()) << afc.GETSTATUS();
}

TEST_F(Kp270Classes, TestAndSettingsDifferences) {
  // The A/D readings take the hook information (channel 4) too: the
  // dialog shows it.
  phone_.ad[4] = 201;
  C_270PCIADCREAD ad;
  ASSERT_TRUE(ad.GETDATAFROMPHONE()) << ad.GETSTATUS();
  EXPECT_EQ(*ad.ADWORD(5), 201);
  // Factory values: the factory digits are neither read nor written back.
  C_270PCIFACTORY factory;
  factory.m_nMode = 1;
  forget();
  ASSERT_TRUE(factory.SETDATATOPHONE()) << factory.GETSTATUS();
  EXPECT_EQ(phone_.defaults[0], 1);
  EXPECT_EQ(phone_.defaults[1], 1);
  EXPECT_EQ(phone_.requests.size(), 2u);
  C_270PCIVIEWPHONEID id;
  ASSERT_TRUE(id.GETDATAFROMPHONE());
  EXPECT_STREQ(id.FIELD(9), "----");  // the phone's digits, 1234, are not read
  // The self test's end goes back to local mode through the engine.
  C_270PCIST st(&engine());
  st.SETTESTFLAG(1);
  const int restarts = phone_.restarts;
  ASSERT_TRUE(st.SETTESTOFF()) << st.GETSTATUS();
  EXPECT_EQ(phone_.restarts, restarts + 1);
  EXPECT_EQ(phone_.dsp_block.size(), 60u);
  forget();
  ASSERT_TRUE(st.SETTESTOFF());  // no test running: nothing sent
  EXPECT_TRUE(sent().empty());
}

TEST_F(Kp270Classes, CallSimulationSendsTheEnginesBlock) {
  C_270PCICALLSIM call(&engine());
  ASSERT_TRUE(call.SETTESTON()) << call.GETSTATUS();
  EXPECT_EQ(phone_.dsp_block.size(), 60u);
  ASSERT_TRUE(call.SETTESTOFF()) << call.GETSTATUS();
  EXPECT_FALSE(call.ISTESTON());
  EXPECT_EQ(phone_.mode, sim::Rp258Phone::Mode::Normal);
}

TEST_F(Kp270Classes, LockCodeAndWakeUpMessage) {
  struct Row {
    const char* code;
    BOOL ok;
  };
  C_270PCIUSERORANGE user;
  for (const Row& row : {Row{"AB12", TRUE}, Row{"12345", FALSE}, Row{"AB1", FALSE}, Row{"AB-1", FALSE},
                         Row{"AB\xC4" "1", FALSE}})
    EXPECT_EQ(user.CHECKLOCKCODE(row.code, nullptr), row.ok) << row.code;
  ASSERT_TRUE(user.GETDATAFROMPHONE()) << user.GETSTATUS();
  EXPECT_STREQ(user.m_szLockCode, "0000");
  EXPECT_STREQ(user.m_szSecurityId, "12345");
  EXPECT_STREQ(user.m_szWakeUpMessage, "HELLO");
  std::strcpy(user.m_szLockCode, "9A9B");
  std::strcpy(user.m_szWakeUpMessage, "GOOD DAY");
  std::strcpy(user.m_szSecurityId, "54321");
  ASSERT_TRUE(user.SETDATATOPHONE()) << user.GETSTATUS();
  EXPECT_EQ(phone_.user_settings[3], "9A9B");
  EXPECT_EQ(phone_.user_settings[2], "12345");  // not written
  std::strcpy(user.m_szLockCode, "9A9");
  EXPECT_FALSE(user.SETDATATOPHONE());
  EXPECT_EQ(user.GETSTATUS(), 52);
  // A refused code or message leaves both in the phone as they were.
  struct Refused {
    const char* code;
    const char* message;
  };
  for (const Refused& r : {Refused{"7C7D", "a_b"}, Refused{"7C7D", "0123456789012345678901234567890"},
                           Refused{"7C7", "FINE"}, Refused{"7C-D", "FINE"}}) {
    // A message longer than its field never reaches the object through it;
    // the check it runs refuses it.
    if (std::strlen(r.message) >= sizeof user.m_szWakeUpMessage) {
      EXPECT_FALSE(user.CHECKWAKEUPMESSAGECHARS(r.message, nullptr)) << r.message;
      continue;
    }
    std::strcpy(user.m_szLockCode, r.code);
    std::strcpy(user.m_szWakeUpMessage, r.message);
    forget();
    EXPECT_FALSE(user.SETDATATOPHONE()) << r.code << " " << r.message;
    EXPECT_EQ(user.GETSTATUS(), 52) << r.code << " " << r.message;
    EXPECT_TRUE(sent().empty()) << r.code << " " << r.message;
    EXPECT_EQ(phone_.user_settings[3], "9A9B") << r.code << " " << r.message;
    EXPECT_EQ(phone_.user_data[std::make_pair(5, 0)].first, "GOOD DAY") << r.code << " " << r.message;
  }
}

// A wake-up message the phone holds goes back as it was: its accented
// letters are held as the PC shows them (OEM) and checked as the letters
// they are, not taken byte for byte for the ANSI letters of the same codes.
TEST_F(Kp270Classes, WakeUpMessageWithAccentsWrittenBackAsRead) {
  const struct {
    const char* phone;  // the phone's codes
    const char* oem;    // as the object holds it
  } rows[] = {
      {"Hyv\xE4\xE4 p\xE4iv\xE4\xE4", "Hyv\x84\x84 p\x84iv\x84\x84"},  // a-umlaut
      {"\xF4\xE8", "\x93\x8A"},  // o-circumflex, e-grave
      {"GOOD DAY", "GOOD DAY"},
  };
  for (const auto& row : rows) {
    phone_.user_data[std::make_pair(5, 0)].first = row.phone;
    C_270PCIUSERORANGE user;
    ASSERT_TRUE(user.GETDATAFROMPHONE()) << user.GETSTATUS();
    EXPECT_STREQ(user.m_szWakeUpMessage, row.oem);
    phone_.user_data[std::make_pair(5, 0)].first = "changed";
    EXPECT_TRUE(user.SETDATATOPHONE()) << row.oem << " " << user.GETSTATUS();
    EXPECT_EQ(phone_.user_data[std::make_pair(5, 0)].first, row.phone) << row.oem;
  }
}

}  // namespace
}  // namespace rp258_test
