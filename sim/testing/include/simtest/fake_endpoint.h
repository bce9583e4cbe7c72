// A PC side of a line for tests of the simulated devices: records every
// character a device sends (with its time, format and errors) and delivers
// the PC's characters at the pace of the PC's format, on the clock.
#pragma once

#include <plat/clock.h>
#include <plat/line.h>
#include <sim/message.h>
#include <sim/peer.h>
#include <simtest/bytes.h>

#include <cstdio>
#include <string>
#include <vector>

namespace simtest {

using plat::line::Format;
using plat::line::Parity;

inline const Format k8N1_9600{9600, 8, Parity::None, 1};
inline const Format k8O1_9600{9600, 8, Parity::Odd, 1};

struct SentChar {
  plat::clk::Micros at;  // when the device started it
  BYTE value;
  Format fmt;
  unsigned errors;
  bool during_delivery;  // sent while the device took a character of the PC's (an echo)
};

class FakeEndpoint : public plat::line::Endpoint {
 public:
  explicit FakeEndpoint(Format pc_format) : fmt_(pc_format) {}
  ~FakeEndpoint() override { timers_.cancel_all(); }

  void plug(plat::line::Device* d) {
    dev_ = d;
    d->attach(this);
  }

  // Endpoint
  void send_char(BYTE value, const Format& fmt, unsigned errors) override {
    sent.push_back({plat::clk::peek_us(), value, fmt, errors, delivering_});
  }
  void set_modem(const plat::line::ModemIn& in) override { modem_in.push_back(in); }
  Format format() const override { return fmt_; }
  plat::line::ModemOut modem_out() const override { return out_; }

  // The PC changes its format or its modem outputs.
  void set_format(const Format& f) {
    fmt_ = f;
    if (dev_) dev_->on_format(f);
  }
  void set_modem_out(const plat::line::ModemOut& m) {
    out_ = m;
    if (dev_) dev_->on_modem(m);
  }

  // The PC sends bytes back to back, after whatever it is still sending;
  // each reaches the device one character time after it starts.
  void pc_send(const std::vector<BYTE>& bytes, plat::clk::Micros gap_us = 0) {
    plat::clk::Micros t = std::max(plat::clk::peek_us(), pc_busy_until_) + gap_us;
    for (BYTE b : bytes) {
      t += sim::char_us(fmt_);
      Format f = fmt_;
      timers_.at(t, [this, b, f] {
        delivering_ = true;
        if (dev_) dev_->on_char(b, f);
        delivering_ = false;
      });
    }
    pc_busy_until_ = t;
  }

  // Values of the recorded characters from index `from`, and clearing.
  std::vector<BYTE> bytes(std::size_t from = 0) const {
    std::vector<BYTE> v;
    for (std::size_t i = from; i < sent.size(); ++i) v.push_back(sent[i].value);
    return v;
  }
  void clear() { sent.clear(); }
  // What the device sent of its own accord (echoes left out).
  std::vector<BYTE> own_bytes() const {
    std::vector<BYTE> v;
    for (const auto& c : sent)
      if (!c.during_delivery) v.push_back(c.value);
    return v;
  }
  std::vector<BYTE> echoes() const {
    std::vector<BYTE> v;
    for (const auto& c : sent)
      if (c.during_delivery) v.push_back(c.value);
    return v;
  }

  std::vector<SentChar> sent;
  std::vector<plat::line::ModemIn> modem_in;

 private:
  Format fmt_;
  plat::line::ModemOut out_{true, true};
  plat::line::Device* dev_ = nullptr;
  plat::clk::Micros pc_busy_until_ = 0;
  bool delivering_ = false;
  sim::Timers timers_;
};

// The station's software-version request to a phone behind the bus box.
inline sim::Message box_phone_version_request(BYTE frame_id = 31) {
  sim::Message m;
  m.frame_id = frame_id;
  m.dest = 0;
  m.src = 16;
  m.type = 0xD1;
  m.extra_1 = 0;
  m.extra_2 = 1;
  m.data = {0, 3, 0};
  return m;
}

}  // namespace simtest
