// The user-interface library of the test pair: the entry points of a family's
// user-interface library with the answers PAIRTEST.INI gives. It attaches to
// the station's UIWindow, hands its window object to its functionality
// library, and when a phone is present runs the phone initialisation inside
// CREATEUIHANDLER, telling the main frame of its status text (0xE017) and of
// its menu (0xE015) as it goes.
#include "pair_script.h"

#include <app/phone_dll.h>

#include <plat/fw.h>
#include <plat/window.h>

#include <cstring>
#include <string>

namespace {

constexpr UINT kCmUpdateMenu = 0xE015;
constexpr UINT kCmStatusChanged = 0xE017;
constexpr UINT kCmCursorChanged = 0xE018;
constexpr WORD kMenuAtLoad = 2;

pairtest::Script script("UI");

// The library's window object, attached to the host window while a handler
// exists; its table takes the family's commands.
class UiWindow : public plat::fw::Window {
 public:
  UiWindow();
};
UiWindow* window = nullptr;
HWND main_frame = nullptr;
WORD menu_id = kMenuAtLoad;
std::string status;
std::string cursor;

std::string description() {
  return script.GetText("Description", script.Stem() + " User Interface DLL|Version 01.00");
}

void set_status(const std::string& text) {
  status = text;
  SendMessage(main_frame, WM_COMMAND, kCmStatusChanged, 0);
}

// The phone initialisation (command 40005).
void initialise_phone() {
  script.Log("PHONE INIT");
  set_status(script.Get("InitStatus", "Initialising the phone..."));
  menu_id = static_cast<WORD>(script.GetInt("Menu", 5));
  cursor = script.Get("Cursor", "");
  if (!cursor.empty()) SendMessage(main_frame, WM_COMMAND, kCmCursorChanged, 0);
  set_status(description());
  SendMessage(main_frame, WM_COMMAND, kCmUpdateMenu, 0);
}

UiWindow::UiWindow() {
  OnCommand(phonedll::kIdPhoneChanged, [] { initialise_phone(); });
  OnCommandRange(0xB000, 0xCFFF, [](UINT id) {
    char line[32];
    std::snprintf(line, sizeof line, "COMMAND %04X", id);
    script.Log(line);
  });
}

std::string functionality_name() {
  const std::string stem = script.Stem();
  return script.Get("Functionality", stem.size() > 2 ? stem.substr(0, stem.size() - 2) : stem) + ".DLL";
}

void* CREATEUIHANDLER(HWND main, HWND host) {
  script.Log("CREATEUIHANDLER");
  if (!script.GetInt("Create", 1)) return nullptr;
  main_frame = main;
  if (window) {
    window->Detach();
    delete window;
  }
  window = new UiWindow;
  window->Attach(host);
  window->Invalidate();
  window->UpdateNow();
  if (HINSTANCE fn = GetModuleHandle(functionality_name().c_str())) {
    if (auto set_ui = reinterpret_cast<phonedll::SetUiWindow>(GetProcAddress(fn, MAKEINTRESOURCE(5)))) set_ui(window);
  }
  if (script.GetInt("PhonePresent", 1)) SendMessage(host, WM_COMMAND, phonedll::kIdPhoneChanged, 0);
  // Commands the script has the library send to the main frame while it
  // starts (decimal ids separated by commas).
  const std::string more = script.Get("SendOnCreate", "");
  for (std::size_t at = 0; at < more.size();) {
    const std::size_t comma = more.find(',', at);
    const std::string id = more.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!id.empty()) SendMessage(main_frame, WM_COMMAND, static_cast<WPARAM>(std::stoul(id)), 0);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return window;
}

WORD DESTROYUIHANDLER() {
  script.Log("DESTROYUIHANDLER");
  if (window) {
    window->Detach();
    delete window;
    window = nullptr;
  }
  return 0;
}

WORD SETFNWINDOW(void* fn_handle) {
  script.Log(fn_handle ? "SETFNWINDOW" : "SETFNWINDOW null");
  return 0;
}

void READUIDLLDESCRIPTION(LPSTR buffer, WORD length) { pairtest::copy_padded(buffer, length, description()); }
void READUIDLLVERSION(LPSTR buffer, WORD length) { pairtest::copy_padded(buffer, length, "01.00"); }
WORD REQUIREDMENUID() { return menu_id; }

void GETSTATUSMESSAGE(LPSTR buffer, WORD length) {
  const unsigned n = length & 0xFF;
  if (n == 0) return;
  pairtest::copy_padded(buffer, n, status);
  buffer[n - 1] = '\0';
}

// "#<number>" names a system cursor by its id.
LPCSTR GETCURSORSTYLE() {
  if (cursor.size() > 1 && cursor[0] == '#') return MAKEINTRESOURCE(static_cast<WORD>(std::stoul(cursor.substr(1))));
  return cursor.c_str();
}
WORD DLLINTERFACEVERSION() { return static_cast<WORD>(script.GetInt("Interface", 63)); }

const plat::mod::Export kPristine[] = {
    {3, "CREATEUIHANDLER", reinterpret_cast<void*>(CREATEUIHANDLER)},
    {4, "DESTROYUIHANDLER", reinterpret_cast<void*>(DESTROYUIHANDLER)},
    {5, "SETFNWINDOW", reinterpret_cast<void*>(SETFNWINDOW)},
    {6, "READUIDLLDESCRIPTION", reinterpret_cast<void*>(READUIDLLDESCRIPTION)},
    {7, "READUIDLLVERSION", reinterpret_cast<void*>(READUIDLLVERSION)},
    {9, "REQUIREDMENUID", reinterpret_cast<void*>(REQUIREDMENUID)},
    {10, "GETSTATUSMESSAGE", reinterpret_cast<void*>(GETSTATUSMESSAGE)},
    {12, "GETCURSORSTYLE", reinterpret_cast<void*>(GETCURSORSTYLE)},
    {15, "DLLINTERFACEVERSION", reinterpret_cast<void*>(DLLINTERFACEVERSION)},
};
plat::mod::Export kExports[std::size(kPristine)];

BOOL init(HINSTANCE self) {
  script.SetSelf(self);
  window = nullptr;
  main_frame = nullptr;
  menu_id = kMenuAtLoad;
  status.clear();
  cursor.clear();
  pairtest::prepare_exports(kExports, kPristine, script);
  script.Log("LOAD");
  return TRUE;
}

void on_exit() {
  // A library freed without its destroy entry must not leave its handler on
  // the station's window.
  if (window) {
    window->Detach();
    delete window;
    window = nullptr;
  }
  script.Log("FREE");
}

}  // namespace

VARDO_MODULE(kExports, init, on_exit)
