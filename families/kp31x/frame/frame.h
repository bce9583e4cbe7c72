// The library frame: the busy wait, the fault-log record that crosses to the
// main program, the connection and fault-log objects, the application object
// and the entry points the main program binds by ordinal.
#pragma once

#include "core/core.h"

#include <kp31x/entry.h>

#include <plat/fw.h>

#include <cstddef>
#include <string>

#include <ktx/ktx.h>
#include <phonelib/fault_log_phone_data.h>

// Waits at least `ms` milliseconds on the clock; processes no messages.
void fn_wait_ms(DWORD ms);

namespace kp31x::frame {

// The software-version field of the fault-log record from a version text
// and a model code (at most 11 characters).
std::string software_version_field(const char* version, const char* model);
// A decimal product serial number as eight upper-case hexadecimal digits.
std::string psn_hex(const char* decimal);
// The model code in a version text: five characters from "RP", else from
// "RT", else the whole text.
std::string model_code(const char* version);

// KTX_INIT and KTX_EXIT of the library's own connection record, with their
// results. The exit reaches KTX only for a connection that the init opened:
// after a failed init the record holds an index from before, which may be
// another module's open connection by now. Without one it answers as KTX
// does for a connection that is not open.
WORD ktx_open_own(KTX_CONNECTION& record);
WORD ktx_close_own(const KTX_CONNECTION& record);

}  // namespace kp31x::frame

inline namespace kp31x_cb1 {

class C_31XPCIFNMAIN : public C_COREPCIFNMAIN {
 public:
  BOOL OPENCONNECTION() override;
  BOOL CLOSECONNECTION() override;
  BOOL IDENTIFYPHONE() override;
};

class C_31XPCIFAULTLOG : public C_COREPCIFAULTLOG {
 public:
  C_31XPCIFAULTLOG();
  BOOL READFROMPHONE() override;
  const FAULT_LOG_PHONE_DATA& record() const { return m_record; }

 private:
  FAULT_LOG_PHONE_DATA m_record;
};

class C_CoreFnDllApp : public plat::fw::LibApp {
 public:
  C_CoreFnDllApp(LPCSTR version, LPCSTR family, LPCSTR access, LPCSTR file_name);
  ~C_CoreFnDllApp() override;

  virtual void* CreateFnHandler(HWND main_frame, HWND fn_window);
  virtual WORD DestroyFnHandler();
  virtual WORD SetUIWindow(void* window_object);
  virtual void ReadFnDllDescription(LPSTR buffer, BYTE length);
  virtual void ReadFnDllVersion(LPSTR buffer, BYTE length);
  virtual WORD ReadFaultLogData(FAULT_LOG_PHONE_DATA* record);
  virtual WORD ValidateFaultLogData(const FAULT_LOG_PHONE_DATA* record);
  virtual BYTE PhoneChanged(LPCSTR psn);
  virtual WORD GetPhoneVersion(LPSTR buffer, BYTE length);
  virtual WORD DllInterfaceVersion();

  BOOL InitInstance() override;
  int ExitInstance() override;

  C_COREPCIFNMAIN* connection() const { return m_pFnMain; }
  C_COREPCIFAULTLOG* fault_log() const { return m_pFaultLog; }
  const std::string& profile_file() const { return m_profile; }
  HWND ui_window() const { return m_hUiWindow; }

 protected:
  C_COREPCIFNMAIN* m_pFnMain = nullptr;
  C_COREPCIFAULTLOG* m_pFaultLog = nullptr;
  // The user-interface library's window object, and the handle of its
  // window taken when it was handed over.
  void* m_pUiWindow = nullptr;
  HWND m_hUiWindow = nullptr;
  std::string m_version, m_family, m_access;
  std::string m_profile;
};

class C_31XFnDllApp : public C_CoreFnDllApp {
 public:
  C_31XFnDllApp(LPCSTR version, LPCSTR family, LPCSTR access, LPCSTR file_name);
  WORD DllInterfaceVersion() override;
};

C_CoreFnDllApp* GetFnApp();

}  // inline namespace kp31x_cb1

namespace kp31x::frame {
// The module's start-up and exit.
BOOL module_init(HINSTANCE self);
void module_exit();
}  // namespace kp31x::frame
