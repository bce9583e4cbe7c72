#include <uicore/entries.h>

#include <cstdint>

namespace {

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

template <typename F>
void* address(F f) {
  return reinterpret_cast<void*>(f);
}

}  // namespace

namespace uicore {

// The entries every library has; the interface-version entry is the last
// row, so a library without it takes the rows before.
#define UICORE_COMMON_EXPORTS                                    \
  {3, "CREATEUIHANDLER", address(CREATEUIHANDLER)},              \
      {4, "DESTROYUIHANDLER", address(DESTROYUIHANDLER)},        \
      {5, "SETFNWINDOW", address(SETFNWINDOW)},                  \
      {6, "READUIDLLDESCRIPTION", address(READUIDLLDESCRIPTION)}, \
      {7, "READUIDLLVERSION", address(READUIDLLVERSION)},        \
      {9, "REQUIREDMENUID", address(REQUIREDMENUID)},            \
      {10, "GETSTATUSMESSAGE", address(GETSTATUSMESSAGE)},       \
      {12, "GETCURSORSTYLE", address(GETCURSORSTYLE)}

const plat::mod::Export kUiExports[kUiExportCount] = {
    UICORE_COMMON_EXPORTS,
    {15, "DLLINTERFACEVERSION", address(DLLINTERFACEVERSION)},
};

const plat::mod::Export kUiExportsWithoutVersion[kUiExportCount - 1] = {UICORE_COMMON_EXPORTS};

#undef UICORE_COMMON_EXPORTS

BOOL start(HINSTANCE instance, C_CoreUiDllApp* (*make)()) {
  C_CoreUiDllApp* app = make();
  app->SetInstance(instance);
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
