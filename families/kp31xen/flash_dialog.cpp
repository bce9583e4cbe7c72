/*
 * Programs either the phone's whole flash or its post-programmable memory, and carries the user's
 * settings across a whole flash. OnInitDialog finds the file names in corvel.ini or the profile.
 * OnOK then checks adapter, phone and files, backs up the settings, programs, and leaves test
 * mode; only if that last step succeeds does SetDefaultsAfterFlash run. m_bSettingsSaved,
 * m_bFlashResult and m_restore carry the outcome of the earlier steps to the later ones. FlashOnly
 * leaves out the adapter check, the backup and the package check.
 */
#include "flash_dialog.h"

#include "app.h"
#include "flash_ids.h"
#include "memory_resource.h"

#include <uicore/app.h>
#include <uicore/choosers.h>
#include <uicore/ids.h>

#include <plat/clock.h>
#include <plat/path.h>
#include <plat/window.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace kp31xen::flash;

constexpr UINT kIdPhoneScan = 57345;  // the main program identifies the phone again
constexpr WORD kProgrammerError = 19;  // the programmer itself reported an error
constexpr const char* kFlashTitle = "Flash";
constexpr const char* kPostProgrammingTitle = "Post-programmable Memory";
constexpr uicore::Chooser kBackupFile{true, "suc", "flash.suc", 0x080C,
                                      "User files (*.suc) | *.suc | All files (*.*) | *.* ||"};

// Expects a path with a separator, which is left off the result; without one the whole text comes
// back.
std::string directory_of(const std::string& path) { return path.substr(0, path.find_last_of("\\/")); }

// The field may fill its array with no closing zero, so the length is bounded by `size`.
std::string fixed_text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// ---- C_FlashStatusWindow ----

C_FlashStatusWindow::C_FlashStatusWindow(C_COREFLASH* engine) : C_CoreDialog(IDD_FLASH_STATUS, nullptr), m_pEngine(engine) {
  // The message carries no text itself: it only tells the window to fetch the current one from the
  // engine. The engine is not owned, and with a null one the message is ignored.
  OnMessage(kStatusMessage, [this](WPARAM, LPARAM) -> LRESULT {
    if (!m_pEngine) return 0;
    char text[100] = {};
    m_pEngine->GETSTATUSMSG(text, sizeof text);
    SetDlgItemText(hwnd_, IDC_FLASH_STATUS_TEXT, text);
    // Painted now: the programming run lets no messages through.
    UpdateNow();
    return 0;
  });
  CreateModeless();
  // On screen, and painted, before the programming run starts.
  ShowWindow(hwnd_, SW_SHOW);
  UpdateNow();
}

// ---- C_FlashPhoneDialog ----

C_FlashPhoneDialog::C_FlashPhoneDialog(C_31XPCIPPM& ppm, HWND parent, WORD mode, C_31XPCIFLASH& flash)
    : C_CorePciBaseDialog(IDD_FLASH_PHONE, uicore::wrap(ppm), parent), m_ppm(ppm), m_flash(flash), m_nMode(mode),
      m_profile(GetUiApp()->ProfileName().c_str()) {
  m_bReadAtStart = 1;
  m_bCloseOnStartFailure = 0;
  m_bLocalModeNeeded = FlashOnly() ? 0 : 1;
  // A provisional section: once the hardware version can be read, ReadCorvelSettings puts it in
  // place of "Flash", and the file names are then remembered per hardware.
  m_strSection = std::string(kp31xen::app().Main().GETPHONEDESIGNATOR()) + "_Flash";
  m_strCorvelIni = directory_of(GetUiApp()->ProfileName()) + "\\corvel.ini";
  // Both helper dialogs are built once on this dialog's own data members and used again for every
  // run.
  m_pRestoreDialog = std::make_unique<C_RestoreDefaultsDialog>(m_defaultUser, nullptr);
  m_pSettingsDialog = std::make_unique<C_ScmUserSettingsDialog>(m_user, m_scm, nullptr);
  OnCommand(IDC_FLASH_LOAD_PPM, [this] { ChooseFile(true); });
  OnCommand(IDC_FLASH_LOAD_IMAGE, [this] { ChooseFile(false); });
  OnNotify(IDC_FLASH_LPT, CBN_SELCHANGE, [this] { UpdateData(true); });
  OnCommand(IDC_FLASH_CORVEL, [this] {
    // Only ticking the box looks up files; clearing it leaves the current names in place.
    if (IsDlgButtonChecked(hwnd_, IDC_FLASH_CORVEL) != BST_CHECKED) return;
    if (!ReadCorvelSettings()) GetUiApp()->PromptError(IDS_FLASH_NO_CORVEL, GetTitle(), 0);
    UpdateData(true);
  });
}

