// The tunings of the receiver and the transmitter: TX I/Q, RSSI (AGC)
// calibration, AFC, and the battery and charger A/D calibrations.
#include "app.h"
#include "dialogs.h"
#include "resource.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <cstdio>

namespace {

// The generator is set this far above the channel's receiving frequency.
constexpr double kGeneratorOffsetMhz = 0.06771;
// The dialog ends with this result when its start fails.
constexpr int kStartFailed = 3;
// The AFC's status of a measurement the DSP could not make.
constexpr WORD kNoMeasurement = 103;

// Null while there is no main window, so callers test the result before using it.
C_RQPCIRF* rf() { return rpab34en::window() ? rpab34en::window()->Rf() : nullptr; }

// The start-tuning choice; the start source (1 to 3), 0 when cancelled.
WORD choose_start(HWND parent, const char* header) {
  C_CoreStartTuningDialog choice(parent);
  choice.SetHeader(header);
  for (const char* text : {"Current Values in PC Memory", "EEPROM Values", "Factory Default Values"}) {
    choice.AddChoice(text);
  }
  // Selected() counts from 0 and is negative with nothing chosen. Adding 1 keeps 0 free to mean
  // cancelled: "EEPROM Values" is index 1 and returns 2.
  if (choice.DoModal() != IDOK || choice.Selected() < 0) return 0;
  return static_cast<WORD>(choice.Selected() + 1);
}

}  // namespace

namespace rpab34en {

float level_setting(const char* key, float def) {
  return C_COREINIFILE(GetUiApp()->ProfileName().c_str()).GETPROFILEFLOAT(phone_section("LEVELS").c_str(), key, def);
}

// True only when the user accepts with OK. The frequency shown is the continuous-mode channel's
// plus the offset: a channel received at 947.2 MHz asks for 947.26771.
bool generator_prompt(C_CoreDialog& dialog, UINT text_id, float level) {
  C_RQPCIRF* r = rf();
  const double mhz = r ? r->GETRXFREQUENCY(r->GETCONTMODECHANNEL()) + kGeneratorOffsetMhz : kGeneratorOffsetMhz;
  char text[256];
  // The loaded text is itself the format string, so it must take exactly two doubles, the
  // frequency first and the level second. Output past 255 characters is cut.
  std::snprintf(text, sizeof text, GetUiApp()->LoadText(text_id).c_str(), mhz, static_cast<double>(level));
  return GetUiApp()->ShowMessageBox(text, dialog.GetTitle().c_str(), MB_OKCANCEL, text_id) == IDOK;
}

}  // namespace rpab34en

// ---- TX I/Q tuning ----

C_RQTxIqTuningDialog::C_RQTxIqTuningDialog(C_RQPCITXIQ& iq, HWND parent)
    : C_CoreTxIqTuningDialog(IDD_TX_IQ, uicore::wrap(iq), parent), m_iq(iq) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
}

BOOL C_RQTxIqTuningDialog::OnInitDialog() {
  const BOOL result = C_CoreTxIqTuningDialog::OnInitDialog();
  // Without the object's limits the template's scale stays.
  if (!rpab34en::kTraits.iq_phase_limits) return result;
  SetDlgItemText(hwnd_, IDC_IQ_PHASE_LOW, std::to_string(m_iq.GETPHASEDIFFLOW()).c_str());
  SetDlgItemText(hwnd_, IDC_IQ_PHASE_HIGH, std::to_string(m_iq.GETPHASEDIFFHIGH()).c_str());
  return result;
}

void C_RQTxIqTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // The members are filled before the base exchange, which moves them to the controls. When
  // saving, or while one of the four pointers is null, they keep the values they had.
  if (!dx.Saving() && m_iq.m_pOffsetA && m_iq.m_pOffsetB && m_iq.m_pAmplitude && m_iq.m_pPhase) {
    m_nIOffset = static_cast<short>(rpab34en::iq_percent(*m_iq.m_pOffsetA));
    m_nQOffset = static_cast<short>(rpab34en::iq_percent(*m_iq.m_pOffsetB));
    // The phone's raw steps become display units: a raw amplitude of 15 shows as 1.5, and a raw
    // phase of 10 shows as 95, since each step is half a degree around 90.
    m_fAmplitudeDiff = static_cast<float>(*m_iq.m_pAmplitude * 0.1);
    m_fPhaseDiff = static_cast<float>(*m_iq.m_pPhase * 0.5 + 90);
    if (rpab34en::window()) rpab34en::window()->RefreshQuickInfo();
  }
  C_CoreTxIqTuningDialog::DoDataExchange(dx);
}

