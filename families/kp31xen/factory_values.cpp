/*
 * Sends one kind of reset, picked from a list, to the phone, then asks for normal mode and, after
 * a full factory reset, opens the restore dialog. SelectKind turns the current list line into an
 * action on m_factory, and SetFactoryValues sends whatever action was set last.
 * set_ui_dev_defaults sends two resets in a row through an object of its own, without the dialog.
 */
#include "factory_values.h"

#include "info_ids.h"
#include "resource.h"

#include <uicore/app.h>
#include <uicore/ids.h>
#include <uicore/window.h>

#include <plat/window.h>

namespace {

// The reset kinds the dialog offers, in list order, by their action number
// (their text is the string 181 + the number).
constexpr WORD kActionUi = 0;
constexpr WORD kActionDev = 3;
constexpr WORD kActionFullFactory = 5;
constexpr WORD kKinds[] = {kActionUi, 1, 2, kActionDev, kActionFullFactory};

constexpr const char* kConfirmCaption = "Set Default Factory Values";

}  // namespace

C_FactoryValuesDialog::C_FactoryValuesDialog(C_31XPCIFACTORY& factory, HWND parent)
    : C_CorePciBaseDialog(IDD_FACTORY_VALUES, uicore::wrap(factory), parent),
      m_factory(factory),
      m_lineActions(std::begin(kKinds), std::end(kKinds)) {
  OnNotify(IDC_FACTORY_KINDS, LBN_SELCHANGE, [this] { SelectKind(); });
  OnNotify(IDC_FACTORY_KINDS, LBN_DBLCLK, [this] {
    SelectKind();
    SetFactoryValues();
  });
}

// The restore dialog goes before its control object.
C_FactoryValuesDialog::~C_FactoryValuesDialog() {
  m_pRestoreDialog.reset();
  m_pDefaultUser.reset();
}

BOOL C_FactoryValuesDialog::OnInitDialog() {
  C_CorePciBaseDialog::OnInitDialog();
  // "Set" acts on the phone whatever the modified state.
  EnableWindow(GetDlgItem(IDOK), TRUE);
  return TRUE;
}

void C_FactoryValuesDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  HWND list = GetDlgItem(IDC_FACTORY_KINDS);
  m_nSelection = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  if (!dx.Saving()) {
    // The list is filled once, at the first exchange towards the screen; later ones keep the
    // user's line.
    if (SendMessage(list, LB_GETCOUNT, 0, 0) == 0) {
      for (WORD action : m_lineActions) {
        const std::string text = GetUiApp()->LoadText(IDS_FACTORY_KIND_FIRST + action);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
      m_nSelection = 0;
    }
    SendMessage(list, LB_SETCURSEL, m_nSelection, 0);
  }
  C_CorePciBaseDialog::DoDataExchange(dx);
}

void C_FactoryValuesDialog::OnOK() { SetFactoryValues(); }

void C_FactoryValuesDialog::SelectKind() {
  m_nSelection = static_cast<int>(SendDlgItemMessage(IDC_FACTORY_KINDS, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives -1 when no line is selected; the action then stays as it was.
  if (m_nSelection >= 0 && m_nSelection < static_cast<int>(m_lineActions.size())) {
    m_factory.SETACTION(m_lineActions[m_nSelection]);
  }
}

void C_FactoryValuesDialog::SetFactoryValues() {
  C_CoreUiDllApp* app = GetUiApp();
  const std::string title = GetTitle();
  if (!app->PromptYesNo(IDS_FACTORY_CONFIRM, kConfirmCaption)) return;
  app->SetStatusMessage(title, "Setting...");
  const BOOL done = m_factory.WRITEDATATOPHONE();
  app->SetStatusMessage("", "");
  if (!done) {
    app->PromptError(m_factory.GETSTATUSINDEX(), title, 0);
    return;
  }
  // Sent, not posted, so the window has handled the command before the restore dialog can open.
  if (C_CoreUiDllWin* window = GetUiWnd()) SendMessage(window->GetHandle(), WM_COMMAND, ID_INIT_NORMAL_MODE, 0);
  const bool full = m_nSelection >= 0 && m_nSelection < static_cast<int>(m_lineActions.size()) &&
                    m_lineActions[m_nSelection] == kActionFullFactory;
  if (full) {
    // The dialog is built on this object, so the object has to be created first.
    m_pDefaultUser = std::make_unique<C_31XPCIDEFAULTUSER>();
    m_pRestoreDialog = std::make_unique<C_RestoreDefaultsDialog>(*m_pDefaultUser, nullptr);
    m_pRestoreDialog->m_bProductProfiles = 1;
    m_pRestoreDialog->DoModal();
  }
  // Set before closing, because OnDestroy reads it to decide on the final status text.
  m_bSet = true;
  C_CorePciBaseDialog::OnOK();
}

void C_FactoryValuesDialog::OnDestroy() {
  C_CorePciBaseDialog::OnDestroy();
  // With no title: a title makes the status a busy one, with the hourglass.
  if (m_bSet) GetUiApp()->SetStatusMessage("", GetTitle() + ": Default values set to phone.");
}

void kp31xen::set_ui_dev_defaults(HWND ui_window) {
  C_CoreUiDllApp* app = GetUiApp();
  if (!app->PromptYesNo(IDS_UI_DEV_CONFIRM, "")) return;
  C_31XPCIFACTORY factory;
  factory.SETACTION(kActionUi);
  app->SetStatusMessage("", "Setting UI defaults...");
  factory.WRITEDATATOPHONE();
  app->SetStatusMessage("", "");
  // The second reset is tried only when the first left status 0. The test below covers both: if
  // the first failed, its status is still the one reported.
  if (factory.GETSTATUS() == 0) {
    factory.SETACTION(kActionDev);
    app->SetStatusMessage("", "Setting DEV defaults...");
    factory.WRITEDATATOPHONE();
    app->SetStatusMessage("", "");
  }
  if (factory.GETSTATUS() != 0) {
    app->PromptError(uicore::kStrWriteFailed, "", factory.GETSTATUSINDEX());
    return;
  }
  SendMessage(ui_window, WM_COMMAND, ID_INIT_NORMAL_MODE, 0);
}
