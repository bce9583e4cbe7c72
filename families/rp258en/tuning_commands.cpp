// The TX I/Q tuning (32832) and RSSI calibration (32829) commands. Both
// open the Quick Info window first; the RSSI calibration also works on the
// window's RF object.
#include "app.h"
#include "kp270_dialogs.h"
#include "resource.h"
#include "tuning_dialogs.h"

namespace rp258en {

void add_rf_tuning_commands(C_WUiDllWin& window) {
  window.OnCommand(ID_TX_IQ, [&window] {
    window.ShowQuickInfo();
    run_modal<C_270TxIqTuningDialog>(nullptr);
  });
  window.OnCommand(ID_RSSI_AGC, [&window] {
    // An RF object of the KP270 set calibrates at one level, in the KP270
    // phones' own dialog; either way the Quick Info window is open first.
    if (run_kp270_dialog(ID_RSSI_AGC)) return;
    C_WPCIRSSI rssi;
    C_WRssiCalibrationDialog dialog(rssi, window.RfObject(), nullptr);
    dialog.DoModal();
  });
}

}  // namespace rp258en
