// User settings and values (template 300): the security code, the master
// code (shown only) and the wake-up message, with the .usr file.
#pragma once

#include <uicore/common_dialogs.h>

#include <rp258/settings.h>

#include <string>

class C_WUserSettingsDialog : public C_CoreUserSettingsDialog {
 public:
  C_WUserSettingsDialog(C_WPCIUSER& user, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SaveFile(const std::string& path) override;
  BOOL LoadFile(const std::string& path) override;

 private:
  void OnEdit(bool* known);
  [[noreturn]] void Refuse(UINT prompt_id, int field);
  C_WPCIUSER& m_user;
};
