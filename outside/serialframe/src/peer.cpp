/*
 * Bytes from the PC pass from on_char through parser_, which counts good frames, hands them to the
 * derived on_frame and collects the rest in raw_in. Answers are encoded at once in reply but sent
 * later from a clock event. pending_ lists the events still to run, so detach and the destructor
 * can cancel them.
 */
#include <serialframe/peer.h>

#include <algorithm>

namespace serialframe {

Peer::Peer()
    : parser_([this](BYTE kind, std::vector<BYTE> payload) {
                ++frames_in;
                on_frame(kind, payload);
              },
              [this](BYTE b) { raw_in.push_back(b); }) {}

Peer::~Peer() {
  for (plat::clk::EventId id : pending_) plat::clk::cancel(id);
}

void Peer::on_char(BYTE value, const plat::line::Format&) { parser_.feed(value); }

void Peer::detach() {
  for (plat::clk::EventId id : pending_) plat::clk::cancel(id);
  pending_.clear();
  Device::detach();
}

void Peer::reply(BYTE kind, const std::vector<BYTE>& payload, plat::clk::Micros delay_us) {
  std::vector<BYTE> bytes = encode(kind, payload.data(), payload.size());
  // The id is known only once schedule_in returns, so the callback shares a cell filled
  // afterwards.
  auto id = std::make_shared<plat::clk::EventId>(0);
  *id = plat::clk::schedule_in(delay_us, [this, bytes, id] {
    std::erase(pending_, *id);
    if (!pc_) return;
    const plat::line::Format fmt = pc_->format();
    for (BYTE b : bytes) pc_->send_char(b, fmt);
  });
  pending_.push_back(*id);
}

std::vector<BYTE> joined(const BYTE (&head)[8], const std::vector<BYTE>& data) {
  std::vector<BYTE> out(8 + data.size());
  std::copy(std::begin(head), std::end(head), out.begin());
  std::copy(data.begin(), data.end(), out.begin() + 8);
  return out;
}

std::vector<BYTE> answer_data(WORD type, const std::vector<BYTE>& data, const std::string& name) {
  if (type != 0xD1) return data;
  // The explicit length 2 keeps the leading zero byte.
  const std::string text = std::string("\x00\x03", 2) + "V 1.00\n26-12-26\n" + name + "\n";
  return std::vector<BYTE>(text.begin(), text.end());
}

}  // namespace serialframe
