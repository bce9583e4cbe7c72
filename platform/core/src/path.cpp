// Station and program directories, and DOS-form names mapped to the host.
#include <plat/path.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace plat::path {
namespace {

// An empty string means no override is set. Being local to the function, it is constructed on
// first use, even during another file's static initialisation.
std::string& station_override() {
  static std::string s;
  return s;
}

std::string& program_override() {
  static std::string s;
  return s;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Uses lstat, so a link whose target is gone still counts as an entry.
bool lexists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

// An empty directory leaves the name relative, and a root "/" gets no second slash.
std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The entry of host_dir whose name equals name without regard to case, or "".
// An exact match wins; among others the first in byte order, so the choice
// does not depend on the order the directory happens to list them in.
std::string find_entry(const std::string& host_dir, std::string_view name) {
  DIR* d = ::opendir(host_dir.empty() ? "." : host_dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (!same_name(n, name)) continue;
    // Upper case sorts first in byte order: "README" is chosen over "Readme".
    if (best.empty() || n < best) best = n;
  }
  ::closedir(d);
  return best;
}

// Splits a name in either separator into its directory part and its last component.
std::pair<std::string_view, std::string_view> split_last(std::string_view name) {
  // The separator stays with the directory part: "\a.txt" splits into "\" and "a.txt", so the root
  // is not mistaken for the working directory.
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos) return {std::string_view(), name};
  return {name.substr(0, cut + 1), name.substr(cut + 1)};
}

// The host path of a directory part as split_last gives it ("" is the working directory).
std::string host_dir_of(std::string_view dir_part) {
  return dir_part.empty() ? std::string() : to_host(dir_part);
}

// A text-mode stream over a binary one: CR LF becomes LF on read, LF becomes
// CR LF on write.
struct TextStream {
  // Owned by the stream once fopencookie succeeds; text_close closes it and frees this structure.
  std::FILE* raw;
};

ssize_t text_read(void* cookie, char* buf, size_t size) {
  std::FILE* f = static_cast<TextStream*>(cookie)->raw;
  size_t n = 0;
  // Counts converted bytes, not raw ones: "a", CR, LF, "b" fills three places.
  while (n < size) {
    int c = std::getc(f);
    if (c == EOF) break;
    if (c == '\r') {
      int next = std::getc(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        // A CR not followed by LF is kept, and the byte read ahead goes back for the next round.
        std::ungetc(next, f);
      }
    }
    buf[n++] = char(c);
  }
  // Bytes read before an error are delivered first; the error is reported only when there are
  // none.
  if (n == 0 && std::ferror(f)) return -1;
  return ssize_t(n);
}

ssize_t text_write(void* cookie, const char* buf, size_t size) {
  std::FILE* f = static_cast<TextStream*>(cookie)->raw;
  for (size_t i = 0; i < size; ++i) {
    if (buf[i] == '\n' && std::putc('\r', f) == EOF) return -1;
    if (std::putc(buf[i], f) == EOF) return -1;
  }
  // The outer stream has its own buffer; what it hands down goes to the file.
  if (std::fflush(f) != 0) return -1;
  // Counts the caller's bytes without the added CRs, since stdio compares the result with what it
  // handed down.
  return ssize_t(size);
}

// Positions are offsets in the raw file, where a CR LF counts as two bytes. The new offset goes
// back through pos, as the cookie interface requires.
int text_seek(void* cookie, off64_t* pos, int whence) {
  std::FILE* f = static_cast<TextStream*>(cookie)->raw;
  if (::fseeko(f, *pos, whence) != 0) return -1;
  off_t at = ::ftello(f);
  if (at < 0) return -1;
  *pos = at;
  return 0;
}

int text_close(void* cookie) {
  auto* t = static_cast<TextStream*>(cookie);
  int r = std::fclose(t->raw);
  delete t;
  return r;
}

}  // namespace

std::string program_dir() {
  if (!program_override().empty()) return program_override();
  char buf[PATH_MAX];
  // readlink does not terminate its result, so one byte is held back for the NUL.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  return std::filesystem::path(buf).parent_path().string();
}

void set_program_dir(const std::string& host_dir) { program_override() = host_dir; }

// An override comes first, then a non-empty VARDO_HOME, then the program's directory. This is
// decided anew on each call.
std::string station_dir() {
  if (!station_override().empty()) return station_override();
  if (const char* home = std::getenv("VARDO_HOME"); home && *home) return home;
  return program_dir();
}

void set_station_dir(const std::string& host_dir) { station_override() = host_dir; }

std::string windows_dir() { return station_dir() + "/windows"; }

bool same_name(std::string_view a, std::string_view b) {
  // Equal lengths are what lets the loop index both names.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// Matches without regard to case, remembering only the last '*'. On a mismatch that star swallows
// one more character and matching resumes behind it. For "*.ini" against "a.b.ini" the dot is
// tried at 0, 1, 2 and 3, and the match succeeds from 3.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  // As in DOS, this also takes names without a dot.
  if (pattern == "*.*") return true;
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up; anything but stars left in the pattern means no match.
  return p == pattern.size();
}

