// The short code memory editor.
#include "scm_editor.h"

#include <uicore/app.h>
#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/profile.h>
#include <plat/text.h>
#include <plat/window.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kIdLocation = 1000, kIdName = 1014, kIdNumber = 1068, kIdList = 1054;
constexpr int kIdWritePhone = 1009, kIdReadPhone = 1010;
constexpr int kStartFailed = 3;

// The extra byte holds the terminator the conversion writes; the result is then cut back to the
// text before it.
std::string oem_to_ansi(const std::string& oem) {
  std::string ansi(oem.size() + 1, '\0');
  OemToAnsi(oem.c_str(), ansi.data());
  ansi.resize(std::strlen(ansi.c_str()));
  return ansi;
}
std::string ansi_to_oem(const std::string& ansi) {
  std::string oem(ansi.size() + 1, '\0');
  AnsiToOem(ansi.c_str(), oem.data());
  oem.resize(std::strlen(oem.c_str()));
  return oem;
}

}  // namespace

ScmEditor::ScmEditor(std::unique_ptr<uicore::PciObject> control, std::unique_ptr<rq::scm::EntryObject> entries,
                     HWND parent, const rq::scm::ScmPolicy& policy)
    : C_CoreScmDialog(std::move(control), parent, 134), m_pEntries(std::move(entries)), m_policy(policy) {
  m_bReadAtStart = 1;
  m_pEntries->Index() = 0;
  OnCommand(kIdReadPhone, [this] { ReadFromPhone(); });
  OnCommand(kIdWritePhone, [this] { WriteToPhone(); });
  OnNotify(kIdList, LBN_SELCHANGE, [this] { OnSelChange(); });
  // An edited entry is known; the edit itself goes on as in every editor.
  for (int id : {kIdName, kIdNumber}) {
    // A user's edit runs the saving half of DoDataExchange, which stores the entry and rewrites
    // its list line. m_known is empty until OnInitDialog sizes it, hence the range check.
    OnNotify(id, EN_CHANGE, [this] {
      // The exchange's own text changes are not edits.
      if (m_bExchanging) return;
      const WORD index = m_pEntries->Index();
      if (index < m_known.size()) m_known[index] = true;
      UpdateData(true);
      SetModified(1);
    });
  }
}

// The number comes before the name here, the reverse of Entry's order; both are strings, so a swap
// would compile unnoticed.
std::string ScmEditor::FormatLine(WORD index, const std::string& number, const std::string& name) const {
  return rq::scm::format_line(index, number, name, m_pEntries->Sizes());
}

// A list box has no message to change a line's text, so the line is deleted and inserted again,
// which also loses its selection. When the list has no such line yet, the text is appended;
// filling from index 0 upwards therefore keeps line and index in step.
void ScmEditor::ReplaceLine(WORD index, const std::string& line) {
  HWND list = GetDlgItem(kIdList);
  const bool had = SendMessage(list, LB_DELETESTRING, index, 0) != LB_ERR;
  SendMessage(list, had ? LB_INSERTSTRING : LB_ADDSTRING, had ? index : 0, reinterpret_cast<LPARAM>(line.c_str()));
}

