/*
 * Checks how a COM port's UART is joined to a line: which line specifications connect, what passes
 * through a pseudo-terminal in both directions, and what system.ini sets up. The PtyLine tests
 * program UART registers and look at the far side through peer_, or write to peer_ and read the
 * registers back. Two clocks are in play: character times pass when a test advances the virtual
 * clock, while the pseudo-terminal moves bytes in host time, so the read helpers retry.
 */
#include "pc_fixture.h"

#include "../src/host_line.h"
#include "../src/uart.h"

#include <vtest/ui.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

using namespace pctest;
namespace host = plat::pc::host;

namespace {

const Port com1{0x3F8};

// Filled by the "recorder" factory in LineSpecs, so the test can see which part of the
// specification reached it.
std::string last_args;

TEST_F(Machine, LineSpecs) {
  plat::line::register_factory("recorder", [](const std::string& args) {
    last_args = args;
    return std::make_unique<Recorder>();
  });
  vtest::TempDir dir;
  const std::string plain = dir.write("plain.txt", "x");
  struct Case {
    int com;
    std::string line;
    bool ok;
    bool attached;
  };
  // An empty line counts as "none": it succeeds and attaches nothing. COM5 is refused even for
  // "none", and "PTY" shows that capitals are accepted. For COM2 and COM5 the attached column is
  // not checked.
  for (const Case& c : {Case{1, "sim:recorder,busy,2", true, true}, Case{1, "none", true, false},
                        Case{1, "sim:recorder", true, true}, Case{1, "", true, false},
                        Case{1, "sim:nosuch", false, false}, Case{1, "/nonexistent/ttyS9", false, false},
                        Case{1, plain, false, false}, Case{5, "none", false, false},
                        Case{2, "PTY", true, true}}) {
    SCOPED_TRACE(c.line);
    // Detaches what the previous case left on COM1; otherwise a refused specification could not be
    // told from an old device still attached.
    plat::pc::connect_line(1, "none");
    EXPECT_EQ(plat::pc::connect_line(c.com, c.line), c.ok);
    if (c.com == 1) {
      EXPECT_EQ(plat::pc::detail::com_uart(1)->device() != nullptr, c.attached);
    }
  }
  // The name ends at the first comma and the rest goes to the factory whole, so "busy,2" arrives
  // with its own comma.
  plat::pc::connect_line(1, "sim:recorder,busy,2");
  EXPECT_EQ(last_args, "busy,2");
}

// A pseudo-terminal whose far side the test holds.
class PtyLine : public Machine {
 protected:
  // A failed assertion here skips the test body but not TearDown, which is why peer_ starts at -1
  // and is tested before it is closed.
  void SetUp() override {
    std::string error;
    std::unique_ptr<host::HostLine> line = host::open_pty(&error);
    ASSERT_TRUE(line) << error;
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal, and
    // O_NONBLOCK keeps a read from hanging.
    peer_ = ::open(line->path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer_, 0);
    line_ = line.get();
    plat::pc::detail::com_uart(1)->attach(std::move(line));
  }
  void TearDown() override {
    plat::pc::reset();
    // Takes fake_ioctl out again so that it does not carry over into later tests.
    host::set_modem_ioctl(nullptr);
    if (peer_ >= 0) ::close(peer_);
  }
  // What the peer reads, waiting on the host (the pseudo-terminal moves bytes asynchronously).
  std::string peer_read(std::size_t n) {
    std::string got;
    // At most 200 waits of 10 ms, about two seconds of host time. On a time-out the caller gets a
    // short string and its comparison fails.
    for (int tries = 0; tries < 200 && got.size() < n; ++tries) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[64];
      const ssize_t k = ::read(peer_, buf, sizeof buf);
      if (k > 0) got.append(buf, static_cast<std::size_t>(k));
    }
    return got;
  }
  // What the UART receives of what the peer wrote.
  std::string uart_read(std::size_t n) {
    std::string got;
    for (int tries = 0; tries < 200 && got.size() < n; ++tries) {
      // Both steps are needed: the first looks at the host's descriptors, the second gives the
      // UART virtual time to receive, nearly two characters at 9600 8N1 (1042 us each). LSR bit 0
      // then tells whether a byte is waiting.
      plat::clk::poll_fds(10000);
      plat::clk::advance_us(2000);
      while (com1.in(5) & 1) got.push_back(static_cast<char>(com1.in(0)));
    }
    return got;
  }
  int peer_ = -1;
  host::HostLine* line_ = nullptr;
};

