// The frame of a functionality library of the second code base: its
// application object and the entry points the main program binds by name.
//
// A library supplies its texts in a LibraryTexts record and derives its
// application class from C_CoreFnDllApp, creating its own connection and
// fault-log objects in the constructor. Its module start-up hands a new
// application object to start_frame(); its exit calls stop_frame(); its
// export table lists FNCORE_FRAME_EXPORTS. The frame does the rest.
#pragma once

#include <fncore/core.h>

#include <plat/fw.h>

#include <memory>
#include <string>

namespace fncore {

struct LibraryTexts {
  LPCSTR version;     // "3.30"
  LPCSTR family;      // "RPA/B-3/4"
  LPCSTR access;      // "Service"
  LPCSTR file_name;   // "RPAB34.DLL"
  LPCSTR build_date;  // month abbreviation, day and year: "Oct 20 1997"
};

// The WM_COMMAND id posted to the user-interface window when the version
// entry point finds another phone.
inline constexpr UINT kIdPhoneChanged = 40005;

// A decimal product serial number (read up to its first non-digit, as a
// 32-bit number) as eight upper-case hexadecimal digits, most significant
// byte first.
std::string psn_hex(const char* decimal);

}  // namespace fncore

inline namespace fncore_cb2 {

class C_CoreFnDllApp : public plat::fw::LibApp {
 public:
  explicit C_CoreFnDllApp(const fncore::LibraryTexts& texts);
  ~C_CoreFnDllApp() override;

  virtual void* CreateFnHandler(HWND main_frame, HWND fn_window);
  virtual WORD DestroyFnHandler();
  virtual WORD SetUIWindow(void* window_object);
  virtual void ReadFnDllDescription(LPSTR buffer, WORD size);
  virtual void ReadFnDllVersion(LPSTR buffer, WORD size);
  virtual WORD ReadFaultLogData(FAULT_LOG_PHONE_DATA* record);
  virtual WORD ValidateFaultLogData(const FAULT_LOG_PHONE_DATA* record);
  virtual BYTE PhoneChanged(LPCSTR psn_hex_text);
  virtual WORD GetPhoneVersion(LPSTR buffer, WORD size);

  // The profile file "<library directory>\VARDO.INI".
  BOOL InitInstance() override;
  int ExitInstance() override;

  C_COREPCIFNMAIN* connection() const { return m_pFnMain; }
  C_COREPCIFAULTLOG* fault_log() const { return m_pFaultLog; }
  const std::string& profile_file() const { return m_profile; }
  void* ui_window_object() const { return m_pUiWindow; }
  HWND ui_window() const { return m_hUiWindow; }
  std::string description() const;
  const std::string& version() const { return m_version; }

 protected:
  // Owned; created by the family's constructor, deleted here.
  C_COREPCIFNMAIN* m_pFnMain = nullptr;
  C_COREPCIFAULTLOG* m_pFaultLog = nullptr;

 private:
  // The user-interface library's window object and its window's handle,
  // taken when it was handed over.
  void* m_pUiWindow = nullptr;
  HWND m_hUiWindow = nullptr;
  std::string m_version, m_family, m_access, m_build_date;
  std::string m_profile;
};

// The library's application object (null outside start_frame .. stop_frame).
C_CoreFnDllApp* GetFnApp();

}  // inline namespace fncore_cb2

namespace fncore {

// The module's start-up: the core state back to its values at load, the
// application object installed and its InitInstance run.
BOOL start_frame(HINSTANCE self, std::unique_ptr<C_CoreFnDllApp> app);
// The module's exit: ExitInstance, then the application object destroyed.
void stop_frame();

}  // namespace fncore

extern "C" {
void* CREATEFNHANDLER(HWND main_frame, HWND fn_window);
WORD DESTROYFNHANDLER();
WORD SETUIWINDOW(void* window_object);
void READFNDLLDESCRIPTION(LPSTR buffer, WORD size);
void READFNDLLVERSION(LPSTR buffer, WORD size);
WORD READFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record);
WORD VALIDATEFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record);
BYTE PHONECHANGED(LPCSTR psn_hex_text);
WORD GETPHONEVERSION(LPSTR buffer, WORD size);
}

// The rows of a library's export table for the frame's entry points (by
// ordinal and by name; there is no interface-version entry).
#define FNCORE_FRAME_EXPORTS                                                    \
  {3, "CREATEFNHANDLER", reinterpret_cast<void*>(CREATEFNHANDLER)},             \
      {4, "DESTROYFNHANDLER", reinterpret_cast<void*>(DESTROYFNHANDLER)},       \
      {5, "SETUIWINDOW", reinterpret_cast<void*>(SETUIWINDOW)},                 \
      {6, "READFNDLLDESCRIPTION", reinterpret_cast<void*>(READFNDLLDESCRIPTION)}, \
      {7, "READFNDLLVERSION", reinterpret_cast<void*>(READFNDLLVERSION)},       \
      {9, "READFAULTLOGDATA", reinterpret_cast<void*>(READFAULTLOGDATA)},       \
      {10, "VALIDATEFAULTLOGDATA", reinterpret_cast<void*>(VALIDATEFAULTLOGDATA)}, \
      {11, "PHONECHANGED", reinterpret_cast<void*>(PHONECHANGED)},              \
      {12, "GETPHONEVERSION", reinterpret_cast<void*>(GETPHONEVERSION)}
