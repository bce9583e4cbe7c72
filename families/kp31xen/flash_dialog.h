// The flash phone dialog and its flashing sequence: a new software image
// and PPM package ("Flash") or a PPM package alone ("Post-programmable
// Memory") through the flash programmer, with the customer's user settings
// backed up to a .suc file set before and written back after, factory
// defaults and the clock set, and the restore defaults dialog offered.
#pragma once

#include "flash_rules.h"
#include "restore_defaults.h"
#include "scm_user_settings_dialog.h"

#include <uicore/dialog.h>
#include <uicore/ini_file.h>

#include <kp31x/flash.h>
#include <kp31x/ppm.h>
#include <kp31x/product.h>
#include <kp31x/profile.h>
#include <kp31x/scm.h>
#include <kp31x/user.h>

#include <memory>
#include <string>

// The small window that shows the programmer's progress during a run.
class C_FlashStatusWindow : public C_CoreDialog {
 public:
  explicit C_FlashStatusWindow(C_COREFLASH* engine);
  // The programmer's progress message.
  static constexpr UINT kStatusMessage = 0x80DC;

 private:
  C_COREFLASH* m_pEngine;
};

class C_FlashPhoneDialog : public C_CorePciBaseDialog {
 public:
  enum Mode : WORD { kPostProgramming = 0, kFlash = 1 };
  C_FlashPhoneDialog(C_31XPCIPPM& ppm, HWND parent, WORD mode, C_31XPCIFLASH& flash);
  ~C_FlashPhoneDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void OnDestroy() override;
  // The default button: the flashing sequence.
  void OnOK() override;

  BOOL LoadPpmFile();
  BOOL ReadCorvelSettings();
  static BOOL ReadFlagSetting(const std::string& profile, const char* section, const char* key, BOOL fallback);

  WORD FlashResult() const { return m_bFlashResult; }
  WORD SettingsSaved() const { return m_bSettingsSaved; }
  const std::string& Section() const { return m_strSection; }

 private:
  // The sequence's steps.
  BOOL SaveUserSettings();
  BOOL CheckPpmVersion();
  void ShowFlashError();
  void SetDefaultsAfterFlash();
  // The files checked and handed to the flash object before a run.
  BOOL HandFilesToFlash();
  void ChooseFile(bool ppm);
  std::string ChooserDirectory() const;
  void Status(const char* text);
  void ApplyPreselection();
  bool FlashOnly() const;

  C_31XPCIPPM& m_ppm;
  C_31XPCIFLASH& m_flash;
  WORD m_nMode;
  std::string m_strPhoneVersion, m_strPackageVersion, m_strLptPort = "1";
  std::string m_strFlashFile, m_strPpmFile, m_strUserSettingsFile;
  std::string m_strSection, m_strCorvelIni;
  C_COREINIFILE m_profile;
  C_31XPCIFACTORY m_factory;
  C_31XPCIDEFAULTUSER m_defaultUser;
  std::unique_ptr<C_RestoreDefaultsDialog> m_pRestoreDialog;
  C_31XPCIUSER m_user;
  C_31XPCISCM m_scm;
  std::unique_ptr<C_ScmUserSettingsDialog> m_pSettingsDialog;
  kp31xen::flash::RestoreChoice m_restore;
  WORD m_bSettingsSaved = 1;
  WORD m_bFlashResult = 0;
  WORD m_bCorvelFiles = 0;
};
