/*
 * Forwards each flat entry function to the application object that GetUiApp() returns, and lists
 * these functions in two export tables. start() creates and registers the object and stop() ends
 * and deletes it, so the entries do their work between the two calls. With no object registered
 * they return null, 0, an empty string or, for the interface version, 30, and leave a caller's
 * buffer as it was.
 */
#include <uicore/entries.h>

#include <cstdint>

namespace uicore::entry {

void* CREATEUIHANDLER(HWND main_window, HWND host_window) {
  return GetUiApp() ? GetUiApp()->CreateUIHandler(main_window, host_window) : nullptr;
}
WORD DESTROYUIHANDLER() { return GetUiApp() ? GetUiApp()->DestroyUIHandler() : 0; }
WORD SETFNWINDOW(void* value) {
  return GetUiApp() ? GetUiApp()->SetFnWindow(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(value))) : 0;
}
void READUIDLLDESCRIPTION(LPSTR buffer, WORD length) {
  if (GetUiApp()) GetUiApp()->ReadUIDllDescription(buffer, length);
}
void READUIDLLVERSION(LPSTR buffer, WORD length) {
  if (GetUiApp()) GetUiApp()->ReadUIDllVersion(buffer, length);
}
WORD REQUIREDMENUID() { return GetUiApp() ? GetUiApp()->RequiredMenuId() : 0; }
void GETSTATUSMESSAGE(LPSTR buffer, WORD length) {
  if (GetUiApp()) GetUiApp()->GetStatusMessage(buffer, length);
}
LPCSTR GETCURSORSTYLE() { return GetUiApp() ? GetUiApp()->GetCursorStyle() : ""; }
WORD DLLINTERFACEVERSION() { return GetUiApp() ? GetUiApp()->DllInterfaceVersion() : 30; }

}  // namespace uicore::entry

namespace uicore {

const plat::mod::Export kUiExports[kUiExportCount] = {
    UICORE_UI_EXPORTS(3, 4, 5, 6, 7, 9, 10, 12),
    {15, "DLLINTERFACEVERSION", plat::mod::entry_address(entry::DLLINTERFACEVERSION)},
};

const plat::mod::Export kUiExportsWithoutVersion[kUiExportCount - 1] = {UICORE_UI_EXPORTS(3, 4, 5, 6, 7, 9, 10, 12)};

BOOL start(HINSTANCE instance, C_CoreUiDllApp* (*make)()) {
  C_CoreUiDllApp* app = make();
  app->SetInstance(instance);
  // Registered before InitInstance, so that code run from there, and stop() after a failure, finds
  // the object through GetUiApp().
  set_app(app);
  if (app->InitInstance()) return TRUE;
  stop();
  return FALSE;
}

void stop() {
  C_CoreUiDllApp* app = GetUiApp();
  if (!app) return;
  app->ExitInstance();
  // The objects it deletes may still ask for it while they go.
  delete app;
  set_app(nullptr);
}

}  // namespace uicore
