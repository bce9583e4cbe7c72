// The simulated far end of the link: answers each message (8 header bytes,
// four little-endian words frame id, dest, src, type, then the data) with
// dest and src swapped and the type plus one; the version request (0xD1) with
// a version text, anything else echoed. Its line: "sim:tlink".
#pragma once

#include <framed_peer.h>

#include <memory>
#include <string>

namespace sim {

class TlinkPeer : public FramedPeer {
 public:
  int messages = 0;

 protected:
  void on_frame(BYTE kind, const std::vector<BYTE>& payload) override;
};

// Registers the factory "tlink" with the line layer.
void register_tlink_peer();

}  // namespace sim
