// Runs the phonesim program and talks to it through its pseudo-terminal.
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <sim/busbox.h>
#include <sim/phonebus.h>
#include <simtest/fake_endpoint.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr plat::clk::Micros kDeadlineUs = 10'000'000;  // only bounds a broken run

class Phonesim {
 public:
  explicit Phonesim(const std::string& spec) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string prog = std::string(VARDO_BIN_DIR) + "/phonesim";
    char* argv[] = {prog.data(), const_cast<char*>(spec.c_str()), nullptr};
    if (posix_spawn(&pid_, prog.c_str(), &fa, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // The first line is the path.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
    ::close(out[0]);
  }
  ~Phonesim() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
  }
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

// Opens the station's end raw, writes the bytes and collects what comes back
// until `enough` says so.
std::vector<BYTE> talk(const std::string& path, const std::vector<BYTE>& out,
                       const std::function<bool(const std::vector<BYTE>&)>& enough) {
  std::vector<BYTE> in;
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return in;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
    ::close(fd);
    return in;
  }
  auto w = plat::clk::watch_fd(fd, [&] {
    BYTE buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) in.push_back(buf[i]);
  });
  plat::clk::Micros end = plat::clk::now_us() + kDeadlineUs;
  while (!enough(in) && plat::clk::now_us() < end) plat::clk::wait_us(10000);
  plat::clk::unwatch_fd(w);
  ::close(fd);
  return in;
}

bool contains(const std::vector<BYTE>& v, const std::string& s) {
  return std::string(v.begin(), v.end()).find(s) != std::string::npos;
}

TEST(Phonesim, BusBoxOnAPseudoTerminalAnswersTheVersionRequest) {
  Phonesim sim("busbox,type=RTC-5");
  ASSERT_EQ(sim.path().rfind("/dev/pts/", 0), 0u) << sim.path();
  auto got = talk(sim.path(), sim::BusBox::frame(0x55, 0, simtest::box_phone_version_request()),
                  [](const auto& in) { return in.size() > 6 && in[in.size() - 1] == 0x99 && in.size() > 20; });
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(simtest::hex({got.begin(), got.begin() + 4}), "99 66 99 99");
  EXPECT_TRUE(contains(got, "\nRTC-5\n"));
}

TEST(Phonesim, PhoneBusEchoesAndAcknowledges) {
  Phonesim sim("phonebus,format=short");
  auto req = simtest::unhex("00 E9 03 E5 00 03 00 00 0C");
  auto got = talk(sim.path(), req, [](const auto& in) { return contains(in, "RTA-5"); });
  ASSERT_GE(got.size(), req.size() + 5);
  EXPECT_EQ(simtest::hex({got.begin(), got.begin() + 9}), simtest::hex(req));
  EXPECT_EQ(simtest::hex({got.begin() + 9, got.begin() + 14}), "E9 00 7F 00 96");
}

TEST(Phonesim, RefusesAnUnknownDevice) {
  Phonesim sim("modem");
  EXPECT_TRUE(sim.path().empty());
}

}  // namespace
