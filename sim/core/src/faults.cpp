/*
 * Carries characters both ways between the PC and an inner device and applies the faults that
 * rules select. FaultyLine is a device to the PC and an endpoint to the inner device; for a
 * character in either direction it takes one verdict from the policy, then forwards the copies at
 * once or through that direction's queue. The policy keeps its own count for each direction and
 * for frames, and these counts are the positions that rules refer to, so it must be asked exactly
 * once per character or frame.
 */
#include <sim/faults.h>

#include <algorithm>
#include <cstdlib>

namespace sim {

// With every at 0 the rule covers one run of count positions from first; otherwise the run
// repeats. First 1, count 1, every 3 selects 1, 4, 7: position 4 has offset 3, and 3 % 3 is 0.
bool FaultPolicy::selects(const FaultRule& r, std::uint64_t index) {
  if (index < r.first) return false;
  std::uint64_t off = index - r.first;
  if (r.every) off %= r.every;
  return off < r.count;
}

// The matching rules add up: masks are XORed, delays summed. A drop beats a duplicate in either
// order, since a duplicate leaves zero copies alone.
FaultPolicy::Verdict FaultPolicy::next_char(Dir dir, Micros now) {
  std::uint64_t index = dir == Dir::ToPc ? to_pc_++ : from_pc_++;
  Verdict v;
  bool any = false;
  for (const auto& r : rules_) {
    if (r.dir != dir || r.fault == Fault::Nak) continue;
    // Silence goes by the clock and not by position; a character exactly at until_us passes.
    if (r.fault == Fault::Silence) {
      if (now >= r.from_us && now < r.until_us) {
        v.copies = 0;
        any = true;
      }
      continue;
    }
    if (!selects(r, index)) continue;
    any = true;
    switch (r.fault) {
      case Fault::Drop: v.copies = 0; break;
      case Fault::Duplicate: if (v.copies) v.copies = 2; break;
      case Fault::Corrupt:
        v.xor_mask ^= r.xor_mask;
        v.errors |= r.errors;
        break;
      case Fault::Delay: v.delay_us += r.delay_us; break;
      default: break;
    }
  }
  if (any) ++applied_;
  return v;
}

bool FaultPolicy::next_frame_naked() {
  std::uint64_t index = frames_++;
  for (const auto& r : rules_) {
    if (r.fault == Fault::Nak && selects(r, index)) {
      ++applied_;
      return true;
    }
  }
  return false;
}

// Rules join the policy as they are read, so those before a bad one remain after a failure. In
// "drop:topc:0:2:5" the numbers are first, count and every: of ten characters, 0, 1, 5 and 6 are
// dropped.
bool parse_fault_rules(const std::string& text, FaultPolicy* policy, std::string* error) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    pos = end + 1;
    if (item.empty()) continue;
    std::vector<std::string> f;
    for (std::size_t p = 0;;) {
      std::size_t c = item.find(':', p);
      f.push_back(item.substr(p, c == std::string::npos ? std::string::npos : c - p));
      if (c == std::string::npos) break;
      p = c + 1;
    }
    auto fail = [&] {
      if (error) *error = "bad fault rule \"" + item + "\"";
      return false;
    };
    std::vector<std::uint64_t> n;
    FaultRule r;
    // A nak rule has no direction field, so its numbers start one field earlier.
    std::size_t first_num = 2;
    if (f[0] == "nak") {
      r.fault = Fault::Nak;
      first_num = 1;
    } else {
      if (f.size() < 2) return fail();
      if (f[1] == "topc") r.dir = Dir::ToPc;
      else if (f[1] == "frompc") r.dir = Dir::FromPc;
      else return fail();
      if (f[0] == "drop") r.fault = Fault::Drop;
      else if (f[0] == "corrupt") r.fault = Fault::Corrupt;
      else if (f[0] == "dup") r.fault = Fault::Duplicate;
      else if (f[0] == "delay") r.fault = Fault::Delay;
      else if (f[0] == "silence") r.fault = Fault::Silence;
      else return fail();
    }
    for (std::size_t i = first_num; i < f.size(); ++i) {
      char* e = nullptr;
      unsigned long long v = std::strtoull(f[i].c_str(), &e, 10);
      // The test for an empty field is needed because strtoull stops at the terminator there too,
      // and "drop:topc:" would pass as position 0.
      if (f[i].empty() || *e) return fail();
      n.push_back(v);
    }
    if (n.empty()) return fail();
    if (r.fault == Fault::Silence) {
      if (n.size() != 2) return fail();
      // The text gives the silence window in milliseconds, but a delay in microseconds.
      r.from_us = n[0] * 1000;
      r.until_us = n[1] * 1000;
    } else if (r.fault == Fault::Delay) {
      if (n.size() != 4) return fail();
      r.first = n[0];
      r.count = n[1];
      r.every = n[2];
      r.delay_us = n[3];
    } else {
      if (n.size() > 3) return fail();
      r.first = n[0];
      if (n.size() > 1) r.count = n[1];
      if (n.size() > 2) r.every = n[2];
      // The framing error is what makes on_char hand the device a format other than the sender's;
      // a changed value alone would not look garbled.
      if (r.fault == Fault::Corrupt && r.dir == Dir::FromPc) r.errors = plat::line::kFramingError;
    }
    policy->add(r);
  }
  return true;
}

