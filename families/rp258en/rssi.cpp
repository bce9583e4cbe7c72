// RSSI calibration: the RF generator at a low and a high reference level,
// the phone measuring each; the table calculated from them is listed as
// AGC steps with their DAC values and voltages, and OK stores it.
#include "app.h"
#include "generator.h"
#include "tuning_dialogs.h"
#include "tuning_ids.h"
#include "tuning_lines.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

namespace {

// The number of entries listed; no length comes with the table pointer, so the table must hold at
// least this many words.
constexpr int kTableEntries = 20;

}  // namespace

C_WRssiCalibrationDialog::C_WRssiCalibrationDialog(C_WPCIRSSI& rssi, C_WPCIRF& rf, HWND parent)
    : C_CoreRssiCalibrationDialog(IDD_RSSI, uicore::wrap(rssi), parent), m_rssi(rssi), m_rf(rf) {
  m_bLocalModeNeeded = 1;
  // A new table is what OK stores.
  m_bModifiedAfterRead = 1;
}

void C_WRssiCalibrationDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreRssiCalibrationDialog::DoDataExchange(dx);
  SetWindowText(dx.Control(IDC_RSSI_HEADER), rp258en::kRssiHeader);
  const WORD* table = m_rssi.RSSIWORDS();
  // The list is refilled only on loading, after a good read and with a table present; otherwise
  // its old lines stay.
  if (dx.Saving() || !LastReadOk() || !table) return;
  HWND list = dx.Control(IDC_RSSI_LIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < kTableEntries; ++i) {
    const std::string line = rp258en::rssi_line(i, static_cast<short>(table[i]));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

BOOL C_WRssiCalibrationDialog::SetTuneOn() {
  C_CoreUiDllApp* app = GetUiApp();
  const WORD channel = m_rf.GETCONTMODECHANNEL();
  // Both limits are themselves allowed channels. The check comes before the base turns tuning on,
  // so a refused channel never starts it.
  if (channel < m_rssi.GETRSSILOWCHANNEL() || channel > m_rssi.GETRSSIHIGHCHANNEL()) {
    app->PromptError(uicore::kStrTuneFailed, GetTitle(), IDS_RSSI_CHANNEL_RANGE);
    return FALSE;
  }
  if (!C_CorePciBaseDialog::SetTuneOn()) return FALSE;
  return rp258en::set_continuous_channel(*this, m_rf);
}

// Does one reference step: the same level goes into the generator prompt and to the phone through
// `set`, so the two cannot differ. False means that the prompt did not go through or that the
// phone call failed; only the failed call shows `failed_id`.
bool C_WRssiCalibrationDialog::Reference(rp258en::RssiPrompt prompt, double frequency, float level,
                                         const char* action, BOOL (C_WPCIRSSI::*set)(float), UINT failed_id) {
  if (!rp258en::show_generator_prompt(*this, prompt.text_id, prompt.help_id, frequency, level)) return false;
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(GetTitle(), action);
  const BOOL ok = (m_rssi.*set)(level);
  app->SetStatusMessage("", "");
  if (!ok) app->PromptError(failed_id, GetTitle(), m_rssi.GETSTATUSINDEX());
  return ok;
}

void C_WRssiCalibrationDialog::ReadFromPhone() {
  C_270PCIMAIN& main = rp258en::app().Main();
  // The status test further down judges this call, so no other call on m_rssi may come between.
  const bool new_dsp = m_rssi.USENEWLEVELS() != 0;
  const rp258en::RssiLevels defaults = rp258en::rssi_levels(main.GETPHONETYPESTRING(), main.GETCELLULARTYPE(), new_dsp);
  C_COREINIFILE vardo(GetUiApp()->ProfileName().c_str());
  const float low = vardo.GETPROFILEFLOAT(defaults.section.c_str(), "RSSILow", defaults.low);
  const float high = vardo.GETPROFILEFLOAT(defaults.section.c_str(), "RSSIHigh", defaults.high);
  const double frequency = rp258en::kp270::generator_frequency(m_rf.GETRXFREQUENCY(m_rf.GETCONTMODECHANNEL()));
  // A failed look at the signal processor's version counts as cancelled.
  const bool measured =
      m_rssi.GETSTATUS() == 0 &&
      Reference(rp258en::rssi_prompt(false, new_dsp), frequency, low,
                "Setting RSSI low ref...", &C_WPCIRSSI::SETLOWREFTOPHONE, IDS_RSSI_LOW_FAILED) &&
      Reference(rp258en::rssi_prompt(true, new_dsp), frequency, high,
                "Setting RSSI high ref...", &C_WPCIRSSI::SETHIGHREFTOPHONE, IDS_RSSI_HIGH_FAILED);
  // True only with both references set, low before high; the && chain stops at the first step that
  // fails, so the table is not read after half a measurement.
  if (measured) {
    C_CorePciBaseDialog::ReadFromPhone();
    return;
  }
  // Clearing the flag keeps DoDataExchange from listing a table that was not measured.
  m_bLastReadOk = 0;
  SetModified(FALSE);
  EndDialog(kRssiCancelled);
}
