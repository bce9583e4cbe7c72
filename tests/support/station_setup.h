// What the whole-station tests share: the program's own description, and a
// program directory and station directory made as the build makes them.
#pragma once

#include <app/application.h>
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace station_setup {

inline const plat::mod::ModuleInfo kProgram{plat::mod::kModuleMagic, nullptr, 0, nullptr, nullptr,
                                            &vardo_resource_table};

inline std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every module of the build, linked into `program_dir`.
inline void link_build_modules(const std::string& program_dir) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(VARDO_BIN_DIR))
    if (e.path().extension() == ".so") fs::create_symlink(e.path(), fs::path(program_dir) / e.path().filename());
}

// The settings a new station starts with.
inline void write_station_templates(const vtest::Station& station) {
  const std::filesystem::path templates = VARDO_STATION_TEMPLATES;
  for (const char* f : {"vardo.ini", "ktx.ini", "windows/system.ini", "windows/win.ini"})
    station.write(f, read(templates / f));
}

// A station on virtual time: the build's modules in a program directory of
// its own, the settings a new station starts with, and the emulated PC set up
// from them. A test adds its modules and settings in Prepare().
class StationTest : public ::testing::Test {
 protected:
  virtual void Prepare() {}

  void SetUp() override {
    plat::mod::register_program(&kProgram);
    link_build_modules(programs_.path());
    write_station_templates(station_);
    Prepare();
    plat::path::set_program_dir(programs_.path());
    plat::pc::reset();
    plat::pc::configure_from_system_ini();
  }
  void TearDown() override {
    app_.reset();
    plat::pc::reset();
    plat::path::set_program_dir("");
  }

  // Copies a test module into the program directory under another name.
  void install(const char* test_module, const char* as) {
    std::filesystem::copy_file(std::filesystem::path(VARDO_TEST_MODULE_DIR) / test_module,
                               std::filesystem::path(programs_.path()) / as);
  }

  // Builds the application and shows its frame, maximised and active.
  HWND StartApp() {
    app_ = std::make_unique<vardoApp>(false);
    app_->InitMainWindow();
    HWND frame = app_->GetMainFrame()->GetHandle();
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    SetActiveWindow(frame);
    return frame;
  }

  vtest::VirtualTime time_{100};
  vtest::Station station_;
  vtest::TempDir programs_;
  vtest::Ui ui_;
  std::unique_ptr<vardoApp> app_;
};

// A station whose phone a family's library pair serves: started and given
// a second for the scan, which loads the pair; screenshots go to the
// library's test-output directory.
class LibraryStationTest : public StationTest {
 protected:
  HWND start() {
    HWND frame = StartApp();
    plat::win::pump_waiting();
    plat::clk::advance_us(1'000'000);
    for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
    return frame;
  }
#ifdef VARDO_TEST_OUTPUT_DIR
  static std::string shot(const std::string& name) {
    std::filesystem::create_directories(VARDO_TEST_OUTPUT_DIR);
    return std::string(VARDO_TEST_OUTPUT_DIR) + "/" + name;
  }
#endif
  static bool has_item(HWND frame, UINT id) { return GetMenuState(GetMenu(frame), id, MF_BYCOMMAND) != 0xFFFFFFFF; }
  // Chooses `command` from the menu and gives the caption of the dialog it
  // opens, which is cancelled; empty when no dialog opened.
  std::string cancelled_caption(HWND frame, UINT command) {
    std::string caption;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      caption = d.caption();
      d.click(IDCANCEL);
    });
    EXPECT_TRUE(vtest::choose_menu(frame, command)) << command;
    return caption;
  }
};

}  // namespace station_setup
