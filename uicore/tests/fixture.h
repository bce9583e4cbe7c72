// The framework over fakes: a main object and control objects that script
// their statuses and log every call, a window with the local mode command,
// an application in the test's station directory, and a main frame that
// records the commands it is sent.
#pragma once

#include <uicore/app.h>
#include <uicore/control.h>
#include <uicore/dialog.h>
#include <uicore/window.h>

#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace uitest {

using Log = std::vector<std::string>;

class FakeMain : public uicore::FnMain {
 public:
  explicit FakeMain(Log& log) : log_(log) {}
  bool PhoneIdentified() override { return identified; }
  WORD Status() override { return status; }
  WORD StatusIndex() override { return status ? 11008 : 11000; }
  BOOL IsLocalMode() override { return local; }
  LPCSTR Designator() override { return designator.c_str(); }
  LPCSTR Psn() override { return psn.c_str(); }
  void SetConnection(WORD slot, WORD type) override { connections[slot] = type; }
  WORD GetConnection(WORD slot) override { return connections.count(slot) ? connections[slot] : 0; }
  void SetPort(WORD port, WORD irq, WORD base, WORD slot) override { ports[slot] = {port, irq, base}; }
  void SetBoxBus(WORD slot, WORD bus) override { buses[slot] = bus; }
  void SetProductFound(WORD value) override { product_found = value; }

  bool identified = false;
  WORD status = 0;
  BOOL local = FALSE;
  std::string designator = "RTA-5", psn = "123456789";
  std::map<WORD, WORD> connections, buses;
  std::map<WORD, std::tuple<WORD, WORD, WORD>> ports;
  int product_found = -1;

 private:
  Log& log_;
};

// Each operation logs its name and leaves the status scripted for it (0 when none).
class FakePci : public uicore::PciObject {
 public:
  explicit FakePci(Log& log) : log_(log) {}
  WORD Status() override { return status; }
  WORD StatusIndex() override { return status ? 11008 : 11000; }
  BOOL GetDataFromPhone() override { return run("read"); }
  BOOL SetDataToPhone() override { return run("write"); }
  BOOL SetTestOn() override { return test_on = run("test on"); }
  BOOL SetTestOff() override {
    test_on = false;
    return run("test off");
  }
  BOOL SetTuneOn() override { return tune_on = run("tune on"); }
  BOOL SetTuneOff() override {
    tune_on = false;
    return run("tune off");
  }
  BOOL ChangeTune() override { return run("change"); }
  bool IsTestOn() override { return test_on; }
  bool IsTuneOn() override { return tune_on; }
  bool NeedsTest() override { return needs_test; }
  bool NeedsTune() override { return needs_tune; }

  std::map<std::string, WORD> fails;  // operation -> status it leaves
  WORD status = 0;
  bool test_on = false, tune_on = false, needs_test = false, needs_tune = false;

 private:
  BOOL run(const char* op) {
    log_.push_back(op);
    auto it = fails.find(op);
    status = it == fails.end() ? 0 : it->second;
    return status == 0;
  }
  Log& log_;
};

// Hands a fake to a dialog without giving it away.
class PciRef : public uicore::PciObject {
 public:
  explicit PciRef(uicore::PciObject& o) : o_(o) {}
  WORD Status() override { return o_.Status(); }
  WORD StatusIndex() override { return o_.StatusIndex(); }
  BOOL GetDataFromPhone() override { return o_.GetDataFromPhone(); }
  BOOL SetDataToPhone() override { return o_.SetDataToPhone(); }
  BOOL SetTestOn() override { return o_.SetTestOn(); }
  BOOL SetTestOff() override { return o_.SetTestOff(); }
  BOOL SetTuneOn() override { return o_.SetTuneOn(); }
  BOOL SetTuneOff() override { return o_.SetTuneOff(); }
  BOOL ChangeTune() override { return o_.ChangeTune(); }
  bool IsTestOn() override { return o_.IsTestOn(); }
  bool IsTuneOn() override { return o_.IsTuneOn(); }
  bool NeedsTest() override { return o_.NeedsTest(); }
  bool NeedsTune() override { return o_.NeedsTune(); }

 private:
  uicore::PciObject& o_;
};
inline std::unique_ptr<uicore::PciObject> ref(uicore::PciObject& o) { return std::make_unique<PciRef>(o); }

class TestWindow : public C_CoreUiDllWin {
 public:
  TestWindow(Log& log, FakeMain& main);
  void ShowQuickInfo() override { log_.push_back("quick info"); }
  std::vector<UINT> commands;
  // The status the local mode command leaves in the main object.
  WORD local_mode_status = 0;

 private:
  Log& log_;
};

class TestApp : public C_CoreUiDllApp {
 public:
  explicit TestApp(Log& log, uicore::UiPolicy policy = {});
  ~TestApp() override { DeleteObjects(); }
  FakeMain& main() { return *main_; }
  TestWindow& window() { return *window_; }
  void DropWindow() {
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
  }

 private:
  FakeMain* main_;
  TestWindow* window_;
};

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The application made and started (after the test has written its files).
  TestApp& start(uicore::UiPolicy policy = {});
  // Attaches the window to the host as CREATEUIHANDLER does.
  void attach();

  vtest::Station station_;
  vtest::VirtualTime time_;
  vtest::Ui ui_;
  Log log_;
  HWND frame_ = nullptr;
  HWND host_ = nullptr;
  TestApp* app_ = nullptr;
};

// Commands the frame was sent, in order.
std::vector<UINT>& frame_commands();

}  // namespace uitest
