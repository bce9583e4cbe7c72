// Quick Testing (template 311): the RF state of local mode set from the
// dialog over the window's RF object, with its defaults per phone in
// VARDO.INI.
#pragma once

#include "quick_testing_lines.h"

#include <uicore/common_dialogs.h>

#include <rpab34/rf.h>

#include <string>

class C_RQUiDllWin;

namespace rpab34en {

// The Quick Testing command.
void add_quick_testing_command(C_RQUiDllWin& window);

}  // namespace rpab34en

class C_RQQuickTestingDialog : public C_CoreQuickTestingDialog {
 public:
  C_RQQuickTestingDialog(C_RQPCIRF& rf, HWND parent);
  BOOL OnInitDialog() override;
  void OnDestroy() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void SaveDefaults() override;
  void LoadDefaults() override;
  std::string GetLevelText(WORD index);

 private:
  void LoadFromRf();
  void PassToRf();
  bool HasAgc() const;
  C_RQPCIRF& m_rf;
  int m_nAfc = 0, m_nAgc = 0;
  unsigned m_nChannel = 0, m_nContChannel = 0, m_nMonChannel = 0;
  int m_nAntennaPath = 0;
};
