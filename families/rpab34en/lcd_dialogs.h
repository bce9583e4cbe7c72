// The LCD tunings of the phones with a display of their own: the contrast
// (template 312) and the temperature A/D calibration (template 317).
#pragma once

#include "lcd_lines.h"

#include <uicore/dialog.h>

#include <rpab34/tune.h>

#include <string>

class C_RQUiDllWin;

namespace rpab34en {

// The LCD Display and LCD A/D commands.
void add_lcd_commands(C_RQUiDllWin& window);

}  // namespace rpab34en

class C_QLcdDisplayTuningDialog : public C_CorePciBaseDialog {
 public:
  C_QLcdDisplayTuningDialog(C_QPCILCDTUNE& lcd, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void OnScroll(int code);

 private:
  C_QPCILCDTUNE& m_lcd;
  std::string m_strContrast;
};

class C_QLcdAdCalibrationDialog : public C_CorePciBaseDialog {
 public:
  C_QLcdAdCalibrationDialog(C_QPCIADLCD& ad, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // Writes the calibration and closes; once the phone's test mode is off
  // the status line says it was written, as the dialog is gone.
  void OnOK() override;
  void OnDestroy() override;

 private:
  C_QPCIADLCD& m_ad;
  bool m_bWritten = false;
  unsigned m_nTemperature = rpab34en::kLcdTemperatureStart;
};
