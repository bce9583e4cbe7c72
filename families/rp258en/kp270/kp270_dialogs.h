// The dialogs of the KP270 phones whose behaviour differs from the KP381
// phones' of the family: Quick Testing and the Quick Info window without an
// adjustable AFC or a base power level, TX power tuning starting on the
// level the RF object holds, the RSSI calibration at one generator level
// with its compensation terms, and the AFC diagram of three frequency
// errors. Each works on a KP270 control object and the window's RF object,
// which for these phones is a C_270PCIRF on the main object's engine.
#pragma once

#include "dialogs.h"
#include "quick_testing.h"

#include <uicore/common_dialogs.h>

#include <rp258/kp270.h>

#include <array>
#include <string>

// ---- Quick Testing (template 110) ----

class C_270QuickTestingDialog : public C_WQuickTestingDialog {
 public:
  C_270QuickTestingDialog(C_270PCIRF& rf, HWND parent);
  // "TEST" for the test level (which is also the base level), no "BASE".
  std::string GetLevelText(WORD index) override;

 private:
  C_270PCIRF& m_rf;
};

// ---- Quick Info and RF information (template 132, modeless) ----

class C_270QuickInfoDialog : public C_WQuickInfoDialog {
 public:
  C_270QuickInfoDialog(C_270PCIRF& rf, HWND parent);
};

// ---- TX power tuning (template 118) ----

class C_270TxPowerTuningDialog : public C_WTxPowerTuningDialog {
 public:
  C_270TxPowerTuningDialog(C_270PCITXPOW& tx, C_270PCIRF& rf, HWND parent);
  std::string FormatLine(WORD level) override;

 protected:
  BOOL CalculateTable() override;

 private:
  // The KP270 classes answer the adjustable levels and the calculation
  // themselves, not through the KP381 class's operations.
  C_270PCITXPOW& m_tx;
  C_270PCIRF& m_rf;
  const float* m_pfTable;  // the engine's TX power table
};

// ---- RSSI calibration (template 401) ----

class C_270RssiCalibrationDialog : public C_CoreRssiCalibrationDialog {
 public:
  C_270RssiCalibrationDialog(C_270PCIRSSI& rssi, C_270PCIRF& rf, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  void ReadFromPhone() override;

 private:
  C_270PCIRSSI& m_rssi;
  C_270PCIRF& m_rf;
  const C_270PCI& m_engine;
};

// ---- AFC diagram (template 121) ----

class C_270AfcDialog : public rp258en::GeneratorAfcDialog {
 public:
  C_270AfcDialog(C_270PCIAFC& afc, C_270PCIRF& rf, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  const C_270PCI& m_engine;
};

namespace rp258en {

// The KP270 side of a command whose dialog stands on the window's RF object
// (AFC, RSSI, TX power): the Quick Info window is opened first (which makes
// the RF object), and when the RF object is of the KP270 set the KP270
// dialog runs over it. False when the RF object is a KP381 one, for the
// command's KP381 side to run.
bool run_kp270_dialog(UINT command);

}  // namespace rp258en
