// The About dialog: the versions of this library, of the functionality
// library and of the transfer interface. It talks to no phone.
#pragma once

#include <uicore/dialog.h>

#include <kp31x/tests.h>

#include <string>

namespace kp31xen {
// The dialog's four lines, in the order of their controls.
struct AboutLines {
  std::string ui_version, ui_date, pci_version, ktx_version;
};
AboutLines about_lines(const C_31XPCIABOUT& about);
}  // namespace kp31xen

class C_AboutDialog : public C_CorePciBaseDialog {
 public:
  C_AboutDialog(C_31XPCIABOUT& about, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_31XPCIABOUT& m_about;
};
