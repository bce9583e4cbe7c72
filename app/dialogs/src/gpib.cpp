/*
 * Edits the table of GPIB instruments, with the rows of the configured list box as its working
 * store: address and name are parsed back out of a row's text when needed. SetupWindow fills the
 * rows from the saved settings, Add, Remove and a double click change them, and OK turns names
 * back into type numbers and saves them by address. An instrument may bring a companion with an
 * address and row of its own; removing one removes the other, and one saved entry holds the pair.
 * Test and OK first check that the addresses are in range and unique.
 */
#include <dialogs/gpib.h>

#include <app/settings.h>
#include <app/trace.h>

#include <plat/window.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr const char* kErrorTitle = "Vardo Error";
constexpr const char* kMessageTitle = "Vardo Message";
constexpr const char* kNothingToTest = "No instrument is configured to test.";

HCURSOR cursor(int id) {
  return LoadCursor(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)));
}

// An instrument of the module for the length of one look-up.
class Instrument {
 public:
  // h_ is null when there is no module or Create gave nothing, so the destructor may use gpib_
  // unchecked once h_ is set.
  Instrument(C_GpibModule* gpib, const std::string& name) : gpib_(gpib), h_(gpib ? gpib->Create(name) : nullptr) {}
  ~Instrument() {
    if (h_) gpib_->Release(h_);
  }
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;
  explicit operator bool() const { return h_ != nullptr; }
  gpib::Handle get() const { return h_; }

 private:
  C_GpibModule* gpib_;
  gpib::Handle h_;
};

}  // namespace

// ---- List box ----

int C_GpibListBox::GetCaretIndex() const {
  return static_cast<int>(SendMessage(GetHandle(), LB_GETCARETINDEX, 0, 0));
}

void C_GpibListBox::SetCaretIndex(int index) { SendMessage(GetHandle(), LB_SETCARETINDEX, static_cast<WPARAM>(index), 0); }

// Moves caret and selection together: the handlers read the caret, while the highlight follows the
// selection.
void C_GpibListBox::Point(int index) {
  SetCaretIndex(index);
  SetSelIndex(index);
}

// ---- Address dialog ----

C_DlgGpibAddress::C_DlgGpibAddress(HWND parent, HINSTANCE module, const std::string& name, int address)
    : VTDialog(parent, IDD_GPIB_ADDRESS, module),
      name_(this, IDC_GPIB_ADDRESS_NAME, sizeof buffer_.name),
      address_edit_(this, IDC_GPIB_ADDRESS_EDIT, sizeof buffer_.address) {
  std::snprintf(buffer_.name, sizeof buffer_.name, "%s", name.c_str());
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", address);
  // Two digits are copied without a terminator, 5 as "05", so CmOk bounds its read to two
  // characters.
  std::memcpy(buffer_.address, digits, 2);
  SetTransferBuffer(&buffer_);
}

void C_DlgGpibAddress::CmOk() {
  TransferData(plat::fw::Transfer::Get);
  // Text that is no number gives 0, which EditAddress turns down.
  address_ = std::atoi(std::string(buffer_.address, strnlen(buffer_.address, 2)).c_str());
  CloseDialog(IDOK);
}

// ---- Instruments dialog ----

C_DlgGpib::C_DlgGpib(HWND parent, WORD template_id, HINSTANCE module, C_GpibModule* gpib)
    : VTDialog(parent, template_id, module),
      gpib_(gpib),
      configured_(this, IDC_GPIB_CONFIGURED),
      available_(this, IDC_GPIB_AVAILABLE) {
  OnCommand(IDC_GPIB_ADD, [this] { CmAdd(); });
  OnCommand(IDC_GPIB_REMOVE, [this] { CmRemove(); });
  OnCommand(IDC_GPIB_TEST, [this] { CmTest(); });
  OnNotify(IDC_GPIB_CONFIGURED, LBN_DBLCLK, [this] { EditAddress(); });
  OnNotify(IDC_GPIB_AVAILABLE, LBN_DBLCLK, [this] { ShowDescription(); });
}

// Goes before use of the module: it covers a null pointer as well as a failed Bind.
bool C_DlgGpib::Bound() { return gpib_ && gpib_->Bind(); }

// Address 5 and name "ABC" give "05 ABC". AddressOf reads the first two characters and NameOf
// starts at position 3, so this layout cannot change without them. A name is cut after 76
// characters.
std::string C_DlgGpib::Line(int address, const std::string& name) {
  char line[80];
  std::snprintf(line, sizeof line, "%02d %s", address, name.c_str());
  return line;
}

int C_DlgGpib::AddressOf(const std::string& line) { return std::atoi(line.substr(0, 2).c_str()); }

