/*
 * Two dialogs edit the label settings in tagprint.ini, one for the blanks and their offsets, one
 * for the printers and the blank each uses; a small third dialog collects a new blank. Each main
 * dialog loads the settings into vectors in SetupWindow, and its handlers change only those
 * vectors as list selections and edit fields change. Nothing reaches the file until OK hands the
 * vectors to LabelINI, which rewrites the sections in one commit. The blanks dialog ties a list
 * row to a vector element by index, the printers dialog by printer name.
 */
#include <fldialogs/label_dialogs.h>

#include <fldialogs/fl_ids.h>

#include <cstdlib>

namespace fl {
namespace {

// "The label settings could not be written to tagprint.ini ..."
constexpr unsigned kNotSaved = 8214;

// The stored count caps the scan: with NumberBlanks at 2 and three sections that have an XOffset,
// only the first two in file order are returned. A count of zero or less gives an empty list
// without a look at the sections.
std::vector<BlankStr> ReadBlanks(LabelINI& ini) {
  std::vector<BlankStr> out;
  const int n = ini.ReadNumberBlanks();
  if (n <= 0) return out;
  for (const std::string& name : ini.ListBlankSections(n)) {
    BlankStr b;
    b.name = name;
    ini.ReadBlankOffsets(name, b.x, b.y);
    out.push_back(b);
  }
  return out;
}

// The result points into the caller's vector, so it holds only until that vector changes. Null is
// the normal answer for the "no blank" entry, which is in no vector.
const BlankStr* FindBlank(const std::vector<BlankStr>& blanks, const std::string& name) {
  for (const BlankStr& b : blanks)
    if (b.name == name) return &b;
  return nullptr;
}

// A null blank empties both fields, so the user sees the difference between no blank and a blank
// with offsets of 0.
void ShowOffsets(HWND dialog, int x_id, int y_id, const BlankStr* b) {
  SetItemText(dialog, x_id, b ? std::to_string(b->x) : "");
  SetItemText(dialog, y_id, b ? std::to_string(b->y) : "");
}

std::string ListText(HWND list, int index) {
  const LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_ERR is negative, so an invalid index ends here, before the length is used as a size.
  if (n < 0) return {};
  // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, hence one extra byte
  // here and the resize afterwards.
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<std::size_t>(n));
  return s;
}

}  // namespace

// ---- C_DlgConfigLabelBlanks ----

C_DlgConfigLabelBlanks::C_DlgConfigLabelBlanks(HWND parent, const Services& services)
    : VTDialog(parent, IDD_FL_LABEL_BLANKS, services.module), services_(services) {
  SetHelpId(0xE053);
  OnNotify(IDC_LB_LIST, LBN_SELCHANGE, [this] { ShowBlankOffsets(); });
  // The offsets are taken over when a field loses the focus, not at each keystroke, so a
  // half-typed number is never stored.
  OnNotify(IDC_LB_X, EN_KILLFOCUS, [this] { OffsetChanged(IDC_LB_X); });
  OnNotify(IDC_LB_Y, EN_KILLFOCUS, [this] { OffsetChanged(IDC_LB_Y); });
  OnCommand(IDOK, [this] { CmLabelBlanksOk(); });
  OnCommand(IDC_LB_ADD, [this] { CmAddBlank(); });
  OnCommand(IDC_LB_REMOVE, [this] { CmRemoveBlank(); });
}

void C_DlgConfigLabelBlanks::SetupWindow() {
  VTDialog::SetupWindow();
  blanks_ = ReadBlanks(ini_);
  for (const BlankStr& b : blanks_)
    SendDlgItemMessage(IDC_LB_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(b.name.c_str()));
  // LB_SETCURSEL sent by the program raises no LBN_SELCHANGE, so the offsets must be shown by the
  // direct call that follows. The same holds after adding and removing.
  SendDlgItemMessage(IDC_LB_LIST, LB_SETCURSEL, 0);
  ShowBlankOffsets();
}

