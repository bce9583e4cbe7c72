// Flash Phone: the programmer binding is loaded per command; the dialog
// keeps the user settings across the flash.
#include "flash_dialog.h"

#include "app.h"
#include "files/file_io.h"
#include "files/user_file.h"
#include "files/wakeup_graphic.h"
#include "resource.h"
#include "settings_copy.h"
#include "settings_dialogs.h"

#include <plat/file.h>
#include <plat/profile.h>
#include <uicore/choosers.h>
#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/window.h>

#include <cstdio>

namespace {

constexpr UINT kIdd = 319;
constexpr int kIdFileName = 1102, kIdFlash = 1009, kIdSelectFile = 1104;
constexpr UINT kCmScanPhone = 57345;  // the main program's phone scan

constexpr UINT kStrReadFailed = 32302, kStrInvalidFormat = 32294, kStrFileError = 11002;
constexpr UINT kStrTurnPhoneOn = 13642, kStrNoCommunication = 13643, kStrNoCommunicationWhy = 13644;
constexpr UINT kStrSaveSettings = 13645;
constexpr UINT kStrSaveBmpFailed = 13020, kStrLoadBmpFailed = 13021;
// The explanation of each result code of a failed flash, from 2.
constexpr UINT kStrResult[] = {13638, 13639, 13640, 13641};

constexpr uicore::Chooser kImageFile{false, "img", nullptr, 0x100C, uicore::kFilterAll};
constexpr int kFlashMinutes = 7;

}  // namespace

C_RQFlashPhoneDialog::C_RQFlashPhoneDialog(C_RQPCIFLASH& flash, C_RQPCIUSER& user, HWND parent)
    : C_CorePciBaseDialog(kIdd, uicore::wrap(flash), parent), m_flash(flash), m_user(user) {
  m_bTestNeeded = 1;
  m_nWritePrompt = uicore::kStrWriteFailed;
  // Without an app or a main object the designator is empty; the section name is still built, so
  // the last file name has a place to be kept.
  const char* designator = GetUiApp() && GetUiApp()->FnMain() ? GetUiApp()->FnMain()->Designator() : "";
  m_section = rpab34en::section_name(designator) + "Flash";
  OnCommand(kIdFlash, [this] { WriteToPhone(); });
  OnCommand(kIdSelectFile, [this] { ChooseFlashFile(); });
}

// The first call opens the message window and later calls only change its text, so steps that
// follow each other share one window until EndProgress.
void C_RQFlashPhoneDialog::ShowProgress(const std::string& text) {
  if (!m_pMessage) m_pMessage = new C_CoreMessageDialog(GetHandle(), GetTitle(), text);
  else m_pMessage->SetText(text);
}

// May be called with no message showing, as deleting null does nothing. Clearing the pointer is
// what lets the next ShowProgress open a new window instead of writing to a deleted one.
void C_RQFlashPhoneDialog::EndProgress() {
  delete m_pMessage;
  m_pMessage = nullptr;
}

void C_RQFlashPhoneDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(kIdFileName, m_strFileName);
  // The control object learns the file name only on a saving exchange; a name just chosen or read
  // from the profile is in m_strFileName alone until then.
  if (dx.Saving()) m_flash.SETFILENAME(m_strFileName.c_str());
}

