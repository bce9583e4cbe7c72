// Common ground of the simulated devices: character times, events on the
// clock's timeline that die with their owner, and a transmitter that puts
// bytes on the wire one character time apart in the device's own format.
#pragma once

#include <plat/clock.h>
#include <plat/line.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace sim {

using plat::clk::Micros;
using plat::line::Format;

// One character on the wire in the format (as the line layer counts it).
Micros char_us(const Format& f);

// Events scheduled by one owner; those still pending are cancelled with it.
class Timers {
 public:
  Timers() = default;
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;
  ~Timers() { cancel_all(); }
  plat::clk::EventId in(Micros delta, std::function<void()> fn);
  plat::clk::EventId at(Micros when, std::function<void()> fn);
  void cancel(plat::clk::EventId& id);  // sets id to 0
  void cancel_all();

 private:
  std::set<plat::clk::EventId> pending_;
};

class Peer : public plat::line::Device {
 public:
  explicit Peer(const Format& own) : own_(own) {}
  const Format& format() const { return own_; }
  // Protocol faults the device saw in what the PC sent (wrong checksums
  // excepted: those are line faults). A clean exchange leaves this empty.
  const std::vector<std::string>& violations() const { return violations_; }

 protected:
  // Changes the format of what the device sends and expects.
  void set_format(const Format& f) { own_ = f; }
  // Queues bytes; `done` runs when the last of them is complete on the wire.
  void send(std::vector<BYTE> bytes, std::function<void()> done = {});
  bool transmitting() const { return busy_; }
  // Drops what is not yet on the wire (the character in flight completes).
  void stop_sending();
  // When the last character this device started ends.
  Micros tx_end() const { return tx_end_; }
  void violation(std::string text) { violations_.push_back(std::move(text)); }
  // A character from the PC in another format than the device's own, or with
  // receive errors, arrives as garbage.
  bool garbled(const Format& fmt) const { return !(fmt == own_); }

  Timers timers_;

 private:
  struct Chunk {
    std::vector<BYTE> bytes;
    std::size_t next = 0;
    std::function<void()> done;
  };
  void pump();

  Format own_;
  std::deque<Chunk> queue_;
  bool busy_ = false;
  bool in_pump_ = false;
  Micros tx_end_ = 0;
  std::vector<std::string> violations_;
};

// XOR of the bytes [first, last).
BYTE xor_of(const std::vector<BYTE>& bytes, std::size_t first = 0, std::size_t last = SIZE_MAX);

}  // namespace sim