// The row number is used directly as the index into blanks_, so list and vector must keep the same
// order and change together. The pointer is valid only until blanks_ grows or shrinks; with no
// selection LB_GETCURSEL returns a negative value and the result is null.
BlankStr* C_DlgConfigLabelBlanks::Selected() {
  const int i = static_cast<int>(SendDlgItemMessage(IDC_LB_LIST, LB_GETCURSEL));
  if (i < 0 || i >= static_cast<int>(blanks_.size())) return nullptr;
  return &blanks_[static_cast<std::size_t>(i)];
}

void C_DlgConfigLabelBlanks::ShowBlankOffsets() { ShowOffsets(GetHandle(), IDC_LB_X, IDC_LB_Y, Selected()); }

void C_DlgConfigLabelBlanks::OffsetChanged(int id) {
  BlankStr* b = Selected();
  if (!b) return;
  // atoi takes the leading number, so "12mm" becomes 12 and text without a number becomes 0.
  // Writing the result back to the field lets the user see what was really stored.
  const short value = static_cast<short>(std::atoi(ItemText(GetHandle(), id, 10).c_str()));
  (id == IDC_LB_X ? b->x : b->y) = value;
  SetItemText(GetHandle(), id, std::to_string(value));
}

void C_DlgConfigLabelBlanks::CmAddBlank() {
  C_DlgAddLabelBlank dlg(GetHandle(), services_, blanks_);
  // The add dialog closes with IDOK even for an empty name, so the name has to be tested as well;
  // an empty one adds nothing.
  if (dlg.Execute() != IDOK || dlg.GetBlank().name.empty()) return;
  blanks_.push_back(dlg.GetBlank());
  const LRESULT i = SendDlgItemMessage(IDC_LB_LIST, LB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(dlg.GetBlank().name.c_str()));
  // LB_ADDSTRING returned the new row, which is selected so that the offsets shown are those of
  // the blank just added.
  SendDlgItemMessage(IDC_LB_LIST, LB_SETCURSEL, static_cast<WPARAM>(i));
  ShowBlankOffsets();
}

void C_DlgConfigLabelBlanks::CmRemoveBlank() {
  const int i = static_cast<int>(SendDlgItemMessage(IDC_LB_LIST, LB_GETCURSEL));
  if (i < 0 || i >= static_cast<int>(blanks_.size())) return;
  blanks_.erase(blanks_.begin() + i);
  SendDlgItemMessage(IDC_LB_LIST, LB_DELETESTRING, static_cast<WPARAM>(i));
  // The row above the removed one becomes selected: removing row 2 selects row 1, removing row 0
  // selects the new row 0. If the list is now empty, nothing can be selected, Selected returns
  // null and the offset fields are cleared.
  SendDlgItemMessage(IDC_LB_LIST, LB_SETCURSEL, static_cast<WPARAM>(i > 0 ? i - 1 : 0));
  ShowBlankOffsets();
}

// A save that cannot be made leaves tagprint.ini as it was; the dialog then
// stays open with what was entered.
void C_DlgConfigLabelBlanks::CmLabelBlanksOk() {
  if (!ini_.SaveBlanks(blanks_)) {
    services_.prompts.Message(kTemplateError, services_.String(17), services_.String(kNotSaved), 0xE053);
    return;
  }
  CloseDialog(IDOK);
}

// ---- C_DlgAddLabelBlank ----

C_DlgAddLabelBlank::C_DlgAddLabelBlank(HWND parent, const Services& services, const std::vector<BlankStr>& blanks)
    : VTDialog(parent, IDD_FL_ADD_BLANK, services.module), services_(services), blanks_(blanks) {
  SetHelpId(0xE053);
  OnCommand(IDOK, [this] { CmAddBlankOk(); });
}

