// The Quick Info window (modeless, template 132) and Quick Testing
// (template 110): the RF object's state shown and set.
#pragma once

#include <uicore/common_dialogs.h>

#include <rp258/rf.h>

#include <string>

class C_WQuickInfoDialog : public C_CoreQuickInfoDialog {
 public:
  C_WQuickInfoDialog(C_WPCIRF& rf, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // The window's place is kept under one key whatever view it shows.
  std::string GetTitle() override;

 private:
  C_WPCIRF& m_rf;
};

class C_WQuickTestingDialog : public C_CoreQuickTestingDialog {
 public:
  C_WQuickTestingDialog(C_WPCIRF& rf, HWND parent);
  BOOL OnInitDialog() override;
  void OnDestroy() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void SaveDefaults() override;
  void LoadDefaults() override;
  std::string GetLevelText(WORD index);

 private:
  void LoadFromRf();
  void PassToRf();
  C_WPCIRF& m_rf;
  int m_nAfc = 0, m_nAgc = 0;
  unsigned m_nChannel = 0, m_nContChannel = 0, m_nMonChannel = 0;
};