C_FlashPhoneDialog::~C_FlashPhoneDialog() = default;

bool C_FlashPhoneDialog::FlashOnly() const { return C_31XPCIMAIN::M_BFLASHONLY != 0; }

// A null text clears the title as well. Callers clear the line after each phone access, before
// they show a message box, so no busy text stands behind the box.
void C_FlashPhoneDialog::Status(const char* text) {
  if (text) GetUiApp()->SetStatusMessage(GetTitle(), text);
  else GetUiApp()->SetStatusMessage("", "");
}

BOOL C_FlashPhoneDialog::OnInitDialog() {
  if (FlashOnly()) {
    // No phone to talk to; the programmer's switch-on must not close the
    // bus connection a second time.
    C_CoreDialog::OnInitDialog();
    m_flash.SETKTXEXITDONE(1);
  } else {
    C_CorePciBaseDialog::OnInitDialog();
  }
  const bool flash = m_nMode == kFlash;
  SetTitle(flash ? kFlashTitle : kPostProgrammingTitle);
  // Both modes share one template: the phone's package version is shown only for post-programming,
  // the image file only for flashing.
  for (int id : {IDC_FLASH_PHONE_PPM_LABEL, IDC_FLASH_PHONE_PPM}) ShowWindow(GetDlgItem(id), flash ? SW_HIDE : SW_SHOW);
  for (int id : {IDC_FLASH_IMAGE_LABEL, IDC_FLASH_IMAGE, IDC_FLASH_LOAD_IMAGE})
    ShowWindow(GetDlgItem(id), flash ? SW_SHOW : SW_HIDE);
  for (int id : {IDC_FLASH_PHONE_PPM, IDC_FLASH_PACKAGE, IDC_FLASH_PPM_FILE, IDC_FLASH_CONTENTS}) UseFixedFont(id);
  UseFixedFont(flash ? IDC_FLASH_IMAGE : IDC_FLASH_PHONE_PPM_LABEL);
  SetDlgItemText(hwnd_, IDC_FLASH_CONTENTS, "");
  ShowWindow(GetDlgItem(IDC_FLASH_CORVEL), SW_SHOW);
  for (const char* port : {"1", "2", "3"})
    SendDlgItemMessage(IDC_FLASH_LPT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port));
  m_strLptPort = std::to_string(lpt_port(m_profile.GETPROFILEINT(m_strSection.c_str(), "LptPort", 1)));
  // Has to come before the profile reads below: it can change m_strSection, under which the names
  // are stored, and it decides m_bCorvelFiles.
  if (!FlashOnly()) ReadCorvelSettings();
  if (!flash) {
    Status("Reading from ME...");
    const BOOL read = m_ppm.GETDATAFROMPHONE();
    Status(nullptr);
    // The failure is only reported; the dialog still opens, and OnOK reads the version again
    // before programming.
    if (!read) GetUiApp()->PromptError(IDS_FLASH_PHONE_VERSION_FAILED, GetTitle(), m_ppm.GETSTATUSINDEX());
  }
  if (m_bCorvelFiles) {
    CheckDlgButton(hwnd_, IDC_FLASH_CORVEL, BST_CHECKED);
  } else {
    m_strFlashFile = m_profile.GETPROFILESTRING(m_strSection.c_str(), "FlashFileName", "");
    m_strPpmFile = m_profile.GETPROFILESTRING(m_strSection.c_str(), "PpmFileName", "");
    CheckDlgButton(hwnd_, IDC_FLASH_CORVEL, BST_UNCHECKED);
  }
  // Loaded before the exchange below, which then shows the package version that the load filled
  // in.
  if (!m_strPpmFile.empty()) LoadPpmFile();
  UpdateData(false);
  return TRUE;
}

