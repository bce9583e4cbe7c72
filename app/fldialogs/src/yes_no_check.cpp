/*
 * Switches the enabled and visible state of a check control together with the sibling whose id is
 * linked_id_, if the parent has one.
 */
#include <fldialogs/yes_no_check.h>

namespace fl {

HWND SpecialCheck::GetLinked() const { return ::GetDlgItem(GetParent(GetHandle()), linked_id_); }

void SpecialCheck::Enable(bool on) {
  EnableWindow(GetHandle(), on);
  if (HWND linked = GetLinked()) EnableWindow(linked, on);
}

void SpecialCheck::Show(bool on) {
  ShowWindow(GetHandle(), on ? SW_SHOW : SW_HIDE);
  if (HWND linked = GetLinked()) ShowWindow(linked, on ? SW_SHOW : SW_HIDE);
}

}  // namespace fl
