/*
 * Decides whether text from the settings may become part of a file name, and looks module names up
 * as .so files in the program directory.
 */
#include <app/file_names.h>

#include <plat/path.h>

#include <string>

namespace app {

bool IsLanguageCode(std::string_view code) {
  if (code.size() != 2) return false;
  for (char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool IsPlainNamePart(std::string_view part) {
  if (part.empty()) return false;
  if (part.find_first_of("\\/:") != std::string_view::npos) return false;
  return part.find("..") == std::string_view::npos;
}

bool ModuleFileExists(std::string_view dll_name) {
  std::string stem(dll_name);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos && plat::path::same_name(stem.substr(dot), ".dll")) stem.erase(dot);
  // "KP31X.DLL" has lost its extension by now and is looked up as KP31X.so; the name check comes
  // first, so a name with a path never reaches the disk.
  return IsPlainNamePart(stem) && plat::path::exists(plat::path::program_dir() + "/" + stem + ".so");
}

}  // namespace app
