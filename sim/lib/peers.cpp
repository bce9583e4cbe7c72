/*
 * Builds a device from its name and argument text, first lifting out the fault rules, then giving
 * the rest to the device's own maker and wrapping the result in a FaultyLine if there were rules.
 */
#include "peers.h"

#include <sim/busbox.h>
#include <sim/faults.h>
#include <sim/phonebus.h>

namespace sim {
namespace {

// Splits "faults=..." off the device's own arguments.
std::string take_faults(std::string& args) {
  // "type=RTB-5,faults=nak:0" leaves "type=RTB-5" in args and returns "nak:0". Empty items vanish,
  // and the last of several faults items wins.
  std::string rest, faults;
  std::size_t pos = 0;
  while (pos <= args.size()) {
    std::size_t end = args.find(',', pos);
    if (end == std::string::npos) end = args.size();
    std::string item = args.substr(pos, end - pos);
    if (item.rfind("faults=", 0) == 0) {
      faults = item.substr(7);
    } else if (!item.empty()) {
      if (!rest.empty()) rest += ",";
      rest += item;
    }
    pos = end + 1;
  }
  args = rest;
  return faults;
}

}  // namespace

std::unique_ptr<plat::line::Device> make_peer(const std::string& name, const std::string& args_text,
                                              std::string* error) {
  std::string args = args_text;
  std::string fault_text = take_faults(args);
  auto policy = std::make_shared<FaultPolicy>();
  if (!parse_fault_rules(fault_text, policy.get(), error)) return nullptr;
  std::unique_ptr<plat::line::Device> dev;
  if (name == "busbox") {
    auto box = make_busbox(args, error);
    // The box shares the policy with the wrapper, because a nak rule changes the box's own answer,
    // not bytes in passing.
    if (box) box->set_faults(policy);
    dev = std::move(box);
  } else if (name == "phonebus") {
    dev = make_phonebus(args, error);
  } else {
    if (error) *error = "no simulated device \"" + name + "\"";
    return nullptr;
  }
  if (!dev || fault_text.empty()) return dev;
  return std::make_unique<FaultyLine>(std::move(dev), policy);
}

}  // namespace sim
