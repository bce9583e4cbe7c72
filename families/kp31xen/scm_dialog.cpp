/*
 * Edits the phone book entries of the phone memory or the SIM, with the list box as the working
 * copy of all entries and the SCM object holding just the current one. DoDataExchange links the
 * edits, that object and the list line at m_nLocation, so the location has to be set before an
 * exchange that saves. Reading, writing, loading and saving files all run through ForEachEntry,
 * one entry at a time with progress and cancel. Texts are OEM in the SCM object and ANSI in the
 * edits and the list. Errors found on the way are collected as flags, and Validate turns them into
 * prompts.
 */
#include "scm_dialog.h"

#include "app.h"
#include "user_texts.h"
#include "memory_resource.h"
#include "resource.h"

#include <uicore/ids.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <plat/window.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kSection = "SCM";
constexpr WORD kMemoryMs = 0;
constexpr WORD kMemorySim = 1;
// What a SIM location takes of a phone-memory entry.
constexpr std::size_t kSimNameChars = 10;
// WriteToPhone keeps the first characters of a name but the last ones of a number.
constexpr std::size_t kSimNumberChars = 14;

// Converts in place: OemToAnsi accepts the same buffer for source and target in its narrow form,
// and each byte stays one byte, so the length holds.
std::string oem_to_ansi(std::string text) {
  OemToAnsi(text.c_str(), text.data());
  return text;
}
std::string ansi_to_oem(std::string text) {
  AnsiToOem(text.c_str(), text.data());
  return text;
}

std::string format(const char* pattern, int a, int b) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

}  // namespace

C_ScmDialog::C_ScmDialog(C_31XPCISCM& scm, HWND parent)
    : C_CoreScmDialog(uicore::wrap(scm), parent, IDD_SCM), m_scm(scm) {
  m_nWriteConfirmPrompt = IDS_VALUES_CHANGED;
  m_scm.m_nLocation = 0;
  m_bLocalModeNeeded = 1;
  // Every loading exchange sets the edits, and each set reports a change:
  // only the technician's typing may copy the fields back.
  for (int id : {IDC_SCM_NAME, IDC_SCM_NUMBER, IDC_SCM_GROUP}) {
    OnNotify(id, EN_CHANGE, [this] { OnFieldChanged(); });
  }
  OnCommand(IDC_SCM_SIM, [this] { OnMemory(kMemorySim); });
  OnCommand(IDC_SCM_MS, [this] { OnMemory(kMemoryMs); });
  OnNotify(IDC_SCM_LIST, LBN_SELCHANGE, [this] { OnSelect(); });
}

// ForEachEntry resets the pointer to null when it ends, so this frees something only if the dialog
// goes while a run is still open.
C_ScmDialog::~C_ScmDialog() { delete m_pProgress; }

void C_ScmDialog::ClearErrors() {
  for (WORD& e : m_aErrors) e = 0;
}

void C_ScmDialog::OnFieldChanged() {
  if (m_bLoading) return;
  UpdateData(true);
  SetModified(1);
}

