// The window's commands: the phone initialisation (40005), normal and local
// mode, the default values and one handler per dialog.
#include "app.h"
#include "audio_tests.h"
#include "dialogs.h"
#include "frame.h"
#include "kp270_classes.h"
#include "kp270_dialogs.h"
#include "product_profile.h"
#include "resource.h"
#include "self_tests.h"
#include "short_code_memory.h"
#include "user_settings.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <rp258/settings.h>

#include <plat/window.h>

namespace {

void send_to_frame(UINT command) {
  if (HWND frame = GetUiApp()->MainFrame()) SendMessage(frame, WM_COMMAND, command, 0);
}

}  // namespace

C_WUiDllWin::C_WUiDllWin() {
  OnCommand(uicore::kIdPhoneChanged, [this] { OnPhoneChanged(); });
  OnCommand(ID_INIT_NORMAL_MODE, [this] { OnNormalMode(); });
  OnCommand(ID_INIT_LOCAL_MODE, [this] { OnLocalMode(); });
  OnCommand(ID_UI_DEFAULTS, [this] { OnDefaultValues(1); });
  OnCommand(ID_DEFAULT_VALUES, [this] { OnDefaultValues(0); });
  OnCommand(ID_TX_POWER, [this] {
    if (rp258en::run_kp270_dialog(ID_TX_POWER)) return;
    C_WPCITXPOW tx;
    C_WTxPowerTuningDialog dialog(tx, RfObject(), nullptr);
    dialog.DoModal();
  });
  OnCommand(ID_AFC, [this] {
    if (rp258en::run_kp270_dialog(ID_AFC)) return;
    C_WPCIAFC afc;
    C_WAfcDialog dialog(afc, RfObject(), nullptr);
    dialog.DoModal();
  });
  // Each runs the dialog of the class set the phone takes (kp270_classes.h).
  OnCommand(ID_BATTERY_AD, [] { rp258en::run_modal<C_270BatteryAdDialog>(nullptr); });
  OnCommand(ID_ADC_READINGS, [] { rp258en::run_modal<C_270AdcReadingsDialog>(nullptr); });
  OnCommand(ID_NOISE_SENSITIVITY, [] { rp258en::run_modal<C_270NoiseSensDialog>(nullptr); });
  OnCommand(ID_DISPLAY, [] { rp258en::run_modal<C_270DisplayTestsDialog>(nullptr); });
  OnCommand(ID_STARTUP_SELF_TESTS, [] { rp258en::run_modal<C_270StartUpSelfTestsDialog>(nullptr); });
  OnCommand(ID_CALL_SIMULATION, [this] {
    ShowQuickInfo();
    rp258en::run_modal<C_270CallSimDialog>(RfObject(), nullptr);
  });
  OnCommand(ID_PHONE_INFORMATION, [this] { ShowPhoneIdInfo(); });
  OnCommand(ID_USER_SETTINGS, [] { rp258en::run_modal<C_270UserSettingsDialog>(nullptr); });
  OnCommand(ID_CHARGER_AD, [] { rp258en::run_modal<C_270ChargerAdDialog>(nullptr); });
  rp258en::add_quick_commands(*this);
  rp258en::add_rf_tuning_commands(*this);
  rp258en::add_product_profile_command(*this);
  rp258en::add_scm_command(*this);
  rp258en::add_self_test_commands(*this);
  rp258en::add_audio_command(*this);
}

// The information windows stand on the RF object and the identity view:
// they go first.
C_WUiDllWin::~C_WUiDllWin() { CloseInfoWindows(); }

C_WPCIRF& C_WUiDllWin::RfObject() {
  // The class chosen now stays with the object until a phone of the other
  // set comes (OnPhoneChanged).
  if (!m_pRf) {
    m_rfSet = rp258en::class_set();
    m_pRf = rp258en::make_control<C_WPCIRF, C_270PCIRF>();
  }
  return *m_pRf;
}

void C_WUiDllWin::OnPhoneChanged() {
  // The RF object and the identity view keep the class set they were made
  // with. A phone of the other set has them, and the window over each, made
  // anew at their next use.
  const rp258en::ClassSet now = rp258en::class_set();
  if (m_pRf && m_rfSet != now) {
    C_CoreUiDllWin::CloseInfoWindows();
    m_pRf.reset();
  }
  const bool kp270_view = dynamic_cast<C_270PCIVIEWPHONEID*>(m_pPhoneId.get()) != nullptr;
  if (m_pPhoneId && kp270_view != (now == rp258en::ClassSet::Kp270)) {
    delete m_pPhoneIdInfo;
    m_pPhoneIdInfo = nullptr;
    m_pPhoneId.reset();
  }
  OnNormalMode();
}

void C_WUiDllWin::OnNormalMode() {
  C_CoreUiDllApp* app = GetUiApp();
  C_270PCIMAIN& main = rp258en::app().Main();
  app->SetStatusMessage("", "Initialising normal mode...");
  main.SETNORMALMODETOPHONE();
  app->SetStatusMessage("", "");
  // A failed change still ends the initialisation: the menu is set and the
  // main program told.
  if (main.GETSTATUS() != 0) app->PromptError(IDS_NORMAL_MODE_FAILED, "", main.GETSTATUSINDEX());
  RefreshQuickInfo();
  app->SetRequiredMenuId(rp258en::menu_for(C_WPCIMAIN::GETPHONETYPE(), C_WPCIMAIN::SELFTESTSOK() != 0));
  send_to_frame(uicore::kCmUpdateMenu);
}

void C_WUiDllWin::OnLocalMode() {
  C_CoreUiDllApp* app = GetUiApp();
  C_270PCIMAIN& main = rp258en::app().Main();
  const rp258en::RfStart start = rp258en::rf_start(main.GETCELLULARTYPE());
  const std::string section = rp258en::rf_section(main.GETPHONETYPESTRING());
  app->SetStatusMessage("", "Initialising local mode...");
  main.SETLOCALMODETOPHONE();
  app->SetStatusMessage("", "");
  if (main.GETSTATUS() != 0) {
    app->PromptError(IDS_LOCAL_MODE_FAILED, "", main.GETSTATUSINDEX());
  } else {
    app->SetStatusMessage("", "Setting RF Defaults...");
    C_WPCIRF& rf = RfObject();
    C_COREINIFILE vardo(app->ProfileName().c_str());
    rp258en::load_rf_defaults(rf, start, [&](const char* key, short def) {
      return vardo.GETPROFILEINT(section.c_str(), key, def);
    });
    rf.SETDATATOPHONE();
    app->SetStatusMessage("", "");
    if (rf.GETSTATUS() != 0) app->PromptError(IDS_LOCAL_MODE_FAILED, "", rf.GETSTATUSINDEX());
  }
  RefreshQuickInfo();
}

void C_WUiDllWin::OnDefaultValues(WORD mode) {
  C_CoreUiDllApp* app = GetUiApp();
  auto factory = rp258en::make_control<C_WPCIFACTORY, C_270PCIFACTORY>();
  const std::string caption = app->LoadText(IDS_FACTORY_DEFAULTS_CAPTION);
  factory->m_nMode = mode;
  if (!app->PromptYesNo(mode == 1 ? IDS_CONFIRM_UI_DEFAULTS : IDS_CONFIRM_FACTORY, caption)) return;
  if (!factory->SETDATATOPHONE()) app->PromptError(uicore::kStrWriteFailed, caption, factory->GETSTATUSINDEX());
}
