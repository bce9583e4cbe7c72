// TX power tuning, RSSI calibration and the AFC diagram of the KP270
// phones, on the tuning engine of the main object.
#include "app.h"
#include "generator.h"
#include "kp270_dialogs.h"
#include "kp270_lists.h"
#include "kp270_texts.h"
#include "tuning_ids.h"

#include <uicore/ids.h>

#include <plat/window.h>

namespace {

constexpr UINT kStrRssiGenerator = 13278;
// A cancelled generator prompt ends the RSSI calibration with this code.
constexpr int kGeneratorCancelled = 3;

}  // namespace

// ---- TX power tuning ----

C_270TxPowerTuningDialog::C_270TxPowerTuningDialog(C_270PCITXPOW& tx, C_270PCIRF& rf, HWND parent)
    : C_WTxPowerTuningDialog(tx, rf, parent), m_tx(tx), m_rf(rf), m_pfTable(rp258en::engine()->m_afTxPower) {
  // No base level of its own: tuning starts where Quick Testing or local
  // mode left the RF object.
  m_bStartOnBase = false;
}

std::string C_270TxPowerTuningDialog::FormatLine(WORD level) {
  return rp258en::kp270::tx_power_line_of(m_rf, m_tx, m_pfTable, level);
}

BOOL C_270TxPowerTuningDialog::CalculateTable() { return m_tx.CALCULATE(); }

// ---- RSSI calibration ----

C_270RssiCalibrationDialog::C_270RssiCalibrationDialog(C_270PCIRSSI& rssi, C_270PCIRF& rf, HWND parent)
    : C_CoreRssiCalibrationDialog(IDD_KP270_RSSI, uicore::wrap(rssi), parent), m_rssi(rssi), m_rf(rf),
      m_engine(*rp258en::engine()) {
  m_bLocalModeNeeded = 1;
  m_bModifiedAfterRead = 1;
}

void C_270RssiCalibrationDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreRssiCalibrationDialog::DoDataExchange(dx);
  m_hHeader = dx.Control(IDC_RSSI_HEADER);
  m_hList = dx.Control(IDC_RSSI_LIST);
  SetWindowText(m_hHeader, "      AGC        Compensation Term");
  if (dx.Saving() || !m_bLastReadOk) return;
  const std::string offset = rp258en::kp270::rssi_offset_text(m_rssi.CONVERTOFFSETTODB(m_engine.m_fRssiOffset));
  SetDlgItemText(hwnd_, IDC_KP270_RSSI_OFFSET, offset.c_str());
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
    GetUiApp()->PromptError(uicore::kStrTuneFailed, GetTitle(), IDS_RSSI_CHANNEL_RANGE);
    return FALSE;
  }
  if (!C_CorePciBaseDialog::SetTuneOn()) return FALSE;
  return rp258en::set_continuous_channel(*this, m_rf);
}

void C_270RssiCalibrationDialog::ReadFromPhone() {
  // One generator level; the phone measures its compensation against it.
  if (rp258en::ask_generator(*this, m_rf, kStrRssiGenerator, "RSSILevel", rp258en::kp270::Generator::kRssi)) {
    C_CorePciBaseDialog::ReadFromPhone();
    return;
  }
  m_bLastReadOk = 0;
  SetModified(FALSE);
  EndDialog(kGeneratorCancelled);
}

// ---- AFC diagram ----

C_270AfcDialog::C_270AfcDialog(C_270PCIAFC& afc, C_270PCIRF& rf, HWND parent)
    : GeneratorAfcDialog(uicore::wrap(afc), rf, parent), m_engine(*rp258en::engine()) {}

void C_270AfcDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreAfcDialog::DoDataExchange(dx);
  m_hText = dx.Control(IDC_AFC_TEXT);
  if (dx.Saving()) return;
  std::optional<std::array<float, 3>> errors;
  if (m_bLastReadOk) errors = {m_engine.m_afFrequencyError[0], m_engine.m_afFrequencyError[1],
                               m_engine.m_afFrequencyError[2]};
  SetWindowText(m_hText, rp258en::kp270::afc_diagram_text(errors).c_str());
}
