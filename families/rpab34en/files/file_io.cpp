#include "files/file_io.h"

#include <plat/path.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rq::files {

std::optional<std::vector<BYTE>> read_whole(const std::string& path) {
  std::FILE* f = plat::path::fopen(path, "rb");
  if (!f) return std::nullopt;
  std::vector<BYTE> bytes;
  BYTE chunk[4096];
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > kMaxFileSize) {
      ok = false;
      break;
    }
    if (n < sizeof chunk) {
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
  if (owner_only && !make_owner_only(path)) return false;
  std::FILE* f = plat::path::fopen(path, "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return (std::fclose(f) == 0) && written;
}

}  // namespace rq::files
