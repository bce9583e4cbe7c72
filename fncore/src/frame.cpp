// The application object and the entry points: each entry point fetches the
// application object and calls one of its operations.
#include <fncore/frame.h>
#include <fncore/state.h>

#include <plat/module.h>
#include <plat/window.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

using fncore::core_state;

namespace fncore {

// Reads leading decimal digits and stops at the first other character; null or empty text counts
// as 0 and gives "00000000". The sum is 32 bits wide and wraps above 4294967295. Example: "123456"
// is 0x0001E240, so the result is "0001E240", in capitals and padded to eight digits.
std::string psn_hex(const char* decimal) {
  std::uint32_t n = 0;
  for (const char* p = decimal; p && std::isdigit(static_cast<unsigned char>(*p)); ++p)
    n = n * 10 + std::uint32_t(*p - '0');
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", unsigned(n >> 24), unsigned((n >> 16) & 0xFF),
                unsigned((n >> 8) & 0xFF), unsigned(n & 0xFF));
  return text;
}

namespace {
// Sole owner of the application object. It is empty before start_frame and after stop_frame, and
// the entry points then return their fallback values.
std::unique_ptr<C_CoreFnDllApp> g_app;
}

// The caller has built app already, so the reset also discards what its constructors wrote to the
// shared state. The instance must be set before InitInstance, which derives the profile path from
// it. A null app gives FALSE.
BOOL start_frame(HINSTANCE self, std::unique_ptr<C_CoreFnDllApp> app) {
  reset_core_state();
  g_app = std::move(app);
  if (!g_app) return FALSE;
  g_app->SetInstance(self);
  return g_app->InitInstance();
}

// The application is destroyed before the state is reset, so its objects still find their values
// while they are torn down. A second call finds no application and does nothing.
void stop_frame() {
  if (!g_app) return;
  g_app->ExitInstance();
  g_app.reset();
  reset_core_state();
}

}  // namespace fncore

