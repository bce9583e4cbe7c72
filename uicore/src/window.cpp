/*
 * Implements the library's window object: a white background, a quick-info window it owns, and
 * deferred deletion of dialogs. delete_later() posts the dialog's pointer to this window, whose
 * handler, registered in the constructor, deletes it when the message loop gets there. The
 * refresh, close and listing methods work on m_pQuickInfo and accept that it is null.
 */
#include <uicore/window.h>

#include <uicore/app.h>
#include <uicore/dialog.h>
#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/window.h>

namespace {
// Posted to the window: delete the dialog object in lParam.
constexpr UINT kMsgDeleteDialog = WM_USER + 0x2D0;
}  // namespace

namespace uicore {
void delete_later(C_CoreDialog* dialog) {
  C_CoreUiDllWin* window = GetUiWnd();
  if (window && window->GetHandle()) {
    PostMessage(window->GetHandle(), kMsgDeleteDialog, 0, reinterpret_cast<LPARAM>(dialog));
  }
}
}  // namespace uicore

C_CoreUiDllWin::C_CoreUiDllWin() {
  OnMessage(kMsgDeleteDialog, [](WPARAM, LPARAM lp) -> LRESULT {
    delete reinterpret_cast<C_CoreDialog*>(lp);
    return 0;
  });
  OnMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps{};
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT r{};
    GetClientRect(hwnd_, &r);
    FillRect(dc, &r, GetStockBrush(WHITE_BRUSH));
    EndPaint(hwnd_, &ps);
    return 0;
  });
}

C_CoreUiDllWin::~C_CoreUiDllWin() {
  delete m_pQuickInfo;
  m_pQuickInfo = nullptr;
  // Clears the pointer m_ppBack refers to, so that its holder does not keep the address of a
  // deleted object.
  if (m_ppBack) *m_ppBack = nullptr;
  if (hwnd_) Detach();
}

void C_CoreUiDllWin::CloseInfoWindows() {
  delete m_pQuickInfo;
  m_pQuickInfo = nullptr;
}

std::vector<HWND> C_CoreUiDllWin::InfoWindows() {
  std::vector<HWND> windows;
  if (m_pQuickInfo) windows.push_back(m_pQuickInfo->GetHandle());
  return windows;
}

void C_CoreUiDllWin::WriteActRepair() {
  C_CoreUiDllApp* app = GetUiApp();
  if (!app || !app->FnMain()) return;
  // A record that did not reach the file is said, so that nobody takes the
  // file's PSN, another phone's, for this one.
  if (!C_COREINIFILE(app->ActRepairFile().c_str()).SETPROFILESTRING("ActRepair", "PSN", app->FnMain()->Psn()))
    app->PromptError(uicore::kStrSaveFileFailed, "", uicore::kStrFileError);
}

void C_CoreUiDllWin::RefreshQuickInfo() {
  if (m_pQuickInfo) m_pQuickInfo->UpdateData(false);
}

void C_CoreUiDllWin::RefreshAndFocus() {
  RefreshQuickInfo();
  if (hwnd_) SetFocus(hwnd_);
}
