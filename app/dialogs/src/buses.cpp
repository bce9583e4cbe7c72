/*
 * Edits the bus table of ktx.ini through a linked list in memory. The constructor reads the slots
 * into the list, Add and Remove change it and redraw the controls from it, and OK writes it back
 * as a whole; until then the file keeps its old table. List order is slot order, and the rows of
 * the list box follow it. The chosen type decides which units are offered and whether Add is
 * enabled, so the type has to be refreshed before the units.
 */
#include <dialogs/buses.h>

#include <app/ktx_ini.h>
#include <app/trace.h>

#include <plat/profile.h>

#include <cstdio>

namespace {

// Per bus type: whether it is offered, then its units up to a 0. Type 0 is
// not offered: a slot of type 0 ends the table for every reader, so the
// slots after it would be lost.
const BYTE kBusUnits[7][5] = {
    {0, 0},          // 0
    {1, 31, 0},      // 1
    {0, 0},          // 2
    {1, 0},          // 3
    {0, 0},          // 4
    {1, 31, 0},      // 5
    {1, 31, 30, 4, 0},  // 6
};
constexpr int kTypes = 7;
constexpr const char* kErrorTitle = "Vardo Error";

}  // namespace

C_DlgBuses::C_DlgBuses(HWND parent, HINSTANCE module)
    : VTDialog(parent, IDD_BUSES, module),
      port_(this, IDC_BUS_PORT, 4),
      type_(this, IDC_BUS_TYPE, 64),
      unit_(this, IDC_BUS_UNIT, 64),
      list_(this, IDC_BUS_LIST) {
  SetHelpId(0xE056);
  Load();
  OnCommand(IDC_BUS_ADD, [this] { CmAdd(); });
  OnCommand(IDC_BUS_REMOVE, [this] { CmRemove(); });
  OnNotify(IDC_BUS_TYPE, CBN_SELCHANGE, [this] {
    unit_.SetSelIndex(-1);
    RefreshUnits();
  });
  OnNotify(IDC_BUS_UNIT, CBN_SELCHANGE, [this] {
    // A type that has units needs one chosen before Add is enabled. A type without units gets no
    // such event; RefreshUnits enables Add for it at once.
    EnableWindow(GetDlgItem(IDC_BUS_ADD), unit_.GetSelIndex() >= 0);
  });
}

C_DlgBuses::~C_DlgBuses() {
  // Unlinked one by one, so that a long list does not recurse.
  while (head_) head_ = std::move(head_->next);
}

std::vector<int> C_DlgBuses::OfferedTypes() {
  std::vector<int> types;
  for (int t = 0; t < kTypes; ++t)
    if (kBusUnits[t][0]) types.push_back(t);
  return types;
}

// Type 6 gives 31, 30 and 4: the scan starts after the offered flag and ends at the 0. Type 3
// gives an empty list, as does a type outside 0 to 6.
std::vector<BYTE> C_DlgBuses::UnitsOf(int bus_type) {
  std::vector<BYTE> units;
  if (bus_type < 0 || bus_type >= kTypes) return units;
  for (int i = 1; kBusUnits[bus_type][i] != 0; ++i) units.push_back(kBusUnits[bus_type][i]);
  return units;
}

int C_DlgBuses::Count() const {
  int n = 0;
  for (const BusEntry* e = head_.get(); e; e = e->next.get()) ++n;
  return n;
}

void C_DlgBuses::Load() {
  C_KtxIni ktx;
  std::unique_ptr<BusEntry>* tail = &head_;
  for (int slot = 0; slot < kMaxSlots; ++slot) {
    const int bus_type = ktx.GetPriorityBus(slot);
    if (bus_type == 0) break;
    const BYTE port = ktx.GetPriorityPort(slot);
    const BYTE unit = ktx.GetPriorityUnit(slot);
    // A slot counts when the type recorded for its port agrees. One that disagrees is passed over,
    // but the slots after it are still read; Save numbers the entries afresh, so the gap closes.
    if (ktx.ReadPortBus(port) != bus_type) continue;
    *tail = std::make_unique<BusEntry>();
    (*tail)->port = port;
    (*tail)->bus_type = static_cast<BYTE>(bus_type);
    (*tail)->unit = unit;
    tail = &(*tail)->next;
  }
}

// The new table in place of the old one, in one write of ktx.ini: a table
// that cannot be written leaves the old one whole.
bool C_DlgBuses::Save() {
  C_KtxIni ktx;
  plat::ProfileDocument doc(C_KtxIni::kFile);
  bool ok = ktx.ClearAll(doc) != FALSE;
  int slot = 0;
  for (const BusEntry* e = head_.get(); e && ok; e = e->next.get(), ++slot) {
    // The type goes into both the slot and the port's own record, because Load drops a slot where
    // the two differ.
    ok = ktx.WritePriorityEntry(doc, slot, e->bus_type, e->port, e->unit) != FALSE &&
         ktx.WritePortBus(doc, e->port, e->bus_type) != FALSE;
  }
  return ok && doc.commit();
}

void C_DlgBuses::CmOk() {
  if (!Save()) {
    // The old table is still in ktx.ini and the new one is shown: the
    // technician decides.
    ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kErrorTitle, ModuleString(module_, IDS_BUS_SAVE_FAILED), module_);
    return;
  }
  CloseDialog(IDOK);
}

std::string C_DlgBuses::Line(const BusEntry& e) const {
  return "COM" + std::to_string(e.port) + "\t" + ModuleString(module_, IDS_BUS_TYPE_BASE + e.bus_type) + "\t" +
         ModuleString(module_, IDS_BUS_UNIT_BASE + e.unit);
}

