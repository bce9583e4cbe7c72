// The far end of a COM port for the drivers' tests: records what the PC
// sends, can echo it (the single-wire phone bus) and puts bytes on the line.
#pragma once

#include <plat/clock.h>
#include <plat/line.h>
#include <plat/pc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drvtest {

using Bytes = std::vector<BYTE>;

class Peer : public plat::line::Device {
 public:
  Bytes got;                          // every byte from the PC, in order
  bool echo = false;                  // every PC byte comes back to the PC
  std::function<void(BYTE)> on_byte;  // called for each PC byte (after the echo)

  void on_char(BYTE v, const plat::line::Format& f) override {
    got.push_back(v);
    if (echo && pc_) pc_->send_char(v, f);
    if (on_byte) on_byte(v);
  }
  // Starts bytes towards the PC now, back to back, in the PC's format.
  void send(const Bytes& bytes, unsigned errors = 0) {
    if (!pc_) return;
    for (BYTE b : bytes) pc_->send_char(b, pc_->format(), errors);
  }
  void set_modem(const plat::line::ModemIn& m) {
    if (pc_) pc_->set_modem(m);
  }
  // The time `n` characters take on the line in the PC's current format.
  plat::clk::Micros char_time(std::size_t n = 1) const {
    return pc_ ? plat::line::char_time_us(pc_->format()) * n : 0;
  }
  Bytes take() {
    Bytes g;
    g.swap(got);
    return g;
  }
};

// Attaches a new peer to a COM port (the port's UART owns it).
inline Peer* attach_peer(int com) {
  static Peer* last = nullptr;
  plat::line::register_factory("drivers-peer", [](const std::string&) {
    auto p = std::make_unique<Peer>();
    last = p.get();
    return p;
  });
  last = nullptr;
  plat::pc::connect_line(com, "sim:drivers-peer");
  return last;
}

}  // namespace drvtest
