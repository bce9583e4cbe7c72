// A station with real phone work: the application as the program builds it,
// the test pair in the program directory under the names the station forms,
// KTX's drivers and the simulated devices linked from the build, the bus box
// on COM1, all on virtual time.
#pragma once

#include "station_fixture.h"

#include <app/ktx_ini.h>

#include <plat/pc.h>
#include <plat/profile.h>

#include <filesystem>
#include <sstream>

// The application, with the hooks of the options and login dialogs.
class PhoneApp : public vardoApp {
 public:
  using vardoApp::vardoApp;
  void ChooseLanguage(const char* code) { common_.languages->SelectByCode(code); }
  void LogIn() { login_->SetLoggedIn(true); }
};

inline const char kPhoneStationIni[] =
    "[CONFIGURATION]\nLanguage=EN\nRescanState=0\nRescanPeriod=10\n"
    "[DIRECTORIES]\nValidation=.\\validation\\\n"
    "[Z2BUS]\nPort=1\n"
    "[RTA-5]\nUserInterface=KP31X\nFunctionality=KP31X\n"
    "[RTB-5]\nUserInterface=KP31X\nFunctionality=KP31X\n"
    "[RTX-1]\nUserInterface=RPX\nFunctionality=RPX\n";

class PhoneStationTest : public ::testing::Test {
 protected:
  using Log = std::vector<std::string>;

  void SetUp() override {
    plat::mod::register_program(&kTestProgram);
    plat::path::set_program_dir(programs_.path());
    for (const char* m : {"frmresEN.so", "TV_MMT.so", "HLB_MMT.so", "KWX6.so", "libvardosim.so", "SWIFTAR.so"})
      Link(m);
    Pair("KP31X");
    Pair("RPX");
    station_.write("windows/win.ini", "[intl]\niCountry=44\n");
    station_.write("ktx.ini", "[PORTS]\n1=6\n[PRIORITY]\n0=6,1,31\n");
    Phone("sim:busbox");
  }
  void TearDown() override {
    app_.reset();
    plat::pc::reset();
    plat::path::set_program_dir("");
  }

  void Link(const std::string& so_name, const std::string& as = "") {
    std::filesystem::create_symlink(std::string(VARDO_BIN_DIR) + "/" + so_name,
                                    programs_.path() + "/" + (as.empty() ? so_name : as));
  }
  void Copy(const std::string& module, const std::string& as) {
    std::filesystem::copy_file(std::string(VARDO_TEST_MODULE_DIR) + "/" + module, programs_.path() + "/" + as);
  }
  // The test pair as <stem>.so and <stem>EN.so.
  void Pair(const std::string& stem) {
    Copy("PhoneTestPairFn.so", stem + ".so");
    Copy("PhoneTestPairUi.so", stem + "EN.so");
  }
  // What hangs on COM1.
  void Phone(const std::string& line) {
    station_.write("windows/system.ini", "[386Enh]\nCOM1Base=3F8\nCOM1Irq=4\nCOM1Line=" + line + "\n");
    plat::pc::reset();
    plat::pc::configure_from_system_ini();
  }
  void Script(const std::string& section, const std::string& key, const std::string& value) {
    WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), ".\\PAIRTEST.INI");
  }
  Log PairLog() const {
    Log lines;
    std::istringstream in(station_.read("PAIRTEST.LOG"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearPairLog() { std::filesystem::remove(station_.dir().path() + "/PAIRTEST.LOG"); }
  bool Logged(const std::string& line) const {
    const Log log = PairLog();
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  PhoneApp& Start(const std::string& ini = kPhoneStationIni) {
    station_.write("vardo.ini", ini);
    app_ = std::make_unique<PhoneApp>(false);
    app_->InitMainWindow();
    ShowWindow(Frame(), SW_SHOWMAXIMIZED);
    SetActiveWindow(Frame());
    plat::win::pump_waiting();
    return *app_;
  }
  HWND Frame() const { return app_->GetMainFrame()->GetHandle(); }
  // A command as the menu or the library gives it, and whatever it posts.
  void Command(UINT id, LPARAM lparam = 0) {
    PostMessage(Frame(), WM_COMMAND, id, lparam);
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  }
  void Scan() { Command(0xE001); }
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) {
      plat::clk::advance_us(1'000'000);
      for (int k = 0; k < 4; ++k) plat::win::pump_waiting();
    }
  }
  std::string Status() const { return app_->GetMainFrame()->GetStatusText(0); }
  // Whether the frame's menu holds the item, and its state.
  static bool Has(HMENU menu, UINT id) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (HMENU sub = GetSubMenu(menu, i)) {
        if (Has(sub, id)) return true;
      } else if (GetMenuItemID(menu, i) == id) {
        return true;
      }
    }
    return false;
  }
  bool MenuHas(UINT id) const { return Has(GetMenu(Frame()), id); }

  vtest::VirtualTime time_{100};
  vtest::Station station_;
  vtest::TempDir programs_;
  vtest::Ui ui_;
  std::unique_ptr<PhoneApp> app_;
};
