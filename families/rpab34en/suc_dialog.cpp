#include "suc_dialog.h"

#include "app.h"
#include "files/file_io.h"
#include "commands.h"
#include "files/user_file.h"
#include "files/wakeup_graphic.h"
#include "resource.h"
#include "settings_copy.h"
#include "settings_dialogs.h"

#include <rpab34/main.h>

#include <uicore/app.h>
#include <uicore/choosers.h>
#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/file.h>
#include <plat/profile.h>

namespace {

constexpr int kFileName = 1102, kSelectFile = 1104;
constexpr const char* kCaption = "SCM & User Settings";
constexpr UINT kStrNoFile = 32300, kStrNoBmp = 32301, kStrReadSome = 32302, kStrInvalidFormat = 32294;
constexpr UINT kStrSaveBmpFailed = 13020, kStrLoadBmpFailed = 13021;

}  // namespace

// ---- Both projects: the user settings ----

C_RQScmUserSettingsDialog::C_RQScmUserSettingsDialog(C_RQPCIUSER& user, HWND parent)
    : C_CorePciBaseDialog(316, uicore::wrap(user), parent), m_user(user) {
  OnCommand(kSelectFile, [this] {
    UpdateData(true);
    std::string chosen;
    if (uicore::choose_file(hwnd_, uicore::kSettingsFile, &chosen, m_strFile.empty() ? "default.suc" : m_strFile)) {
      m_strFile = chosen;
      UpdateData(false);
    }
  });
}

C_RQScmUserSettingsDialog::~C_RQScmUserSettingsDialog() { delete m_pProgress; }

std::string C_RQScmUserSettingsDialog::Section() const {
  // The designator is the phone's text: made safe before it names a section.
  return rpab34en::phone_section("Suck&Blow");
}

BOOL C_RQScmUserSettingsDialog::OnInitDialog() {
  C_CorePciBaseDialog::OnInitDialog();
  UseFixedFont(kFileName);
  m_strFile = C_COREINIFILE(GetUiApp()->ProfileName().c_str()).GETPROFILESTRING(Section().c_str(), "LastFileName", "");
  UpdateData(false);
  return TRUE;
}

void C_RQScmUserSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(kFileName, m_strFile);
}

BOOL C_RQScmUserSettingsDialog::CheckFileName(std::string* name, bool create) {
  return uicore::check_file_name(name, create) ? TRUE : FALSE;
}

void C_RQScmUserSettingsDialog::Progress(const char* text) {
  if (!m_pProgress) m_pProgress = new C_CoreMessageDialog(hwnd_, kCaption, text);
  else m_pProgress->SetText(text);
}

void C_RQScmUserSettingsDialog::PhoneFailed(UINT prompt_id, UINT status_index) {
  // A transfer the technician cancelled has no reason to tell.
  GetUiApp()->PromptError(prompt_id, GetTitle(), PCISTOPPED() ? 0 : status_index);
  m_bPhoneFailureShown = true;
}

// The files are checked (created for Read Phone) and the name remembered for
// this kind of phone; false, its prompt shown, when a file cannot be used.
bool C_RQScmUserSettingsDialog::PrepareFiles(bool create) {
  C_CoreUiDllApp* app = GetUiApp();
  if (!UpdateData(true)) return false;
  if (!CheckFileName(&m_strFile, create)) {
    app->PromptError(kStrNoFile, GetTitle(), 0);
    return false;
  }
  if (!CheckCompanion(create)) {
    app->PromptError(kStrNoBmp, GetTitle(), 0);
    return false;
  }
  UpdateData(false);
  C_COREINIFILE(app->ProfileName().c_str()).SETPROFILESTRING(Section().c_str(), "LastFileName", m_strFile.c_str());
  return true;
}

void C_RQScmUserSettingsDialog::ReadFromPhone() {
  if (!PrepareFiles(true)) return;
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(GetTitle(), "Reading Data from ME...");
  Progress("Reading User Settings from ME...");
  uicore::InputHeld held(hwnd_);
  // Cancel ends the read at its next request; the files stay as they were.
  uicore::CancelAtNextRequest cancel(m_pProgress, PCISETSTOPCHECK, PCISTOPPED);
  m_bPhoneFailureShown = false;
  if (!m_user.GETDATAFROMPHONE()) app->PromptError(kStrReadSome, GetTitle(), 0);
  // A file that could not be written whole is said so, not taken for saved.
  else if (!WriteFile(m_strFile) && !m_bPhoneFailureShown)
    app->PromptError(uicore::kStrLoadFileFailed, GetTitle(), 11002);
  app->SetStatusMessage("", "");
  delete m_pProgress;
  m_pProgress = nullptr;
}

void C_RQScmUserSettingsDialog::WriteToPhone() {
  if (!PrepareFiles(false)) return;
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(GetTitle(), "Writing Data to ME...");
  Progress("Writing Data to ME...");
  // A cancelled write stops between two entries: those sent keep their new
  // values, the rest of the phone its old ones.
  uicore::InputHeld held(hwnd_);
  uicore::CancelAtNextRequest cancel(m_pProgress, PCISETSTOPCHECK, PCISTOPPED);
  m_bPhoneFailureShown = false;
  if (ReadFile(m_strFile)) {
    Progress("Writing User Settings to ME...");
    if (!m_user.SETDATATOPHONE()) PhoneFailed(uicore::kStrWriteFailed, m_user.GETSTATUSINDEX());
  } else if (!m_bPhoneFailureShown) {
    app->PromptError(uicore::kStrLoadFileFailed, GetTitle(), kStrInvalidFormat);
  }
  app->SetStatusMessage("", "");
  delete m_pProgress;
  m_pProgress = nullptr;
}

