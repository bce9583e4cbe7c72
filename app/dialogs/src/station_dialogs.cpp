/*
 * Runs the station's dialogs for login, directories, options and the forced choice of a product.
 * SetupWindow copies current values into the controls, and CmOk checks and stores what was
 * entered; a refused value or a failed write leaves the dialog open, except in the forced choice,
 * which makes no checks. The login lives in the host and passes through CheckOperatorId, which
 * clears it before looking, so the options save it first and restore it on failure. Work for the
 * main window is posted as commands, to run after the handler here has returned.
 */
#include <dialogs/station_dialogs.h>

#include <app/configuration.h>
#include <app/ktx_ini.h>
#include <app/trace.h>
#include <dialogs/about.h>

#include <plat/path.h>
#include <plat/window.h>

#include <cstring>

namespace {

constexpr UINT kCmPhoneClose = 0xE011;
constexpr UINT kCmChangeLanguage = 0xE016;
constexpr UINT kCmPhoneTypeChanged = 0xE00F;
constexpr const char* kErrorTitle = "Vardo Error";

std::string text_of(HWND control, int at_most) {
  std::vector<char> buffer(static_cast<std::size_t>(at_most) + 1);
  GetWindowText(control, buffer.data(), at_most + 1);
  return buffer.data();
}

// Whether the validation lists name any operator.
bool has_operators(const C_ValidatorFile* validator) {
  return validator && validator->Head(C_ValidatorFile::OPERATOR_ID);
}

}  // namespace

// ---- Operator check ----

bool CheckOperatorId(DialogHost& host, HWND edit, C_ValidatorFile* validator) {
  // Clears the login before the look-up, so an empty or unknown id leaves nobody logged in. An
  // empty text still returns true, which logs the operator out.
  host.SetLogin(false, "", "");
  const std::string text = text_of(edit, 3);
  if (text.empty()) return true;
  DebugTrace("Checking User ID");
  const ValidationCode* first = validator ? validator->Head(C_ValidatorFile::OPERATOR_ID) : nullptr;
  for (const ValidationCode* code = first; code; code = code->next.get()) {
    DebugTrace("%s", code->code.c_str());
    if (code->code == text) {
      host.SetLogin(true, code->code, code->description);
      return true;
    }
  }
  // With no operators listed, the id is refused without a message. C_DlgLogin and C_DlgOptions
  // keep that case out with has_operators.
  if (first) {
    C_AppMessageDlg dlg(nullptr, IDS_UNKNOWN_OPERATOR, host.GetCommonModule());
    dlg.Execute();
  }
  return false;
}

// ---- Login ----

std::string LoginTitle(const std::string& title, const std::string& version, const std::string& date) {
  // The 4 counts the two spaces and two parentheses added below. Lengths 20, 5 and 10 make 39, the
  // longest text let through; with one character more the title stays as it is.
  if (title.size() + version.size() + date.size() + 4 >= 40) return title;
  return title + " " + version + " (" + date + ")";
}

C_DlgLogin::C_DlgLogin(HWND parent, WORD template_id, DialogHost& host, C_ValidatorFile* validator,
                       HINSTANCE module)
    : VTDialog(parent, template_id, module),
      host_(host),
      validator_(validator),
      operator_(this, IDC_LOGIN_OPERATOR, 21),
      title_(this, IDC_LOGIN_TITLE, 40) {
  DebugTrace("C_DlgLogin Constructor\n");
  SetHelpId(0xE031);
}

void C_DlgLogin::SetupWindow() {
  VTDialog::SetupWindow();
  SendMessage(operator_.GetHandle(), EM_LIMITTEXT, 20, 0);
  C_VersionInfo version(static_cast<HINSTANCE>(nullptr));
  std::string product_version;
  if (version.GetProductVersion(product_version)) {
    // The title's own text is the base, so this must run once per window, or version and date
    // would be added again.
    title_.SetText(LoginTitle(text_of(title_.GetHandle(), 39), product_version, GetBuildDate()));
  }
  if (!has_operators(validator_)) {
    operator_.Enable(false);
    EnableWindow(GetDlgItem(IDOK), FALSE);
  }
}

void C_DlgLogin::CmOk() {
  // An empty field passes too; ApplyLogin then applies a cleared login.
  if (!CheckOperatorId(host_, operator_.GetHandle(), validator_)) return;
  host_.ApplyLogin();
  CloseDialog(IDOK);
}

// ---- Directories ----