BOOL C_FlashPhoneDialog::ReadCorvelSettings() {
  m_strCorvelIni = directory_of(GetUiApp()->ProfileName()) + "\\corvel.ini";
  Status("Reading from ME...");
  // A null version becomes empty text, since a std::string cannot be made from a null pointer.
  const std::string hardware = m_flash.GETHWVERSION() ? m_flash.GETHWVERSION() : "";
  Status(nullptr);
  if (hardware.empty()) {
    CheckDlgButton(hwnd_, IDC_FLASH_CORVEL, BST_UNCHECKED);
    GetUiApp()->PromptError(IDS_FLASH_PHONE_VERSION_FAILED, GetTitle(), m_flash.GETSTATUSINDEX());
    return m_bCorvelFiles;
  }
  // From now on the remembered file names belong to this hardware too.
  m_strSection = std::string(kp31xen::app().Main().GETPHONEDESIGNATOR()) + "_" + hardware;
  C_COREINIFILE corvel(m_strCorvelIni.c_str());
  const std::string image = corvel.GETPROFILESTRING(m_strSection.c_str(), "Image", "");
  m_bCorvelFiles = image.empty() ? 0 : 1;
  std::string ppm;
  if (!image.empty()) {
    m_strFlashFile = image;
    ppm = corvel.GETPROFILESTRING(m_strSection.c_str(), "Ppm", "");
    // Both keys are needed: an image without a PPM entry does not count as a file set, and the box
    // is then unticked.
    m_bCorvelFiles = ppm.empty() ? 0 : 1;
  }
  if (m_bCorvelFiles) m_strPpmFile = ppm;
  CheckDlgButton(hwnd_, IDC_FLASH_CORVEL, m_bCorvelFiles ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(false);
  return m_bCorvelFiles;
}

std::string C_FlashPhoneDialog::ChooserDirectory() const {
  const std::string directory = directory_of(GetUiApp()->ProfileName());
  // The subdirectory is named after the phone's designator, so it is used only when there is a
  // phone to talk to.
  if (FlashOnly()) return directory;
  return directory + "\\" + kp31xen::app().Main().GETPHONEDESIGNATOR();
}

// A chosen PPM file is loaded at once, so that its version and listing match the new name. For an
// image only the name is kept; the file itself is checked in HandFilesToFlash.
void C_FlashPhoneDialog::ChooseFile(bool ppm) {
  const std::string profile = GetUiApp()->ProfileName();
  if (ppm) {
    if (uicore::choose_and_remember(hwnd_, uicore::kPpmFile, &m_strPpmFile, profile, m_strSection, "PpmFileName",
                                    "", ChooserDirectory()))
      LoadPpmFile();
  } else {
    uicore::choose_and_remember(hwnd_, uicore::kFlashFile, &m_strFlashFile, profile, m_strSection,
                                "FlashFileName", "", ChooserDirectory());
  }
  UpdateData(false);
}

// Writes the listing or the error straight to the contents box, but only stores the package
// version; callers need UpdateData(false) to show that.
BOOL C_FlashPhoneDialog::LoadPpmFile() {
  if (!m_ppm.LOADDATAFROMFILE(m_strPpmFile.c_str())) {
    SetModified(FALSE);
    SetDlgItemText(hwnd_, IDC_FLASH_CONTENTS, "Error: Invalid file or file does not exist!");
    return FALSE;
  }
  SetModified(TRUE);
  m_strPackageVersion = fixed_text(m_ppm.description, sizeof m_ppm.description) +
                        fixed_text(m_ppm.version, sizeof m_ppm.version);
  SetDlgItemText(hwnd_, IDC_FLASH_CONTENTS, package_listing(*m_ppm.entries).c_str());
  return TRUE;
}

void C_FlashPhoneDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) m_strPhoneVersion = fixed_text(m_ppm.phone_version, 200);
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(IDC_FLASH_PHONE_PPM, m_strPhoneVersion);
  dx.Text(IDC_FLASH_PACKAGE, m_strPackageVersion);
  dx.ComboText(IDC_FLASH_LPT, m_strLptPort);
  // Only the first character is kept, which is enough for the ports offered, "1" to "3".
  if (dx.Saving()) m_strLptPort = m_strLptPort.substr(0, 1);
  dx.Text(IDC_FLASH_IMAGE, m_strFlashFile);
  dx.Text(IDC_FLASH_PPM_FILE, m_strPpmFile);
}

