// The UI window's one identity window: made at the first 32799, read again
// at the next ones, closed with the other information windows.
#include "app.h"
#include "identity.h"
#include "kp270_classes.h"

#include <plat/window.h>

void C_WUiDllWin::ShowPhoneIdInfo() {
  if (m_pPhoneIdInfo) {
    static_cast<C_WPhoneIdInfoDialog*>(m_pPhoneIdInfo)->ReadFromPhone();
  } else {
    // The view is made at the first command, with the class set the phone takes then.
    if (!m_pPhoneId) m_pPhoneId = rp258en::make_control<C_WPCIVIEWPHONEID, C_270PCIVIEWPHONEID>();
    // The window is of the view's set, which may be older than the phone's.
    C_WPhoneIdInfoDialog* window = nullptr;
    if (auto* kp270 = dynamic_cast<C_270PCIVIEWPHONEID*>(m_pPhoneId.get())) {
      window = new C_270PhoneIdInfoDialog(*kp270, nullptr);
    } else {
      window = new C_WPhoneIdInfoDialog(*m_pPhoneId, nullptr);
    }
    window->SetOwnerSlot(&m_pPhoneIdInfo);
    m_pPhoneIdInfo = window;
    window->CreateModeless();
  }
  ShowWindow(m_pPhoneIdInfo->GetHandle(), SW_SHOW);
  if (hwnd_) SetFocus(hwnd_);
}

void C_WUiDllWin::CloseInfoWindows() {
  C_CoreUiDllWin::CloseInfoWindows();
  delete m_pPhoneIdInfo;
  m_pPhoneIdInfo = nullptr;
}

std::vector<HWND> C_WUiDllWin::InfoWindows() {
  std::vector<HWND> windows = C_CoreUiDllWin::InfoWindows();
  if (m_pPhoneIdInfo) windows.push_back(m_pPhoneIdInfo->GetHandle());
  return windows;
}
