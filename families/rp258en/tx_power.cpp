// TX power tuning: one line per level with its coefficient; the phone
// transmits on the selected level while its coefficient is stepped.
#include "app.h"
#include "dialogs.h"
#include "lines.h"
#include "resource.h"
#include "tuning_ids.h"

namespace {

constexpr WORD kTableEntries = 18;  // levels 0 to 15, the base, the test level

}  // namespace

C_WTxPowerTuningDialog::C_WTxPowerTuningDialog(C_WPCITXPOW& tx, C_WPCIRF& rf, HWND parent)
    : C_CoreTxPowerTuningDialog(IDD_TX_POWER, uicore::wrap(tx), parent), m_tx(tx), m_rf(rf) {
  m_bLocalModeNeeded = 1;
  // Every selection tunes the level selected, with no step.
  OnNotify(IDC_TX_POWER_LIST, LBN_SELCHANGE, [this] { OnLevelSelected(); });
}

std::string C_WTxPowerTuningDialog::FormatLine(WORD level) {
  const float* table = m_tx.TXPOWERTABLE();
  const float coefficient = table && level < kTableEntries ? table[level] : 0.0f;
  return rp258en::tx_power_line(level, m_rf.GETTXPOWERLEVELBASE(), m_rf.GETTXPOWERLEVELTEST(), coefficient);
}

void C_WTxPowerTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    m_nSelection = m_rf.GETTXPOWERLEVELINDEX();
    HWND list = GetDlgItem(IDC_TX_POWER_LIST);
    if (SendMessage(list, LB_GETCOUNT, 0, 0) == 0) {
      for (WORD i = 0; i < m_rf.GETTXPOWERLEVELCOUNT(); ++i) {
        const std::string line = FormatLine(m_rf.CONVERTINDEXTOTXPOWERLEVEL(i));
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
    } else {
      // Only the selected level's coefficient changed: its line is replaced.
      const std::string line = FormatLine(m_rf.GETTXPOWERLEVEL());
      SendMessage(list, LB_DELETESTRING, m_nSelection, 0);
      SendMessage(list, LB_INSERTSTRING, m_nSelection, reinterpret_cast<LPARAM>(line.c_str()));
    }
    SetFocus(list);
    if (rp258en::window()) rp258en::window()->RefreshQuickInfo();
  }
  C_CoreTxPowerTuningDialog::DoDataExchange(dx);
}

BOOL C_WTxPowerTuningDialog::SetTuneOn() {
  C_CoreStartTuningDialog choice(hwnd_);
  choice.SetHeader("&Start TX Power Tuning With:");
  // The list is sorted: "Current Values in PC Memory" comes first.
  for (const char* text : {"Current Values in PC Memory", "EEPROM Values"}) choice.AddChoice(text);
  if (choice.DoModal() != IDOK || choice.Selected() < 0) return FALSE;
  m_tx.SETTUNESTART(static_cast<WORD>(choice.Selected() + 1));
  if (m_bStartOnBase) m_rf.SETTXPOWERLEVEL(m_rf.GETTXPOWERLEVELBASE());
  m_nSelection = m_rf.GETTXPOWERLEVELINDEX();
  m_nDirection = 0;
  if (!ChangeTune()) return FALSE;
  SetModified(FALSE);
  const BOOL ok = C_CorePciBaseDialog::SetTuneOn();
  SendDlgItemMessage(IDC_TX_POWER_LIST, LB_RESETCONTENT);
  UpdateData(false);
  return ok;
}

BOOL C_WTxPowerTuningDialog::ChangeTune() {
  const WORD level = m_rf.CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nSelection < 0 ? 0 : m_nSelection));
  m_tx.m_nSelectedIndex = level;
  m_tx.m_nSteps = m_nDirection;
  if (!C_CorePciBaseDialog::ChangeTune()) return FALSE;
  // A changed coefficient is a table not yet stored: OK now writes it (the
  // start sequence clears the flag again after its own first change).
  SetModified(TRUE);
  // The phone transmits with the RF object's settings on the level tuned.
  return m_rf.SETDATATOPHONE();
}

void C_WTxPowerTuningDialog::OnLevelSelected() {
  m_nSelection = static_cast<int>(SendDlgItemMessage(IDC_TX_POWER_LIST, LB_GETCURSEL));
  m_nDirection = 0;
  ChangeTune();
}

BOOL C_WTxPowerTuningDialog::Calculate() {
  GetUiApp()->SetStatusMessage(GetTitle(), "Calculating...");
  const BOOL ok = CalculateTable();
  GetUiApp()->SetStatusMessage("", "");
  if (ok) SetModified(TRUE);  // the calculated levels are to be stored as well
  return ok;
}

BOOL C_WTxPowerTuningDialog::CalculateTable() { return m_tx.CALCULATE(); }
