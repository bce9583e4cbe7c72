/*
 * Completes and edits one fault-log record, in a short service form and in a repair form that adds
 * faults, parts, amounts, customer lines and macros. Tables of bindings tie controls to record
 * fields, and RecordToControls and ControlsToRecord walk them in both directions. The repair form
 * keeps its three fault groups in groups_, because one set of controls shows them in turn. The
 * product code leads to product_section_, which names the product's libraries and enables OK. The
 * caller's record receives the controls only after the checks of CmEntryOk.
 */
#include <fldialogs/entry_dialogs.h>

#include <fldialogs/fault_macro.h>
#include <fldialogs/fl_ids.h>
#include <fldialogs/macro_dialog.h>

#include <app/configuration.h>
#include <app/file_names.h>
#include <app/module_loader.h>
#include <app/trace.h>

#include <plat/module.h>
#include <plat/window.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fl {
namespace {

constexpr UINT kTitle17 = 17;
constexpr UINT kTitle36 = 36;

// A picture check that lets an empty field pass.
class OptionalPicture : public plat::fw::Validator {
 public:
  OptionalPicture(HINSTANCE module, const std::string& picture, const std::string& caption,
                  const std::string& message)
      : picture_(nullptr, module, picture, caption, message) {}
  // An empty text is accepted here because the picture itself would demand characters, and unused
  // rows must not stop the technician.
  bool IsValid(const std::string& text) override { return text.empty() || picture_.IsValid(text); }
  void Error(HWND control) override { picture_.Error(control); }

 private:
  C_PictureValidator picture_;
};

// A row gives control, record field, kind, typing limit (0 for none), display class and macro
// flag. Display class 5 marks the phone's fields, enabled for manual entries only. Class 3 is left
// out of the general copying, and macro flag 1 marks what a macro carries.
const std::vector<C_DlgFaultLogService::Binding>& ServiceBindings() {
  using B = C_DlgFaultLogService;
  static const std::vector<B::Binding> rows = {
      {IDC_FL_REPAIR_TIME, kFieldRepairTime, B::kText, 3, 4, 0},
      {IDC_FL_FIELD6, 6, B::kText, 10, 1, 0},
      {IDC_FL_OPERATOR, kFieldOperatorId, B::kFieldEdit, 0, 4, 0},
      {IDC_FL_TECHNIQUE, kFieldRepairTechnique, B::kFieldEdit, 0, 1, 1},
      {IDC_FL_PRODUCT, kFieldProductCode, B::kText, 7, 5, 1},
      {IDC_FL_PSN, kFieldPsn, B::kText, 11, 5, 0},
      {IDC_FL_FIELD36, kFieldOrderNumber, B::kText, 7, 5, 0},
      {IDC_FL_FIELD5, kFieldHardwareVersion, B::kText, 4, 5, 0},
      {IDC_FL_FIELD37, kFieldSoftwareVersion, B::kText, 10, 5, 0},
      {IDC_FL_SERIAL, kFieldSerialNumber, B::kText, 16, 5, 0},
      {IDC_FL_FIELD40, kFieldWarrantyStart, B::kText, 4, 5, 0},
      {IDC_FL_FIELD41, kFieldWarranty3, B::kText, 4, 5, 0},
      {IDC_FL_FIELD52, kFieldWarranty2, B::kText, 4, 5, 0},
      {IDC_FL_WARRANTY, kFieldWithinWarranty, B::kCheck, 0, 4, 0},
      {IDC_FL_FIELD46, 46, B::kText, 10, 4, 0},
      {IDC_FL_COUNTRY, kFieldServiceCentre, B::kFieldEdit, 0, 4, 0},
  };
  return rows;
}

// The rows with field -1 show whichever fault group is selected, so they have no fixed field;
// SwitchFaultGroup and the group functions move their values. The control ids of the four rows and
// of the ten codes must each be consecutive.
std::vector<C_DlgFaultLogService::Binding> RepairBindings() {
  using B = C_DlgFaultLogService;
  std::vector<B::Binding> rows = {{IDC_FL_MODULE, -1, B::kFieldEdit, 0, 3, 1},
                                  {IDC_FL_FAULT, -1, B::kFieldEdit, 0, 3, 1},
                                  {IDC_FL_SYMPTOM, -1, B::kFieldEdit, 0, 3, 1}};
  for (int r = 0; r < 4; ++r) rows.push_back({IDC_FL_ROW_POS + r, -1, B::kText, 4, 3, 1});
  for (int r = 0; r < 4; ++r) rows.push_back({IDC_FL_ROW_CODE + r, -1, B::kText, 7, 3, 1});
  for (int r = 0; r < 4; ++r) rows.push_back({IDC_FL_ROW_FLAG + r, -1, B::kCheck, 0, 3, 1});
  for (int i = 0; i < 10; ++i) rows.push_back({IDC_FL_CODE_FIRST + i, kFieldCodeFirst + i, B::kText, 7, 2, 1});
  const std::vector<B::Binding> rest = {
      {IDC_FL_SUM, kFieldSum, B::kText, 9, 0, 1},
      {IDC_FL_AMOUNT2, kFieldAmount2, B::kText, 8, 2, 1},
      {IDC_FL_AMOUNT1, kFieldAmount1, B::kText, 8, 2, 1},
      {IDC_FL_FIELD55, 55, B::kText, 10, 2, 0},
      {IDC_FL_FIELD56, 56, B::kText, 2, 2, 0},
      {IDC_FL_TEXT1, kFieldText1, B::kText, 20, 2, 1},
      {IDC_FL_TEXT2, kFieldText2, B::kText, 20, 2, 1},
      {IDC_FL_DATE, kFieldDate, B::kText, 8, 0, 0},
      {IDC_FL_TIME, kFieldTime, B::kText, 4, 0, 0},
  };
  rows.insert(rows.end(), rest.begin(), rest.end());
  return rows;
}

// The fields of the three groups: module, fault, symptom, then per row the
// seven-digit code, the position code and the flag.
struct GroupFields {
  // Field numbers of one group. The arrays are indexed by row, so the same index in code, position
  // and flag describes one part.
  int module, fault, symptom;
  int code[4], position[4], flag[4];
};
// The row index picks one field from each array: the second group's third row has its code in
// field 61, its position in 70 and its flag in 81.
constexpr GroupFields kGroupFields[3] = {
    {7, 10, 11, {9, 57, 58, 59}, {8, 66, 67, 68}, {75, 76, 77, 78}},
    {12, 15, 16, {14, 60, 61, 62}, {13, 69, 70, 71}, {79, 80, 81, 82}},
    {17, 20, 21, {19, 63, 64, 65}, {18, 72, 73, 74}, {83, 84, 85, 86}},
};

std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

}  // namespace

