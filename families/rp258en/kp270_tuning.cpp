// TX power tuning, RSSI calibration and the AFC diagram of the KP270
// phones, on the tuning engine of the main object.
#include "app.h"
#include "kp270_dialogs.h"
#include "kp270_lists.h"
#include "kp270_texts.h"
#include "resource.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/window.h>

#include <cstdio>

namespace {

constexpr UINT kTxPowerTemplate = 118;
constexpr UINT kRssiTemplate = 401;
constexpr int kList = 1058, kHeader = 1034, kRssiOffset = 1035, kAfcText = 1009;
constexpr UINT kStrRssiChannelRange = 13263;
constexpr UINT kStrRssiGenerator = 13278;
// The DSP could not measure: on these phones no generator feeds them.
constexpr WORD kStatusWrongResponse = 103;
// A cancelled generator prompt ends the RSSI calibration with this code.
constexpr int kGeneratorCancelled = 3;

// The generator prompt's text: a format of the library's string table with
// the frequency and the level.
std::string generator_text(UINT id, double frequency, double level) {
  char text[256];
  std::snprintf(text, sizeof text, GetUiApp()->LoadText(id).c_str(), frequency, level);
  return text;
}

// Asks for the RF generator on the RF object's continuous-mode channel at
// the VARDO.INI level `key` of the phone type; true on OK.
bool ask_generator(C_CoreDialog& d, C_270PCIRF& rf, UINT text_id, const char* key,
                   rp258en::kp270::Generator use) {
  C_270PCIMAIN& main = rp258en::app().Main();
  const std::string section = std::string(main.GETPHONETYPESTRING()) + "LEVELS";
  C_COREINIFILE vardo(GetUiApp()->ProfileName().c_str());
  const double def = rp258en::kp270::default_generator_level(use, main.GETCELLULARTYPE() == 1);
  const double level = vardo.GETPROFILEFLOAT(section.c_str(), key, static_cast<float>(def));
  const double freq = rp258en::kp270::generator_frequency(rf.GETRXFREQUENCY(rf.GETCONTMODECHANNEL()));
  const std::string text = generator_text(text_id, freq, level);
  return GetUiApp()->ShowMessageBox(text.c_str(), d.GetTitle().c_str(), MB_OKCANCEL, text_id) == IDOK;
}

// The RF object's continuous-mode channel to the phone, with its status text.
BOOL set_continuous_channel(C_CoreDialog& d, C_270PCIRF& rf) {
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(d.GetTitle(), "Setting continuous mode channel...");
  const BOOL ok = rf.SETCONTMODECHANNELTOPHONE();
  app->SetStatusMessage("", "");
  if (!ok) app->PromptError(IDS_SET_MODE_FAILED, d.GetTitle(), rf.GETSTATUSINDEX());
  return ok;
}

}  // namespace

// ---- TX power tuning ----

C_270TxPowerTuningDialog::C_270TxPowerTuningDialog(C_270PCITXPOW& tx, C_270PCIRF& rf, const float* table, HWND parent)
    : C_CoreTxPowerTuningDialog(kTxPowerTemplate, uicore::wrap(tx), parent), m_tx(tx), m_rf(rf), m_pfTable(table) {
  m_bLocalModeNeeded = 1;
  // A new selection tunes that level with no step.
  OnNotify(kList, LBN_SELCHANGE, [this] {
    m_nSelection = static_cast<int>(SendDlgItemMessage(kList, LB_GETCURSEL));
    m_nDirection = 0;
    ChangeTune();
  });
}

std::string C_270TxPowerTuningDialog::FormatLine(WORD level) {
  return rp258en::kp270::tx_power_line_of(m_rf, m_tx, m_pfTable, level);
}

void C_270TxPowerTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    m_nSelection = m_rf.GETTXPOWERLEVELINDEX();
    HWND list = GetDlgItem(kList);
    if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
      // Only the tuned level's coefficient changed.
      const std::string line = FormatLine(m_rf.GETTXPOWERLEVEL());
      SendMessage(list, LB_DELETESTRING, m_nSelection, 0);
      SendMessage(list, LB_INSERTSTRING, m_nSelection, reinterpret_cast<LPARAM>(line.c_str()));
    } else {
      for (const std::string& line : rp258en::kp270::tx_power_lines(m_rf, m_tx, m_pfTable))
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    SetFocus(list);
    if (C_CoreUiDllWin* window = GetUiWnd()) window->RefreshQuickInfo();
  }
  C_CoreTxPowerTuningDialog::DoDataExchange(dx);
}

BOOL C_270TxPowerTuningDialog::SetTuneOn() {
  C_CoreStartTuningDialog choice(hwnd_);
  choice.SetHeader("&Start TX Power Tuning With:");
  choice.AddChoice("Current Values in PC Memory");
  choice.AddChoice("EEPROM Values");
  if (choice.DoModal() != IDOK || choice.Selected() < 0) return FALSE;
  m_tx.SETTUNESTART(static_cast<WORD>(choice.Selected() + 1));
  // Tuning starts on the level Quick Testing or local mode left.
  m_nSelection = m_rf.GETTXPOWERLEVELINDEX();
  m_nDirection = 0;
  if (!ChangeTune()) return FALSE;
  SetModified(FALSE);
  const BOOL ok = C_CorePciBaseDialog::SetTuneOn();
  SendDlgItemMessage(kList, LB_RESETCONTENT);
  UpdateData(false);
  return ok;
}

