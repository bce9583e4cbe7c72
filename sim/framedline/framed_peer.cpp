/*
 * Turns line bytes into frames and back, and delays the peer's answers on the clock. on_char()
 * feeds the Reader, which calls back with a checked frame or a raw byte; reply() builds a frame
 * and schedules its sending. pending_ holds the ids of answers not yet sent, so that detach() and
 * the destructor can cancel them.
 */
#include "framed_peer.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace sim {
namespace frame {

std::vector<BYTE> build(BYTE kind, const std::vector<BYTE>& payload) {
  std::vector<BYTE> line;
  line.reserve(payload.size() + 5);
  line.push_back(kStart);
  line.push_back(kind);
  line.push_back(BYTE(payload.size() / 256));
  line.push_back(BYTE(payload.size() % 256));
  line.insert(line.end(), payload.begin(), payload.end());
  // Everything after the start byte goes into the check byte.
  line.push_back(std::accumulate(line.begin() + 1, line.end(), BYTE(0), [](BYTE a, BYTE b) { return BYTE(a ^ b); }));
  return line;
}

void Reader::add(BYTE b) {
  // Only an empty buffer waits for the start byte; inside a frame 0x7E is plain data and needs no
  // escape.
  if (bytes_.empty() && b != kStart) {
    if (on_raw_) on_raw_(b);
    return;
  }
  bytes_.push_back(b);
  if (bytes_.size() < kHead) return;
  const std::size_t length = std::size_t(bytes_[2]) * 256 + bytes_[3];
  // Tested once the header is in, so a wrong length cannot make the reader swallow up to 65535
  // bytes.
  if (length > kLongest) {
    bytes_.clear();
    return;
  }
  if (bytes_.size() < kHead + length + 1) return;
  BYTE check = 0;
  for (std::size_t i = 1; i < bytes_.size(); ++i) check ^= bytes_[i];  // the check byte itself makes 0
  const std::vector<BYTE> payload(bytes_.begin() + kHead, bytes_.end() - 1);
  const BYTE kind = bytes_[1];
  // Cleared before the callback, which therefore finds the reader ready for a new frame.
  bytes_.clear();
  if (check == 0) on_frame_(kind, payload);
}

}  // namespace frame

FramedPeer::FramedPeer()
    : reader_(
          [this](BYTE kind, const std::vector<BYTE>& payload) {
            ++frames_in;
            on_frame(kind, payload);
          },
          [this](BYTE b) { raw_in.push_back(b); }) {}

FramedPeer::~FramedPeer() {
  // The scheduled lambdas hold this object's address and must not outlive it.
  for (plat::clk::EventId id : pending_) plat::clk::cancel(id);
}

void FramedPeer::on_char(BYTE value, const plat::line::Format&) { reader_.add(value); }

void FramedPeer::detach() {
  for (plat::clk::EventId id : pending_) plat::clk::cancel(id);
  pending_.clear();
  Device::detach();
}

void FramedPeer::reply(BYTE kind, const std::vector<BYTE>& payload, plat::clk::Micros delay_us) {
  std::vector<BYTE> bytes = frame::build(kind, payload);
  // The id exists only after schedule_in() returns, so the lambda reads it through this shared
  // cell.
  auto id = std::make_shared<plat::clk::EventId>(0);
  *id = plat::clk::schedule_in(delay_us, [this, bytes, id] {
    std::erase(pending_, *id);
    if (!pc_) return;
    // Read when sending, so a format changed during the delay applies.
    const plat::line::Format fmt = pc_->format();
    for (BYTE b : bytes) pc_->send_char(b, fmt);
  });
  pending_.push_back(*id);
}

std::vector<BYTE> joined(const BYTE (&head)[8], const std::vector<BYTE>& data) {
  std::vector<BYTE> out(std::begin(head), std::end(head));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<BYTE> answer_data(WORD type, const std::vector<BYTE>& data, const std::string& name) {
  if (type != 0xD1) return data;
  // The explicit length keeps the leading NUL, which would otherwise end the string at once.
  const std::string text = std::string("\x00\x03", 2) + "V 1.00\n26-12-26\n" + name + "\n";
  return std::vector<BYTE>(text.begin(), text.end());
}

}  // namespace sim