namespace {

struct DirectoryField {
  int edit;
  int browse;
  const char* browse_trace;
};

constexpr const char* kBrowseNotice = "Type the directory's path in the field beside the button.";

// In the order they are checked.
const DirectoryField kDirectories[6] = {
    {IDC_DIR_IDDATA, IDC_BROWSE_IDDATA, "BrowseId"},       {IDC_DIR_LOGS, IDC_BROWSE_LOGS, "BrowseLogs"},
    {IDC_DIR_FAULTLOG, IDC_BROWSE_FAULTLOG, "BrowseFL"},   {IDC_DIR_VALIDATION, IDC_BROWSE_VALIDATION, "BrowseVal"},
    {IDC_DIR_IMAGES, IDC_BROWSE_IMAGES, "BrowseFlash"},    {IDC_DIR_FAILED, IDC_BROWSE_FAILED, "BrowseBlow"},
};

// Index order is that of kDirectories and edits_, and set_directory mirrors it; a change of order
// in one needs the same in the others. The default case serves index 5.
const char* directory_of(const C_Configuration& c, int i) {
  switch (i) {
    case 0: return c.GetIdDataDir();
    case 1: return c.GetLogsDir();
    case 2: return c.GetFaultLogDir();
    case 3: return c.GetValidationDir();
    case 4: return c.GetImagesDir();
    default: return c.GetFailedDir();
  }
}

void set_directory(C_Configuration& c, int i, const char* dir) {
  switch (i) {
    case 0: c.SetIdDataDir(dir); break;
    case 1: c.SetLogsDir(dir); break;
    case 2: c.SetFaultLogDir(dir); break;
    case 3: c.SetValidationDir(dir); break;
    case 4: c.SetImagesDir(dir); break;
    default: c.SetFailedDir(dir); break;
  }
}

}  // namespace

C_DlgDirectories::C_DlgDirectories(HWND parent, HINSTANCE module)
    : VTDialog(parent, IDD_DIRECTORIES, module),
      edits_{{this, IDC_DIR_IDDATA, 81},     {this, IDC_DIR_LOGS, 81},   {this, IDC_DIR_FAULTLOG, 81},
             {this, IDC_DIR_VALIDATION, 81}, {this, IDC_DIR_IMAGES, 81}, {this, IDC_DIR_FAILED, 81}} {
  SetHelpId(0xE005);
  for (std::size_t i = 0; i < std::size(kDirectories); ++i) {
    // i is captured by value: the handler runs long after the loop has ended.
    OnCommand(static_cast<UINT>(kDirectories[i].browse), [this, i] {
      DebugTrace("%s", kDirectories[i].browse_trace);
      DebugTrace("Browse");
      // There is no directory chooser: the click says where the directory
      // goes instead of doing nothing.
      ShowMessage(GetHandle(), IDD_MESSAGE_NOTICE, ModuleString(module_, IDS_TITLE), kBrowseNotice, module_);
      SetFocus(edits_[i].GetHandle());
    });
  }
}

void C_DlgDirectories::SetupWindow() {
  VTDialog::SetupWindow();
  C_Configuration* configuration = StationConfiguration();
  for (int i = 0; i < 6; ++i) {
    SendMessage(edits_[i].GetHandle(), EM_LIMITTEXT, 80, 0);
    if (configuration) edits_[i].SetText(directory_of(*configuration, i));
  }
}

// Tries the directory by creating a file and removing it, which covers a missing directory and a
// lack of write access alike. The name is unique, so no existing file is touched.
bool C_DlgDirectories::CanCreateFileIn(const std::string& directory) {
  const std::string probe = plat::path::create_unique(directory, "vd", ".$$$");
  if (probe.empty()) return false;
  plat::path::remove_file(probe);
  return true;
}

