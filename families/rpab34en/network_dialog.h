// The network settings dialog (template 300): the NSPS search times and key
// control, and the operator's name with its country and network codes.
#pragma once

#include "network_lines.h"

#include <uicore/dialog.h>

#include <rpab34/settings.h>

#include <string>

class C_RQUiDllWin;

class C_RQNetworkSettingsDialog : public C_CorePciBaseDialog {
 public:
  C_RQNetworkSettingsDialog(C_RQPCINETWORK& network, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void ReadFromPhone() override;
  void WriteToPhone() override;

 protected:
  C_RQPCINETWORK& m_network;
  unsigned m_nMinTime = 0, m_nMaxTime = 0;
  int m_nControl = -1;
  std::string m_strOperatorName, m_strCountryCode, m_strNetworkCode;
  // Which of the two groups the phone gave at the last read: a write sends
  // both, so it goes only when neither would overwrite the phone's values
  // with fields never read.
  bool m_bNspsRead = false, m_bOperatorRead = false;
  bool m_bListFilled = false;
};

namespace rpab34en {
// The network settings command.
void add_network_command(C_RQUiDllWin& window);
}  // namespace rpab34en