TEST_F(PtyLine, BytesAndFrameReachThePeer) {
  struct Case {
    WORD divisor;
    BYTE lcr;
    speed_t speed;
    tcflag_t size;
    bool two_stop;
  };
  // The speed is 115200 / divisor, so 12 gives 9600 and 3 gives 38400. LCR 0x0B asks for odd
  // parity, 0x07 for two stop bits and 0x02 for seven data bits; parity and the seven bits do not
  // show in the terminal's settings.
  for (const Case& c : {Case{12, 0x03, B9600, CS8, false}, Case{6, 0x0B, B19200, CS8, false},
                        Case{1, 0x07, B115200, CS8, true}, Case{3, 0x02, B38400, CS8, false}}) {  // a pseudo-terminal is always 8 bits
    com1.set_divisor(c.divisor, c.lcr);
    termios t{};
    ASSERT_EQ(::tcgetattr(peer_, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
    EXPECT_EQ(t.c_cflag & PARENB, 0u);  // a pseudo-terminal goes on without parity
  }
  // The last case left seven data bits, and 0xFF needs all eight.
  com1.set_divisor(12, 0x03);
  com1.out(2, 0x07);
  for (char ch : std::string("hello\xff")) com1.out(0, static_cast<BYTE>(ch));
  // Six characters at 1042 us take 6252 us, so 10000 us covers them.
  plat::clk::advance_us(10000);
  EXPECT_EQ(peer_read(6), "hello\xff");

  // The explicit length carries the trailing zero byte. On a pseudo-terminal 0xFF and 0x00 arrive
  // as plain data, not as the error marks of the real-device test below.
  ASSERT_EQ(::write(peer_, "abc\xff\x00", 5), 5);
  EXPECT_EQ(uart_read(5), std::string("abc\xff\x00", 5));
}

// The host's serial driver paces what it is given, so a frame the driver put
// into the FIFO goes to the host whole at once: a late process cannot open a
// gap inside it. The emulated transmitter still takes its character times.
TEST_F(PtyLine, AFrameInTheFifoReachesTheHostWhole) {
  com1.set_divisor(12, 0x0B);
  com1.out(2, 0x07);
  const std::string frame("\x01\xE9\x7F\x0E\x99", 5);
  for (char ch : frame) com1.out(0, static_cast<BYTE>(ch));
  EXPECT_EQ(peer_read(5), frame);  // the clock has not moved
  EXPECT_EQ(com1.in(5) & 0x40, 0);  // the transmitter is still busy
  // With odd parity a character is 11 bits, about 1146 us at 9600, so five take some 5730 us. Then
  // both LSR empty bits, 0x20 and 0x40, are set.
  plat::clk::advance_us(10000);
  EXPECT_EQ(com1.in(5) & 0x60, 0x60);
  pollfd p{peer_, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 50), 0);  // and nothing is sent twice
}

TEST_F(PtyLine, MarkedErrorsOnARealDeviceGoIntoTheLsr) {
  // The same pseudo-terminal driven as a real device: errors arrive marked.
  plat::pc::detail::com_uart(1)->attach(nullptr);
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  ::close(peer_);
  // A duplicate gives TearDown a descriptor of its own to close, apart from the slave descriptor
  // passed to HostLine.
  peer_ = ::dup(slave);
  plat::pc::detail::com_uart(1)->attach(std::make_unique<host::HostLine>(master, "test", false, slave));
  com1.set_divisor(12, 0x03);
  com1.out(2, 0x07);
  // In termios marking FF FF is a real 0xFF, FF 00 c is c received with an error, and FF 00 00 is
  // a break. The nine bytes thus make four characters. The literal is split because "\x00B" would
  // be read as one hex escape.
  ASSERT_EQ(::write(peer_, "A\xff\xff\xff\x00" "B\xff\x00\x00", 9), 9);
  struct Want {
    BYTE value, errors;
  };
  std::vector<Want> got;
  for (int tries = 0; tries < 200 && got.size() < 4; ++tries) {
    plat::clk::poll_fds(10000);
    plat::clk::advance_us(2000);
    // LSR is read once before each byte, since its error bits belong to the byte on top and
    // reading LSR clears them. 0x1E keeps overrun, parity, framing and break.
    for (BYTE lsr = com1.in(5); lsr & 1; lsr = com1.in(5)) got.push_back({com1.in(0), BYTE(lsr & 0x1E)});
  }
  ASSERT_EQ(got.size(), 4u);
  const Want want[] = {{'A', 0}, {0xFF, 0}, {'B', 0x08}, {0x00, 0x10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].value, want[i].value) << i;
    EXPECT_EQ(got[i].errors, want[i].errors) << i;
  }
}

