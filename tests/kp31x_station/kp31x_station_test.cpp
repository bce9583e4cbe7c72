// The station with the first family's functionality library: the settings of
// the ready station directory with the phone bus on COM1 and the simulated
// first-family phone on it. The scan finds the phone, the program loads
// KP31X.so with the test user-interface library in the place of the family's
// own, shows both descriptions, and the fault-log record comes from the phone.
#include <app/application.h>
#include <app/phone_interface.h>

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/profile.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include "../support/station_setup.h"

#include <cstring>


namespace {

class Kp31xStation : public station_setup::StationTest {
 protected:
  void Prepare() override {
    // The test user-interface library under the prefix the product section names.
    install("PhoneTestPairUi.so", "KP31XTESTEN.so");
    // The phone bus on COM1; the functionality library's tables start with
    // the phone bus on COM1 in their first slot.
    WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
    WritePrivateProfileString("RTA-5", "UserInterface", "KP31XTEST", ".\\vardo.ini");
    WritePrivateProfileString("RTA-5", "Functionality", "KP31X", ".\\vardo.ini");
    WritePrivateProfileString("UI", "Functionality", "KP31X", ".\\PAIRTEST.INI");
    WritePrivateProfileString("386Enh", "COM1Line", "sim:phonebus,model=kp31x", "SYSTEM.INI");
  }
  void start() {
    StartApp();
    plat::win::pump_waiting();
    plat::clk::advance_us(1'000'000);
    for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
  }
};

TEST_F(Kp31xStation, LoadsTheFunctionalityLibraryAndReadsTheFaultLogRecord) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RTA-5");
  EXPECT_STREQ(app_->GetFNDescription(), "RTA/B-5 AS Functionality Interface DLL\nVersion 01.75.50 (Mar  9 1998)");
  ASSERT_NE(app_->GetPhoneInterface(), nullptr);
  EXPECT_EQ(app_->GetPhoneInterface()->GetFNInterfaceVersion(), 63);
  const PhoneDllProcs* pair = &app_->GetPhoneInterface()->Procs();
  char version[128] = {};
  pair->READFNDLLVERSION(version, 127);
  EXPECT_STREQ(version, "01.75.50");

  char phone_version[256] = {};
  EXPECT_EQ(pair->GETPHONEVERSION(phone_version, 255), 0);
  EXPECT_NE(std::string(phone_version).find("RTA-5"), std::string::npos) << phone_version;

  FAULT_LOG_PHONE_DATA record;
  std::memset(&record, 0x55, sizeof record);
  ASSERT_EQ(pair->READFAULTLOGDATA(&record), 0);
  EXPECT_STREQ(record.product_code, "0501234");
  EXPECT_STREQ(record.serial_number, "357001234567890");
  EXPECT_STREQ(record.software_version, "5.11 RTA-5");
  EXPECT_STREQ(record.warranty_1, "0199");
  EXPECT_EQ(pair->VALIDATEFAULTLOGDATA(&record), 0);
  EXPECT_TRUE(ui_.boxes().empty());
}

}  // namespace
