// A COM port's line to a host serial device or a pseudo-terminal (not a public header).
#pragma once

#include <plat/clock.h>
#include <plat/line.h>

#include <memory>
#include <string>

namespace plat::pc::host {

// The ioctl that reads and sets the modem lines (TIOCMGET, TIOCMBIS, TIOCMBIC);
// tests replace it, since pseudo-terminals have no modem lines.
using ModemIoctl = int (*)(int fd, unsigned long request, int* bits);
void set_modem_ioctl(ModemIoctl fn);  // nullptr: the host's ioctl

// How often the modem inputs are read while a line is attached.
inline constexpr clk::Micros kModemPollUs = 10000;

class HostLine : public line::Device {
 public:
  // Takes fd (and keep_fd, a descriptor held open for the line's life, or -1).
  HostLine(int fd, std::string path, bool pty, int keep_fd);
  ~HostLine() override;
  HostLine(const HostLine&) = delete;
  HostLine& operator=(const HostLine&) = delete;

  // The device's path; for a pseudo-terminal the path its peer opens.
  const std::string& path() const { return path_; }
  bool has_modem_lines() const { return has_modem_; }

  void attach(line::Endpoint* pc) override;
  void detach() override;
  void on_char(BYTE value, const line::Format& fmt) override;
  void on_char_taken(BYTE value, const line::Format& fmt) override;
  void on_format(const line::Format& fmt) override;
  void on_modem(const line::ModemOut& out) override;
  void on_break(bool on) override;

 private:
  void readable();
  void poll_modem(bool force);
  void flush();
  void emit(BYTE value, unsigned errors);

  int fd_;
  int keep_fd_;
  std::string path_;
  bool pty_;
  bool has_modem_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  clk::WatchId watch_ = 0;
  clk::HookId hook_ = 0;
  std::string out_;
  int mark_ = 0;  // parity-mark parsing: 1 after 0xFF, 2 after 0xFF 0x00
  bool parity_on_ = false;
  bool parity_warned_ = false;
  clk::Micros last_poll_ = 0;
  line::ModemIn last_in_;
};

// A host serial device ("/dev/ttyS0"); nullptr with an error text when it is none.
std::unique_ptr<HostLine> open_device(const std::string& path, std::string* error);
// A new pseudo-terminal; its path() is the slave's.
std::unique_ptr<HostLine> open_pty(std::string* error);

}  // namespace plat::pc::host
