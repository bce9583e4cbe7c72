// The simulated third-family phone on the phone bus of the station's COM1
// line "sim:rp258entest": arguments mark=<the model mark>, band=pcn for a
// phone of the upper band, project=270 for one of the second hardware
// project. The phone of the last line made is reachable through phone().
#pragma once

#include <sim/args.h>
#include <sim/phonebus.h>
#include <sim/rp258_phone.h>

#include <plat/line.h>

#include <memory>
#include <string>

namespace rp258en_test {

inline sim::Rp258Phone*& phone() {
  static sim::Rp258Phone* made = nullptr;
  return made;
}

inline void register_phone() {
  static bool done = false;
  if (done) return;
  done = true;
  plat::line::register_factory("rp258entest", [](const std::string& text) -> std::unique_ptr<plat::line::Device> {
    sim::Args args;
    args.parse(text);
    sim::Rp258Config config;
    config.pcn = args.get("band", "gsm") == "pcn";
    config.mark = args.get("mark", config.pcn ? "RPA-5" : "RPA-8");
    config.kp270 = args.get("project", "381") == "270";
    auto model = std::make_unique<sim::Rp258Phone>(config);
    phone() = model.get();
    sim::PhoneBusConfig bus;
    bus.extended = false;
    return std::make_unique<sim::PhoneBus>(bus, std::move(model));
  });
}

}  // namespace rp258en_test
