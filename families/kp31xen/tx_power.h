// TX power tuning: the technician selects a power level, the phone sends on
// it and its coefficient is stepped until the power meter shows the target;
// Calculate derives the other levels. Save writes the tuning to the phone.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/tune.h>

#include <string>

class C_TxPowerTuningDialog : public C_CoreTxPowerTuningDialog {
 public:
  C_TxPowerTuningDialog(C_31XPCITXPOW& power, HWND parent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  BOOL ChangeTune() override;
  BOOL Calculate() override;

  // The list line of a power level (BASE, TEST, or the level's number).
  std::string FormatLine(WORD level);

 private:
  C_31XPCITXPOW& m_power;
};
