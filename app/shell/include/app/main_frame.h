// The station's main window: a frame with a status bar whose client is the
// window "UIWindow" that the family's user-interface library draws into.
#pragma once

#include <plat/fw.h>

#include <cstddef>
#include <functional>

class vardoApp;
class C_FaultLogger;
class C_SwiftarModule;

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
  void ShowNotLogged();
  void RegisterNumberProgramming();
  void RunSwiftar(UINT status_id, const std::function<void(C_SwiftarModule&)>& call);
  C_SwiftarModule* swiftar_ = nullptr;
};
