// The KP270 side of the commands whose dialog stands on the window's RF
// object: each builds the KP270 control object on the main object's engine
// and the KP270 dialog, runs it and drops both.
#include "app.h"
#include "kp270_dialogs.h"
#include "resource.h"

namespace rp258en {

bool run_kp270_dialog(UINT command) {
  C_WUiDllWin* w = window();
  if (!w) return false;
  w->ShowQuickInfo();
  // The RF object keeps its class until a phone of the other set comes.
  auto* rf = dynamic_cast<C_270PCIRF*>(w->Rf());
  if (!rf) return false;
  switch (command) {
    case ID_TX_POWER: {
      C_270PCITXPOW tx(engine());
      C_270TxPowerTuningDialog(tx, *rf, nullptr).DoModal();
      return true;
    }
    case ID_RSSI_AGC: {
      C_270PCIRSSI rssi(engine());
      C_270RssiCalibrationDialog(rssi, *rf, nullptr).DoModal();
      return true;
    }
    case ID_AFC: {
      C_270PCIAFC afc(engine());
      C_270AfcDialog(afc, *rf, nullptr).DoModal();
      return true;
    }
    default: return false;
  }
}

}  // namespace rp258en
