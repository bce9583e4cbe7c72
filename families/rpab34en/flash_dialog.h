// The Flash Phone dialog (template 319): programs new phone software with the
// flash programmer library QLS8, saving the phone's user settings to a
// settings file first and writing them back once the phone runs again.
#pragma once

#include <uicore/dialog.h>

#include <rpab34/flash.h>
#include <rpab34/settings.h>

#include <string>

class C_RQUiDllWin;

class C_RQFlashPhoneDialog : public C_CorePciBaseDialog {
 public:
  C_RQFlashPhoneDialog(C_RQPCIFLASH& flash, C_RQPCIUSER& user, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL OnInitDialog() override;
  void OnDestroy() override;
  BOOL CheckPciError(UINT prompt_id) override;
  void WriteToPhone() override;
  virtual BOOL LoadSettingsFile(const std::string& path);
  virtual BOOL SaveSettingsFile(const std::string& path);

  // Cleared when there is no phone whose settings could be kept.
  WORD m_bSettingsSaved = 1;

 protected:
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

namespace rpab34en {
// The Flash Phone command.
void add_flash_command(C_RQUiDllWin& window);
}  // namespace rpab34en