// Moves one entry, the one at Index(), between the entry object, the text members, the controls
// and the list line. Loading goes from the object to the controls, unless m_bShowOnly says the
// members already hold what to show. Saving goes from the controls to the object, converting to
// the phone's character set on the way.
void ScmEditor::DoDataExchange(plat::fw::DataExchange& dx) {
  struct Guard {
    bool& flag;
    bool saved;
    explicit Guard(bool& f) : flag(f), saved(f) { flag = true; }
    // Restoring the earlier value, not false, keeps the flag up for an outer exchange when
    // exchanges nest, and the destructor also covers the early return below.
    ~Guard() { flag = saved; }
  } guard(m_bExchanging);
  rq::scm::EntryObject& scm = *m_pEntries;
  const rq::scm::Limits limits = scm.Sizes();
  const WORD index = scm.Index();
  if (!dx.Saving() && !m_bShowOnly) {
    std::string number = scm.Number(), name = scm.Name();
    // The check results are ignored while loading, so texts from the phone raise no error flags.
    if (!number.empty()) scm.CheckNumber(number);
    if (!name.empty()) scm.CheckName(name);
    m_strNumber = oem_to_ansi(number);
    m_strName = oem_to_ansi(name);
    ReplaceLine(index, FormatLine(index, m_strNumber, m_strName));
  }
  m_strLocation = std::to_string(index + 1);
  C_CoreScmDialog::DoDataExchange(dx);
  dx.Text(kIdLocation, m_strLocation);
  dx.Text(kIdName, m_strName);
  dx.MaxChars(m_strName, limits.name);
  dx.Text(kIdNumber, m_strNumber);
  dx.MaxChars(m_strNumber, limits.number);
  if (!dx.Saving()) return;
  std::string number = ansi_to_oem(m_strNumber), name = ansi_to_oem(m_strName);
  if (!number.empty() && !scm.CheckNumber(number)) m_errors.invalid_number_char = true;
  if (!name.empty() && !scm.CheckName(name)) m_errors.invalid_name_char = true;
  // Lengths are cut after conversion, because the limits apply to the text the phone gets; min
  // keeps resize from lengthening a short one.
  number.resize(std::min(number.size(), limits.number));
  name.resize(std::min(name.size(), limits.name));
  scm.Set(name, number);
  // The list shows what the phone will hold ('?' for what it cannot).
  ReplaceLine(index, FormatLine(index, oem_to_ansi(number), oem_to_ansi(name)));
  // Besides this entry's character errors, the box also tells of flags LoadFile's parsing left in
  // m_errors. Clearing them afterwards keeps one entry's errors from showing again with the next.
  ShowErrors();
  m_errors = {};
}

void ScmEditor::ShowErrors() {
  C_CoreUiDllApp* app = GetUiApp();
  if (m_errors.invalid_format) {
    app->PromptOkCancel(m_policy.invalid_format, GetTitle(), FALSE);
    return;
  }
  const std::pair<bool, UINT> boxes[] = {{m_errors.name_too_long, m_policy.name_too_long},
                                         {m_errors.number_too_long, m_policy.number_too_long},
                                         {m_errors.invalid_number_char, m_policy.bad_number_char},
                                         {m_errors.invalid_name_char, m_policy.bad_name_char}};
  for (const auto& [set, id] : boxes)
    if (set) app->PromptOkCancel(id, GetTitle(), FALSE);
}

BOOL ScmEditor::OnInitDialog() {
  const bool ok = PreparePhone();
  m_errors = {};
  // Sized before the base initialisation, so the flags are in place for a read that starts there.
  m_known.assign(m_pEntries->Count(), false);
  // A phone not in the editor's mode has nothing to read.
  if (!ok && !m_policy.close_on_mode_failure) m_bReadAtStart = 0;
  C_CoreScmDialog::OnInitDialog();
  if (!ok && m_policy.close_on_mode_failure) {
    EndDialog(kStartFailed);
    return TRUE;
  }
  for (int id : {kIdList, kIdName, kIdNumber}) UseFieldFont(id);
  HWND list = GetDlgItem(kIdList);
  // Starts at the present line count, so lines already filled by a read are kept: with 3 lines of
  // 10, indexes 3 to 9 are added empty. TakeLine relies on a line for each index.
  for (auto i = static_cast<WORD>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < m_pEntries->Count(); ++i)
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatLine(i, "", "").c_str()));
  m_pEntries->Index() = 0;
  ShowFields();
  return TRUE;
}

// Shows the text members as they stand. The flag must drop again afterwards, or later loading
// exchanges would not fetch the entry object's texts.
void ScmEditor::ShowFields() {
  m_bShowOnly = 1;
  UpdateData(false);
  m_bShowOnly = 0;
}

