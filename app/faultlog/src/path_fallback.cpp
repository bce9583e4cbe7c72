// Name mapping used until the platform layer provides it (see CMakeLists.txt).
#include <plat/path.h>

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

namespace plat::path {
namespace {

// Returns the name as the directory spells it. An exact hit through stat wins; otherwise the first
// entry equal apart from case is taken, so readdir order decides between two such entries. With no
// match or an unreadable directory the name comes back unchanged.
std::string Match(const std::string& dir, const std::string& name) {
  struct stat st;
  std::string exact = dir.empty() ? name : dir + "/" + name;
  if (::stat(exact.c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  std::string found = name;
  if (!d) return found;
  while (dirent* e = ::readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string to_host(std::string_view dos_name) {
  std::string s(dos_name);
  for (char& c : s)
    if (c == '\\') c = '/';
  std::string out;
  std::size_t i = 0;
  if (!s.empty() && s[0] == '/') {
    out = "/";
    i = 1;
  }
  while (i <= s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string comp = s.substr(i, j - i);
    if (!comp.empty()) {
      std::string dir = out == "/" ? "/" : (out.empty() ? "" : out);
      std::string m = (comp == "." || comp == "..") ? comp : Match(dir == "/" ? "/" : dir, comp);
      out = out.empty() ? m : (out == "/" ? "/" + m : out + "/" + m);
    }
    i = j + 1;
  }
  return out.empty() ? "." : out;
}

std::vector<std::string> list(std::string_view dos_pattern) {
  std::string s(dos_pattern);
  auto p = s.find_last_of("\\/");
  // The separator stays in dir, so a pattern in the root directory is not mistaken for one without
  // a directory.
  std::string dir = p == std::string::npos ? "" : s.substr(0, p + 1);
  std::string pat = p == std::string::npos ? s : s.substr(p + 1);
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.empty() ? "." : to_host(dir).c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    // Without this a pattern such as * would also return "." and "..".
    if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
    if (::fnmatch(pat.c_str(), e->d_name, FNM_CASEFOLD) == 0) out.push_back(e->d_name);
  }
  ::closedir(d);
  return out;
}

}  // namespace plat::path
