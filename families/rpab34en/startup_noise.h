// The start-up self-tests dialog (template 109) and the noise sensitivity
// dialog (template 115) with its generator prompt.
#pragma once

#include <uicore/common_dialogs.h>

#include <rpab34/settings.h>
#include <rpab34/tests.h>

#include "startup_noise_lines.h"

#include <string>

class C_RQUiDllWin;

namespace rpab34en {

// The start-up self-tests and noise sensitivity commands.
void add_startup_noise_commands(C_RQUiDllWin& window);

}  // namespace rpab34en

class C_RQStartUpSelfTestsDialog : public C_CoreStartUpSelfTestsDialog {
 public:
  C_RQStartUpSelfTestsDialog(C_RQPCISTUPSTS& tests, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  virtual std::string GetItemText(int item);

 private:
  WORD& Flag(int item) { return item == 0 ? m_tests.m_bTest315 : m_tests.m_bTest317; }
  C_RQPCISTUPSTS& m_tests;
  int m_nItem = 0;
};

class C_RQNoiseSensDialog : public C_CoreNoiseSensDialog {
 public:
  C_RQNoiseSensDialog(C_RQPCINOISESENS& noise, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTestOn() override;

 private:
  C_RQPCINOISESENS& m_noise;
};
