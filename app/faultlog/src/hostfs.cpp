/*
 * File operations of the fault log on the host system. Callers pass DOS names, which are turned
 * into host paths before the system call; open files are then handled by plain descriptors. Two
 * process-wide test aids run through many of the operations: Step can kill the process at a chosen
 * point, and Hooked can make an operation fail with a chosen errno. Both settings are plain
 * globals, to be changed while no other thread is in these functions.
 */
#include <faultlog/hostfs.h>

#include <plat/path.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>

namespace faultlog::fs {
namespace {

long crash_at = 0;
long steps = 0;
Hook& TheHook() {
  static Hook hook;
  return hook;
}

// Counts calls once a crash point is set. With crash_at 3 the third call sends SIGKILL, so no
// destructor runs and no buffer is flushed, as in a sudden stop.
void Step() {
  if (crash_at > 0 && ++steps >= crash_at) ::kill(::getpid(), SIGKILL);
}

// The hook's answer for an operation: 0 to run it, else the errno to fail with.
int Hooked(Op op, const std::string& host_path) {
  const int e = TheHook() ? TheHook()(op, host_path) : 0;
  if (e) errno = e;
  return e;
}

// Syncing a file does not cover its name in the directory, so the directory is synced as well.
// Best effort: one that cannot be opened is passed over.
void SyncDirOf(const std::string& host_path) {
  const auto slash = host_path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".")
                          : slash == 0              ? std::string("/")
                                                    : host_path.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void CrashAtStep(long n) {
  crash_at = n;
  steps = 0;
}

void SetHook(Hook hook) { TheHook() = std::move(hook); }

std::string Host(std::string_view dos_name) { return plat::path::to_host(dos_name); }

bool Exists(std::string_view dos_name) {
  const std::string h = Host(dos_name);
  if (int e = Hooked(Op::kExists, h)) return e == EEXIST;
  struct stat st;
  return ::stat(h.c_str(), &st) == 0;
}

bool IsRegularFile(std::string_view dos_name) {
  struct stat st;
  return ::stat(Host(dos_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsOtherThanFile(std::string_view dos_name) {
  struct stat st;
  return ::stat(Host(dos_name).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool DirReadWrite(std::string_view dos_dir) {
  std::string h = dos_dir.empty() ? std::string(".") : Host(dos_dir);
  struct stat st;
  if (::stat(h.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Root passes access() whatever the mode bits say, so a directory without a single write bit is
  // refused here first.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  struct statvfs vfs;
  if (::statvfs(h.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return false;
  return ::access(h.c_str(), R_OK | W_OK | X_OK) == 0;
}

std::vector<std::string> List(std::string_view dos_pattern) {
  std::vector<std::string> out;
  std::string dir = DirOf(dos_pattern);
  if (Hooked(Op::kList, Host(dir))) return out;
  for (auto& name : plat::path::list(dos_pattern))
    if (IsRegularFile(dir + name)) out.push_back(name);
  return out;
}

std::time_t ModifiedTime(std::string_view dos_name) {
  struct stat st;
  return ::stat(Host(dos_name).c_str(), &st) == 0 ? st.st_mtime : 0;
}

int Open(std::string_view dos_name, int flags) {
  const std::string h = Host(dos_name);
  if ((flags & O_ACCMODE) == O_RDONLY && Hooked(Op::kOpenRead, h)) return -1;
  const int fd = ::open(h.c_str(), flags | O_CLOEXEC);
  // The result is not used. Through the forced statx in Size, the call makes a network file system
  // fetch the attributes from its server.
  if (fd >= 0) Size(fd);
  return fd;
}

int OpenRead(std::string_view dos_name) { return Open(dos_name, O_RDONLY); }

int OpenAppend(std::string_view dos_name) { return Open(dos_name, O_RDWR | O_APPEND); }

// O_EXCL makes the test and the creation one step, so two stations cannot both get the same name.
// Passing errors are tried again at once, up to four attempts in all. On failure the result is -1
// with errno set.
int CreateExclusive(std::string_view dos_name) {
  Step();
  const std::string h = Host(dos_name);
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    const int fd = Hooked(Op::kCreate, h) ? -1 : ::open(h.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno == EEXIST) return fd;
    const int error = errno;
    const bool racing = error == EPERM || error == EACCES;
    const bool transient = error == EINTR || error == EAGAIN || error == EBUSY || error == ESTALE;
    if (racing && Exists(dos_name)) {
      errno = EEXIST;  // another station's create won
      return -1;
    }
    if (!(racing || transient) || attempt == kAttempts) {
      errno = error;
      return -1;
    }
  }
}

std::string CreateNumbered(const std::string& dos_base, int& fd) {
  // Starting from the process id spreads processes over the names: id 1234 tries 34, 35 and so on
  // to 99, then 00 to 33.
  const int start = ::getpid() % 100;
  for (int i = 0; i < 100; ++i) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", (start + i) % 100);
    std::string path = dos_base + digits;
    fd = CreateExclusive(path);
    if (fd >= 0) return path;
    // Another number helps only against a name in use; other errors end the search with fd -1 and
    // an empty path.
    if (errno != EEXIST) break;
  }
  fd = -1;
  return {};
}

// The host path of an open file, for the hook.
std::string PathOf(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    Step();
    if (TheHook() && Hooked(Op::kWrite, PathOf(fd))) return false;
    // Under a crash test the data goes in small writes, so that a kill can
    // fall inside it.
    ssize_t w = ::write(fd, data, crash_at > 0 ? std::min<std::size_t>(n, 97) : n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool Truncate(int fd, long size) {
  Step();
  int r;
  while ((r = ::ftruncate(fd, static_cast<off_t>(size))) != 0 && errno == EINTR) {
  }
  return r == 0 && ::fsync(fd) == 0;
}

bool Sync(int fd) {
  Step();
  return ::fsync(fd) == 0;
}

void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

// Cached attributes on a client mount may be old, so the size is asked for with a forced statx.
// Where that fails or gives no size, fstat answers; -1 means that both failed.
long Size(int fd) {
  struct statx sx;
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &sx) == 0 && (sx.stx_mask & STATX_SIZE))
    return static_cast<long>(sx.stx_size);
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::time_t ModifiedTime(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? st.st_mtime : 0;
}

bool ReadAt(int fd, long offset, char* buf, std::size_t n) {
  while (n > 0) {
    ssize_t r = ::pread(fd, buf, n, offset);
    if (r < 0 && errno == EINTR) continue;
    // End of file before n bytes is a failure too, so true means that the whole buffer is filled.
    if (r <= 0) return false;
    buf += r;
    n -= static_cast<std::size_t>(r);
    offset += r;
  }
  return true;
}

bool RenameOver(std::string_view from_dos, std::string_view to_dos) {
  std::string from = Host(from_dos), to = Host(to_dos);
  Step();
  if (Hooked(Op::kRename, from)) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncDirOf(to);
  return true;
}

bool Remove(std::string_view dos_name) {
  Step();
  const std::string h = Host(dos_name);
  if (Hooked(Op::kRemove, h)) return false;
  return ::unlink(h.c_str()) == 0;
}

// Keeps the separator, so that a name can be put straight after it; a bare name gives an empty
// string.
std::string DirOf(std::string_view dos_name) {
  auto p = dos_name.find_last_of("\\/:");
  return p == std::string_view::npos ? std::string() : std::string(dos_name.substr(0, p + 1));
}

}  // namespace faultlog::fs