std::string C_DlgGpib::NameOf(const std::string& line) { return line.size() > 3 ? line.substr(3) : std::string(); }

int C_DlgGpib::FindName(const std::string& name) const {
  for (int i = 0; i < configured_.GetCount(); ++i)
    if (NameOf(configured_.GetString(i)) == name) return i;
  return -1;
}

void C_DlgGpib::Error(const std::string& text) {
  ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kErrorTitle, text, module_);
}

void C_DlgGpib::SetupWindow() {
  VTDialog::SetupWindow();
  if (Bound()) {
    const int types = gpib_->TypeCount();
    for (int i = 0; i < types; ++i) {
      const std::string name = gpib_->TypeName(i);
      DebugTrace("%d) %s", i, name.c_str());
      Instrument in(gpib_, name);
      // A sub-unit is not offered by itself; it arrives as the companion of its main instrument.
      // The instrument is created here just to ask.
      if (in && !gpib_->IsSubUnit(in.get())) {
        DebugTrace("Add %s", name.c_str());
        available_.AddString(name);
      }
    }
    C_StationSettings settings;
    for (int address = 1; address <= kMaxAddress; ++address) {
      int type, companion_address, companion_type;
      settings.ReadGpibEntry(address, &type, &companion_address, &companion_type);
      if (type == -1) continue;
      configured_.AddString(Line(address, gpib_->TypeName(type)));
      // The pair is saved under the main instrument's address, so the companion's row is built
      // from the same entry.
      if (companion_type != -1) configured_.AddString(Line(companion_address, gpib_->TypeName(companion_type)));
    }
  }
  configured_.Point(0);
  available_.Point(0);
}

bool C_DlgGpib::CheckAddresses() {
  std::set<int> seen;
  for (int i = 0; i < configured_.GetCount(); ++i) {
    const int address = AddressOf(configured_.GetString(i));
    UINT problem = 0;
    // With rows 04, 07, 04 the third insert fails and the address is reported as used twice. The
    // range comes first, so the set holds valid addresses alone.
    if (address < 1 || address > kMaxAddress) problem = IDS_GPIB_ADDRESS_RANGE;
    else if (!seen.insert(address).second) problem = IDS_GPIB_ADDRESS_TWICE;
    if (problem) {
      Error(ModuleString(module_, problem, 79));
      return false;
    }
  }
  return true;
}

void C_DlgGpib::CmAdd() {
  const int count = configured_.GetCount();
  // One past the address of the last row, 07 giving 8, up to kMaxAddress. The result may be taken
  // already; CheckAddresses finds that later.
  int address = count == 0 ? 1 : std::min(AddressOf(configured_.GetString(count - 1)) + 1, kMaxAddress);
  if (!Bound() || available_.GetCount() == 0) return;
  const int caret = available_.GetCaretIndex();
  if (caret < 0 || caret >= available_.GetCount()) return;
  const std::string name = available_.GetString(caret);
  Instrument in(gpib_, name);
  if (!in) return;
  int last = -1;
  gpib::Handle companion = gpib_->Companion(in.get());
  if (!companion) {
    last = configured_.AddString(Line(address, name));
  } else if (FindName(name) < 0) {
    // Pairs are matched by name, so an instrument with a companion is not added a second time. At
    // kMaxAddress there is no address left for the companion, and the main instrument goes in
    // alone.
    last = configured_.AddString(Line(address, name));
    if (address < kMaxAddress) last = configured_.AddString(Line(address + 1, gpib_->Name(companion)));
  }
  if (last >= 0) configured_.Point(last);
}

void C_DlgGpib::CmRemove() {
  int c = configured_.GetCaretIndex();
  DebugTrace("index = %d", c);
  if (configured_.GetCount() == 0 || c < 0 || c >= configured_.GetCount()) return;
  const std::string name = NameOf(configured_.GetString(c));
  configured_.DeleteString(c);
  if (c >= 1) --c;
  if (Bound()) {
    Instrument in(gpib_, name);
    int other = -1;
    // other is looked up after the first deletion, so it is an index into the shortened list. From
    // a sub-unit, the main instrument is found by asking the remaining rows for their companions;
    // from a main instrument, the companion's name is enough.
    if (in && gpib_->IsSubUnit(in.get())) {
      // The main instrument whose companion this is.
      for (int i = 0; i < configured_.GetCount() && other < 0; ++i) {
        Instrument main(gpib_, NameOf(configured_.GetString(i)));
        gpib::Handle companion = main ? gpib_->Companion(main.get()) : nullptr;
        if (companion && gpib_->Name(companion) == name) other = i;
      }
    } else if (in) {
      if (gpib::Handle companion = gpib_->Companion(in.get())) other = FindName(gpib_->Name(companion));
    }
    if (other >= 0) {
      configured_.DeleteString(other);
      // A row deleted at or above the pointed one shifts it. Removing a companion at row 3 sets c
      // to 2; its main instrument at row 2 goes too, and c becomes 1.
      if (other <= c && c >= 1) --c;
    }
  }
  DebugTrace("index now = %d", c);
  configured_.Point(c);
}

