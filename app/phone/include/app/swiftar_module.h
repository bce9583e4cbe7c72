// The number-programming module swiftar.dll, loaded for the length of one
// command and bound by its ordinals 3 to 6.
#pragma once

#include <app/module_loader.h>

#include <plat/types.h>

#include <memory>

class C_SwiftarModule {
 public:
  static constexpr const char* kFileName = "swiftar.dll";

  // The module's entries as the station calls them (results unused).
  using NoPhoneProc = WORD (*)(HWND main_window, LPCSTR language);                        // 3
  using PhoneTypeProc = WORD (*)(LPCSTR phone_type);                                      // 4
  using ConfigureProc = WORD (*)(HWND main_window, LPCSTR language, HINSTANCE resources);  // 5
  using WithPhoneProc = WORD (*)(HWND main_window, LPCSTR language, HINSTANCE resources,
                                 HINSTANCE functionality);                                // 6

  // Loads the module.
  C_SwiftarModule();
  ~C_SwiftarModule();
  C_SwiftarModule(const C_SwiftarModule&) = delete;
  C_SwiftarModule& operator=(const C_SwiftarModule&) = delete;

  // 1 when bound (also when bound before); 0 when the module is not loaded or
  // an ordinal is missing.
  int Bind();
  bool IsBound() const { return bound_ != 0; }
  HINSTANCE GetModule() const { return loader_ ? loader_->GetModule() : nullptr; }

  // Each calls its entry when bound and does nothing otherwise.
  void RunWithoutPhone(HWND main_window, LPCSTR language);
  void SetPhoneType(LPCSTR phone_type);
  void Configure(HWND main_window, LPCSTR language, HINSTANCE resources);
  void RunWithPhone(HWND main_window, LPCSTR language, HINSTANCE resources, HINSTANCE functionality);

 private:
  void* procs_[4] = {};
  WORD bound_ = 0;
  std::unique_ptr<C_ModuleLoader> loader_;
};
