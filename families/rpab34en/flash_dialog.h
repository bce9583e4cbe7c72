// The Flash Phone dialog (template 319): programs new phone software with the
// flash programmer library QLS8, saving the phone's user settings to a
// settings file first and writing them back once the phone runs again.
#pragma once

#include "graphic_button.h"

#include <uicore/dialog.h>

#include <rpab34/flash.h>
#include <rpab34/settings.h>

#include <string>
#include <vector>

class C_RQUiDllWin;
namespace plat {
class ProfileDocument;
}

class C_RQFlashPhoneDialog : public C_CorePciBaseDialog {
 public:
  C_RQFlashPhoneDialog(C_RQPCIFLASH& flash, C_RQPCIUSER& user, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL OnInitDialog() override;
  void OnDestroy() override;
  BOOL CheckPciError(UINT prompt_id) override;
  void WriteToPhone() override;
  // The settings file to the user settings object (for a derived dialog
  // also to the phone), and the object to the file. Each says its own
  // failure and answers FALSE then.
  virtual BOOL LoadSettingsFile(const std::string& path);
  virtual BOOL SaveSettingsFile(const std::string& path);

  // Cleared when there is no phone whose settings could be kept.
  WORD m_bSettingsSaved = 1;

 protected:
  // SaveSettingsFile in two steps: what was read from the phone composed into
  // the file's document (and the graphic's bytes), then the files replaced
  // once all of it came. Each says its own failure and answers FALSE then.
  virtual BOOL ComposeSettings(plat::ProfileDocument& doc);
  virtual BOOL CommitSettings(plat::ProfileDocument& doc, const std::string& path);
  void ChooseFlashFile();
  void ShowProgress(const std::string& text);
  void EndProgress();

  C_RQPCIFLASH& m_flash;
  C_RQPCIUSER& m_user;
  C_RQPCIFACTORY m_factory;
  std::string m_section;
  std::string m_strFileName;
  std::string m_settingsFile;
  C_CoreMessageDialog* m_pMessage = nullptr;
  WORD m_bFlashed = 0;
};

// The graphic project's phones: the settings file also keeps the wake-up
// graphic (a .BMP beside it) and the short code memory (section "SCM").
class C_QFlashPhoneDialog : public C_RQFlashPhoneDialog {
 public:
  C_QFlashPhoneDialog(C_RQPCIFLASH& flash, C_QPCIUSER& user, C_QPCISCM& scm, HWND parent);
  BOOL LoadSettingsFile(const std::string& path) override;

 protected:
  BOOL ComposeSettings(plat::ProfileDocument& doc) override;
  BOOL CommitSettings(plat::ProfileDocument& doc, const std::string& path) override;

 private:
  std::vector<BYTE> m_graphicFile;
  C_QPCIUSER& m_graphicUser;
  C_QPCISCM& m_scm;
  C_BitmapBt m_graphic;
};

namespace rpab34en {
// The Flash Phone command.
void add_flash_command(C_RQUiDllWin& window);
}  // namespace rpab34en