// ---- C_DlgFaultLogService ----

C_DlgFaultLogService::C_DlgFaultLogService(HWND parent, const Services& services, C_FaultLogger* logger,
                                           CFaultLogEntry* record, bool completing, WORD template_id)
    : VTDialog(parent, template_id, services.module),
      services_(services),
      logger_(logger),
      record_(record),
      completing_(completing) {
  SetHelpId(0xE002);
  AddBindings(ServiceBindings());
  OnCommand(IDOK, [this] { CmEntryOk(); });
  OnNotify(IDC_FL_PSN_HEX, BN_CLICKED, [this] { TogglePsnBase(); });
  OnNotify(IDC_FL_PRODUCT, EN_SETFOCUS, [this] { RememberProductCode(); });
  OnNotify(IDC_FL_PRODUCT, EN_KILLFOCUS, [this] { ProductCodeChanged(); });
}

C_DlgFaultLogService::~C_DlgFaultLogService() = default;

// Creates the object behind each combo box and check box while the window does not exist yet;
// PrepareControls attaches the combo boxes later. A check box is linked to its label by offset:
// flag IDC_FL_ROW_FLAG + 2 gets label IDC_FL_ROW_LABEL + 2.
void C_DlgFaultLogService::AddBindings(const std::vector<Binding>& rows) {
  for (const Binding& b : rows) {
    bindings_.push_back(b);
    if (b.kind == kFieldEdit) combos_[b.control] = std::make_unique<C_FieldEdit>(this, b.control);
    if (b.kind == kCheck) {
      const int linked = b.control == IDC_FL_WARRANTY ? IDC_FL_WARRANTY_LABEL
                                                      : IDC_FL_ROW_LABEL + (b.control - IDC_FL_ROW_FLAG);
      checks_[b.control] = std::make_unique<SpecialCheck>(this, b.control, linked);
    }
  }
}

// Any kind but 'A' counts as manual, an empty one included.
bool C_DlgFaultLogService::IsManual() const { return record_->GetField(kFieldKind)[0] != 'A'; }

int C_DlgFaultLogService::Message(WORD tmpl, UINT title, const std::string& text, long help) const {
  return services_.prompts.Message(tmpl, Text(title), text, help);
}

void C_DlgFaultLogService::Focus(int id) { ::SetFocus(GetDlgItem(id)); }

// The lists come before the record, since ShowComboText looks for its item in them. LookUpProduct
// needs the product code in its control, and UpdateOkButton needs the section it finds.
void C_DlgFaultLogService::SetupWindow() {
  VTDialog::SetupWindow();
  PrepareControls();
  CheckDlgButton(GetHandle(), IDC_FL_PSN_HEX, services_.settings && services_.settings->IsPsnInHex());
  // All three lists are tried even if one fails, and a missing one closes the form.
  const bool operators = FillOperatorList();
  const bool countries = FillCountryList();
  const bool techniques = FillTechniqueList();
  if (!operators || !countries || !techniques || (completing_ && !CompleteFromConfiguration())) {
    // Set before closing, so that handlers run by the closing window can tell; CheckAmounts
    // returns at once when it is set.
    closing_ = true;
    CloseDialog(IDCANCEL);
    return;
  }
  RecordToControls(*record_);
  EnablePhoneFields();
  LookUpProduct(false);
  UpdateOkButton();
}

void C_DlgFaultLogService::PrepareControls() {
  for (auto& [id, combo] : combos_) combo->Attach();
  for (const Binding& b : bindings_)
    if (b.kind == kText && b.limit) SendDlgItemMessage(b.control, EM_LIMITTEXT, static_cast<WPARAM>(b.limit));
}

// Status 1 of the validator is required here, and the form does not open without it.
bool C_DlgFaultLogService::FillOperatorList() {
  if (!services_.validator || services_.validator->GetStatus() != 1) return false;
  C_FieldEdit& list = *combos_.at(IDC_FL_OPERATOR);
  list.ClearList();
  for (const ValidationCode* n = services_.validator->Head(C_ValidatorFile::OPERATOR_ID); n; n = n->next.get())
    list.AddString(n->code);
  return true;
}

bool C_DlgFaultLogService::FillCountryList() {
  C_FieldEdit& list = *combos_.at(IDC_FL_COUNTRY);
  list.ClearList();
  // Stops at the first empty string, so the country strings must follow one another from 700.
  for (UINT id = 700;; ++id) {
    const std::string country = Text(id);
    if (country.empty()) break;
    list.AddString(country);
  }
  return true;
}

