// A station directory with the resource module loaded, a host that records
// what the dialogs ask of the application, and the test driver.
#pragma once

#include <app/configuration.h>
#include <app/trace.h>
#include <dialogs/host.h>
#include <gpibif/gpibif.h>

#include <plat/module.h>
#include <plat/path.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The running program's module record for the tests: apart from the magic it carries just the
// resource table. SetUp registers it by address, so it needs static storage to outlive each test.
inline const plat::mod::ModuleInfo kTestProgram{plat::mod::kModuleMagic, nullptr, 0, nullptr, nullptr,
                                                &vardo_resource_table};

// Getters answer from the public fields and setters write to them, so a test arranges the
// application's state before a dialog runs and reads the outcome afterwards. The host owns
// settings and languages; module, validator and gpib are borrowed and must outlive the dialog.
struct FakeHost : DialogHost {
  HINSTANCE module = nullptr;
  HWND main = nullptr;
  std::unique_ptr<C_StationSettings> settings = std::make_unique<C_StationSettings>();
  C_ValidatorFile* validator = nullptr;
  std::unique_ptr<C_LanguageTable> languages;
  bool logged_in = false;
  std::string id, name, saved_id, saved_name;
  bool saved_logged_in = false;
  int applied = 0;
  bool rescan = true;
  int period = 10;
  bool period_write_ok = true;
  std::vector<int> periods_set;
  // Starts as a marker, so that a call with an empty name can be told from no call at all.
  std::string found_type = "<none>";
  bool forced = false;
  bool phone_loaded = false;
  HINSTANCE ui_module = nullptr, fn_module = nullptr;
  C_GpibModule* gpib = nullptr;

  HINSTANCE GetCommonModule() override { return module; }
  HWND GetMainWindow() override { return main; }
  C_StationSettings* GetSettings() override { return settings.get(); }
  C_ValidatorFile* GetValidator() override { return validator; }
  C_LanguageTable* GetLanguageTable() override { return languages.get(); }
  bool IsLoggedIn() override { return logged_in; }
  std::string GetLoginId() override { return id; }
  void SetLogin(bool on, const std::string& i, const std::string& n) override {
    logged_in = on;
    id = i;
    name = n;
  }
  // There is one saved slot: a second save overwrites the first, and a restore with no save before
  // it logs out and empties the names.
  void SaveLoginState() override {
    saved_logged_in = logged_in;
    saved_id = id;
    saved_name = name;
  }
  void RestoreLoginState() override {
    logged_in = saved_logged_in;
    id = saved_id;
    name = saved_name;
  }
  void ApplyLogin() override { ++applied; }
  bool IsRescanOn() override { return rescan; }
  void SetRescanOn(bool on) override { rescan = on; }
  int GetRescanPeriod() override { return period; }
  int SetScanTimerValue(int seconds) override {
    // Recorded before the failure check, so a refused value still appears in periods_set while
    // period keeps its old value.
    periods_set.push_back(seconds);
    if (!period_write_ok) return 0;
    period = seconds;
    return 1;
  }
  void SetFoundPhoneType(const std::string& type) override { found_type = type; }
  void SetForced(bool on) override { forced = on; }
  bool IsPhoneLoaded() override { return phone_loaded; }
  HINSTANCE GetUiModule() override { return ui_module; }
  HINSTANCE GetFnModule() override { return fn_module; }
  const char* GetUiDescription() override { return "UI"; }
  const char* GetFnDescription() override { return "FN"; }
  C_GpibModule* GetGpibModule() override { return gpib; }
};

// The main window's commands, as the dialogs post them.
inline std::vector<WPARAM>& MainCommands() {
  // One list for the whole process, so SetUp has to clear what an earlier test left.
  static std::vector<WPARAM> commands;
  return commands;
}
inline LRESULT main_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) MainCommands().push_back(command_id(wp));
  return DefWindowProc(h, m, wp, lp);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registration and the program directory come before LoadLibrary, which gets a file name
    // without a directory.
    plat::mod::register_program(&kTestProgram);
    plat::path::set_program_dir(VARDO_BIN_DIR);
    module_ = LoadLibrary("frmresEN.dll");
    ASSERT_FALSE(IsLoadError(module_));
    host_.module = module_;
    WNDCLASS wc{};
    wc.lpfnWndProc = main_proc;
    wc.lpszClassName = "DialogTestMain";
    WNDCLASS existing;
    // A window class stays registered after its window is gone, so later tests in the same process
    // find it and skip this.
    if (!GetClassInfo(nullptr, wc.lpszClassName, &existing)) RegisterClass(&wc);
    host_.main = CreateWindow("DialogTestMain", "WinVardo", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    MainCommands().clear();
    host_.languages = std::make_unique<C_LanguageTable>(module_);
    // The sink captures this fixture, so TearDown must reset the target before the fixture dies.
    // The handle 1 is just a non-null value; the sender ignores it.
    app::trace::set_target({[] { return reinterpret_cast<HWND>(1); },
                            [this](HWND, const char* line) {
                              trace_.push_back(line);
                              return LRESULT(1);
                            }});
  }
  void TearDown() override {
    DestroyWindow(host_.main);
    app::trace::reset_target();
    FreeLibrary(module_);
    plat::path::set_program_dir("");
  }
  bool Traced(const std::string& line) const {
    // A match on part of a line is enough, so callers need not know what surrounds the text.
    for (const std::string& t : trace_)
      if (t.find(line) != std::string::npos) return true;
    return false;
  }
  // A screenshot of the dialog beside the build's test programs.
  static void Shot(vtest::DialogDriver& d, const std::string& name) {
    const std::string dir = std::string(VARDO_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(d.png(dir + "/" + name + ".png"));
  }
  // The commands posted to the main window so far.
  static std::vector<WPARAM> Posted() {
    // Posted commands wait in the queue until they are dispatched to main_proc; without the pump
    // the list could lack the latest ones.
    plat::win::pump_waiting();
    return MainCommands();
  }
  std::string Ini(const std::string& name) const { return station_.read(name); }

  vtest::Station station_;
  vtest::VirtualTime vt_;
  vtest::Ui ui_;
  HINSTANCE module_ = nullptr;
  FakeHost host_;
  std::vector<std::string> trace_;
};
