// AFC tuning and the A/D calibrations: one measurement each, shown as a
// text; OK stores it.
#include "app.h"
#include "dialogs.h"
#include "generator.h"
#include "lines.h"
#include "resource.h"
#include "tuning_ids.h"

#include <fncore/core.h>

// Runs the AFC tuning and the battery and charger A/D calibrations as dialogs over the common
// framework. The constructors set the framework's flags and prompts, and each DoDataExchange turns
// the last reading into text when data goes to the window. AFC asks for the generator before it
// sets a continuous channel, and gives a wrong response its own message.
rp258en::GeneratorAfcDialog::GeneratorAfcDialog(std::unique_ptr<uicore::PciObject> control, C_WPCIRF& rf,
                                                HWND parent)
    : C_CoreAfcDialog(std::move(control), parent), m_rf(rf) {
  m_bLocalModeNeeded = 1;
  m_bModifiedAfterRead = 1;
  m_bReadAtStart = 1;
}

BOOL rp258en::GeneratorAfcDialog::SetTuneOn() {
  // The measurement itself starts the tuning: the control object's own
  // tuning start is not called.
  if (!ask_generator(*this, m_rf, IDS_SET_GENERATOR, "AFCLevel", kp270::Generator::kAfc)) return FALSE;
  // Reached only after the generator question is accepted; a refusal returns FALSE first.
  return set_continuous_channel(*this, m_rf);
}

BOOL rp258en::GeneratorAfcDialog::CheckPciError(UINT prompt_id) {
  // A wrong answer: the signal processor could not measure.
  if (Control().Status() != fncore::pci::kWrongResponse) return C_CoreAfcDialog::CheckPciError(prompt_id);
  GetUiApp()->PromptError(IDS_DSP_NOT_MEASURED, GetTitle(), IDS_NO_GENERATOR);
  // Returns without calling the base, so the base handles every status except this one.
  return TRUE;
}

C_WAfcDialog::C_WAfcDialog(C_WPCIAFC& afc, C_WPCIRF& rf, HWND parent)
    : GeneratorAfcDialog(uicore::wrap(afc), rf, parent), m_afc(afc) {}

void C_WAfcDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreAfcDialog::DoDataExchange(dx);
  if (dx.Saving()) return;
  // After a failed reading the values stay zero and ok is false, so no old results reach the text.
  rp258en::AfcResult r{LastReadOk() != 0, {}, {}, 0, 0};
  if (r.ok) {
    for (int i = 0; i < 3; ++i) {
      r.working[i] = m_afc.WORKINGVALUES()[i];
      r.error[i] = m_afc.COEFFICIENTS()[i];
    }
    // The cast makes the value signed: 0xFFFF becomes -1.
    r.afc = static_cast<short>(*m_afc.AFCVALUE());
    r.temperature = *m_afc.TEMPERATURE();
  }
  SetDlgItemText(hwnd_, IDC_AFC_TEXT, rp258en::afc_text(r).c_str());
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
  if (!dx.Saving()) SetDlgItemText(hwnd_, IDC_AD_TEXT, rp258en::ad_text(LastReadOk() != 0, *m_ad.ADWORD()).c_str());
}

C_WChargerAdDialog::C_WChargerAdDialog(C_WPCIADCHA& ad, HWND parent) : C_WBatteryAdDialog(ad, parent) {
  // Runs after the battery constructor, so it replaces that prompt and keeps the other flags.
  m_nReadConfirmPrompt = IDS_CONNECT_CHARGER;
}