bool C_DlgFaultLogService::FillTechniqueList() {
  C_ValidatorFile* v = services_.validator;
  if (!v || !v->LoadFaultCodes(services_.language.c_str())) {
    Message(kTemplateError, kTitle17, Text(59));
    return false;
  }
  // The list gets string 8120 as its first item, before the codes. The nodes are not used after
  // ClearFaultCodes.
  FillCodeList(GetDlgItem(IDC_FL_TECHNIQUE), v->Head(C_ValidatorFile::TECHNIQUE_CODE), Text(8120));
  v->ClearFaultCodes();
  return true;
}

// Fills in what the station knows about a new entry: countries, service centre, station id, usual
// technique and the repair times. Both countries are required, and the record is not touched
// without them.
bool C_DlgFaultLogService::CompleteFromConfiguration() {
  const C_Configuration* c = StationConfiguration();
  if (!c || !*c->GetCountryOfOrigin() || !*c->GetCountryOfRepair()) {
    Message(kTemplateError, kTitle17, Text(92));
    return false;
  }
  char field39[16];
  // Each part is cut or padded to its width, giving ten characters: repair country "GB", centre
  // "AB12" and origin "DE" make "GBAB12  DE". The country control later shows and replaces only
  // the last two.
  std::snprintf(field39, sizeof field39, "%-2.2s%-6.6s%-2.2s", c->GetCountryOfRepair(), c->GetServiceCentre(),
                c->GetCountryOfOrigin());
  record_->SetField(kFieldServiceCentre, field39);
  record_->SetField(kFieldStationId, c->GetStationId());
  record_->SetField(kFieldRepairTechnique, c->GetRepairTechnique());
  char warranty[8] = "12";
  const std::string product = TrimRight(record_->GetField(kFieldProductCode));
  if (services_.settings) services_.settings->ReadWarrantyPeriod(product.c_str(), warranty, sizeof warranty);
  // The repair times are the logger's: finish them on its record.
  CFaultLogEntry* own = logger_->GetRecord();
  // The dialog's record may be the logger's own. If it is not, its values are copied over and the
  // finished ones copied back.
  if (own != record_) own->CopyFields(*record_);
  logger_->FinishRepairTimes(std::atoi(warranty));
  if (own != record_) record_->CopyFields(*own);
  return true;
}

// Shows the record through the bindings. Rows without a field and rows of a fault group are
// skipped, and with macro_only also those a macro does not carry, so applying a macro leaves the
// phone's data alone.
void C_DlgFaultLogService::RecordToControls(CFaultLogEntry& record, bool macro_only, bool all_fields_text) {
  for (const Binding& b : bindings_) {
    if (b.field < 0 || b.display == 3 || (macro_only && b.macro != 1)) continue;
    const char* field = record.GetField(static_cast<BYTE>(b.field));
    if (b.kind == kCheck) {
      checks_.at(b.control)->SetYesNo(field);
    } else if (b.control == IDC_FL_COUNTRY) {
      // The whole field is kept, because the control has room for its last two characters only and
      // ControlsToRecord needs the rest.
      field39_ = field;
      ShowComboText(GetDlgItem(b.control), field39_.size() >= 2 ? field39_.substr(field39_.size() - 2) : field39_);
    } else if (b.kind == kFieldEdit) {
      const std::string text = TrimRight(field);
      // An empty field is shown as a single blank, so that the combo box has a text to select or
      // show.
      ShowComboText(GetDlgItem(b.control), text.empty() ? " " : text);
    } else if (b.field > 0 || all_fields_text) {
      // Text rows tied to field 0 appear only when all_fields_text is set, as the repair form
      // does. ControlsToRecord does not write such rows back.
      SetItemText(GetHandle(), b.control, TrimRight(field));
    }
  }
  // The PSN control now holds the stored hexadecimal form, which is what ShowPsn expects.
  if (!macro_only) ShowPsn();
}

// The reverse of RecordToControls. The PSN control is switched to the stored form for the loop and
// back to the shown form afterwards. The result of NormalisePsn is not looked at, so CheckPsn must
// have passed before a call without macro_only.
void C_DlgFaultLogService::ControlsToRecord(CFaultLogEntry& record, std::size_t max_text, bool macro_only) {
  if (!macro_only) NormalisePsn();
  for (const Binding& b : bindings_) {
    if (b.field < 0 || b.display == 3 || (macro_only && b.macro != 1)) continue;
    const BYTE f = static_cast<BYTE>(b.field);
    if (b.kind == kCheck) {
      record.SetField(f, checks_.at(b.control)->GetYesNo());
    } else if (b.control == IDC_FL_COUNTRY) {
      // The first eight characters come from the field as loaded and the last two from the
      // control: "GBAB12  DE" with "FR" chosen becomes "GBAB12  FR".
      const std::string text = Cut(field39_, 8) + Cut(ItemText(GetHandle(), b.control, 2), 2);
      record.SetField(f, text.c_str());
    } else if (b.field > 0) {
      record.SetField(f, ItemText(GetHandle(), b.control, max_text).c_str());
    }
  }
  if (!macro_only) ShowPsn();
}

// Turns the stored hexadecimal form in the control into the base chosen by the check box. Calling
// it on text already converted would convert it twice.
void C_DlgFaultLogService::ShowPsn() {
  const std::string hex = ItemText(GetHandle(), IDC_FL_PSN, 11);
  char decimal[16], spaced[16];
  PsnHexToDecimal(decimal, sizeof decimal, hex.c_str(), 0);
  if (IsDlgButtonChecked(GetHandle(), IDC_FL_PSN_HEX)) {
    PsnDecimalToHex(spaced, sizeof spaced, decimal, 1);
    SetItemText(GetHandle(), IDC_FL_PSN, spaced);
  } else {
    SetItemText(GetHandle(), IDC_FL_PSN, decimal);
  }
}

