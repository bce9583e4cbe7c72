// The user settings dialog: the phone's security code, wake-up message and
// wake-up graphic, the .usr file (with the graphic as a .BMP beside it) and
// the graphic opened in the program the desktop has for .BMP files.
#pragma once

#include "bitmap_button.h"

#include <uicore/common_dialogs.h>

#include <kp31x/user.h>

#include <string>

class C_UserSettingsDialog : public C_CoreUserSettingsDialog {
 public:
  C_UserSettingsDialog(C_31XPCIUSER& user, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SaveFile(const std::string& path) override;
  BOOL LoadFile(const std::string& path) override;

  static constexpr int kGraphicWidth = 84;
  static constexpr int kGraphicHeight = 48;

 private:
  void OnEdit();

  C_31XPCIUSER& m_user;
  std::string m_strGraphicFile;
  C_BitmapBt m_preview;
};
