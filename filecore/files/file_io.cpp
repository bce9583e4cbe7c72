/*
 * Hands whole-file reads and writes to plat::file, converting to and from BYTE vectors, and
 * creates owner-only files itself with POSIX calls.
 */
#include "files/file_io.h"

#include <plat/file.h>
#include <plat/path.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace rq::files {

std::optional<std::vector<BYTE>> read_whole(const std::string& path, std::size_t max_size) {
  auto bytes = plat::file::read_whole(path, max_size);
  if (!bytes) return std::nullopt;
  return std::vector<BYTE>(bytes->begin(), bytes->end());
}

bool make_owner_only(const std::string& path) {
  const std::string host = plat::path::to_host(path);
  // Without O_TRUNC an existing file keeps its contents. The mode 0600 counts only when the file
  // is created, so the fchmod below is needed for one that already exists.
  const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // An older file made by someone else's rules is narrowed too.
  const bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

bool write_whole(const std::string& path, const std::vector<BYTE>& bytes, bool owner_only) {
  return plat::file::write_whole(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), owner_only);
}

}  // namespace rq::files
