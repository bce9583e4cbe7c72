// RP258EN's dialogs over RP258's control classes. Each is made by the
// window's command handler over a control object that outlives it.
#pragma once

#include <uicore/common_dialogs.h>

#include <rp258/rf.h>
#include <rp258/settings.h>
#include <rp258/tests.h>
#include <rp258/tune.h>

#include <string>

// ---- TX power tuning (template 118) ----

class C_WTxPowerTuningDialog : public C_CoreTxPowerTuningDialog {
 public:
  C_WTxPowerTuningDialog(C_WPCITXPOW& tx, C_WPCIRF& rf, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  BOOL ChangeTune() override;
  BOOL Calculate() override;
  virtual std::string FormatLine(WORD level);

 protected:
  // The control object's calculation of the other levels.
  virtual BOOL CalculateTable();
  // The KP381 phones start tuning on their base level; the KP270 phones,
  // which have none of their own, on the level the RF object holds.
  bool m_bStartOnBase = true;

 private:
  void OnLevelSelected();
  C_WPCITXPOW& m_tx;
  C_WPCIRF& m_rf;
};

// ---- AFC tuning (template 121) ----

namespace rp258en {

// The AFC measurement of either hardware project: the RF generator set to
// the continuous-mode channel, the channel sent to the phone, then the
// read; a phone that could not measure (103) has no generator connected.
class GeneratorAfcDialog : public C_CoreAfcDialog {
 public:
  GeneratorAfcDialog(std::unique_ptr<uicore::PciObject> control, C_WPCIRF& rf, HWND parent);
  BOOL CheckPciError(UINT prompt_id) override;
  BOOL SetTuneOn() override;

 private:
  C_WPCIRF& m_rf;
};

}  // namespace rp258en

class C_WAfcDialog : public rp258en::GeneratorAfcDialog {
 public:
  C_WAfcDialog(C_WPCIAFC& afc, C_WPCIRF& rf, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_WPCIAFC& m_afc;
};

// ---- Battery and charger A/D calibration (template 122) ----

class C_WBatteryAdDialog : public C_CoreAdCalibrationDialog {
 public:
  C_WBatteryAdDialog(C_WPCIADBAT& ad, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_WPCIADBAT& m_ad;
};

class C_WChargerAdDialog : public C_WBatteryAdDialog {
 public:
  C_WChargerAdDialog(C_WPCIADCHA& ad, HWND parent);
};

// ---- ADC readings (113), noise sensitivity (115), display tests (116) ----

class C_WAdcReadingsDialog : public C_CoreAdcReadingsDialog {
 public:
  C_WAdcReadingsDialog(C_WPCIADCREAD& adc, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_WPCIADCREAD& m_adc;
};

class C_WNoiseSensDialog : public C_CoreNoiseSensDialog {
 public:
  C_WNoiseSensDialog(C_WPCINOISESENS& noise, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_WPCINOISESENS& m_noise;
};

class C_WDisplayTestsDialog : public C_CoreDisplayTestsDialog {
 public:
  C_WDisplayTestsDialog(C_WPCIDISPLAY& display, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_WPCIDISPLAY& m_display;
};

// ---- Start-up self tests (template 109) ----

class C_WStartUpSelfTestsDialog : public C_CoreStartUpSelfTestsDialog {
 public:
  C_WStartUpSelfTestsDialog(C_WPCISTUPSTS& tests, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  std::string GetItemText(int index) const;

 private:
  C_WPCISTUPSTS& m_tests;
};

// ---- Call simulation (template 111) ----

class C_WCallSimDialog : public C_CoreCallSimDialog {
 public:
  C_WCallSimDialog(C_WPCICALLSIM& call, C_WPCIRF& rf, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTestOn() override;
  void SaveDefaults() override;
  void LoadDefaults() override;

 private:
  std::string Section() const;
  C_WPCICALLSIM& m_call;
  C_WPCIRF& m_rf;
};
