// Host serial devices and pseudo-terminals as the far end of a COM port.
//
// The UART's divisor and LCR become the termios speed and frame, its DTR and
// RTS the device's; CTS, DSR, DCD and RI are read back into the MSR at
// interrupt points, at most every kModemPollUs. Receive errors come marked
// (PARMRK) and go into the LSR with their byte. A pseudo-terminal has no modem
// lines and no parity: its line goes on without them.
#include "host_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace plat::pc::host {
namespace {

int host_ioctl(int fd, unsigned long request, int* bits) { return ::ioctl(fd, request, bits); }

ModemIoctl& modem_ioctl() {
  static ModemIoctl fn = &host_ioctl;
  return fn;
}

constexpr std::size_t kMaxPending = 65536;

struct Speed {
  DWORD rate;
  speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},
};

// The standard speed nearest to the rate.
speed_t speed_code(DWORD rate) {
  const Speed* best = &kSpeeds[0];
  for (const Speed& s : kSpeeds) {
    const DWORD d = s.rate > rate ? s.rate - rate : rate - s.rate;
    const DWORD bd = best->rate > rate ? best->rate - rate : rate - best->rate;
    if (d < bd) best = &s;
  }
  return best->code;
}

void set_frame(termios& t, const line::Format& f) {
  t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  const int bits = f.data_bits < 5 ? 5 : (f.data_bits > 8 ? 8 : f.data_bits);
  t.c_cflag |= sizes[bits - 5];
  if (f.stop_bits >= 2) t.c_cflag |= CSTOPB;
  switch (f.parity) {
    case line::Parity::None: break;
    case line::Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case line::Parity::Even: t.c_cflag |= PARENB; break;
    case line::Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case line::Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
  }
  const speed_t sp = speed_code(f.bit_rate);
  cfsetispeed(&t, sp);
  cfsetospeed(&t, sp);
}

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

void set_modem_ioctl(ModemIoctl fn) { modem_ioctl() = fn ? fn : &host_ioctl; }

HostLine::HostLine(int fd, std::string path, bool pty, int keep_fd)
    : fd_(fd), keep_fd_(keep_fd), path_(std::move(path)), pty_(pty) {
  int bits = 0;
  has_modem_ = modem_ioctl()(fd_, TIOCMGET, &bits) == 0;
}

HostLine::~HostLine() {
  *alive_ = false;
  detach();
  ::close(fd_);
  if (keep_fd_ >= 0) ::close(keep_fd_);
}

void HostLine::attach(line::Endpoint* pc) {
  detach();
  Device::attach(pc);
  if (!pc) return;
  watch_ = clk::watch_fd(fd_, [this, alive = alive_] {
    if (*alive) readable();
  });
  if (has_modem_) {
    hook_ = clk::add_interrupt_point_hook([this, alive = alive_] {
      if (*alive) poll_modem(false);
    });
    poll_modem(true);
  }
}

void HostLine::detach() {
  if (watch_) clk::unwatch_fd(watch_);
  if (hook_) clk::remove_interrupt_point_hook(hook_);
  watch_ = 0;
  hook_ = 0;
  Device::detach();
}

// A character goes to the host as soon as the UART has taken it: the kernel's
// driver paces it at the line's speed, so a frame the driver hands over whole
// leaves whole even when this process is late to see each character end.
void HostLine::on_char_taken(BYTE value, const line::Format&) {
  if (out_.size() < kMaxPending) out_.push_back(static_cast<char>(value));
  flush();
}

void HostLine::on_char(BYTE, const line::Format&) { flush(); }

void HostLine::flush() {
  while (!out_.empty()) {
    const ssize_t n = ::write(fd_, out_.data(), out_.size());
    if (n <= 0) return;  // full: the rest goes with the next character
    out_.erase(0, static_cast<std::size_t>(n));
  }
}

void HostLine::on_format(const line::Format& fmt) {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return;
  if (!pty_) {
    // A real device: raw, modem lines under the UART's control, errors marked.
    cfmakeraw(&t);
    t.c_iflag = INPCK | PARMRK;
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(HUPCL | CRTSCTS);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
  }
  // A pseudo-terminal shares its settings with the peer: only the frame is ours.
  set_frame(t, fmt);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0 && (t.c_cflag & PARENB)) {
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  termios now{};
  parity_on_ = ::tcgetattr(fd_, &now) == 0 && (now.c_cflag & PARENB);
  if (fmt.parity != line::Parity::None && !parity_on_ && !parity_warned_) {
    parity_warned_ = true;
    std::fprintf(stderr, "%s: no parity on this line; going on without it\n", path_.c_str());
  }
}

void HostLine::on_modem(const line::ModemOut& out) {
  if (!has_modem_) return;
  int on = (out.dtr ? TIOCM_DTR : 0) | (out.rts ? TIOCM_RTS : 0);
  int off = (TIOCM_DTR | TIOCM_RTS) & ~on;
  if (on) modem_ioctl()(fd_, TIOCMBIS, &on);
  if (off) modem_ioctl()(fd_, TIOCMBIC, &off);
}

void HostLine::on_break(bool on) { ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK); }

void HostLine::poll_modem(bool force) {
  if (!pc_) return;
  const clk::Micros now = clk::peek_us();
  if (!force && now - last_poll_ < kModemPollUs) return;
  last_poll_ = now;
  flush();
  int bits = 0;
  if (modem_ioctl()(fd_, TIOCMGET, &bits) != 0) return;
  const line::ModemIn in{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RNG) != 0,
                         (bits & TIOCM_CAR) != 0};
  if (force || !(in == last_in_)) {
    last_in_ = in;
    pc_->set_modem(in);
  }
}

void HostLine::emit(BYTE value, unsigned errors) {
  if (pc_) pc_->send_char(value, pc_->format(), errors);
}

void HostLine::readable() {
  BYTE buf[512];
  const ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    std::fprintf(stderr, "%s: line lost\n", path_.c_str());
    if (watch_) clk::unwatch_fd(watch_);
    watch_ = 0;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    const BYTE b = buf[i];
    if (pty_) {
      emit(b, 0);
      continue;
    }
    // PARMRK: 0xFF 0xFF is a 0xFF byte, 0xFF 0x00 0x00 a break, 0xFF 0x00 c a
    // character with a parity or framing error.
    switch (mark_) {
      case 0:
        if (b == 0xFF) mark_ = 1;
        else emit(b, 0);
        break;
      case 1:
        mark_ = 0;
        if (b == 0x00) {
          mark_ = 2;
        } else {
          emit(0xFF, 0);
          if (b != 0xFF) emit(b, 0);
        }
        break;
      default:
        mark_ = 0;
        if (b == 0x00) emit(0x00, line::kBreak);
        else emit(b, parity_on_ ? line::kParityError : line::kFramingError);
        break;
    }
  }
}

std::unique_ptr<HostLine> open_device(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno_text(path);
    return nullptr;
  }
  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    ::close(fd);
    if (error) *error = path + ": not a serial device";
    return nullptr;
  }
  return std::make_unique<HostLine>(fd, path, false, -1);
}

std::unique_ptr<HostLine> open_pty(std::string* error) {
  const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
    if (error) *error = errno_text("pseudo-terminal");
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // Held open so that the line does not hang up while no peer has it open.
  const int keep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t{};
  if (keep >= 0 && ::tcgetattr(keep, &t) == 0) {
    cfmakeraw(&t);
    ::tcsetattr(keep, TCSANOW, &t);
  }
  return std::make_unique<HostLine>(fd, name, true, keep);
}

}  // namespace plat::pc::host