// Puts the stored form into the control, whichever base is shown. On false the control keeps its
// text. The largest decimal accepted is 4294967295.
bool C_DlgFaultLogService::NormalisePsn() {
  const std::string shown = ItemText(GetHandle(), IDC_FL_PSN, 11);
  char decimal[16], hex[16];
  if (IsDlgButtonChecked(GetHandle(), IDC_FL_PSN_HEX)) {
    PsnHexToDecimal(decimal, sizeof decimal, shown.c_str(), 1);
  } else {
    // A decimal PSN has 32 bits; a larger number would be stored wrapped.
    if (std::strtoull(shown.c_str(), nullptr, 10) > 0xFFFFFFFFull) return false;
    std::snprintf(decimal, sizeof decimal, "%s", shown.c_str());
  }
  PsnDecimalToHex(hex, sizeof hex, decimal, 0);
  SetItemText(GetHandle(), IDC_FL_PSN, hex);
  return true;
}

void C_DlgFaultLogService::TogglePsnBase() {
  const std::string shown = ItemText(GetHandle(), IDC_FL_PSN, 11);
  char out[16];
  if (IsDlgButtonChecked(GetHandle(), IDC_FL_PSN_HEX)) {
    // A number too large to convert stays in the control as typed, although the box is already
    // checked.
    if (std::strtoull(shown.c_str(), nullptr, 10) > 0xFFFFFFFFull) return;
    PsnDecimalToHex(out, sizeof out, shown.c_str(), 1);
  } else {
    PsnHexToDecimal(out, sizeof out, shown.c_str(), 1);
  }
  SetItemText(GetHandle(), IDC_FL_PSN, out);
}

// Finds the section of vardo.ini whose product list has exactly this code, and keeps its name in
// product_section_. An unknown code is reported in any case, an empty one only when complain is
// set, so opening a form with no code raises no message.
bool C_DlgFaultLogService::LookUpProduct(bool complain) {
  BusyScope busy(services_, 48);
  product_section_.clear();
  const std::string code = TrimRight(ItemText(GetHandle(), IDC_FL_PRODUCT, 7));
  if (!code.empty() && services_.settings) {
    // Walk every section, so that the next walk starts at the beginning.
    while (const char* section = services_.settings->NextProductSection()) {
      // The first section with the code wins, and the later ones are only walked past.
      if (!product_section_.empty()) continue;
      int count = 0;
      for (auto p = services_.settings->ReadProducts(section, &count); p; p = std::move(p->next))
        if (code == p->name) product_section_ = section;
    }
  }
  if (product_section_.empty() && (!code.empty() || complain)) {
    Message(kTemplateError, kTitle36, Text(64), 0x800a);
    // The focus moves only for manual entries, where EnablePhoneFields has enabled the product
    // control.
    if (IsManual()) Focus(IDC_FL_PRODUCT);
  }
  return !product_section_.empty();
}

void C_DlgFaultLogService::RememberProductCode() { remembered_product_ = ItemText(GetHandle(), IDC_FL_PRODUCT, 7); }

void C_DlgFaultLogService::ProductCodeChanged() {
  // Leaving the control without a change costs no search and repeats no message.
  if (ItemText(GetHandle(), IDC_FL_PRODUCT, 7) == remembered_product_) return;
  // Remembered before the search, so that a code already reported as unknown is not reported again
  // when the technician leaves the field unchanged.
  remembered_product_ = ItemText(GetHandle(), IDC_FL_PRODUCT, 7);
  LookUpProduct(true);
  UpdateOkButton();
}

void C_DlgFaultLogService::UpdateOkButton() { EnableWindow(GetDlgItem(IDOK), !product_section_.empty()); }

void C_DlgFaultLogService::EnablePhoneFields() {
  if (!IsManual()) return;
  // Nine labels with consecutive ids, one for each of the nine rows of display class 5.
  for (int id = IDC_FL_LABEL_FIRST; id < IDC_FL_LABEL_FIRST + 9; ++id) EnableWindow(GetDlgItem(id), TRUE);
  for (const Binding& b : bindings_)
    if (b.display == 5) EnableWindow(GetDlgItem(b.control), TRUE);
}

// Empty or non-numeric text gives 0, which RepairTimeText questions as being below 1.
int C_DlgFaultLogService::RepairTime() const { return std::atoi(ItemText(GetHandle(), IDC_FL_REPAIR_TIME, 3).c_str()); }

int C_DlgFaultLogService::MaxTimeToRepair() const {
  // Without a settings object the limit is 60.
  char max[8] = "60";
  const std::string product = TrimRight(ItemText(GetHandle(), IDC_FL_PRODUCT, 7));
  if (services_.settings) services_.settings->ReadMaxTimeToRepair(product.c_str(), max, sizeof max);
  return std::atoi(max);
}

// Reads one of the two name prefixes of the product's section: functionality for the library with
// the validation function, user interface for the module list and the macro file. prefix changes
// only on success; otherwise the given message has been shown.
bool C_DlgFaultLogService::ReadProductLibraryName(bool functionality, std::string& prefix, UINT missing_text) {
  char value[80] = {};  // a prefix of up to 79 characters
  const int found = services_.settings == nullptr ? kMissing
                    : functionality ? services_.settings->ReadFunctionality(product_section_.c_str(), value, sizeof value)
                                    : services_.settings->ReadUserInterface(product_section_.c_str(), value, sizeof value);
  // The prefix names a file of the program directory: nothing with a path.
  if (found != kFound || !app::IsPlainNamePart(value)) {
    Message(kTemplateError, kTitle36, Text(missing_text), 0x800a);
    return false;
  }
  prefix = value;
  return true;
}