// A cancelled choice returns FALSE before anything is sent to the phone. Otherwise the power level
// goes out first, then the start source is handed to the object, and only then does the base turn
// tuning on.
BOOL C_RQTxIqTuningDialog::SetTuneOn() {
  const WORD start = choose_start(hwnd_, "&Start TX I/Q Tuning With:");
  if (start == 0) return FALSE;
  // The transmitter tunes on a middle power level of its band.
  if (C_RQPCIRF* r = rf()) {
    r->SETTXPOWERLEVEL(rpab34en::gsm() ? 10 : 5);
    r->SETDATATOPHONE();
  }
  m_iq.SETTUNESTART(start);
  return C_CorePciBaseDialog::SetTuneOn();
}

BOOL C_RQTxIqTuningDialog::ChangeTune() {
  // The base call takes no arguments, so the selected item and step travel in the object's fields
  // and must be set before it.
  m_iq.m_nSelector = m_nItem;
  m_iq.m_nSteps = m_nStep;
  const BOOL ok = C_CorePciBaseDialog::ChangeTune();
  if (ok) SetModified(1);
  return ok;
}

// ---- RSSI calibration ----

C_RQRssiCalibrationDialog::C_RQRssiCalibrationDialog(C_RQPCIRSSI& rssi, HWND parent)
    : C_CoreRssiCalibrationDialog(IDD_RSSI_CALIBRATION, uicore::wrap(rssi), parent), m_rssi(rssi) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
  m_bModifiedAfterRead = 1;
  // Repeat runs this class's whole reading again, with both generator prompts.
  OnCommand(IDC_REPEAT, [this] { ReadFromPhone(); });
}

BOOL C_RQRssiCalibrationDialog::OnInitDialog() {
  // The header is set first: the base's start reads and fills the list.
  const bool four = rpab34en::project() == rpab34en::kTraits.no_agc_project;
  const BOOL result = C_CoreRssiCalibrationDialog::OnInitDialog();
  // Only the project without an AGC (41 in RPAB34EN) gets this heading.
  if (four) SetDlgItemText(hwnd_, IDC_RSSI_HEADER, rpab34en::rssi_four_values_header(rpab34en::kTraits));
  return result;
}

// One step for both ends of the range: `write` picks which reference is sent. A cancelled prompt
// returns false silently; a failed write also shows `failed_prompt` with the object's status. The
// status line is cleared before that prompt appears.
bool C_RQRssiCalibrationDialog::Reference(UINT generator_text, float level, const char* action,
                                          BOOL (C_RQPCIRSSI::*write)(float), UINT failed_prompt) {
  if (!rpab34en::generator_prompt(*this, generator_text, level)) return false;
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(GetTitle(), action);
  const BOOL ok = (m_rssi.*write)(level);
  app->SetStatusMessage("", "");
  if (!ok) app->PromptError(failed_prompt, GetTitle(), m_rssi.GETSTATUSINDEX());
  return ok;
}

void C_RQRssiCalibrationDialog::ReadFromPhone() {
  const float low = rpab34en::level_setting("RSSILow", -80.0f);
  const float high = rpab34en::level_setting("RSSIHigh", -55.0f);
  // The low reference comes first, and the && drops the high one if it is cancelled or fails. The
  // values are read only after both are set.
  if (Reference(IDS_RSSI_LOW_GENERATOR, low, "Setting RSSI low ref...", &C_RQPCIRSSI::SETLOWREFTOPHONE,
                IDS_RSSI_LOW_FAILED) &&
      Reference(IDS_RSSI_HIGH_GENERATOR, high, "Setting RSSI high ref...", &C_RQPCIRSSI::SETHIGHREFTOPHONE,
                IDS_RSSI_HIGH_FAILED)) {
    C_CorePciBaseDialog::ReadFromPhone();
    return;
  }
  // A cancelled or failed reference closes the dialog with result 3, on Repeat as well as at the
  // start. The flag is cleared so that an earlier good reading no longer counts.
  m_bLastReadOk = 0;
  SetModified(0);
  EndDialog(kStartFailed);
}

