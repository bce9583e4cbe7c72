// What the station writes to the phone reads back as written: every value
// the third family stores, written through the library to the simulated
// phone and read back (through the library where it reads that value, else
// from the phone's memory), for both hardware projects on both bands.
#include <rp258/connection.h>
#include <rp258/kp270.h>
#include <rp258/settings.h>
#include <rp258/tune.h>

#include "data/phone_data.h"
#include "fixture.h"

#include <plat/text.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

namespace rp258_test {
namespace {

struct Project {
  const char* name;
  sim::Rp258Config config;
};

const Project kProjects[] = {
    {"Kp381Gsm", {false, "RPA-8", false}},
    {"Kp381Pcn", {true, "RPB-8", false}},
    {"Kp270Gsm", {false, "RPA-2", true}},
    {"Kp270Pcn", {true, "RPA-5", true}},
};

void PrintTo(const Project& project, std::ostream* os) { *os << project.name; }

class RoundTrip : public Rp258Test, public ::testing::WithParamInterface<Project> {
 protected:
  RoundTrip() : Rp258Test(GetParam().config) {
    EXPECT_TRUE(fn_.OPENCONNECTION()) << fn_.GETSTATUS();
    forget();
  }
  bool kp270() const { return GetParam().config.kp270; }
  bool gsm() const { return !GetParam().config.pcn; }
  rp258::U_PHONE_DATA& p() { return *rp258::phone_data(); }
  C_270PCI& engine() { return main_.ENGINE(); }
  // A big-endian word of an EEPROM item as the phone holds it.
  int eeprom_word(int item, int at) { return phone_.eeprom[item][at] << 8 | phone_.eeprom[item][at + 1]; }
  short eeprom_short(int item, int at) { return static_cast<short>(eeprom_word(item, at)); }

  // The class of the phone's project: the KP381 one, or its KP270 twin
  // (built on the main object's engine where it takes one).
  template <typename Kp381, typename Kp270>
  std::unique_ptr<Kp381> make() {
    if (!kp270()) return std::make_unique<Kp381>();
    if constexpr (std::is_constructible_v<Kp270, C_270PCI*>) {
      return std::make_unique<Kp270>(&engine());
    } else {
      return std::make_unique<Kp270>();
    }
  }

