// The window's commands: the phone initialisation (40005), normal and local
// mode, the band of a dual-band phone, and the dialogs.
#include "app.h"
#include "resource.h"
#include "rf_defaults.h"
#include "rf_controls.h"
#include "tuning_commands.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <kp31x/tests.h>

#include <plat/module.h>
#include <plat/window.h>

#include <cstring>

namespace {

constexpr int kModeNormal = 0;
constexpr int kModeLocal = 1;
// Commands whose menu items stay but that do nothing here.
constexpr UINT kIgnored[] = {32877, 32879, 32880, 32881};
constexpr const char* kGeneralHelp = "wvhlpen.hlp";

// Opens a help file; a help program that cannot be started is said, as the
// station says it for F1.
void help(HWND owner, const std::string& file, UINT command) {
  if (WinHelp(owner, file.c_str(), command, 0)) return;
  MessageBox(GetUiApp()->MainFrame(), "The help program cannot be started.", "WinVardo", MB_OK | MB_ICONEXCLAMATION);
}

bool full_menu_model(const char* designator) {
  for (const char* m : {"RTA-5", "RTB-5", "RTC-5"}) {
    if (std::strcmp(designator, m) == 0) return true;
  }
  return false;
}

void send_to_frame(UINT command) {
  if (HWND frame = GetUiApp()->MainFrame()) SendMessage(frame, WM_COMMAND, command, 0);
}

// The library's own help file, named after its module.
std::string own_help_file() {
  char path[512] = {};
  GetModuleFileName(GetUiApp()->GetInstance(), path, sizeof path);
  std::string file = path;
  const std::size_t dot = file.find_last_of('.');
  const std::size_t slash = file.find_last_of('\\');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) file.erase(dot);
  return file + ".HLP";
}

}  // namespace

C_31XUiDllWin::C_31XUiDllWin() {
  OnCommand(uicore::kIdPhoneChanged, [this] { OnPhoneChanged(); });
  OnCommand(ID_INIT_NORMAL_MODE, [this] { OnNormalMode(); });
  OnCommand(ID_INIT_LOCAL_MODE, [this] { OnLocalMode(); });
  OnCommand(ID_BAND_GSM, [this] { OnBand(kp31xen::kBandGsm); });
  OnCommand(ID_BAND_PCN, [this] { OnBand(kp31xen::kBandPcn); });
  OnCommand(ID_RF_CONTROLS, [this] { OnRfControls(); });
  AddInfoCommands();
  OnCommand(uicore::kIdHelpIndex, [this] { help(hwnd_, own_help_file(), HELP_INDEX); });
  OnCommand(uicore::kIdHelpUsing, [this] { help(hwnd_, own_help_file(), HELP_HELPONHELP); });
  OnCommand(ID_GENERAL_HELP, [this] { help(hwnd_, kGeneralHelp, HELP_INDEX); });
  for (UINT id : kIgnored) OnCommand(id, [] {});
  AddMemoryCommands();
  AddFlashCommands();
  kp31xen::add_tuning_commands(*this);
}

// The identity window goes before the objects it may use.
C_31XUiDllWin::~C_31XUiDllWin() { CloseInfoWindows(); }

C_31XPCIBAND& C_31XUiDllWin::BandObject() {
  if (!m_pBand) m_pBand = std::make_unique<C_31XPCIBAND>();
  return *m_pBand;
}

C_31XPCIRF& C_31XUiDllWin::RfObject() {
  if (!m_pRf) m_pRf = std::make_unique<C_31XPCIRF>();
  return *m_pRf;
}

