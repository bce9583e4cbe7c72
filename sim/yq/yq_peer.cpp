/*
 * Handles registrations and data frames in one place, steered by two flags that the constructor
 * sets from an exact match of the argument text.
 */
#include "yq_peer.h"

namespace sim {

YqPeer::YqPeer(const std::string& args) : silent_(args == "silent"), refuse_(args == "refuse") {}

void YqPeer::on_frame(BYTE kind, const std::vector<BYTE>& p) {
  if (kind == frame::kRegister) {
    ++registrations;
    // A silent peer has still counted the registration by now.
    if (!silent_) reply(frame::kRegistered, {BYTE(refuse_ ? 1 : 0)});
    return;
  }
  // 0x1E, dest, src, type, length high, length low, two body bytes, data.
  if (kind != frame::kData || p.size() < 8 || p[0] != 0x1E) return;
  ++messages;
  const std::vector<BYTE> data(p.begin() + 8, p.end());
  const std::vector<BYTE> answer = answer_data(p[3], data, "sim fast bus");
  // The length takes in the two body bytes: a 3-byte echo gives 5, sent as 00 05.
  const size_t length = answer.size() + 2;
  const BYTE head[8] = {0x1E, p[2], p[1], BYTE(p[3] + 1), BYTE(length >> 8), BYTE(length), p[6], p[7]};
  reply(frame::kData, joined(head, answer));
}

void register_yq_peer() {
  plat::line::register_factory("yq", [](const std::string& args) {
    return std::make_unique<YqPeer>(args);
  });
}

}  // namespace sim
