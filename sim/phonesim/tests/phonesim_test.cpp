// Runs the phonesim program and talks to it through its pseudo-terminal.
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <sim/busbox.h>
#include <sim/phonebus.h>
#include <simtest/fake_endpoint.h>
#include <simtest/phonesim_process.h>

#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Starts the real program with a device description, then acts as the station on the
// pseudo-terminal path it reports. talk() does one exchange, ending when the caller's condition
// holds or the deadline passes, and the tests compare the raw bytes it collected.
constexpr plat::clk::Micros kDeadlineUs = 10'000'000;  // only bounds a broken run

// Opens the station's end raw, writes the bytes and collects what comes back
// until `enough` says so.
std::vector<BYTE> talk(const std::string& path, const std::vector<BYTE>& out,
                       const std::function<bool(const std::vector<BYTE>&)>& enough) {
  std::vector<BYTE> in;
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return in;
  // Raw mode has to be set before the first byte is written, or the terminal layer could translate
  // or echo the binary data.
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
    ::close(fd);
    return in;
  }
  // A failed read gives -1, so the loop adds nothing.
  auto w = plat::clk::watch_fd(fd, [&] {
    BYTE buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) in.push_back(buf[i]);
  });
  plat::clk::Micros end = plat::clk::now_us() + kDeadlineUs;
  while (!enough(in) && plat::clk::now_us() < end) plat::clk::wait_us(10000);
  // Unwatch before closing: the callback uses fd and refers to locals of this call.
  plat::clk::unwatch_fd(w);
  ::close(fd);
  return in;
}

bool contains(const std::vector<BYTE>& v, const std::string& s) {
  return std::string(v.begin(), v.end()).find(s) != std::string::npos;
}

TEST(Phonesim, BusBoxOnAPseudoTerminalAnswersTheVersionRequest) {
  simtest::Phonesim sim(VARDO_BIN_DIR, "busbox,type=RTC-5");
  ASSERT_EQ(sim.path().rfind("/dev/pts/", 0), 0u) << sim.path();
  // The reply itself begins 99 66 99 99, so a final 0x99 counts as its end only after more than 20
  // bytes.
  auto got = talk(sim.path(), sim::BusBox::frame(0x55, 0, simtest::box_phone_version_request()),
                  [](const auto& in) { return in.size() > 6 && in[in.size() - 1] == 0x99 && in.size() > 20; });
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(simtest::hex({got.begin(), got.begin() + 4}), "99 66 99 99");
  EXPECT_TRUE(contains(got, "\nRTC-5\n"));
}

TEST(Phonesim, PhoneBusEchoesAndAcknowledges) {
  simtest::Phonesim sim(VARDO_BIN_DIR, "phonebus,format=short");
  auto req = simtest::unhex("00 E9 03 E5 00 03 00 00 0C");
  auto got = talk(sim.path(), req, [](const auto& in) { return contains(in, "RTA-5"); });
  ASSERT_GE(got.size(), req.size() + 5);
  EXPECT_EQ(simtest::hex({got.begin(), got.begin() + 9}), simtest::hex(req));
  // Behind the nine echoed bytes comes the acknowledgement, whose last byte is the XOR of the
  // others: E9 ^ 7F = 96.
  EXPECT_EQ(simtest::hex({got.begin() + 9, got.begin() + 14}), "E9 00 7F 00 96");
}

TEST(Phonesim, RefusesAnUnknownDevice) {
  // With no such device the program exits before printing a path.
  simtest::Phonesim sim(VARDO_BIN_DIR, "modem");
  EXPECT_TRUE(sim.path().empty());
}

}  // namespace
