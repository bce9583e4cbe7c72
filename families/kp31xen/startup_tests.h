// The start-up self-tests dialog: the two self tests a phone can skip at
// start-up (PPM validity, A/D converter), each switched on or off.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/tests.h>

#include <string>

class C_StartUpSelfTestsDialog : public C_CoreStartUpSelfTestsDialog {
 public:
  C_StartUpSelfTestsDialog(C_31XPCISTUPSTS& tests, HWND parent);

  void DoDataExchange(plat::fw::DataExchange& dx) override;
  virtual std::string GetItemText(int item);

 private:
  C_31XPCISTUPSTS& m_tests;
  int m_nItem = 0;
};
