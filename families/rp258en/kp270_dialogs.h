// The dialogs of the KP270 phones whose behaviour differs from the KP381
// phones' of the family: Quick Testing and the Quick Info window without an
// adjustable AFC or a base power level, TX power tuning starting on the
// level the RF object holds, the RSSI calibration at one generator level
// with its compensation terms, and the AFC diagram of three frequency
// errors. Each works on a KP270 control object and the window's RF object,
// which for these phones is a C_270PCIRF on the main object's engine.
#pragma once

#include <uicore/common_dialogs.h>

#include <rp258/kp270.h>

#include <string>

// ---- Quick Testing (template 110) ----

class C_270QuickTestingDialog : public C_CoreQuickTestingDialog {
 public:
  C_270QuickTestingDialog(C_270PCIRF& rf, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void OnDestroy() override;
  void SaveDefaults() override;
  void LoadDefaults() override;
  std::string GetLevelText(int index);

 private:
  C_270PCIRF& m_rf;
  int m_nChannel = 0, m_nContModeChannel = 0, m_nMonitoringChannel = 0;
  int m_nAgc = 0;
  // Never loaded: the KP270 phones have no adjustable AFC in their RF
  // tests, so every write sets it to 0.
  short m_nAfc = 0;
};

// ---- Quick Info and RF information (template 132, modeless) ----

class C_270QuickInfoDialog : public C_CoreQuickInfoDialog {
 public:
  C_270QuickInfoDialog(C_270PCIRF& rf, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  std::string GetTitle() override { return "InfoWindow"; }

 private:
  C_270PCIRF& m_rf;
};

// ---- TX power tuning (template 118) ----

class C_270TxPowerTuningDialog : public C_CoreTxPowerTuningDialog {
 public:
  C_270TxPowerTuningDialog(C_270PCITXPOW& tx, C_270PCIRF& rf, const float* table, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  BOOL ChangeTune() override;
  BOOL Calculate() override;
  std::string FormatLine(WORD level);

 private:
  C_270PCITXPOW& m_tx;
  C_270PCIRF& m_rf;
  const float* m_pfTable;  // the engine's TX power table
};

// ---- RSSI calibration (template 401) ----

class C_270RssiCalibrationDialog : public C_CoreRssiCalibrationDialog {
 public:
  C_270RssiCalibrationDialog(C_270PCIRSSI& rssi, C_270PCIRF& rf, const C_270PCI& engine, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  void ReadFromPhone() override;

 private:
  C_270PCIRSSI& m_rssi;
  C_270PCIRF& m_rf;
  const C_270PCI& m_engine;
};

// ---- AFC diagram (template 121) ----

class C_270AfcDialog : public C_CoreAfcDialog {
 public:
  C_270AfcDialog(C_270PCIAFC& afc, C_270PCIRF& rf, const C_270PCI& engine, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL CheckPciError(UINT prompt_id) override;
  BOOL SetTuneOn() override;

 private:
  C_270PCIRF& m_rf;
  const C_270PCI& m_engine;
};

namespace rp258en {

// Runs the KP270 dialog of a command the KP270 phones answer with a
// variant of their own; false for a command without one here.
bool run_kp270_dialog(UINT command);

}  // namespace rp258en
