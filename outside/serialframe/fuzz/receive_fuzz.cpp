// Random bytes on the line into the fast-bus and link drivers' receive path:
// the UART interrupt, the ring and the frame collection.
#include <serialframe/port.h>

#include <plat/clock.h>
#include <plat/line.h>
#include <plat/pc.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class Injector : public plat::line::Device {
 public:
  void on_char(BYTE, const plat::line::Format&) override {}
  void inject(const std::uint8_t* data, size_t size) {
    if (!pc_) return;
    const plat::line::Format fmt = pc_->format();
    // Some bytes arrive with a parity error as well.
    for (size_t i = 0; i < size; ++i)
      pc_->send_char(data[i], fmt, (data[i] & 0x0F) == 0x0F ? plat::line::kParityError : 0);
  }
};
Injector* g_injector = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool once = [] {
    plat::clk::use_virtual();
    plat::line::register_factory("fuzz-injector", [](const std::string&) {
      auto d = std::make_unique<Injector>();
      g_injector = d.get();
      return d;
    });
    return true;
  }();
  (void)once;
  plat::pc::reset();
  plat::pc::set_com_port(2, 0x2F8, 3);
  if (!plat::pc::connect_line(2, "sim:fuzz-injector")) return 0;
  serialframe::Port& port = serialframe::Port::of(2);
  if (!port.open(2, 0, 0, 115200)) return 0;
  g_injector->inject(data, size);
  serialframe::Frame f;
  BYTE raw[64];
  for (size_t step = 0; step <= size / 64 + 1; ++step) {
    plat::clk::wait_us(64 * 100);
    while (port.take(serialframe::kData, &f) || port.take(serialframe::kRegistered, &f)) {
    }
    while (port.read_raw(raw, sizeof raw)) {
    }
  }
  port.close();
  plat::pc::reset();
  return 0;
}
