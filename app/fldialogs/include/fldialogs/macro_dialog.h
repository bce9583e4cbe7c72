// The fault-macro dialog: the ten macros of the product, stored from,
// deleted, or applied to the repair entry's record.
#pragma once

#include <fldialogs/fault_macro.h>
#include <fldialogs/services.h>

#include <dialogs/vtdialog.h>

#include <memory>

namespace fl {

class C_DlgFaultLogMacro : public VTDialog {
 public:
  C_DlgFaultLogMacro(HWND parent, const Services& services, CFaultLogEntry* current, const std::string& file_name);
  // Destroys the macro set, which saves the file when a macro changed.
  ~C_DlgFaultLogMacro() override;

 protected:
  void SetupWindow() override;
  void CmAddMacro();
  void CmDeleteMacro();
  void CmUseMacro();
  void RefreshMacroItem(int slot);
  int CaretSlot() const;

 private:
  const Services& services_;
  CFaultLogEntry* current_;
  std::unique_ptr<C_FaultLogMacro> macros_;
};

}  // namespace fl