// A loading exchange takes the fields from the SCM object, or from the strings as they stand while
// m_bShowOnly is set. A saving exchange cleans the typed texts, stores them in the SCM object,
// rewrites the list line and then lets Validate prompt. Because Validate comes last, a cancelled
// prompt fails the exchange with the cleaned entry already in the object and the list.
void C_ScmDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  const bool saving = dx.Saving();
  if (!saving) {
    m_bLoading = true;
    m_strLocation = std::to_string(m_scm.m_nLocation + 1);
    if (!m_bShowOnly) {
      // The checks may rewrite the text they are given, so they work on copies and the SCM object
      // keeps its own text. Their results are ignored here: loading only cleans and never prompts.
      char number[sizeof m_scm.m_szNumber], name[sizeof m_scm.m_szName];
      std::strcpy(number, m_scm.m_szNumber);
      std::strcpy(name, m_scm.m_szName);
      m_scm.CHECKNUMBERCHARS(number);
      m_scm.CHECKNAMECHARS(name);
      m_strNumber = oem_to_ansi(number);
      m_strName = oem_to_ansi(name);
      m_nGroup = m_scm.GETGROUPID();
      ReplaceLine(m_scm.m_nLocation, FormatLine(m_scm.m_nLocation, {m_strName, m_strNumber, m_nGroup}));
    }
    const bool ms = m_scm.m_nMemory == kMemoryMs;
    CheckRadioButton(hwnd_, IDC_SCM_SIM, IDC_SCM_MS, ms ? IDC_SCM_MS : IDC_SCM_SIM);
    SetDlgItemText(hwnd_, uicore::kIdWrite, ms ? "&Write MS" : "&Write SIM");
    SetDlgItemText(hwnd_, uicore::kIdRead, ms ? "&Read MS" : "&Read SIM");
  }
  try {
    C_CoreScmDialog::DoDataExchange(dx);
    dx.Text(IDC_SCM_LOCATION, m_strLocation);
    dx.Text(IDC_SCM_GROUP, m_nGroup);
    dx.MinMaxInt(m_nGroup, 0, 255);
    dx.Text(IDC_SCM_NAME, m_strName);
    dx.MaxChars(m_strName, static_cast<std::size_t>(m_scm.GETSCMNAMEMAXLEN()));
    dx.Text(IDC_SCM_NUMBER, m_strNumber);
    dx.MaxChars(m_strNumber, static_cast<std::size_t>(m_scm.GETSCMNUMBERMAXLEN()));
  } catch (...) {
    // Without this reset a failed exchange would leave m_bLoading set, and OnFieldChanged would
    // ignore all later typing.
    m_bLoading = false;
    throw;
  }
  m_bLoading = false;
  if (!saving) return;

  std::string number = ansi_to_oem(m_strNumber), name = ansi_to_oem(m_strName);
  std::vector<char> buffer;
  // The check needs a writable, terminated buffer. The text is read back up to its terminator, so
  // it may come out shorter than it went in.
  auto check = [&buffer](std::string& text, BOOL (C_31XPCISCM::*op)(char*), C_31XPCISCM& scm) {
    buffer.assign(text.begin(), text.end());
    buffer.push_back(0);
    const BOOL ok = (scm.*op)(buffer.data());
    text = buffer.data();
    return ok;
  };
  // A failed check only raises a flag, and the cleaned text is still used. Empty texts are not
  // checked.
  if (!number.empty() && !check(number, &C_31XPCISCM::CHECKNUMBERCHARS, m_scm)) SetError(kErrorNumberChar);
  if (!name.empty() && !check(name, &C_31XPCISCM::CHECKNAMECHARS, m_scm)) SetError(kErrorNameChar);
  // The precision limits the text to what the memory takes, and the buffer size keeps it inside
  // the array.
  std::snprintf(m_scm.m_szNumber, sizeof m_scm.m_szNumber, "%.*s", m_scm.GETSCMNUMBERMAXLEN(), number.c_str());
  std::snprintf(m_scm.m_szName, sizeof m_scm.m_szName, "%.*s", m_scm.GETSCMNAMEMAXLEN(), name.c_str());
  // The range check above has held the group within 0 to 255, so the cast to a byte loses nothing.
  m_scm.SETGROUPID(static_cast<BYTE>(m_nGroup));
  m_strNumber = oem_to_ansi(number);
  m_strName = oem_to_ansi(name);
  ReplaceLine(m_scm.m_nLocation, FormatLine(m_scm.m_nLocation, {m_strName, m_strNumber, m_nGroup}));
  Validate(dx);
}

// The saving exchange's prompts; Cancel on the last one fails the exchange.
void C_ScmDialog::Validate(plat::fw::DataExchange& dx) {
  C_CoreUiDllApp* app = GetUiApp();
  BOOL answer = TRUE;
  // A file format error is reported alone, since the character errors of such an entry would say
  // nothing more useful.
  if (GetError(kErrorFileFormat)) {
    answer = app->PromptOkCancel(IDS_INVALID_FILE_FORMAT, GetTitle(), TRUE);
  } else {
    if (GetError(kErrorNumberChar)) answer = app->PromptOkCancel(IDS_INVALID_NUMBER_CHAR, GetTitle(), TRUE);
    if (GetError(kErrorNameChar)) answer = app->PromptOkCancel(IDS_INVALID_NAME_CHAR, GetTitle(), TRUE);
  }
  // Cleared before either way out, so that an error is prompted once and does not carry over to
  // the next entry.
  ClearErrors();
  if (answer) return;
  SetFocus(dx.Control(IDC_SCM_NAME));
  throw plat::fw::ExchangeFailed();
}

