// The library's application object and the entry points the main program
// binds: each entry point fetches the application object and calls one of
// its operations.
#include "frame/frame.h"

#include "classes/band_bus.h"
#include "classes/callsim.h"
#include <kp31x/main.h>
#include "core/state.h"

#include <plat/module.h>
#include <plat/window.h>

#include <cctype>
#include <cstring>
#include <new>
#include <optional>

using kp31x::core::state;

namespace {

// Sent as the command id of a WM_COMMAND message, so the window that receives it must use the same
// number.
constexpr UINT kIdPhoneChanged = 40005;
constexpr LPCSTR kBuildDate = "Mar  9 1998";

// A bounded copy into a caller's buffer, padding with zero bytes.
void copy_out(LPSTR buffer, BYTE length, const std::string& text) {
  if (!buffer || !length) return;
  std::memset(buffer, 0, length);
  // The zero padding ends the text only when the buffer is longer than the text: the eight
  // characters of "01.75.50" need a length of 9.
  std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), length));
}

// The application object, built when the library starts and gone at its exit.
std::optional<C_31XFnDllApp> g_app;

}  // namespace

inline namespace kp31x_cb1 {

// A null argument becomes an empty text, because a std::string must not be built from a null
// pointer.
C_CoreFnDllApp::C_CoreFnDllApp(LPCSTR version, LPCSTR family, LPCSTR access, LPCSTR file_name)
    : plat::fw::LibApp(file_name ? file_name : ""),
      m_version(version ? version : ""),
      m_family(family ? family : ""),
      m_access(access ? access : "") {}

// The base class owns both objects although the derived constructor creates them. Either may be
// null, which delete accepts.
C_CoreFnDllApp::~C_CoreFnDllApp() {
  delete m_pFnMain;
  delete m_pFaultLog;
}

// The handle is the application object itself, and null means that no connection was opened. The
// two windows are not used.
void* C_CoreFnDllApp::CreateFnHandler(HWND, HWND) {
  if (!m_pFnMain) return nullptr;
  if (!m_pFnMain->OPENCONNECTION()) return nullptr;
  return this;
}

WORD C_CoreFnDllApp::DestroyFnHandler() {
  if (m_pFnMain && m_pFnMain->ISOK()) m_pFnMain->CLOSECONNECTION();
  return 1;
}

WORD C_CoreFnDllApp::SetUIWindow(void* window_object) {
  if (!window_object) return 0;
  // A window object whose window is gone (its library was unloaded) gives
  // way to the next one handed over.
  if (m_pUiWindow && IsWindow(m_hUiWindow)) return 0;
  m_pUiWindow = window_object;
  m_hUiWindow = static_cast<plat::fw::Window*>(window_object)->GetHandle();
  return 0;
}

void C_CoreFnDllApp::ReadFnDllDescription(LPSTR buffer, BYTE length) {
  copy_out(buffer, length,
           m_family + " " + m_access + " Functionality Interface DLL" + "\nVersion " + m_version +
               " (" + kBuildDate + ")");
}

void C_CoreFnDllApp::ReadFnDllVersion(LPSTR buffer, BYTE length) { copy_out(buffer, length, m_version); }

WORD C_CoreFnDllApp::ReadFaultLogData(FAULT_LOG_PHONE_DATA* record) {
  // The cast relies on the derived constructor, which stores a C_31XPCIFAULTLOG in this pointer.
  auto* log = static_cast<C_31XPCIFAULTLOG*>(m_pFaultLog);
  // READFROMPHONE fails only when the phone stops answering. A record with some empty fields still
  // counts as read and gives 0.
  if (!log || !record || !log->READFROMPHONE()) return 1;
  std::memcpy(record, &log->record(), sizeof *record);
  return 0;
}

WORD C_CoreFnDllApp::ValidateFaultLogData(const FAULT_LOG_PHONE_DATA* record) {
  if (!record) return 3;
  for (int i = 0; i < 15; ++i)
    if (!std::isdigit(static_cast<unsigned char>(record->serial_number[i]))) return 3;
  return 0;
}

BYTE C_CoreFnDllApp::PhoneChanged(LPCSTR psn) {
  if (!m_pFnMain || !m_pFnMain->ISSTATUSOK()) return 0;
  // The phone's decimal number is compared in its hexadecimal form, so the caller must pass eight
  // upper-case digits: 305419896 matches "12345678". A null psn counts as empty and thus as
  // changed.
  return kp31x::frame::psn_hex(m_pFnMain->GETPSN()) != (psn ? psn : "") ? 1 : 0;
}

WORD C_CoreFnDllApp::GetPhoneVersion(LPSTR buffer, BYTE length) {
  if (!m_pFnMain) return PCI_GENERAL_ERROR;
  // Cleared first, so that each early return and a failed identification leave the phone marked as
  // not identified.
  m_pFnMain->SETPHONEIDENTIFIED(0);
  if (!state().connection) return PCI_GENERAL_ERROR;
  bool changed = false;
  if (m_pFnMain->IDENTIFYPHONE()) {
    if (length) copy_out(buffer, length, m_pFnMain->GETPHONEVERSION());
    std::string& last = state().last_psn;
    const std::string psn = m_pFnMain->GETPSN();
    // The first phone after loading is no change, as there is nothing to compare it with. Its
    // number is stored for the next call. A call with length 0 also stores the number but posts no
    // message.
    changed = !last.empty() && last != psn;
    if (changed || last.empty()) last = psn;
    m_pFnMain->SETPHONEIDENTIFIED(1);
  }
  // Posted only to a window that still exists.
  if (changed && length && m_pUiWindow && IsWindow(m_hUiWindow))
    PostMessage(m_hUiWindow, WM_COMMAND, kIdPhoneChanged, 0);
  return m_pFnMain->GETSTATUS();
}

WORD C_CoreFnDllApp::DllInterfaceVersion() { return 30; }

BOOL C_CoreFnDllApp::InitInstance() {
  char path[1024] = {};
  // The path is that of the module set with SetInstance, so that call must come first.
  GetModuleFileName(GetInstance(), path, sizeof path);
  std::string dir = path;
  const std::size_t cut = dir.rfind('\\');
  dir = cut == std::string::npos ? std::string() : dir.substr(0, cut);
  // The profile lies beside the library: "C:\APP\KP31X.DLL" gives "C:\APP\VARDO.INI".
  m_profile = dir + "\\VARDO.INI";
  return TRUE;
}

int C_CoreFnDllApp::ExitInstance() { return 0; }

C_31XFnDllApp::C_31XFnDllApp(LPCSTR version, LPCSTR family, LPCSTR access, LPCSTR file_name)
    : C_CoreFnDllApp(version, family, access, file_name) {
  // The nothrow form leaves a null pointer when memory runs out, which is why the operations test
  // these pointers before use.
  m_pFnMain = new (std::nothrow) C_31XPCIFNMAIN;
  m_pFaultLog = new (std::nothrow) C_31XPCIFAULTLOG;
}

WORD C_31XFnDllApp::DllInterfaceVersion() { return 63; }

// Null before module_init and after module_exit, so each entry point needs an answer of its own
// for that case.
C_CoreFnDllApp* GetFnApp() { return g_app ? &*g_app : nullptr; }

}  // inline namespace kp31x_cb1