C_DlgFaultLogService::ValidationAnswer C_DlgFaultLogService::AnswerFor(int result) {
  // Indexed by the library's result, so the order is fixed. Result 3 gives string 67 and the focus
  // on the serial number, -1 gives string 81, and a result such as 12 gives string 73 with no
  // focus.
  static const ValidationAnswer table[] = {
      {0, 0},
      {65, IDC_FL_PRODUCT}, {66, IDC_FL_FIELD5},  {67, IDC_FL_SERIAL},  {68, IDC_FL_PSN},    {69, IDC_FL_FIELD37},
      {70, IDC_FL_FIELD36}, {71, IDC_FL_FIELD40}, {72, IDC_FL_FIELD41}, {91, IDC_FL_FIELD52},
  };
  if (result >= 0 && result <= 9) return table[result];
  if (result == -1) return {81, 0};
  return {73, 0};
}

bool C_DlgFaultLogService::ValidateWithLibrary() {
  // The phone record the library checks, from the controls.
  CFaultLogEntry scratch(*record_);
  ControlsToRecord(scratch);
  char phone[kFaultLogPhoneDataSize] = {};
  // This logger serves only to lay the fields out in the phone's record format. It writes into
  // phone, which therefore has to outlive it.
  C_FaultLogger carrier(GetHandle(), services_.env, phone);
  carrier.GetRecord()->CopyFields(scratch);
  carrier.CopyToPhoneData();

  BusyScope busy(services_, 90);
  std::string prefix;
  if (!ReadProductLibraryName(true, prefix, 15)) return false;
  const std::string file = prefix + ".DLL";
  C_ModuleLoader loader(file.c_str(), "");
  if (!loader.IsLoaded()) {
    // The loader's error code selects the message, counted from string 1101.
    Message(kTemplateError, kTitle36, Text(1101 + static_cast<UINT>(loader.GetErrorCode())));
    return false;
  }
  using Validate = WORD (*)(char* record);
  // The cast must agree with the library's function, as nothing checks its signature. The pointer
  // is used only while loader is alive.
  auto validate = reinterpret_cast<Validate>(GetProcAddress(loader.GetModule(), "VALIDATEFAULTLOGDATA"));
  if (!validate) {
    Message(kTemplateError, kTitle36, Text(9));
    return false;
  }
  // The WORD is read as signed, so that 0xFFFF becomes the -1 AnswerFor knows.
  const int result = static_cast<short>(validate(phone));
  DebugTrace("VALIDATEFAULTLOGDATA %s = %d", file.c_str(), result);
  if (result == 0) return true;
  const ValidationAnswer answer = AnswerFor(result);
  Message(kTemplateNotice, kTitle36, Text(answer.text) + " " + product_section_ + "\n" + Text(74));
  if (answer.focus) Focus(answer.focus);
  return false;
}

bool C_DlgFaultLogService::CheckPsn() {
  // Only decimal text is tested for range. This has to come before ControlsToRecord, which would
  // store a PSN that NormalisePsn had refused.
  if (IsDlgButtonChecked(GetHandle(), IDC_FL_PSN_HEX) ||
      std::strtoull(ItemText(GetHandle(), IDC_FL_PSN, 11).c_str(), nullptr, 10) <= 0xFFFFFFFFull)
    return true;
  Message(kTemplateError, kTitle36, Text(8215));
  Focus(IDC_FL_PSN);
  return false;
}

// Gives the reason to question the repair time, or "" when it is from 1 up to the product's limit.
// With a limit of 60, a time of 60 passes and 75 gives the text with "60" in it. help is set only
// along with a text.
std::string C_DlgFaultLogService::RepairTimeText(long& help) const {
  const int time = RepairTime();
  if (time < 1) {
    help = 0x800b;
    return Text(75);
  }
  if (const int max = MaxTimeToRepair(); time > max) {
    help = 0x800c;
    return Text(76) + std::to_string(max) + Text(77);
  }
  return {};
}

// An automatic entry passes without the product's library being loaded.
bool C_DlgFaultLogService::CheckManualEntry() { return !IsManual() || ValidateWithLibrary(); }

// An odd repair time is only a question the technician can overrule, while a bad PSN or data the
// library refuses keeps the form open. The record is written after all of them, so a form that
// stays open has changed nothing in it.
void C_DlgFaultLogService::CmEntryOk() {
  if (!CanClose()) return;
  long help = 0;
  std::string text = RepairTimeText(help);
  if (!text.empty() && Message(kTemplateQuestion, kTitle36, text + "\n" + Text(78), help) != 1) {
    Focus(IDC_FL_REPAIR_TIME);
    return;
  }
  if (!CheckPsn() || !CheckManualEntry()) return;
  ControlsToRecord(*record_);
  CloseDialog(IDOK);
}

}  // namespace fl