// Checked here rather than in every exchange: choosing an LPT port must not
// ask for files that are needed only to flash.
BOOL C_FlashPhoneDialog::HandFilesToFlash() {
  C_CoreUiDllApp* app = GetUiApp();
  if (!UpdateData(true)) return FALSE;
  if (m_nMode == kFlash && !m_flash.ISFILEOK(m_strFlashFile.c_str())) {
    app->PromptError(IDS_OPEN_FILE_FAILED, GetTitle(), IDS_FLASH_NO_IMAGE_WHY);
    return FALSE;
  }
  // Loaded again even if it was loaded before, because the exchange above may have brought in
  // another file name. CheckPpmVersion later compares the description this load leaves in m_ppm.
  if (!LoadPpmFile()) {
    app->PromptError(uicore::kStrLoadFileFailed, GetTitle(), IDS_FLASH_BAD_PPM_WHY);
    return FALSE;
  }
  if (m_nMode == kFlash) {
    m_flash.SETFLASHFILENAME(m_strFlashFile.c_str());
    m_flash.SETPPMFILENAME(m_strPpmFile.c_str());
  } else {
    // In post-programming mode the PPM file is itself what gets programmed, so it goes in as the
    // flash file. The PPM name is emptied so that no earlier one stays set.
    m_flash.SETFLASHFILENAME(m_strPpmFile.c_str());
    m_flash.SETPPMFILENAME("");
  }
  return TRUE;
}

void C_FlashPhoneDialog::OnDestroy() {
  C_CorePciBaseDialog::OnDestroy();
  // Posted: the phone is identified again once this dialog has gone.
  if (C_CoreUiDllWin* window = GetUiWnd()) PostMessage(window->GetHandle(), WM_COMMAND, kIdPhoneScan, 0);
}

BOOL C_FlashPhoneDialog::ReadFlagSetting(const std::string& profile, const char* section, const char* key,
                                         BOOL fallback) {
  // The fallback is passed as text, so a missing key goes through the same reading of "On" and
  // "Off" as a stored one.
  return flag_set(C_COREINIFILE(profile.c_str()).GETPROFILESTRING(section, key, fallback ? "On" : "Off")) ? TRUE
                                                                                                          : FALSE;
}

