// TX power tuning: one line per level with its coefficient and, for the
// levels tuned directly, the power to measure.
#include "app.h"
#include "dialogs.h"
#include "resource.h"

namespace {

// The coefficient table: levels 0 to 19, the base (20) and the test level
// (21), whose values follow the levels' in the phone data.
constexpr WORD kCoefficients = 22;

}  // namespace

C_RQTxPowerTuningDialog::C_RQTxPowerTuningDialog(C_RQPCITXPOW& tx, HWND parent)
    : C_CoreTxPowerTuningDialog(IDD_TX_POWER, uicore::wrap(tx), parent), m_tx(tx) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
}

BOOL C_RQTxPowerTuningDialog::OnInitDialog() {
  // The heading in the list's font.
  UseFixedFont(IDC_TX_HEADER);
  return C_CoreTxPowerTuningDialog::OnInitDialog();
}

std::string C_RQTxPowerTuningDialog::GetLevelLine(WORD level) {
  C_RQPCIRF* rf = rpab34en::window() ? rpab34en::window()->Rf() : nullptr;
  if (!rf) return "";
  const rpab34en::TxLineContext c{rf->GETTXPOWERLEVELBASE(), rf->GETTXPOWERLEVELTEST(), rpab34en::project(),
                                  rpab34en::revision(), rpab34en::gsm()};
  const float coefficient = m_tx.m_pfTxPower && level < kCoefficients ? m_tx.m_pfTxPower[level] : 0.0f;
  return rpab34en::tx_power_line(rpab34en::kTraits, c, level, coefficient, m_tx.ISLEVELADJUSTABLE(level));
}

void C_RQTxPowerTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_RQPCIRF* rf = rpab34en::window() ? rpab34en::window()->Rf() : nullptr;
  if (!dx.Saving() && rf) {
    // The test level is never the RF object's level: its line stays
    // selected while it is tuned.
    const bool on_test = m_nSelection >= 0 && SendDlgItemMessage(IDC_TX_LIST, LB_GETCOUNT) > 0 &&
                         rf->CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nSelection)) == rf->GETTXPOWERLEVELTEST();
    if (!on_test) m_nSelection = rf->GETTXPOWERLEVELINDEX();
    HWND list = GetDlgItem(IDC_TX_LIST);
    if (SendMessage(list, LB_GETCOUNT, 0, 0) == 0) {
      for (WORD i = 0; i < rf->GETTXPOWERLEVELCOUNT(); ++i) {
        const std::string line = GetLevelLine(rf->CONVERTINDEXTOTXPOWERLEVEL(i));
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
    } else if (m_nSelection >= 0) {
      // Only the selected level's coefficient changed: its line is replaced.
      const std::string line = GetLevelLine(rf->CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nSelection)));
      SendMessage(list, LB_DELETESTRING, m_nSelection, 0);
      SendMessage(list, LB_INSERTSTRING, m_nSelection, reinterpret_cast<LPARAM>(line.c_str()));
    }
    SetFocus(list);
    if (rpab34en::window()) rpab34en::window()->RefreshQuickInfo();
  }
  // The heading before the base exchange, which puts the list's columns
  // under its words.
  if (const char* header = rpab34en::tx_power_header(rpab34en::kTraits)) SetDlgItemText(hwnd_, IDC_TX_HEADER, header);
  C_CoreTxPowerTuningDialog::DoDataExchange(dx);
}

BOOL C_RQTxPowerTuningDialog::SetTuneOn() {
  C_CoreStartTuningDialog choice(hwnd_);
  choice.SetHeader("&Start TX Power Tuning With:");
  for (const char* text : {"Current Values in PC Memory", "EEPROM Values", "Factory Default Values"}) {
    choice.AddChoice(text);
  }
  if (choice.DoModal() != IDOK || choice.Selected() < 0) return FALSE;
  m_tx.SETTUNESTART(static_cast<WORD>(choice.Selected() + 1));
  if (rpab34en::kTraits.tx_power_targets && rpab34en::revision() == 1) GetUiApp()->PromptYesNo(IDS_CONNECT_EXTERNAL_SUPPLY, GetTitle());
  const BOOL ok = C_CorePciBaseDialog::SetTuneOn();
  SendDlgItemMessage(IDC_TX_LIST, LB_RESETCONTENT);
  UpdateData(false);
  return ok;
}

BOOL C_RQTxPowerTuningDialog::ChangeTune() {
  C_RQPCIRF* rf = rpab34en::window() ? rpab34en::window()->Rf() : nullptr;
  if (rf && m_nSelection >= 0) {
    // The change makes the level current in the phone data (the test level
    // excepted, which the phone is never set to).
    m_tx.m_nIndex = rf->CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nSelection));
  }
  m_tx.m_nSteps = m_nDirection;
  const BOOL ok = C_CorePciBaseDialog::ChangeTune();
  // A step changed the table: OK now writes it.
  if (ok && m_nDirection != 0) SetModified(1);
  return ok;
}

BOOL C_RQTxPowerTuningDialog::Calculate() {
  GetUiApp()->SetStatusMessage(GetTitle(), "Calculating...");
  const BOOL ok = m_tx.CALCULATE();
  GetUiApp()->SetStatusMessage("", "");
  return ok;
}
