// One library file of the station loaded by name from the program directory
// (a family library, the resource module, an instrument or number-programming
// module). The owner deletes the loader to free the library.
#pragma once

#include <plat/types.h>

#include <cstdint>

class C_ModuleLoader {
 public:
  // Checks that the file exists and loads it. A command line of 256
  // characters or more is not used (the library loads without one).
  C_ModuleLoader(const char* file_name, const char* command_line);
  ~C_ModuleLoader();
  C_ModuleLoader(const C_ModuleLoader&) = delete;
  C_ModuleLoader& operator=(const C_ModuleLoader&) = delete;

  bool IsLoaded() const { return result_ >= 32; }
  // The loaded module (nullptr when not loaded).
  HINSTANCE GetModule() const { return IsLoaded() ? module_ : nullptr; }
  // The load result: the handle's value when 32 or more, else the error code.
  std::uintptr_t GetResult() const { return result_; }
  // The error class of the result; callers add it to 1101 for their own text.
  int GetErrorCode() const { return ErrorClassOf(result_); }
  const char* GetErrorText() const { return ErrorText(GetErrorCode()); }
  const char* GetFileName() const { return file_name_; }
  const char* GetCommandLine() const { return command_line_; }

  // Results above 21 and the results 4, 7, 9, 17 and 18 give 1; every other
  // result gives itself.
  static int ErrorClassOf(std::uintptr_t result);
  static const char* ErrorText(int error_class);

 private:
  char file_name_[128] = {};
  char command_line_[256] = {};
  std::uintptr_t result_ = 0;
  HINSTANCE module_ = nullptr;
};
