// The library pair of one phone type: loading, binding the entry points of
// both libraries into PhoneDllProcs, and freeing the pair again.
//
// The product section of vardo.ini named like the phone type gives the two
// prefixes: the functionality library is <Functionality>.DLL, the
// user-interface library <UserInterface><language>.DLL. Each library's
// DLLINTERFACEVERSION (30 when it has none) decides how its entries are
// bound: by ordinal from 36 on, by name below.
#pragma once

#include <app/module_loader.h>
#include <app/phone_dll.h>
#include <app/settings.h>

#include <plat/types.h>

#include <functional>
#include <memory>
#include <string>

// The entries of both libraries in their fixed order.
struct PhoneDllProcs {
  phonedll::DestroyUiHandler DESTROYUIHANDLER = nullptr;
  phonedll::CreateUiHandler CREATEUIHANDLER = nullptr;
  phonedll::SetFnWindow SETFNWINDOW = nullptr;
  phonedll::ReadUiDllVersion READUIDLLVERSION = nullptr;
  phonedll::ReadUiDllDescription READUIDLLDESCRIPTION = nullptr;
  phonedll::RequiredMenuId REQUIREDMENUID = nullptr;
  phonedll::GetStatusMessage GETSTATUSMESSAGE = nullptr;
  phonedll::GetCursorStyle GETCURSORSTYLE = nullptr;
  phonedll::CreateFnHandler CREATEFNHANDLER = nullptr;
  phonedll::DestroyFnHandler DESTROYFNHANDLER = nullptr;
  phonedll::SetUiWindow SETUIWINDOW = nullptr;
  phonedll::ReadFnDllVersion READFNDLLVERSION = nullptr;
  phonedll::ReadFnDllDescription READFNDLLDESCRIPTION = nullptr;
  phonedll::PhoneChanged PHONECHANGED = nullptr;
  phonedll::GetPhoneVersion GETPHONEVERSION = nullptr;
  phonedll::ReadFaultLogData READFAULTLOGDATA = nullptr;
  phonedll::ValidateFaultLogData VALIDATEFAULTLOGDATA = nullptr;
};

namespace app {

// A numbered message of the resource module (its string `id`, caption string
// 1) shown with an OK button over the parent window (nullptr: none). The
// program may route it to its own message dialog.
using NumberedMessage = std::function<void(HINSTANCE resources, int id, HWND parent)>;
void SetNumberedMessage(NumberedMessage show);
void ShowNumberedMessage(HINSTANCE resources, int id, HWND parent);

}  // namespace app

class C_PhoneInterface {
 public:
  // Numbered messages of the load.
  enum : int {
    kMsgUiEntryMissing = 5,
    kMsgFnEntryMissing = 9,
    kMsgNoUserInterface = 14,
    kMsgNoFunctionality = 15,
  };
  enum : UINT { kStringLoadErrorCaption = 1100, kStringLoadErrorBase = 1101 };

  C_PhoneInterface(const char* phone_type, const char* language, HINSTANCE resource_module);
  ~C_PhoneInterface();
  C_PhoneInterface(const C_PhoneInterface&) = delete;
  C_PhoneInterface& operator=(const C_PhoneInterface&) = delete;

  bool IsLoaded() const { return fn_loaded_ && ui_loaded_ && fn_bound_ && ui_bound_; }
  // Loads the user-interface library of another language in place of the
  // present one and binds it; false (nothing changed) when it does not load.
  bool ChangeLanguage(const char* code);

  const PhoneDllProcs& Procs() const { return procs_; }
  const char* GetPhoneType() const { return phone_type_; }
  const char* GetLanguage() const { return language_; }
  WORD GetMenuId() const;
  HINSTANCE GetUIModule() const { return ui_loader_ ? ui_loader_->GetModule() : nullptr; }
  HINSTANCE GetFNModule() const { return fn_loader_ ? fn_loader_->GetModule() : nullptr; }
  const char* GetUIPrefix() const { return ui_prefix_; }
  const char* GetFNFileName() const { return fn_file_; }
  const char* GetUIFileName() const { return ui_file_; }
  std::string GetHelpFileName() const;
  int GetLastLoadError() const { return last_load_error_; }

  bool GetUIProcAddresses();
  bool GetFNProcAddresses();

  // The interface versions read at binding (0 before).
  WORD GetUIInterfaceVersion() const { return ui_version_; }
  WORD GetFNInterfaceVersion() const { return fn_version_; }

 private:
  bool LoadLibraryFile(const char* file, std::unique_ptr<C_ModuleLoader>* loader);
  void ShowLoadError(const char* file, int error_class);
  // name + suffix + ".DLL" into out when it stays below 80 characters.
  static bool FormName(char (&out)[80], const char* prefix, const char* language);

  PhoneDllProcs procs_;
  int last_load_error_ = 0;
  std::unique_ptr<C_ModuleLoader> ui_loader_, fn_loader_;
  char language_[3] = {};
  char fn_prefix_[80] = {}, ui_prefix_[80] = {};
  char fn_file_[80] = {}, ui_file_[80] = {};
  char phone_type_[16] = {};
  bool fn_loaded_ = false, ui_loaded_ = false, fn_bound_ = false, ui_bound_ = false;
  WORD ui_version_ = 0, fn_version_ = 0;
  HINSTANCE resources_;
  std::unique_ptr<C_IniReader> reader_;
};
