// A simulated device on a pseudo-terminal: what the other end writes reaches
// the device, and what the device sends is written back. A pseudo-terminal
// carries bytes only, so characters arrive in the device's own format and
// the modem signals go nowhere.
#pragma once

#include <plat/clock.h>
#include <plat/line.h>

#include <functional>
#include <memory>
#include <string>

namespace sim {

class PtyLine : private plat::line::Endpoint {
 public:
  // Opens a new pseudo-terminal in raw mode; path() is the end to give to
  // the station. ok() is false with error() set when that failed.
  explicit PtyLine(std::unique_ptr<plat::line::Device> device);
  ~PtyLine() override;
  bool ok() const { return master_ >= 0; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  // Every byte in (true) and out (false), for a trace.
  void set_trace(std::function<void(bool in, BYTE b)> t) { trace_ = std::move(t); }

 private:
  void send_char(BYTE value, const plat::line::Format& fmt, unsigned errors) override;
  void set_modem(const plat::line::ModemIn&) override {}
  plat::line::Format format() const override;
  plat::line::ModemOut modem_out() const override { return {true, true}; }
  void readable();

  std::unique_ptr<plat::line::Device> device_;
  int master_ = -1, slave_ = -1;
  std::string path_, error_;
  plat::clk::WatchId watch_ = 0;
  std::function<void(bool, BYTE)> trace_;
};

}  // namespace sim
