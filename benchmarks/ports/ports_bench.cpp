// How long one inp() of a UART register takes on the host, in the situations
// the station runs in: no line, a pseudo-terminal line (one watched
// descriptor), virtual time.
#include <plat/clock.h>
#include <plat/pc.h>

#include <chrono>
#include <cstdio>

namespace {

double ns_per_access(int n) {
  const auto t0 = std::chrono::steady_clock::now();
  unsigned sum = 0;
  for (int i = 0; i < n; ++i) sum += inp(0x3FD);
  const auto t1 = std::chrono::steady_clock::now();
  if (sum == 0xFFFFFFFF) std::puts("");
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

}  // namespace

int main() {
  constexpr int kN = 200000;
  plat::pc::reset();
  std::printf("%-44s %10s\n", "situation", "ns/inp");
  std::printf("%-44s %10.1f\n", "real time, COM1 connected to nothing", ns_per_access(kN));
  plat::pc::connect_line(1, "pty");
  std::printf("%-44s %10.1f\n", "real time, COM1 on a pseudo-terminal", ns_per_access(kN));
  plat::pc::reset();
  plat::clk::use_virtual();
  std::printf("%-44s %10.1f\n", "virtual time, COM1 connected to nothing", ns_per_access(kN));
  plat::clk::use_real();
  // 115200 bit/s 8N1 is 11520 characters a second; a driver does some 4-6
  // port accesses per character.
  return 0;
}
