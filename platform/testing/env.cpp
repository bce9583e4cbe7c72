/*
 * Gives a test a scratch directory, virtual time and a station directory, each set up by a
 * constructor and undone by the destructor. Station builds on TempDir and moves the process's
 * working directory into it. The clock and the working directory are shared by the whole process.
 */
#include <vtest/env.h>

#include <plat/path.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "vardo-test-XXXXXX").string();
  // mkdtemp puts the real name over the X's in place, so it needs the string's own buffer.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A directory without owner rights could not be emptied. Errors go to ec, as a destructor must
  // not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  return p.string();
}

std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

VirtualTime::VirtualTime(plat::clk::Micros auto_step_us) {
  plat::clk::use_virtual();
  plat::clk::set_auto_step_us(auto_step_us);
}

VirtualTime::~VirtualTime() { plat::clk::use_real(); }

Station::Station() {
  fs::create_directories(fs::path(dir_.path()) / "windows");
  old_cwd_ = fs::current_path().string();
  fs::current_path(dir_.path());
  plat::path::set_station_dir(dir_.path());
}

Station::~Station() {
  std::error_code ec;
  // Runs before dir_ is destroyed, so the directory is left before it is removed.
  fs::current_path(old_cwd_, ec);
}

}  // namespace vtest