namespace fl {

// ---- C_DlgFaultLogRepair ----

C_DlgFaultLogRepair::C_DlgFaultLogRepair(HWND parent, const Services& services, C_FaultLogger* logger,
                                         CFaultLogEntry* record, bool completing)
    : C_DlgFaultLogService(parent, services, logger, record, completing, IDD_FL_REPAIR) {
  // These rows are added to those of the service form, so the inherited copying covers both.
  AddBindings(RepairBindings());
  const std::string title = Text(kTitle17);
  auto picture = [&](int id, const char* pic, UINT text) {
    // edits_ takes ownership of the object two lines below.
    auto* edit = new plat::fw::Edit(this, id, 0);
    edit->SetValidator(std::make_unique<OptionalPicture>(services_.module, pic, title, Text(text)));
    edits_.emplace_back(edit);
  };
  for (int r = 0; r < 4; ++r) {
    // A letter and three digits, such as "C123"; the codes have seven digits.
    picture(IDC_FL_ROW_POS + r, "?###", 89);
    picture(IDC_FL_ROW_CODE + r, "#######", 87);
  }
  for (int i = 0; i < 10; ++i) picture(IDC_FL_CODE_FIRST + i, "#######", 87);
  OnCommand(IDC_FL_MACROS, [this] { CmMacros(); });
  OnCommand(IDC_FL_CUSTOMER, [this] { CmEditCustomer(); });
  OnNotify(IDC_FL_GROUP, CBN_SELCHANGE, [this] { SwitchFaultGroup(); });
  // The field being left is passed first, as CheckAmounts complains about that one only.
  OnNotify(IDC_FL_AMOUNT2, EN_KILLFOCUS, [this] { CheckAmounts(IDC_FL_AMOUNT2, IDC_FL_AMOUNT1); });
  OnNotify(IDC_FL_AMOUNT1, EN_KILLFOCUS, [this] { CheckAmounts(IDC_FL_AMOUNT1, IDC_FL_AMOUNT2); });
}

C_DlgFaultLogRepair::~C_DlgFaultLogRepair() = default;

void C_DlgFaultLogRepair::SetupWindow() {
  // Goes to VTDialog and not to the service form's SetupWindow, since this form has more lists to
  // fill and loads the groups along with the record.
  VTDialog::SetupWindow();
  PrepareControls();
  HWND selector = GetDlgItem(IDC_FL_GROUP);
  // The order of the three strings must follow kGroupFields, because the selected index is used as
  // the group number.
  for (UINT id : {53u, 54u, 55u}) SendMessage(selector, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(id).c_str()));
  SendMessage(selector, CB_SETCURSEL, 0, 0);
  CheckDlgButton(GetHandle(), IDC_FL_PSN_HEX, services_.settings && services_.settings->IsPsnInHex());
  // Unlike in the service form, the first list that fails ends the filling.
  const bool lists = FillOperatorList() && FillCountryList() && FillTechniqueList() && FillFaultAndSymptomLists();
  if (!lists || (completing_ && !CompleteFromConfiguration())) {
    closing_ = true;
    CloseDialog(IDCANCEL);
    return;
  }
  RepairRecordToControls(*record_, false);
  LookUpProduct(false);
  // Needs the section found by LookUpProduct and the groups loaded from the record, since it shows
  // the current group again when it is done.
  FillModuleList();
  UpdateMacroButton();
  UpdateOkButton();
  EnablePhoneFields();
}

bool C_DlgFaultLogRepair::FillFaultAndSymptomLists() {
  C_ValidatorFile* v = services_.validator;
  if (!v || !v->LoadFaultCodes(services_.language.c_str())) {
    Message(kTemplateError, kTitle17, Text(59));
    return false;
  }
  FillCodeList(GetDlgItem(IDC_FL_FAULT), v->Head(C_ValidatorFile::FAULT_CODE), Text(8120));
  FillCodeList(GetDlgItem(IDC_FL_SYMPTOM), v->Head(C_ValidatorFile::SYMPTOM_CODE), Text(8120));
  v->ClearFaultCodes();
  return true;
}

// Fills the module list from the code file named by the product's user-interface prefix. When
// there is none, the control is disabled and shows string 64 instead.
void C_DlgFaultLogRepair::FillModuleList() {
  HWND module = GetDlgItem(IDC_FL_MODULE);
  std::string prefix;
  bool loaded = false;
  if (!product_section_.empty() && ReadProductLibraryName(false, prefix, 14)) {
    C_ValidatorFile* v = services_.validator;
    loaded = v && v->LoadModuleCodes(prefix.c_str(), services_.language.c_str());
    if (loaded) {
      FillCodeList(module, v->Head(C_ValidatorFile::MODULE_CODE), Text(8120));
      v->ClearModuleCodes();
    } else {
      Message(kTemplateError, kTitle17, Text(60));
    }
  }
  if (loaded) {
    EnableWindow(module, TRUE);
    // With -1, SwitchFaultGroup shows the group from groups_ without first storing the controls in
    // it.
    shown_group_ = -1;
    SwitchFaultGroup();
  } else {
    // Keep what the shown group holds before the control stops showing it.
    SwitchFaultGroup();
    // Disabling matters beyond looks: SwitchFaultGroup reads and sets the module only while the
    // control is enabled, so string 64 is not stored as a module code.
    EnableWindow(module, FALSE);
    SendMessage(module, CB_RESETCONTENT, 0, 0);
    SendMessage(module, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(64).c_str()));
    SetItemText(GetHandle(), IDC_FL_MODULE, Text(64));
  }
}

void C_DlgFaultLogRepair::ProductCodeChanged() {
  const std::string before = product_section_;
  const std::string text = ItemText(GetHandle(), IDC_FL_PRODUCT, 7);
  // Tested here as well, before the base version makes the new text the remembered one.
  if (text == remembered_product_) return;
  C_DlgFaultLogService::ProductCodeChanged();
  // Two codes of one section share the same libraries, so the module list is still right for them.
  if (product_section_ != before) {
    FillModuleList();
    UpdateMacroButton();
  }
}

void C_DlgFaultLogRepair::UpdateMacroButton() { EnableWindow(GetDlgItem(IDC_FL_MACROS), !product_section_.empty()); }

void C_DlgFaultLogRepair::RepairRecordToControls(CFaultLogEntry& record, bool macro_only) {
  RecordToControls(record, macro_only, true);
  if (macro_only) {
    // A macro can change both amounts, so the sum is worked out again. The customer lines are not
    // part of a macro and stay as they are.
    SumAmounts();
  } else {
    for (int i = 0; i < 5; ++i) customer_[i] = TrimRight(record.GetField(static_cast<BYTE>(kFieldCustomer + i)));
  }
  RecordToGroups(record);
  // The controls still show the old group. With -1 they are not stored over the groups just read.
  shown_group_ = -1;
  SwitchFaultGroup();
}

