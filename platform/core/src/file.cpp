/*
 * Reads and replaces whole files given by DOS-form names, and puts a set of files back to an
 * earlier state. A write fills a temporary file and renames it over the target only after every
 * step has succeeded, so the target holds either the old bytes or the new ones. Rollback takes its
 * copies through read_whole when constructed; its destructor restores whatever its list holds.
 */
#include <plat/file.h>
#include <plat/path.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace plat::file {

std::optional<std::string> read_whole(std::string_view dos_name, std::size_t max_size) {
  const std::string host = path::to_host(dos_name);
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[8192];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    // Checked before appending: exactly max_size bytes still pass, one more fails the whole read
    // instead of cutting it short.
    if (bytes.size() + std::size_t(n) > max_size) {
      ok = false;
      break;
    }
    bytes.append(chunk, std::size_t(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

bool write_whole(std::string_view dos_name, std::string_view bytes, bool owner_only) {
  std::string target = path::to_host(dos_name);
  struct stat old {};
  const bool existed = ::lstat(target.c_str(), &old) == 0;
  if (existed && S_ISLNK(old.st_mode)) {
    // A link whose file is gone is not replaced by a file of its own.
    std::error_code ec;
    // The rename must replace the file behind the link, not the link itself; the second stat
    // fetches that file's mode.
    target = std::filesystem::canonical(target, ec).string();
    if (ec || ::stat(target.c_str(), &old) != 0) return false;
  }
  const std::filesystem::path tp(target);
  const std::string dir = tp.has_parent_path() ? tp.parent_path().string() : ".";
  // Same directory as the target, because rename cannot cross file systems.
  std::string tmp = dir + "/." + tp.filename().string() + ".XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += std::size_t(n);
  }
  // mkostemp creates the file with mode 0600, so the old permissions have to be carried over.
  mode_t mode = old.st_mode & 07777;
  if (!existed) {
    // The mask can only be read by setting it. With mask 022 a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (owner_only) mode = 0600;
  // Mode and contents are settled before the rename makes the file visible under its real name.
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

Rollback::Rollback(std::vector<std::string> dos_names) {
  for (std::string& name : dos_names) {
    const bool there = plat::path::exists(name);
    std::optional<std::string> bytes = read_whole(name, kMaxWholeFile);
    // One that is there but cannot be read is left to whatever comes.
    if (there && !bytes) continue;
    // Empty bytes record that the file was absent, which makes the destructor remove it.
    files_.emplace_back(std::move(name), std::move(bytes));
  }
}

Rollback::~Rollback() {
  for (const auto& [name, bytes] : files_) {
    if (bytes) write_whole(name, *bytes);
    else plat::path::remove_file(name);
  }
}

}  // namespace plat::file
