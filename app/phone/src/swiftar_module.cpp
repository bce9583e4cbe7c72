/*
 * Loads the module on construction, looks up its four ordinals in one go and forwards the
 * station's calls to them. Bind has to succeed first; until then the four calls do nothing.
 */
#include <app/swiftar_module.h>

#include <app/trace.h>

#include <plat/module.h>

C_SwiftarModule::C_SwiftarModule() {
  DebugTrace("LoadSwiftarModule\n");
  loader_ = std::make_unique<C_ModuleLoader>(kFileName, nullptr);
  if (!loader_->IsLoaded()) DebugTrace(" FAIL %s", loader_->GetErrorText());
}

C_SwiftarModule::~C_SwiftarModule() = default;

int C_SwiftarModule::Bind() {
  if (bound_) return 1;
  if (!loader_ || !loader_->IsLoaded()) return 0;
  // Addresses are gathered locally and reach procs_ only when all four exist, so a failed Bind
  // leaves no partial state and may be tried again.
  void* found[4] = {};
  for (WORD i = 0; i < 4; ++i) {
    // Slot i holds ordinal 3 + i, so procs_[0] is ordinal 3 and procs_[3] is ordinal 6.
    found[i] = GetProcAddress(loader_->GetModule(), MAKEINTRESOURCE(static_cast<WORD>(3 + i)));
    if (!found[i]) {
      // The rest are skipped.
      DebugTrace("Assertion failed: %s, file %s, line %d", "result == true", "SWIFTIF", 236);
      return 0;
    }
  }
  for (int i = 0; i < 4; ++i) procs_[i] = found[i];
  bound_ = 1;
  DebugTrace("SWIFTAR Functions OK");
  return 1;
}

void C_SwiftarModule::RunWithoutPhone(HWND main_window, LPCSTR language) {
  if (bound_) reinterpret_cast<NoPhoneProc>(procs_[0])(main_window, language);
}

void C_SwiftarModule::SetPhoneType(LPCSTR phone_type) {
  if (bound_) reinterpret_cast<PhoneTypeProc>(procs_[1])(phone_type);
}

void C_SwiftarModule::Configure(HWND main_window, LPCSTR language, HINSTANCE resources) {
  if (bound_) reinterpret_cast<ConfigureProc>(procs_[2])(main_window, language, resources);
}

void C_SwiftarModule::RunWithPhone(HWND main_window, LPCSTR language, HINSTANCE resources,
                                   HINSTANCE functionality) {
  if (bound_) reinterpret_cast<WithPhoneProc>(procs_[3])(main_window, language, resources, functionality);
}
