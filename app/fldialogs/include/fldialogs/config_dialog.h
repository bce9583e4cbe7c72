// The station's fault-log settings: the FAULTLOG group of vardo.ini, and the
// warranty period and longest repair time of each product of the phone
// family that is loaded.
#pragma once

#include <fldialogs/services.h>

#include <dialogs/vtdialog.h>

#include <memory>
#include <string>
#include <vector>

namespace fl {

class C_DlgFaultLogConfig : public VTDialog {
 public:
  C_DlgFaultLogConfig(HWND parent, const Services& services);
  ~C_DlgFaultLogConfig() override;

 protected:
  void SetupWindow() override;
  void UpdateFlagControls();
  void ProductChanged();
  void KeepProductLimits();
  void ShowProductLimits();
  void CmConfigOk();

 private:
  struct Product {
    std::string name, warranty, max_time;
  };
  const Services& services_;
  C_StationSettings settings_;  // its own vardo.ini object
  std::vector<Product> products_;
  int shown_ = -1;
  std::unique_ptr<C_FieldEdit> origin_, repair_, technique_, product_;
};

}  // namespace fl
