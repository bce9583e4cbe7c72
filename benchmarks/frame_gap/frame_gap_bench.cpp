// The largest gap inside the PC's frames on a host line. COM1 is connected to
// a pseudo-terminal; the PC sends frames as the phone-bus driver does (the
// whole frame into the FIFO at once, 9600 bit/s, 8O1) and waits for the
// transmitter to empty. Now and then the process is held up for a few
// milliseconds while a frame is on the wire, as a loaded machine does to it,
// and a busy process runs beside it. A reader on the far side stamps every
// byte on arrival. The phone takes a gap of more than 1.7 ms for the end of a
// frame, so the largest gap inside a frame should stay far below that.
// Not a test.
//
//   frame_gap_bench [frames, default 200]
#include <plat/clock.h>
#include <plat/pc.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr WORD kBase = 0x3F8;
constexpr double kPhoneIdleUs = 2049.0 / 1193182.0 * 1e6;  // the phone bus's line-idle limit

double now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void hold_up(double us) {
  const double end = now_us() + us;
  while (now_us() < end) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("pseudo-terminal");
    return 1;
  }
  termios t{};
  ::tcgetattr(master, &t);
  cfmakeraw(&t);
  ::tcsetattr(master, TCSANOW, &t);
  std::string error;
  if (!plat::pc::connect_line(1, ::ptsname(master), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  // The far side: every byte with its arrival time.
  std::vector<double> arrivals;
  arrivals.reserve(static_cast<std::size_t>(frames) * 8);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buf[256];
    while (!done) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(master, buf, sizeof buf);
      const double at = now_us();
      for (ssize_t i = 0; i < n; ++i) arrivals.push_back(at);
    }
  });

  const pid_t busy = ::fork();
  if (busy == 0) {
    for (;;) {
    }
  }

  outp(kBase + 3, 0x80);
  outp(kBase + 0, 12);
  outp(kBase + 1, 0);
  outp(kBase + 3, 0x0B);
  outp(kBase + 2, 0x07);
  const BYTE ack[] = {0x01, 0xE9, 0x7F, 0x0E, 0x99};
  std::mt19937 rng(39);
  std::uniform_real_distribution<double> stall(0, 6000);
  int held = 0;
  for (int f = 0; f < frames; ++f) {
    for (BYTE b : ack) outp(kBase, b);
    if (f % 2) {  // every second frame: the process is late by up to 6 ms
      hold_up(stall(rng));
      ++held;
    }
    while (!(inp(kBase + 5) & 0x40)) plat::clk::wait_for_event_until_us(plat::clk::now_us() + 1000);
    plat::clk::wait_us(20000);  // between frames
  }
  plat::clk::wait_us(50000);
  done = true;
  reader.join();
  ::kill(busy, SIGKILL);
  ::waitpid(busy, nullptr, 0);

  // Frames are the runs of bytes with less than 10 ms between them.
  double largest = 0;
  std::vector<double> gaps;
  int seen = arrivals.empty() ? 0 : 1;
  for (std::size_t i = 1; i < arrivals.size(); ++i) {
    const double gap = arrivals[i] - arrivals[i - 1];
    if (gap >= 10000) {
      ++seen;
      continue;
    }
    gaps.push_back(gap);
    largest = std::max(largest, gap);
  }
  std::sort(gaps.begin(), gaps.end());
  const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
  int split = 0;
  for (double g : gaps) split += g > kPhoneIdleUs;
  std::printf("5-byte frames into the FIFO at 9600 bit/s over a pseudo-terminal, a busy process beside,\n"
              "%d of %d frames held up by 0-6 ms while on the wire\n\n", held, frames);
  std::printf("%-34s %10s\n", "frames sent / seen by the reader", (std::to_string(frames) + " / " + std::to_string(seen)).c_str());
  std::printf("%-34s %10.0f us\n", "largest gap inside a frame", largest);
  std::printf("%-34s %10.0f us\n", "99th percentile of the gaps", p99);
  std::printf("%-34s %10.2f\n", "largest gap / line-idle limit", largest / kPhoneIdleUs);
  std::printf("%-34s %10d\n", "gaps over the line-idle limit", split);
  return 0;
}
