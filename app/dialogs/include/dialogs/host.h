// What the station's dialogs need of the running application: its resource
// module and main window, the operator's login record, the settings, the
// languages, the scan state and the loaded phone library pair. The
// application implements it; tests give their own.
#pragma once

#include <app/language.h>
#include <app/settings.h>
#include <app/validator.h>

#include <plat/types.h>

#include <string>

class C_GpibModule;

class DialogHost {
 public:
  virtual ~DialogHost() = default;

  virtual HINSTANCE GetCommonModule() = 0;
  virtual HWND GetMainWindow() = 0;
  virtual C_StationSettings* GetSettings() = 0;
  virtual C_ValidatorFile* GetValidator() = 0;
  virtual C_LanguageTable* GetLanguageTable() = 0;

  // The login record.
  virtual bool IsLoggedIn() = 0;
  virtual std::string GetLoginId() = 0;
  virtual void SetLogin(bool logged_in, const std::string& id, const std::string& name) = 0;
  virtual void SaveLoginState() = 0;
  virtual void RestoreLoginState() = 0;
  // The user name into the status bar, the operator id into the configuration.
  virtual void ApplyLogin() = 0;

  // Scanning.
  virtual bool IsRescanOn() = 0;
  virtual void SetRescanOn(bool on) = 0;
  virtual int GetRescanPeriod() = 0;
  // Writes and applies a new rescan period; 0 when the write failed.
  virtual int SetScanTimerValue(int seconds) = 0;
  // The phone type chosen by hand, and the flag that keeps it loaded.
  virtual void SetFoundPhoneType(const std::string& type) = 0;
  virtual void SetForced(bool forced) = 0;

  // The loaded phone library pair (nullptrs when none).
  virtual bool IsPhoneLoaded() = 0;
  virtual HINSTANCE GetUiModule() = 0;
  virtual HINSTANCE GetFnModule() = 0;
  virtual const char* GetUiDescription() = 0;
  virtual const char* GetFnDescription() = 0;

  // The instrument module (nullptr when none was loaded).
  virtual C_GpibModule* GetGpibModule() = 0;
};