// The input goes into blank_, which the caller reads through GetBlank after IDOK. A refused name
// keeps the dialog open with the focus on the name; an empty name skips the check and closes, and
// CmAddBlank then ignores it.
void C_DlgAddLabelBlank::CmAddBlankOk() {
  blank_.name = ItemText(GetHandle(), IDC_LB_NAME, 64);
  blank_.x = static_cast<short>(std::atoi(ItemText(GetHandle(), IDC_LB_X, 10).c_str()));
  blank_.y = static_cast<short>(std::atoi(ItemText(GetHandle(), IDC_LB_Y, 10).c_str()));
  // A name that is another section's would put the offsets there, and the
  // next OK would delete that section.
  LabelINI ini;
  // Both sources are needed: blanks_ holds the unsaved state of the calling dialog, while the
  // LabelINI reads the sections now in the file.
  if (!blank_.name.empty() && ini.RefuseBlankName(blank_.name, blanks_)) {
    services_.prompts.Message(kTemplateError, services_.String(17), services_.String(8213), 0xE053);
    ::SetFocus(GetDlgItem(IDC_LB_NAME));
    return;
  }
  CloseDialog(IDOK);
}

// ---- C_DlgConfigLabelPrinters ----

C_DlgConfigLabelPrinters::C_DlgConfigLabelPrinters(HWND parent, const Services& services)
    : VTDialog(parent, IDD_FL_LABEL_PRINTERS, services.module), services_(services) {
  SetHelpId(0xE054);
  OnNotify(IDC_LP_LIST, LBN_SELCHANGE, [this] { ShowPrinterSettings(); });
  OnNotify(IDC_LP_BLANK, CBN_SELCHANGE, [this] { PrinterBlankChanged(); });
  OnNotify(IDC_LP_MULTIPLY, EN_KILLFOCUS, [this] { MultiplyChanged(); });
  OnCommand(IDC_LP_CHOOSE, [this] { CmChoosePrinter(); });
  OnCommand(IDOK, [this] { CmLabelPrintersOk(); });
}

void C_DlgConfigLabelPrinters::SetupWindow() {
  VTDialog::SetupWindow();
  const int stop = 10;
  SendDlgItemMessage(IDC_LP_LIST, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  // default_ and none_ must be set before FillPrinterList, which uses one to choose each item's
  // prefix and the other in place of an empty blank.
  default_ = ini_.ReadDefaultPrinter();
  none_ = services_.String(8120);
  blanks_ = ReadBlanks(ini_);
  // The "no blank" entry goes in first, which shifts the blanks by one: blanks_[0] is combo entry
  // 1. ShowPrinterSettings relies on this.
  SendDlgItemMessage(IDC_LP_BLANK, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none_.c_str()));
  for (const BlankStr& b : blanks_)
    SendDlgItemMessage(IDC_LP_BLANK, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(b.name.c_str()));
  FillPrinterList();
  SendDlgItemMessage(IDC_LP_LIST, LB_SETCURSEL, 0);
  ShowPrinterSettings();
}