// m_bSettingsSaved changes its meaning here: on entry it says that a copy may be offered, on exit
// that one was written whole. OnDestroy restores the settings only by that second meaning.
BOOL C_RQFlashPhoneDialog::OnInitDialog() {
  C_CoreUiDllApp* app = GetUiApp();
  char name[201] = {};
  // The tests run left to right, so the technician is asked only when a copy is allowed and a file
  // name could be made. A no to any of them ends in the else branch, which clears the flag.
  if (m_bSettingsSaved && m_flash.CRETATESETTINGFILENAME(name, sizeof name - 1) &&
      app->PromptYesNo(kStrSaveSettings, GetTitle())) {
    m_settingsFile = name;
    app->SetStatusMessage(GetTitle(), "Reading Data from ME...");
    ShowProgress("Reading User Settings from ME...");
    if (!m_user.GETDATAFROMPHONE()) {
      app->PromptError(kStrReadFailed, GetTitle(), 0);
      m_bSettingsSaved = 0;
    } else if (!SaveSettingsFile(m_settingsFile)) {
      // Settings not saved whole are not restored: that is said now,
      // before the phone is flashed.
      m_bSettingsSaved = 0;
    }
    app->SetStatusMessage("", "");
    EndProgress();
  } else {
    m_bSettingsSaved = 0;
  }
  C_CorePciBaseDialog::OnInitDialog();
  // The base class has reported trouble, so the programmer's setup and the file name field are
  // left untouched.
  if (!IsOk()) return TRUE;
  C_COREINIFILE station(app->ProfileName().c_str());
  const short level = station.GETPROFILEINT("LOGGING", "ErrorReportingLevel", 0);
  const short port = station.GETPROFILEINT("Z2BUS", "Port", 1);
  // The setup structure may be absent, and the two pointers are written through only after this
  // check. Both values are cut to a byte.
  if (m_flash.GETSETUPSTRUCT()) {
    *m_flash.GETERRORLEVEL() = BYTE(level);
    *m_flash.GETPORT() = BYTE(port);
  }
  UseFieldFont(kIdFileName);
  m_strFileName = station.GETPROFILESTRING(m_section.c_str(), "LastFileName", "");
  UpdateData(false);
  SetModified(1);
  return TRUE;
}

void C_RQFlashPhoneDialog::ChooseFlashFile() {
  C_COREINIFILE station(GetUiApp()->ProfileName().c_str());
  std::string dir = station.GETPROFILESTRING("DIRECTORIES", "Images", ".\\images");
  // One trailing backslash is dropped, so ".\images\" and ".\images" give the chooser the same
  // directory.
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  std::string path;
  // The current name is offered again as the starting choice; cancelling leaves both the member
  // and the field as they were.
  if (!uicore::choose_file(GetHandle(), kImageFile, &path, m_strFileName.empty() ? "default.img" : m_strFileName,
                           dir))
    return;
  m_strFileName = path;
  UpdateData(false);
}

void C_RQFlashPhoneDialog::WriteToPhone() {
  char text[80];
  std::snprintf(text, sizeof text, "Flashing phone.\r\n This can take upto %i minutes", kFlashMinutes);
  // The window is made directly, not through ShowProgress, so no other message may be open at this
  // point; OnInitDialog has ended its own by then.
  m_pMessage = new C_CoreMessageDialog(GetHandle(), "Flash Phone", text);
  C_CorePciBaseDialog::WriteToPhone();
  // The flag follows the latest attempt: a failed flash after a good one clears it again, and
  // OnDestroy then skips the factory set and the restore. The file name below is remembered
  // whatever the outcome.
  m_bFlashed = m_flash.GETSTATUS() == 0 ? 1 : 0;
  C_COREINIFILE(GetUiApp()->ProfileName().c_str())
      .SETPROFILESTRING(m_section.c_str(), "LastFileName", m_strFileName.c_str());
  EndProgress();
}

// Returns TRUE when there is an error, after showing it. The status index is the fallback
// explanation and only a general status may replace it: result code 3, for example, picks
// kStrResult[1], which is 13639.
BOOL C_RQFlashPhoneDialog::CheckPciError(UINT prompt_id) {
  const WORD status = m_flash.GETSTATUS();
  if (status == 0) return FALSE;
  UINT why = m_flash.GETSTATUSINDEX();
  const WORD result = m_flash.GETRESULTCODE();
  if (status == fncore::pci::kGeneral) {
    // The result codes 2 to 5 tell what failed; any other leaves the status
    // to say it (a flash file that cannot be opened is a file error).
    if (result >= 2 && result <= 5) why = kStrResult[result - 2];
    else if (!m_flash.ISFILEOK(m_flash.GETFILENAME())) why = kStrFileError;
  }
  GetUiApp()->PromptError(prompt_id, GetTitle(), why);
  return TRUE;
}

