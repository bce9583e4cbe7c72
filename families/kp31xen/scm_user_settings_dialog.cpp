#include "scm_user_settings_dialog.h"

#include "app.h"
#include "files/file_names.h"
#include "memory_resource.h"
#include "scm_dialog.h"
#include "user_texts.h"

#include <uicore/app.h>
#include <uicore/choosers.h>
#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using kp31xen::kUserSection;
constexpr const char* kCaption = "SCM & User Settings";
constexpr WORD kNoAnswer = 129;  // the phone does not answer

// A byte of the file: decimal digits between optional blanks, an empty text
// being 0; false for anything a byte does not hold ("300", "-1", "x").
bool decimal(const std::string& text, BYTE* value) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  const std::string digits = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long n = digits.empty() ? 0 : std::strtoul(digits.c_str(), nullptr, 10);
  if (n > 255) return false;
  *value = static_cast<BYTE>(n);
  return true;
}

bool all_digits(const char* text) {
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// The text before the next ',' (all of the rest without one); the rest after it.
std::string take_field(std::string* rest) {
  const std::size_t comma = rest->find(',');
  std::string field = rest->substr(0, comma);
  *rest = comma == std::string::npos ? "" : rest->substr(comma + 1);
  return field;
}

}  // namespace

C_ScmUserSettingsDialog::C_ScmUserSettingsDialog(C_31XPCIUSER& user, C_31XPCISCM& scm, HWND parent)
    : C_CorePciBaseDialog(IDD_SCM_USER_SETTINGS, uicore::wrap(user), parent), m_user(user), m_scm(scm) {
  m_bLocalModeNeeded = 1;
  m_graphic.m_nWidth = 84;
  m_graphic.m_nHeight = 48;
  OnCommand(IDC_SUC_SELECT, [this] {
    UpdateData(true);
    uicore::choose_and_remember(hwnd_, uicore::kSettingsFile, &m_strFile, GetUiApp()->ProfileName(), Section(),
                                "LastFileName", m_strFile.empty() ? "default.suc" : m_strFile);
    UpdateData(false);
  });
}

C_ScmUserSettingsDialog::~C_ScmUserSettingsDialog() { CloseProgress(); }

std::string C_ScmUserSettingsDialog::Section() const {
  return std::string(kp31xen::app().Main().GETPHONEDESIGNATOR()) + "Suck&Blow";
}

BOOL C_ScmUserSettingsDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  UseFixedFont(IDC_SUC_FILE);
  m_strFile = C_COREINIFILE(GetUiApp()->ProfileName().c_str()).GETPROFILESTRING(Section().c_str(), "LastFileName",
                                                                                 "default.suc");
  UpdateData(false);
  return result;
}

void C_ScmUserSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(IDC_SUC_FILE, m_strFile);
  SetFileNames(m_strFile);
}

void C_ScmUserSettingsDialog::SetFileNames(const std::string& path) {
  m_strFile = path;
  m_strGraphicFile = kp31xen::companion_name(path, ".BMP");
  m_strListFile = kp31xen::companion_name(path, ".BIN");
}

BOOL C_ScmUserSettingsDialog::CheckFileName(std::string* name, bool create) {
  return uicore::check_file_name(name, create) ? TRUE : FALSE;
}

void C_ScmUserSettingsDialog::OpenProgress(const char* text) {
  CloseProgress();
  m_pProgress = new C_CoreMessageDialog(hwnd_, kCaption, text);
}

void C_ScmUserSettingsDialog::CloseProgress() {
  if (!m_pProgress) return;
  m_pProgress->Destroy();
  delete m_pProgress;
  m_pProgress = nullptr;
}

bool C_ScmUserSettingsDialog::Progress(const char* text) {
  if (!m_pProgress) return true;
  m_pProgress->SetText(text);
  return !m_pProgress->CheckCancel();
}

// The file set is checked (created for Read Phone) and remembered before a
// transfer; false, with its prompt shown, when a file cannot be used.
bool C_ScmUserSettingsDialog::PrepareFiles(bool create) {
  C_CoreUiDllApp* app = GetUiApp();
  if (!UpdateData(true)) return false;
  if (!CheckFileName(&m_strFile, create)) {
    app->PromptError(IDS_OPEN_FILE_FAILED, GetTitle(), 0);
    return false;
  }
  UpdateData(false);
  if (!CheckFileName(&m_strGraphicFile, create) || !CheckFileName(&m_strListFile, create)) {
    app->PromptError(create ? IDS_SAVE_BMP_FAILED : IDS_LOAD_BMP_FAILED, GetTitle(), 0);
    return false;
  }
  C_COREINIFILE(app->ProfileName().c_str()).SETPROFILESTRING(Section().c_str(), "LastFileName", m_strFile.c_str());
  return true;
}

