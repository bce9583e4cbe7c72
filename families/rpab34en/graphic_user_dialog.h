// The user settings dialog of the phones that keep a wake-up graphic
// (template 310): the settings of template 105 and the 83 x 40 picture,
// saved as a .BMP beside the .usr file and opened in the desktop's program
// for .BMP files.
#pragma once

#include "graphic_button.h"
#include "settings_dialogs.h"

#include <rpab34/settings.h>

#include <string>

class C_QUserSettingsDialog : public C_RQUserSettingsDialog {
 public:
  C_QUserSettingsDialog(C_QPCIUSER& user, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SaveFile(const std::string& path) override;
  BOOL LoadFile(const std::string& path) override;

 private:
  void OnEdit();

  C_QPCIUSER& m_graphicUser;
  std::string m_strGraphicFile;
  C_BitmapBt m_preview;
};
