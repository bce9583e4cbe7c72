// The UI window's one identity window: made at the first 32799, read again
// at the next ones, closed with the other information windows.
#include "app.h"
#include "identity.h"

#include <plat/window.h>

void C_WUiDllWin::ShowPhoneIdInfo() {
  if (m_pPhoneIdInfo) {
    static_cast<C_WPhoneIdInfoDialog*>(m_pPhoneIdInfo)->ReadFromPhone();
  } else {
    // The view is made at the first command, with the class set the phone takes then.
    if (!m_pPhoneId) m_pPhoneId = rp258en::make_control<C_WPCIVIEWPHONEID, C_270PCIVIEWPHONEID>();
    auto* window = new C_WPhoneIdInfoDialog(*m_pPhoneId, nullptr);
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
