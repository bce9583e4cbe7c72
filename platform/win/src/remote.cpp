// Windows of other processes: our programs publish their top-level windows
// in a per-user runtime directory (an entry file per window, a socket per
// process), so FindWindow finds them and the few messages that cross reach
// them: a text for a list (WM_USER+1), WM_SETTEXT, WM_CLOSE, WM_COMMAND
// without a pointer, and a show command.
#include "internal.h"

#include <QSocketNotifier>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plat::win::detail {
namespace {

constexpr std::uint32_t kMagic = 0x56574D31;  // "VWM1"
constexpr int kKindSend = 1;
constexpr int kKindChild = 2;
constexpr int kKindAlive = 3;
constexpr int kReplyMs = 5000;

struct Request {
  std::uint32_t magic;
  std::uint32_t kind;
  std::uint64_t handle;
  std::uint32_t message;
  std::uint32_t text_len;
  std::uint64_t wparam;
  std::int64_t lparam;
};

int g_listen = -1;
QSocketNotifier* g_notifier = nullptr;
std::vector<HWND> g_published;

std::string socket_path(int pid) { return plat::win::runtime_dir() + "/" + std::to_string(pid) + ".sock"; }
std::string entry_path(HWND h) {
  return plat::win::runtime_dir() + "/" + std::to_string(::getpid()) + "-" +
         std::to_string(reinterpret_cast<std::uintptr_t>(h)) + ".win";
}

bool read_all(int fd, void* buf, std::size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n) {
    pollfd pf{fd, POLLIN, 0};
    if (::poll(&pf, 1, kReplyMs) <= 0) return false;
    ssize_t r = ::read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool write_all(int fd, const void* buf, std::size_t n) {
  auto* p = static_cast<const char*>(buf);
  while (n) {
    ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool carries_text(UINT m) { return m == WM_SETTEXT || m == WM_USER + 1; }
bool crosses(UINT m) {
  return carries_text(m) || m == WM_NULL || m == WM_CLOSE || m == WM_COMMAND || m == kMsgRemoteShow;
}

void serve_one() {
  int fd = ::accept4(g_listen, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  serve_connection(fd);
  ::close(fd);
}

bool start_server() {
  if (g_listen >= 0) return true;
  std::string dir = plat::win::runtime_dir();
  if (dir.empty()) return false;
  std::string path = socket_path(::getpid());
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  g_listen = fd;
  qt_ensure_app();
  // Requests are served by the message loop only (host events are processed there).
  g_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(g_notifier, &QSocketNotifier::activated, [] { serve_one(); });
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit([] {
      for (HWND h : g_published) ::unlink(entry_path(h).c_str());
      if (g_listen >= 0) ::unlink(socket_path(::getpid()).c_str());
    });
  }
  return true;
}

void write_entry(HWND h) {
  Window* w = get_local(h);
  if (!w) return;
  std::string path = entry_path(h);
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << w->cls->name << '\n' << w->text << '\n';
  }
  ::rename(tmp.c_str(), path.c_str());
}

std::int64_t request(int pid, std::uint32_t kind, std::uint64_t handle, UINT message, WPARAM wp,
                     const std::string& text, bool* ok) {
  *ok = false;
  std::string path = socket_path(pid);
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return 0;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  std::int64_t result = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    Request rq{kMagic, kind, handle, message, static_cast<std::uint32_t>(text.size()), static_cast<std::uint64_t>(wp), 0};
    if (write_all(fd, &rq, sizeof rq) && write_all(fd, text.data(), text.size()) &&
        read_all(fd, &result, sizeof result))
      *ok = true;
  }
  ::close(fd);
  return result;
}

HWND proxy(int pid, std::uint64_t handle) {
  // Proxies are not in the creation order (they are no windows of ours).
  static std::map<std::pair<int, std::uint64_t>, HWND> proxies;
  auto key = std::make_pair(pid, handle);
  if (auto it = proxies.find(key); it != proxies.end() && get(it->second)) return it->second;
  auto w = std::make_unique<Window>();
  w->handle = new_handle();
  w->remote = true;
  w->remote_pid = pid;
  w->remote_handle = handle;
  static ClassInfo remote_class{"", nullptr, 0, nullptr, nullptr, nullptr, nullptr, Kind::Generic};
  w->cls = &remote_class;
  HWND h = w->handle;
  add_window(std::move(w));
  forget_from_order(h);
  proxies[key] = h;
  return h;
}

}  // namespace

// One request of another process on its connection, and the reply.
void serve_connection(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  Request rq{};
  std::int64_t result = 0;
  // Only our own user's processes may talk to our windows.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid() &&
      read_all(fd, &rq, sizeof rq) && rq.magic == kMagic && rq.text_len <= 65536) {
    std::string text(rq.text_len, '\0');
    if (rq.text_len == 0 || read_all(fd, text.data(), rq.text_len)) {
      HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(rq.handle));
      Window* w = get_local(h);
      if (w) {
        if (rq.kind == kKindAlive) {
          result = 1;
        } else if (rq.kind == kKindChild) {
          result = w->children.empty() ? 0 : static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(w->children.front()));
        } else if (rq.kind == kKindSend && crosses(rq.message)) {
          LPARAM lp = carries_text(rq.message) ? reinterpret_cast<LPARAM>(text.c_str()) : 0;
          WPARAM wp = static_cast<WPARAM>(rq.wparam);
          result = SendMessage(h, rq.message, wp, lp);
        }
      }
    }
  }
  write_all(fd, &result, sizeof result);
}

