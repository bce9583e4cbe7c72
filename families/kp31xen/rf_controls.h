// The RF controls dialog: puts the phone into a chosen RF test state
// (receiver or transmitter, continuous or burst, channels, power level, data
// type, AGC, front end, AFC), shows each channel's frequency, keeps per-phone
// defaults in VARDO.INI and leaves the phone receiving when it closes.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/rf.h>

#include <string>

class C_RfControlsDialog : public C_CoreQuickTestingDialog {
 public:
  C_RfControlsDialog(C_31XPCIRF& rf, HWND parent);

  BOOL OnInitDialog() override;
  void OnDestroy() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void SaveDefaults() override;
  void LoadDefaults() override;

  // The text of a power level list entry: "BASE", "TEST" or the level.
  std::string PowerLevelName(WORD index);

 private:
  void LoadFromRf();
  void EnableByState();
  void PassToRf();
  void OnAgcDbChanged();

  C_31XPCIRF& m_rf;
  int m_nAgcDb = 0;
  unsigned m_nChannel = 0, m_nContChannel = 0, m_nMonChannel = 0;
  int m_nAgcAbs = 0;
  int m_bFrontEnd = 0;
  int m_nAfc = 0;
};
