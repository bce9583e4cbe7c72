// The LCD tunings: the display contrast, stepped on the phone with the
// bar's arrows, and the LCD temperature A/D calibration at the entered
// environment temperature.
#include "lcd_dialogs.h"

#include "app.h"
#include "commands.h"
#include "lcd_ids.h"
#include "resource.h"

#include <plat/window.h>

// ---- LCD contrast ----

C_QLcdDisplayTuningDialog::C_QLcdDisplayTuningDialog(C_QPCILCDTUNE& lcd, HWND parent)
    : C_CorePciBaseDialog(IDD_LCD_DISPLAY, uicore::wrap(lcd), parent), m_lcd(lcd) {
  OnMessage(WM_HSCROLL, [this](WPARAM wp, LPARAM lp) -> LRESULT {
    if (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == IDC_LCD_CONTRAST_BAR) OnScroll(LOWORD(static_cast<DWORD>(wp)));
    return DefaultProcessing();
  });
}

BOOL C_QLcdDisplayTuningDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  SetScrollRange(GetDlgItem(IDC_LCD_CONTRAST_BAR), SB_CTL, 0, 100, FALSE);
  // The phone shows the contrast the dialog starts from (unless the start
  // failed and the dialog is ending).
  m_lcd.m_nStep = 0;
  if (IsOk()) ChangeTune();
  return result;
}

void C_QLcdDisplayTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  if (!dx.Saving() && m_lcd.m_pContrast) {
    const int contrast = *m_lcd.m_pContrast;
    m_strContrast = rpab34en::contrast_text(contrast);
    SetScrollPos(GetDlgItem(IDC_LCD_CONTRAST_BAR), SB_CTL,
                 rpab34en::contrast_position(contrast, m_lcd.GETLCDCONTROLMIN(), m_lcd.GETLCDCONTROLMAX()), TRUE);
  }
  dx.Text(IDC_LCD_CONTRAST_TEXT, m_strContrast);
}

void C_QLcdDisplayTuningDialog::OnScroll(int code) {
  // Only the arrows step the contrast; a drag of the thumb changes nothing.
  if (code != SB_LINERIGHT && code != SB_LINELEFT) return;
  m_lcd.m_nStep = code == SB_LINERIGHT ? 1 : -1;
  // A stepped contrast is new to the phone's memory: OK writes it.
  if (ChangeTune()) SetModified(1);
}

// ---- LCD A/D calibration ----

C_QLcdAdCalibrationDialog::C_QLcdAdCalibrationDialog(C_QPCIADLCD& ad, HWND parent)
    : C_CorePciBaseDialog(IDD_LCD_AD, uicore::wrap(ad), parent), m_ad(ad) {
  m_bLocalModeNeeded = 1;
}

BOOL C_QLcdAdCalibrationDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  UseFixedFont(IDC_LCD_TEMPERATURE);
  // The calibration is the entered temperature: OK always writes it.
  SetModified(1);
  return result;
}

void C_QLcdAdCalibrationDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(IDC_LCD_TEMPERATURE, m_nTemperature);
  dx.MinMaxInt(static_cast<long>(m_nTemperature), rpab34en::kLcdTemperatureMin, rpab34en::kLcdTemperatureMax);
  if (dx.Saving()) m_ad.m_nAdValue = static_cast<WORD>(m_nTemperature);
}

void C_QLcdAdCalibrationDialog::OnOK() {
  C_CorePciBaseDialog::OnOK();
  // Still modified: the value was refused or the write failed, and said so.
  m_bWritten = !IsModified();
}

void C_QLcdAdCalibrationDialog::OnDestroy() {
  C_CorePciBaseDialog::OnDestroy();
  // With no title: a title makes the status a busy one, with the hourglass.
  if (m_bWritten && GetUiApp()) GetUiApp()->SetStatusMessage("", GetTitle() + ": Calibration written to ME.");
}

namespace rpab34en {

void add_lcd_commands(C_RQUiDllWin& window) {
  window.OnCommand(ID_LCD_DISPLAY, [] { run_dialog<C_QPCILCDTUNE, C_QLcdDisplayTuningDialog>(); });
  window.OnCommand(ID_LCD_AD, [] { run_dialog<C_QPCIADLCD, C_QLcdAdCalibrationDialog>(); });
}

}  // namespace rpab34en
