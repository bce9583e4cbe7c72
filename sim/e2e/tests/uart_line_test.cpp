// The simulated peers behind an emulated COM port, programmed register by
// register as a driver would, without interrupts.
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/line.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <simtest/bytes.h>
#include <simtest/phonesim_process.h>
#include <vtest/env.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
constexpr plat::clk::Micros kMs = 1000;

using simtest::hex;
using simtest::unhex;

bool contains(const Bytes& v, const std::string& s) {
  return std::string(v.begin(), v.end()).find(s) != std::string::npos;
}

// A bus-box frame from the station: syncs, header, body, 0x01, id, XOR, syncs.
Bytes box_frame(BYTE sync, BYTE id, Bytes header_and_body) {
  Bytes f;
  f.reserve(header_and_body.size() + 7);
  f.push_back(sync);
  f.push_back(sync);
  for (BYTE b : header_and_body) f.push_back(b);
  f.push_back(0x01);
  f.push_back(id);
  BYTE x = 0;
  for (std::size_t i = 2; i < f.size(); ++i) x ^= f[i];
  f.push_back(x);
  f.push_back(sync);
  f.push_back(sync);
  return f;
}

struct Port {
  WORD base;
  void out(int reg, BYTE v) const { outp(static_cast<WORD>(base + reg), v); }
  BYTE in(int reg) const { return inp(static_cast<WORD>(base + reg)); }
  void open(WORD divisor, BYTE lcr) const {
    out(1, 0x00);  // no interrupts: polled
    out(3, 0x80);
    out(0, LOBYTE(divisor));
    out(1, HIBYTE(divisor));
    out(3, lcr);
    out(2, 0x07);  // FIFOs on and cleared
    out(4, 0x0B);  // DTR, RTS, OUT2
  }
  void write(const Bytes& bytes) const {
    for (BYTE b : bytes) {
      while (!(in(5) & 0x20)) {
      }
      out(0, b);
    }
  }
  // Reads until `enough` or until the clock reaches the deadline.
  Bytes read(plat::clk::Micros for_us, const std::function<bool(const Bytes&)>& enough = {}) const {
    Bytes got;
    plat::clk::Micros end = plat::clk::now_us() + for_us;
    while (plat::clk::now_us() < end && !(enough && enough(got))) {
      if (in(5) & 0x01) got.push_back(in(0));
      else plat::clk::wait_us(100);
    }
    return got;
  }
};

class ThroughTheUart : public ::testing::Test {
 protected:
  ThroughTheUart() {
    plat::path::set_program_dir(VARDO_BIN_DIR);  // where libvardosim.so is
    plat::pc::reset();
  }
  ~ThroughTheUart() override { plat::pc::reset(); }
  vtest::VirtualTime vt_;
};

const char* kConnect =
    "55 55 04 18 10 45 00 12 01 01 01 00 02 10 00 05 00 01 00 00 00 00 00 00 00 00 01 00 4D 55 55";
const char* kConnectReply = "99 99 04 10 18 45 00 03 01 01 81 01 80 4A 99 99";
const Bytes kVersionRequest = {31, 0x00, 0x10, 0xD1, 0x00, 0x05, 0x00, 0x01, 0x00, 0x03, 0x00};

TEST_F(ThroughTheUart, BusBoxConnectsSwitchesRateAndFindsThePhone) {
  plat::pc::set_com_port(1, 0x3F8, 4);
  ASSERT_TRUE(plat::pc::connect_line(1, "sim:busbox"));
  Port p{0x3F8};
  p.open(12, 0x03);  // 9600 8N1
  plat::clk::wait_us(10 * kMs);
  EXPECT_EQ(p.in(6) & 0x20, 0x20);  // DSR up

  p.write(unhex(kConnect));
  EXPECT_EQ(hex(p.read(200 * kMs)), std::string("99 66 99 99 ") + kConnectReply);

  // A connect asking for 19200 bit/s (rate byte 2); the box switches after its reply.
  Bytes body = {0x04, 0x18, 0x10, 0x45, 0x00, 0x12, 0x01, 0x01, 0x01, 0x00, 0x02, 0x10, 0x00, 0x05, 0x00, 0x02};
  body.resize(body.size() + 8, 0);
  p.write(box_frame(0x55, 1, body));
  Bytes reply = p.read(200 * kMs);
  ASSERT_GE(reply.size(), 4u);
  EXPECT_EQ(hex({reply.begin(), reply.begin() + 4}), "99 66 99 99");
  plat::clk::wait_us(50 * kMs);
  p.open(6, 0x03);  // 19200 8N1
  p.write(box_frame(0x55, 2, kVersionRequest));
  Bytes got = p.read(500 * kMs);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(hex({got.begin(), got.begin() + 4}), "99 66 99 99");
  EXPECT_TRUE(contains(got, "\nRTA-5\n")) << hex(got);
  EXPECT_EQ(p.in(5) & 0x0E, 0);  // no parity, framing or overrun errors
}

