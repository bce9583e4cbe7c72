// The commands whose dialog differs for the KP270 phones: each builds the
// KP270 control object (on the main object's engine where it tunes) and
// the KP270 dialog, runs it and drops both.
#include "app.h"
#include "kp270_dialogs.h"
#include "resource.h"

#include <plat/window.h>

namespace rp258en {
namespace {

// The window's RF object as the KP270 dialogs take it: the Quick Info
// window is opened first, which also makes the RF object.
C_270PCIRF* kp270_rf() {
  C_WUiDllWin* w = window();
  if (!w) return nullptr;
  w->ShowQuickInfo();
  return dynamic_cast<C_270PCIRF*>(w->Rf());
}

}  // namespace

bool run_kp270_dialog(UINT command) {
  C_270PCI& engine = app().Main().ENGINE();
  switch (command) {
    case ID_QUICK_INFO: {
      C_WUiDllWin* w = window();
      if (!w) return false;
      w->ShowQuickInfo();
      if (w->QuickInfo()) SetFocus(w->QuickInfo()->GetHandle());
      return true;
    }
    case ID_QUICK_TESTING: {
      C_270PCIRF* rf = kp270_rf();
      if (!rf) return false;
      C_270QuickTestingDialog(*rf, nullptr).DoModal();
      return true;
    }
    case ID_TX_POWER: {
      C_270PCIRF* rf = kp270_rf();
      if (!rf) return false;
      C_270PCITXPOW tx(&engine);
      C_270TxPowerTuningDialog(tx, *rf, engine.m_afTxPower, nullptr).DoModal();
      return true;
    }
    case ID_RSSI_AGC: {
      C_270PCIRF* rf = kp270_rf();
      if (!rf) return false;
      C_270PCIRSSI rssi(&engine);
      C_270RssiCalibrationDialog(rssi, *rf, engine, nullptr).DoModal();
      return true;
    }
    case ID_AFC: {
      C_270PCIRF* rf = kp270_rf();
      if (!rf) return false;
      C_270PCIAFC afc(&engine);
      C_270AfcDialog(afc, *rf, engine, nullptr).DoModal();
      return true;
    }
    default: return false;
  }
}

}  // namespace rp258en