void C_DlgGpib::EditAddress() {
  const int caret = configured_.GetCaretIndex();
  if (caret < 0 || caret >= configured_.GetCount()) return;
  const std::string line = configured_.GetString(caret);
  C_DlgGpibAddress dlg(GetHandle(), module_, NameOf(line), AddressOf(line));
  if (dlg.Execute() != IDOK) return;
  const int address = dlg.GetAddress();
  if (address < 1 || address > kMaxAddress) return;
  configured_.DeleteString(caret);
  // The row is replaced, not edited, so it may land elsewhere; AddString tells where to point.
  configured_.Point(configured_.AddString(Line(address, NameOf(line))));
}

void C_DlgGpib::ShowDescription() {
  const int caret = available_.GetCaretIndex();
  if (!Bound() || caret < 0 || caret >= available_.GetCount()) return;
  const std::string description = gpib_->TypeDescription(gpib_->TypeIndex(available_.GetString(caret)));
  if (!description.empty()) ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kMessageTitle, description, module_);
}

void C_DlgGpib::CmTest() {
  DebugTrace("CmTest");
  SetCursor(cursor(IDC_WAIT));
  if (!CheckAddresses()) {
    SetCursor(cursor(IDC_ARROW));
    return;
  }
  // Each instrument that fails is named; "OK" only when some were tested
  // and all passed.
  int tested = 0;
  bool all_passed = true;
  for (int i = 0; Bound() && i < configured_.GetCount(); ++i) {
    const std::string line = configured_.GetString(i);
    Instrument in(gpib_, NameOf(line));
    if (!in) continue;
    ++tested;
    gpib_->SetAddress(in.get(), AddressOf(line));
    const bool opened = gpib_->Open(in.get()) == 1;
    if (!opened) DebugTrace(" Test NFG!");
    if (!opened || gpib_->SelfTest(in.get()) == 0) {
      all_passed = false;
      SetCursor(cursor(IDC_ARROW));
      Error(line);
      // Repaints what the message box covered right away, since the loop does not return to the
      // message queue between instruments.
      Invalidate();
      UpdateNow();
      SetCursor(cursor(IDC_WAIT));
    }
  }
  SetCursor(cursor(IDC_ARROW));
  if (tested == 0) ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kMessageTitle, kNothingToTest, module_);
  else if (all_passed) ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kMessageTitle, "OK", module_);
}

void C_DlgGpib::CmOk() {
  DebugTrace("CmOk");
  if (!CheckAddresses()) return;
  // The table goes to vardo.ini in one write: one that cannot be made leaves
  // the old table, and the dialog open.
  C_StationSettings settings;
  settings.StartWrites();
  int failed = settings.ClearGpib();
  if (Bound()) {
    // Goes by address, not by row. CheckAddresses has made the addresses unique, so the first row
    // found is the one.
    for (int address = 1; address <= kMaxAddress; ++address) {
      int line = -1;
      for (int i = 0; i < configured_.GetCount() && line < 0; ++i)
        if (AddressOf(configured_.GetString(i)) == address) line = i;
      if (line < 0) continue;
      const std::string name = NameOf(configured_.GetString(line));
      const int type = gpib_->TypeIndex(name);
      Instrument in(gpib_, name);
      // A sub-unit is saved in its main instrument's entry, not under its own address.
      if (!in || gpib_->IsSubUnit(in.get())) continue;
      int companion_address = 0;
      int companion_type = -1;
      if (gpib::Handle companion = gpib_->Companion(in.get())) {
        // A companion that is not on the bus is not saved: an entry that
        // names it would come back as a line without a valid address.
        const int at = FindName(gpib_->Name(companion));
        if (at >= 0) {
          companion_type = gpib_->TypeIndex(gpib_->Name(companion));
          companion_address = AddressOf(configured_.GetString(at));
        }
      }
      failed |= settings.WriteGpibEntry(address, type, companion_address, companion_type);
    }
  }
  failed |= settings.CommitWrites();
  if (failed) {
    ShowMessage(GetHandle(), IDD_MESSAGE_ERROR, kErrorTitle, ModuleString(module_, IDS_GPIB_WRITE_FAILED), module_);
    return;
  }
  CloseDialog(IDOK);
}

void C_DlgGpib::DestroyHook() {
  if (Bound()) gpib_->Refresh();
}
