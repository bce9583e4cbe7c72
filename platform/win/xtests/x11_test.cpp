// The window layer on a real X server (scripts/xsession.sh starts one, with a
// window manager or without, and a VNC server on localhost): a modal dialog
// or message box stays above the window it disables, even when the user
// clicks that window, and the station's screen reaches a VNC viewer with its
// colours as drawn. Real time throughout: the server and the window manager
// answer in their own time.
#include "../src/internal.h"

#include <plat/resource.h>
#include <plat/window.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace d = plat::win::detail;

// Lets the server, the window manager and our loop answer for a while.
void settle(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    plat::win::pump_waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

QWidget* widget_of(HWND h) {
  d::Window* w = d::get_local(h);
  return w ? w->outer : nullptr;
}

// The centre of a window on the screen.
QPoint centre(HWND h) {
  QWidget* w = widget_of(h);
  return w->mapToGlobal(w->rect().center());
}

// Whose window the user sees at a point of the screen (asks the server).
QWidget* seen_at(QPoint p) { return QApplication::topLevelAt(p); }

bool window_manager_running() {
  return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0;
}

// A click of the user's mouse, through the server.
void click(QPoint p) {
  const std::string cmd = "xdotool mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) +
                          " click 1 sleep 0.1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A picture of the whole screen, as the user sees it, for a person to look at.
void save_screen(const std::string& name) {
  const std::string dir = std::string(VARDO_TEST_OUTPUT_DIR) + "/x11";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(dir + "/" + name + ".png")));
}

class X11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under scripts/xsession.sh";
    d::qt_ensure_app();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "X11Owner";
    wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
    RegisterClass(&wc);
  }
  void TearDown() override {
    plat::win::set_modal_hook(nullptr);
    if (IsWindow(frame)) DestroyWindow(frame);
    settle(100);
  }
  HWND frame = nullptr;
};

// How the owner is put on the screen before the modal window opens.
struct ModalCase {
  const char* name;
  bool message_box;
  bool owner_settled;  // false: the modal window opens while the owner is still being mapped
};

class ModalAbove : public X11, public ::testing::WithParamInterface<ModalCase> {};

const plat::res::DialogItem kItems[] = {
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 60, 50, 50, 14},
};
const plat::res::Dialog kDialog{{-1, "MODAL"}, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 170, 70,
                                "Log In", "MS Sans Serif", 8, nullptr, nullptr, kItems, 1};

INT_PTR modal_proc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

TEST_P(ModalAbove, StaysAboveItsDisabledOwner) {
  const ModalCase& c = GetParam();
  frame = CreateWindow("X11Owner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr,
                       nullptr);
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  if (c.owner_settled) settle(500);
  bool checked = false;
  plat::win::set_modal_hook([&](HWND modal) {
    if (checked) return;
    checked = true;
    // The window manager has had time to place, stack and focus both.
    settle(800);
    QWidget* mw = widget_of(modal);
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(seen_at(centre(modal)), mw) << "the modal window is hidden behind another";
    // Transient for the window it belongs to, so a window manager keeps it above.
    ASSERT_NE(mw->windowHandle(), nullptr);
    EXPECT_EQ(mw->windowHandle()->transientParent(), widget_of(frame)->windowHandle());
    // The user clicks the disabled owner, away from the modal window.
    const QPoint owner_point = widget_of(frame)->mapToGlobal(QPoint(20, widget_of(frame)->height() - 20));
    ASSERT_NE(seen_at(owner_point), mw);
    click(owner_point);
    settle(800);
    EXPECT_EQ(seen_at(centre(modal)), mw) << "the disabled owner came forward over the modal window";
    save_screen(std::string(c.name) + (window_manager_running() ? "_wm" : "_no_wm"));
    EXPECT_EQ(GetActiveWindow(), modal);
    EXPECT_FALSE(IsWindowEnabled(frame));
    if (c.message_box) PostMessage(modal, WM_COMMAND, IDOK, 0);
    else EndDialog(modal, IDOK);
  });
  if (c.message_box) {
    EXPECT_EQ(MessageBox(frame, "The phone does not answer.", "Vardo Error", MB_OK | MB_ICONEXCLAMATION), IDOK);
  } else {
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kDialog, frame, modal_proc, 0), IDOK);
  }
  EXPECT_TRUE(checked);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