void C_DlgFaultLogRepair::RepairControlsToRecord(CFaultLogEntry& record, bool macro_only) {
  DebugTrace("Country!");
  DebugTrace(" '%s'", ItemText(GetHandle(), IDC_FL_COUNTRY, 2).c_str());
  ControlsToRecord(record, 100, macro_only);
  // Called for its first half: the shown group's edits reach groups_ before GroupsToRecord copies
  // from there.
  SwitchFaultGroup();
  GroupsToRecord(record);
  if (!macro_only)
    for (int i = 0; i < 5; ++i) record.SetField(static_cast<BYTE>(kFieldCustomer + i), customer_[i].c_str());
}

void C_DlgFaultLogRepair::RecordToGroups(CFaultLogEntry& record) {
  auto item = [&](int field, std::size_t n, bool blank_when_empty) {
    std::string s = Cut(TrimRight(record.GetField(static_cast<BYTE>(field))), n);
    // An empty module, fault or symptom becomes a single blank, the same value CodeOf returns for
    // an empty choice. Codes and positions stay empty.
    return s.empty() && blank_when_empty ? std::string(" ") : s;
  };
  for (int g = 0; g < 3; ++g) {
    const GroupFields& f = kGroupFields[g];
    groups_[g].module = item(f.module, 10, true);
    groups_[g].fault = item(f.fault, 3, true);
    groups_[g].symptom = item(f.symptom, 4, true);
    for (int r = 0; r < 4; ++r) {
      groups_[g].rows[r].code = item(f.code[r], 7, false);
      groups_[g].rows[r].position = item(f.position[r], 4, false);
      groups_[g].rows[r].flag = record.GetField(static_cast<BYTE>(f.flag[r]))[0] == 'Y';
    }
  }
}

void C_DlgFaultLogRepair::GroupsToRecord(CFaultLogEntry& record) {
  // All three groups are written, not only the one shown.
  for (int g = 0; g < 3; ++g) {
    const GroupFields& f = kGroupFields[g];
    record.SetField(static_cast<BYTE>(f.module), groups_[g].module.c_str());
    record.SetField(static_cast<BYTE>(f.fault), groups_[g].fault.c_str());
    record.SetField(static_cast<BYTE>(f.symptom), groups_[g].symptom.c_str());
    for (int r = 0; r < 4; ++r) {
      record.SetField(static_cast<BYTE>(f.code[r]), groups_[g].rows[r].code.c_str());
      record.SetField(static_cast<BYTE>(f.position[r]), groups_[g].rows[r].position.c_str());
      record.SetField(static_cast<BYTE>(f.flag[r]), groups_[g].rows[r].flag ? "Y" : "N");
    }
  }
}

std::string C_DlgFaultLogRepair::ReadGroupText(int id, std::size_t max) {
  // The whole item is read first, then reduced to its code: "123 No sound" gives "123". Cutting
  // comes last, so the description cannot crowd out the code.
  return Cut(CodeOf(ItemText(GetHandle(), id, 300)), max);
}

// Stores the controls in the group they show, then shows the group the selector names. Calling it
// without a change of selection simply saves the shown group. A shown_group_ of -1 skips the
// storing.
void C_DlgFaultLogRepair::SwitchFaultGroup() {
  if (shown_group_ >= 0) {
    Group& g = groups_[shown_group_];
    if (IsWindowEnabled(GetDlgItem(IDC_FL_MODULE))) g.module = ReadGroupText(IDC_FL_MODULE, 10);
    g.symptom = ReadGroupText(IDC_FL_SYMPTOM, 4);
    g.fault = ReadGroupText(IDC_FL_FAULT, 3);
    for (int r = 0; r < 4; ++r) {
      g.rows[r].code = ItemText(GetHandle(), IDC_FL_ROW_CODE + r, 7);
      g.rows[r].position = ItemText(GetHandle(), IDC_FL_ROW_POS + r, 4);
      g.rows[r].flag = IsDlgButtonChecked(GetHandle(), IDC_FL_ROW_FLAG + r) == BST_CHECKED;
    }
  }
  const int selected = static_cast<int>(SendDlgItemMessage(IDC_FL_GROUP, CB_GETCURSEL));
  // No selection falls back to the first group, so the index stays within groups_.
  shown_group_ = selected >= 0 && selected < 3 ? selected : 0;
  const Group& g = groups_[shown_group_];
  if (IsWindowEnabled(GetDlgItem(IDC_FL_MODULE))) ShowComboText(GetDlgItem(IDC_FL_MODULE), g.module);
  ShowComboText(GetDlgItem(IDC_FL_SYMPTOM), g.symptom);
  ShowComboText(GetDlgItem(IDC_FL_FAULT), g.fault);
  for (int r = 0; r < 4; ++r) {
    SetItemText(GetHandle(), IDC_FL_ROW_CODE + r, g.rows[r].code);
    SetItemText(GetHandle(), IDC_FL_ROW_POS + r, g.rows[r].position);
    CheckDlgButton(GetHandle(), IDC_FL_ROW_FLAG + r, g.rows[r].flag ? BST_CHECKED : BST_UNCHECKED);
  }
}

bool C_DlgFaultLogRepair::CheckAmount(int id, bool complain) {
  // One to five digits, a point and two decimals. The longest, such as "12345.67", has the eight
  // characters read below.
  static const C_PictureValidator amount(nullptr, nullptr, "#.##,##.##,###.##,####.##,#####.##", "", "");
  // An empty amount is no amount: it counts as 0 in the sum, whichever of the
  // two fields was left last.
  const std::string text = ItemText(GetHandle(), id, 8);
  const bool valid = text.empty() || amount.Apply(text, nullptr);
  if (!valid && complain) Message(kTemplateError, kTitle17, Text(88));
  return valid;
}