// The list line, not the entry object, supplies the texts. With the default limits it has 5 + 16 +
// 1 + 30 = 52 characters for a three-digit location, well within the buffer.
void ScmEditor::TakeLine(WORD index) {
  char line[128] = {};
  SendDlgItemMessage(kIdList, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line));
  const rq::scm::Entry e = rq::scm::parse_line(line, m_pEntries->Sizes());
  m_strNumber = e.number;
  m_strName = e.name;
  m_pEntries->Index() = index;
  ShowFields();
}

// The exchange stores the chosen entry but replaces its line, so the selection has to be set
// again. Setting it by message sends no LBN_SELCHANGE, so this handler is not entered anew.
void ScmEditor::OnSelChange() {
  const int selected = static_cast<int>(SendDlgItemMessage(kIdList, LB_GETCURSEL));
  if (selected < 0) return;
  TakeLine(WORD(selected));
  UpdateData(true);
  SendDlgItemMessage(kIdList, LB_SETCURSEL, selected);
}

// Disables the editor so that nothing is edited while a loop runs. EndLoop must follow on each
// path: it enables the window again and deletes the message dialog.
void ScmEditor::BeginLoop(const char* text) {
  EnableWindow(GetHandle(), FALSE);
  m_pMessage = new C_CoreMessageDialog(GetHandle(), GetTitle(), text);
  m_bShowOnly = 0;
}

bool ScmEditor::Progress(const char* format, WORD index, WORD count) {
  char text[96];
  std::snprintf(text, sizeof text, format, index + 1, count);
  m_pMessage->SetText(text);
  return m_pMessage->CheckCancel() != 0;
}

void ScmEditor::EndLoop() {
  // Enabled before the message goes away; otherwise Windows could activate some other window while
  // this one is still disabled.
  EnableWindow(GetHandle(), TRUE);
  delete m_pMessage;
  m_pMessage = nullptr;
  SetActiveWindow(GetHandle());
}

void ScmEditor::ReadFromPhone() {
  const WORD n = m_pEntries->Count();
  BeginLoop("Please be patient!\r\nReading All SCM entries");
  SetModified(0);
  for (WORD i = 0; i < n; ++i) {
    // A cancel noticed here takes effect only after this entry has been read; the entry is then
    // not marked as known.
    const bool cancelled = Progress("Please be patient!\nReading entry %d of %d entries.", i, n);
    m_pEntries->Index() = i;
    // The qualified name picks the base class's transfer of one entry; the bare name would call
    // this loop again.
    C_CorePciBaseDialog::ReadFromPhone();
    UpdateData(true);
    if (m_pEntries->Status() != 0 || cancelled) {
      SetModified(1);
      break;
    }
    if (i < m_known.size()) m_known[i] = true;
  }
  EndLoop();
}

// An empty result means there is nothing to warn about. With 3 of 10 flags unset the text starts
// "3 of 10 entries were not read or loaded." and ends with the consequence given.
std::string ScmEditor::UnknownEntries(const char* consequence) const {
  const WORD n = m_pEntries->Count();
  std::size_t unknown = 0;
  for (WORD i = 0; i < n && i < m_known.size(); ++i) unknown += m_known[i] ? 0 : 1;
  if (unknown == 0) return "";
  char text[200];
  std::snprintf(text, sizeof text, "%zu of %u entries were not read or loaded. %s", unknown, unsigned(n),
                consequence);
  return text;
}

