// The Phone Identity Information window and the window's command that
// shows it (made once, read again on later calls).
#include "phone_id.h"

#include "app.h"
#include "resource.h"

#include <uicore/control.h>

// Bases are built in the order the class lists them, so the holder's object exists when it is
// dereferenced here; listing the dialog base first would break that.
C_RQPhoneIdInfoDialog::C_RQPhoneIdInfoDialog() : C_CorePhoneIdInfoDialog(uicore::wrap(*m_pPhoneId), nullptr, 131) {}

void C_RQPhoneIdInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    C_CoreUiDllApp* app = GetUiApp();
    // Label i is the string IDS_PHONE_ID_LABEL_FIRST + i, so the twelve labels need consecutive
    // ids in item order, the last at FIRST + 11.
    m_strIdentity = rpab34en::phone_id_text(
        *m_pPhoneId, [app](int i) { return app->LoadText(IDS_PHONE_ID_LABEL_FIRST + i); },
        [app](C_COREPCISTATUS& items) { return app->GetErrorText(items.GETSTATUSINDEX()); });
  }
  C_CorePhoneIdInfoDialog::DoDataExchange(dx);
}

void C_RQUiDllWin::ShowPhoneIdInfo() {
  if (m_pPhoneIdInfo) {
    static_cast<C_RQPhoneIdInfoDialog*>(m_pPhoneIdInfo)->ReadFromPhone();
    return;
  }
  auto* window = new C_RQPhoneIdInfoDialog;
  window->SetOwnerSlot(&m_pPhoneIdInfo);
  m_pPhoneIdInfo = window;
  window->CreateModeless();
  ShowWindow(window->GetHandle(), SW_SHOW);
}

void C_RQUiDllWin::CloseInfoWindows() {
  C_CoreUiDllWin::CloseInfoWindows();
  // Deleting null does nothing when no window was made; clearing the pointer makes the next
  // ShowPhoneIdInfo build a new one.
  delete m_pPhoneIdInfo;
  m_pPhoneIdInfo = nullptr;
}
