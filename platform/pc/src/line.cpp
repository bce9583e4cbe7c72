// Lines: character times, the registry of simulated devices, and making the
// device a line's text names.
#include <plat/line.h>
#include <plat/path.h>

#include "host_line.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <map>

namespace plat::line {
namespace {

// Built on first use and never freed, so static initialisers in any library can register whatever
// the order of construction, and lookups during exit still work.
std::map<std::string, Factory>& factories() {
  static auto* f = new std::map<std::string, Factory>;
  return *f;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The simulated peers live in a library of their own, loaded on first need;
// its static initialisers register their factories.
void load_sim_library() {
  // Set before the load, so a failure is reported once and not retried.
  static bool tried = false;
  if (tried) return;
  tried = true;
  const std::string file = plat::path::program_dir() + "/libvardosim.so";
  // The handle is dropped and never closed: the registered factories are code inside the library.
  if (!::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    std::fprintf(stderr, "simulated peers not loaded: %s\n", ::dlerror());
  }
}

}  // namespace

// Counts start, data, parity and stop bits, rounded to the nearest microsecond: 8N1 at 9600 is 10
// bits, 1042 us. A rate of 0 counts as 1.
clk::Micros char_time_us(const Format& f) {
  const unsigned bits = 1u + static_cast<unsigned>(f.data_bits) + (f.parity != Parity::None ? 1u : 0u) +
                        static_cast<unsigned>(f.stop_bits);
  const std::uint64_t rate = f.bit_rate ? f.bit_rate : 1;
  return (bits * std::uint64_t(1000000) + rate / 2) / rate;
}

void register_factory(const std::string& name, Factory factory) {
  factories()[name] = std::move(factory);
}

// A null result with an empty error means no device was asked for; connect_line tells "none" from
// a failure that way.
std::unique_ptr<Device> make_device(const std::string& text, std::string* error) {
  if (error) error->clear();
  const std::string key = lower(text);
  if (key.empty() || key == "none") return nullptr;
  if (key == "pty") {
    std::unique_ptr<plat::pc::host::HostLine> line = plat::pc::host::open_pty(error);
    if (line) std::fprintf(stderr, "serial line on pseudo-terminal %s\n", line->path().c_str());
    return line;
  }
  if (key.rfind("sim:", 0) == 0) {
    // Cut from text, not key, to keep the case: "SIM:Foo,a,b" gives name "Foo" and args "a,b".
    const std::string rest = text.substr(4);
    const std::size_t comma = rest.find(',');
    const std::string name = rest.substr(0, comma);
    const std::string args = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    auto it = factories().find(name);
    if (it == factories().end()) {
      load_sim_library();
      it = factories().find(name);
    }
    if (it == factories().end()) {
      if (error) *error = "no simulated device \"" + name + "\"";
      return nullptr;
    }
    std::unique_ptr<Device> device = it->second(args);
    if (!device && error) *error = "simulated device \"" + name + "\" refused \"" + args + "\"";
    return device;
  }
  // Anything else is a host path, passed with its case intact.
  return plat::pc::host::open_device(text, error);
}

}  // namespace plat::line