void C_RQRssiCalibrationDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreRssiCalibrationDialog::DoDataExchange(dx);
  // Without a good reading the list is left as it stands.
  if (dx.Saving() || !LastReadOk() || !m_rssi.m_pnRssi || !m_rssi.m_pfGainSteps) return;
  short values[20];
  for (int i = 0; i < 20; ++i) values[i] = static_cast<short>(m_rssi.m_pnRssi[i]);
  const bool four = rpab34en::project() == rpab34en::kTraits.no_agc_project;
  // Emptied first, or each Repeat would add another set of lines below the old one.
  SendDlgItemMessage(IDC_RSSI_LIST, LB_RESETCONTENT);
  for (const std::string& line : rpab34en::rssi_lines(rpab34en::kTraits, four, values, m_rssi.m_pfGainSteps)) {
    SendDlgItemMessage(IDC_RSSI_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

// ---- AFC ----

C_RQAfcDialog::C_RQAfcDialog(C_RQPCIAFC& afc, HWND parent)
    : C_CoreAfcDialog(uicore::wrap(afc), parent, IDD_AFC), m_afc(afc) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
  m_bModifiedAfterRead = 1;
  m_bReadAtStart = 1;
  OnCommand(IDC_REPEAT, [this] { ReadFromPhone(); });
}

BOOL C_RQAfcDialog::SetTuneOn() {
  const float def = rpab34en::afc_default_level(rpab34en::kTraits, rpab34en::project());
  const float level = rpab34en::level_setting("AfcLevel", def);
  const bool ok = rpab34en::generator_prompt(*this, IDS_AFC_GENERATOR, level);
  // Taken once the prompt is answered, whichever way, and before tuning is turned on.
  if (C_RQPCIRF* r = rf()) m_nAfcValue = r->GETAFCVALUE();
  if (!ok) return FALSE;
  return C_CorePciBaseDialog::SetTuneOn();
}

// Status 103 gets its own message in place of `prompt_id` and returns TRUE without the base's
// check; other statuses go to the base.
BOOL C_RQAfcDialog::CheckPciError(UINT prompt_id) {
  if (m_afc.GETSTATUS() != kNoMeasurement) return C_CoreAfcDialog::CheckPciError(prompt_id);
  GetUiApp()->PromptError(IDS_AFC_NO_MEASUREMENT, GetTitle(), IDS_AFC_NO_GENERATOR);
  return TRUE;
}

void C_RQAfcDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreAfcDialog::DoDataExchange(dx);
  if (dx.Saving()) return;
  // Without a measurement these zeros are passed on, with `measured` false telling afc_text so.
  short dac[3] = {};
  float error[3] = {};
  const bool measured = LastReadOk() && m_afc.m_pnPoints && m_afc.m_pfLowError;
  if (measured) {
    for (int i = 0; i < 3; ++i) dac[i] = static_cast<short>(m_afc.m_pnPoints[i]);
    error[0] = *m_afc.m_pfLowError;
    error[1] = *m_afc.m_pfCentreError;
    error[2] = *m_afc.m_pfHighError;
  }
  SetDlgItemText(hwnd_, IDC_AFC_TEXT, rpab34en::afc_text(measured, dac, error).c_str());
}

// ---- Battery and charger A/D ----

C_RQBatteryAdDialog::C_RQBatteryAdDialog(C_RQPCIADBAT& ad, HWND parent)
    : C_CoreAdCalibrationDialog(uicore::wrap(ad), parent, IDD_AD_CALIBRATION), m_ad(ad) {
  m_bLocalModeNeeded = 1;
  m_bModifiedAfterRead = 1;
  if (!rpab34en::kTraits.battery_two_points) {
    // One point, read at the start as the charger's is.
    m_bReadAtStart = 1;
    m_nReadConfirmPrompt = IDS_BATTERY_6V;
  }
}

