// Module names as the system forms them, and their files on the host.
#include "module_files.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>

namespace plat::mod::detail {

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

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
  else if (equal_nocase(std::string_view(file).substr(dot), ".dll"))
    file.replace(dot, std::string::npos, ".so");
  return file;
}

std::string find_in_dir(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry(e->d_name);
    if (entry == name) {
      found = entry;
      break;
    }
    // Several entries may differ only in case: take the first in name order.
    if (equal_nocase(entry, name) && (found.empty() || entry < found)) found = entry;
  }
  ::closedir(d);
  if (found.empty()) return {};
  return dir + "/" + found;
}

std::string to_dos(std::string_view host_path) {
  std::string s(host_path);
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

}  // namespace plat::mod::detail
