// The simulated third-family phone on the phone bus of the station's COM1
// line "sim:rp258entest": arguments mark=<the model mark>, band=pcn for a
// phone of the upper band, project=270 for one of the second hardware
// project; next=<mark>:<project> makes a second phone (another serial
// number) that swap_phone() puts on the bus in place of the first, as a
// technician changes phones. The phone on the bus of the last line made is
// reachable through phone().
#pragma once

#include <sim/args.h>
#include <sim/phonebus.h>
#include <sim/rp258_phone.h>

#include <plat/line.h>

#include <memory>
#include <string>
#include <vector>

namespace rp258en_test {

inline sim::Rp258Phone*& phone() {
  static sim::Rp258Phone* made = nullptr;
  return made;
}

// The phone on the bus, one of two the test swaps.
class SwappedPhone : public sim::PhoneModel {
 public:
  SwappedPhone(std::unique_ptr<sim::Rp258Phone> first, std::unique_ptr<sim::Rp258Phone> second)
      : phones_{std::move(first), std::move(second)} {}
  std::vector<sim::Message> handle(const sim::Message& request) override {
    requests_.push_back(request);
    return phones_[on_]->handle(request);
  }
  // Every request the phones on the bus received, in order.
  const std::vector<sim::Message>& requests() const { return requests_; }
  sim::Rp258Phone* swap() {
    if (phones_[1]) on_ = 1 - on_;
    return phones_[on_].get();
  }

 private:
  std::unique_ptr<sim::Rp258Phone> phones_[2];
  int on_ = 0;
  std::vector<sim::Message> requests_;
};

inline SwappedPhone*& swapped() {
  static SwappedPhone* made = nullptr;
  return made;
}

// Puts the other phone on the bus; it answers from the next request on.
inline void swap_phone() { phone() = swapped()->swap(); }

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
    auto first = std::make_unique<sim::Rp258Phone>(config);
    phone() = first.get();
    std::unique_ptr<sim::Rp258Phone> second;
    if (const std::string next = args.get("next", ""); !next.empty()) {
      const std::size_t colon = next.find(':');
      config.mark = next.substr(0, colon);
      config.kp270 = colon != std::string::npos && next.substr(colon + 1) == "270";
      second = std::make_unique<sim::Rp258Phone>(config);
      second->cells[59] ^= 0x01;  // another serial number
    }
    auto model = std::make_unique<SwappedPhone>(std::move(first), std::move(second));
    swapped() = model.get();
    sim::PhoneBusConfig bus;
    bus.extended = false;
    return std::make_unique<sim::PhoneBus>(bus, std::move(model));
  });
}

}  // namespace rp258en_test
