// Windows of other processes: our programs publish their top-level windows
// in a per-user runtime directory (an entry file per window, a socket per
// process), so FindWindow finds them and the few messages that cross reach
// them: a text for a list (WM_USER+1), WM_SETTEXT, WM_CLOSE, WM_COMMAND
// without a pointer, and a show command.
//
// A process keeps one connection to each process it talks to; requests on it
// are answered in order, and a notification (PostMessage, SendNotifyMessage)
// gets no answer, so its sender never waits: what the socket does not take at
// once is sent as it drains. FindWindow reads the directory again only when
// something in it changed since the last look.
#include "internal.h"

#include <QSocketNotifier>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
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
constexpr int kKindNotify = 4;  // as kKindSend, without an answer
constexpr int kReplyMs = 5000;
// Notifications a slow peer has not taken yet; beyond this they are refused.
constexpr std::size_t kMaxUnsent = 1 << 20;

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
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pf{fd, POLLOUT, 0};
      if (::poll(&pf, 1, kReplyMs) <= 0) return false;
      continue;
    }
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

// A peer's connection, served by the message loop for as long as it is open.
void serve_one() {
  const int fd = ::accept4(g_listen, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  auto* reader = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(reader, &QSocketNotifier::activated, [fd, reader] {
    // Not again while this request runs (its window may run a loop of its own):
    // requests on one connection are served in order.
    reader->setEnabled(false);
    if (serve_connection(fd)) {
      reader->setEnabled(true);
      return;
    }
    reader->deleteLater();
    ::close(fd);
  });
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

// The find cache: answers of FindWindow's directory reads, kept while the
// directory does not change (an entry made, renamed or removed).
struct FindCache {
  std::string dir;
  int inotify = -1;
  std::map<std::string, HWND> answers;
  unsigned scans = 0;
};
FindCache& find_cache() {
  static FindCache c;
  return c;
}

// True when nothing in `dir` changed since the last call for it.
bool directory_unchanged(const std::string& dir) {
  FindCache& c = find_cache();
  if (c.dir != dir || c.inotify < 0) {
    if (c.inotify >= 0) ::close(c.inotify);
    c.answers.clear();
    c.dir = dir;
    c.inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (c.inotify >= 0 &&
        ::inotify_add_watch(c.inotify, dir.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_DELETE_SELF |
                                IN_MOVE_SELF) < 0) {
      ::close(c.inotify);
      c.inotify = -1;
    }
    return false;
  }
  bool changed = false;
  alignas(inotify_event) char buf[4096];
  while (::read(c.inotify, buf, sizeof buf) > 0) changed = true;
  if (changed) c.answers.clear();
  return !changed;
}

void forget_answers() { find_cache().answers.clear(); }

// The connection to one other process.
struct Peer {
  int fd = -1;
  std::string unsent;  // notifications the socket has not taken yet
  QSocketNotifier* writer = nullptr;
};
std::map<int, Peer>& peers() {
  static std::map<int, Peer> p;
  return p;
}

void drop_peer(int pid) {
  auto it = peers().find(pid);
  if (it == peers().end()) return;
  if (it->second.writer) {
    it->second.writer->setEnabled(false);
    it->second.writer->deleteLater();
  }
  ::close(it->second.fd);
  peers().erase(it);
  forget_answers();  // its windows may be gone
}

// Sends what waits without blocking; false when the connection failed.
bool send_unsent(Peer& p) {
  while (!p.unsent.empty()) {
    const ssize_t r = ::send(p.fd, p.unsent.data(), p.unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    if (r <= 0) return false;
    p.unsent.erase(0, static_cast<std::size_t>(r));
  }
  if (p.unsent.empty()) {
    if (p.writer) p.writer->setEnabled(false);
    return true;
  }
  if (!p.writer) {
    qt_ensure_app();
    const int fd = p.fd;
    p.writer = new QSocketNotifier(fd, QSocketNotifier::Write);
    QObject::connect(p.writer, &QSocketNotifier::activated, [fd] {
      for (auto& [pid, peer] : peers()) {
        if (peer.fd != fd) continue;
        if (!send_unsent(peer)) drop_peer(pid);
        return;
      }
    });
  }
  p.writer->setEnabled(true);
  return true;
}

// The connection to `pid`, made when there is none.
Peer* peer_of(int pid) {
  if (auto it = peers().find(pid); it != peers().end()) return &it->second;
  std::string path = socket_path(pid);
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return nullptr;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    forget_answers();
    return nullptr;
  }
  static bool registered = false;
  if (!registered) {
    registered = true;
    // What is still unsent goes before the process ends, as far as the peers take it.
    std::atexit([] {
      for (auto& [pid, p] : peers()) {
        ::fcntl(p.fd, F_SETFL, ::fcntl(p.fd, F_GETFL) & ~O_NONBLOCK);
        timeval t{0, 200000};
        ::setsockopt(p.fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
        write_all(p.fd, p.unsent.data(), p.unsent.size());
      }
    });
  }
  Peer& p = peers()[pid];
  p.fd = fd;
  return &p;
}

std::string request_bytes(std::uint32_t kind, std::uint64_t handle, UINT message, WPARAM wp, const std::string& text) {
  const Request rq{kMagic, kind, handle, message, static_cast<std::uint32_t>(text.size()), static_cast<std::uint64_t>(wp), 0};
  std::string bytes(reinterpret_cast<const char*>(&rq), sizeof rq);
  return bytes + text;
}

// A request whose answer the caller needs: waits for it.
std::int64_t request(int pid, std::uint32_t kind, std::uint64_t handle, UINT message, WPARAM wp,
                     const std::string& text, bool* ok) {
  *ok = false;
  Peer* p = peer_of(pid);
  if (!p) return 0;
  // Notifications sent before go first, in order.
  const std::string bytes = p->unsent + request_bytes(kind, handle, message, wp, text);
  p->unsent.clear();
  if (p->writer) p->writer->setEnabled(false);
  std::int64_t result = 0;
  if (write_all(p->fd, bytes.data(), bytes.size()) && read_all(p->fd, &result, sizeof result)) {
    *ok = true;
    return result;
  }
  drop_peer(pid);  // an answer that comes late must not be taken for the next one's
  return 0;
}

// A request without an answer: never waits.
bool notify(int pid, std::uint64_t handle, UINT message, WPARAM wp, const std::string& text) {
  Peer* p = peer_of(pid);
  if (!p) return false;
  const std::string bytes = request_bytes(kKindNotify, handle, message, wp, text);
  if (p->unsent.size() + bytes.size() > kMaxUnsent) return false;  // the peer is not reading
  p->unsent += bytes;
  if (send_unsent(*p)) return true;
  drop_peer(pid);
  return false;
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

// One request of another process on its connection, and the answer unless
// it is a notification. False when the connection is to be closed (ended,
// broken, not our user's, or not speaking our requests).
bool serve_connection(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  Request rq{};
  // Only our own user's processes may talk to our windows.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid() ||
      !read_all(fd, &rq, sizeof rq) || rq.magic != kMagic || rq.text_len > 65536)
    return false;
  std::string text(rq.text_len, '\0');
  if (rq.text_len != 0 && !read_all(fd, text.data(), rq.text_len)) return false;
  std::int64_t result = 0;
  HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(rq.handle));
  if (Window* w = get_local(h)) {
    if (rq.kind == kKindAlive) {
      result = 1;
    } else if (rq.kind == kKindChild) {
      result = w->children.empty() ? 0 : static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(w->children.front()));
    } else if ((rq.kind == kKindSend || rq.kind == kKindNotify) && crosses(rq.message)) {
      LPARAM lp = carries_text(rq.message) ? reinterpret_cast<LPARAM>(text.c_str()) : 0;
      WPARAM wp = static_cast<WPARAM>(rq.wparam);
      result = SendMessage(h, rq.message, wp, lp);
    }
  }
  if (rq.kind == kKindNotify) return true;
  return write_all(fd, &result, sizeof result);
}

HWND remote_find(const std::string& cls, const std::string& title, bool any_class, bool any_title) {
  std::string dir = plat::win::runtime_dir();
  if (dir.empty()) return nullptr;
  const auto lower = [](std::string t) {
    for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return t;
  };
  const std::string key = (any_class ? "*" : "=" + lower(cls)) + '\n' + (any_title ? "*" : "=" + lower(title));
  FindCache& cache = find_cache();
  if (directory_unchanged(dir)) {
    auto it = cache.answers.find(key);
    if (it != cache.answers.end() && (!it->second || get(it->second))) return it->second;
  }
  ++cache.scans;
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
  cache.answers[key] = found;
  return found;
}

unsigned remote_directory_scans() { return find_cache().scans; }

LRESULT remote_send(Window& w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!crosses(message)) return 0;
  std::string text;
  if (carries_text(message) && lparam) text = reinterpret_cast<LPCSTR>(lparam);
  bool ok = false;
  std::int64_t r = request(w.remote_pid, kKindSend, w.remote_handle, message, wparam, text, &ok);
  return ok ? static_cast<LRESULT>(r) : 0;
}

BOOL remote_notify(Window& w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!crosses(message)) return FALSE;
  std::string text;
  if (carries_text(message) && lparam) text = reinterpret_cast<LPCSTR>(lparam);
  return notify(w.remote_pid, w.remote_handle, message, wparam, text) ? TRUE : FALSE;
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