TEST_F(ThroughTheUart, BusBoxAtAnotherRateIsGarbage) {
  plat::pc::set_com_port(1, 0x3F8, 4);
  ASSERT_TRUE(plat::pc::connect_line(1, "sim:busbox"));
  Port p{0x3F8};
  p.open(6, 0x03);  // 19200 before any connect
  p.write(unhex(kConnect));
  EXPECT_TRUE(p.read(600 * kMs).empty());
}

TEST_F(ThroughTheUart, PhoneBusEchoesAcknowledgesAndAnswers) {
  plat::pc::set_com_port(2, 0x2F8, 3);
  ASSERT_TRUE(plat::pc::connect_line(2, "sim:phonebus,format=short,type=RTB-5"));
  Port p{0x2F8};
  p.open(12, 0x0B);  // 9600 8O1
  plat::clk::wait_us(10 * kMs);
  EXPECT_EQ(p.in(6) & 0x88, 0);  // DCD and its change clear
  Bytes req = unhex("00 E9 03 E5 00 03 00 00 0C");
  p.write(req);
  // Echo (9), ACK (5), then the reply: its length byte L gives L + 6 bytes.
  Bytes got = p.read(300 * kMs, [](const Bytes& b) { return b.size() > 16 && b.size() >= 14u + b[16] + 6; });
  ASSERT_GE(got.size(), 20u);
  EXPECT_EQ(hex({got.begin(), got.begin() + 9}), hex(req));  // the echo
  EXPECT_EQ(hex({got.begin() + 9, got.begin() + 14}), "E9 00 7F 00 96");
  EXPECT_EQ(hex({got.begin() + 14, got.begin() + 18}), "E9 00 23 E6");
  EXPECT_TRUE(contains(got, "\nRTB-5\n"));
  // The station acknowledges the reply: no resend follows, only the echo.
  BYTE seq = got[got.size() - 2];
  Bytes ack = {0x00, 0xE9, 0x7F, seq, static_cast<BYTE>(0x00 ^ 0xE9 ^ 0x7F ^ seq)};
  p.write(ack);
  EXPECT_EQ(hex(p.read(500 * kMs)), hex(ack));
  EXPECT_EQ(p.in(6) & 0x88, 0);
}

TEST(LineLayer, RefusesWrongArguments) {
  plat::path::set_program_dir(VARDO_BIN_DIR);
  std::string error;
  EXPECT_EQ(plat::line::make_device("sim:busbox,present=perhaps", &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_NE(plat::line::make_device("sim:phonebus,faults=drop:topc:3", &error), nullptr) << error;
}

// phonesim on a pseudo-terminal, and the port's line on that pseudo-terminal:
// as the station would meet a real cable. Real time: the clock bounds a
// broken run only.
TEST(ThroughAPseudoTerminal, PhonesimAnswersTheVersionRequest) {
  simtest::Phonesim sim(VARDO_BIN_DIR, "busbox,type=RTD-2");
  ASSERT_FALSE(sim.path().empty());
  plat::pc::reset();
  plat::pc::set_com_port(1, 0x3F8, 4);
  ASSERT_TRUE(plat::pc::connect_line(1, sim.path()));
  Port p{0x3F8};
  p.open(12, 0x03);
  p.write(box_frame(0x55, 0, kVersionRequest));
  Bytes got = p.read(10'000 * kMs, [](const Bytes& b) { return contains(b, "RTD-2") && b.back() == 0x99; });
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(hex({got.begin(), got.begin() + 4}), "99 66 99 99");
  EXPECT_TRUE(contains(got, "\nRTD-2\n"));
  plat::pc::reset();
}

}  // namespace
