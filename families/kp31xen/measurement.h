// The measurement and display test dialogs: the A/D readings and the RSSI
// reading (refreshed every second), the IR link test and the two LCD test
// patterns.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/tests.h>

#include <string>

class C_AdcReadingsDialog : public C_CoreAdcReadingsDialog {
 public:
  C_AdcReadingsDialog(C_31XPCIADCREAD& adc, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  std::string ReadingsText();

 private:
  C_31XPCIADCREAD& m_adc;
};

class C_RssiReadingDialog : public C_CoreAdcReadingsDialog {
 public:
  C_RssiReadingDialog(C_31XPCIRSSIREAD& rssi, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_31XPCIRSSIREAD& m_rssi;
};

class C_IrTestDialog : public C_CorePciBaseDialog {
 public:
  C_IrTestDialog(C_31XPCIIRTEST& ir, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void OnOK() override;  // Test

 private:
  C_31XPCIIRTEST& m_ir;
  std::string m_strResult;
  bool m_bFirstExchange = true;
};

class C_DisplayTestsDialog : public C_CoreDisplayTestsDialog {
 public:
  C_DisplayTestsDialog(C_31XPCIUI& ui, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_31XPCIUI& m_ui;
};
