// The window's information, factory and settings commands: the two modeless
// information windows, About, the factory values and UI/DEV defaults, the
// product profile, the start-up self tests, the production data, the
// warranty state and the restore of a market's default user settings.
#include "about.h"
#include "app.h"
#include "factory_values.h"
#include "info_windows.h"
#include "product_profile.h"
#include "production_data.h"
#include "resource.h"
#include "restore_defaults.h"
#include "startup_tests.h"
#include "warranty.h"

#include <plat/window.h>

namespace {

// A modeless window, shown, with the focus back on the UI window.
void show_beside(C_CoreDialog* window, HWND ui_window) {
  ShowWindow(window->GetHandle(), SW_SHOW);
  if (ui_window) SetFocus(ui_window);
}

// The usual command: the control object, the dialog over it, a modal run.
template <typename Dialog, typename Control>
void run_dialog() {
  Control control;
  Dialog dialog(control, nullptr);
  dialog.DoModal();
}

}  // namespace

void C_31XUiDllWin::AddInfoCommands() {
  OnCommand(ID_QUICK_INFO, [this] { ShowQuickInfo(); });
  OnCommand(ID_PHONE_INFORMATION, [this] { ShowPhoneIdInfo(); });
  OnCommand(ID_ABOUT_TARVELS, [this] { OnAbout(); });
  OnCommand(ID_FACTORY_VALUES, [this] { OnFactoryValues(); });
  OnCommand(ID_UI_DEV_DEFAULTS, [this] { kp31xen::set_ui_dev_defaults(hwnd_); });
  OnCommand(ID_PRODUCT_PROFILE, [this] { OnProductProfile(); });
  OnCommand(ID_STARTUP_SELF_TESTS, [this] { OnStartupSelfTests(); });
  OnCommand(ID_PRODUCTION_DATA, [this] { OnProductionData(); });
  OnCommand(ID_WARRANTY_STATE, [this] { OnWarrantyState(); });
  OnCommand(ID_RESTORE_DEFAULTS, [this] { OnRestoreDefaults(); });
}

void C_31XUiDllWin::ShowQuickInfo() {
  if (!m_pQuickInfo) {
    auto* window = new C_QuickInfoDialog(nullptr);
    window->SetOwnerSlot(&m_pQuickInfo);
    m_pQuickInfo = window;
    window->CreateModeless();
  }
  show_beside(m_pQuickInfo, hwnd_);
}

void C_31XUiDllWin::ShowPhoneIdInfo() {
  if (m_pPhoneIdInfo) {
    static_cast<C_PhoneIdInfoDialog*>(m_pPhoneIdInfo)->ReadFromPhone();
  } else {
    auto* window = new C_PhoneIdInfoDialog(nullptr);
    window->SetOwnerSlot(&m_pPhoneIdInfo);
    m_pPhoneIdInfo = window;
    window->CreateModeless();
  }
  show_beside(m_pPhoneIdInfo, hwnd_);
}

void C_31XUiDllWin::CloseInfoWindows() {
  C_CoreUiDllWin::CloseInfoWindows();
  delete m_pPhoneIdInfo;
  m_pPhoneIdInfo = nullptr;
}

std::vector<HWND> C_31XUiDllWin::InfoWindows() {
  std::vector<HWND> windows = C_CoreUiDllWin::InfoWindows();
  if (m_pPhoneIdInfo) windows.push_back(m_pPhoneIdInfo->GetHandle());
  return windows;
}

void C_31XUiDllWin::OnAbout() { run_dialog<C_AboutDialog, C_31XPCIABOUT>(); }
void C_31XUiDllWin::OnFactoryValues() { run_dialog<C_FactoryValuesDialog, C_31XPCIFACTORY>(); }
void C_31XUiDllWin::OnProductProfile() { run_dialog<C_ProductProfileDialog, C_31XPCIPPS>(); }
void C_31XUiDllWin::OnStartupSelfTests() { run_dialog<C_StartUpSelfTestsDialog, C_31XPCISTUPSTS>(); }
void C_31XUiDllWin::OnProductionData() { run_dialog<C_ProductionDataEditDialog, C_31XPCIPRODUCTIONDATAEDIT>(); }
void C_31XUiDllWin::OnWarrantyState() { run_dialog<C_WarrantyStateDialog, C_31XPCIWARRANTYSTATE>(); }
void C_31XUiDllWin::OnRestoreDefaults() { run_dialog<C_RestoreDefaultsDialog, C_31XPCIDEFAULTUSER>(); }
