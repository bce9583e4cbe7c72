// The entry points of a user-interface library and its start-up.
//
// Each entry fetches the application object and calls one of its virtual
// operations. A family library states its module with them:
//
//   BOOL start(HINSTANCE h) { return uicore::start(h, [] { return new C_MyUiDllApp; }); }
//   VARDO_MODULE(uicore::kUiExports, start, uicore::stop)
#pragma once

#include <uicore/app.h>

#include <plat/module.h>

namespace uicore {

// The entry points; a library exports them through its table.
namespace entry {
void* CREATEUIHANDLER(HWND main_window, HWND host_window);
WORD DESTROYUIHANDLER();
WORD SETFNWINDOW(void* value);
void READUIDLLDESCRIPTION(LPSTR buffer, WORD length);
void READUIDLLVERSION(LPSTR buffer, WORD length);
WORD REQUIREDMENUID();
void GETSTATUSMESSAGE(LPSTR buffer, WORD length);
LPCSTR GETCURSORSTYLE();
WORD DLLINTERFACEVERSION();
}  // namespace entry

// The rows of the entries every library has, each by name and by the
// ordinal the library gives it:
//   const plat::mod::Export kExports[] = {UICORE_UI_EXPORTS(3, 4, 5, 6, 7, 9, 10, 12)};
#define UICORE_UI_EXPORTS(create, destroy, set_fn_window, description, version, menu_id, status, cursor)          \
  {create, "CREATEUIHANDLER", ::plat::mod::entry_address(::uicore::entry::CREATEUIHANDLER)},                       \
      {destroy, "DESTROYUIHANDLER", ::plat::mod::entry_address(::uicore::entry::DESTROYUIHANDLER)},                \
      {set_fn_window, "SETFNWINDOW", ::plat::mod::entry_address(::uicore::entry::SETFNWINDOW)},                    \
      {description, "READUIDLLDESCRIPTION", ::plat::mod::entry_address(::uicore::entry::READUIDLLDESCRIPTION)},    \
      {version, "READUIDLLVERSION", ::plat::mod::entry_address(::uicore::entry::READUIDLLVERSION)},                \
      {menu_id, "REQUIREDMENUID", ::plat::mod::entry_address(::uicore::entry::REQUIREDMENUID)},                    \
      {status, "GETSTATUSMESSAGE", ::plat::mod::entry_address(::uicore::entry::GETSTATUSMESSAGE)},                 \
      {cursor, "GETCURSORSTYLE", ::plat::mod::entry_address(::uicore::entry::GETCURSORSTYLE)}

// CREATEUIHANDLER 3, DESTROYUIHANDLER 4, SETFNWINDOW 5, READUIDLLDESCRIPTION 6,
// READUIDLLVERSION 7, REQUIREDMENUID 9, GETSTATUSMESSAGE 10, GETCURSORSTYLE 12,
// DLLINTERFACEVERSION 15 (each also by name).
inline constexpr int kUiExportCount = 9;
extern const plat::mod::Export kUiExports[kUiExportCount];
// The same without DLLINTERFACEVERSION: the main program then takes the
// library as interface version 30.
extern const plat::mod::Export kUiExportsWithoutVersion[kUiExportCount - 1];

// The library's start-up: the application object made by `make`, given its
// module, then its InitInstance. The exit deletes it.
BOOL start(HINSTANCE instance, C_CoreUiDllApp* (*make)());
void stop();

}  // namespace uicore
