// TX I/Q tuning: the I and Q DC offsets and the amplitude and phase
// difference, one step per scroll-bar click while the phone transmits.
#include "tuning_dialogs.h"
#include "tuning_ids.h"
#include "tuning_lines.h"

#include <uicore/app.h>

C_WTxIqTuningDialog::C_WTxIqTuningDialog(C_WPCITXIQ& iq, HWND parent)
    : C_CoreTxIqTuningDialog(IDD_TX_IQ, uicore::wrap(iq), parent), m_iq(iq) {
  m_bLocalModeNeeded = 1;
}

void C_WTxIqTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // The values live in the phone data, which exists only while connected.
  if (!dx.Saving() && m_iq.OFFSETI()) {
    m_nIOffset = rp258en::iq_offset_percent(*m_iq.OFFSETI());
    m_nQOffset = rp258en::iq_offset_percent(*m_iq.OFFSETQ());
    m_fAmplitudeDiff = rp258en::iq_amplitude_db(*m_iq.GAIN());
    m_fPhaseDiff = rp258en::iq_phase_degrees(*m_iq.PHASE());
  }
  C_CoreTxIqTuningDialog::DoDataExchange(dx);
}

BOOL C_WTxIqTuningDialog::SetTuneOn() {
  C_CoreStartTuningDialog choice(hwnd_);
  choice.SetHeader("&Start TX I/Q Tuning With:");
  for (const char* text : {"Current Values in PC Memory", "EEPROM Values"}) choice.AddChoice(text);
  if (choice.DoModal() != IDOK || choice.Selected() < 0) return FALSE;
  m_iq.SETTUNESTART(static_cast<WORD>(choice.Selected() + 1));
  return C_CorePciBaseDialog::SetTuneOn();
}

BOOL C_WTxIqTuningDialog::ChangeTune() {
  m_iq.m_nSelectedIndex = m_nItem;
  m_iq.m_nSteps = m_nStep;
  const BOOL ok = C_CorePciBaseDialog::ChangeTune();
  // A tuned value is what OK stores.
  if (ok) SetModified(TRUE);
  return ok;
}