void ScmEditor::WriteToPhone() {
  const WORD n = m_pEntries->Count();
  const std::string unknown = UnknownEntries("Writing all would blank them in the phone.\n\nWrite them too?");
  bool write_unknown = false;
  // Asked once, before BeginLoop disables the window. Answering No still writes the known entries
  // and skips the others, which keep their contents in the phone.
  if (!unknown.empty())
    write_unknown = MessageBox(GetHandle(), unknown.c_str(), GetTitle().c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  BeginLoop("Please be patient!\r\nWriting All SCM entries");
  SetModified(0);
  for (WORD i = 0; i < n; ++i) {
    if (i < m_known.size() && !m_known[i] && !write_unknown) continue;
    const bool cancelled = Progress("Please be patient!\nWriting entry %d of %d entries.", i, n);
    TakeLine(i);
    C_CorePciBaseDialog::WriteToPhone();
    if (m_pEntries->Status() != 0 || cancelled) {
      SetModified(1);
      break;
    }
  }
  EndLoop();
}

// Tries the text form first, by its header, then the profile form, by its section. The result is
// FALSE for a refused file or an invalid entry; a cancelled load returns TRUE and keeps the
// entries taken so far.
BOOL ScmEditor::LoadFile(const std::string& path) {
  const WORD n = m_pEntries->Count();
  const rq::scm::Limits limits = m_pEntries->Sizes();
  rq::scm::TextReader text(limits, m_policy.number_end);
  const bool text_form = text.open(path);
  if (!text_form && !rq::scm::has_scm_section(path)) {
    // Not an SCM file: loading it would blank every entry.
    GetUiApp()->PromptOkCancel(m_policy.invalid_format, GetTitle(), FALSE);
    return FALSE;
  }
  C_COREINIFILE profile(path.c_str());
  BeginLoop("Please be patient!\r\nLoading All SCM entries");
  SetModified(1);
  bool valid = true;
  for (WORD i = 0; i < n && valid; ++i) {
    const bool cancelled = Progress("Please be patient!\nReading entry %d of %d entries.", i, n);
    rq::scm::Entry entry;
    // The text form has no index, so it depends on this loop running from 0 without gaps; the
    // profile form looks up key i + 1.
    valid = text_form ? text.read_entry(entry, m_errors)
                      : rq::scm::read_profile_entry(profile, i, entry, m_errors, limits);
    // Only the text form is in the phone's character set; profile entries are used as read, just
    // as SaveFile writes them.
    if (text_form) entry = {oem_to_ansi(entry.name), oem_to_ansi(entry.number)};
    m_strName = entry.name;
    m_strNumber = entry.number;
    m_pEntries->Index() = i;
    // The order matters: the fields are first put into the controls, and the saving exchange then
    // reads them back, checks, cuts and stores them. An invalid entry passes through as well,
    // empty, so that its error box appears.
    ShowFields();
    UpdateData(true);
    if (valid && i < m_known.size()) m_known[i] = true;
    if (cancelled) break;
  }
  SetModified(1);
  EndLoop();
  return valid;
}

BOOL ScmEditor::SaveFile(const std::string& path) {
  const WORD n = m_pEntries->Count();
  // An entry never read, loaded or typed would be saved as an empty one,
  // and the file loaded into a phone would blank that entry there.
  const std::string unknown = UnknownEntries("Saving would store them as empty entries.\n\nNothing was saved.");
  if (!unknown.empty()) {
    MessageBox(GetHandle(), unknown.c_str(), GetTitle().c_str(), MB_OK | MB_ICONEXCLAMATION);
    // TRUE although nothing was written: the user has just been told, and FALSE would report a
    // failed write on top.
    return TRUE;
  }
  // The entries replace whatever the file held (another phone's later
  // entries, the text form's header) in one write once all are in.
  plat::ProfileDocument profile(path.c_str(), /*fresh=*/true);
  BOOL result = TRUE;
  bool cancelled = false;
  BeginLoop("Please be patient!\r\nSaving All SCM entries");
  for (WORD i = 0; i < n && result && !cancelled; ++i) {
    cancelled = Progress("Please be patient!\nWriting entry %d of %d entries.", i, n);
    TakeLine(i);
    // Passes the line through the same checks as a typed entry before its texts go into the
    // document.
    UpdateData(true);
    result = rq::scm::write_profile_entry(profile, i, {m_strName, m_strNumber});
  }
  EndLoop();
  // A cancelled save leaves the file as it was. A file that could not be
  // written is told by the Save File button.
  if (cancelled) return TRUE;
  // The file is touched only here, after the loop, and only when no entry was rejected by
  // write_profile_entry.
  return result && profile.commit();
}
