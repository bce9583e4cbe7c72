// The main program's application object: start-up with its failures, the
// once-a-second timer with the scan and fault-log countdowns, the command
// ranges that scan first.
#pragma once

#include <app/configuration.h>
#include <app/language.h>
#include <app/phone_interface.h>
#include <app/settings.h>
#include <app/version_query.h>
#include <app/validator.h>

#include <app/login_record.h>
#include <app/main_frame.h>
#include <app/phone_link.h>
#include <dialogs/host.h>
#include <faultlog/env.h>
#include <plat/fw.h>

#include <functional>
#include <memory>
#include <string>

class vardoApp : public plat::fw::Application {
 public:
  static constexpr UINT kTimerId = 12;
  static constexpr UINT kTimerMs = 1000;
  static constexpr WORD kFaultLogPeriod = 10;

  explicit vardoApp(bool start_flag = true);
  ~vardoApp() override;

  void InitMainWindow() override;
  bool ProcessAppMessage(MSG& msg) override;
  // Once a second: the countdowns; true when the frame is iconic.
  bool EvTimer();
  // True while a library's phone step or modal dialog runs: the timer's
  // scan and fault-log poll wait.
  bool LibraryBusy() const;

  HINSTANCE GetCommonModule();
  C_StationSettings* GetSettings() { return settings_.get(); }
  C_LoginRecord* GetLoginRecord() { return login_.get(); }
  C_ValidatorFile* GetValidator();
  HWND GetStatusBar();
  MainFrame* GetMainFrame() { return frame_.get(); }
  HWND GetUIWindow() const { return ui_window_ ? ui_window_->GetHandle() : nullptr; }
  const char* GetLanguageCode() const { return common_.language_code; }
  const C_LanguageTable* GetLanguageTable() const { return common_.languages.get(); }
  C_LanguageTable* GetLanguageTable() { return common_.languages.get(); }
  // The user name into the status bar, the operator id into the configuration.
  void ApplyLogin();
  void SetRescanState(bool on) { rescan_state_ = on; }
  C_GpibModule* GetGpibModule() { return gpib_.get(); }
  // The loaded pair as the frame asks it (nullptr while none is loaded).
  PhoneLink* GetPhoneLink();
  // Tests put a stand-in of the loaded pair in its place (nullptr: the pair).
  void SetPhoneLink(PhoneLink* link) { phone_link_ = link; }
  // What the station's dialogs ask of the application.
  DialogHost& GetDialogHost();
  // The next menu command opens help for that command instead (F1 in a menu).
  void SetHelpMode(bool on) { help_mode_ = on; }
  bool IsHelpMode() const { return help_mode_; }
  // The frame's menu loop begins and ends. Help mode set in the loop applies
  // only to the command the menu issues as it closes (posted then, so taken
  // before the loop next runs idle); a menu closed without one leaves no
  // mode behind for a later command.
  void BeginMenuLoop() { help_for_menu_command_ = false; }
  void EndMenuLoop();
  bool IdleAction(long count) override;
  int SetScanTimerValue(int seconds);
  // What the fault log needs of the station: its settings from the
  // configuration and the login, the resource module's strings, message
  // boxes and the trace.
  FaultLogEnv GetFaultLogEnv();
  // Shows a status text (nullptr: the default one) and repaints at once.
  void SetStatusText(const char* text);
  const char* GetStatusText() const { return status_text_; }
  const char* GetDefaultStatusText() const { return default_status_text_; }

  bool IsRescanOn() const { return rescan_state_; }
  WORD GetRescanPeriod() const { return rescan_period_; }
  WORD GetScanCountdown() const { return scan_countdown_; }
  WORD GetFaultLogCountdown() const { return fault_log_countdown_; }
  bool IsSimulation() const { return simulation_; }
  bool IsPhoneLoaded() const { return phone_ != nullptr; }

