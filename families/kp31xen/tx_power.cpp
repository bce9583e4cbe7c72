#include "tx_power.h"

#include "tuning_common.h"
#include "tuning_ids.h"

#include <plat/window.h>

#include <cstdlib>

namespace {

constexpr const char* kSection = "TXPOW";
constexpr const char* kKey = "BaseOffset";

}  // namespace

C_TxPowerTuningDialog::C_TxPowerTuningDialog(C_31XPCITXPOW& power, HWND parent)
    : C_CoreTxPowerTuningDialog(IDD_TX_POWER, uicore::wrap(power), parent), m_power(power) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
}

BOOL C_TxPowerTuningDialog::OnInitDialog() {
  SendDlgItemMessage(IDC_TXP_BASE_OFFSET, EM_LIMITTEXT, 2, 0);
  const BOOL result = C_CoreTxPowerTuningDialog::OnInitDialog();
  m_power.SETBASEOFFSET(kp31xen::vardo_ini().GETPROFILEINT(kp31xen::phone_section(kSection).c_str(), kKey, 0));
  return result;
}

std::string C_TxPowerTuningDialog::FormatLine(WORD level) {
  C_31XPCIRF* rf = kp31xen::window() ? kp31xen::window()->Rf() : nullptr;
  const double value = m_power.m_pfLevelValues ? m_power.m_pfLevelValues[level] : 0.0;
  // One column of coefficients at the list's TAB stop, whatever the level.
  if (rf && level == rf->GETTXPOWERLEVELBASE()) return kp31xen::text_f("BASE\t%.3f", value);
  if (rf && level == rf->GETTXPOWERLEVELTEST()) return kp31xen::text_f("TEST\t%.3f", value);
  return kp31xen::text_f("%2d\t%.3f", level, value);
}

void C_TxPowerTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_31XPCIRF* rf = kp31xen::window() ? kp31xen::window()->Rf() : nullptr;
  if (!dx.Saving() && rf) {
    HWND list = GetDlgItem(IDC_LEVEL_LIST);
    const WORD level = rf->GETTXPOWERLEVEL();
    m_nSelection = rf->GETTXPOWERLEVELINDEX(level);
    if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
      const std::string line = FormatLine(level);
      SendMessage(list, LB_DELETESTRING, m_nSelection, 0);
      SendMessage(list, LB_INSERTSTRING, m_nSelection, reinterpret_cast<LPARAM>(line.c_str()));
    } else {
      for (WORD i = 0; i < rf->GETTXPOWERLEVELCOUNT(); ++i) {
        const std::string line = FormatLine(rf->CONVERTINDEXTOTXPOWERLEVEL(i));
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
      SetDlgItemText(hwnd_, IDC_TXP_BASE_OFFSET, std::to_string(static_cast<int>(m_power.GETBASEOFFSET())).c_str());
    }
    SetFocus(list);
  }
  C_CoreTxPowerTuningDialog::DoDataExchange(dx);
}

BOOL C_TxPowerTuningDialog::SetTuneOn() {
  const int choice = kp31xen::choose_tuning_start(hwnd_, "&Start TX Power Tuning With:");
  if (choice < 0) return FALSE;
  m_power.SETTUNESTART(static_cast<WORD>(choice + 1));
  const BOOL result = C_CoreTxPowerTuningDialog::SetTuneOn();
  SendDlgItemMessage(IDC_LEVEL_LIST, LB_RESETCONTENT);
  UpdateData(false);
  return result;
}

BOOL C_TxPowerTuningDialog::ChangeTune() {
  C_31XPCIRF* rf = kp31xen::window() ? kp31xen::window()->Rf() : nullptr;
  if (!rf || m_nSelection < 0) return FALSE;
  m_power.m_nLevelIndex = rf->CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nSelection));
  m_power.m_nChange = static_cast<WORD>(m_nDirection);
  const BOOL result = C_CoreTxPowerTuningDialog::ChangeTune();
  // A tuned coefficient is what Save writes to the phone.
  if (result) SetModified(1);
  return result;
}

BOOL C_TxPowerTuningDialog::Calculate() {
  kp31xen::status(GetTitle(), "Calculating...");
  const bool base_level = IsDlgButtonChecked(hwnd_, IDC_TXP_BASE_LEVEL) == BST_CHECKED;
  m_power.SETBASELEVELCALCULATION(base_level ? 1 : 0);
  if (base_level) {
    char text[16] = {};
    GetDlgItemText(hwnd_, IDC_TXP_BASE_OFFSET, text, sizeof text);
    m_power.SETBASEOFFSET(static_cast<float>(std::strtol(text, nullptr, 10)));
  }
  const BOOL result = m_power.CALCULATE();
  kp31xen::status_clear();
  if (result) SetModified(1);
  UpdateData(false);
  return result;
}

void C_TxPowerTuningDialog::OnOK() {
  // Kept on every Save, whether the tuning changed or not; cut towards zero.
  kp31xen::vardo_ini().SETPROFILEINT(kp31xen::phone_section(kSection).c_str(), kKey,
                                     static_cast<short>(m_power.GETBASEOFFSET()));
  C_CoreTxPowerTuningDialog::OnOK();
}
