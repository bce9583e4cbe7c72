// A station directory with its settings, the built resource module and the
// program's own resources, on virtual time, with the window layer's driver.
#pragma once

#include <app/application.h>
#include <app/trace.h>

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <string>

// SetUp registers the address of this object rather than a copy, so it needs static storage that
// outlives each test.
inline const plat::mod::ModuleInfo kTestProgram{plat::mod::kModuleMagic, nullptr, 0, nullptr, nullptr,
                                                &vardo_resource_table};

// WithConfiguration in timer_test.cpp searches this text for the RescanState and RescanPeriod
// lines exactly as written here. If they are reworded, reordered or separated, its find fails and
// the replace throws std::out_of_range.
inline const char kStationIni[] =
    "[CONFIGURATION]\nLanguage=EN\nRescanState=1\nRescanPeriod=10\n"
    "[DIRECTORIES]\nValidation=.\\validation\\\n"
    "[Z2BUS]\nPort=1\n";

// Counts what the application is asked to do.
class TestApp : public vardoApp {
 public:
  using vardoApp::vardoApp;
  // Replaces the real scan, so no phone line is touched. The flag is stored at the moment of the
  // call, which lets a test see its value during the scan.
  void CmPhoneScan() override {
    ++scans;
    scan_conditional.push_back(conditional_load_);
  }
  // Returning true makes the command that triggered the scan get dropped; the command test runs
  // each id with both answers.
  bool PostScanResult() override { return drop_after_scan; }
  void CmHelpGeneral() override { help.push_back(help_context_); }
  void LogIn() {
    login_->SetLoggedIn(true);
  }
  int scans = 0;
  std::vector<bool> scan_conditional;
  std::vector<DWORD> help;
  bool drop_after_scan = false;
};

class StationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::mod::register_program(&kTestProgram);
    plat::path::set_program_dir(VARDO_BIN_DIR);
    station_.write("windows/system.ini", "[386Enh]\nCOM1Base=3F8\nCOM1Irq=4\n");
    station_.write("windows/win.ini", "[intl]\niCountry=44\n");
  }
  void TearDown() override {
    // The application goes first, while the program directory it was started with is still set.
    app_.reset();
    plat::path::set_program_dir("");
  }
  // Starts the application as the program does, without its loop.
  TestApp& Start(const std::string& ini = kStationIni, bool start_flag = false) {
    // The settings must be on disk before the application is constructed and its main window set
    // up. A test that starts twice resets app_ in between, because make_unique builds the new
    // object before the assignment releases the old one.
    station_.write("vardo.ini", ini);
    app_ = std::make_unique<TestApp>(start_flag);
    app_->InitMainWindow();
    HWND frame = app_->GetMainFrame()->GetHandle();
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    // The scan countdown fires only while the application is active, so without this step the
    // timer tests would count no scans.
    SetActiveWindow(frame);
    plat::win::pump_waiting();
    return *app_;
  }
  void Seconds(int n) {
    // Advances one second at a time and pumps after each, so a once-a-second timer gets its turn
    // in every simulated second.
    for (int i = 0; i < n; ++i) {
      plat::clk::advance_us(1'000'000);
      plat::win::pump_waiting();
    }
  }

  vtest::VirtualTime time_;
  vtest::Station station_;
  vtest::Ui ui_;
  std::unique_ptr<TestApp> app_;
};
