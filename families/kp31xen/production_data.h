// The production data edit dialog: the phone's five production records
// (manufacture month, order number, production code, production serial
// number, hardware version), checked for their form before they are written.
#pragma once

#include <uicore/dialog.h>

#include <kp31x/product.h>

#include <string>

class C_ProductionDataEditDialog : public C_CorePciBaseDialog {
 public:
  C_ProductionDataEditDialog(C_31XPCIPRODUCTIONDATAEDIT& data, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_31XPCIPRODUCTIONDATAEDIT& m_data;
  std::string m_strManufactureMonth, m_strOrderNumber, m_strProductCode, m_strSerialNumber, m_strHwVersion;
};