void C_31XUiDllWin::OnPhoneChanged() {
  C_CoreUiDllApp* app = GetUiApp();
  C_31XPCIMAIN& main = kp31xen::app().Main();
  const bool flash_only = C_31XPCIMAIN::M_BFLASHONLY != 0;
  if (flash_only) {
    app->SetRequiredMenuId(IDR_MENU_FLASH);
    send_to_frame(uicore::kCmFlashOnly);
  } else {
    const int mode = C_COREINIFILE(app->ProfileName().c_str()).GETPROFILEINT("STARTUP", "Mode", 0);
    if (mode == kModeNormal) OnNormalMode();
    else if (mode == kModeLocal) OnLocalMode();
    // The main object's status, left by the mode change or from before, is
    // reported as a failed write as well.
    if (main.GETSTATUS() != 0) app->PromptError(uicore::kStrWriteFailed, "", main.GETSTATUSINDEX());
    BandObject();
    RefreshAndFocus();
    app->SetRequiredMenuId(full_menu_model(main.GETPHONEDESIGNATOR()) ? IDR_MENU_FULL : IDR_MENU_BAND);
    WriteActRepair();
  }
  send_to_frame(uicore::kCmUpdateMenu);
  if (flash_only) return;
  // The technician sees a start-up self test that failed: the main program
  // routes the Self Tests command back to this library.
  if (C_31XPCIST().ISINITSELFTESTFAILED()) send_to_frame(ID_SELF_TESTS);
  ShowPhoneIdInfo();
  if (main.ISSIMLOCKON()) ShowQuickInfo();
}

namespace {
// One mode change with its status text (untitled: the library is not busy
// meanwhile); true when it worked, else its prompt has said why.
bool change_mode(const char* text, BOOL (C_31XPCIMAIN::*change)(), UINT failed_prompt) {
  C_CoreUiDllApp* app = GetUiApp();
  C_31XPCIMAIN& main = kp31xen::app().Main();
  app->SetStatusMessage("", text);
  (main.*change)();
  app->SetStatusMessage("", "");
  if (main.GETSTATUS() == 0) return true;
  app->PromptError(failed_prompt, "", main.GETSTATUSINDEX());
  return false;
}
}  // namespace

void C_31XUiDllWin::OnNormalMode() {
  change_mode("Initialising normal mode...", &C_31XPCIMAIN::SETNORMALMODETOPHONE, IDS_NORMAL_MODE_FAILED);
  RefreshAndFocus();
}

void C_31XUiDllWin::OnLocalMode() {
  C_CoreUiDllApp* app = GetUiApp();
  if (change_mode("Initialising local mode...", &C_31XPCIMAIN::SETLOCALMODETOPHONE, IDS_LOCAL_MODE_FAILED)) {
    app->SetStatusMessage("", "Setting RF Defaults...");
    C_31XPCIRF& rf = RfObject();
    std::string section;
    if (kp31xen::rf_section(&section)) {
      C_COREINIFILE vardo(app->ProfileName().c_str());
      for (const kp31xen::RfDefault& d : kp31xen::kRfDefaults) {
        if (d.at_local_mode) d.set(rf, vardo.GETPROFILEINT(section.c_str(), d.key, static_cast<short>(d.get(rf))));
      }
      rf.SETDATATOPHONE();
      app->SetStatusMessage("", "");
      if (rf.GETSTATUS() != 0) app->PromptError(uicore::kStrWriteFailed, "", rf.GETSTATUSINDEX());
    } else {
      app->SetStatusMessage("", "");
    }
  }
  RefreshAndFocus();
  ShowPhoneIdInfo();
  WriteActRepair();
}

void C_31XUiDllWin::OnBand(WORD band) {
  if (std::strcmp(kp31xen::app().Main().GETPHONEDESIGNATOR(), kp31xen::kDualBand) != 0) return;
  if (BandObject().SETBAND(band) == 1) {
    HMENU menu = GetMenu(GetParent(hwnd_));
    CheckMenuItem(menu, ID_BAND_GSM, MF_BYCOMMAND | (band == kp31xen::kBandGsm ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, ID_BAND_PCN, MF_BYCOMMAND | (band == kp31xen::kBandPcn ? MF_CHECKED : MF_UNCHECKED));
  } else {
    GetUiApp()->PromptError(band == kp31xen::kBandGsm ? IDS_BAND_GSM_FAILED : IDS_BAND_PCN_FAILED, "", 0);
  }
  RefreshAndFocus();
}

void C_31XUiDllWin::OnRfControls() {
  C_RfControlsDialog dialog(RfObject(), nullptr);
  dialog.DoModal();
}
