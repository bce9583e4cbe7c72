// Where a module name as the system forms it ("KP31X.DLL") is found on the host.
#pragma once

#include <string>
#include <string_view>

#include <plat/module.h>

namespace plat::mod::detail {

inline constexpr int kFileNotFound = kLoadFileNotFound;
inline constexpr int kPathRefused = kLoadPathRefused;
inline constexpr int kNotAModule = kLoadNotAModule;
inline constexpr int kInitRefused = kLoadInitRefused;

// Maps a bare module name to the file name it has on the host: ".DLL" (any
// case) becomes ".so", a name without an extension gets ".so". Returns "" and
// sets *error for a name that must be refused (empty, a directory part, "..").
std::string host_module_name(std::string_view name, int* error);

// The host path of a module file (as host_module_name gives it) in the
// program directory, its name matched without regard to case.
std::string module_path(std::string_view file);

// A host path in the system's own form: '/' becomes '\'.
std::string to_dos(std::string_view host_path);

}  // namespace plat::mod::detail
