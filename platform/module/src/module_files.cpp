// Module names as the system forms them, and their files on the host.
#include "module_files.h"

#include <plat/path.h>

#include <algorithm>

namespace plat::mod::detail {

std::string host_module_name(std::string_view name, int* error) {
  if (name.empty()) {
    *error = kFileNotFound;
    return {};
  }
  // Only bare names: nothing may lead out of the program directory.
  if (name.find_first_of("\\/:") != std::string_view::npos ||
      name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    *error = kPathRefused;
    return {};
  }
  std::string file(name);
  const auto dot = file.rfind('.');
  if (dot == std::string::npos)
    file += ".so";
  else if (plat::path::same_name(std::string_view(file).substr(dot), ".dll"))
    file.replace(dot, std::string::npos, ".so");
  return file;
}

std::string module_path(std::string_view file) {
  return plat::path::to_host(plat::path::program_dir() + "/" + std::string(file));
}

std::string to_dos(std::string_view host_path) {
  std::string s(host_path);
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

}  // namespace plat::mod::detail