inline namespace fncore_cb2 {

C_CoreFnDllApp* GetFnApp() { return fncore::g_app.get(); }

// Each null text becomes an empty string, because a std::string must not be built from a null
// pointer.
C_CoreFnDllApp::C_CoreFnDllApp(const fncore::LibraryTexts& t)
    : plat::fw::LibApp(t.file_name ? t.file_name : ""),
      m_version(t.version ? t.version : ""),
      m_family(t.family ? t.family : ""),
      m_access(t.access ? t.access : ""),
      m_build_date(t.build_date ? t.build_date : "") {}

// The application owns both objects, so a derived class must allocate them with new and not delete
// them itself. Either may be null.
C_CoreFnDllApp::~C_CoreFnDllApp() {
  delete m_pFnMain;
  m_pFnMain = nullptr;
  delete m_pFaultLog;
  m_pFaultLog = nullptr;
}

// Success is reported by returning the application object itself, which stays owned by the frame;
// the caller must not delete it. The two window arguments are not used.
void* C_CoreFnDllApp::CreateFnHandler(HWND, HWND) {
  if (!m_pFnMain || !m_pFaultLog) return nullptr;
  // False only when the phone main object does not exist yet; a phone that
  // does not answer still loads the library (the connection-open flag tells).
  if (!m_pFnMain->OPENCONNECTION()) return nullptr;
  return this;
}

// Closes the connection if the shared flag says it is open; the result is 1 either way.
WORD C_CoreFnDllApp::DestroyFnHandler() {
  if (m_pFnMain && core_state().connection_open == 1) m_pFnMain->CLOSECONNECTION();
  return 1;
}

// The pointer arrives untyped and is cast to plat::fw::Window, so it must have been made from
// exactly that type. The result is 0 whether or not the window was taken.
WORD C_CoreFnDllApp::SetUIWindow(void* window_object) {
  if (!window_object) return 0;
  // The first window object stays, unless its window is gone (its library
  // was unloaded): then the next one handed over takes its place.
  if (m_pUiWindow && IsWindow(m_hUiWindow)) return 0;
  // The handle is kept beside the pointer so that IsWindow can test it later without touching an
  // object that may be gone.
  m_pUiWindow = window_object;
  m_hUiWindow = static_cast<plat::fw::Window*>(window_object)->GetHandle();
  return 0;
}

std::string C_CoreFnDllApp::description() const {
  return m_family + " " + m_access + " Functionality Interface DLL" + "\nVersion " + m_version + " (" +
         m_build_date + ")";
}

void C_CoreFnDllApp::ReadFnDllDescription(LPSTR buffer, WORD size) {
  fncore::copy_out(buffer, size, description().c_str());
}

void C_CoreFnDllApp::ReadFnDllVersion(LPSTR buffer, WORD size) {
  fncore::copy_out(buffer, size, m_version.c_str());
}

// The record is written after a successful read and otherwise left untouched, with 1 as the
// result.
WORD C_CoreFnDllApp::ReadFaultLogData(FAULT_LOG_PHONE_DATA* record) {
  if (!m_pFaultLog || !record || !m_pFaultLog->READFROMPHONE()) return 1;
  std::memcpy(record, &m_pFaultLog->record(), sizeof *record);
  return 0;
}

// Checks exactly the first 15 characters. A shorter serial number fails at its terminating zero,
// and characters after the fifteenth are ignored.
WORD C_CoreFnDllApp::ValidateFaultLogData(const FAULT_LOG_PHONE_DATA* record) {
  if (!record) return 3;
  for (int i = 0; i < 15; ++i)
    if (!std::isdigit(static_cast<unsigned char>(record->serial_number[i]))) return 3;
  return 0;
}

// A phone object whose status is not OK reports 0, the same as an unchanged phone. The comparison
// is exact, so lower-case hex counts as a change, and so does null, because psn_hex never returns
// empty text.
BYTE C_CoreFnDllApp::PhoneChanged(LPCSTR psn_hex_text) {
  if (!m_pFnMain || !m_pFnMain->ISSTATUSOK()) return 0;
  return fncore::psn_hex(m_pFnMain->GETPSN()) != (psn_hex_text ? psn_hex_text : "") ? 1 : 0;
}

WORD C_CoreFnDllApp::GetPhoneVersion(LPSTR buffer, WORD size) {
  if (!m_pFnMain) return fncore::pci::kGeneral;
  // Cleared before anything can fail, so that each error return below leaves the phone
  // unidentified.
  m_pFnMain->SETPHONEIDENTIFIED(0);
  if (core_state().connection_open == 0) return fncore::pci::kGeneral;
  if (!m_pFnMain->IDENTIFYPHONE()) return m_pFnMain->GETSTATUS();
  if (size) fncore::copy_out(buffer, size, m_pFnMain->GETPHONEVERSION());
  std::string& last = core_state().last_psn;
  const std::string psn = m_pFnMain->GETPSN();
  // Must be worked out before last is overwritten. With last empty, "1111" is just stored; a
  // following "2222" counts as a change. An empty psn after "2222" also counts, and empties last,
  // so the next phone is again treated as the first.
  const bool changed = !last.empty() && last != psn;
  if (changed || last.empty()) last = psn;
  m_pFnMain->SETPHONEIDENTIFIED(1);
  // Posted, not sent, and only to a window that still exists.
  if (changed && size && m_pUiWindow && IsWindow(m_hUiWindow))
    PostMessage(m_hUiWindow, WM_COMMAND, fncore::kIdPhoneChanged, 0);
  return m_pFnMain->GETSTATUS();
}

BOOL C_CoreFnDllApp::InitInstance() {
  char path[1024] = {};
  GetModuleFileName(GetInstance(), path, sizeof path);
  std::string dir = path;
  // Cuts at the last backslash: "C:\APP\TEST.DLL" gives "C:\APP\VARDO.INI". A path without one
  // gives "\VARDO.INI".
  const std::size_t cut = dir.rfind('\\');
  dir = cut == std::string::npos ? std::string() : dir.substr(0, cut);
  m_profile = dir + "\\VARDO.INI";
  return TRUE;
}

int C_CoreFnDllApp::ExitInstance() { return 0; }

}  // inline namespace fncore_cb2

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
void READFNDLLDESCRIPTION(LPSTR buffer, WORD size) {
  if (C_CoreFnDllApp* app = GetFnApp()) app->ReadFnDllDescription(buffer, size);
}
void READFNDLLVERSION(LPSTR buffer, WORD size) {
  if (C_CoreFnDllApp* app = GetFnApp()) app->ReadFnDllVersion(buffer, size);
}
WORD READFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->ReadFaultLogData(record) : 1;
}
// Without an application the answer is 3, the same as for an invalid record, so callers cannot
// tell the two apart.
WORD VALIDATEFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->ValidateFaultLogData(record) : 3;
}
BYTE PHONECHANGED(LPCSTR psn_hex_text) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->PhoneChanged(psn_hex_text) : 0;
}
WORD GETPHONEVERSION(LPSTR buffer, WORD size) {
  C_CoreFnDllApp* app = GetFnApp();
  return app ? app->GetPhoneVersion(buffer, size) : fncore::pci::kGeneral;
}

}  // extern "C"