BOOL C_RQBatteryAdDialog::OnInitDialog() {
  if (!rpab34en::kTraits.battery_two_points) return C_CoreAdCalibrationDialog::OnInitDialog();
  // The two-point measurement replaces the base's start: local mode, tuning
  // on, the measurement.
  C_CoreDialog::OnInitDialog();
  // The calibration base's start is bypassed here, so the text control and its font are set up by
  // hand.
  m_hText = GetDlgItem(IDC_AD_TEXT);
  UseFixedFont(IDC_AD_TEXT);
  SetModified(0);
  C_CoreUiDllApp* app = GetUiApp();
  if (!app->FnMain()->IsLocalMode()) {
    // SendMessage returns only after the command is handled, so the status tested next is that of
    // this switch to local mode.
    SendMessage(GetUiWnd()->GetHandle(), WM_COMMAND, uicore::kIdInitLocalMode, 0);
    m_bOk = app->FnMain()->Status() == 0 ? 1 : 0;
  }
  if (m_bOk) m_bOk = SetTuneOn() ? 1 : 0;
  // A measurement that did not happen leaves the dialog open, showing so.
  if (m_bOk) ReadFromPhone();
  if (!m_bOk) EndDialog(kStartFailed);
  return TRUE;
}

// With two points, m_nPoint selects the slot: 1 for 6 V, then 0 for 8.4 V. The second prompt comes
// only after a good first reading, and the measurement counts only when both succeed.
void C_RQBatteryAdDialog::ReadFromPhone() {
  if (!rpab34en::kTraits.battery_two_points) {
    C_CorePciBaseDialog::ReadFromPhone();
    return;
  }
  C_CoreUiDllApp* app = GetUiApp();
  bool measured = false;
  if (app->PromptYesNo(IDS_BATTERY_6V, GetTitle())) {
    m_ad.m_nPoint = 1;
    C_CorePciBaseDialog::ReadFromPhone();
    if (LastReadOk() && app->PromptYesNo(IDS_BATTERY_8V4, GetTitle())) {
      m_ad.m_nPoint = 0;
      C_CorePciBaseDialog::ReadFromPhone();
      measured = LastReadOk();
    }
  }
  if (measured) return;
  // If 8.4 V is declined, the good 6 V reading would still leave LastReadOk true and half a
  // measurement would be shown. Clearing the flag before UpdateData makes the text say there is
  // none.
  m_bLastReadOk = 0;
  SetModified(0);
  UpdateData(false);
}

void C_RQBatteryAdDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreAdCalibrationDialog::DoDataExchange(dx);
  if (dx.Saving()) return;
  if (!rpab34en::kTraits.battery_two_points) {
    const bool read = LastReadOk() && m_ad.m_pnFirstPoint;
    // The pointer is followed only when `read` is true; otherwise 0 stands in.
    SetDlgItemText(hwnd_, IDC_AD_TEXT, rpab34en::charger_ad_text(read, read ? *m_ad.m_pnFirstPoint : 0).c_str());
    return;
  }
  const bool measured = LastReadOk() && m_ad.m_pnFirstPoint && m_ad.m_pnSecondPoint;
  SetDlgItemText(hwnd_, IDC_AD_TEXT,
                 rpab34en::battery_ad_text(measured, measured ? *m_ad.m_pnFirstPoint : 0,
                                           measured ? *m_ad.m_pnSecondPoint : 0)
                     .c_str());
}

C_RQChargerAdDialog::C_RQChargerAdDialog(C_RQPCIADCHA& ad, HWND parent) : C_RQBatteryAdDialog(ad, parent) {
  // Set after the battery constructor has run, so the charger's prompt replaces IDS_BATTERY_6V in
  // a one-point library, and the reading at the start applies with either trait value.
  m_bReadAtStart = 1;
  m_nReadConfirmPrompt = IDS_CHARGER_6V;
}

BOOL C_RQChargerAdDialog::OnInitDialog() {
  if (rpab34en::kTraits.battery_two_points) UseFixedFont(IDC_AD_TEXT);
  // Calls the calibration base directly, passing over the battery's two-point start.
  return C_CoreAdCalibrationDialog::OnInitDialog();
}

// One plain reading, whatever battery_two_points says; inheriting the battery's version would ask
// for 6 V and 8.4 V.
void C_RQChargerAdDialog::ReadFromPhone() { C_CorePciBaseDialog::ReadFromPhone(); }

void C_RQChargerAdDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // The battery's exchange is skipped too, since with two points it would also require the second
  // value, which the charger does not show.
  C_CoreAdCalibrationDialog::DoDataExchange(dx);
  if (dx.Saving()) return;
  const bool measured = LastReadOk() && m_ad.m_pnFirstPoint;
  SetDlgItemText(hwnd_, IDC_AD_TEXT,
                 rpab34en::charger_ad_text(measured, measured ? *m_ad.m_pnFirstPoint : 0).c_str());
}
