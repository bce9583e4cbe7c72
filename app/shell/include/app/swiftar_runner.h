// The number-programming module as the main frame runs it: bound after
// loading, its four entries (without a phone, the phone type of a scan, its
// configuration, with the phone), freed when the command ends. The module
// binding provides it through the application's factory.
#pragma once

#include <plat/types.h>

class SwiftarRunner {
 public:
  virtual ~SwiftarRunner() = default;
  // True when the module is loaded and its entries were found.
  virtual bool Bind() = 0;
  virtual void RunWithoutPhone(HWND main_window, const char* language) = 0;                          // 3
  virtual void SetPhoneType(const char* phone_type) = 0;                                             // 4
  virtual void Configure(HWND main_window, const char* language, HINSTANCE resources) = 0;           // 5
  virtual void RunWithPhone(HWND main_window, const char* language, HINSTANCE resources,
                            HINSTANCE functionality) = 0;                                            // 6
};