FaultyLine::FaultyLine(std::unique_ptr<plat::line::Device> inner, std::shared_ptr<FaultPolicy> policy)
    : inner_(std::move(inner)), policy_(policy ? std::move(policy) : std::make_shared<FaultPolicy>()) {}

// Pending releases refer to this object's queues, so they are cancelled before the members go.
FaultyLine::~FaultyLine() { timers_.cancel_all(); }

void FaultyLine::attach(plat::line::Endpoint* pc) {
  Device::attach(pc);
  inner_->attach(this);
}

void FaultyLine::detach() {
  inner_->detach();
  Device::detach();
}

void FaultyLine::hold(std::deque<Held>& q, Micros& last, Held h, bool to_pc) {
  // Delays never reorder: a character leaves no earlier than the one before it.
  h.at = std::max(h.at, last);
  last = h.at;
  // A queue that is not empty already has a release due or running, which schedules the next one
  // itself.
  bool idle = q.empty();
  q.push_back(h);
  if (idle) timers_.at(h.at, [this, &q, to_pc] { release(q, to_pc); });
}

void FaultyLine::release(std::deque<Held>& q, bool to_pc) {
  Micros now = plat::clk::peek_us();
  while (!q.empty() && q.front().at <= now) {
    // The character is taken off the queue before delivery, because the receiver may answer at
    // once and come back into this object.
    Held h = q.front();
    q.pop_front();
    if (to_pc) {
      if (pc_) pc_->send_char(h.value, h.fmt, h.errors);
    } else {
      inner_->on_char(h.value, h.fmt);
    }
  }
  if (!q.empty()) timers_.at(q.front().at, [this, &q, to_pc] { release(q, to_pc); });
}

void FaultyLine::send_char(BYTE value, const Format& fmt, unsigned errors) {
  Micros now = plat::clk::peek_us();
  auto v = policy_->next_char(Dir::ToPc, now);
  for (int i = 0; i < v.copies; ++i) {
    Held h{now + v.delay_us, static_cast<BYTE>(value ^ v.xor_mask), fmt, errors | v.errors};
    // Passing straight through is allowed only when nothing is held. If a character sent at 1000
    // us is delayed to 51000, one sent at 2000 must queue and also leaves at 51000.
    if (h.at == now && to_pc_q_.empty() && to_pc_last_ <= now) {
      if (pc_) pc_->send_char(h.value, h.fmt, h.errors);
    } else {
      hold(to_pc_q_, to_pc_last_, h, true);
    }
  }
}

void FaultyLine::on_char(BYTE value, const Format& fmt) {
  Micros now = plat::clk::peek_us();
  auto v = policy_->next_char(Dir::FromPc, now);
  Format f = fmt;
  // A character garbled on its way to the device arrives with a framing
  // error: the device sees it in a format that is not the sender's.
  if (v.errors) f.stop_bits = 0;
  for (int i = 0; i < v.copies; ++i) {
    Held h{now + v.delay_us, static_cast<BYTE>(value ^ v.xor_mask), f, 0};
    if (h.at == now && from_pc_q_.empty() && from_pc_last_ <= now) {
      inner_->on_char(h.value, h.fmt);
    } else {
      hold(from_pc_q_, from_pc_last_, h, false);
    }
  }
}

void FaultyLine::set_modem(const plat::line::ModemIn& in) {
  if (pc_) pc_->set_modem(in);
}

Format FaultyLine::format() const { return pc_ ? pc_->format() : Format{}; }

plat::line::ModemOut FaultyLine::modem_out() const {
  return pc_ ? pc_->modem_out() : plat::line::ModemOut{};
}

}  // namespace sim
