/*
 * The dialog shows the macro slots of a C_FaultLogMacro in a list box and stores, deletes or uses
 * the slot under the caret. List row and slot number are the same, so the list holds one row for
 * each slot, in slot order. Each command finds its slot with CaretSlot, lets macros_ do the work
 * and then has the row's text read again. Only using a macro closes the dialog.
 */
#include <fldialogs/macro_dialog.h>

#include <fldialogs/fl_ids.h>

#include <app/trace.h>

namespace fl {

C_DlgFaultLogMacro::C_DlgFaultLogMacro(HWND parent, const Services& services, CFaultLogEntry* current,
                                       const std::string& file_name)
    : VTDialog(parent, IDD_FL_MACRO, services.module), services_(services), current_(current) {
  SetHelpId(0x8003);
  // macros_ gets the same entry pointer as the dialog, so the entry must stay alive as long as the
  // dialog does.
  macros_ = std::make_unique<C_FaultLogMacro>(parent, current, file_name, services.prompts);
  OnCommand(IDC_FL_MACRO_ADD, [this] { CmAddMacro(); });
  OnCommand(IDC_FL_MACRO_DELETE, [this] { CmDeleteMacro(); });
  OnCommand(IDOK, [this] { CmUseMacro(); });
}

C_DlgFaultLogMacro::~C_DlgFaultLogMacro() = default;

void C_DlgFaultLogMacro::SetupWindow() {
  VTDialog::SetupWindow();
  SetItemText(GetHandle(), IDC_FL_MACRO_PRODUCT, TrimRight(current_->GetField(kFieldProductCode)));
  for (int i = 0; i < kMacroSlots; ++i)
    SendDlgItemMessage(IDC_FL_MACRO_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(macros_->GetMacroName(i).c_str()));
  SendDlgItemMessage(IDC_FL_MACRO_LIST, LB_SETCURSEL, 0);
}

// Gives the slot of the row with the caret, or -1 if that row is outside the slots; the commands
// take -1 as nothing to do.
int C_DlgFaultLogMacro::CaretSlot() const {
  const int caret = static_cast<int>(SendDlgItemMessage(IDC_FL_MACRO_LIST, LB_GETCARETINDEX));
  return caret >= 0 && caret < kMacroSlots ? caret : -1;
}

void C_DlgFaultLogMacro::RefreshMacroItem(int slot) {
  // A list box has no message to change an item's text, so the row is deleted and inserted again
  // at the same index. LB_INSERTSTRING does not sort, which keeps row and slot equal. Deleting the
  // row loses the selection, so it is set again afterwards.
  SendDlgItemMessage(IDC_FL_MACRO_LIST, LB_DELETESTRING, static_cast<WPARAM>(slot));
  SendDlgItemMessage(IDC_FL_MACRO_LIST, LB_INSERTSTRING, static_cast<WPARAM>(slot),
                     reinterpret_cast<LPARAM>(macros_->GetMacroName(slot).c_str()));
  SendDlgItemMessage(IDC_FL_MACRO_LIST, LB_SETCURSEL, static_cast<WPARAM>(slot));
}

void C_DlgFaultLogMacro::CmAddMacro() {
  const int slot = CaretSlot();
  if (slot < 0) return;
  DebugTrace("ADD %d", slot);
  macros_->StoreMacro(slot);
  RefreshMacroItem(slot);
}

void C_DlgFaultLogMacro::CmDeleteMacro() {
  const int slot = CaretSlot();
  if (slot < 0) return;
  DebugTrace("DEL %d", slot);
  macros_->DeleteMacro(slot);
  RefreshMacroItem(slot);
}

void C_DlgFaultLogMacro::CmUseMacro() {
  if (const int slot = CaretSlot(); slot >= 0) {
    DebugTrace("USE %d", slot);
    macros_->UseMacro(slot);
    RefreshMacroItem(slot);
  }
  // OK closes the dialog even if no slot was found; then no macro is used.
  CloseDialog(IDOK);
}

}  // namespace fl
