// The main program's application object, its main frame and the program
// entry: start-up with its failures, the once-a-second timer with the scan
// and fault-log countdowns, the command ranges that scan first.
#pragma once

#include <app/configuration.h>
#include <app/language.h>
#include <app/phone_interface.h>
#include <app/settings.h>
#include <app/version_query.h>
#include <app/validator.h>

#include <app/phone_link.h>
#include <dialogs/host.h>
#include <faultlog/env.h>
#include <plat/fw.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// A start-up or library-loading failure shown with its own caption.
class C_MessageError {
 public:
  C_MessageError(std::string caption, std::string text) : caption_(std::move(caption)), text_(std::move(text)) {}
  const std::string& Caption() const { return caption_; }
  const std::string& Text() const { return text_; }

 private:
  std::string caption_;
  std::string text_;
};

// A failure of the window layer (a window or class that cannot be made).
struct FrameworkError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The operator logged in.
class C_LoginRecord {
 public:
  bool IsLoggedIn() const { return logged_in_; }
  void SetLoggedIn(bool on) { logged_in_ = on; }
  const std::string& GetUserId() const { return user_id_; }
  void SetUserId(const std::string& id) { user_id_ = id; }
  const std::string& GetUserName() const { return user_name_; }
  void SetUserName(const std::string& name) { user_name_ = name; }
  void SaveState();
  void RestoreState();

 private:
  bool logged_in_ = false;
  std::string user_id_, user_name_;
  bool saved_logged_in_ = false;
  std::string saved_id_, saved_name_;
};

class vardoApp;
class C_FaultLogger;
class C_SwiftarModule;

// The station's main window: a frame with a status bar whose client is the
// window "UIWindow" that the family's user-interface library draws into.
class MainFrame : public plat::fw::DecoratedFrame {
 public:
  static constexpr const char* kClassName = "VardoWinClass";
  static constexpr std::size_t kPhoneDataSize = 94;

  MainFrame(vardoApp& app, const char* title, HWND client, bool login_at_start);
  ~MainFrame() override;

  static const char* GetClassName() { return kClassName; }
  // The fault-log poll of the timer.
  virtual void PollFaultLog();
  bool LoginAtStart() const { return login_at_start_; }
  const char* GetLastPsn() const { return last_psn_; }
  bool CanClose() override;

  // The fault-log steps.
  bool PhoneChanged(const char* psn);
  bool ReadFaultLogPhoneData(char* data);
  bool CreatePartialEntry(char* data);
  void FaultLogLast();
  int AskCompleteLast();
  int AskManualEntry();
  static void ClearPhoneData(char* data);
  void CmFaultLogEntry();
  void CmFaultLogActivate();
  // Number programming: without the phone (0xE050, F8), with it (0xEE00),
  // its configuration (0xE051). While one runs, a scan hands the module the
  // phone type through SetSwiftarPhoneType; otherwise that does nothing.
  void CmSwiftar();
  void CmSwiftarPhone();
  void CmConfigSwiftar();
  void SetSwiftarPhoneType(const char* type);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void SetupWindow();
  // The entry dialogs of the fault log; each answers whether it was
  // confirmed (and the entry then written).
  virtual bool ServiceEdit(C_FaultLogger& log);
  virtual bool RepairEntry(C_FaultLogger& log);
  // A command whose dialog the station does not have yet.
  void LoadStatusString(UINT id);
  void SetupCommands();
  template <typename D, typename... A>
  int RunDialog(const char* trace, A&&... args);

  vardoApp& app_;
  bool login_at_start_;
  char last_psn_[9] = {};
  char status_[50] = {};

 private:
  void RegisterNumberProgramming();
  void RunSwiftar(UINT status_id, const std::function<void(C_SwiftarModule&)>& call);
  C_SwiftarModule* swiftar_ = nullptr;
};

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

// The program: the switches, one running copy, the application's run, and
// every start-up failure shown in its message box (result -1).
namespace app {

// Whether the switches clear the start flag ("/X" or "/x").
bool StartFlagFromArguments(int argc, char** argv);

// Held by the running copy of the program; a second copy finds it taken.
class InstanceLock {
 public:
  explicit InstanceLock(const std::string& host_path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  // Another process (or another lock of this one) holds it.
  bool TakenByAnother() const { return taken_; }

 private:
  int fd_ = -1;
  bool taken_ = false;
};
// The lock file of the running station (beside the published windows).
std::string InstanceLockPath();

// Runs the program with the lock file of the running copy and a factory for
// its application object.
int RunProgram(int argc, char** argv, const std::string& lock_path,
               const std::function<std::unique_ptr<vardoApp>(bool start_flag)>& make);
int ProgramEntry(int argc, char** argv);

}  // namespace app
