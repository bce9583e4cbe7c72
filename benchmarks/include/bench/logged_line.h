// A COM port's line logged both ways, for the benchmarks: a device between the
// PC's UART and the device at the far end that notes every character with its
// times on the wire.
#pragma once

#include <plat/clock.h>
#include <plat/line.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace bench {

using plat::clk::Micros;
using plat::line::Format;

struct WireChar {
  Micros start, end;  // on the wire
  bool from_pc;
  bool echo;  // the single wire handing a PC character back to the PC
  BYTE value = 0;
};

struct WireLog {
  std::vector<WireChar> chars;
  Micros last_end() const { return chars.empty() ? 0 : chars.back().end; }
};

// Sits between the PC's UART and a simulated device and logs both ways.
class LoggedLine : public plat::line::Device, private plat::line::Endpoint {
 public:
  // On a single wire every PC character comes back: those are the echoes.
  LoggedLine(std::unique_ptr<plat::line::Device> inner, std::shared_ptr<WireLog> log, bool single_wire)
      : inner_(std::move(inner)), log_(std::move(log)), single_wire_(single_wire) {}
  ~LoggedLine() override { inner_->detach(); }

  void attach(plat::line::Endpoint* pc) override {
    pc_ = pc;
    inner_->attach(this);
  }
  void detach() override {
    inner_->detach();
    pc_ = nullptr;
  }
  void on_char(BYTE value, const Format& fmt) override {
    const Micros end = plat::clk::peek_us();
    log_->chars.push_back({end - plat::line::char_time_us(fmt), end, true, false, value});
    if (single_wire_) not_echoed_.push_back(value);
    inner_->on_char(value, fmt);
  }
  void on_format(const Format& f) override { inner_->on_format(f); }
  void on_modem(const plat::line::ModemOut& m) override { inner_->on_modem(m); }
  void on_break(bool b) override { inner_->on_break(b); }

 private:
  // The device's characters start now and follow each other.
  void send_char(BYTE value, const Format& fmt, unsigned errors) override {
    const Micros now = plat::clk::peek_us();
    const Micros start = std::max(now, to_pc_end_);
    to_pc_end_ = start + plat::line::char_time_us(fmt);
    const bool echo = !not_echoed_.empty() && not_echoed_.front() == value;
    if (echo) not_echoed_.pop_front();
    log_->chars.push_back({start, to_pc_end_, false, echo, value});
    if (pc_) pc_->send_char(value, fmt, errors);
  }
  void set_modem(const plat::line::ModemIn& in) override {
    if (pc_) pc_->set_modem(in);
  }
  Format format() const override { return pc_ ? pc_->format() : Format{}; }
  plat::line::ModemOut modem_out() const override { return pc_ ? pc_->modem_out() : plat::line::ModemOut{}; }

  std::unique_ptr<plat::line::Device> inner_;
  std::shared_ptr<WireLog> log_;
  bool single_wire_;
  std::deque<BYTE> not_echoed_;
  Micros to_pc_end_ = 0;
};

}  // namespace bench
