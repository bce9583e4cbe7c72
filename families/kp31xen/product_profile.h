// The product profile dialog: the phone's eleven profile items as lines of
// their label and value, a drop list of the chosen item's values, the write
// to the phone and the .pps settings file.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/profile.h>

#include <string>

class C_ProductProfileDialog : public C_CoreProductProfileDialog {
 public:
  C_ProductProfileDialog(C_31XPCIPPS& profile, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SaveFile(const std::string& path) override;
  BOOL LoadFile(const std::string& path) override;
  virtual std::string GetOptionText(WORD item, DWORD value);

  // The item's label followed by the text of its value.
  std::string GetLineText(WORD item);

 private:
  std::string Label(WORD item);

  C_31XPCIPPS& m_profile;
  WORD m_nFirstLabel;
  int m_nItem = 0;
};
