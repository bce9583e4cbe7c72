#include "tuning_commands.h"

#include "audio_loops.h"
#include "em_calibration.h"
#include "measurement.h"
#include "resource.h"
#include "rf_tests.h"
#include "rx_calibration.h"
#include "self_tests.h"
#include "sleep_test.h"
#include "tuning_common.h"
#include "tuning_ids.h"
#include "tx_iq.h"
#include "tx_power.h"

namespace {

constexpr const char* kEmCaption = "EM Calibration";

// A command's dialog: the control object, the dialog over it, run modally;
// both go when it closes.
template <typename Dialog, typename Control>
void run() {
  Control control;
  Dialog dialog(control, nullptr);
  dialog.DoModal();
}

void em_calibration() {
  C_31XUiDllApp& app = kp31xen::app();
  if (!app.PromptOkCancel(IDS_EM_CONNECT, kEmCaption, TRUE)) return;
  run<C_EmCalibrationDialog, C_31XPCIEMCALIBRATION>();
  app.PromptOkCancel(IDS_EM_SUPPLY_8V, kEmCaption, FALSE);
}

}  // namespace

namespace kp31xen {

void add_tuning_commands(C_31XUiDllWin& w) {
  w.OnCommand(ID_RX_CALIBRATION, run<C_RxCalibrationDialog, C_31XPCIRSSI>);
  w.OnCommand(ID_TX_POWER, run<C_TxPowerTuningDialog, C_31XPCITXPOW>);
  w.OnCommand(ID_TX_IQ, run<C_TxIqTuningDialog, C_31XPCITXIQ>);
  w.OnCommand(ID_EM_CALIBRATION, em_calibration);
  w.OnCommand(ID_ADC_READINGS, run<C_AdcReadingsDialog, C_31XPCIADCREAD>);
  w.OnCommand(ID_RSSI_READING, run<C_RssiReadingDialog, C_31XPCIRSSIREAD>);
  w.OnCommand(ID_IR_TEST, run<C_IrTestDialog, C_31XPCIIRTEST>);
  w.OnCommand(ID_AUDIO_UI, run<C_DisplayTestsDialog, C_31XPCIUI>);
  w.OnCommand(ID_AUDIO_INTERNAL, run<C_AudioLoopsDialog, C_31XPCIAUDIO>);
  w.OnCommand(ID_CALL_SIMULATION, run<C_CallSimDialog, C_31XPCICALLSIM>);
  w.OnCommand(ID_NOISE_SENSITIVITY, run<C_NoiseSensDialog, C_31XPCINOISESENS>);
  w.OnCommand(ID_SELF_TESTS, run<C_McuSelfTestsDialog, C_31XPCIST>);
  w.OnCommand(ID_SLEEP_MODE_TEST, run<C_SleepModeTestDialog, C_31XPCISLEEPTEST>);
}

}  // namespace kp31xen
