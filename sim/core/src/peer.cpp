/*
 * Puts a device's queued bytes on the wire one character time apart and ties its clock events to
 * its lifetime. send queues a chunk; pump starts one byte and schedules itself for that byte's
 * end, and runs a chunk's callback once its last byte is complete. Timers holds the ids of events
 * yet to run, so that only those are cancelled.
 */
#include <sim/peer.h>

#include <algorithm>

namespace sim {

Micros char_us(const Format& f) { return plat::line::char_time_us(f); }

plat::clk::EventId Timers::at(Micros when, std::function<void()> fn) {
  // The id is known only after scheduling; the event reads it through a box.
  auto box = std::make_shared<plat::clk::EventId>(0);
  plat::clk::EventId id = plat::clk::schedule_at(when, [this, box, fn = std::move(fn)] {
    pending_.erase(*box);
    fn();
  });
  *box = id;
  pending_.insert(id);
  return id;
}

plat::clk::EventId Timers::in(Micros delta, std::function<void()> fn) {
  return at(plat::clk::peek_us() + delta, std::move(fn));
}

void Timers::cancel(plat::clk::EventId& id) {
  if (id && pending_.erase(id)) plat::clk::cancel(id);
  id = 0;
}

void Timers::cancel_all() {
  for (auto id : pending_) plat::clk::cancel(id);
  pending_.clear();
}

void Peer::send(std::vector<BYTE> bytes, std::function<void()> done) {
  queue_.push_back(Chunk{std::move(bytes), 0, std::move(done)});
  // in_pump_ keeps a send from within a callback from starting a character itself; the outer pump
  // would then start a second one at the same time.
  if (!busy_ && !in_pump_) pump();
}

void Peer::stop_sending() {
  // The callbacks of dropped chunks never run.
  queue_.clear();
}

void Peer::pump() {
  // A `done` callback may queue more bytes: they wait for this pass.
  in_pump_ = true;
  while (!queue_.empty() && queue_.front().next >= queue_.front().bytes.size()) {
    auto done = std::move(queue_.front().done);
    queue_.pop_front();
    if (done) done();
  }
  in_pump_ = false;
  if (queue_.empty()) {
    busy_ = false;
    return;
  }
  busy_ = true;
  Chunk& c = queue_.front();
  BYTE b = c.bytes[c.next++];
  if (pc_) pc_->send_char(b, own_);
  Micros now = plat::clk::peek_us();
  tx_end_ = now + char_us(own_);
  timers_.at(tx_end_, [this] {
    busy_ = false;
    pump();
  });
}

BYTE xor_of(const std::vector<BYTE>& bytes, std::size_t first, std::size_t last) {
  BYTE x = 0;
  last = std::min(last, bytes.size());
  for (std::size_t i = first; i < last; ++i) x ^= bytes[i];
  return x;
}

}  // namespace sim
