// The Y/N check box of the entry dialogs, tied to a second control of the
// dialog (its label): the two are enabled and shown together.
#pragma once

#include <plat/fw.h>

namespace fl {

class SpecialCheck : public plat::fw::CheckBox {
 public:
  SpecialCheck(plat::fw::Dialog* dialog, int id, int linked_id)
      : plat::fw::CheckBox(dialog, id), linked_id_(linked_id) {}
  int GetLinkedId() const { return linked_id_; }
  HWND GetLinked() const;
  // Enables (or disables) the check box and its linked control.
  void Enable(bool on);
  void Show(bool on);
  // "Y" when checked, else "N"; and back from a field (checked for 'Y').
  const char* GetYesNo() const { return GetCheck() == BST_CHECKED ? "Y" : "N"; }
  void SetYesNo(const char* field) { SetCheck(field && field[0] == 'Y' ? BST_CHECKED : BST_UNCHECKED); }

 private:
  int linked_id_;
};

}  // namespace fl
