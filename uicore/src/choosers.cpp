/*
 * Runs the system's open and save dialogs, stores the chosen path, and tests that a named file can
 * be opened. A Chooser supplies the filter, flags and default name; the caller's string changes
 * only on success. One variant also writes the path to an ini key.
 */
#include <uicore/choosers.h>

#include <uicore/ini_file.h>

#include <plat/path.h>
#include <plat/window.h>

#include <cstdio>
#include <filesystem>

#include <cstring>
#include <vector>

namespace uicore {

bool choose_file(HWND owner, const Chooser& chooser, std::string* path, const std::string& file_name,
                 const std::string& initial_dir) {
  // The filter's '|' become the separators of the texts.
  std::string filter = chooser.filter;
  for (char& c : filter) {
    if (c == '|') c = '\0';
  }
  // The filter list must end in two zeros: this one and the one c_str() adds, so "Text|*.txt"
  // becomes "Text\0*.txt\0\0".
  filter.push_back('\0');
  char file[512] = {};
  const std::string seed = !file_name.empty() ? file_name : (chooser.file_name ? chooser.file_name : "");
  // A longer seed is cut at 511 characters; the zeroed last byte keeps it terminated.
  std::strncpy(file, seed.c_str(), sizeof file - 1);
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
  ofn.Flags = chooser.flags;
  ofn.lpstrDefExt = chooser.extension;
  const BOOL ok = chooser.save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  if (!ok) return false;
  *path = file;
  return true;
}

bool choose_and_remember(HWND owner, const Chooser& chooser, std::string* member, const std::string& ini,
                         const std::string& section, const char* key, const std::string& file_name,
                         const std::string& initial_dir) {
  std::string path;
  if (!choose_file(owner, chooser, &path, file_name, initial_dir)) return false;
  *member = path;
  C_COREINIFILE(ini.c_str()).SETPROFILESTRING(section.c_str(), key, path.c_str());
  return true;
}

bool check_file_name(std::string* name, bool create) {
  if (name->empty()) return false;
  // Append mode creates a missing file without emptying an existing one.
  std::FILE* f = plat::path::fopen(*name, create ? "ab" : "rb");
  if (!f) return false;
  std::fclose(f);
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(plat::path::to_host(*name), ec);
  // A failed conversion keeps the name as given.
  if (!ec) *name = full.string();
  return true;
}

}  // namespace uicore
