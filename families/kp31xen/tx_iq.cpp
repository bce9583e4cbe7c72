#include "tx_iq.h"

#include "tuning_common.h"
#include "tuning_ids.h"

#include <cstdlib>

C_TxIqTuningDialog::C_TxIqTuningDialog(C_31XPCITXIQ& iq, HWND parent)
    : C_CoreTxIqTuningDialog(IDD_TX_IQ, uicore::wrap(iq), parent), m_iq(iq) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
}

short C_TxIqTuningDialog::OffsetPercent(signed char raw) {
  const int magnitude = std::abs(raw);
  return static_cast<short>(raw > 0 ? magnitude * 100 / 31 : -(magnitude * 100 / 32));
}

void C_TxIqTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    m_nIOffset = OffsetPercent(Raw(kItemI));
    m_nQOffset = OffsetPercent(Raw(kItemQ));
    m_fAmplitudeDiff = static_cast<float>(Raw(kItemAmplitude) * 0.1);
    m_fPhaseDiff = static_cast<float>(Raw(kItemPhase) * 0.5 + 90.0);
  }
  C_CoreTxIqTuningDialog::DoDataExchange(dx);
}

BOOL C_TxIqTuningDialog::SetTuneOn() {
  const int choice = kp31xen::choose_tuning_start(hwnd_, "&Start TX I/Q Tuning With:");
  if (choice < 0) return FALSE;
  m_iq.SETTUNESTART(static_cast<WORD>(choice + 1));
  return C_CoreTxIqTuningDialog::SetTuneOn();
}

BOOL C_TxIqTuningDialog::ChangeTune() {
  m_iq.m_nSelected = m_nItem;
  m_iq.m_nChange = static_cast<WORD>(m_nStep);
  const BOOL result = C_CoreTxIqTuningDialog::ChangeTune();
  // A tuned value is what Save writes to the phone.
  if (result) SetModified(1);
  return result;
}
