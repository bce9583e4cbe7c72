#include "user_settings_dialog.h"

#include "files/file_names.h"
#include "memory_resource.h"
#include "user_texts.h"

#include <uicore/app.h>
#include <uicore/ini_file.h>

#include <plat/file.h>
#include <plat/profile.h>
#include <plat/text.h>

#include <cstdio>

namespace {

constexpr std::size_t kSecurityChars = 5;
constexpr std::size_t kMessageChars = 52;

}  // namespace

C_UserSettingsDialog::C_UserSettingsDialog(C_31XPCIUSER& user, HWND parent)
    : C_CoreUserSettingsDialog(IDD_USER_SETTINGS, uicore::wrap(user), parent), m_user(user) {
  m_strMasterCode.clear();
  m_bCloseOnStartFailure = 0;
  m_bLocalModeNeeded = 1;
  m_user.m_bEdit = 1;
  m_preview.m_nWidth = kGraphicWidth;
  m_preview.m_nHeight = kGraphicHeight;
  OnCommand(IDC_USER_EDIT, [this] { OnEdit(); });
  OnMessage(WM_DRAWITEM, [this](WPARAM id, LPARAM item) -> LRESULT {
    if (id != IDC_USER_PREVIEW) return FALSE;
    m_preview.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(item));
    return TRUE;
  });
}

BOOL C_UserSettingsDialog::OnInitDialog() {
  const BOOL result = C_CoreUserSettingsDialog::OnInitDialog();
  m_preview.SubclassDlgItem(IDC_USER_PREVIEW, hwnd_);
  m_preview.LoadBitmaps(IDB_PREVIEW);
  UseFixedFont(IDC_USER_GRAPHIC_FILE);
  m_preview.SetBits(m_user.m_pPicture, m_user.GETSIZE());
  m_preview.BitmapFromBits();
  m_preview.Redraw();
  ShowWindow(GetDlgItem(IDC_USER_MASTER_LABEL), SW_HIDE);
  ShowWindow(GetDlgItem(IDC_USER_MASTER), SW_HIDE);
  return result;
}

void C_UserSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    m_strSecurityId = m_user.m_szSecurityId;
    std::string message = m_user.m_szWakeUpMessage;
    OemToAnsi(message.c_str(), message.data());
    m_strWakeupMessage = message;
  }
  C_CoreUserSettingsDialog::DoDataExchange(dx);
  dx.Text(IDC_USER_GRAPHIC_FILE, m_strGraphicFile);
  if (!dx.Saving()) return;
  for (char c : m_strSecurityId) {
    if (c < '0' || c > '9') {
      HWND edit = dx.Control(IDC_USER_SECURITY);
      SetFocus(edit);
      SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
      throw plat::fw::ExchangeFailed();
    }
  }
  std::snprintf(m_user.m_szSecurityId, sizeof m_user.m_szSecurityId, "%.*s", static_cast<int>(kSecurityChars),
                m_strSecurityId.c_str());
  std::string message = m_strWakeupMessage;
  AnsiToOem(message.c_str(), message.data());
  std::snprintf(m_user.m_szWakeUpMessage, sizeof m_user.m_szWakeUpMessage, "%.*s", static_cast<int>(kMessageChars),
                message.c_str());
}

BOOL C_UserSettingsDialog::SaveFile(const std::string& path) {
  // The file is replaced whole, readable by its owner only (it holds the
  // security code), and stands or falls with the picture beside it: a
  // picture that cannot be saved puts the earlier file back, so a later load
  // never pairs this phone's texts with another phone's picture. A file that
  // was not saved is told by the Save File button, after the picture's box.
  plat::ProfileDocument file(path.c_str(), /*fresh=*/true);
  if (!kp31xen::save_user_texts(file, m_user)) return FALSE;
  plat::file::Rollback earlier({path});
  if (!file.commit(/*owner_only=*/true)) return FALSE;
  m_strGraphicFile = kp31xen::companion_name(path, ".BMP");
  m_preview.SetBits(m_user.m_pPicture, m_user.GETSIZE());
  m_preview.BitmapFromBits();
  const bool picture = m_preview.SaveBmpFile(m_strGraphicFile);
  if (picture) {
    earlier.keep();
  } else {
    GetUiApp()->PromptError(IDS_SAVE_BMP_FAILED, GetTitle(), 0);
    m_strGraphicFile.clear();
  }
  UpdateData(false);
  return picture ? TRUE : FALSE;
}

BOOL C_UserSettingsDialog::LoadFile(const std::string& path) {
  C_COREINIFILE file(path.c_str());
  // A file without the security code still gives its message and graphic.
  BOOL ok = kp31xen::load_user_texts(file, m_user) ? TRUE : FALSE;
  m_strGraphicFile = kp31xen::companion_name(path, ".BMP");
  if (m_preview.LoadBmpFile(m_strGraphicFile, m_user.GETSIZE())) {
    kp31xen::copy_graphic(m_preview, m_user);
  } else {
    GetUiApp()->PromptError(IDS_LOAD_BMP_FAILED, GetTitle(), 0);
    m_strGraphicFile.clear();
    ok = FALSE;
  }
  m_preview.Redraw();
  return ok;
}

void C_UserSettingsDialog::OnEdit() {
  if (m_strGraphicFile.empty()) {
    GetUiApp()->PromptError(IDS_EDIT_BEFORE_SAVE, GetTitle(), 0);
    return;
  }
  const auto started = reinterpret_cast<std::uintptr_t>(
      ShellExecute(hwnd_, "open", m_strGraphicFile.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (started < 32) GetUiApp()->PromptError(IDS_LAUNCH_FAILED, GetTitle(), 0);
}
