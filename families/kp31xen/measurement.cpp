/*
 * Connects four measurement and test dialogs to their phone control objects. The two reading
 * dialogs turn the object's values into one text before the base exchange shows it, or show a "no
 * results" text when the last read failed. The IR dialog runs its test from the OK button: on,
 * off, then a read of the result, with the outcome shown by a loading exchange. The display dialog
 * passes the chosen pattern to its object when it saves.
 */
#include "measurement.h"

#include "tuning_common.h"
#include "tuning_ids.h"

#include <uicore/ids.h>

#include <plat/window.h>

namespace {
constexpr const char* kRssiCaption = "RSSI Reading";
}  // namespace

// ---- ADC readings ----

C_AdcReadingsDialog::C_AdcReadingsDialog(C_31XPCIADCREAD& adc, HWND parent)
    : C_CoreAdcReadingsDialog(uicore::wrap(adc), parent), m_adc(adc) {}

// Builds one line per reading from values the object already holds. The first five lines show the
// reading and then its scaled value with a unit; the last three show a single number.
std::string C_AdcReadingsDialog::ReadingsText() {
  if (!m_bLastReadOk) return kp31xen::text_of(IDS_NO_RESULTS);
  using kp31xen::text_f;
  using kp31xen::text_of;
  C_31XPCIADCREAD& a = m_adc;
  std::string text;
  text += text_of(IDS_ADC_BATTERY_VOLTAGE) + text_f("%-4ld\t\t%4ld mV\r\n", a.GETBATVREF(), static_cast<long>(a.m_nBatVoltage));
  // The degree sign is a single byte, and the literal is split after it: C is a hexadecimal digit
  // and would otherwise be taken into the \xB0 escape.
  text += text_of(IDS_ADC_BATTERY_TEMPERATURE) + text_f("%ld\t\t%4ld \xB0" "C\r\n", a.GETBATTEMP(), a.GETSCALEDBTEMP());
  text += text_of(IDS_ADC_CHARGE_VOLTAGE) + text_f("%ld\t\t%4ld mV\r\n", a.GETCHAVREF(), a.GETSCALEDCHARGEVOLTAGE());
  text += text_of(IDS_ADC_CHARGE_CURRENT) + text_f("%ld\t\t%4ld mA\r\n", a.GETCHAIREF(), a.GETSCALEDCHARGECURRENT());
  text += text_of(IDS_ADC_BATTERY_TYPE) + text_f("%ld\t\t%4ld mAh\r\n", a.GETBATSIZE(), a.GETSCALEDBSI());
  text += text_of(IDS_ADC_ACCESSORY) + text_f("%ld\r\n", a.GETACESSORYDETECT());
  text += text_of(IDS_ADC_RSSI) + text_f("%ld\r\n", a.GETRSSI());
  // The VCXO temperature is a signed 16-bit value.
  text += text_of(IDS_ADC_VCXO_TEMPERATURE) + text_f("%d\r\n", static_cast<short>(a.GETVCXOTEMP()));
  return text;
}

void C_AdcReadingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) m_strReadings = ReadingsText();
  C_CoreAdcReadingsDialog::DoDataExchange(dx);
}

// ---- RSSI reading ----

C_RssiReadingDialog::C_RssiReadingDialog(C_31XPCIRSSIREAD& rssi, HWND parent)
    : C_CoreAdcReadingsDialog(uicore::wrap(rssi), parent), m_rssi(rssi) {
  m_bLocalModeNeeded = 1;
}

void C_RssiReadingDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    // The base is shared with the A/D readings dialog, so this dialog sets its own caption when it
    // loads.
    SetTitle(kRssiCaption);
    m_strReadings = m_bLastReadOk ? kp31xen::text_f("RSSI Value = %.2f dBm\r\n", m_rssi.m_fRssi)
                                  : kp31xen::text_of(IDS_NO_RESULTS);
  }
  C_CoreAdcReadingsDialog::DoDataExchange(dx);
}

// ---- IR test ----

C_IrTestDialog::C_IrTestDialog(C_31XPCIIRTEST& ir, HWND parent)
    : C_CorePciBaseDialog(IDD_IR_TEST, uicore::wrap(ir), parent), m_ir(ir) {}

BOOL C_IrTestDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  // Test runs whenever pressed: there is nothing to write.
  EnableWindow(GetDlgItem(IDOK), TRUE);
  return result;
}

void C_IrTestDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    // Nothing to show until a test has run.
    if (m_bFirstExchange) m_bFirstExchange = false;
    else m_strResult = m_ir.m_nIrResult != 0 ? "TEST FAILED" : "TEST OK";
  }
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(IDC_IR_RESULT, m_strResult);
}

// Runs one test and reports at most one error. The test is switched off even when switching it on
// failed, and the result is read from the phone only when both steps succeeded. The closing
// UpdateData(false) runs on every path.
void C_IrTestDialog::OnOK() {
  C_31XUiDllApp& app = kp31xen::app();
  SetDlgItemText(hwnd_, IDC_IR_RESULT, "");
  kp31xen::status(GetTitle(), "Set test on...");
  const BOOL on = m_ir.SETTESTON();
  kp31xen::status_clear();
  // The reason is taken before SETTESTOFF, so that it describes the failed start and not the
  // status left by switching off.
  WORD reason = on ? 0 : m_ir.GETSTATUSINDEX();
  m_ir.SETTESTOFF();
  bool failed = !on;
  // This status is the one after SETTESTOFF; it is looked at only when the start succeeded, so an
  // earlier reason is not overwritten.
  if (on && m_ir.GETSTATUS() != 0) {
    reason = m_ir.GETSTATUSINDEX();
    failed = true;
  }
  if (failed) {
    app.PromptError(IDS_IR_FAILED, GetTitle(), reason);
  } else if (!m_ir.GETDATAFROMPHONE()) {
    app.PromptError(uicore::kStrReadFailed, GetTitle(), m_ir.GETSTATUSINDEX());
  }
  UpdateData(false);
}

// ---- Display tests ----

C_DisplayTestsDialog::C_DisplayTestsDialog(C_31XPCIUI& ui, HWND parent)
    : C_CoreDisplayTestsDialog(uicore::wrap(ui), parent), m_ui(ui) {
  // Timer messages are answered with 0 and cause no other work here.
  OnMessage(WM_TIMER, [](WPARAM, LPARAM) -> LRESULT { return 0; });
}

void C_DisplayTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // The pattern is 0 for the first button and 1 in any other case, including when neither is
  // checked. It is set before the base exchange, which therefore finds it in place.
  if (dx.Saving()) m_ui.m_nPattern = IsDlgButtonChecked(hwnd_, IDC_UI_PATTERN_1) == BST_CHECKED ? 0 : 1;
  C_CoreDisplayTestsDialog::DoDataExchange(dx);
}
