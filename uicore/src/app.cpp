#include <uicore/app.h>

#include <uicore/ids.h>
#include <uicore/ini_file.h>
#include <uicore/window.h>

#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/resource.h>
#include <plat/window.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

C_CoreUiDllApp* the_app = nullptr;

constexpr int kPrioritySlots = 10;
constexpr WORD kComPorts = 4;
// Each port's own IRQ and base, as texts, for a library's own port reading.
constexpr const char* kIrqDefaults[kComPorts] = {"4", "3", "4", "3"};
constexpr const char* kBaseDefaults[kComPorts] = {"03F8", "02F8", "03E8", "02E8"};
// The main frame, when the main program gives no handle.
constexpr const char* kFrameClass = "VardoWinClass";
constexpr const char* kFrameTitle = "Vardo For Windows";

// Help context of a prompt: F1 in the box opens help on its id.
constexpr DWORD kPromptContextBase = 0x30000;

// The number that starts at the first decimal digit from `*pos`; `*pos`
// moves past it and past the comma after it. A number above 65535, which no
// slot can hold, gives kNoNumber (a port or unit then takes its low byte).
constexpr std::uint32_t kNoNumber = 0xFFFFFFFF;
std::uint32_t number_from(const std::string& text, std::size_t* pos) {
  std::size_t i = *pos;
  while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  std::uint32_t value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (value != kNoNumber) value = value * 10u + std::uint32_t(text[i] - '0');
    if (value > 0xFFFF) value = kNoNumber;
    ++i;
  }
  const std::size_t comma = text.find(',', i);
  *pos = comma == std::string::npos ? text.size() : comma + 1;
  return value;
}

// The IRQ and base address of COM1 to COM4 from SYSTEM.INI by the rule the
// machine and the station read them with: each port's own when a key is
// missing or its value unusable (which is said once), no base (0) for a
// port given a lower port's addresses, and IRQ 0 for a port without one.
void com_port_settings(int port, WORD* irq, WORD* base) {
  const plat::pc::ComSettings s = plat::pc::com_settings(port);
  *irq = static_cast<WORD>(s.irq < 0 ? 0 : s.irq);
  *base = s.base;
}

// A QDRS file name: one without a directory lives in the module directory.
std::string in_module_dir(const std::string& dir, const std::string& name) {
  return name.find('\\') == std::string::npos ? dir + "\\" + name : name;
}

}  // namespace

C_CoreUiDllApp* GetUiApp() { return the_app; }
C_CoreUiDllWin* GetUiWnd() { return the_app ? the_app->MainWindow() : nullptr; }

