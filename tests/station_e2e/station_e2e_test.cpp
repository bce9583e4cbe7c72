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

using station_setup::kProgram;

class StationEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::mod::register_program(&kProgram);
    // The program directory: every module of the build, and the test pair
    // under the names a product section "TESTPAIR" gives.
    station_setup::link_build_modules(programs_.path());
    fs::copy_file(fs::path(VARDO_TEST_MODULE_DIR) / "PhoneTestPairFn.so", fs::path(programs_.path()) / "TESTPAIR.so");
    fs::copy_file(fs::path(VARDO_TEST_MODULE_DIR) / "PhoneTestPairUi.so",
                  fs::path(programs_.path()) / "TESTPAIREN.so");
    plat::path::set_program_dir(programs_.path());

    // The station's settings as the build starts a station.
    station_setup::write_station_templates(station_);
    // A phone type of the test pair, and the bus box's phone of that type.
    WritePrivateProfileString("TST-1", "UserInterface", "TESTPAIR", ".\\vardo.ini");
    WritePrivateProfileString("TST-1", "Functionality", "TESTPAIR", ".\\vardo.ini");
    WritePrivateProfileString("FN", "Type", "TST-1", ".\\PAIRTEST.INI");
    WritePrivateProfileString("386Enh", "COM1Line", "sim:busbox,type=TST-1", "SYSTEM.INI");
    plat::pc::reset();
    plat::pc::configure_from_system_ini();
  }
  void TearDown() override {
    app_.reset();
    plat::pc::reset();
    plat::path::set_program_dir("");
  }

  vtest::VirtualTime time_{100};
  vtest::Station station_;
  vtest::TempDir programs_;
  vtest::Ui ui_;
  std::unique_ptr<vardoApp> app_;
};

TEST_F(StationEndToEnd, FindsTheSimulatedPhoneAndLoadsItsPair) {
  app_ = std::make_unique<vardoApp>(false);
  app_->InitMainWindow();
  HWND frame = app_->GetMainFrame()->GetHandle();
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  SetActiveWindow(frame);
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

// Until the first family's libraries are complete, the station shows why its
// pair does not load (a missing file, or a library that lacks an entry).
TEST_F(StationEndToEnd, TheTemplatesPhoneTypeNamesTheFirstFamilysPair) {
  WritePrivateProfileString("386Enh", "COM1Line", "sim:busbox", "SYSTEM.INI");
  plat::pc::reset();
  plat::pc::configure_from_system_ini();
  ui_.answer_box(IDOK);
  app_ = std::make_unique<vardoApp>(false);
  app_->InitMainWindow();
  HWND frame = app_->GetMainFrame()->GetHandle();
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  SetActiveWindow(frame);
  plat::clk::advance_us(1'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_STREQ(app_->GetFoundType(), "RTA-5");
  if (app_->IsPhoneLoaded()) {
    EXPECT_STREQ(app_->GetLoadedType(), "RTA-5");
    return;
  }
  ASSERT_EQ(ui_.boxes().size(), 1u);
  const vtest::BoxRecord& box = ui_.boxes()[0];
  const bool missing_file = box.caption == "Library Load Error" && box.text.starts_with("KP31X");
  const bool missing_entry = box.text.find("lacks an entry point") != std::string::npos;
  EXPECT_TRUE(missing_file || missing_entry) << box.caption << ": " << box.text;
}

}  // namespace