HWND remote_find(const std::string& cls, const std::string& title, bool any_class, bool any_title) {
  std::string dir = plat::win::runtime_dir();
  if (dir.empty()) return nullptr;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return nullptr;
  HWND found = nullptr;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".win") != 0) continue;
    int pid = std::atoi(name.c_str());
    std::size_t dash = name.find('-');
    if (pid <= 0 || dash == std::string::npos || pid == ::getpid()) continue;
    std::uint64_t handle = std::strtoull(name.c_str() + dash + 1, nullptr, 10);
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
      ::unlink((dir + "/" + name).c_str());  // left by a process that has gone
      continue;
    }
    std::ifstream in(dir + "/" + name);
    std::string c, t;
    std::getline(in, c);
    std::getline(in, t);
    if (!any_class && !ieq(c, cls)) continue;
    if (!any_title && !ieq(t, title)) continue;
    found = proxy(pid, handle);
    break;
  }
  ::closedir(d);
  return found;
}

LRESULT remote_send(Window& w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!crosses(message)) return 0;
  std::string text;
  if (carries_text(message) && lparam) text = reinterpret_cast<LPCSTR>(lparam);
  bool ok = false;
  std::int64_t r = request(w.remote_pid, kKindSend, w.remote_handle, message, wparam, text, &ok);
  return ok ? static_cast<LRESULT>(r) : 0;
}

HWND remote_child(Window& w) {
  bool ok = false;
  std::int64_t r = request(w.remote_pid, kKindChild, w.remote_handle, 0, 0, "", &ok);
  if (!ok || !r) return nullptr;
  return proxy(w.remote_pid, static_cast<std::uint64_t>(r));
}

bool remote_alive(Window& w) {
  bool ok = false;
  return request(w.remote_pid, kKindAlive, w.remote_handle, 0, 0, "", &ok) == 1 && ok;
}

void remote_unpublish(HWND h) {
  auto it = std::find(g_published.begin(), g_published.end(), h);
  if (it == g_published.end()) return;
  ::unlink(entry_path(h).c_str());
  g_published.erase(it);
}

void remote_retitle(HWND h) {
  if (std::find(g_published.begin(), g_published.end(), h) != g_published.end()) write_entry(h);
}

}  // namespace plat::win::detail

namespace plat::win {

namespace {

// A directory of the user's own that others may neither enter nor write,
// made when missing.
bool private_dir(const std::string& path) {
  ::mkdir(path.c_str(), 0700);
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && !(st.st_mode & 077);
}

}  // namespace

std::string runtime_dir() {
  detail::ensure_runtime_env();
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st{};
  const bool usable = xdg && *xdg && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
  const std::string base = usable ? std::string(xdg) + "/vardo" : "/tmp/vardo-" + std::to_string(::getuid());
  // Refuse a directory that another user owns or others may write.
  return private_dir(base) ? base : std::string();
}

void detail::ensure_runtime_env() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) return;
  // Without one, Qt warns at every start and falls back to a directory of its
  // own choosing. One fixed per user, so that every program of ours started
  // the same way publishes its windows in the same place.
  const std::string dir = "/tmp/vardo-" + std::to_string(::getuid());
  if (private_dir(dir)) ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

bool publish(HWND window) {
  detail::Window* w = detail::get_local(window);
  if (!w || (w->style & WS_CHILD)) return false;
  if (!detail::start_server()) return false;
  if (std::find(detail::g_published.begin(), detail::g_published.end(), window) == detail::g_published.end())
    detail::g_published.push_back(window);
  detail::write_entry(window);
  return true;
}

bool is_remote(HWND window) {
  detail::Window* w = detail::get(window);
  return w && w->remote;
}

}  // namespace plat::win
