// MCU self tests: the phone's nineteen self tests with their last results;
// Run runs the selected one, Run All the tests of the run-all set.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/tests.h>

#include <string>

class C_McuSelfTestsDialog : public C_CoreMcuSelfTestsDialog {
 public:
  C_McuSelfTestsDialog(C_31XPCIST& tests, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

  void Run();
  void RunAll();

  // The test table: {test id, test number, flags} per test.
  WORD TestCount() const;
  WORD Flags(WORD index) const;
  // Line `index` of the list: the test's name, its marker and `result`.
  void SetLine(WORD index, const std::string& result);

  static constexpr WORD kMarked = 1;    // "(p):" instead of "...:"
  static constexpr WORD kAlone = 2;     // may run alone
  static constexpr WORD kInRunAll = 4;  // belongs to Run All

 private:
  void OnSelectionChange();
  void EnsureLocalMode();
  std::string Result(WORD index);

  C_31XPCIST& m_tests;
};