// The work after a flash is done here, once the window closes. The members stay usable after the
// base class's OnDestroy because the command handler holds the dialog and its control objects as
// locals until DoModal returns.
void C_RQFlashPhoneDialog::OnDestroy() {
  C_CoreUiDllApp* app = GetUiApp();
  if (m_bFlashed) app->PromptOkCancel(kStrTurnPhoneOn, GetTitle(), FALSE);
  C_CorePciBaseDialog::OnDestroy();
  HWND window = GetUiWnd() ? GetUiWnd()->GetHandle() : nullptr;
  // A failed last operation ends here with a phone scan, and nothing is written to the phone; a
  // settings file saved earlier stays on disk.
  if (m_flash.GETSTATUS() != 0) {
    app->PromptError(kStrNoCommunication, GetTitle(), kStrNoCommunicationWhy);
    if (window) SendMessage(window, WM_COMMAND, kCmScanPhone, 0);
    return;
  }
  if (!m_bFlashed) return;
  // SendMessage returns only after the window procedure has handled the command, whereas a posted
  // message would let the factory set below start first.
  if (window) SendMessage(window, WM_COMMAND, ID_INIT_NORMAL_MODE, 0);
  // Each step after the flash says when it failed: a phone left without
  // its factory set or its user settings must not look done.
  m_factory.m_nKind = 0;
  // A failure is reported but does not stop the restore of the user settings that follows.
  if (!m_factory.SETDATATOPHONE()) app->PromptError(uicore::kStrWriteFailed, GetTitle(), m_factory.GETSTATUSINDEX());
  if (!m_bSettingsSaved) return;
  app->SetStatusMessage(GetTitle(), "Writing Data to ME...");
  ShowProgress("Writing Data to ME...");
  // Loading fills m_user from the file and the call below sends it. When the load fails nothing of
  // m_user is sent, even though some of its fields may already have been overwritten.
  if (LoadSettingsFile(m_settingsFile)) {
    ShowProgress("Writing User Settings to ME...");
    if (!m_user.SETDATATOPHONE()) app->PromptError(uicore::kStrWriteFailed, GetTitle(), m_user.GETSTATUSINDEX());
  }
  app->SetStatusMessage("", "");
  EndProgress();
}

BOOL C_RQFlashPhoneDialog::SaveSettingsFile(const std::string& path) {
  // A phone that stops answering half-way leaves the earlier file as it was.
  plat::ProfileDocument doc(path.c_str(), /*fresh=*/true);
  return ComposeSettings(doc) && CommitSettings(doc, path);
}

// m_user must already hold the phone's data: OnInitDialog reads it before SaveSettingsFile is
// called.
BOOL C_RQFlashPhoneDialog::ComposeSettings(plat::ProfileDocument& doc) {
  rq::files::compose_user_settings(doc, rpab34en::user_fields(m_user));
  return TRUE;
}

BOOL C_RQFlashPhoneDialog::CommitSettings(plat::ProfileDocument& doc, const std::string& path) {
  (void)path;
  // Owner-only, because the document carries the phone's security code.
  if (doc.commit(/*owner_only=*/true)) return TRUE;
  GetUiApp()->PromptError(uicore::kStrLoadFileFailed, GetTitle(), kStrFileError);
  return FALSE;
}

BOOL C_RQFlashPhoneDialog::LoadSettingsFile(const std::string& path) {
  auto fields = rpab34en::user_fields(m_user);
  if (rq::files::load_user_settings(path, fields, rq::files::MenuRule::kMissingFails)) return TRUE;
  GetUiApp()->PromptError(uicore::kStrLoadFileFailed, GetTitle(), kStrInvalidFormat);
  return FALSE;
}

// ---- The graphic project ----

C_QFlashPhoneDialog::C_QFlashPhoneDialog(C_RQPCIFLASH& flash, C_QPCIUSER& user, C_QPCISCM& scm, HWND parent)
    : C_RQFlashPhoneDialog(flash, user, parent), m_graphicUser(user), m_scm(scm) {}

// Gathers everything before anything is written: the picture's bytes wait in m_graphicFile until
// CommitSettings, so a phone that fails while its short code entries are read leaves both files on
// disk unchanged.
BOOL C_QFlashPhoneDialog::ComposeSettings(plat::ProfileDocument& doc) {
  if (!C_RQFlashPhoneDialog::ComposeSettings(doc)) return FALSE;
  C_CoreUiDllApp* app = GetUiApp();
  auto graphic = rpab34en::graphic_file(m_graphic, m_graphicUser);
  if (!graphic) {
    app->PromptError(kStrSaveBmpFailed, "", 0);
    return FALSE;
  }
  m_graphicFile = std::move(*graphic);
  // The phones that tell their count are read to their last entry, so an
  // entry that does not come is a failure, not the end.
  if (rpab34en::revision() == 1) m_scm.GETNUMBEROFENTRIESFROMPHONE();
  switch (rpab34en::scm_phone_to_file(m_scm, doc)) {
    case rpab34en::ScmCopy::kDone: return TRUE;
    case rpab34en::ScmCopy::kPhoneFailed: app->PromptError(kStrReadFailed, GetTitle(), m_scm.GETSTATUSINDEX()); break;
    case rpab34en::ScmCopy::kFileFailed: app->PromptError(uicore::kStrLoadFileFailed, GetTitle(), kStrFileError); break;
  }
  return FALSE;
}

