// The self tests (32835): the choice of the kind of test, the power-up
// results (template 305), the MCU self tests run in minimum mode (302) and
// the BUS errors window (306) both open.
#pragma once

#include "kp270_classes.h"

#include <uicore/common_dialogs.h>

#include <rp258/kp270.h>
#include <rp258/tests.h>

#include <string>

class C_WTestTypeDialog : public C_CoreStartTuningDialog {
 public:
  explicit C_WTestTypeDialog(HWND parent);
  BOOL OnInitDialog() override;
  // The text of the choice taken with OK, or "".
  std::string Choice() const;
};

class C_WPowerUpSelfTestsDialog : public C_CorePciBaseDialog {
 public:
  C_WPowerUpSelfTestsDialog(C_WPCIPOWERUPST& tests, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // Line `index` of the list: its label, then `text`; it replaces the line
  // there or, past the end, is appended.
  virtual void SetLine(WORD index, const std::string& text);
  virtual void FillList();

 protected:
  C_WPowerUpSelfTestsDialog(C_WPCIPOWERUPST& tests, UINT template_id, HWND parent);
  void InsertLine(WORD index, const std::string& line);
  void SelectLine(WORD index);
  void OnBusErrors();
  C_WPCIPOWERUPST& m_tests;
};

class C_WMcuSelfTestsDialog : public C_WPowerUpSelfTestsDialog {
 public:
  C_WMcuSelfTestsDialog(C_WPCIST& tests, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void SetLine(WORD index, const std::string& text) override;
  void FillList() override;
  // Runs the selected tests one by one.
  void Run();

 private:
  std::vector<WORD> SelectedTests();
  // FALSE when the dialog ended (the phone did not come back after the
  // power-off test).
  BOOL RunOne(WORD test);
  std::string LastResult();
  C_WPCIST& m_st;
  short m_nSelection = -1;
};

class C_WBusTestDialog : public C_CorePciBaseDialog {
 public:
  C_WBusTestDialog(C_WPCIPOWERUPST& tests, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void OnDestroy() override;

 private:
  C_WPCIPOWERUPST& m_tests;
  std::string m_strTable, m_strTitle;
};

// The KP270 phones' self-test dialogs: their KP381 twins over the KP270
// control classes.
class C_270PowerUpSelfTestsDialog
    : public rp258en::Kp270Twin<C_WPowerUpSelfTestsDialog, C_WPCIPOWERUPST, C_270PCIPOWERUPST> {
  using Kp270Twin::Kp270Twin;
};
class C_270McuSelfTestsDialog : public rp258en::Kp270Twin<C_WMcuSelfTestsDialog, C_WPCIST, C_270PCIST> {
  using Kp270Twin::Kp270Twin;
};

namespace rp258en {
// Self Tests (32835).
void add_self_test_commands(C_WUiDllWin& window);
}  // namespace rp258en
