// Quick Testing and the Quick Info window of the KP270 phones: the KP381
// phones' windows without an adjustable AFC or a base power level (the
// base level of these phones is their test level).
#include "kp270_dialogs.h"
#include "kp270_texts.h"

C_270QuickTestingDialog::C_270QuickTestingDialog(C_270PCIRF& rf, HWND parent)
    : C_WQuickTestingDialog(rf, parent, rp258en::kKp270Rf), m_rf(rf) {}

std::string C_270QuickTestingDialog::GetLevelText(WORD index) {
  return rp258en::kp270::level_text(m_rf.CONVERTINDEXTOTXPOWERLEVEL(index), m_rf.GETTXPOWERLEVELTEST());
}

C_270QuickInfoDialog::C_270QuickInfoDialog(C_270PCIRF& rf, HWND parent)
    : C_WQuickInfoDialog(rf, parent, rp258en::kKp270Rf) {}