void C_ScmUserSettingsDialog::ReadFromPhone() {
  if (!PrepareFiles(true)) return;
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(GetTitle(), "Reading Data from ME...");
  OpenProgress("Reading User Settings from ME...");
  uicore::InputHeld held(hwnd_);
  uicore::CancelAtNextRequest cancel(m_pProgress, PCISETSTOPCHECK, PCISTOPPED);
  // Settings the phone did not give whole never replace an earlier copy.
  const BOOL read = m_user.GETDATAFROMPHONE();
  const BOOL written = read && WriteFile(m_strFile);
  // A short code memory entry that did not come is said with its status; a
  // read the technician cancelled has no reason to tell.
  const bool entry_failed = read && m_scm.GETSTATUS() != 0;
  const WORD reason = cancel.cancelled() ? 0 : entry_failed ? m_scm.GETSTATUSINDEX() : m_user.GETSTATUSINDEX();
  if (!(read && written)) app->PromptError(uicore::kStrReadFailed, GetTitle(), reason);
  app->SetStatusMessage("", "");
  CloseProgress();
}

void C_ScmUserSettingsDialog::WriteToPhone() {
  if (!PrepareFiles(false)) return;
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(GetTitle(), "Writing Data to ME...");
  OpenProgress("Writing Data to ME...");
  // A cancelled write stops between two entries: those sent keep their new
  // values, the rest of the phone its old ones.
  uicore::InputHeld held(hwnd_);
  uicore::CancelAtNextRequest cancel(m_pProgress, PCISETSTOPCHECK, PCISTOPPED);
  // Nothing of a file set that did not load whole goes to the phone.
  const BOOL loaded = ReadFile(m_strFile);
  BOOL written = FALSE;
  if (loaded) {
    Progress("Writing User Settings to ME...");
    written = m_user.SETDATATOPHONE();
  }
  if (!(loaded && written)) app->PromptError(IDS_WRITE_SOME_FAILED, GetTitle(), 0);
  app->SetStatusMessage("", "");
  CloseProgress();
}

BOOL C_ScmUserSettingsDialog::WriteFile(const std::string& path) {
  // The .suc file is composed whole while the short code memory is read and
  // replaces the earlier one only once everything came: a phone that stops
  // answering, or a Cancel, leaves the earlier file set as it was. It holds
  // the security code: only its owner may read it.
  plat::ProfileDocument file(path.c_str(), /*fresh=*/true);
  if (!Progress("Writing User Settings to file...")) return FALSE;
  file.set(kUserSection, "SecurityId", m_user.m_szSecurityId);
  BYTE second = 0, index = 0, first = 0;
  for (WORD i = 0; m_user.GETMENUSETTING(i, second, index, first); ++i) {
    // The file keeps each record's bytes in record order.
    char key[16], value[32];
    std::snprintf(key, sizeof key, "Menu%u", i);
    std::snprintf(value, sizeof value, "%u,%u,%u", index, first, second);
    file.set(kUserSection, key, value);
  }
  char name[51] = {}, number[51] = {};
  BYTE type = 0;
  m_user.GETVOICEBOX(name, number, type);
  const std::string voice_box = std::string(number) + "," + std::to_string(type) + "," + name;
  file.set(kUserSection, "VoiceMailBox", voice_box.c_str());

  if (!Progress("Writing SCM to file...")) return FALSE;
  C_ScmDialog entries(m_scm, nullptr);
  m_scm.READNUMBEROFENTRIES();
  for (int j = 0; j < m_scm.GETNUMBEROFENTRIES(); ++j) {
    m_scm.m_nLocation = static_cast<WORD>(j);
    // A phone that stopped answering ends the copy (an empty location is
    // refused, and kept as an empty entry).
    if (m_user.GETSTATUS() == kNoAnswer) return FALSE;
    const bool read = m_scm.GETDATAFROMPHONE();
    if (!read && m_scm.GETSTATUS() == kNoAnswer) return FALSE;
    entries.WriteFileEntry(file, j, read ? kp31xen::ScmEntry{m_scm.GETNAME(), m_scm.GETNUMBER(), m_scm.GETGROUPID()}
                                         : kp31xen::ScmEntry{});
  }
  BYTE hour = 0, minute = 0;
  const BOOL alarm = m_user.GETALARM(hour, minute);
  file.set(kUserSection, "Alarm", alarm ? "1" : "0");
  if (alarm) {
    file.set(kUserSection, "AlarmHour", long(hour));
    file.set(kUserSection, "AlarmMinute", long(minute));
  }
  file.set(kUserSection, "WakeupMessage", plat::profile_value(m_user.m_szWakeUpMessage).c_str());
  if (!file.ok()) return FALSE;

  // All came: the list settings, the graphic, then the .suc file. A set
  // that does not get written whole is put back as it was: a graphic that
  // cannot be saved too, or the set would pair this phone's settings with
  // another phone's graphic.
  plat::file::Rollback earlier({m_strListFile, m_strGraphicFile});
  if (!Progress("Writing CLI settings to file...")) return FALSE;
  if (!m_user.SAVELISTSETTINGS(m_strListFile.c_str())) return FALSE;
  if (!Progress("Writing Graphics to file...")) return FALSE;
  m_graphic.SetBits(m_user.m_pPicture, m_user.GETSIZE());
  if (!m_graphic.BitmapFromBits() || !m_graphic.SaveBmpFile(m_strGraphicFile)) {
    GetUiApp()->PromptError(IDS_SAVE_BMP_FAILED, GetTitle(), 0);
    m_strGraphicFile.clear();
    return FALSE;
  }
  if (!file.commit(/*owner_only=*/true)) return FALSE;
  earlier.keep();
  return TRUE;
}

