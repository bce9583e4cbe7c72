#include "files/file_io.h"

#include <plat/path.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace rq::files {

std::optional<std::vector<BYTE>> read_whole(const std::string& path, std::size_t max_size) {
  std::FILE* f = plat::path::fopen(path, "rb");
  if (!f) return std::nullopt;
  std::vector<BYTE> bytes;
  BYTE chunk[4096];
  bool ok = true;
  for (;;) {
    const std::size_t want = std::min(sizeof chunk, max_size + 1 - bytes.size());
    const std::size_t n = std::fread(chunk, 1, want, f);
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > max_size) {
      ok = false;
      break;
    }
    if (n < want) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

bool make_owner_only(const std::string& path) {
  const std::string host = plat::path::to_host(path);
  const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // An older file made by someone else's rules is narrowed too.
  const bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

bool write_whole(const std::string& path, const std::vector<BYTE>& bytes, bool owner_only) {
  // The bytes go to a new file beside the old one, which it replaces only
  // once all of them are written: a write that cannot finish (a full disk)
  // leaves the file saved before as it was, and no part-written one.
  std::string target = plat::path::to_host(path);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed) {
    // A link stays a link: the file it names is the one replaced.
    std::error_code ec;
    target = std::filesystem::canonical(target, ec).string();
    if (ec) return false;
  }
  std::string tmp = target + ".XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += std::size_t(n);
  }
  // The old file's rights, or the usual ones for a new file; owner-only
  // narrows either.
  mode_t mode = old.st_mode & 07777;
  if (!existed) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (owner_only) mode = 0600;
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace rq::files
