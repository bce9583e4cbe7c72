#include "files/file_names.h"

#include <plat/path.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kp31xen {

std::string companion_name(const std::string& path, const char* extension) {
  const std::size_t separator = path.find_last_of("\\/:");
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    return path.substr(0, dot) + extension;
  }
  return path + extension;
}

bool create_owner_only(const std::string& dos_name) {
  const std::string host = plat::path::to_host(dos_name);
  const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // An existing file keeps its mode through open: narrow it as well.
  const bool ok = ::fchmod(fd, 0600) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace kp31xen