namespace kp31x::frame {

BOOL module_init(HINSTANCE self) {
  // The shared state and the class-wide values are set before the application object is built, so
  // its objects start from the values at load.
  kp31x::core::reset_state();
  C_31XPCIMAIN::SETFLASHONLY(FALSE);
  C_31XPCIBAND::S_NBAND = 0xFFFF;
  kp31x::classes::call_sim_reset();
  g_app.emplace("01.75.50", "RTA/B-5", "AS", "KP31X.DLL");
  g_app->SetInstance(self);
  return g_app->InitInstance();
}

void module_exit() {
  // A second call, or one without a module_init before it, does nothing.
  if (!g_app) return;
  g_app->ExitInstance();
  g_app.reset();
  // Without this, the first phone after a new start could be taken for a changed one.
  state().last_psn.clear();
}

}  // namespace kp31x::frame

// ---------------------------------------------------------------------------
// Entry points

extern "C" {

void* CREATEFNHANDLER(HWND main_frame, HWND fn_window) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->CreateFnHandler(main_frame, fn_window) : nullptr;
}
WORD DESTROYFNHANDLER() {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->DestroyFnHandler() : 1;
}
WORD SETUIWINDOW(void* window_object) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->SetUIWindow(window_object) : 0;
}
void READFNDLLDESCRIPTION(LPSTR buffer, WORD length) {
  // The length goes on as a single byte, so callers should stay at or below 255.
  if (C_CoreFnDllApp* app = GetFnApp()) app->ReadFnDllDescription(buffer, BYTE(length));
}
void READFNDLLVERSION(LPSTR buffer, WORD length) {
  if (C_CoreFnDllApp* app = GetFnApp()) app->ReadFnDllVersion(buffer, BYTE(length));
}
WORD READFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->ReadFaultLogData(record) : 1;
}
WORD VALIDATEFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->ValidateFaultLogData(record) : 3;
}
BYTE PHONECHANGED(LPCSTR psn) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->PhoneChanged(psn) : 0;
}
WORD GETPHONEVERSION(LPSTR buffer, WORD length) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->GetPhoneVersion(buffer, BYTE(length)) : PCI_GENERAL_ERROR;
}
WORD DLLINTERFACEVERSION() {
  C_CoreFnDllApp* app = GetFnApp();
  // Without an application object the answer is the same 63 that C_31XFnDllApp gives.
  return app ? app->DllInterfaceVersion() : 63;
}

}  // extern "C"