// Modem lines through a stand-in for the host's modem ioctls.
int fake_modem = 0;
// Keeps the lines in fake_modem: TIOCMGET reads them, TIOCMBIS sets bits and TIOCMBIC clears them.
// Other requests fail with -1.
int fake_ioctl(int, unsigned long request, int* bits) {
  if (request == TIOCMGET) *bits = fake_modem;
  else if (request == TIOCMBIS) fake_modem |= *bits;
  else if (request == TIOCMBIC) fake_modem &= ~*bits;
  else return -1;
  return 0;
}

TEST_F(PtyLine, ModemLinesMapBothWays) {
  fake_modem = 0;
  host::set_modem_ioctl(fake_ioctl);
  std::string error;
  auto line = host::open_pty(&error);
  ASSERT_TRUE(line) << error;
  ASSERT_TRUE(line->has_modem_lines());
  plat::pc::detail::com_uart(1)->attach(std::move(line));
  struct Out {
    BYTE mcr;
    int bits;
  };
  for (const Out& o : {Out{0x01, TIOCM_DTR}, Out{0x02, TIOCM_RTS}, Out{0x0B, TIOCM_DTR | TIOCM_RTS},
                       Out{0x08, 0}, Out{0x13, 0}}) {  // loopback: the outputs are off
    com1.out(4, o.mcr);
    EXPECT_EQ(fake_modem & (TIOCM_DTR | TIOCM_RTS), o.bits) << "MCR " << int(o.mcr);
  }
  com1.out(4, 0x00);
  // Reading MSR clears its change bits, so the first case below starts from none.
  com1.in(6);
  struct In {
    int bits;
    BYTE msr;
  };
  // The high half of MSR shows the lines, the low half what changed since the last read, so the
  // order of the cases matters. From CTS alone to CTS, DSR and DCD gives 0xB0 plus 0x02 and 0x08,
  // or 0xBA. RI counts as a change only when it falls: 0xC3 lacks bit 2, and the final 0x0C has it
  // together with DCD's fall.
  for (const In& i : {In{TIOCM_CTS, 0x11}, In{TIOCM_CTS | TIOCM_DSR | TIOCM_CAR, 0xBA},
                      In{TIOCM_RNG | TIOCM_CAR, 0xC3}, In{0, 0x0C}}) {
    fake_modem = i.bits;
    plat::clk::advance_us(host::kModemPollUs);
    EXPECT_EQ(com1.in(6), i.msr) << "lines " << i.bits;
  }
}

}  // namespace

namespace {

TEST_F(Machine, SystemIniSetsPortsAndLines) {
  vtest::Station station;
  vtest::Ui ui;
  ui.answer_box(IDOK);  // COM4Irq=seven
  ui.answer_box(IDOK);  // COM4Line
  plat::line::register_factory("recorder", [](const std::string&) { return std::make_unique<Recorder>(); });
  station.write("windows/system.ini",
                "[boot]\r\nshell=progman.exe\r\n[386Enh]\r\nCOM1Base=3E8h\r\nCOM1Irq=10\r\n"
                "COM1Line=sim:recorder\r\nCOM3Base=0\r\nCOM4Irq=seven\r\nCOM4Line=/nonexistent/tty\r\n"
                "COM2Line=none\r\n");
  // COM2 starts with a device, so COM2Line=none has to detach it.
  plat::pc::connect_line(2, "sim:recorder");
  plat::pc::configure_from_system_ini();
  struct Want {
    int com;
    WORD base;
    int irq;
    bool attached;
  };
  for (const Want& w : {Want{1, 0x3E8, 10, true}, Want{2, 0x2F8, 3, false}, Want{4, 0x2E8, 3, false}}) {
    SCOPED_TRACE(w.com);
    const plat::pc::Uart* u = plat::pc::detail::com_uart(w.com);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->base(), w.base);
    EXPECT_EQ(u->irq(), w.irq);
    EXPECT_EQ(u->device() != nullptr, w.attached);
    // The BIOS table counts from 0, COM ports from 1.
    EXPECT_EQ(plat::pc::bios_com_base(w.com - 1), w.base);
  }
  EXPECT_EQ(plat::pc::detail::com_uart(3), nullptr);
  EXPECT_EQ(plat::pc::bios_com_base(2), 0);
  EXPECT_EQ(ui.boxes().size(), 2u);
}

}  // namespace
