// The simulated devices a line can name: "busbox" and "phonebus", with
// their arguments and, with "faults=<rules>", fault injection on the line.
#pragma once

#include <plat/line.h>

#include <memory>
#include <string>

namespace sim {

std::unique_ptr<plat::line::Device> make_peer(const std::string& name, const std::string& args,
                                              std::string* error);

}  // namespace sim