BOOL C_270TxPowerTuningDialog::ChangeTune() {
  m_tx.m_nSelectedIndex = m_rf.CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nSelection));
  m_tx.m_nSteps = m_nDirection;
  if (!C_CorePciBaseDialog::ChangeTune()) return FALSE;
  // A changed coefficient is what OK stores; a new selection alone is not.
  if (m_nDirection != 0) SetModified(1);
  return m_rf.SETDATATOPHONE();
}

BOOL C_270TxPowerTuningDialog::Calculate() {
  GetUiApp()->SetStatusMessage(GetTitle(), "Calculating...");
  const BOOL ok = m_tx.CALCULATE();
  GetUiApp()->SetStatusMessage("", "");
  return ok;
}

// ---- RSSI calibration ----

C_270RssiCalibrationDialog::C_270RssiCalibrationDialog(C_270PCIRSSI& rssi, C_270PCIRF& rf, const C_270PCI& engine,
                                                       HWND parent)
    : C_CoreRssiCalibrationDialog(kRssiTemplate, uicore::wrap(rssi), parent), m_rssi(rssi), m_rf(rf),
      m_engine(engine) {
  m_bLocalModeNeeded = 1;
  m_bModifiedAfterRead = 1;
}

void C_270RssiCalibrationDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreRssiCalibrationDialog::DoDataExchange(dx);
  m_hHeader = dx.Control(kHeader);
  m_hList = dx.Control(kList);
  SetWindowText(m_hHeader, "      AGC        Compensation Term");
  if (dx.Saving() || !m_bLastReadOk) return;
  const std::string offset = rp258en::kp270::rssi_offset_text(m_rssi.CONVERTOFFSETTODB(m_engine.m_fRssiOffset));
  SetDlgItemText(hwnd_, kRssiOffset, offset.c_str());
  std::array<float, rp258en::kp270::kRssiTerms> terms{};
  for (std::size_t n = 0; n < terms.size(); ++n) terms[n] = m_rssi.CONVERTCORRECTIONTODB(m_engine.m_afRssiTerm[n]);
  SendMessage(m_hList, LB_RESETCONTENT, 0, 0);
  for (const std::string& line :
       rp258en::kp270::rssi_compensation_lines(m_rssi.CONVERTCORRECTIONTODB(m_rssi.GETNIFGAINCORRECTION()), terms))
    SendMessage(m_hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

BOOL C_270RssiCalibrationDialog::SetTuneOn() {
  const WORD channel = m_rf.GETCONTMODECHANNEL();
  if (channel < m_rssi.GETRSSILOWCHANNEL() || channel > m_rssi.GETRSSIHIGHCHANNEL()) {
    GetUiApp()->PromptError(uicore::kStrTuneFailed, GetTitle(), kStrRssiChannelRange);
    return FALSE;
  }
  if (!C_CorePciBaseDialog::SetTuneOn()) return FALSE;
  return set_continuous_channel(*this, m_rf);
}

void C_270RssiCalibrationDialog::ReadFromPhone() {
  // One generator level; the phone measures its compensation against it.
  if (ask_generator(*this, m_rf, kStrRssiGenerator, "RSSILevel", rp258en::kp270::Generator::kRssi)) {
    C_CorePciBaseDialog::ReadFromPhone();
    return;
  }
  m_bLastReadOk = 0;
  SetModified(FALSE);
  EndDialog(kGeneratorCancelled);
}

// ---- AFC diagram ----

C_270AfcDialog::C_270AfcDialog(C_270PCIAFC& afc, C_270PCIRF& rf, const C_270PCI& engine, HWND parent)
    : C_CoreAfcDialog(uicore::wrap(afc), parent), m_rf(rf), m_engine(engine) {
  m_bReadAtStart = 1;
  m_bLocalModeNeeded = 1;
  m_bModifiedAfterRead = 1;
}

void C_270AfcDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreAfcDialog::DoDataExchange(dx);
  m_hText = dx.Control(kAfcText);
  if (dx.Saving()) return;
  std::optional<std::array<float, 3>> errors;
  if (m_bLastReadOk) errors = {m_engine.m_afFrequencyError[0], m_engine.m_afFrequencyError[1],
                               m_engine.m_afFrequencyError[2]};
  SetWindowText(m_hText, rp258en::kp270::afc_diagram_text(errors).c_str());
}

BOOL C_270AfcDialog::CheckPciError(UINT prompt_id) {
  if (Control().Status() != kStatusWrongResponse) return C_CoreAfcDialog::CheckPciError(prompt_id);
  GetUiApp()->PromptError(IDS_DSP_NOT_MEASURED, GetTitle(), IDS_NO_GENERATOR);
  return TRUE;
}

BOOL C_270AfcDialog::SetTuneOn() {
  // The measurement itself starts the tuning: the control object's own
  // tuning start is not called.
  if (!ask_generator(*this, m_rf, IDS_SET_GENERATOR, "AFCLevel", rp258en::kp270::Generator::kAfc)) return FALSE;
  return set_continuous_channel(*this, m_rf);
}