  // The phone: the library pair loaded (nullptr: none), the type it was
  // loaded for and the type the last scan found ("NONE": no phone).
  C_PhoneInterface* GetPhoneInterface() const { return phone_.get(); }
  const char* GetLoadedType() const { return loaded_type_; }
  const char* GetFoundType() const { return found_type_; }
  const char* GetUIDescription() const { return ui_description_; }
  const char* GetFNDescription() const { return fn_description_; }
  C_PhoneVersionQuery* GetVersionQuery() const { return version_query_.get(); }
  // The force-load dialog chose the product by hand: no automatic scan
  // exchanges the pair until the phone is closed.
  bool IsForced() const { return forced_; }
  void SetForced(bool on) { forced_ = on; }

  // Commands of the application's table: the phone.
  virtual void CmPhoneScan();
  void CmPhoneTypeChanged();
  void CmPhoneOpen();
  void CmPhoneClose();
  void CmPhoneNew();
  void CmPhoneLoad();
  void CmPhoneUnload();
  void CmSwiftarScan();
  void CmPhoneKTXScan();
  // 1 when the pair of the found type is another one than the loaded pair.
  int LoadRequired(const char* loaded_type, const char* found_type);
  bool SetNewPhoneType(const char* type);
  // After a scan started by a command of the scanning ranges: true when the
  // command is to be dropped (the phone type changed and the pair is being
  // exchanged).
  virtual bool PostScanResult();

  // Menus, status bar, cursor, language and help.
  void CmUpdateMenu();
  void CmChangeLanguage();
  void CmStatusChanged();
  void SetCursorFromLibrary();
  // Enables the station's items of a popup menu as it opens.
  void UpdateMenuState(HMENU popup);
  void CmHelpIndex();
  virtual void CmHelpGeneral();
  void CmHelpAbout();
  void CmHelpHowTo();
  virtual void CmHelpSwiftar();
  // The help file for the current help context.
  std::string CmHelpFileName();

 protected:
  void LoadGpibInterface();
  virtual bool IsGpibLoaded() const;

  bool start_flag_;
  CommonModule common_;
  std::unique_ptr<C_StationSettings> settings_;
  std::unique_ptr<C_Configuration> configuration_;
  std::unique_ptr<C_LoginRecord> login_;
  std::unique_ptr<C_ValidatorFile> validator_;
  std::unique_ptr<plat::fw::Window> ui_window_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<plat::fw::Window> fn_window_;
  char status_text_[128] = {};

  bool rescan_state_ = true;
  WORD rescan_period_ = 10;
  WORD scan_countdown_ = 1;
  WORD fault_log_countdown_ = kFaultLogPeriod;
  DWORD help_context_ = 0;
  bool simulation_ = false;
  bool forced_ = false;
  bool conditional_load_ = true;
  bool help_mode_ = false;
  bool help_for_menu_command_ = false;  // from the menu loop's end to the next idle
  std::unique_ptr<C_GpibModule> gpib_;
  PhoneLink* phone_link_ = nullptr;
  std::unique_ptr<PhoneLink> pair_link_;
  std::unique_ptr<DialogHost> dialog_host_;

  // The phone.
  std::unique_ptr<C_PhoneVersionQuery> version_query_;
  std::unique_ptr<C_PhoneInterface> phone_;
  char loaded_type_[16] = "NONE";
  char found_type_[16] = "NONE";
  bool changed_ = false, none_ = false;
  // A scan, an exchange or a load at work (none runs inside another).
  bool busy_ = false;
  char ui_description_[128] = {};
  char fn_description_[128] = {};
  char default_status_text_[128] = {};
  // Whether the outside modules exist, looked for once (-1: not yet).
  int swiftar_present_ = -1, tagprint_present_ = -1;

 private:
  void RegisterPhoneCommands();
  void RegisterMenuCommands();
  bool HasFrame() const;
  void ShowStatusNow(UINT string_id);
  void ReadDescriptions();
  void LoadPair();
  void UnloadPair();
  void Help(const std::string& file, UINT command, DWORD data);
};

