/*
 * Finds records of the full fault log and opens them for editing. The search dialog turns its
 * controls into a criteria record owned by the caller, and the list dialog reads the whole log and
 * lists the records that agree with it. matches_ runs parallel to the list box and remembers each
 * record's number, PSN and date. An edit reads the log again up to that number, runs the repair
 * dialog on the record and replaces it, after which the list is built anew.
 */
#include <fldialogs/edit_dialogs.h>

#include <fldialogs/entry_dialogs.h>
#include <fldialogs/fl_ids.h>

#include <faultlog/logger.h>

#include <cctype>
#include <cstdio>

namespace fl {
namespace {

// Four pairs of hexadecimal digits with a blank between them, such as "1A 2B 3C 4D": 11
// characters, the typing limit of the control.
constexpr const char* kSearchHexPicture = "*2{#,A,B,C,D,E,F} *2{#,A,B,C,D,E,F} *2{#,A,B,C,D,E,F} *2{#,A,B,C,D,E,F}";
constexpr const char* kSearchDecimalPicture = "########[#]";

// An empty string counts as blank too.
bool AllBlank(const char* s) {
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}

}  // namespace

// ---- C_DlgFaultLogEditSearch ----

C_DlgFaultLogEditSearch::C_DlgFaultLogEditSearch(HWND parent, const Services& services, CFaultLogEntry* criteria)
    : VTDialog(parent, IDD_FL_EDIT_SEARCH, services.module), services_(services), criteria_(criteria) {
  SetHelpId(0xE00E);
  // The caller's record is emptied first, so no condition of an earlier search remains in it.
  for (int f = 0; f < kFaultLogFields; ++f) criteria_->SetField(static_cast<BYTE>(f), "");
  operators_ = std::make_unique<C_FieldEdit>(this, IDC_FL_OPERATOR);
  OnCommand(IDOK, [this] { CmEditSearchOk(); });
  OnNotify(IDC_FL_SEARCH_HEX, BN_CLICKED, [this] { ToggleSearchPsnBase(); });
}

C_DlgFaultLogEditSearch::~C_DlgFaultLogEditSearch() = default;

void C_DlgFaultLogEditSearch::SetupWindow() {
  VTDialog::SetupWindow();
  operators_->Attach();
  static const std::pair<int, int> limits[] = {{IDC_FL_SEARCH_PSN, 11}, {IDC_FL_SEARCH_SERIAL, 16},
                                               {IDC_FL_FIELD6, 10},     {IDC_FL_FIELD46, 10},
                                               {IDC_FL_FIELD55, 10},    {IDC_FL_PRODUCT, 7},
                                               {IDC_FL_DATE, 8}};
  for (auto [id, n] : limits) SendDlgItemMessage(id, EM_LIMITTEXT, static_cast<WPARAM>(n));
  CheckDlgButton(GetHandle(), IDC_FL_SEARCH_HEX, services_.settings && services_.settings->IsPsnInHex());
  operators_->ClearList();
  // The blank item lets the technician take back a choice of operator. It is the only item when
  // the validation file is not in status 1.
  operators_->AddString(" ");
  if (services_.validator && services_.validator->GetStatus() == 1)
    for (const ValidationCode* n = services_.validator->Head(C_ValidatorFile::OPERATOR_ID); n; n = n->next.get())
      operators_->AddString(n->code);
}

// The check box already has its new state here, while the text is still in the other base: a box
// now checked means decimal text to convert. The last argument of the PSN functions is 1 for
// hexadecimal as shown and 0 for hexadecimal as the record stores it.
void C_DlgFaultLogEditSearch::ToggleSearchPsnBase() {
  const std::string shown = ItemText(GetHandle(), IDC_FL_SEARCH_PSN, 11);
  char out[16];
  if (IsDlgButtonChecked(GetHandle(), IDC_FL_SEARCH_HEX))
    PsnDecimalToHex(out, sizeof out, shown.c_str(), 1);
  else
    PsnHexToDecimal(out, sizeof out, shown.c_str(), 1);
  SetItemText(GetHandle(), IDC_FL_SEARCH_PSN, out);
}

void C_DlgFaultLogEditSearch::CmEditSearchOk() {
  const bool hex = IsDlgButtonChecked(GetHandle(), IDC_FL_SEARCH_HEX) == BST_CHECKED;
  const std::string psn = ItemText(GetHandle(), IDC_FL_SEARCH_PSN, 11);
  bool valid = true;
  // An empty PSN sets no condition and is valid.
  if (!psn.empty()) {
    C_PictureValidator check(nullptr, services_.module, hex ? kSearchHexPicture : kSearchDecimalPicture,
                             "Vardo For Windows", "Input Error");
    std::string shown;
    valid = check.Apply(psn, &shown);
    char decimal[16], stored[16];
    if (valid && hex) {
      PsnHexToDecimal(decimal, sizeof decimal, shown.c_str(), 1);
    } else if (valid) {
      std::snprintf(decimal, sizeof decimal, "%s", psn.c_str());
      // Nine digits may be above the 32 bits of a PSN.
      valid = std::strtoull(decimal, nullptr, 10) <= 0xFFFFFFFFull;
    }
    if (valid) {
      // Either base passes through decimal to the stored form, because Matches compares the
      // field's characters and not the number.
      PsnDecimalToHex(stored, sizeof stored, decimal, 0);
      criteria_->SetField(kFieldPsn, stored);
    } else {
      ::SetFocus(GetDlgItem(IDC_FL_SEARCH_PSN));
    }
  }
  // A refused PSN keeps the dialog open, before the other controls are copied. The string depends
  // on the base that was expected.
  if (!valid) {
    services_.prompts.Message(kTemplateNotice, services_.String(17), services_.String(hex ? 31 : 32), 0);
    return;
  }
  static const std::pair<int, int> fields[] = {
      {IDC_FL_SEARCH_SERIAL, kFieldSerialNumber}, {IDC_FL_OPERATOR, kFieldOperatorId}, {IDC_FL_FIELD6, 6},
      {IDC_FL_FIELD46, 46}, {IDC_FL_FIELD55, 55}, {IDC_FL_PRODUCT, kFieldProductCode}, {IDC_FL_DATE, kFieldDate}};
  // A control left empty stores "", which Matches treats as no condition.
  for (auto [id, field] : fields) criteria_->SetField(static_cast<BYTE>(field), ItemText(GetHandle(), id, 300).c_str());
  CloseDialog(IDOK);
}

// ---- C_DlgFaultLogEditList ----

C_DlgFaultLogEditList::C_DlgFaultLogEditList(HWND parent, const Services& services, CFaultLogEntry* criteria)
    : VTDialog(parent, IDD_FL_EDIT_LIST, services.module), services_(services), criteria_(criteria) {
  SetHelpId(0x8009);
  // Matches compares whole field strings, and the log's fields are padded. Without this a
  // criterion "AB" would not equal a record's "AB" followed by blanks.
  criteria_->PadFields();
  OnCommand(IDOK, [this] { CmEditRecord(); });
  OnNotify(IDC_FL_MATCH_LIST, LBN_DBLCLK, [this] { CmEditRecord(); });
  OnNotify(IDC_FL_SEARCH_HEX, BN_CLICKED, [this] { RefillMatchList(); });
}

// A record matches when every criterion that is not blank equals its field in full. There is no
// partial match and case counts; criteria that are all blank match every record.
bool C_DlgFaultLogEditList::Matches(const CFaultLogEntry& criteria, const CFaultLogEntry& record) {
  for (int f = 0; f < kFaultLogFields; ++f) {
    const char* want = criteria.GetField(static_cast<BYTE>(f));
    if (!AllBlank(want) && std::string(want) != record.GetField(static_cast<BYTE>(f))) return false;
  }
  return true;
}

void C_DlgFaultLogEditList::SetupWindow() {
  VTDialog::SetupWindow();
  CheckDlgButton(GetHandle(), IDC_FL_SEARCH_HEX, services_.settings && services_.settings->IsPsnInHex());
  const int n = FillMatchList();
  if (n == 0) {
    CloseForNoMatch();
    return;
  }
  SendDlgItemMessage(IDC_FL_MATCH_LIST, LB_SETCARETINDEX, 0);
  SendDlgItemMessage(IDC_FL_MATCH_LIST, LB_SETCURSEL, 0);
  ::SetFocus(GetDlgItem(IDC_FL_MATCH_LIST));
  // A single match is opened at once, and the list closes after the edit instead of waiting for a
  // choice.
  if (n == 1) {
    CmEditRecord();
    CloseDialog(IDOK);
  }
}

// Nothing matches (any more): message 33, and the list closes.
void C_DlgFaultLogEditList::CloseForNoMatch() {
  services_.prompts.Message(kTemplateNotice, services_.String(17), services_.String(33), 0);
  CloseDialog(IDCANCEL);
}

std::string C_DlgFaultLogEditList::ItemFor(const CFaultLogEntry& record) const {
  char decimal[16], shown[16];
  // The record stores the PSN in hexadecimal. It goes through decimal first, which is then shown
  // as it is or turned into the spaced form.
  PsnHexToDecimal(decimal, sizeof decimal, record.GetField(kFieldPsn), 0);
  if (IsDlgButtonChecked(GetHandle(), IDC_FL_SEARCH_HEX))
    PsnDecimalToHex(shown, sizeof shown, decimal, 1);
  else
    std::snprintf(shown, sizeof shown, "%s", decimal);
  std::string item = shown;
  item.resize(12, ' ');
  // Without their padding the columns stay under their tab stops.
  for (int f : {38, 34, 6, 46, 55, 4, 1}) {
    item += '\t';
    item += TrimRight(record.GetField(static_cast<BYTE>(f)));
  }
  return item;
}

// Clears the list box and matches_ together and fills both in log order. CmEditRecord uses the
// list position as an index into matches_, so the list box must not sort its items. A log that
// cannot be opened gives 0, as when nothing matches.
int C_DlgFaultLogEditList::FillMatchList() {
  HWND list = GetDlgItem(IDC_FL_MATCH_LIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  matches_.clear();
  BusyScope busy(services_, 47);
  static const int stops[] = {47, 114, 130, 179, 228, 280, 313, 348};
  // The count 8 must agree with the length of stops.
  SendMessage(list, LB_SETTABSTOPS, 8, reinterpret_cast<LPARAM>(stops));
  C_FaultLogger log(GetHandle(), services_.env, nullptr);
  if (log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, false)) {
    CFaultLogEntry record;
    long number = 0;
    while (log.ReadRecord(record)) {
      // Every record is counted, matching or not, from 1. If the second and fifth records match,
      // their numbers are 2 and 5, which is how many reads it takes to reach them again.
      ++number;
      if (!Matches(*criteria_, record)) continue;
      const std::string item = ItemFor(record);
      const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), number);
      matches_.push_back({number, record.GetField(kFieldPsn), record.GetField(kFieldDate)});
    }
    log.CloseLog(false);
  }
  return static_cast<int>(matches_.size());
}

