#include "pty_line.h"

#include <sim/faults.h>
#include <sim/peer.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

const Peer* peer_of(plat::line::Device* d) {
  if (auto* f = dynamic_cast<FaultyLine*>(d)) d = f->inner();
  return dynamic_cast<const Peer*>(d);
}

}  // namespace

PtyLine::PtyLine(std::unique_ptr<plat::line::Device> device) : device_(std::move(device)) {
  int m = posix_openpt(O_RDWR | O_NOCTTY);
  if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) {
    error_ = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    if (m >= 0) ::close(m);
    return;
  }
  const char* name = ptsname(m);
  path_ = name ? name : "";
  // Holding the other end open keeps the line up while the station closes
  // and reopens it; raw, so that nothing is echoed or translated.
  slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
  termios t{};
  if (slave_ < 0 || tcgetattr(slave_, &t) != 0) {
    error_ = std::string("cannot open ") + path_ + ": " + std::strerror(errno);
    ::close(m);
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
    return;
  }
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
  master_ = m;
  device_->attach(this);
  watch_ = plat::clk::watch_fd(master_, [this] { readable(); });
}

PtyLine::~PtyLine() {
  if (watch_) plat::clk::unwatch_fd(watch_);
  if (device_) device_->detach();
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

plat::line::Format PtyLine::format() const {
  const Peer* p = peer_of(device_.get());
  return p ? p->format() : plat::line::Format{};
}

void PtyLine::send_char(BYTE value, const plat::line::Format&, unsigned) {
  if (trace_) trace_(false, value);
  // When the other end does not read and the line's buffer is full, the
  // character is lost, as on a cable nobody listens to.
  ssize_t n;
  do n = ::write(master_, &value, 1);
  while (n < 0 && errno == EINTR);
}

void PtyLine::readable() {
  BYTE buf[256];
  ssize_t n = ::read(master_, buf, sizeof buf);
  for (ssize_t i = 0; i < n; ++i) {
    if (trace_) trace_(true, buf[i]);
    device_->on_char(buf[i], format());
  }
}

}  // namespace sim
