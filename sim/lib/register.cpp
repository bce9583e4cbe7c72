// Loaded into the station when a line names a simulated device: registers
// the devices of this library with the line layer.
#include "peers.h"

#include <tlink_peer.h>
#include <yq_peer.h>

namespace {

struct Registration {
  Registration() {
    for (const char* name : {"busbox", "phonebus"}) {
      std::string n = name;
      plat::line::register_factory(n, [n](const std::string& args) { return sim::make_peer(n, args, nullptr); });
    }
    sim::register_yq_peer();
    sim::register_tlink_peer();
  }
} registration;

}  // namespace
