// The station as it is delivered: the settings of the ready station directory,
// the bus box on COM1 with a phone behind it, and the modules of the build.
// Within a second of start-up the scan finds the phone through KTX and the
// bus-box driver and loads the pair its product section names; the status bar
// then shows the library's description (the screenshot is kept in the build's
// test-output directory).
#include <app/application.h>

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

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class StationEndToEnd : public station_setup::StationTest {
 protected:
  void Prepare() override {
    // The test pair under the names a product section "TESTPAIR" gives.
    install("PhoneTestPairFn.so", "TESTPAIR.so");
    install("PhoneTestPairUi.so", "TESTPAIREN.so");
    // A phone type of the test pair, and the bus box's phone of that type.
    WritePrivateProfileString("TST-1", "UserInterface", "TESTPAIR", ".\\vardo.ini");
    WritePrivateProfileString("TST-1", "Functionality", "TESTPAIR", ".\\vardo.ini");
    WritePrivateProfileString("FN", "Type", "TST-1", ".\\PAIRTEST.INI");
    WritePrivateProfileString("386Enh", "COM1Line", "sim:busbox,type=TST-1", "SYSTEM.INI");
  }
};

TEST_F(StationEndToEnd, FindsTheSimulatedPhoneAndLoadsItsPair) {
  HWND frame = StartApp();
  plat::win::pump_waiting();
  EXPECT_FALSE(app_->IsPhoneLoaded());

  plat::clk::advance_us(1'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();

  ASSERT_TRUE(app_->IsPhoneLoaded());
  EXPECT_STREQ(app_->GetLoadedType(), "TST-1");
  EXPECT_EQ(app_->GetVersionQuery()->GetFoundSlot(), 0);
  const std::string ui = "TESTPAIREN User Interface DLL\nVersion 01.00";
  EXPECT_STREQ(app_->GetUIDescription(), ui.c_str());
  EXPECT_STREQ(app_->GetFNDescription(), "TESTPAIR Functionality Interface DLL\nVersion 01.00");
  EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0), ui);
  EXPECT_EQ(app_->GetMainFrame()->GetStatusText(1), "No User");
  EXPECT_TRUE(ui_.boxes().empty());

  fs::create_directories(VARDO_TEST_OUTPUT_DIR);
  EXPECT_TRUE(plat::win::save_png(frame, std::string(VARDO_TEST_OUTPUT_DIR) + "/station_phone_found.png"));
}

// A family library's menu has the help items Index and Using Help; a
// library whose window leaves them has the station open its help.
TEST_F(StationEndToEnd, TheHelpItemsOfALibrarysMenuOpenTheStationsHelp) {
  HWND frame = StartApp();
  plat::clk::advance_us(1'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.help_succeeds(true);
  struct Row {
    UINT command, help;
  } rows[] = {{57666, HELP_INDEX}, {57667, HELP_HELPONHELP}};
  for (const Row& r : rows) {
    const std::size_t before = ui_.help().size();
    SendMessage(frame, WM_COMMAND, r.command, 0);
    ASSERT_EQ(ui_.help().size(), before + 1) << r.command;
    EXPECT_EQ(ui_.help().back().command, r.help) << r.command;
  }
}

// The template's phone is the first family's, behind the bus box on COM1:
// the station loads its pair, and the user-interface library's menu for the
// phone type replaces the station's.
TEST_F(StationEndToEnd, TheTemplatesPhoneLoadsTheFirstFamilysPair) {
  station_setup::write_station_templates(station_);
  plat::pc::reset();
  plat::pc::configure_from_system_ini();
  StartApp();
  plat::clk::advance_us(1'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_STREQ(app_->GetFoundType(), "RTA-5");
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), 5);
  EXPECT_TRUE(ui_.boxes().empty());
}

}  // namespace

// A phone bus on COM1 is found only once the bus table names it, with the two
// lines the README gives in place of the new station's bus box.
TEST_F(StationEndToEnd, APhoneBusIsFoundOnceTheBusTableNamesIt) {
  struct Case {
    const char* name;
    const char* port_1;    // [PORTS] 1=
    const char* slot_0;    // [PRIORITY] 0=
    const char* found;     // the phone type found, "NONE" for none
  };
  const Case cases[] = {
      {"the_new_stations_bus_box", "6", "6,1,31", "NONE"},
      {"the_phone_bus_lines", "1", "1,1,31", "TST-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePrivateProfileString("PORTS", "1", c.port_1, ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", c.slot_0, ".\\ktx.ini");
    WritePrivateProfileString("386Enh", "COM1Line", "sim:phonebus,type=TST-1", "SYSTEM.INI");
    plat::pc::reset();
    plat::pc::configure_from_system_ini();
    StartApp();
    plat::clk::advance_us(3'000'000);
    for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
    EXPECT_STREQ(app_->GetFoundType(), c.found);
    EXPECT_EQ(app_->IsPhoneLoaded(), std::string(c.found) != "NONE");
    EXPECT_TRUE(ui_.boxes().empty());
    app_.reset();
  }
}
