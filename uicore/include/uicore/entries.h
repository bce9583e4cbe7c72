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
