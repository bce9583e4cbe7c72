// The TX I/Q tuning (template 119) and the RSSI calibration (template 120)
// of the KP381 phones. The I/Q dialog serves the KP270 phones' control
// class as well, which derives from the KP381 one.
#pragma once

#include "kp270_classes.h"
#include "tuning_lines.h"

#include <uicore/common_dialogs.h>

#include <rp258/rf.h>
#include <rp258/tune.h>

class C_WTxIqTuningDialog : public C_CoreTxIqTuningDialog {
 public:
  C_WTxIqTuningDialog(C_WPCITXIQ& iq, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  BOOL ChangeTune() override;

 private:
  C_WPCITXIQ& m_iq;
};

// The KP270 phones' I/Q tuning: its KP381 twin over the KP270 class.
class C_270TxIqTuningDialog : public rp258en::Kp270Twin<C_WTxIqTuningDialog, C_WPCITXIQ, C_270PCITXIQ> {
  using Kp270Twin::Kp270Twin;
};

// The phone measures two generator levels; the control object calculates
// the RSSI table from them, which the list shows and OK stores. Ends with
// kRssiCancelled when a generator prompt is cancelled or a reference fails.
class C_WRssiCalibrationDialog : public C_CoreRssiCalibrationDialog {
 public:
  static constexpr int kRssiCancelled = 3;
  C_WRssiCalibrationDialog(C_WPCIRSSI& rssi, C_WPCIRF& rf, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  void ReadFromPhone() override;

 private:
  // One reference: the generator prompt, then the level to the phone.
  bool Reference(rp258en::RssiPrompt prompt, double frequency, float level, const char* action,
                 BOOL (C_WPCIRSSI::*set)(float), UINT failed_id);
  C_WPCIRSSI& m_rssi;
  C_WPCIRF& m_rf;
};
