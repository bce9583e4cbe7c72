// Station and program directories (the name mapping comes with the file helpers).
#include <plat/path.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace plat::path {
namespace {

std::string& station_override() {
  static std::string s;
  return s;
}

std::string& program_override() {
  static std::string s;
  return s;
}

}  // namespace

std::string program_dir() {
  if (!program_override().empty()) return program_override();
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  return std::filesystem::path(buf).parent_path().string();
}

void set_program_dir(const std::string& host_dir) { program_override() = host_dir; }

std::string station_dir() {
  if (!station_override().empty()) return station_override();
  if (const char* home = std::getenv("VARDO_HOME"); home && *home) return home;
  return program_dir();
}

void set_station_dir(const std::string& host_dir) { station_override() = host_dir; }

std::string windows_dir() { return station_dir() + "/windows"; }

}  // namespace plat::path
