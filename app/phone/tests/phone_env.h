// The world of the phone tests: a program directory with the modules a case
// needs (the test pair copied under the names the station forms, the
// program's resource module, KTX's drivers and the simulated peers linked
// from the build), a station directory of its own, a recorder of the trace
// and of the numbered messages, and the test pair's script and call log.
#pragma once

#include <app/phone_interface.h>
#include <app/trace.h>

#include <gtest/gtest.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/profile.h>
#include <plat/window.h>
#include <vtest/env.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace phonetest {

inline const std::string kModules = VARDO_TEST_MODULE_DIR;
inline const std::string kBin = VARDO_BIN_DIR;

class PhoneEnv : public ::testing::Test {
 protected:
  PhoneEnv() {
    plat::path::set_program_dir(programs_.path());
    plat::path::set_station_dir(station_.dir().path());
    for (const char* m : {"frmresEN.so", "TV_MMT.so", "HLB_MMT.so", "KWX6.so", "libvardosim.so"}) Link(m);
    app::trace::set_target({[] { return reinterpret_cast<HWND>(1); },
                            [this](HWND, const char* text) -> LRESULT {
                              trace_.emplace_back(text);
                              return 1;
                            }});
    app::SetNumberedMessage([this](HINSTANCE, int id, HWND) { messages_.push_back(id); });
    resources_ = LoadLibrary("frmresEN.DLL");
  }
  ~PhoneEnv() override {
    if (!IsLoadError(resources_)) FreeLibrary(resources_);
    app::SetNumberedMessage(nullptr);
    app::trace::reset_target();
    plat::path::set_program_dir("");
  }

  // A module of the build in the program directory.
  void Link(const std::string& so_name) {
    const std::string from = kBin + "/" + so_name;
    if (std::filesystem::exists(from)) std::filesystem::create_symlink(from, programs_.path() + "/" + so_name);
  }
  // The test pair's functionality or user-interface library under a file name.
  void ProvideFn(const std::string& stem) { Copy("PhoneTestPairFn.so", stem + ".so"); }
  void ProvideUi(const std::string& stem) { Copy("PhoneTestPairUi.so", stem + ".so"); }
  void Copy(const std::string& module, const std::string& as) {
    std::filesystem::copy_file(kModules + "/" + module, programs_.path() + "/" + as,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A product section of vardo.ini.
  void Product(const std::string& type, const std::string& ui, const std::string& fn) {
    if (!ui.empty()) WritePrivateProfileString(type.c_str(), "UserInterface", ui.c_str(), ".\\vardo.ini");
    if (!fn.empty()) WritePrivateProfileString(type.c_str(), "Functionality", fn.c_str(), ".\\vardo.ini");
  }
  // A key of the test pair's script.
  void Script(const std::string& section, const std::string& key, const std::string& value) {
    WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), ".\\PAIRTEST.INI");
  }
  // The calls the test pair got, "<file stem> <entry>" each, in order.
  std::vector<std::string> PairLog() const {
    std::vector<std::string> lines;
    std::istringstream in(station_.dir().read("PAIRTEST.LOG"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearPairLog() { std::filesystem::remove(station_.dir().path() + "/PAIRTEST.LOG"); }
  bool Traced(const std::string& text) const {
    return std::find(trace_.begin(), trace_.end(), text) != trace_.end();
  }

  vtest::TempDir programs_;
  vtest::Station station_;
  HINSTANCE resources_ = nullptr;
  std::vector<std::string> trace_;
  std::vector<int> messages_;
};

}  // namespace phonetest
