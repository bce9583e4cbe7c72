// The station with the third family's functionality library: the phone bus
// on COM1 and the simulated RPA-8 on it. The scan finds the phone by its
// version text, the program loads RP258.so through the phone's product
// section, shows its description, the fault-log record comes from the
// phone, and a TX power tuning is stored in the phone's EEPROM and read back,
// all through the real phone-bus driver and the emulated UART. A phone of
// the second hardware project (an RPA-5 of the KP270 project) loads the
// same library and tunes through the KP270 classes and their engine.
#include <rp258/kp270.h>
#include <rp258/tune.h>

#include <app/application.h>
#include <app/phone_interface.h>

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/profile.h>
#include <plat/window.h>

#include "../support/station_setup.h"

#include <cstring>
#include <string>

namespace {

class Rp258Station : public station_setup::StationTest {
 protected:
  // The phone on the line and the type its version text gives.
  virtual const char* line() const { return "sim:phonebus,format=short,model=rp258"; }
  virtual const char* type() const { return "RPA-8"; }
  void Prepare() override {
    install("RP258TestUi.so", "RP258TESTEN.so");
    WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
    WritePrivateProfileString(type(), "UserInterface", "RP258TEST", ".\\vardo.ini");
    WritePrivateProfileString(type(), "Functionality", "RP258", ".\\vardo.ini");
    WritePrivateProfileString("UI", "Functionality", "RP258", ".\\PAIRTEST.INI");
    WritePrivateProfileString("386Enh", "COM1Line", line(), "SYSTEM.INI");
  }
  void start() {
    StartApp();
    plat::win::pump_waiting();
    plat::clk::advance_us(1'000'000);
    for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
  }
};

TEST_F(Rp258Station, FindsThePhoneLoadsTheLibraryAndReadsTheFaultLogRecord) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-8");
  EXPECT_EQ(std::string(app_->GetFNDescription()).rfind("RP-2/5/8 Service Functionality Interface DLL\nVersion 2.00 (", 0),
            0u)
      << app_->GetFNDescription();
  const PhoneDllProcs* pair = &app_->GetPhoneInterface()->Procs();
  char version[32] = {};
  pair->READFNDLLVERSION(version, sizeof version);
  EXPECT_STREQ(version, "2.00");

  char phone_version[256] = {};
  ASSERT_EQ(pair->GETPHONEVERSION(phone_version, 255), 0);
  EXPECT_NE(std::string(phone_version).find("\nRPA-8\n"), std::string::npos) << phone_version;

  FAULT_LOG_PHONE_DATA record;
  std::memset(&record, 0x55, sizeof record);
  ASSERT_EQ(pair->READFAULTLOGDATA(&record), 0);
  EXPECT_STREQ(record.product_code, "0502345");
  EXPECT_STREQ(record.hardware_version, "0501");
  EXPECT_STREQ(record.serial_number, "440123456789012");
  EXPECT_STREQ(record.psn, "0012D687");
  EXPECT_STREQ(record.software_version, "2137 RPA-8X");
  EXPECT_STREQ(record.warranty_1, "1234");
  EXPECT_EQ(pair->VALIDATEFAULTLOGDATA(&record), 0);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(Rp258Station, TxPowerTuningIsStoredInThePhoneAndReadBack) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  C_WPCITXPOW tune;
  tune.SETTUNESTART(1);  // from the defaults
  ASSERT_TRUE(tune.SETTUNEON()) << tune.GETSTATUS();
  tune.m_nSelectedIndex = 13;
  tune.m_nSteps = -2;
  ASSERT_TRUE(tune.CHANGETUNE()) << tune.GETSTATUS();
  const float level13 = tune.TXPOWERTABLE()[13];
  ASSERT_TRUE(tune.SETDATATOPHONE()) << tune.GETSTATUS();
  ASSERT_TRUE(tune.SETTUNEOFF());

  C_WPCITXPOW stored;
  stored.SETTUNESTART(2);  // from the phone's EEPROM
  ASSERT_TRUE(stored.SETTUNEON()) << stored.GETSTATUS();
  EXPECT_NEAR(stored.TXPOWERTABLE()[13], level13, 1.0 / 1023 + 1.0 / 16384);
  EXPECT_LT(stored.TXPOWERTABLE()[13], 0.4f);  // not the default 0.403
  ASSERT_TRUE(stored.SETTUNEOFF());
}

class Rp258PcnStation : public Rp258Station {
 protected:
  const char* line() const override { return "sim:phonebus,format=short,model=rp258,band=pcn"; }
  const char* type() const override { return "RPA-5"; }
};

TEST_F(Rp258PcnStation, FindsThePcnPhoneAndLoadsTheSameLibrary) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-5");
  const PhoneDllProcs* pair = &app_->GetPhoneInterface()->Procs();
  FAULT_LOG_PHONE_DATA record;
  ASSERT_EQ(pair->READFAULTLOGDATA(&record), 0);
  EXPECT_STREQ(record.software_version, "2137 RPA-5X");
  EXPECT_STREQ(record.warranty_1, "0000");  // only the RPA-8 and RPB-8 have factory digits here
}

class Rp258Kp270Station : public Rp258Station {
 protected:
  const char* line() const override { return "sim:phonebus,format=short,model=rp258,band=pcn,project=270"; }
  const char* type() const override { return "RPA-5"; }
};

TEST_F(Rp258Kp270Station, FindsAKp270PhoneAndTunesItsTxPowerThroughTheEngine) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-5");
  EXPECT_FALSE(C_270PCIMAIN::ISKP381(1));  // the KP270 classes serve it

  C_270PCI engine;
  C_270PCITXPOW tune(&engine);
  tune.SETTUNESTART(1);  // from the defaults
  ASSERT_TRUE(tune.SETTUNEON()) << tune.GETSTATUS();
  EXPECT_FLOAT_EQ(engine.m_afTxPower[0], 8683 / 16384.0f);
  tune.m_nSelectedIndex = 8;
  tune.m_nSteps = 3;
  ASSERT_TRUE(tune.CHANGETUNE()) << tune.GETSTATUS();
  const float level8 = engine.m_afTxPower[8];
  ASSERT_TRUE(tune.SETDATATOPHONE()) << tune.GETSTATUS();
  ASSERT_TRUE(tune.SETTUNEOFF());

  C_270PCI other;
  C_270PCITXPOW stored(&other);
  stored.SETTUNESTART(2);  // from the phone's EEPROM
  ASSERT_TRUE(stored.SETTUNEON()) << stored.GETSTATUS();
  EXPECT_NEAR(other.m_afTxPower[8], level8, 1.0 / 16384);
  EXPECT_GT(other.m_afTxPower[8], 2670 / 16384.0f);  // not the default
  ASSERT_TRUE(stored.SETTUNEOFF());
}

}  // namespace