namespace uicore {

void set_app(C_CoreUiDllApp* app) { the_app = app; }

void copy_out(LPSTR buffer, WORD length, const std::string& text) {
  // Only the low byte of the length counts.
  const std::size_t size = length & 0xFF;
  if (!buffer || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace uicore

C_CoreUiDllApp::C_CoreUiDllApp(LPCSTR version, LPCSTR model, LPCSTR access, LPCSTR application_name,
                               uicore::UiPolicy policy)
    : plat::fw::LibApp(application_name ? application_name : ""),
      m_policy(policy),
      m_appName(application_name ? application_name : ""),
      m_version(version ? version : ""),
      m_model(model ? model : ""),
      m_access(access ? access : ""),
      m_menuId(uicore::kMenuNoPhone) {
  // Courier New, 15 pixels high, weight 400. The face is a fixed-pitch one;
  // the fixed-pitch bit makes the host's stand-in for a face it lacks one too.
  m_font.handle = CreateFont(m_font.height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x21, m_font.face);
}

C_CoreUiDllApp::~C_CoreUiDllApp() {
  DeleteObjects();
  if (m_font.handle) DeleteObject(m_font.handle);
}

void C_CoreUiDllApp::DeleteObjects() {
  // The window first: its objects are control objects of the main object's library.
  delete m_pMainWnd;
  m_pMainWnd = nullptr;
  m_pFnMain.reset();
}

BOOL C_CoreUiDllApp::InitInstance() {
  // The station keeps its settings in one directory (which, installed, is
  // also the program's): the library's files are the main program's.
  m_moduleDir = plat::path::station_dir();
  m_lwsPath = m_moduleDir + "\\VARDO.LWS";
  m_ktxIniPath = m_moduleDir + "\\KTX.INI";
  m_profile = m_moduleDir + "\\VARDO.INI";

  C_COREINIFILE vardo(m_profile.c_str());
  m_psnFile = in_module_dir(m_moduleDir, vardo.GETPROFILESTRING("QDRS", "PSN_FILE", "PSN_PASS.INI"));
  m_actRepairFile =
      in_module_dir(m_moduleDir, vardo.GETPROFILESTRING("QDRS", "ActRepairFile", "PSN_REPA.INI"));
  ReadBusSettings();
  return TRUE;
}

void C_CoreUiDllApp::ReadBusSettings() {
  if (!m_policy.ktx_priority) {
    if (m_policy.phone_bus_port) ReadPhoneBusPort();
    return;
  }
  ReadPrioritySettings();
  ReadPortSettings();
}

void C_CoreUiDllApp::ReadPrioritySettings() {
  if (!m_pFnMain) return;
  C_COREINIFILE ktx(m_ktxIniPath.c_str());
  for (int i = 0; i < kPrioritySlots; ++i) {
    const std::string key = std::to_string(i);
    const std::string value = ktx.GETPROFILESTRING("Priority", key.c_str(), "");
    if (value.empty()) {
      // Without a first slot nothing is set, ProductFound included.
      if (i == 0) return;
      break;
    }
    std::size_t pos = 0;
    const std::uint32_t connection = number_from(value, &pos);
    const std::uint32_t port_number = number_from(value, &pos);
    const std::uint32_t bus_number = number_from(value, &pos);
    if (connection == kNoNumber || port_number == kNoNumber || bus_number == kNoNumber) continue;
    // Port and unit are bytes: their low byte counts.
    const BYTE port = static_cast<BYTE>(port_number);
    const BYTE bus = static_cast<BYTE>(bus_number);
    if (connection == 0 || port == 0 || bus == 0) continue;
    const WORD slot = static_cast<WORD>(i);
    m_pFnMain->SetConnection(slot, static_cast<WORD>(connection));
    m_pFnMain->SetPort(static_cast<WORD>(port), 0, 0, slot);
    m_pFnMain->SetBoxBus(slot, static_cast<WORD>(bus));
  }
  m_pFnMain->SetProductFound(static_cast<WORD>(ktx.GETPROFILEINT("Priority", "ProductFound", 0)));
}

void C_CoreUiDllApp::ReadPortSettings() {
  if (!m_pFnMain) return;
  // The port each slot got from the priorities is kept beside the slot.
  C_COREINIFILE ktx(m_ktxIniPath.c_str());
  for (WORD i = 0; i < kPrioritySlots && m_pFnMain->GetConnection(i) != 0; ++i) {
    const std::string value = ktx.GETPROFILESTRING("Priority", std::to_string(i).c_str(), "");
    std::size_t pos = 0;
    number_from(value, &pos);
    const BYTE port = static_cast<BYTE>(number_from(value, &pos));
    // A port outside COM1 to COM4 keeps the 0 and 0 the priorities gave it.
    if (port < 1 || port > kComPorts) continue;
    WORD irq = 0, base = 0;
    com_port_settings(port, &irq, &base);
    m_pFnMain->SetPort(port, irq, base, i);
  }
}

void C_CoreUiDllApp::ReadPhoneBusPort() {
  if (!m_pFnMain) return;
  const int port = C_COREINIFILE(m_profile.c_str()).GETPROFILEINT("Z2BUS", "Port", 1);
  // A port outside COM1 to COM4 has no IRQ or base to read: 0 and 0 go
  // with it, and the main object keeps its own defaults.
  WORD irq = 0, base = 0;
  if (port >= 1 && port <= kComPorts) com_port_settings(port, &irq, &base);
  m_pFnMain->SetPort(static_cast<WORD>(port), irq, base, 0);
}

void C_CoreUiDllApp::ReadComPort(int port, WORD* irq, WORD* base, std::size_t longest) {
  *irq = 0;
  *base = 0;
  if (port < 1 || port > kComPorts) return;
  C_COREINIFILE system("SYSTEM.INI");
  const std::string n = std::to_string(port);
  const std::string irq_text =
      system.GETPROFILESTRING("386Enh", ("COM" + n + "Irq").c_str(), kIrqDefaults[port - 1]).substr(0, longest);
  const std::string base_text =
      system.GETPROFILESTRING("386Enh", ("COM" + n + "Base").c_str(), kBaseDefaults[port - 1]).substr(0, longest);
  *irq = static_cast<WORD>(std::atoi(irq_text.c_str()));
  *base = ParseHex("0x" + base_text);
}

WORD C_CoreUiDllApp::ParseHex(const std::string& text) {
  if (text.size() < 3 || text.size() > 6 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
  WORD value = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
    value = static_cast<WORD>((value << 4) | digit);
  }
  return value;
}

void* C_CoreUiDllApp::CreateUIHandler(HWND main_window, HWND host_window) {
  m_hHost = host_window;
  m_hMainFrame = main_window ? main_window : FindWindow(kFrameClass, kFrameTitle);
  if (!m_pMainWnd) return nullptr;
  m_pMainWnd->Attach(host_window);
  InvalidateRect(host_window, nullptr, TRUE);
  UpdateWindow(host_window);
  m_pMainWnd->SetBackPointer(&m_pMainWnd);
  HandWindowToFn(m_pMainWnd);
  if (m_pFnMain && m_pFnMain->PhoneIdentified()) {
    SendMessage(m_pMainWnd->GetHandle(), WM_COMMAND, uicore::kIdPhoneChanged, 0);
  }
  return m_pMainWnd;
}

void C_CoreUiDllApp::HandWindowToFn(C_CoreUiDllWin*) {}

WORD C_CoreUiDllApp::DestroyUIHandler() {
  if (m_pMainWnd) {
    m_pMainWnd->CloseInfoWindows();
    m_pMainWnd->Detach();
  }
  return 0;
}

WORD C_CoreUiDllApp::SetFnWindow(DWORD) { return 0; }

std::string C_CoreUiDllApp::ReadUIDllDescription(LPSTR buffer, WORD length) {
  const std::string designator = m_pFnMain ? m_pFnMain->Designator() : "";
  const std::string text = designator + " " + m_access + " User Interface DLL\nVersion " + m_version + " (" +
                           m_policy.build_date + ")";
  uicore::copy_out(buffer, length, text);
  return text;
}

std::string C_CoreUiDllApp::ReadUIDllVersion(LPSTR buffer, WORD length) {
  uicore::copy_out(buffer, length, m_version);
  return m_version;
}

WORD C_CoreUiDllApp::RequiredMenuId() { return m_menuId; }

std::string C_CoreUiDllApp::GetStatusMessage(LPSTR buffer, WORD length) {
  uicore::copy_out(buffer, length, m_status);
  return m_status;
}

LPCSTR C_CoreUiDllApp::GetCursorStyle() { return ""; }

int C_CoreUiDllApp::ShowMessageBox(LPCSTR text, LPCSTR caption, UINT style, UINT help_id) {
  HWND owner = GetActiveWindow();
  // The modeless windows wait while the box is up.
  std::vector<HWND> disabled;
  if (m_pMainWnd) {
    for (HWND w : m_pMainWnd->InfoWindows()) {
      if (w && w != owner && IsWindowEnabled(w)) {
        EnableWindow(w, FALSE);
        disabled.push_back(w);
      }
    }
  }
  const DWORD saved_context = m_promptContext;
  if (help_id != 0) m_promptContext = kPromptContextBase + help_id;
  if ((style & MB_ICONMASK) == 0) {
    switch (style & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL: style |= MB_ICONEXCLAMATION; break;
      case MB_YESNOCANCEL:
      case MB_YESNO: style |= MB_ICONQUESTION; break;
      default: break;
    }
  }
  const int result = MessageBox(owner, text, caption, style);
  m_promptContext = saved_context;
  for (HWND w : disabled) EnableWindow(w, TRUE);
  return result;
}

void C_CoreUiDllApp::SetStatusMessage(const std::string& title, const std::string& text) {
  if (!title.empty()) {
    m_status = title + "; " + text;
    if (!m_busy) m_savedCursor = SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT)));
    m_busy = 1;
  } else {
    if (m_busy) SetCursor(m_savedCursor ? m_savedCursor : LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
    m_busy = 0;
    m_status = !text.empty() ? text : ReadUIDllDescription(nullptr, 0);
  }
  if (m_pMainWnd && m_hMainFrame) SendMessage(m_hMainFrame, WM_COMMAND, uicore::kCmStatusChanged, 0);
}

WORD C_CoreUiDllApp::IsBusy() { return m_busy; }
void C_CoreUiDllApp::SetBusy(WORD flag) { m_busy = flag; }
void C_CoreUiDllApp::SetRequiredMenuId(WORD id) { m_menuId = id; }

std::string C_CoreUiDllApp::LoadText(UINT id, bool* found) const {
  char text[1024] = {};
  const int n = LoadString(GetInstance(), id, text, sizeof text);
  if (found) *found = n > 0;
  return text;
}

std::string C_CoreUiDllApp::GetErrorText(UINT id) {
  bool found = false;
  std::string text = LoadText(id, &found);
  return found ? text : "Unknown error";
}

WORD C_CoreUiDllApp::DllInterfaceVersion() { return 30; }

std::string C_CoreUiDllApp::ComposePrompt(UINT prompt_id, UINT explanation_id) const {
  std::string message;
  if (prompt_id != 0) {
    bool found = false;
    message = LoadText(prompt_id, &found);
    if (!found) message = "Prompt not found in .RC";
  }
  if (explanation_id == 0) return message;
  bool found = false;
  std::string explanation = LoadText(explanation_id, &found);
  if (!found) explanation = "Explanation not found.";
  message += "\r\n\r\nReason:\r\n" + explanation;
  const std::string actions = LoadText(explanation_id + uicore::kRecommendedActionsOffset, &found);
  if (found) message += "\r\n\r\nRecommended actions:\r\n" + actions;
  message += "\r\n\r\n(F1 for more help)";
  return message;
}

int C_CoreUiDllApp::ShowPrompt(UINT prompt_id, const std::string& caption, UINT explanation_id, UINT style) {
  const UINT help_id = explanation_id != 0 ? explanation_id : prompt_id;
  const std::string message = ComposePrompt(prompt_id, explanation_id);
  const std::string title = caption.empty() ? m_appName : caption;
  if (style == MB_YESNO) style |= MB_ICONQUESTION;
  else if (style & MB_ICONSTOP) style = MB_ICONSTOP;
  else style |= MB_ICONEXCLAMATION;
  return ShowMessageBox(message.c_str(), title.c_str(), style, help_id);
}

BOOL C_CoreUiDllApp::PromptOkCancel(UINT prompt_id, const std::string& caption, BOOL with_cancel) {
  return ShowPrompt(prompt_id, caption, 0, with_cancel ? MB_OKCANCEL : MB_OK) == IDOK;
}

BOOL C_CoreUiDllApp::PromptYesNo(UINT prompt_id, const std::string& caption) {
  return ShowPrompt(prompt_id, caption, 0, MB_YESNO) == IDYES;
}

int C_CoreUiDllApp::PromptError(UINT prompt_id, const std::string& caption, UINT explanation_id) {
  ShowPrompt(prompt_id, caption, explanation_id, MB_ICONSTOP);
  return 0;
}

BOOL C_CoreUiDllApp::RestoreWindowPlacement(HWND window, const std::string& title) {
  C_COREINIFILE lws(m_lwsPath.c_str());
  const std::string value = lws.GETPROFILESTRING("WindowSettings", title.c_str(), "");
  if (value.empty()) return FALSE;
  const std::size_t comma = value.find(',');
  int x = std::atoi(value.c_str());
  int y = comma == std::string::npos ? 0 : std::atoi(value.c_str() + comma + 1);
  // The stored value stays as it is; what is shown keeps the title bar on
  // the screen, so a position stored on a larger screen can still be reached.
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  constexpr int kGrip = 40;  // of the title bar that stays visible
  if (screen_w > 0 && screen_h > 0) {
    x = std::clamp(x, kGrip - width, std::max(0, screen_w - kGrip));
    y = std::clamp(y, 0, std::max(0, screen_h - kGrip));
  }
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return TRUE;
}

void C_CoreUiDllApp::SaveWindowPlacement(HWND window, const std::string& title) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  char value[32];
  std::snprintf(value, sizeof value, "%d,%d", static_cast<int>(placement.rcNormalPosition.left),
                static_cast<int>(placement.rcNormalPosition.top));
  C_COREINIFILE(m_lwsPath.c_str()).SETPROFILESTRING("WindowSettings", title.c_str(), value);
}