  C_270PCIMAIN main_;
  C_270PCIFNMAIN fn_;
};

// A falling table over the adjusted range, levels outside it as the store
// fills them, read back from the EEPROM by a tuning started from the phone.
TEST_P(RoundTrip, TxPowerTable) {
  const int first = gsm() ? 5 : 0, last = gsm() ? 15 : 10;
  float written[17];
  auto tx = make<C_WPCITXPOW, C_270PCITXPOW>();
  tx->SETTUNESTART(1);
  ASSERT_TRUE(tx->SETTUNEON()) << tx->GETSTATUS();
  float* table = kp270() ? engine().m_afTxPower : tx->TXPOWERTABLE();
  for (int l = first; l <= last; ++l) table[l] = 0.91f - 0.047f * static_cast<float>(l - first);
  table[16] = kp270() ? 0.02f : 0.301f;
  ASSERT_TRUE(tx->SETDATATOPHONE()) << tx->GETSTATUS();
  std::copy(table, table + 17, written);
  ASSERT_TRUE(tx->SETTUNEOFF()) << tx->GETSTATUS();
  std::fill(table, table + 17, 0.0f);

  auto back = make<C_WPCITXPOW, C_270PCITXPOW>();
  back->SETTUNESTART(2);
  ASSERT_TRUE(back->SETTUNEON()) << back->GETSTATUS();
  const float* read = kp270() ? engine().m_afTxPower : back->TXPOWERTABLE();
  // The base codes in steps of 1/1023 and the levels against it in steps of
  // 1/16384; the KP270 table holds only the sixteen levels.
  const double tolerance = kp270() ? 1.0 / 16384 : 1.0 / 1023 + 1.0 / 16384;
  for (int l = 0; l < (kp270() ? 16 : 17); ++l) EXPECT_NEAR(read[l], written[l], tolerance) << l;
  // The KP381 store fills the levels outside the adjusted range.
  if (!kp270())
    for (int l = 0; l < 16; ++l)
      if (l < first || l > last) EXPECT_EQ(written[l], written[l < first ? first : last]) << l;
  back->SETTUNEOFF();
}

// Steps on each of the four I/Q values, stored, read back by a tuning
// started from the phone's values.
TEST_P(RoundTrip, TxIq) {
  std::unique_ptr<C_WPCITXIQ> iq = make<C_WPCITXIQ, C_270PCITXIQ>();
  iq->SETTUNESTART(1);
  ASSERT_TRUE(iq->SETTUNEON()) << iq->GETSTATUS();
  const int steps[4] = {-7, 5, 3, -9};  // offset I, offset Q, phase, gain
  for (WORD index = 0; index < 4; ++index) {
    iq->m_nSelectedIndex = index;
    iq->m_nSteps = steps[index];
    ASSERT_TRUE(iq->CHANGETUNE()) << index << " " << iq->GETSTATUS();
  }
  ASSERT_TRUE(iq->SETDATATOPHONE()) << iq->GETSTATUS();
  ASSERT_TRUE(iq->SETTUNEOFF()) << iq->GETSTATUS();
  EXPECT_EQ(phone_.eeprom[29], (std::vector<BYTE>{BYTE(-9), 3, BYTE(-7), 5}));
  // The waveform the phone was sent is the one it stores: I then Q.
  for (int b = 0; b < 4; ++b)
    for (int k = 0; k < 32; ++k) {
      EXPECT_EQ(static_cast<signed char>(phone_.eeprom[25 + b][2 * k]), p().iq_i[32 * b + k]) << b << " " << k;
      EXPECT_EQ(static_cast<signed char>(phone_.eeprom[25 + b][2 * k + 1]), p().iq_q[32 * b + k]) << b << " " << k;
    }

  std::unique_ptr<C_WPCITXIQ> back = make<C_WPCITXIQ, C_270PCITXIQ>();
  back->SETTUNESTART(2);
  ASSERT_TRUE(back->SETTUNEON()) << back->GETSTATUS();
  EXPECT_EQ(*back->OFFSETI(), -7);
  EXPECT_EQ(*back->OFFSETQ(), 5);
  EXPECT_EQ(*back->PHASE(), 3);
  EXPECT_EQ(*back->GAIN(), -9);
  back->SETTUNEOFF();
}

// The RSSI calibration as stored: the twenty words (KP381) or the offset
// and the compensation terms (KP270).
TEST_P(RoundTrip, RssiCalibration) {
  for (int i = 0; i < 20; ++i) phone_.rssi[static_cast<std::size_t>(i)] = static_cast<WORD>(130 + 14 * i + i % 3);
  phone_.rssi_offset = -77;
  for (int n = 0; n < 15; ++n) phone_.rssi_terms[static_cast<std::size_t>(n)] = static_cast<signed char>(n * 9 - 60);
  if (kp270()) {
    C_270PCIRSSI rssi(&engine());
    ASSERT_TRUE(rssi.SETTUNEON()) << rssi.GETSTATUS();
    ASSERT_TRUE(rssi.GETDATAFROMPHONE()) << rssi.GETSTATUS();
    ASSERT_TRUE(rssi.SETDATATOPHONE()) << rssi.GETSTATUS();
    rssi.SETTUNEOFF();
    EXPECT_EQ(eeprom_short(3, 0), -77);
    for (int n = 0; n < 15; ++n) EXPECT_EQ(static_cast<signed char>(phone_.eeprom[3][2 + n]), n * 9 - 60) << n;
    return;
  }
  C_WPCIRSSI rssi;
  ASSERT_TRUE(rssi.SETTUNEON()) << rssi.GETSTATUS();
  ASSERT_TRUE(rssi.SETLOWREFTOPHONE(-80));
  ASSERT_TRUE(rssi.GETDATAFROMPHONE()) << rssi.GETSTATUS();
  ASSERT_TRUE(rssi.SETDATATOPHONE()) << rssi.GETSTATUS();
  rssi.SETTUNEOFF();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(eeprom_word(51, 2 * i), 130 + 14 * i + i % 3) << i;
}

// The AFC diagram as stored, against the measurement the library made.
TEST_P(RoundTrip, AfcDiagram) {
  phone_.afc_zero = -211;
  if (kp270()) {
    C_270PCIAFC afc(&engine());
    ASSERT_TRUE(afc.GETDATAFROMPHONE()) << afc.GETSTATUS();
    ASSERT_TRUE(afc.SETDATATOPHONE()) << afc.GETSTATUS();
    afc.SETTUNEOFF();
    EXPECT_EQ(eeprom_short(4, 0), static_cast<short>(std::trunc(8192.0 * engine().m_fAfcSlope)));
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(eeprom_short(4, 2 + 2 * k), static_cast<short>(std::trunc(2048.0 * engine().m_afAfcCoefficient[k])))
          << k;
    return;
  }
  C_WPCIAFC afc;
  ASSERT_TRUE(afc.GETDATAFROMPHONE()) << afc.GETSTATUS();
  ASSERT_TRUE(afc.SETDATATOPHONE()) << afc.GETSTATUS();
  afc.SETTUNEOFF();
  EXPECT_NE(p().afc_slope, 0.0f);
  EXPECT_EQ(eeprom_short(4, 0), static_cast<short>(std::trunc(8192.0 * p().afc_slope)));
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(eeprom_short(4, 2 + 2 * k), static_cast<short>(std::trunc(2048.0 * p().afc_working_coefficients[k])))
        << k;
  EXPECT_EQ(eeprom_word(4, 8), *afc.AFCVALUE());
  EXPECT_NEAR(static_cast<short>(*afc.AFCVALUE()), -211, 1);
}

// The battery and charger A/D words: the phone's reading stored.
TEST_P(RoundTrip, AdCalibration) {
  phone_.ad[0] = 0x02F3;
  phone_.ad[1] = 0x0158;
  std::unique_ptr<C_WPCIADBAT> bat = make<C_WPCIADBAT, C_270PCIADBAT>();
  std::unique_ptr<C_WPCIADCHA> cha = make<C_WPCIADCHA, C_270PCIADCHA>();
  for (C_WPCIADBAT* ad : {bat.get(), static_cast<C_WPCIADBAT*>(cha.get())}) {
    ASSERT_TRUE(ad->SETTUNEON()) << ad->GETSTATUS();
    ASSERT_TRUE(ad->GETDATAFROMPHONE()) << ad->GETSTATUS();
    ASSERT_TRUE(ad->SETDATATOPHONE()) << ad->GETSTATUS();
    ad->SETTUNEOFF();
  }
  EXPECT_EQ(phone_.eeprom[22], (std::vector<BYTE>{0x02, 0xF3}));
  EXPECT_EQ(phone_.eeprom[23], (std::vector<BYTE>{0x01, 0x58}));
}

// The security id and a wake-up message with accented letters, read back.
TEST_P(RoundTrip, UserSettings) {
  const char* messages[] = {"Hyv\xE4\xE4 p\xE4iv\xE4\xE4 \xC5s\xE9 \xF1", "\xA3$(1,2).:'\"?!-", "Gr\xFC\xDF" "e"};
  for (const char* message : messages) {
    char oem[32] = {};
    AnsiToOem(message, oem);
    char ansi[32] = {};
    OemToAnsi(oem, ansi);
    ASSERT_STREQ(ansi, message);  // the letters the OEM set holds
    std::unique_ptr<C_WPCIUSER> user = make<C_WPCIUSER, C_270PCIUSER>();
    std::strcpy(user->m_szSecurityId, "80516");
    std::strcpy(user->m_szWakeUpMessage, oem);
    const bool ok = user->SETDATATOPHONE();
    if (std::strchr(message, '\xDF')) {  // a letter the message may not hold
      EXPECT_FALSE(ok) << message;
      continue;
    }
    ASSERT_TRUE(ok) << message << " " << user->GETSTATUS();
    std::unique_ptr<C_WPCIUSER> back = make<C_WPCIUSER, C_270PCIUSER>();
    ASSERT_TRUE(back->GETDATAFROMPHONE()) << back->GETSTATUS();
    EXPECT_STREQ(back->m_szSecurityId, "80516");
    EXPECT_STREQ(back->m_szWakeUpMessage, oem) << message;
  }
}

// Every product profile option at every value it takes, read back; the
// options beside it keep theirs.
TEST_P(RoundTrip, ProductProfile) {
  std::unique_ptr<C_WPCIPPS> pps = make<C_WPCIPPS, C_270PCIPPS>();
  ASSERT_TRUE(pps->GETDATAFROMPHONE()) << pps->GETSTATUS();
  for (WORD option = 0; option < 7; ++option) {
    for (WORD value = 0; value < pps->GETOPTIONCOUNT(option); ++value) {
      ASSERT_TRUE(pps->SETVALUE(option, value));
      const WORD settings = *pps->m_pnSettings;
      ASSERT_TRUE(pps->SETDATATOPHONE()) << pps->GETSTATUS();
      std::unique_ptr<C_WPCIPPS> back = make<C_WPCIPPS, C_270PCIPPS>();
      ASSERT_TRUE(back->GETDATAFROMPHONE()) << back->GETSTATUS();
      EXPECT_EQ(*back->m_pnSettings, settings) << option << " " << value;
      EXPECT_EQ(back->GETVALUE(option), value) << option << " " << value;
    }
  }
}

// Entries at both ends of the memory with the longest name and number and
// the characters each may hold.
TEST_P(RoundTrip, ShortCodeMemory) {
  std::unique_ptr<C_WPCISCM> scm = make<C_WPCISCM, C_270PCISCM>();
  const WORD entries = scm->GETNUMBEROFENTRIES();
  struct Entry {
    WORD index;
    std::string name, number;
  };
  const std::string long_name(scm->GETSCMNAMEMAXLEN(), 'N');
  const std::string long_number(scm->GETSCMNUMBERMAXLEN(), '7');
  const Entry rows[] = {
      {0, "Anna \xC5kesson", "+358*40#123pP4wW"},
      {static_cast<WORD>(entries - 1), long_name, long_number},
      {1, "", ""},
  };
  for (const Entry& e : rows) {
    char oem[32] = {};
    AnsiToOem(e.name.c_str(), oem);
    scm->m_nIndex = e.index;
    std::strcpy(scm->m_szName, oem);
    std::strcpy(scm->m_szNumber, e.number.c_str());
    ASSERT_TRUE(scm->SETDATATOPHONE()) << e.index << " " << scm->GETSTATUS();
    std::unique_ptr<C_WPCISCM> back = make<C_WPCISCM, C_270PCISCM>();
    back->m_nIndex = e.index;
    ASSERT_TRUE(back->GETDATAFROMPHONE()) << e.index << " " << back->GETSTATUS();
    EXPECT_STREQ(back->m_szName, oem) << e.index;
    EXPECT_STREQ(back->m_szNumber, e.number.c_str()) << e.index;
  }
}

// The start-up self-test bits: each of the four flags on and off, the other
// bits of the item as the phone had them.
TEST_P(RoundTrip, StartUpSelfTests) {
  phone_.eeprom[40] = {0x1B, 0xFE, 0x5A};
  for (int pattern = 0; pattern < 16; ++pattern) {
    std::unique_ptr<C_WPCISTUPSTS> st = make<C_WPCISTUPSTS, C_270PCISTUPSTS>();
    ASSERT_TRUE(st->GETDATAFROMPHONE()) << st->GETSTATUS();
    for (int k = 0; k < 4; ++k) st->m_nFlags[k] = (pattern >> k) & 1;
    ASSERT_TRUE(st->SETDATATOPHONE()) << st->GETSTATUS();
    std::unique_ptr<C_WPCISTUPSTS> back = make<C_WPCISTUPSTS, C_270PCISTUPSTS>();
    ASSERT_TRUE(back->GETDATAFROMPHONE()) << back->GETSTATUS();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(back->m_nFlags[k], (pattern >> k) & 1) << pattern << " " << k;
    // Bits 5..8 are the flags; bits 0..4 and 9..23 stay.
    EXPECT_EQ(phone_.eeprom[40][0] & 0x1F, 0x1B) << pattern;
    EXPECT_EQ(phone_.eeprom[40][1] & 0xFE, 0xFE) << pattern;
    EXPECT_EQ(phone_.eeprom[40][2], 0x5A) << pattern;
  }
}

INSTANTIATE_TEST_SUITE_P(Projects, RoundTrip, ::testing::ValuesIn(kProjects),
                         [](const ::testing::TestParamInfo<Project>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rp258_test
