// Fault injection on a line: a policy that says what happens to each
// character, and a wrapper device that applies it between the PC and any
// simulated device.
//
// Characters are counted per direction from 0. A rule applies to the
// characters first .. first+count-1, and with `every` again in each later
// period of that many characters. Silence is a time window instead.
// The NAK rule counts complete frames of a protocol peer that would be
// acknowledged: those it selects are answered with a NAK instead.
#pragma once

#include <sim/peer.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sim {

enum class Dir { ToPc, FromPc };
enum class Fault { Drop, Corrupt, Delay, Duplicate, Silence, Nak };

struct FaultRule {
  Dir dir = Dir::ToPc;
  Fault fault = Fault::Drop;
  std::uint64_t first = 0;
  std::uint64_t count = 1;
  std::uint64_t every = 0;
  BYTE xor_mask = 0xFF;      // Corrupt: bits flipped
  unsigned errors = 0;       // Corrupt: receive errors reported with the character
  Micros delay_us = 0;       // Delay
  Micros from_us = 0, until_us = 0;  // Silence: [from, until) on the clock
};

class FaultPolicy {
 public:
  void add(const FaultRule& rule) { rules_.push_back(rule); }
  void clear() { rules_.clear(); }

  struct Verdict {
    int copies = 1;  // 0 dropped, 2 duplicated
    BYTE xor_mask = 0;
    unsigned errors = 0;
    Micros delay_us = 0;
  };
  // The fate of the next character in `dir`, at the clock's time `now`.
  Verdict next_char(Dir dir, Micros now);
  // Whether the next frame that would be acknowledged gets a NAK.
  bool next_frame_naked();

  std::uint64_t chars(Dir dir) const { return dir == Dir::ToPc ? to_pc_ : from_pc_; }
  std::uint64_t faults_applied() const { return applied_; }

 private:
  static bool selects(const FaultRule& r, std::uint64_t index);
  std::vector<FaultRule> rules_;
  std::uint64_t to_pc_ = 0, from_pc_ = 0, frames_ = 0, applied_ = 0;
};

// Rules from text, separated by ';':
//   drop|corrupt|dup:<dir>:<first>[:<count>[:<every>]]
//   delay:<dir>:<first>:<count>:<every>:<microseconds>
//   silence:<dir>:<from ms>:<until ms>
//   nak:<first>[:<count>[:<every>]]
// <dir> is "topc" or "frompc". False with an error text when a rule is wrong.
bool parse_fault_rules(const std::string& text, FaultPolicy* policy, std::string* error);

// Wraps a device: what the PC sends reaches the inner device, and what the
// inner device sends reaches the PC, both through the policy.
class FaultyLine : public plat::line::Device, private plat::line::Endpoint {
 public:
  FaultyLine(std::unique_ptr<plat::line::Device> inner, std::shared_ptr<FaultPolicy> policy);
  ~FaultyLine() override;
  plat::line::Device* inner() { return inner_.get(); }
  FaultPolicy& policy() { return *policy_; }

  void attach(plat::line::Endpoint* pc) override;
  void detach() override;
  void on_char(BYTE value, const Format& fmt) override;
  void on_format(const Format& f) override { inner_->on_format(f); }
  void on_modem(const plat::line::ModemOut& m) override { inner_->on_modem(m); }
  void on_break(bool b) override { inner_->on_break(b); }

 private:
  // The inner device's view of the PC.
  void send_char(BYTE value, const Format& fmt, unsigned errors) override;
  void set_modem(const plat::line::ModemIn& in) override;
  Format format() const override;
  plat::line::ModemOut modem_out() const override;

  struct Held {
    Micros at;
    BYTE value;
    Format fmt;
    unsigned errors;
  };
  void hold(std::deque<Held>& q, Micros& last, Held h, bool to_pc);
  void release(std::deque<Held>& q, bool to_pc);

  std::unique_ptr<plat::line::Device> inner_;
  std::shared_ptr<FaultPolicy> policy_;
  std::deque<Held> to_pc_q_, from_pc_q_;
  Micros to_pc_last_ = 0, from_pc_last_ = 0;
  Timers timers_;
};

}  // namespace sim