// Each early return lies before the programmer is switched on, so a refused check or a declined
// question ends the run with nothing programmed. From SETTESTON on there is no return: the code
// always goes on to the ISTESTON test at the end.
void C_FlashPhoneDialog::OnOK() {
  C_CoreUiDllApp* app = GetUiApp();
  const bool flash = m_nMode == kFlash;
  // A fresh run: nothing is restored unless this run wrote a backup.
  m_bSettingsSaved = 0;
  if (!FlashOnly()) {
    Status("Checking TraVix...");
    const std::string reply = m_flash.TVSWVERSIONGET() ? m_flash.TVSWVERSIONGET() : "";
    const double number = m_flash.UPDATETVSWVERSTRING(reply.c_str());
    Status(nullptr);
    // An old adapter version is left to the user to accept, while a wrong bus ends the run.
    switch (check_adapter(reply, number, flash)) {
      case Adapter::kOk: break;
      case Adapter::kOldVersion:
        if (app->ShowMessageBox(old_adapter_warning(number).c_str(), GetTitle().c_str(), MB_YESNO | MB_ICONQUESTION,
                                0) != IDYES)
          return;
        break;
      case Adapter::kWrongBus: app->PromptError(IDS_FLASH_WRONG_BUS, GetTitle(), IDS_FLASH_WRONG_BUS_WHY); return;
    }
  }
  if (flash) {
    Status("Checking connected ME...");
    const BOOL ok = m_flash.CHECKCONNECTEDPHONE();
    Status(nullptr);
    if (!ok) {
      // With FlashOnly set, a failed check ends the run at once. Otherwise the user may go on, at
      // the risk of losing the settings backup.
      if (FlashOnly()) return;
      if (app->ShowMessageBox(
              "Failed to set phone to local mode.\n Saving settings will probaly fail. Do you want to continue",
              GetTitle().c_str(), MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;
    }
  }
  if (IsDlgButtonChecked(hwnd_, IDC_FLASH_CORVEL) == BST_CHECKED) {
    // Read again at each run, since a phone with another hardware version may be connected by now,
    // and its files differ.
    if (!ReadCorvelSettings()) {
      app->PromptError(IDS_FLASH_NO_CORVEL, GetTitle(), 0);
      return;
    }
    UpdateData(false);
  }
  if (!flash) {
    Status("Reading from ME...");
    // CheckPpmVersion compares the package with this version, so it has to come from the phone
    // connected now.
    const BOOL read = m_ppm.GETDATAFROMPHONE();
    Status(nullptr);
    if (!read) {
      app->PromptError(m_ppm.GETSTATUSINDEX(), GetTitle(), 0);
      return;
    }
    UpdateData(false);
  }
  if (!HandFilesToFlash()) return;
  if (!FlashOnly()) {
    // The user can override a failed backup but not a package mismatch. Both come after
    // HandFilesToFlash, because the package check needs the PPM file loaded.
    if (!SaveUserSettings() && !app->PromptYesNo(IDS_FLASH_SAVE_SOME_FAILED, GetTitle())) return;
    if (!CheckPpmVersion()) return;
  }
  m_flash.m_bTrace = ReadFlagSetting(app->ProfileName(), "Flash", "Trace", FALSE);

  Status("Set prommer on...");
  const BOOL on = m_flash.SETTESTON();
  Status(nullptr);
  if (!on) {
    app->PromptError(uicore::kStrWriteFailed, GetTitle(), m_flash.GETSTATUSINDEX());
  } else {
    C_FlashStatusWindow window(m_flash.flash_library());
    // The engine has to know the window before programming starts, or its status messages would
    // have nowhere to go.
    if (m_flash.flash_library()) m_flash.flash_library()->SETSTATUSWND(window.GetHandle(), C_FlashStatusWindow::kStatusMessage);
    Status("Writing to ME...");
    m_bFlashResult = m_flash.SETDATATOPHONE() ? 1 : 0;
    Status(nullptr);
    // Shown before SETTESTOFF runs, so the status read for the message is still the one
    // programming left.
    if (!m_bFlashResult) ShowFlashError();
    window.Destroy();
  }
  // Asked of the flash object rather than taken from `on`, and reached after failed programming
  // too, so the phone is not left in test mode.
  if (m_flash.ISTESTON()) {
    Status("Starting communication...");
    const BOOL off = m_flash.SETTESTOFF();
    Status(nullptr);
    Show();
    if (!off) ShowFlashError();
    else SetDefaultsAfterFlash();
  }
}

void C_FlashPhoneDialog::ShowFlashError() {
  const WORD status = m_flash.GETSTATUS();
  if (status == 0) return;
  C_CoreUiDllApp* app = GetUiApp();
  // A programmer error brings its own text from the flash library. Other errors, or this one
  // without a library, go through the status index; status 0 shows nothing.
  if (status == kProgrammerError && m_flash.flash_library()) {
    const std::string text = app->LoadText(IDS_FLASH_FAILED) + "\n" + m_flash.flash_library()->GETERRORMSG();
    app->ShowMessageBox(text.c_str(), GetTitle().c_str(), MB_ICONSTOP | MB_OK, 0);
    return;
  }
  app->PromptError(IDS_FLASH_FAILED, GetTitle(), m_flash.GETSTATUSINDEX());
}

BOOL C_FlashPhoneDialog::CheckPpmVersion() {
  // Whole flashing does not compare versions, and OnOK does not read the phone's package version
  // in that mode.
  if (m_nMode == kFlash) return TRUE;
  const std::string header = fixed_text(m_ppm.description, sizeof m_ppm.description);
  if (!package_matches(header, fixed_text(m_ppm.phone_version, 200))) {
    GetUiApp()->PromptError(IDS_FLASH_PPM_MISMATCH, GetTitle(), IDS_FLASH_PPM_MISMATCH_WHY);
    SetModified(FALSE);
    return FALSE;
  }
  SetModified(TRUE);
  return TRUE;
}

// Returns FALSE only when a backup was wanted and failed; declining or cancelling is TRUE. Whether
// there is a backup to restore is therefore told by m_bSettingsSaved, not by the result.
BOOL C_FlashPhoneDialog::SaveUserSettings() {
  C_CoreUiDllApp* app = GetUiApp();
  BOOL result = TRUE;
  m_bSettingsSaved = 0;
  std::string path;
  // The conditions run in order: post-programming never asks, and the file chooser opens only
  // after a yes.
  if (m_nMode == kFlash && app->PromptYesNo(IDS_FLASH_SAVE_SETTINGS, GetTitle()) &&
      uicore::choose_file(nullptr, kBackupFile, &path)) {
    m_strUserSettingsFile = path;
    if (!m_pSettingsDialog || !C_ScmUserSettingsDialog::CheckFileName(&m_strUserSettingsFile, true)) {
      app->PromptError(IDS_OPEN_FILE_FAILED, GetTitle(), 0);
      result = FALSE;
    } else {
      m_pSettingsDialog->SetFileNames(m_strUserSettingsFile);
      Status("Reading Data from ME...");
      // Settings not read and saved whole are never restored: the file may
      // hold another phone's, or an earlier copy.
      const BOOL read = m_user.GETDATAFROMPHONE();
      const BOOL written = read && m_pSettingsDialog->WriteFile(m_strUserSettingsFile);
      m_bSettingsSaved = read && written ? 1 : 0;
      Status(nullptr);
      if (!(read && written)) {
        preselect_errors(m_user.m_aErrors, &m_restore);
        result = FALSE;
      }
    }
  }
  // Covers declined, cancelled and failed backups alike, and post-programming mode as well.
  if (!m_bSettingsSaved) preselect_defaults(&m_restore);
  return result;
}

// The order matters: the default values go in first and the saved settings last, so that the
// defaults do not overwrite what is restored. A failure in one stage is reported, and the later
// stages still run.
void C_FlashPhoneDialog::SetDefaultsAfterFlash() {
  C_CoreUiDllApp* app = GetUiApp();
  C_CoreUiDllWin* window = GetUiWnd();
  HWND ui = window ? window->GetHandle() : nullptr;
  if (ui) SetFocus(ui);
  // Post-programming needs no defaults, clock or restore: the window is told that the phone
  // changed, and that is all.
  if (m_nMode != kFlash) {
    if (ui) SendMessage(ui, WM_COMMAND, uicore::kIdPhoneChanged, 0);
    return;
  }
  if (!m_bFlashResult) return;

  Status("Setting default values...");
  // The same two resets in the same order as in set_ui_dev_defaults, action 0 and then 3, the
  // second only if the first was written.
  m_factory.SETACTION(0);
  BOOL defaults = m_factory.WRITEDATATOPHONE();
  if (defaults) {
    m_factory.SETACTION(3);
    defaults = m_factory.WRITEDATATOPHONE();
  }
  Status(nullptr);
  if (!defaults) {
    app->PromptError(uicore::kStrWriteFailed, GetTitle(), 0);
  } else if (ui) {
    C_31XPCIMAIN& main = kp31xen::app().Main();
    // SendMessage returns only when the command has been handled, so the status read next belongs
    // to this mode change. Local mode is tried only if normal mode was reached.
    SendMessage(ui, WM_COMMAND, uicore::kIdInitNormalMode, 0);
    if (main.GETSTATUS() != 0) {
      app->ShowMessageBox("Failed to set phone to normal mode", GetTitle().c_str(), MB_ICONEXCLAMATION | MB_OK, 0);
    } else {
      SendMessage(ui, WM_COMMAND, uicore::kIdInitLocalMode, 0);
      if (main.GETSTATUS() != 0)
        app->ShowMessageBox("Failed to set phone to local mode", GetTitle().c_str(), MB_ICONEXCLAMATION | MB_OK, 0);
    }
  }

  const std::tm now = plat::clk::local_time();
  // std::tm counts years from 1900 and months from 0, so a tm_year of 100 is sent as 2000 and a
  // tm_mon of 0 as 1.
  if (m_flash.SETTIME(static_cast<WORD>(now.tm_year + 1900), static_cast<BYTE>(now.tm_mon + 1),
                      static_cast<BYTE>(now.tm_mday), static_cast<BYTE>(now.tm_hour), static_cast<BYTE>(now.tm_min),
                      static_cast<BYTE>(now.tm_sec))) {
    // A plain box: the application's boxes would add an icon to it.
    MessageBox(hwnd_, date_text(now).c_str(), GetTitle().c_str(), MB_OK);
  } else {
    app->PromptError(IDS_FLASH_TIME_FAILED, GetTitle(), 0);
  }

  if (m_bSettingsSaved) {
    Status("Writing Data to ME...");
    // Nothing of a file set that did not load whole goes to the phone.
    const BOOL loaded = m_pSettingsDialog ? m_pSettingsDialog->ReadFile(m_strUserSettingsFile) : FALSE;
    const BOOL written = loaded && m_user.SETDATATOPHONE();
    Status(nullptr);
    if (!(loaded && written)) {
      // The error flags choose what the restore dialog will offer, so the user can replace the
      // settings that did not get through.
      preselect_errors(m_user.m_aErrors, &m_restore);
      app->PromptError(IDS_WRITE_SOME_FAILED, GetTitle(), 0);
    }
  } else {
    preselect_defaults(&m_restore);
  }
  Show();
  SetFocus(hwnd_);
  // Comes last, after each branch above has had its chance to fill m_restore.
  if (m_restore.show) ApplyPreselection();
}

void C_FlashPhoneDialog::ApplyPreselection() {
  // The dialog object is kept between runs, so all five flags are assigned each time; one left out
  // would keep its value from the run before.
  C_RestoreDefaultsDialog& restore = *m_pRestoreDialog;
  restore.m_bWelcomeMessage = m_restore.welcome;
  restore.m_bUserSettings = m_restore.user;
  restore.m_bProductProfiles = m_restore.profiles;
  restore.m_bCliLogos = m_restore.cli;
  restore.m_bOperatorLogo = m_restore.operator_logo;
  restore.DoModal();
}
