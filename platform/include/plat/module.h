// Modules: the program and its shared objects, with their export tables.
//
// Each module of the system exports vardo_module_info(), which describes it:
// its entries {ordinal, name, address}, its start-up and exit, and its
// built-in resources. Modules are looked up only in the program directory; a
// DOS-form name ("KP31X.DLL") maps to "<dir>/KP31X.so" without regard to case.
#pragma once

#include <plat/types.h>

#include <string>

namespace plat::res {
struct Table;
}

namespace plat::mod {

struct Export {
  WORD ordinal;      // 0: exported by name only
  const char* name;  // nullptr: exported by ordinal only
  void* address;
};

// An entry's address as an Export row holds it, whatever the entry's type:
//   {3, "KTX_INIT", entry_address(KTX_INIT)}
template <class F>
void* entry_address(F* fn) {
  return reinterpret_cast<void*>(fn);
}

struct ModuleInfo {
  DWORD magic;  // kModuleMagic
  const Export* exports;
  WORD export_count;
  // Start-up, run once when the module is loaded (the library entry and, in
  // framework libraries, the application's start). FALSE refuses the load.
  BOOL (*init)(HINSTANCE self);
  // Exit, run once before the module is unloaded.
  void (*exit)();
  const plat::res::Table* resources;  // nullptr: none
};

inline constexpr DWORD kModuleMagic = 0x4D564456;  // "VDVM"

// The main program registers its own description (its resources, its exit) at start.
HINSTANCE register_program(const ModuleInfo* info);
HINSTANCE program_instance();
// The description of a loaded module (nullptr: the program); nullptr for an
// unknown handle or a program that registered none.
const ModuleInfo* info_of(HINSTANCE module);

// The host path of the file LoadLibrary(name) would open, or "" when there is
// no such module file or the name is refused (for existence checks).
std::string find_module_file(LPCSTR name);

// At program end: frees every module still loaded, newest first, running each
// exit once, then runs the program's own exit.
void unload_all();

// Load results below 32 (the host's codes).
inline constexpr int kLoadFileNotFound = 2;  // no such module in the program directory
inline constexpr int kLoadPathRefused = 3;   // the name holds '\', '/', ':' or ".."
inline constexpr int kLoadNotAModule = 11;   // the file is not one of our modules
inline constexpr int kLoadInitRefused = 20;  // its start-up returned FALSE

}  // namespace plat::mod

// Built by the resource compiler into a module that has a resource script.
extern "C" __attribute__((weak, visibility("hidden"))) const plat::res::Table vardo_resource_table;

// Defines the module's description. Use once per module, in namespace scope:
//   VARDO_MODULE(kExports, init_fn, exit_fn)
// where kExports is an array of plat::mod::Export (or VARDO_NO_EXPORTS).
#define VARDO_MODULE(exports_array, init_fn, exit_fn)                                      \
  extern "C" VARDO_EXPORT const ::plat::mod::ModuleInfo* vardo_module_info() {             \
    static const ::plat::mod::ModuleInfo info{                                             \
        ::plat::mod::kModuleMagic, exports_array,                                          \
        static_cast<WORD>(sizeof(exports_array) / sizeof(::plat::mod::Export)), init_fn,   \
        exit_fn, &vardo_resource_table};                                                   \
    return &info;                                                                          \
  }

#define VARDO_MODULE_NO_EXPORTS(init_fn, exit_fn)                                           \
  extern "C" VARDO_EXPORT const ::plat::mod::ModuleInfo* vardo_module_info() {             \
    static const ::plat::mod::ModuleInfo info{::plat::mod::kModuleMagic, nullptr, 0,       \
                                              init_fn, exit_fn, &vardo_resource_table};    \
    return &info;                                                                          \
  }

// The host's module functions, under their usual names.
//
// LoadLibrary takes a bare module name ("KP31X.DLL", "frmresEN.dll", "KTX"):
// ".DLL" in any case, or no extension, means ".so"; the file is looked up in
// the program directory only, without regard to case. Result: a handle, or an
// error code below 32 (plat::mod::kLoad...). Loading a loaded module returns
// the same handle and counts a reference; the module's start-up runs at the
// first load, its exit at the last FreeLibrary.
HINSTANCE LoadLibrary(LPCSTR name);
void FreeLibrary(HINSTANCE module);
// name: an entry name (compared without regard to case), or an ordinal given
// as MAKEINTRESOURCE(n).
void* GetProcAddress(HINSTANCE module, LPCSTR name);
// A loaded module by name (mapped as for LoadLibrary); nullptr: the program.
HINSTANCE GetModuleHandle(LPCSTR name);
// The module's file in the system's form: its host path with '\' separators
// ("\home\op\vardo\bin\KTX.so"); nullptr means the program. At most size-1
// characters and a terminator; returns the number copied (0: unknown handle).
int GetModuleFileName(HINSTANCE module, LPSTR out, int size);

inline LPCSTR MAKEINTRESOURCE(WORD n) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(n)); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
// A handle below 32 is an error code.
inline bool IsLoadError(HINSTANCE h) { return reinterpret_cast<std::uintptr_t>(h) < 32; }