void C_DlgFaultLogEditList::CmEditRecord() {
  HWND list = GetDlgItem(IDC_FL_MATCH_LIST);
  const int caret = static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0));
  if (caret < 0 || caret >= static_cast<int>(matches_.size())) return;
  // A copy, since FillMatchList clears matches_.
  const Match match = matches_[static_cast<std::size_t>(caret)];
  {
    // The log is open while the repair dialog runs, and this block closes it before FillMatchList
    // opens it again.
    C_FaultLogger log(GetHandle(), services_.env, nullptr);
    if (log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, true)) {
      CFaultLogEntry record;
      bool found = false;
      long position = 0;
      {
        BusyScope busy(services_, 47);
        // Number 5 takes five reads and leaves the fifth record in record. found is false when the
        // log has become shorter. The position is taken right after the last read, as
        // ReplaceFullRecord needs the one that belongs to this record.
        for (long n = 1; n <= match.number && (found = log.ReadRecord(record)); ++n) {
        }
        position = log.GetFilePosition();
      }
      if (found) {
        C_DlgFaultLogRepair dlg(GetHandle(), services_, &log, &record, false);
        if (dlg.Execute() == IDOK) {
          BusyScope busy(services_, 46);
          char* kind = record.GetField(kFieldKind);
          // Changes the field in place, so its length stays the same. The cast keeps characters
          // above 127 in the range toupper accepts.
          for (; *kind; ++kind) *kind = static_cast<char>(std::toupper(static_cast<unsigned char>(*kind)));
          // Only when record n is still the one that was listed.
          if (!log.ReplaceFullRecord(record, position, match.psn.c_str(), match.date.c_str()))
            services_.prompts.Message(kTemplateError, services_.String(17), services_.String(8216), 0);
        }
      }
      log.CloseLog(true);
    }
  }
  // The edit may have changed a field that was searched for, so the record can drop out of the
  // list.
  const int n = FillMatchList();
  if (n == 0) {
    CloseForNoMatch();
    return;
  }
  // Keeps the caret where it was, or on the last item: caret 4 with four records left becomes 3.
  const int keep = std::min(caret, n - 1);
  if (keep >= 0) {
    SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(keep), 0);
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(keep), 0);
  }
  ::SetFocus(list);
}

}  // namespace fl
