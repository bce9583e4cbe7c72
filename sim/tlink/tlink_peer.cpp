/*
 * Sends one reply for each data frame that holds a whole header; other kinds and shorter payloads
 * are dropped uncounted.
 */
#include "tlink_peer.h"

namespace sim {

void TlinkPeer::on_frame(BYTE kind, const std::vector<BYTE>& p) {
  if (kind != frame::kData || p.size() < 8) return;
  ++messages;
  const std::vector<BYTE> data(p.begin() + 8, p.end());
  const std::vector<BYTE> answer = answer_data(WORD(p[6] | p[7] << 8), data, "sim link");
  // The sum is cut to 16 bits: 0x00D1 goes back as bytes D2 00.
  const WORD type = WORD((p[6] | p[7] << 8) + 1);
  const BYTE head[8] = {p[0], p[1], p[4], p[5], p[2], p[3], LOBYTE(type), HIBYTE(type)};
  reply(frame::kData, joined(head, answer));
}

void register_tlink_peer() {
  plat::line::register_factory("tlink", [](const std::string&) {
    return std::make_unique<TlinkPeer>();
  });
}

}  // namespace sim