void C_DlgDirectories::CmOk() {
  // Collects the six texts first, so a bad directory in the last field leaves the configuration
  // untouched.
  std::string checked[6];
  for (int i = 0; i < 6; ++i) {
    std::string dir = text_of(edits_[i].GetHandle(), 79);
    // One trailing backslash is taken off and one put back, so "C:\LOGS" and "C:\LOGS\" both end
    // as "C:\LOGS\". An empty field becomes "\", the root of the current drive.
    if (!dir.empty() && dir.back() == '\\') {
      dir.pop_back();
      DebugTrace("%s", dir.c_str());
    }
    dir += '\\';
    if (!CanCreateFileIn(dir)) {
      // The text (at most 99 characters) names the directory with "%s".
      std::string message = ModuleString(module_, IDS_DIRECTORY_UNUSABLE, 100);
      // Plain replacement, not formatting, so a percent sign in the directory has no effect. A
      // text without "%s" is shown as it is.
      if (auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, dir);
      ShowMessage(GetHandle(), IDD_MESSAGE_NOTICE, ModuleString(module_, IDS_TITLE), message.substr(0, 254), module_);
      edits_[i].SetFocus();
      return;
    }
    checked[i] = dir;
  }
  C_Configuration* configuration = StationConfiguration();
  if (configuration) {
    // Every user of these texts takes them as prefixes of file names, so the
    // configuration keeps each with exactly one trailing backslash.
    for (int i = 0; i < 6; ++i) set_directory(*configuration, i, checked[i].c_str());
    if (!configuration->WriteDirectoriesGroup()) {
      // vardo.ini is as it was; what is entered stays in the dialog.
      ShowMessage(GetHandle(), IDD_MESSAGE_NOTICE, ModuleString(module_, IDS_TITLE),
                  ModuleString(module_, IDS_DIRECTORIES_WRITE_FAILED), module_);
      return;
    }
  }
  CloseDialog(IDOK);
}

// ---- Options ----

C_DlgOptions::C_DlgOptions(HWND parent, WORD template_id, DialogHost& host, C_ValidatorFile* validator,
                           HINSTANCE module)
    : VTDialog(parent, template_id, module),
      host_(host),
      validator_(validator),
      language_(this, IDC_OPT_LANGUAGE, 40),
      port_(this, IDC_OPT_PORT, 4),
      rescan_(this, IDC_OPT_RESCAN),
      kwx6_(this, IDC_OPT_KWX6),
      psn_hex_(this, IDC_OPT_PSN_HEX),
      operator_label_(this, IDC_OPT_OPERATOR_LABEL, 40),
      operator_(this, IDC_OPT_OPERATOR, 4),
      period_(this, IDC_OPT_PERIOD, 5) {}

void C_DlgOptions::SetupWindow() {
  VTDialog::SetupWindow();
  SendMessage(operator_.GetHandle(), EM_LIMITTEXT, 3, 0);
  SendMessage(period_.GetHandle(), EM_LIMITTEXT, 4, 0);
  if (has_operators(validator_)) {
    operator_.SetText(host_.GetLoginId());
  } else {
    operator_.Enable(false);
    operator_label_.Enable(false);
  }

  C_LanguageTable* languages = host_.GetLanguageTable();
  if (languages) {
    for (const char* code : C_LanguageTable::GetOfferedCodes(C_LanguageTable::GetDefaultCountry())) {
      // A language is offered when its DLLs are there; if the current one is not in the list, the
      // first is selected below.
      if (!DLLsAvailable(code, 0, nullptr)) continue;
      if (const char* name = languages->GetNameByCode(code)) language_.AddString(name);
    }
    if (language_.SetSelString(languages->GetName(), -1) < 0) language_.SetSelIndex(0);
  }

  C_StationSettings* settings = host_.GetSettings();
  for (const char* port : {"1", "2", "3", "4"}) port_.AddString(port);
  port_.SetSelIndex(settings ? settings->ReadZ2BusPort() - 1 : 0);
  period_.SetText(std::to_string(host_.GetRescanPeriod()));
  rescan_.SetCheck(host_.IsRescanOn() ? BST_CHECKED : BST_UNCHECKED);
  kwx6_.SetCheck(settings && settings->ReadKwx6() ? BST_CHECKED : BST_UNCHECKED);
  // The box shows the setting but cannot be clicked, so step 6 of CmOk writes back the value read
  // here.
  kwx6_.Enable(false);
  psn_hex_.SetCheck(settings && settings->IsPsnInHex() ? BST_CHECKED : BST_UNCHECKED);
}

// Sets failed_ without ending CmOk, so one OK may report several errors; step 9 then keeps the
// dialog open.
void C_DlgOptions::Error(UINT string_id, const std::string& suffix) {
  ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kErrorTitle, ModuleString(module_, string_id) + suffix, module_);
  failed_ = true;
}

