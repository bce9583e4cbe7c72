// The simulated far end of the fast bus: registers the PC and answers its
// messages (the version request with a version text, anything else echoed).
//
// Its line: "sim:yq[,silent|,refuse]": silent never answers the
// registration, refuse refuses it.
#pragma once

#include <framed_peer.h>

#include <memory>
#include <string>

namespace sim {

class YqPeer : public FramedPeer {
 public:
  explicit YqPeer(const std::string& args = "");
  int registrations = 0;
  int messages = 0;

 protected:
  void on_frame(BYTE kind, const std::vector<BYTE>& payload) override;

 private:
  bool silent_ = false, refuse_ = false;
};

// Registers the factory "yq" with the line layer.
void register_yq_peer();

}  // namespace sim