BOOL C_ScmUserSettingsDialog::ReadFile(const std::string& path) {
  C_COREINIFILE file(path.c_str());
  // A value no byte holds, or a security code the phone would refuse, makes
  // the file unfit before anything reaches the phone.
  auto malformed = [this] {
    GetUiApp()->PromptError(IDS_INVALID_FILE_FORMAT, GetTitle(), 0);
    return FALSE;
  };
  if (!Progress("Reading User Settings from file...")) return FALSE;
  // Without the security code the data is incomplete: nothing more is taken.
  const bool complete = kp31xen::load_user_texts(file, m_user);
  if (file.GETPROFILEINT(kUserSection, "Alarm", 0) != 0) {
    BYTE hour = 0, minute = 0;
    if (!decimal(file.GETPROFILESTRING(kUserSection, "AlarmHour", "8"), &hour) ||
        !decimal(file.GETPROFILESTRING(kUserSection, "AlarmMinute", "0"), &minute))
      return malformed();
    // The phone's clock has no such time.
    if (hour > 23 || minute > 59) return malformed();
    m_user.SETALARM(1, hour, minute);
  } else {
    m_user.SETALARM(0, 0, 0);
  }
  if (!complete) return FALSE;
  if (!all_digits(m_user.m_szSecurityId)) return malformed();

  if (!Progress("Reading Graphics from file...")) return FALSE;
  if (!m_graphic.LoadBmpFile(m_strGraphicFile, m_user.GETSIZE())) {
    GetUiApp()->PromptError(IDS_LOAD_BMP_FAILED, GetTitle(), 0);
    m_strGraphicFile.clear();
    return FALSE;
  }
  kp31xen::copy_graphic(m_graphic, m_user);

  if (!Progress("Reading UI settings from file...")) return FALSE;
  // The file's records only: none of a phone read before stays among them.
  m_user.m_MenuSettings.clear();
  for (WORD i = 0;; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "Menu%u", i);
    std::string value = file.GETPROFILESTRING(kUserSection, key, "");
    if (value.empty()) break;
    BYTE a = 0, b = 0, c = 0;
    if (!decimal(take_field(&value), &a) || !decimal(take_field(&value), &b) || !decimal(value, &c))
      return malformed();
    if (!m_user.SETMENUSETTING(i, a, b, c)) break;
  }
  std::string voice_box = file.GETPROFILESTRING(kUserSection, "VoiceMailBox", "");
  if (!voice_box.empty()) {
    const std::string number = take_field(&voice_box);
    BYTE type = 0;
    if (!decimal(take_field(&voice_box), &type)) return malformed();
    m_user.SETVOICEBOX(voice_box.c_str(), number.c_str(), type);
  }

  if (!Progress("Reading SCM from file...")) return FALSE;
  C_ScmDialog entries(m_scm, nullptr);
  m_scm.READNUMBEROFENTRIES();
  std::vector<kp31xen::ScmEntry> scm(m_scm.GETNUMBEROFENTRIES() > 0 ? m_scm.GETNUMBEROFENTRIES() : 0);
  for (std::size_t i = 0; i < scm.size(); ++i) {
    // An entry no location can hold ends the transfer before anything
    // reaches the phone.
    if (!entries.ReadFileEntry(file, static_cast<int>(i), &scm[i])) {
      GetUiApp()->PromptError(IDS_INVALID_FILE_FORMAT, GetTitle(), 0);
      return FALSE;
    }
  }
  if (!Progress("Reading CLI settings from file...")) return FALSE;
  if (!m_user.LOADLISTSETTINGS(m_strListFile.c_str())) return FALSE;

  // The whole set loaded: the entries go to the phone.
  for (std::size_t i = 0; i < scm.size(); ++i) {
    m_scm.m_nLocation = static_cast<WORD>(i);
    const kp31xen::ScmEntry& entry = scm[i];
    std::snprintf(m_scm.m_szName, sizeof m_scm.m_szName, "%.*s", m_scm.GETSCMNAMEMAXLEN(), entry.name.c_str());
    std::snprintf(m_scm.m_szNumber, sizeof m_scm.m_szNumber, "%.*s", m_scm.GETSCMNUMBERMAXLEN(), entry.number.c_str());
    m_scm.SETGROUPID(static_cast<BYTE>(entry.group));
    if (!m_scm.SETDATATOPHONE()) return FALSE;
  }
  return m_user.GETSTATUS() != kNoAnswer;
}