// Both the list box and printers_ are rebuilt from the file, so unsaved changes are lost unless
// the caller keeps a copy, as CmChoosePrinter does. An empty blank is replaced by the none_ text
// here, and CmLabelPrintersOk turns it back.
void C_DlgConfigLabelPrinters::FillPrinterList() {
  SendDlgItemMessage(IDC_LP_LIST, LB_RESETCONTENT);
  printers_.clear();
  for (const std::string& name : ini_.ListPrinters()) {
    PrintStr p;
    p.printer = name;
    ini_.ReadPrinterSettings(name, p.blank, p.multiply);
    if (p.blank.empty()) p.blank = none_;
    printers_.push_back(p);
    const std::string item = services_.String(name == default_.name ? 103 : 104) + name;
    SendDlgItemMessage(IDC_LP_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
}

// The lookup goes by name, so the order of the list box need not match printers_. The pointer is
// valid only until printers_ is refilled.
PrintStr* C_DlgConfigLabelPrinters::Selected() {
  const int i = static_cast<int>(SendDlgItemMessage(IDC_LP_LIST, LB_GETCURSEL));
  if (i < 0) return nullptr;
  // The item is a two-character prefix and the name.
  const std::string name = ListText(GetDlgItem(IDC_LP_LIST), i).substr(2);
  for (PrintStr& p : printers_)
    if (p.printer == name) return &p;
  return nullptr;
}

void C_DlgConfigLabelPrinters::ShowPrinterSettings() {
  const PrintStr* p = Selected();
  SetItemText(GetHandle(), IDC_LP_MULTIPLY, p ? FormatMultiply(p->multiply) : "0.0");
  const std::string blank = p ? p->blank : none_;
  // Index 0 is the none_ entry and stays chosen when the printer's blank is not among blanks_.
  // With the third blank as a match, i is 2 and the index becomes 3.
  int index = 0;
  for (std::size_t i = 0; i < blanks_.size(); ++i)
    if (blanks_[i].name == blank) index = static_cast<int>(i) + 1;
  SendDlgItemMessage(IDC_LP_BLANK, CB_SETCURSEL, static_cast<WPARAM>(index));
  // CB_SETCURSEL from the program sends no CBN_SELCHANGE, so the handler is called directly to
  // show the offsets. It also stores the combo text in the selected printer, so a blank name that
  // is not listed is replaced by none_ there.
  PrinterBlankChanged();
}

void C_DlgConfigLabelPrinters::PrinterBlankChanged() {
  const std::string blank = ItemText(GetHandle(), IDC_LP_BLANK, 255);
  if (PrintStr* p = Selected()) p->blank = blank;
  ShowOffsets(GetHandle(), IDC_LP_X, IDC_LP_Y, FindBlank(blanks_, blank));
}

void C_DlgConfigLabelPrinters::MultiplyChanged() {
  PrintStr* p = Selected();
  if (!p) return;
  p->multiply = static_cast<float>(std::atof(ItemText(GetHandle(), IDC_LP_MULTIPLY, 20).c_str()));
  // The field is shown with two decimals, so 1.256 appears as 1.26, while printers_ keeps the
  // value as typed until it is saved.
  SetItemText(GetHandle(), IDC_LP_MULTIPLY, FormatMultiply(p->multiply));
}

void C_DlgConfigLabelPrinters::CmChoosePrinter() {
  PRINTSETUP ps{};
  ps.hwndOwner = GetHandle();
  ps.Flags = PD_PRINTSETUP;
  // Cancelling the setup leaves default_, the list and all unsaved settings as they were.
  if (!PrintDlg(&ps)) return;
  // This comes before the refill, because the item prefixes are chosen by comparing each name with
  // default_.name.
  default_ = {ps.driver, ps.device, ps.port};
  // Keep what was changed for the printers while the list is read again.
  const std::vector<PrintStr> kept = printers_;
  FillPrinterList();
  for (PrintStr& p : printers_)
    for (const PrintStr& k : kept)
      if (k.printer == p.printer) p = k;
  // Row 0 is selected if the chosen default printer is not in the list.
  int select = 0;
  for (std::size_t i = 0; i < printers_.size(); ++i)
    if (printers_[i].printer == default_.name) select = static_cast<int>(i);
  SendDlgItemMessage(IDC_LP_LIST, LB_SETCURSEL, static_cast<WPARAM>(select));
  ShowPrinterSettings();
}

void C_DlgConfigLabelPrinters::CmLabelPrintersOk() {
  // The none_ text is cleared in a copy, because after a failed save the dialog stays open and
  // printers_ must still hold the text that the combo shows.
  std::vector<PrintStr> printers = printers_;
  for (PrintStr& p : printers)
    if (p.blank == none_) p.blank.clear();
  if (!ini_.SavePrinters(default_, printers)) {
    services_.prompts.Message(kTemplateError, services_.String(17), services_.String(kNotSaved), 0xE054);
    return;
  }
  CloseDialog(IDOK);
}

}  // namespace fl