BOOL C_RQScmUserSettingsDialog::WriteFile(const std::string& path) {
  // A file is replaced only by a whole copy: a phone that stops answering
  // half-way leaves the earlier copy as it was, never a mix of two phones.
  plat::ProfileDocument doc(path.c_str(), /*fresh=*/true);
  return ComposeFile(doc) && CommitFiles(doc);
}

BOOL C_RQScmUserSettingsDialog::ComposeFile(plat::ProfileDocument& doc) {
  Progress("Writing User Settings to file...");
  rq::files::compose_user_settings(doc, rpab34en::user_fields(m_user));
  return TRUE;
}

BOOL C_RQScmUserSettingsDialog::CommitFiles(plat::ProfileDocument& doc) {
  return doc.commit(/*owner_only=*/true) ? TRUE : FALSE;
}

BOOL C_RQScmUserSettingsDialog::ReadFile(const std::string& path) {
  Progress("Reading User Settings from file...");
  auto fields = rpab34en::user_fields(m_user);
  return rq::files::load_user_settings(path, fields, rq::files::MenuRule::kMissingIs255);
}

// ---- The graphic project: the graphic and the short code memory too ----

C_QScmUserSettingsDialog::C_QScmUserSettingsDialog(C_QPCIUSER& user, C_QPCISCM& scm, HWND parent)
    : C_RQScmUserSettingsDialog(user, parent), m_graphicUser(user), m_scm(scm) {}

void C_QScmUserSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_RQScmUserSettingsDialog::DoDataExchange(dx);
  m_strGraphicFile = rq::graphic::bmp_name_beside(m_strFile);
}

bool C_QScmUserSettingsDialog::CheckCompanion(bool create) {
  m_strGraphicFile = rq::graphic::bmp_name_beside(m_strFile);
  return CheckFileName(&m_strGraphicFile, create);
}

BOOL C_QScmUserSettingsDialog::ComposeFile(plat::ProfileDocument& doc) {
  if (!C_RQScmUserSettingsDialog::ComposeFile(doc)) return FALSE;
  Progress("Writing Graphics to file...");
  auto graphic = rpab34en::graphic_file(m_graphic, m_graphicUser);
  if (!graphic) {
    GetUiApp()->PromptError(kStrSaveBmpFailed, "", 0);
    m_strGraphicFile.clear();
    return FALSE;
  }
  m_graphicFile = std::move(*graphic);
  Progress("Reading SCM from ME...");
  if (rpab34en::revision() == 1) m_scm.GETNUMBEROFENTRIESFROMPHONE();
  switch (rpab34en::scm_phone_to_file(m_scm, doc)) {
    case rpab34en::ScmCopy::kDone: return TRUE;
    // The phone failed, not the file: said as a phone read.
    case rpab34en::ScmCopy::kPhoneFailed: PhoneFailed(kStrReadSome, m_scm.GETSTATUSINDEX()); break;
    case rpab34en::ScmCopy::kFileFailed: break;
  }
  return FALSE;
}

BOOL C_QScmUserSettingsDialog::CommitFiles(plat::ProfileDocument& doc) {
  // The picture and the file stand or fall together.
  plat::file::Rollback earlier({m_strGraphicFile});
  if (!rq::files::write_whole(m_strGraphicFile, m_graphicFile, false)) {
    GetUiApp()->PromptError(kStrSaveBmpFailed, "", 0);
    m_strGraphicFile.clear();
    return FALSE;
  }
  if (!C_RQScmUserSettingsDialog::CommitFiles(doc)) return FALSE;
  earlier.keep();
  return TRUE;
}

BOOL C_QScmUserSettingsDialog::ReadFile(const std::string& path) {
  if (!C_RQScmUserSettingsDialog::ReadFile(path)) return FALSE;
  Progress("Reading Graphics from file...");
  if (!rpab34en::load_graphic(m_graphic, m_graphicUser, m_strGraphicFile)) {
    GetUiApp()->PromptError(kStrLoadBmpFailed, "", 0);
    m_strGraphicFile.clear();
    return FALSE;
  }
  // User settings the phone would refuse stop here, before the short code
  // memory is written ahead of them.
  if (!m_user.CHECKDATA()) {
    PhoneFailed(uicore::kStrWriteFailed, m_user.GETSTATUSINDEX());
    return FALSE;
  }
  Progress("Writing SCM to ME...");
  m_scm.GETNUMBEROFENTRIESFROMPHONE();
  switch (rpab34en::scm_file_to_phone(m_scm, path)) {
    case rpab34en::ScmCopy::kDone: return TRUE;
    // The file was good: the phone refused the entry.
    case rpab34en::ScmCopy::kPhoneFailed: PhoneFailed(uicore::kStrWriteFailed, m_scm.GETSTATUSINDEX()); break;
    case rpab34en::ScmCopy::kFileFailed: break;
  }
  return FALSE;
}

namespace rpab34en {

void add_suc_command(C_RQUiDllWin& window) {
  window.OnCommand(ID_SCM_USER_SETTINGS, [] {
    // A project the library does not know gets nothing.
    const SettingsKind kind = project_policy(project()).user;
    if (kind == SettingsKind::kExtended) {
      C_QPCIUSER user;
      C_QPCISCM scm;
      C_QScmUserSettingsDialog dialog(user, scm, nullptr);
      dialog.DoModal();
    } else if (kind == SettingsKind::kPlain) {
      run_dialog<C_RQPCIUSER, C_RQScmUserSettingsDialog>();
    }
  });
}

}  // namespace rpab34en
