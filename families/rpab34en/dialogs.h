// RPAB34EN's dialogs over RPAB34's control classes. Each is made by the
// window's command handler over a control object that outlives it.
#pragma once

#include "lines.h"

#include <uicore/common_dialogs.h>

#include <rpab34/settings.h>
#include <rpab34/tests.h>
#include <rpab34/tune.h>

#include <array>
#include <memory>
#include <string>

// ---- TX power tuning (template 118) ----

class C_RQTxPowerTuningDialog : public C_CoreTxPowerTuningDialog {
 public:
  C_RQTxPowerTuningDialog(C_RQPCITXPOW& tx, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  BOOL ChangeTune() override;
  BOOL Calculate() override;
  std::string GetLevelLine(WORD level);

 private:
  C_RQPCITXPOW& m_tx;
};

// ---- MCU self tests (template 114) ----

class C_RQMcuSelfTestsDialog : public C_CoreMcuSelfTestsDialog {
 public:
  C_RQMcuSelfTestsDialog(C_RQPCIST& st, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void SetTestLine(WORD index, const std::string& result);
  void OnRun();
  void OnRunAll();

 private:
  void ShowRunning(WORD index);
  void BackToLocalMode();
  std::string Result(WORD index);
  C_RQPCIST& m_st;
};

// ---- ADC and RSSI readings (template 113) ----

class C_RQAdcReadingsDialog : public C_CoreAdcReadingsDialog {
 public:
  C_RQAdcReadingsDialog(C_RQPCIADCREAD& adc, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 protected:
  // The readings dialog of another object (the RSSI reading).
  C_RQAdcReadingsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent);
  // The text after a read; "" for none.
  virtual std::string ReadingsText();

 private:
  C_RQPCIADCREAD* m_pAdc = nullptr;
};

class C_RQRssiReadingDialog : public C_RQAdcReadingsDialog {
 public:
  C_RQRssiReadingDialog(C_RQPCIRSSIREAD& rssi, HWND parent);
  BOOL OnInitDialog() override;

 protected:
  std::string ReadingsText() override;

 private:
  C_RQPCIRSSIREAD& m_rssi;
};

// ---- Audio (template 112) and display tests (template 116) ----

class C_RQAudioTestsDialog : public C_CoreAudioTestsDialog {
 public:
  C_RQAudioTestsDialog(C_RQPCIAUDIO& audio, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_RQPCIAUDIO& m_audio;
};

class C_RQDisplayTestsDialog : public C_CoreDisplayTestsDialog {
 public:
  C_RQDisplayTestsDialog(C_RQPCIDISPLAY& display, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_RQPCIDISPLAY& m_display;
};

// ---- Call simulation (template 111) ----

class C_RQCallSimDialog : public C_CoreCallSimDialog {
 public:
  C_RQCallSimDialog(C_RQPCICALLSIM& callsim, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTestOn() override;
  void SaveDefaults() override;
  void LoadDefaults() override;

 private:
  // The eight shown values in the order of the defaults' keys.
  std::array<unsigned*, 8> Fields();
  void FromObject();
  void ToObject();
  C_RQPCICALLSIM& m_callsim;
};

// ---- Tunings of the receiver and the transmitter ----

namespace rpab34en {

// A value of the phone's section + "LEVELS" in VARDO.INI.
float level_setting(const char* key, float def);
// Asks the technician to set the generator to `level` dB on the receiving
// frequency of the continuous-mode channel; true on OK.
bool generator_prompt(C_CoreDialog& dialog, UINT text_id, float level);

}  // namespace rpab34en

class C_RQTxIqTuningDialog : public C_CoreTxIqTuningDialog {
 public:
  C_RQTxIqTuningDialog(C_RQPCITXIQ& iq, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  BOOL ChangeTune() override;

 private:
  C_RQPCITXIQ& m_iq;
};

class C_RQRssiCalibrationDialog : public C_CoreRssiCalibrationDialog {
 public:
  C_RQRssiCalibrationDialog(C_RQPCIRSSI& rssi, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void ReadFromPhone() override;

 private:
  // One reference step: the generator prompt, then the write; false when
  // cancelled or failed (its prompt shown).
  bool Reference(UINT generator_text, float level, const char* action, BOOL (C_RQPCIRSSI::*write)(float),
                 UINT failed_prompt);
  C_RQPCIRSSI& m_rssi;
};

class C_RQAfcDialog : public C_CoreAfcDialog {
 public:
  C_RQAfcDialog(C_RQPCIAFC& afc, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL CheckPciError(UINT prompt_id) override;
  BOOL SetTuneOn() override;

 private:
  C_RQPCIAFC& m_afc;
  short m_nAfcValue = 0;
};

class C_RQBatteryAdDialog : public C_CoreAdCalibrationDialog {
 public:
  C_RQBatteryAdDialog(C_RQPCIADBAT& ad, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void ReadFromPhone() override;

 protected:
  C_RQPCIADBAT& m_ad;
};

class C_RQChargerAdDialog : public C_RQBatteryAdDialog {
 public:
  C_RQChargerAdDialog(C_RQPCIADCHA& ad, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void ReadFromPhone() override;
};

// ---- Quick Info (template 132, modeless) ----

class C_RQQuickInfoDialog : public C_CoreQuickInfoDialog {
 public:
  C_RQQuickInfoDialog();
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // The window's place is kept under one key whatever view it shows.
  std::string GetTitle() override;
};

// ---- Service dialogs ----

class C_RQWarrantyStateDialog : public C_CorePciBaseDialog {
 public:
  C_RQWarrantyStateDialog(C_RQPCIWARRANTYSTATE& warranty, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_RQPCIWARRANTYSTATE& m_warranty;
  std::string m_strDate, m_strState;
};

class C_RQServiceNumbersDialog : public C_CorePciBaseDialog {
 public:
  C_RQServiceNumbersDialog(C_RQPCISERVICENUMBERS& numbers, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_RQPCISERVICENUMBERS& m_numbers;
  std::string m_astrName[3], m_astrNumber[3];
};

class C_RQDefaultSettingsDialog : public C_CorePciBaseDialog {
 public:
  C_RQDefaultSettingsDialog(C_RQPCIFACTORY& factory, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // Sets the chosen values and closes; once the phone's test mode is off
  // the status line says they were set, as the dialog is gone.
  void OnOK() override;
  void OnDestroy() override;

 private:
  C_RQPCIFACTORY& m_factory;
  int m_nSelection = 0;
  bool m_bSet = false;
};
