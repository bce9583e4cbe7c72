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
  // The phone's Brisk Messages into a file and back (buttons 1145 and 1146,
  // where the library has them: add_brisk_buttons).
  void SaveBriskMessages();
  void LoadBriskMessages();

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
// Rows a feature adds to the dialog's table.
using NetworkDialogRows = void (*)(C_RQNetworkSettingsDialog& dialog);
// The network settings command, its dialog with the rows given.
void add_network_command(C_RQUiDllWin& window, NetworkDialogRows rows = nullptr);
// The Brisk Messages buttons' rows (a library without the feature leaves
// them, and their source, out).
void add_brisk_buttons(C_RQNetworkSettingsDialog& dialog);
}  // namespace rpab34en
