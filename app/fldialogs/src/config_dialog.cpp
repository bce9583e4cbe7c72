/*
 * Edits the station's fault-log switches, codes and ids, and the warranty and repair-time limits
 * of the products in the loaded phone library. SetupWindow fills the controls from the station
 * configuration, the validation lists and the product list. From then on products_ holds the
 * limits, and the two edit controls show those of the product at index shown_. CmConfigOk checks
 * the station id, copies the controls to the configuration object and hands it and products_ to
 * settings_ to be stored.
 */
#include <fldialogs/config_dialog.h>

#include <fldialogs/fl_ids.h>

#include <app/configuration.h>

namespace fl {
namespace {

// "The fault log settings could not be written to vardo.ini ..."
constexpr unsigned kNotSaved = 8217;

std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

}  // namespace

C_DlgFaultLogConfig::C_DlgFaultLogConfig(HWND parent, const Services& services)
    : VTDialog(parent, IDD_FL_CONFIG, services.module), services_(services) {
  SetHelpId(0xE003);
  origin_ = std::make_unique<C_FieldEdit>(this, IDC_FLC_ORIGIN);
  repair_ = std::make_unique<C_FieldEdit>(this, IDC_FLC_REPAIR);
  technique_ = std::make_unique<C_FieldEdit>(this, IDC_FLC_TECHNIQUE);
  product_ = std::make_unique<C_FieldEdit>(this, IDC_FLC_PRODUCT);
  OnNotify(IDC_FLC_ACTIVE, BN_CLICKED, [this] { UpdateFlagControls(); });
  OnNotify(IDC_FLC_MANUAL, BN_CLICKED, [this] { UpdateFlagControls(); });
  OnNotify(IDC_FLC_PRODUCT, CBN_SELCHANGE, [this] { ProductChanged(); });
  OnCommand(IDOK, [this] { CmConfigOk(); });
}

C_DlgFaultLogConfig::~C_DlgFaultLogConfig() = default;

void C_DlgFaultLogConfig::SetupWindow() {
  VTDialog::SetupWindow();
  for (C_FieldEdit* c : {origin_.get(), repair_.get(), technique_.get(), product_.get()}) c->Attach();
  BusyScope busy(services_, 48);
  C_Configuration* c = StationConfiguration();
  HWND h = GetHandle();
  if (c) {
    // The accessors keep the file's inverted sense: a switch is on for
    // "True" or a missing key, which the accessor reports as false.
    CheckDlgButton(h, IDC_FLC_ACTIVE, !c->IsFaultLogActive());
    CheckDlgButton(h, IDC_FLC_MANUAL, !c->IsManualEntry());
    CheckDlgButton(h, IDC_FLC_AUTO, !c->IsAutoPrompt());
    SetItemText(h, IDC_FLC_STATION, c->GetStationId());
    SetItemText(h, IDC_FLC_CENTRE, c->GetServiceCentre());
  }
  // These limits act on typing only, so text set by the program can be longer. The limits of a
  // product are therefore also cut to 3 where they are read from the file.
  SendDlgItemMessage(IDC_FLC_STATION, EM_LIMITTEXT, 3);
  SendDlgItemMessage(IDC_FLC_WARRANTY, EM_LIMITTEXT, 3);
  SendDlgItemMessage(IDC_FLC_MAX_TIME, EM_LIMITTEXT, 3);

  // Without the code lists the dialog cancels itself, and nothing below this point is filled.
  C_ValidatorFile* v = services_.validator;
  if (!v || !v->LoadFaultCodes(services_.language.c_str())) {
    services_.prompts.Message(kTemplateError, services_.String(17), services_.String(59), 0);
    CloseDialog(IDCANCEL);
    return;
  }
  // The combo box is filled from the validator's nodes before ClearFaultCodes, after which they
  // must not be used.
  FillCodeList(technique_->GetHandle(), v->Head(C_ValidatorFile::TECHNIQUE_CODE), "");
  v->ClearFaultCodes();
  if (c) technique_->SetSelString(c->GetRepairTechnique());

  // The country strings are numbered from 700 without a gap, since the first empty string ends the
  // list.
  for (UINT id = 700;; ++id) {
    const std::string country = services_.String(id);
    if (country.empty()) break;
    origin_->AddString(country);
    repair_->AddString(country);
  }
  if (c) {
    if (*c->GetCountryOfOrigin()) origin_->SetSelString(c->GetCountryOfOrigin());
    if (*c->GetCountryOfRepair()) repair_->SetSelString(c->GetCountryOfRepair());
  }

  if (services_.IsPairLoaded()) {
    int count = 0;
    // p owns the rest of the list, so each step frees the node just used. What is needed of a node
    // is copied in the loop body.
    for (auto p = settings_.ReadProducts(services_.phone_type.c_str(), &count); p; p = std::move(p->next)) {
      // The warranty 12 and the repair time 60 stand when vardo.ini has no value for the product.
      // A value found is cut to three characters, so "1200" would become "120".
      Product product{p->name, "12", "60"};
      char text[8];
      if (settings_.ReadWarrantyPeriod(p->name, text, sizeof text) == kFound) product.warranty = Cut(text, 3);
      if (settings_.ReadMaxTimeToRepair(p->name, text, sizeof text) == kFound) product.max_time = Cut(text, 3);
      product_->AddString(product.name);
      products_.push_back(std::move(product));
    }
  }
  if (!products_.empty()) {
    product_->SetSelIndex(0);
    // shown_ must be set before ShowProductLimits, which does nothing while the index is outside
    // products_.
    shown_ = 0;
    ShowProductLimits();
  } else {
    for (int id : {IDC_FLC_PRODUCT, IDC_FLC_LABEL1, IDC_FLC_MAX_TIME, IDC_FLC_LABEL3, IDC_FLC_WARRANTY, IDC_FLC_LABEL2})
      EnableWindow(GetDlgItem(id), FALSE);
  }
  UpdateFlagControls();
}

// The switches form a chain: Auto needs Manual, and Manual needs Active. Both are enabled first
// and then taken back as far as the chain requires. A switch taken back is also unchecked, so
// turning Active off and on again leaves Manual enabled but off, and Auto disabled.
void C_DlgFaultLogConfig::UpdateFlagControls() {
  HWND h = GetHandle();
  EnableWindow(GetDlgItem(IDC_FLC_MANUAL), TRUE);
  EnableWindow(GetDlgItem(IDC_FLC_AUTO), TRUE);
  if (!IsDlgButtonChecked(h, IDC_FLC_ACTIVE)) {
    for (int id : {IDC_FLC_MANUAL, IDC_FLC_AUTO}) {
      CheckDlgButton(h, id, BST_UNCHECKED);
      EnableWindow(GetDlgItem(id), FALSE);
    }
  } else if (!IsDlgButtonChecked(h, IDC_FLC_MANUAL)) {
    CheckDlgButton(h, IDC_FLC_AUTO, BST_UNCHECKED);
    EnableWindow(GetDlgItem(IDC_FLC_AUTO), FALSE);
  }
}

// Stores the typed limits in the product they belong to. With no product shown, or an empty
// products_, there is nothing to keep.
void C_DlgFaultLogConfig::KeepProductLimits() {
  if (shown_ < 0 || shown_ >= static_cast<int>(products_.size())) return;
  products_[static_cast<std::size_t>(shown_)].warranty = ItemText(GetHandle(), IDC_FLC_WARRANTY, 3);
  products_[static_cast<std::size_t>(shown_)].max_time = ItemText(GetHandle(), IDC_FLC_MAX_TIME, 3);
}

void C_DlgFaultLogConfig::ShowProductLimits() {
  if (shown_ < 0 || shown_ >= static_cast<int>(products_.size())) return;
  SetItemText(GetHandle(), IDC_FLC_WARRANTY, products_[static_cast<std::size_t>(shown_)].warranty);
  SetItemText(GetHandle(), IDC_FLC_MAX_TIME, products_[static_cast<std::size_t>(shown_)].max_time);
}

void C_DlgFaultLogConfig::ProductChanged() {
  // The controls still hold the limits of the product that was selected before, so they are kept
  // before shown_ moves. The new index is used directly in products_, which requires the combo box
  // to list the products in the order they were added.
  KeepProductLimits();
  shown_ = product_->GetSelIndex();
  ShowProductLimits();
}

void C_DlgFaultLogConfig::CmConfigOk() {
  HWND h = GetHandle();
  // Up to ten characters are read, so an overlong id that came from the file is refused by the
  // length test instead of being cut to three.
  const std::string station = ItemText(h, IDC_FLC_STATION, 10);
  static const C_PictureValidator station_picture(nullptr, nullptr, "*3{#,&,_}", "", "");
  if (station.size() != 3 || !station_picture.Apply(station, nullptr)) {
    services_.prompts.Message(kTemplateError, services_.String(36), services_.String(82), 0);
    ::SetFocus(GetDlgItem(IDC_FLC_STATION));
    return;
  }
  C_Configuration* c = StationConfiguration();
  if (c) {
    // The setters have the inverted sense of the accessors too: a checked box passes false.
    c->SetFaultLogActive(IsDlgButtonChecked(h, IDC_FLC_ACTIVE) != BST_CHECKED);
    c->SetManualEntry(IsDlgButtonChecked(h, IDC_FLC_MANUAL) != BST_CHECKED);
    c->SetAutoPrompt(IsDlgButtonChecked(h, IDC_FLC_AUTO) != BST_CHECKED);
    c->SetStationId(station.c_str());
    c->SetServiceCentre(ItemText(h, IDC_FLC_CENTRE, 10).c_str());
    c->SetCountryOfOrigin(ItemText(h, IDC_FLC_ORIGIN, 2).c_str());
    c->SetCountryOfRepair(ItemText(h, IDC_FLC_REPAIR, 2).c_str());
    c->SetRepairTechnique(ItemText(h, IDC_FLC_TECHNIQUE, 2).c_str());
  }
  // The group and the products' limits go to vardo.ini in one write: a
  // save that cannot finish leaves the file as it was, and the dialog open.
  int failed = 0;
  {
    // The block ends the wait cursor and the status text before the error message can appear.
    BusyScope busy(services_, 49);
    settings_.StartWrites();
    if (c && settings_.IniFileExists()) failed |= settings_.WriteFaultLogGroup(*c);
    if (!products_.empty()) {
      // Limits typed since the last change of product are still only in the controls, so they are
      // kept before the loop writes products_.
      KeepProductLimits();
      for (const Product& p : products_) {
        failed |= settings_.WriteWarrantyPeriod(p.name.c_str(), p.warranty.c_str());
        failed |= settings_.WriteMaxTimeToRepair(p.name.c_str(), p.max_time.c_str());
      }
    }
    failed |= settings_.CommitWrites();  // after a refused write, nothing is written
    // Rereading the group puts the configuration object back in step with the file, so that a
    // failed save does not leave it holding the values set above.
    if (c) settings_.ReadFaultLogGroup(*c);
  }
  if (failed) {
    services_.prompts.Message(kTemplateError, services_.String(36), services_.String(kNotSaved), 0);
    return;
  }
  CloseDialog(IDOK);
}

}  // namespace fl