void C_DlgFaultLogRepair::CheckAmounts(int first, int second) {
  // The message box takes the focus: its own focus changes are not checks.
  if (in_amount_check_ || closing_) return;
  in_amount_check_ = true;
  // Only the field just left gives a message and takes the focus back. The other is tested
  // silently, and the old sum stays until both are valid.
  const bool a = CheckAmount(first, true);
  if (!a) Focus(first);
  const bool b = CheckAmount(second, false);
  if (a && b) SumAmounts();
  in_amount_check_ = false;
}

void C_DlgFaultLogRepair::SumAmounts() {
  DebugTrace("All Valid");
  SetItemText(GetHandle(), IDC_FL_SUM,
              SumText(ItemText(GetHandle(), IDC_FL_AMOUNT1, 8), ItemText(GetHandle(), IDC_FL_AMOUNT2, 8)));
}

void C_DlgFaultLogRepair::CmEditCustomer() {
  // The dialog works on customer_ itself and changes it only on OK, so its result needs no
  // handling here.
  C_DlgFaultLogCustomer dlg(GetHandle(), services_, customer_);
  dlg.Execute();
}

void C_DlgFaultLogRepair::CmMacros() {
  std::string prefix;
  if (!ReadProductLibraryName(false, prefix, 14)) return;
  const std::string file = prefix + ".FL";
  DebugTrace("MACRO '%s'", file.c_str());
  // The macro dialog works on a scratch record that receives only the macro fields and the groups.
  // On OK they come back the same way; otherwise the form stays as it was. scratch is declared
  // before dlg because the dialog holds a pointer to its record.
  C_FaultLogger scratch(GetHandle(), services_.env, nullptr);
  scratch.NewEntry(C_FaultLogger::kManualEntry);
  RepairControlsToRecord(*scratch.GetRecord(), true);
  C_DlgFaultLogMacro dlg(GetHandle(), services_, scratch.GetRecord(), file);
  if (dlg.Execute() == IDOK) RepairRecordToControls(*scratch.GetRecord(), true);
}

// Joins the doubts about the repair time and about empty customer lines into one question. With no
// doubt it passes without asking.
bool C_DlgFaultLogRepair::CheckRepairEntry() {
  long help = 0;
  std::string text = RepairTimeText(help);
  if (!text.empty()) Focus(IDC_FL_REPAIR_TIME);
  // Stays true only while every line is empty or blank; one filled line is enough.
  bool blank = true;
  for (const std::string& line : customer_) blank = blank && TrimRight(line).empty();
  if (blank) {
    if (!text.empty()) {
      text += "\n" + Text(86);
      // The help topic changes when both doubts apply. For missing customer data alone it stays 0.
      help = 0x800e;
    } else {
      text = Text(86);
    }
  }
  if (text.empty()) return true;
  return Message(kTemplateQuestion, kTitle36, text + "\n" + Text(78), help) == 1;
}

void C_DlgFaultLogRepair::CmEntryOk() {
  if (!CanClose()) return;
  if (!CheckRepairEntry()) return;
  // The PSN is checked before the library call, which already converts it.
  if (!CheckPsn() || !CheckManualEntry()) return;
  RepairControlsToRecord(*record_, false);
  CloseDialog(IDOK);
}

// ---- C_DlgFaultLogCustomer ----

C_DlgFaultLogCustomer::C_DlgFaultLogCustomer(HWND parent, const Services& services, std::string (&lines)[5])
    : VTDialog(parent, IDD_FL_CUSTOMER, services.module), lines_(lines) {
  SetHelpId(0x800d);
  OnCommand(IDOK, [this] { CmCustomerOk(); });
}

void C_DlgFaultLogCustomer::SetupWindow() {
  VTDialog::SetupWindow();
  for (int i = 0; i < 5; ++i) {
    // The limit is the length CmCustomerOk reads back, so no typed text is lost.
    SendDlgItemMessage(IDC_FL_CUSTOMER_LINE + i, EM_LIMITTEXT, 20);
    SetItemText(GetHandle(), IDC_FL_CUSTOMER_LINE + i, lines_[i]);
  }
}

void C_DlgFaultLogCustomer::CmCustomerOk() {
  // lines_ refers to the caller's array, which must outlive the dialog. Cancelling leaves it
  // unchanged.
  for (int i = 0; i < 5; ++i) lines_[i] = ItemText(GetHandle(), IDC_FL_CUSTOMER_LINE + i, 20);
  CloseDialog(IDOK);
}

// ---- Amounts ----

Amount ParseAmount(const std::string& text) {
  Amount a;
  // Whatever stands before the first digit is skipped, a sign too. Text without a digit leaves the
  // Amount as constructed.
  const std::size_t first = text.find_first_of("0123456789");
  if (first == std::string::npos) return a;
  const char* start = text.c_str() + first;
  char* end = nullptr;
  a.value = std::strtod(start, &end);
  const char* point = std::strchr(start, '.');
  // Counts the characters between the point and the end of the number: "12.50" ends at 5 with its
  // point at 2, which gives 2. A point beyond the parsed number does not count.
  if (point && point < end) a.decimals = static_cast<int>(end - point - 1);
  return a;
}

std::string SumText(const std::string& a, const std::string& b) {
  const Amount x = ParseAmount(a), y = ParseAmount(b);
  const double sum = x.value + y.value;
  // Two empty amounts, or zeros, give an empty sum field instead of "0.00".
  if (sum <= 0) return {};
  char out[32];
  // The sum takes the larger number of decimals: "1.5" and "2.25" give "3.75".
  std::snprintf(out, sizeof out, "%.*f", std::max(x.decimals, y.decimals), sum);
  return out;
}

}  // namespace fl