BOOL C_QFlashPhoneDialog::CommitSettings(plat::ProfileDocument& doc, const std::string& path) {
  // The picture and the file stand or fall together.
  const std::string bmp = rq::graphic::bmp_name_beside(path);
  // Must stand before the write that replaces the picture. Both failure returns below leave
  // without keep(); only when the settings file is committed too is the new picture kept.
  plat::file::Rollback earlier({bmp});
  if (!rq::files::write_whole(bmp, m_graphicFile, false)) {
    GetUiApp()->PromptError(kStrSaveBmpFailed, "", 0);
    return FALSE;
  }
  if (!C_RQFlashPhoneDialog::CommitSettings(doc, path)) return FALSE;
  earlier.keep();
  return TRUE;
}

// The base class and the graphic step fill the same user object, since the constructor hands it to
// both. Unlike the base version, this one also writes to the phone, so it may return FALSE with
// some short code entries already sent.
BOOL C_QFlashPhoneDialog::LoadSettingsFile(const std::string& path) {
  if (!C_RQFlashPhoneDialog::LoadSettingsFile(path)) return FALSE;
  C_CoreUiDllApp* app = GetUiApp();
  if (!rpab34en::load_graphic(m_graphic, m_graphicUser, rq::graphic::bmp_name_beside(path))) {
    app->PromptError(kStrLoadBmpFailed, "", 0);
    app->PromptError(uicore::kStrLoadFileFailed, GetTitle(), kStrInvalidFormat);
    return FALSE;
  }
  // The entries go to the phone once all have loaded; the user settings only
  // after all of them went.
  switch (rpab34en::scm_file_to_phone(m_scm, path)) {
    case rpab34en::ScmCopy::kDone: return TRUE;
    case rpab34en::ScmCopy::kPhoneFailed: app->PromptError(uicore::kStrWriteFailed, GetTitle(), m_scm.GETSTATUSINDEX()); break;
    case rpab34en::ScmCopy::kFileFailed: app->PromptError(uicore::kStrLoadFileFailed, GetTitle(), kStrInvalidFormat); break;
  }
  return FALSE;
}

namespace rpab34en {

void add_flash_command(C_RQUiDllWin& window) {
  window.OnCommand(ID_FLASH_PHONE, [] {
    // Declared before the flash object, which holds a pointer to it: locals are destroyed in
    // reverse order, so the library outlives the dialog and every object that uses it.
    C_COREQLS8DLL programmer("QLS8.DLL");
    if (!programmer.IsValid()) {
      MessageBox(GetUiApp()->MainFrame(), "Can't load QLS8.DLL!", "Error!", MB_OK);
      return;
    }
    C_RQPCIFLASH flash(&programmer);
    const bool connected = GetUiApp()->FnMain() && GetUiApp()->FnMain()->PhoneIdentified();
    // The project is asked for only when a phone has been identified. Without one the plain dialog
    // still opens, so a phone that does not answer can be flashed.
    const WORD p = connected ? project() : 0;
    if (connected && project_policy(p).user == SettingsKind::kExtended) {
      // The graphic project's phones keep their graphic and short code
      // memory across the flash too.
      C_QPCIUSER user;
      C_QPCISCM scm;
      C_QFlashPhoneDialog dialog(flash, user, scm, nullptr);
      dialog.DoModal();
      return;
    }
    // Among connected phones without extended settings only projects 32 and 41 go on; one of
    // project 40, say, gets no dialog at all.
    if (connected && p != 32 && p != 41) return;
    C_RQPCIUSER user;
    C_RQFlashPhoneDialog dialog(flash, user, nullptr);
    // Has to come before DoModal, which runs OnInitDialog, where the flag is tested: with no
    // identified phone there are no settings to read, so no copy is offered.
    if (!connected) dialog.m_bSettingsSaved = 0;
    dialog.DoModal();
  });
}

}  // namespace rpab34en
