// What the whole-station tests share: the program's own description, and a
// program directory and station directory made as the build makes them.
#pragma once

#include <plat/module.h>
#include <vtest/env.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace station_setup {

inline const plat::mod::ModuleInfo kProgram{plat::mod::kModuleMagic, nullptr, 0, nullptr, nullptr,
                                            &vardo_resource_table};

inline std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every module of the build, linked into `program_dir`.
inline void link_build_modules(const std::string& program_dir) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(VARDO_BIN_DIR))
    if (e.path().extension() == ".so") fs::create_symlink(e.path(), fs::path(program_dir) / e.path().filename());
}

// The settings a new station starts with.
inline void write_station_templates(const vtest::Station& station) {
  const std::filesystem::path templates = VARDO_STATION_TEMPLATES;
  for (const char* f : {"vardo.ini", "ktx.ini", "windows/system.ini", "windows/win.ini"})
    station.write(f, read(templates / f));
}

}  // namespace station_setup