void C_DlgOptions::CmOk() {
  // The dialog may get a second OK after a failed one, so the flag starts afresh.
  failed_ = false;
  C_StationSettings* settings = host_.GetSettings();
  // 1. The login as it was, for a failed OK.
  host_.SaveLoginState();

  // 2. The operator.
  bool operator_ok = true;
  if (has_operators(validator_)) {
    const std::string typed = text_of(operator_.GetHandle(), 3);
    // An unchanged id skips the check, which would clear and set the login again. An emptied field
    // differs from a logged-in id and logs out.
    if (typed != host_.GetLoginId() && !CheckOperatorId(host_, operator_.GetHandle(), validator_)) {
      operator_.SetFocus();
      failed_ = true;
      operator_ok = false;
    }
  }

  // 3. The language.
  bool language_changed = false;
  if (operator_ok) {
    C_LanguageTable* languages = host_.GetLanguageTable();
    const int sel = language_.GetSelIndex();
    if (languages && sel >= 0) {
      char name[64] = "";
      SendMessage(language_.GetHandle(), CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
      DebugTrace("OK hit: %s", name);
      language_changed = languages->SelectByName(name) == 1;
    }
  }

  // Steps 4 to 8 write their settings even when the operator was refused.
  if (settings) {
    // 4. The phone bus port.
    const int port = port_.GetSelIndex() + 1;
    // Nothing selected gives port 0 and no change. A new port is accepted when both its base and
    // its IRQ are nonzero.
    if (port >= 1 && port != settings->ReadZ2BusPort()) {
      if (settings->ReadComBase(port) != 0 && settings->ReadComIrq(port) != 0) {
        if (settings->WriteZ2BusPort(port) != 0) {
          Error(IDS_PORT_WRITE_FAILED);
        } else if (host_.IsPhoneLoaded()) {
          PostMessage(host_.GetMainWindow(), WM_COMMAND, kCmPhoneClose, 0);
        }
      } else {
        Error(IDS_NO_COM_PORT, " " + std::to_string(port));
      }
    }

    // 5. Automatic rescan.
    const bool rescan = rescan_.GetCheck() == BST_CHECKED;
    if (rescan != host_.IsRescanOn()) {
      // The Write calls return 0 for success; the host's state changes only once the setting is
      // stored.
      if (settings->WriteRescanState(rescan) == 0) host_.SetRescanOn(rescan);
      else Error(IDS_RESCAN_WRITE_FAILED);
    }

    // 6. The interface adapter, always written.
    if (settings->WriteKwx6(kwx6_.GetCheck() == BST_CHECKED) != 0) Error(IDS_ADAPTER_WRITE_FAILED);

    // 7. Serial numbers in hexadecimal.
    const bool hex = psn_hex_.GetCheck() == BST_CHECKED;
    if (hex != settings->IsPsnInHex() && settings->WritePsnInHex(hex) != 0) Error(IDS_PSN_HEX_WRITE_FAILED);

    // 8. The rescan period.
    const int period = std::atoi(text_of(period_.GetHandle(), 4).c_str());
    // SetScanTimerValue is the other way round from the Write calls: 0 means failure. Text that is
    // no number gives a period of 0.
    if (period != settings->ReadRescanPeriod() && host_.SetScanTimerValue(period) == 0) {
      Error(IDS_PERIOD_WRITE_FAILED);
    }
  }

  // 9.
  if (failed_) {
    // Puts back the login that step 2 may have cleared or replaced. Settings already written by
    // steps 4 to 8 stay written.
    host_.RestoreLoginState();
    return;
  }
  host_.ApplyLogin();
  CloseDialog(IDOK);
  if (language_changed) PostMessage(host_.GetMainWindow(), WM_COMMAND, kCmChangeLanguage, 0);
}

// ---- Force load ----

C_DlgForceLoad::C_DlgForceLoad(HWND parent, WORD template_id, DialogHost& host, HINSTANCE module)
    : VTDialog(parent, template_id, module), host_(host), products_(this, IDC_FORCE_PRODUCTS) {
  DebugTrace("C_DlgForceLoad Constructor\n");
}

void C_DlgForceLoad::SetupWindow() {
  DebugTrace("C_ForceLoad::SetupWindow()\n");
  VTDialog::SetupWindow();
  if (C_StationSettings* settings = host_.GetSettings()) {
    while (const char* section = settings->NextProductSection()) products_.AddString(section);
  }
  products_.SetSelIndex(0);
}

void C_DlgForceLoad::CmOk() {
  const int sel = products_.GetSelIndex();
  // With nothing selected the product is an empty string, and the rest still runs.
  const std::string product = sel >= 0 ? products_.GetString(sel) : std::string();
  DebugTrace("OK hit: %s", product.c_str());
  host_.SetFoundPhoneType(product);
  C_KtxIni().WriteProductFound(-1);
  CloseDialog(IDOK);
  PostMessage(host_.GetMainWindow(), WM_COMMAND, kCmPhoneTypeChanged, 0);
  // Set after the post yet in time: posting queues the command, and it is handled once this method
  // has returned. A sent message would arrive before the flag.
  host_.SetForced(true);
}
