// The window's commands: the phone initialisation (40005), normal and local
// mode, and one handler per dialog.
#include "app.h"
#include "dialogs.h"
#include "resource.h"
#include "rf_defaults.h"
#include "commands.h"
#include "settings_dialogs.h"
#include "network_dialog.h"
#include "startup_noise.h"
#include "quick_testing.h"
#include "lcd_dialogs.h"

#include <uicore/ids.h>

#include <rpab34/settings.h>
#include <rpab34/tests.h>
#include <rpab34/tune.h>

#include <plat/window.h>

namespace {

void send_to_frame(UINT command) {
  if (HWND frame = GetUiApp()->MainFrame()) SendMessage(frame, WM_COMMAND, command, 0);
}

// The pattern of every dialog command: the control object, the dialog over
// it, run modally, both gone at the end.
template <typename Fn, typename Dialog>
void run_dialog() {
  Fn object;
  Dialog dialog(object, nullptr);
  dialog.DoModal();
}

}  // namespace

C_RQUiDllWin::C_RQUiDllWin() {
  OnCommand(uicore::kIdPhoneChanged, [this] { OnNormalMode(); });
  OnCommand(ID_INIT_NORMAL_MODE, [this] { OnNormalMode(); });
  OnCommand(ID_INIT_LOCAL_MODE, [this] { OnLocalMode(); });
  OnCommand(ID_TX_POWER, [] { run_dialog<C_RQPCITXPOW, C_RQTxPowerTuningDialog>(); });
  OnCommand(ID_QUICK_INFO, [this] {
    ShowQuickInfo();
    if (m_pQuickInfo) SetFocus(m_pQuickInfo->GetHandle());
  });
  OnCommand(ID_PHONE_IDENTITY, [this] { ShowPhoneIdInfo(); });
  OnCommand(ID_WARRANTY_STATE, [] { run_dialog<C_RQPCIWARRANTYSTATE, C_RQWarrantyStateDialog>(); });
  OnCommand(ID_SERVICE_NUMBERS, [] { run_dialog<C_RQPCISERVICENUMBERS, C_RQServiceNumbersDialog>(); });
  OnCommand(ID_DEFAULT_VALUES, [] { run_dialog<C_RQPCIFACTORY, C_RQDefaultSettingsDialog>(); });
  OnCommand(ID_UI_DEV_DEFAULTS, [this] { OnUiDevDefaults(); });
  OnCommand(ID_TX_IQ, [] { run_dialog<C_RQPCITXIQ, C_RQTxIqTuningDialog>(); });
  OnCommand(ID_RSSI_AGC, [] { run_dialog<C_RQPCIRSSI, C_RQRssiCalibrationDialog>(); });
  OnCommand(ID_AFC, [] { run_dialog<C_RQPCIAFC, C_RQAfcDialog>(); });
  OnCommand(ID_BATTERY_AD, [] { run_dialog<C_RQPCIADBAT, C_RQBatteryAdDialog>(); });
  OnCommand(ID_CHARGER_AD, [] { run_dialog<C_RQPCIADCHA, C_RQChargerAdDialog>(); });
  OnCommand(ID_SELF_TESTS, [] { run_dialog<C_RQPCIST, C_RQMcuSelfTestsDialog>(); });
  OnCommand(ID_ADC_READINGS, [] { run_dialog<C_RQPCIADCREAD, C_RQAdcReadingsDialog>(); });
  OnCommand(ID_RSSI_READING, [] { run_dialog<C_RQPCIRSSIREAD, C_RQRssiReadingDialog>(); });
  OnCommand(ID_AUDIO, [] { run_dialog<C_RQPCIAUDIO, C_RQAudioTestsDialog>(); });
  OnCommand(ID_DISPLAY, [] { run_dialog<C_RQPCIDISPLAY, C_RQDisplayTestsDialog>(); });
  OnCommand(ID_CALL_SIMULATION, [] { run_dialog<C_RQPCICALLSIM, C_RQCallSimDialog>(); });
  // The settings files, and the features only one family's library has
  // (the short code memory, the .suc file, the flash; the network settings
  // with or without the Brisk Messages buttons).
  rpab34en::add_settings_commands(*this);
  rpab34en::add_family_commands(*this);
  rpab34en::add_startup_noise_commands(*this);
  rpab34en::add_quick_testing_command(*this);
  rpab34en::add_lcd_commands(*this);
}

C_RQUiDllWin::~C_RQUiDllWin() { CloseInfoWindows(); }

void C_RQUiDllWin::ShowQuickInfo() {
  if (m_pQuickInfo) return;
  auto* info = new C_RQQuickInfoDialog;
  m_pQuickInfo = info;
  info->SetOwnerSlot(QuickInfoSlot());
  // The template is not visible by itself: the window shows once made.
  info->CreateModeless();
  ShowWindow(info->GetHandle(), SW_SHOW);
}

C_RQPCIRF& C_RQUiDllWin::RfObject() {
  if (!m_pRf) m_pRf = std::make_unique<C_RQPCIRF>();
  return *m_pRf;
}

void C_RQUiDllWin::OnNormalMode() {
  C_CoreUiDllApp* app = GetUiApp();
  C_RQPCIMAIN& main = rpab34en::app().Main();
  app->SetStatusMessage("", "Initialising normal mode...");
  main.SETNORMALMODETOPHONE();
  app->SetStatusMessage("", "");
  // A failed change still ends the initialisation: the menu is set and the
  // main program told.
  if (main.GETSTATUS() != 0) app->PromptError(IDS_APP_TITLE, "", main.GETSTATUSINDEX());
  RefreshQuickInfo();
  app->SetRequiredMenuId(rpab34en::menu_after_init(rpab34en::kTraits, rpab34en::project()));
  send_to_frame(uicore::kCmUpdateMenu);
  if (main.ISSIMLOCKON()) ShowQuickInfo();
}

void C_RQUiDllWin::OnLocalMode() {
  C_CoreUiDllApp* app = GetUiApp();
  C_RQPCIMAIN& main = rpab34en::app().Main();
  app->SetStatusMessage("", "Initialising local mode...");
  main.SETLOCALMODETOPHONE();
  app->SetStatusMessage("", "");
  if (main.GETSTATUS() != 0) {
    app->PromptError(IDS_APP_TITLE, "", main.GETSTATUSINDEX());
  } else {
    app->SetStatusMessage("", "Setting RF Defaults...");
    C_RQPCIRF& rf = RfObject();
    rpab34en::load_rf_defaults(rf, app->ProfileName().c_str());
    rf.SETDATATOPHONE();
    app->SetStatusMessage("", "");
    if (rf.GETSTATUS() != 0) app->PromptError(IDS_APP_TITLE, "", rf.GETSTATUSINDEX());
  }
  RefreshQuickInfo();
}

void C_RQUiDllWin::OnUiDevDefaults() {
  C_CoreUiDllApp* app = GetUiApp();
  const std::string caption = app->LoadText(IDS_FACTORY_DEFAULTS_CAPTION);
  C_RQPCIFACTORY factory;
  factory.m_nKind = 0;
  if (!app->PromptYesNo(IDS_CONFIRM_UI_DEV, caption)) return;
  if (!factory.SETDATATOPHONE()) app->PromptError(uicore::kStrWriteFailed, caption, factory.GETSTATUSINDEX());
}
