// The factory values dialog: resets one kind of the phone's settings to the
// factory defaults the phone holds, puts the phone back into normal mode,
// and after a full factory reset lets the technician restore a market's
// default product profile.
#pragma once

#include "restore_defaults.h"

#include <uicore/dialog.h>

#include <kp31x/profile.h>

#include <memory>
#include <vector>

class C_FactoryValuesDialog : public C_CorePciBaseDialog {
 public:
  C_FactoryValuesDialog(C_31XPCIFACTORY& factory, HWND parent);
  ~C_FactoryValuesDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // Button 1 sets the chosen values; once the dialog has closed on them the
  // status line says they were set.
  void OnOK() override;
  void OnDestroy() override;

  void SelectKind();
  void SetFactoryValues();

 private:
  C_31XPCIFACTORY& m_factory;
  std::vector<WORD> m_lineActions;
  int m_nSelection = 0;
  bool m_bSet = false;
  std::unique_ptr<C_31XPCIDEFAULTUSER> m_pDefaultUser;
  std::unique_ptr<C_RestoreDefaultsDialog> m_pRestoreDialog;
};

namespace kp31xen {
// The UI/DEV defaults command: the user-interface reset, then the DEV
// reset, then normal mode; no dialog.
void set_ui_dev_defaults(HWND ui_window);
}  // namespace kp31xen