void C_DlgBuses::SetupWindow() {
  VTDialog::SetupWindow();
  const int stops[3] = {46, 158, 500};
  SendMessage(list_.GetHandle(), LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(stops));
  for (const char* p : {"1", "2", "3", "4"}) port_.AddString(p);
  port_.SetSelIndex(0);
  // Combo positions are not type numbers: position 2 is type 5. RefreshTypeSelection and
  // SelectedType both read this table, so it is filled before they run, and the combo must keep
  // the order of insertion.
  position_to_type_ = OfferedTypes();
  for (int t : position_to_type_) type_.AddString(ModuleString(module_, IDS_BUS_TYPE_BASE + t));
  RefreshTypeSelection();
  RefreshUnits();
  RefreshList();
  // RefreshUnits may have enabled Add, if port 1 already has a type without units; the dialog
  // opens with it disabled all the same.
  EnableWindow(GetDlgItem(IDC_BUS_ADD), FALSE);
  EnableWindow(GetDlgItem(IDC_BUS_REMOVE), list_.GetCount() > 0);
  port_.SetFocus();
}

int C_DlgBuses::SelectedType() const {
  const int sel = type_.GetSelIndex();
  return sel >= 0 && sel < static_cast<int>(position_to_type_.size()) ? position_to_type_[sel] : -1;
}

// Shows the type that the chosen port already has, or none if the port has no entry. Entries of
// one port share a type, so it does not matter which of them is found last.
void C_DlgBuses::RefreshTypeSelection() {
  type_.SetSelIndex(-1);
  const int port = port_.GetSelIndex() + 1;
  for (const BusEntry* e = head_.get(); e; e = e->next.get()) {
    if (e->port != port) continue;
    for (std::size_t i = 0; i < position_to_type_.size(); ++i)
      if (position_to_type_[i] == e->bus_type) type_.SetSelIndex(static_cast<int>(i));
  }
}

void C_DlgBuses::RefreshUnits() {
  unit_.ClearList();
  const int bus_type = SelectedType();
  if (bus_type < 0) {
    EnableWindow(GetDlgItem(IDC_BUS_ADD), FALSE);
    return;
  }
  const std::vector<BYTE> units = UnitsOf(bus_type);
  for (BYTE u : units) unit_.AddString(ModuleString(module_, IDS_BUS_UNIT_BASE + u));
  unit_.SetSelIndex(-1);
  EnableWindow(GetDlgItem(IDC_BUS_ADD), units.empty() || unit_.GetSelIndex() >= 0);
}

void C_DlgBuses::RefreshList() {
  list_.ClearList();
  for (const BusEntry* e = head_.get(); e; e = e->next.get()) list_.AddString(Line(*e));
}

void C_DlgBuses::CmAdd() {
  const int port = port_.GetSelIndex() + 1;
  const int bus_type = SelectedType();
  if (port < 1 || bus_type < 0) return;
  // Column 0 of kBusUnits is the offered flag, so combo positions shift by one: the second unit of
  // type 6 is position 1, index 2, unit 30.
  const int unit_index = unit_.GetSelIndex() + 1;
  for (const BusEntry* e = head_.get(); e; e = e->next.get()) {
    if (e->port == port && e->bus_type != bus_type) {
      ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kErrorTitle, ModuleString(module_, IDS_BUS_PORT_CONFLICT), module_);
      return;
    }
  }
  if (Count() >= kMaxSlots) {
    ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kErrorTitle, ModuleString(module_, IDS_BUS_TABLE_FULL), module_);
    return;
  }
  std::unique_ptr<BusEntry>* tail = &head_;
  while (*tail) tail = &(*tail)->next;
  *tail = std::make_unique<BusEntry>();
  (*tail)->port = static_cast<BYTE>(port);
  (*tail)->bus_type = static_cast<BYTE>(bus_type);
  (*tail)->unit = kBusUnits[bus_type][unit_index];
  RefreshTypeSelection();
  RefreshList();
  // The units of the type shown, none chosen yet.
  RefreshUnits();
  EnableWindow(GetDlgItem(IDC_BUS_ADD), FALSE);
  if (!IsWindowEnabled(GetDlgItem(IDC_BUS_REMOVE)) && list_.GetCount() > 0)
    EnableWindow(GetDlgItem(IDC_BUS_REMOVE), TRUE);
  port_.SetFocus();
}

void C_DlgBuses::CmRemove() {
  const int sel = list_.GetSelIndex();
  if (sel >= 0) {
    std::unique_ptr<BusEntry>* at = &head_;
    for (int i = 0; i < sel && *at; ++i) at = &(*at)->next;
    // The successor is moved out before the removed entry is destroyed, so the rest of the list
    // survives.
    if (*at) *at = std::move((*at)->next);
  }
  RefreshTypeSelection();
  RefreshList();
  RefreshUnits();
  EnableWindow(GetDlgItem(IDC_BUS_ADD), FALSE);
  const int n = list_.GetCount();
  if (n > 0) {
    // The row that moved up is selected, or else the new last one. Of three rows, removing row 1
    // leaves row 1 selected; removing row 2 selects row 1.
    list_.SetSelIndex(sel >= 0 && sel < n ? sel : n - 1);
  } else {
    if (IsWindowEnabled(GetDlgItem(IDC_BUS_REMOVE))) EnableWindow(GetDlgItem(IDC_BUS_REMOVE), FALSE);
    port_.SetFocus();
  }
}
