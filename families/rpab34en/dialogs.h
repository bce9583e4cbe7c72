// RPAB34EN's dialogs over RPAB34's control classes. Each is made by the
// window's command handler over a control object that outlives it.
#pragma once

#include "lines.h"

#include <uicore/common_dialogs.h>

#include <rpab34/tests.h>
#include <rpab34/tune.h>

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