// Walks the name one component at a time, giving each existing one the spelling found on disk. If
// only "/srv/Data" exists, "\SRV\data\New.TXT" becomes "/srv/Data/New.TXT". Empty and "."
// components vanish, and with them a trailing separator; ".." is passed on for the system to
// resolve.
std::string to_host(std::string_view dos_name) {
  if (dos_name.empty()) return {};
  std::string cur;
  size_t i = 0;
  if (dos_name[0] == '/' || dos_name[0] == '\\') {
    cur = "/";
    i = 1;
  }
  // Cleared at the first component that is not found: nothing can exist below it, so the rest is
  // taken as given.
  bool matching = true;
  while (i <= dos_name.size()) {
    size_t end = dos_name.find_first_of("\\/", i);
    if (end == std::string_view::npos) end = dos_name.size();
    std::string_view comp = dos_name.substr(i, end - i);
    i = end + 1;
    if (comp.empty() || comp == ".") continue;
    if (matching && comp != "..") {
      // The exact spelling is tried first; the directory is scanned only when that is missing.
      std::string exact = join(cur, comp);
      if (!lexists(exact)) {
        std::string found = find_entry(cur, comp);
        if (!found.empty()) {
          cur = join(cur, found);
          continue;
        }
        matching = false;
      }
    }
    cur = join(cur, comp);
  }
  return cur.empty() ? std::string(".") : cur;
}

bool exists(std::string_view dos_name) {
  if (dos_name.empty()) return false;
  struct stat st;
  // stat follows links, so unlike lexists this says no to a link whose target is gone.
  return ::stat(to_host(dos_name).c_str(), &st) == 0;
}

bool is_directory(std::string_view dos_name) {
  if (dos_name.empty()) return false;
  struct stat st;
  return ::stat(to_host(dos_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool remove_file(std::string_view dos_name) {
  if (dos_name.empty()) return false;
  return ::unlink(to_host(dos_name).c_str()) == 0;
}

bool rename_file(std::string_view from_dos, std::string_view to_dos) {
  if (from_dos.empty() || to_dos.empty()) return false;
  std::string from = to_host(from_dos);
  std::string to = to_host(to_dos);
  // Renaming "readme.txt" to "README.TXT" ends here, because to_host finds the existing file for
  // both names.
  if (to == from) {
    // Only the case changes: the new name keeps the case given.
    auto [dir_part, last] = split_last(to_dos);
    // Only the directory is looked up; the last component is joined as the caller spelled it.
    to = join(host_dir_of(dir_part), last);
    if (to == from) return lexists(from);
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  // An existing target makes the call fail rather than be overwritten. Only errors that mean the
  // flag is unsupported go on to the link below.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without an exclusive rename: a hard link is exclusive too.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Wildcards apply to the last component only, and the names come back without their directory. A
// pattern ending in a separator lists nothing.
std::vector<std::string> list(std::string_view dos_pattern) {
  std::vector<std::string> out;
  auto [dir_part, pattern] = split_last(dos_pattern);
  if (pattern.empty()) return out;
  std::string dir = host_dir_of(dir_part);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == ".." || !wildcard_match(pattern, n)) continue;
    struct stat st;
    // Links to regular files are listed too, since stat looks through them.
    if (::stat(join(dir, n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.emplace_back(n);
  }
  ::closedir(d);
  // readdir gives no fixed order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::FILE* fopen(std::string_view dos_name, const char* mode) {
  if (dos_name.empty() || !mode) return nullptr;
  char kind = mode[0];
  if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
  bool plus = std::strchr(mode, '+') != nullptr;
  bool binary = std::strchr(mode, 'b') != nullptr;
  // Rebuilt from the first letter and '+', so other mode letters do not reach the C library. The
  // raw stream is binary because TextStream does the line ends.
  std::string raw_mode{kind};
  if (plus) raw_mode += '+';
  raw_mode += 'b';
  std::FILE* raw = std::fopen(to_host(dos_name).c_str(), raw_mode.c_str());
  if (!raw || binary) return raw;
  auto* cookie = new TextStream{raw};
  cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
  std::string text_mode{kind};
  if (plus) text_mode += '+';
  std::FILE* f = ::fopencookie(cookie, text_mode.c_str(), io);
  // When no stream was made text_close will not run, so both are released here.
  if (!f) {
    std::fclose(raw);
    delete cookie;
  }
  return f;
}

std::string create_unique(std::string_view dos_dir, std::string_view prefix,
                          std::string_view extension) {
  std::string dir = host_dir_of(dos_dir);
  std::string ext(extension);
  if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
  for (unsigned counter = 1; counter < 100000; ++counter) {
    std::string name = std::string(prefix) + std::to_string(counter) + ext;
    // O_EXCL makes the test and the creation one step, so two processes cannot get the same name.
    // The empty file is left for the caller.
    int fd = ::open(join(dir, name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      if (dos_dir.empty()) return name;
      std::string dos(dos_dir);
      // With directory "tmp", prefix "rec" and extension "log" the first free name is
      // "tmp\rec1.log".
      if (dos.back() != '\\' && dos.back() != '/') dos += '\\';
      return dos + name;
    }
    // Only a taken name is worth another number; a missing directory, for example, would fail
    // every time.
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace plat::path