INSTANTIATE_TEST_SUITE_P(Table, ModalAbove,
                         ::testing::Values(ModalCase{"dialog", false, true},
                                           ModalCase{"message_box", true, true},
                                           ModalCase{"dialog_at_start_up", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window that is not modal (a library's information window) over the
// maximised main window: shown above it, and still above it after the user
// clicks the main window. Its owner is the main window itself, or a hidden
// window whose chain of owners never reaches a shown one (the window a
// user-interface library keeps for itself).
struct ModelessCase {
  const char* name;
  bool hidden_owner;
};

const plat::res::Dialog kInformation{{-1, "INFO"}, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 60, 60, 200, 120,
                                     "Phone Identity Information", "MS Sans Serif", 8, nullptr, nullptr, kItems, 1};

INT_PTR modeless_proc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

class ModelessAbove : public X11, public ::testing::WithParamInterface<ModelessCase> {
 protected:
  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
    if (IsWindow(hidden)) DestroyWindow(hidden);
    X11::TearDown();
  }
  HWND hidden = nullptr;
  HWND window = nullptr;
};

TEST_P(ModelessAbove, StaysAboveTheMainWindow) {
  const ModelessCase& c = GetParam();
  frame = CreateWindow("X11Owner", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  settle(500);
  HWND owner = frame;
  if (c.hidden_owner) {
    hidden = CreateWindow("X11Owner", "Library", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    owner = hidden;
  }
  window = CreateDialogIndirectParam(nullptr, &kInformation, owner, modeless_proc, 0);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  settle(800);
  QWidget* ww = widget_of(window);
  ASSERT_NE(ww, nullptr);
  ASSERT_NE(ww->windowHandle(), nullptr);
  EXPECT_EQ(ww->windowHandle()->transientParent(), widget_of(frame)->windowHandle());
  EXPECT_EQ(seen_at(centre(window)), ww) << "the window opened behind the main window";
  const QPoint main_point = widget_of(frame)->mapToGlobal(QPoint(widget_of(frame)->width() - 40,
                                                                 widget_of(frame)->height() - 40));
  ASSERT_NE(seen_at(main_point), ww);
  click(main_point);
  settle(800);
  EXPECT_EQ(seen_at(centre(window)), ww) << "a click on the main window hid the window";
  save_screen(std::string("modeless_") + c.name + (window_manager_running() ? "_wm" : "_no_wm"));
}

INSTANTIATE_TEST_SUITE_P(Table, ModelessAbove,
                         ::testing::Values(ModelessCase{"owned_by_the_main_window", false},
                                           ModelessCase{"owned_by_a_hidden_window", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame the window manager puts around a window, as it tells it.
std::string frame_extents(QWidget* w) {
  const std::string cmd = "xprop -id " + std::to_string(w->windowHandle()->winId()) + " _NET_FRAME_EXTENTS";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  const auto eq = out.find("= ");
  return eq == std::string::npos ? out : out.substr(eq + 2);
}

// A dialog has no sizing border, so a window manager draws no resize handle
// along its bottom edge: its frame is as thin at the bottom as at the sides.
// The main window keeps its sizing border.
TEST_F(X11, ADialogHasNoResizeHandle) {
  if (!window_manager_running()) GTEST_SKIP() << "no window manager: nothing draws a handle";
  frame = CreateWindow("X11Owner", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(frame, SW_SHOWNORMAL);
  HWND dialog = CreateDialogIndirectParam(nullptr, &kInformation, frame, modeless_proc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  settle(800);
  auto sides = [](const std::string& extents) {
    int left = -1, right = -1, top = -1, bottom = -1;
    std::sscanf(extents.c_str(), "%d, %d, %d, %d", &left, &right, &top, &bottom);
    return std::vector<int>{left, right, top, bottom};
  };
  const std::vector<int> d = sides(frame_extents(widget_of(dialog)));
  const std::vector<int> m = sides(frame_extents(widget_of(frame)));
  ASSERT_GE(d[0], 0) << frame_extents(widget_of(dialog));
  EXPECT_EQ(d[3], d[0]) << "a handle along the dialog's bottom edge: " << frame_extents(widget_of(dialog));
  EXPECT_GT(m[3], m[0]) << "the main window lost its sizing handle: " << frame_extents(widget_of(frame));
  save_screen("dialog_without_handle");
  DestroyWindow(dialog);
}

// A window the station shows before long work that lets no messages
// through (a flash of several minutes): shown and painted at once, its text
// is on the screen while the work runs, not only at the loop's next pass.
const plat::res::DialogItem kFlashingItems[] = {
    {"STATIC", 100, "Flashing phone... upto 7 minutes", SS_CENTER | WS_VISIBLE, 0, 10, 20, 180, 10},
};
const plat::res::Dialog kFlashing{{-1, "FLASHING"}, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 200, 50,
                                  "Flash Phone", "MS Sans Serif", 8, nullptr, nullptr, kFlashingItems, 1};

// How many pixels of a window's child are dark on the screen, as the server
// has them.
int dark_pixels_on_screen(HWND child) {
  QWidget* w = widget_of(child);
  const QPoint at = w->mapToGlobal(QPoint(0, 0));
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
  return dark;
}

TEST_F(X11, AWindowShownBeforeLongWorkHasItsTextOnTheScreen) {
  frame = CreateWindow("X11Owner", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  settle(500);
  HWND window = CreateDialogIndirectParam(nullptr, &kFlashing, frame, modeless_proc, 0);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  // The work starts: nothing is let through from here on.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(dark_pixels_on_screen(GetDlgItem(window, 100)), 20) << "the text is not on the screen";
  save_screen(std::string("flashing_before_work") + (window_manager_running() ? "_wm" : "_no_wm"));
  DestroyWindow(window);
}

TEST_F(X11, TheWindowManagerIsThereWhenAsked) {
  // The test command runs this program with a window manager and without.
  if (std::getenv("VARDO_EXPECT_WM")) EXPECT_TRUE(window_manager_running());
  else EXPECT_FALSE(window_manager_running());
}

// ---- the screen over VNC ---------------------------------------------------

// Whether anything but the loopback addresses listens on a TCP port.
struct Listeners {
  int loopback = 0, other = 0;
};

Listeners listeners_of(int port) {
  Listeners out;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (state != "0A") continue;  // LISTEN
      const auto colon = local.rfind(':');
      if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
      const std::string address = local.substr(0, colon);
      const bool loopback = address == "0100007F" || address == "00000000000000000000000001000000";
      ++(loopback ? out.loopback : out.other);
    }
  }
  return out;
}

// A minimal VNC viewer: no authentication, raw pixels, 32 bits, red in bits
// 16-23, green 8-15, blue 0-7.
class Viewer {
 public:
  explicit Viewer(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && handshake();
  }
  ~Viewer() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The colour of one pixel of the screen, as 0xRRGGBB; -1 when it failed.
  long pixel(int x, int y) {
    const unsigned char req[10] = {3, 0, static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(x),
                                   static_cast<unsigned char>(y >> 8), static_cast<unsigned char>(y), 0, 1, 0, 1};
    if (!send(req, sizeof req)) return -1;
    for (;;) {
      unsigned char type;
      if (!recv(&type, 1)) return -1;
      if (type == 0) break;  // a framebuffer update
      if (type == 2) continue;  // bell
      if (type == 3) {  // cut text: skip it
        unsigned char head[7];
        if (!recv(head, 7)) return -1;
        std::vector<unsigned char> text((head[3] << 24) | (head[4] << 16) | (head[5] << 8) | head[6]);
        if (!text.empty() && !recv(text.data(), text.size())) return -1;
        continue;
      }
      return -1;
    }
    unsigned char head[3];
    if (!recv(head, 3)) return -1;
    const int rects = (head[1] << 8) | head[2];
    long colour = -1;
    for (int i = 0; i < rects; ++i) {
      unsigned char r[12];
      if (!recv(r, 12)) return -1;
      const int w = (r[4] << 8) | r[5], h = (r[6] << 8) | r[7];
      const int encoding = (r[8] << 24) | (r[9] << 16) | (r[10] << 8) | r[11];
      if (encoding != 0) return -1;
      std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
      if (!px.empty() && !recv(px.data(), px.size())) return -1;
      // Little-endian 32-bit pixels.
      if (!px.empty()) colour = (long(px[2]) << 16) | (long(px[1]) << 8) | long(px[0]);
    }
    return colour;
  }

 private:
  bool send(const void* p, std::size_t n) { return ::send(fd_, p, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n); }
  bool recv(void* p, std::size_t n) {
    auto* b = static_cast<unsigned char*>(p);
    while (n) {
      const ssize_t got = ::recv(fd_, b, n, 0);
      if (got <= 0) return false;
      b += got;
      n -= static_cast<std::size_t>(got);
    }
    return true;
  }
  bool handshake() {
    char version[12];
    if (!recv(version, 12) || std::string(version, 4) != "RFB ") return false;
    if (!send("RFB 003.008\n", 12)) return false;
    unsigned char count;
    if (!recv(&count, 1) || count == 0) return false;
    std::vector<unsigned char> types(count);
    if (!recv(types.data(), count)) return false;
    bool none = false;
    for (unsigned char t : types) none |= t == 1;
    if (!none) return false;  // the station's screen asks for no password on localhost
    const unsigned char choose = 1, shared = 1;
    unsigned char result[4];
    if (!send(&choose, 1) || !recv(result, 4) || result[3] != 0) return false;
    if (!send(&shared, 1)) return false;
    unsigned char init[24];
    if (!recv(init, 24)) return false;
    width_ = (init[0] << 8) | init[1];
    height_ = (init[2] << 8) | init[3];
    std::vector<unsigned char> name((init[20] << 24) | (init[21] << 16) | (init[22] << 8) | init[23]);
    if (!name.empty() && !recv(name.data(), name.size())) return false;
    // 32 bits a pixel, depth 24, little endian, true colour, 255 each, shifts 16/8/0.
    const unsigned char format[20] = {0, 0, 0, 0, 32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0};
    const unsigned char raw[8] = {2, 0, 0, 1, 0, 0, 0, 0};
    return send(format, sizeof format) && send(raw, sizeof raw);
  }
  int fd_ = -1;
  bool ok_ = false;
  int width_ = 0, height_ = 0;
};

TEST_F(X11, TheScreenReachesAViewerOnLocalhostWithItsColours) {
  const char* port_text = std::getenv("VARDO_VNC_PORT");
  if (!port_text) GTEST_SKIP() << "no VNC server: run under scripts/xsession.sh --vnc";
  const int port = std::atoi(port_text);
  const Listeners l = listeners_of(port);
  EXPECT_GT(l.loopback, 0);
  EXPECT_EQ(l.other, 0) << "the VNC server listens beyond localhost";

  // Three windows side by side in pure red, green and blue.
  const struct {
    const char* name;
    COLORREF colour;
    long seen;
  } patches[] = {{"red", RGB(255, 0, 0), 0xFF0000}, {"green", RGB(0, 255, 0), 0x00FF00}, {"blue", RGB(0, 0, 255), 0x0000FF}};
  std::vector<HWND> windows;
  int x = 100;
  for (const auto& p : patches) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    const std::string cls = std::string("X11Patch_") + p.name;
    wc.lpszClassName = cls.c_str();
    wc.hbrBackground = CreateSolidBrush(p.colour);
    RegisterClass(&wc);
    HWND h = CreateWindow(cls.c_str(), p.name, WS_POPUP, x, 100, 150, 150, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(h, SW_SHOWNOACTIVATE);
    windows.push_back(h);
    x += 200;
  }
  settle(800);
  Viewer v(port);
  ASSERT_TRUE(v.ok());
  EXPECT_GT(v.width(), 0);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const QPoint c = centre(windows[i]);
    // The server reads the screen in its own time: its first picture after a
    // viewer connects may come before it has.
    long seen = -1;
    for (int tries = 0; tries < 20 && seen != patches[i].seen; ++tries) {
      if (tries) settle(100);
      seen = v.pixel(c.x(), c.y());
    }
    EXPECT_EQ(seen, patches[i].seen) << patches[i].name;
  }
  for (HWND h : windows) DestroyWindow(h);
}

}  // namespace
