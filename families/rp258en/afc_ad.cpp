// AFC tuning and the A/D calibrations: one measurement each, shown as a
// text; OK stores it.
#include "app.h"
#include "dialogs.h"
#include "lines.h"
#include "resource.h"

#include <uicore/ini_file.h>

#include <cstdio>

namespace {

constexpr int kAfcText = 1009;
constexpr int kAdText = 1012;
constexpr WORD kGsm = 1;
constexpr WORD kWrongResponse = 103;  // the signal processor could not measure
// The generator feeds the phone this far above the channel's RX frequency (MHz).
constexpr double kGeneratorOffset = 0.06771;

}  // namespace

C_WAfcDialog::C_WAfcDialog(C_WPCIAFC& afc, C_WPCIRF& rf, HWND parent)
    : C_CoreAfcDialog(uicore::wrap(afc), parent), m_afc(afc), m_rf(rf) {
  m_bLocalModeNeeded = 1;
  m_bModifiedAfterRead = 1;
  m_bReadAtStart = 1;
}

BOOL C_WAfcDialog::SetTuneOn() {
  C_CoreUiDllApp* app = GetUiApp();
  C_270PCIMAIN& main = rp258en::app().Main();
  const std::string section = std::string(main.GETPHONETYPESTRING()) + "LEVELS";
  const float level = C_COREINIFILE(app->ProfileName().c_str())
                          .GETPROFILEFLOAT(section.c_str(), "AFCLevel", main.GETCELLULARTYPE() == kGsm ? -57.0f : -47.0f);
  const double frequency = m_rf.GETRXFREQUENCY(m_rf.GETCONTMODECHANNEL()) + kGeneratorOffset;
  char text[160];
  std::snprintf(text, sizeof text, app->LoadText(IDS_SET_GENERATOR).c_str(), frequency, static_cast<double>(level));
  if (app->ShowMessageBox(text, GetTitle().c_str(), MB_OKCANCEL, IDS_SET_GENERATOR) != IDOK) return FALSE;
  app->SetStatusMessage(GetTitle(), "Setting continuous mode channel...");
  const BOOL ok = m_rf.SETCONTMODECHANNELTOPHONE();
  app->SetStatusMessage("", "");
  if (!ok) {
    app->PromptError(IDS_SET_MODE_FAILED, GetTitle(), m_rf.GETSTATUSINDEX());
    return FALSE;
  }
  return TRUE;
}

BOOL C_WAfcDialog::CheckPciError(UINT prompt_id) {
  if (m_afc.GETSTATUS() != kWrongResponse) return C_CoreAfcDialog::CheckPciError(prompt_id);
  GetUiApp()->PromptError(IDS_DSP_NOT_MEASURED, GetTitle(), IDS_NO_GENERATOR);
  return TRUE;
}

void C_WAfcDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreAfcDialog::DoDataExchange(dx);
  if (dx.Saving()) return;
  rp258en::AfcResult r{LastReadOk() != 0, {}, {}, 0, 0};
  if (r.ok) {
    for (int i = 0; i < 3; ++i) {
      r.working[i] = m_afc.WORKINGVALUES()[i];
      r.error[i] = m_afc.COEFFICIENTS()[i];
    }
    r.afc = static_cast<short>(*m_afc.AFCVALUE());
    r.temperature = *m_afc.TEMPERATURE();
  }
  SetDlgItemText(hwnd_, kAfcText, rp258en::afc_text(r).c_str());
}

C_WBatteryAdDialog::C_WBatteryAdDialog(C_WPCIADBAT& ad, HWND parent)
    : C_CoreAdCalibrationDialog(uicore::wrap(ad), parent), m_ad(ad) {
  m_nReadConfirmPrompt = IDS_CONNECT_BATTERY;
  m_bCloseOnStartFailure = 1;
  m_bLocalModeNeeded = 1;
  m_bModifiedAfterRead = 1;
  m_bReadAtStart = 1;
}

void C_WBatteryAdDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreAdCalibrationDialog::DoDataExchange(dx);
  if (!dx.Saving()) SetDlgItemText(hwnd_, kAdText, rp258en::ad_text(LastReadOk() != 0, *m_ad.ADWORD()).c_str());
}

C_WChargerAdDialog::C_WChargerAdDialog(C_WPCIADCHA& ad, HWND parent) : C_WBatteryAdDialog(ad, parent) {
  m_nReadConfirmPrompt = IDS_CONNECT_CHARGER;
}
