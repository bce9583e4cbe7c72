// The warranty state dialog: the phone's warranty state with its repair and
// warranty dates (MMYY); the state decides which date may be entered.
#pragma once

#include <uicore/dialog.h>

#include <kp31x/product.h>

#include <string>

class C_WarrantyStateDialog : public C_CorePciBaseDialog {
 public:
  C_WarrantyStateDialog(C_31XPCIWARRANTYSTATE& warranty, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_31XPCIWARRANTYSTATE& m_warranty;
  std::string m_strRepairDate, m_strWarrantyDate, m_strState;
};
