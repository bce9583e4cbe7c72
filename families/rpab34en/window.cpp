// The window's commands: the phone initialisation (40005), normal and local
// mode, and one handler per dialog.
#include "app.h"
#include "commands.h"
#include "dialogs.h"
#include "resource.h"
#include "rf_defaults.h"
#include "scm_dialog.h"
#include "flash_dialog.h"
#include "settings_dialogs.h"

#include <uicore/ids.h>

#include <rpab34/tests.h>
#include <rpab34/tune.h>

#include <plat/window.h>

namespace {

void send_to_frame(UINT command) {
  if (HWND frame = GetUiApp()->MainFrame()) SendMessage(frame, WM_COMMAND, command, 0);
}

}  // namespace

C_RQUiDllWin::C_RQUiDllWin() {
  OnCommand(uicore::kIdPhoneChanged, [this] { OnNormalMode(); });
  OnCommand(ID_INIT_NORMAL_MODE, [this] { OnNormalMode(); });
  OnCommand(ID_INIT_LOCAL_MODE, [this] { OnLocalMode(); });
  OnCommand(ID_TX_POWER, [] { rpab34en::run_dialog<C_RQPCITXPOW, C_RQTxPowerTuningDialog>(); });
  OnCommand(ID_SELF_TESTS, [] { rpab34en::run_dialog<C_RQPCIST, C_RQMcuSelfTestsDialog>(); });
  rpab34en::add_settings_commands(*this);
  rpab34en::add_flash_command(*this);
  rpab34en::add_scm_command(*this);
}

C_RQUiDllWin::~C_RQUiDllWin() = default;

// The Quick Info window comes with its own dialog; until then there is none to show.
void C_RQUiDllWin::ShowQuickInfo() {}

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
  app->SetRequiredMenuId(rpab34en::project() == rpab34en::kTraits.lcd_project ? IDR_MENU_PHONE_33 : IDR_MENU_PHONE);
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
