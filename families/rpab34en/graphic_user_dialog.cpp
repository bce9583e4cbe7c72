#include "graphic_user_dialog.h"

#include "app.h"
#include "files/file_io.h"
#include "files/wakeup_graphic.h"
#include "settings_copy.h"

#include <uicore/app.h>

#include <plat/file.h>

#include <cstdint>

namespace {

constexpr int kPreview = 1000, kGraphicFile = 1092, kEdit = 1019;
constexpr UINT kStrEditBeforeSave = 13019, kStrSaveBmpFailed = 13020, kStrLoadBmpFailed = 13021,
               kStrLaunchFailed = 13022;
constexpr std::size_t kGraphicLength = rq::graphic::kPhoneSize;

}  // namespace

C_QUserSettingsDialog::C_QUserSettingsDialog(C_QPCIUSER& user, HWND parent)
    : C_RQUserSettingsDialog(user, parent, 310), m_graphicUser(user) {
  // As the other fields: unknown until read or loaded.
  m_graphicUser.m_bGraphicKnown = false;
  OnCommand(kEdit, [this] { OnEdit(); });
  OnMessage(WM_DRAWITEM, [this](WPARAM id, LPARAM item) -> LRESULT {
    if (id != kPreview) return FALSE;
    m_preview.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(item));
    return TRUE;
  });
}

BOOL C_QUserSettingsDialog::OnInitDialog() {
  const BOOL result = C_RQUserSettingsDialog::OnInitDialog();
  m_preview.SubclassDlgItem(kPreview, hwnd_);
  UseFixedFont(kGraphicFile);
  m_preview.SetBits(m_graphicUser.m_abBlocks, kGraphicLength);
  m_preview.BitmapFromBits();
  m_preview.Redraw();
  return result;
}

void C_QUserSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_RQUserSettingsDialog::DoDataExchange(dx);
  dx.Text(kGraphicFile, m_strGraphicFile);
}

BOOL C_QUserSettingsDialog::SaveFile(const std::string& path) {
  // The settings and the picture beside them stand or fall together: the
  // earlier pair stays as it was unless both are written, never this
  // phone's settings beside another phone's picture.
  const std::string bmp = rq::graphic::bmp_name_beside(path);
  auto picture_failed = [this] {
    GetUiApp()->PromptError(kStrSaveBmpFailed, GetTitle(), 0);
    m_strGraphicFile.clear();
    UpdateData(false);
    return FALSE;
  };
  // The picture as the phone holds it now, not as last shown; none where
  // the phone did not give it.
  if (!m_graphicUser.m_bGraphicKnown) return picture_failed();
  const auto picture = rpab34en::graphic_file(m_preview, m_graphicUser);
  if (!picture) return picture_failed();
  plat::file::Rollback earlier({path, bmp});
  if (!C_RQUserSettingsDialog::SaveFile(path)) return FALSE;
  if (!rq::files::write_whole(bmp, *picture, false)) return picture_failed();
  earlier.keep();
  m_strGraphicFile = bmp;
  UpdateData(false);
  return TRUE;
}

BOOL C_QUserSettingsDialog::LoadFile(const std::string& path) {
  BOOL ok = C_RQUserSettingsDialog::LoadFile(path);
  m_strGraphicFile = rq::graphic::bmp_name_beside(path);
  if (!rpab34en::load_graphic(m_preview, m_graphicUser, m_strGraphicFile)) {
    GetUiApp()->PromptError(kStrLoadBmpFailed, GetTitle(), 0);
    m_strGraphicFile.clear();
    ok = FALSE;
  }
  m_preview.Redraw();
  return ok;
}

void C_QUserSettingsDialog::OnEdit() {
  if (m_strGraphicFile.empty()) {
    GetUiApp()->PromptError(kStrEditBeforeSave, GetTitle(), 0);
    return;
  }
  // The platform starts the desktop's opener with the file as one argument,
  // never through a shell line, so no file name can run a command.
  const auto started = reinterpret_cast<std::uintptr_t>(
      ShellExecute(hwnd_, "open", m_strGraphicFile.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (started < 32) GetUiApp()->PromptError(kStrLaunchFailed, GetTitle(), 0);
}