BOOL C_ScmDialog::OnInitDialog() {
  ClearErrors();
  const BOOL result = C_CoreScmDialog::OnInitDialog();
  for (int id : {IDC_SCM_LIST, IDC_SCM_NAME, IDC_SCM_NUMBER}) UseFixedFont(id);
  // The memory has to be chosen before the entries are counted, because the count belongs to the
  // selected memory.
  m_scm.m_nMemory = kMemoryMs;
  CountEntries();
  m_scm.m_nLocation = 0;
  ShowFields();
  // From here on a plain loading exchange takes its fields from the SCM object. ShowFields cannot
  // do this, as it puts back the flag it found.
  m_bShowOnly = 0;
  return result;
}

void C_ScmDialog::CountEntries() {
  if (!m_scm.READNUMBEROFENTRIES()) GetUiApp()->PromptOkCancel(uicore::kStrReadFailed, GetTitle(), TRUE);
  FitList();
}

// Cuts the list to the memory's entry count and pads it with empty lines.
void C_ScmDialog::FitList() {
  const int n = m_scm.GETNUMBEROFENTRIES();
  // Deleting at index n moves the next line up to it: with 5 lines and n = 3, index 3 is deleted
  // twice. Lines below n keep their texts, also when the memory changes.
  while (static_cast<int>(SendDlgItemMessage(IDC_SCM_LIST, LB_GETCOUNT)) > n) {
    SendDlgItemMessage(IDC_SCM_LIST, LB_DELETESTRING, static_cast<WPARAM>(n));
  }
  for (int i = static_cast<int>(SendDlgItemMessage(IDC_SCM_LIST, LB_GETCOUNT)); i < n; ++i) {
    const std::string line = FormatLine(i, {});
    SendDlgItemMessage(IDC_SCM_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

// Puts the field strings into the edits without first refilling them from the SCM object, which
// would overwrite what SetFields has just stored. The old flag is restored so that calls during
// initialisation do not change it.
void C_ScmDialog::ShowFields() {
  const WORD was = m_bShowOnly;
  m_bShowOnly = 1;
  UpdateData(false);
  m_bShowOnly = was;
}

void C_ScmDialog::SetFields(const kp31xen::ScmEntry& entry) {
  m_strName = entry.name;
  m_strNumber = entry.number;
  m_nGroup = entry.group;
}

void C_ScmDialog::ReplaceLine(int index, const std::string& text) {
  // An exchange may run before the window exists; there is no list to update then.
  if (!hwnd_) return;
  const int count = static_cast<int>(SendDlgItemMessage(IDC_SCM_LIST, LB_GETCOUNT));
  const LPARAM line = reinterpret_cast<LPARAM>(text.c_str());
  if (index < count) {
    // A list box has no message to change a line's text, so the line is deleted and inserted
    // again. This also drops its selection, which OnSelect sets anew.
    SendDlgItemMessage(IDC_SCM_LIST, LB_DELETESTRING, static_cast<WPARAM>(index));
    SendDlgItemMessage(IDC_SCM_LIST, LB_INSERTSTRING, static_cast<WPARAM>(index), line);
  } else {
    SendDlgItemMessage(IDC_SCM_LIST, LB_ADDSTRING, 0, line);
  }
}

std::string C_ScmDialog::FormatLine(int index, const kp31xen::ScmEntry& entry) {
  return kp31xen::format_scm_line(index, entry, static_cast<std::size_t>(m_scm.GETSCMNAMEMAXLEN()),
                                  static_cast<std::size_t>(m_scm.GETSCMNUMBERMAXLEN()));
}

kp31xen::ScmEntry C_ScmDialog::ParseLine(const std::string& line) {
  return kp31xen::parse_scm_line(line, static_cast<std::size_t>(m_scm.GETSCMNAMEMAXLEN()),
                                 static_cast<std::size_t>(m_scm.GETSCMNUMBERMAXLEN()));
}

void C_ScmDialog::OnMemory(WORD memory) {
  CheckRadioButton(hwnd_, IDC_SCM_SIM, IDC_SCM_MS, memory == kMemoryMs ? IDC_SCM_MS : IDC_SCM_SIM);
  m_scm.m_nMemory = memory;
  // The SIM is read in normal mode.
  if (memory == kMemorySim && kp31xen::app().Main().ISLOCALMODE()) {
    // SendMessage returns only after the window has handled the command, so the request for normal
    // mode comes before the entries are counted.
    if (C_CoreUiDllWin* window = GetUiWnd()) SendMessage(window->GetHandle(), WM_COMMAND, ID_INIT_NORMAL_MODE, 0);
  }
  CountEntries();
  ShowFields();
}

void C_ScmDialog::OnSelect() {
  const int index = static_cast<int>(SendDlgItemMessage(IDC_SCM_LIST, LB_GETCURSEL));
  if (index < 0) return;
  char line[256] = {};
  // LB_GETTEXTLEN leaves out the terminator, so 255 characters still fit. A longer text is not
  // fetched and the line stays empty.
  if (SendDlgItemMessage(IDC_SCM_LIST, LB_GETTEXTLEN, static_cast<WPARAM>(index)) < static_cast<LRESULT>(sizeof line)) {
    SendDlgItemMessage(IDC_SCM_LIST, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line));
  }
  SetFields(ParseLine(line));
  // The location must move before the saving exchange below, which would otherwise write the newly
  // selected entry over the previous line.
  m_scm.m_nLocation = static_cast<WORD>(index);
  ShowFields();
  // Brings the SCM object in line with the fields, since ShowFields fills the edits only.
  UpdateData(true);
  SendDlgItemMessage(IDC_SCM_LIST, LB_SETCURSEL, static_cast<WPARAM>(index));
}

// Runs step for each index from 0 until one fails or the technician cancels, and returns true only
// if neither happened. With no entries it returns true at once. The dialog is disabled meanwhile,
// so that nobody can change the list or start a second run.
bool C_ScmDialog::ForEachEntry(const char* title, const char* each, const std::function<bool(int)>& step) {
  const int n = m_scm.GETNUMBEROFENTRIES();
  EnableWindow(hwnd_, FALSE);
  m_pProgress = new C_CoreMessageDialog(hwnd_, GetTitle(), title);
  bool all = true;
  for (int i = 0; i < n; ++i) {
    m_pProgress->SetText(format(each, i + 1, n));
    // The step comes first, so a cancel takes effect once the current entry is finished, even on
    // the last one. Stopping early marks the dialog modified, as the list and its target may
    // differ.
    if (!step(i) || m_pProgress->CheckCancel()) {
      SetModified(1);
      all = false;
      break;
    }
  }
  // Enabled before the progress window goes: Windows does not activate a disabled window and could
  // bring another program to the front.
  EnableWindow(hwnd_, TRUE);
  SetActiveWindow(hwnd_);
  m_pProgress->Destroy();
  delete m_pProgress;
  m_pProgress = nullptr;
  return all;
}

void C_ScmDialog::ReadFromPhone() {
  // Cleared before the run, not after it, so that the mark ForEachEntry sets on an early stop
  // survives.
  SetModified(0);
  ForEachEntry("Please be patient!\r\nReading All SCM entries", "Please be patient!\nReading entry %d of %d entries.",
               [this](int i) {
                 m_scm.m_nLocation = static_cast<WORD>(i);
                 C_CoreScmDialog::ReadFromPhone();
                 // Going on needs both an accepted saving exchange, with its character prompts,
                 // and a good status from the phone.
                 return UpdateData(true) && m_scm.GETSTATUS() == 0;
               });
}

void C_ScmDialog::WriteToPhone() {
  SetModified(0);
  ForEachEntry("Please be patient!\r\nWriting All SCM entries", "Please be patient!\nWriting entry %d of %d entries.",
               [this](int i) {
                 char line[256] = {};
                 SendDlgItemMessage(IDC_SCM_LIST, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
                 kp31xen::ScmEntry entry = ParseLine(line);
                 m_scm.m_nLocation = static_cast<WORD>(i);
                 if (m_scm.m_nMemory == kMemorySim) {
                   // Fits the entry to the SIM: a name loses its end, a number its start. The 16
                   // characters 0012345678901234 become 12345678901234.
                   entry.name = entry.name.substr(0, kSimNameChars);
                   if (entry.number.size() > kSimNumberChars) {
                     entry.number = entry.number.substr(entry.number.size() - kSimNumberChars);
                   }
                 }
                 SetFields(entry);
                 // The entry passes through the edits, so the technician sees each one, shortened
                 // if need be, before the base class writes it.
                 ShowFields();
                 C_CoreScmDialog::WriteToPhone();
                 return m_scm.GETSTATUS() == 0;
               });
}

BOOL C_ScmDialog::ReadFileEntry(C_COREINIFILE& file, int index, kp31xen::ScmEntry* entry) {
  // Keys count from 1, so index 0 is key "1". A missing key reads as a lone comma, which stands
  // for an empty entry.
  const std::string value = file.GETPROFILESTRING(kSection, std::to_string(index + 1).c_str(), ",");
  if (kp31xen::parse_scm_value(value, static_cast<std::size_t>(m_scm.GETSCMNAMEMAXLEN()),
                               static_cast<std::size_t>(m_scm.GETSCMNUMBERMAXLEN()), entry)) {
    return TRUE;
  }
  // Only raises the flag; the prompt appears in the next saving exchange.
  SetError(kErrorFileFormat);
  return FALSE;
}

BOOL C_ScmDialog::WriteFileEntry(plat::ProfileDocument& doc, int index, const kp31xen::ScmEntry& entry) {
  // A name with blanks or quotes at its start keeps them through the file.
  return doc.set(kSection, std::to_string(index + 1).c_str(),
                 plat::profile_value(kp31xen::format_scm_value(entry)).c_str());
}

BOOL C_ScmDialog::LoadFile(const std::string& path) {
  // A file without the section is no SCM file: loading it would blank every
  // entry, and a later write would empty the phone's memory.
  const plat::ProfileDocument doc(path.c_str());
  const auto sections = doc.sections();
  if (std::none_of(sections.begin(), sections.end(),
                   [](const std::string& name) { return plat::path::same_name(name, kSection); })) {
    GetUiApp()->PromptOkCancel(IDS_INVALID_FILE_FORMAT, GetTitle(), FALSE);
    return FALSE;
  }
  // A settings file (.suc) keeps the phone's own OEM texts, an .scm file
  // the list's ANSI ones: each is converted once on its way to the phone.
  const bool oem = std::any_of(sections.begin(), sections.end(),
                               [](const std::string& name) { return plat::path::same_name(name, kp31xen::kUserSection); });
  C_COREINIFILE file(path.c_str());
  BOOL all = TRUE;
  // Loaded entries are not in the phone yet, so the dialog counts as modified from the start, even
  // if loading is cancelled.
  SetModified(1);
  ForEachEntry("Please be patient!\r\nLoading All SCM entries", "Please be patient!\nReading entry %d of %d entries.",
               [&](int i) {
                 kp31xen::ScmEntry entry;
                 const BOOL valid = ReadFileEntry(file, i, &entry);
                 if (oem) entry = {oem_to_ansi(entry.name), oem_to_ansi(entry.number), entry.group};
                 SetFields(entry);
                 // The location is set before the exchanges so that the entry lands on its own
                 // list line.
                 m_scm.m_nLocation = static_cast<WORD>(i);
                 ShowFields();
                 // An invalid entry is still offered to the technician (its
                 // prompt), and loading ends with it.
                 const bool saved = UpdateData(true);
                 if (!valid) all = FALSE;
                 return valid && saved;
               });
  // Reports the format of the entries only: a load the technician cancels still returns TRUE.
  return all;
}

BOOL C_ScmDialog::SaveFile(const std::string& path) {
  // The entries replace whatever the file held (another phone's later
  // entries among them) in one write once all are in; a cancelled save
  // leaves the file as it was.
  plat::ProfileDocument file(path.c_str(), /*fresh=*/true);
  BOOL written = TRUE;
  // Remembered because an early stop in ForEachEntry would set the mark.
  const WORD modified = m_bModified;
  const bool all = ForEachEntry("Please be patient!\r\nSaving All SCM entries", "Please be patient!\nWriting entry %d of %d entries.",
               [&](int i) {
                 m_scm.m_nLocation = static_cast<WORD>(i);
                 char line[256] = {};
                 SendDlgItemMessage(IDC_SCM_LIST, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
                 SetFields(ParseLine(line));
                 ShowFields();
                 // The exchange cleans the strings, so the file receives the checked texts and not
                 // the raw line. A refused entry ends the save.
                 if (!UpdateData(true)) return false;
                 written = WriteFileEntry(file, i, {m_strName, m_strNumber, m_nGroup});
                 return written != 0;
               });
  // Saving to a file changes nothing on the phone side.
  SetModified(modified);
  if (!written) return FALSE;
  // The file is committed only after a full run. A cancelled save counts as success, while an
  // entry that could not be set or a failed commit returns FALSE.
  return !all || file.commit();
}
