// The bus-box driver against the simulated bus box, through the emulated UART.
#include "tv_bench.h"

#include <plat/path.h>

#include <string>

namespace travix::test {
namespace {

// Body byte 2 is the request's mark, and the tests expect it back with 0x80 added: 0x01 here is
// answered by 0x81, and the registration's 0x05 by 0x85.
const Bytes kConnectBody{0x01, 0x01, 0x01, 0x00, 0x02, 0x10, 0x00, 0x05, 0x00,
                         0x01, 0, 0, 0, 0, 0, 0, 0, 0};

// Runs the driver under a virtual clock against a line chosen per test. A test calls open once,
// then exchange for each request; replies are polled for, not signalled.
class TvEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::pc::reset();
    tv_forget_for_tests();
    plat::path::set_program_dir(VARDO_BIN_DIR);
  }
  void TearDown() override {
    tv_exit(0);
    tv_forget_for_tests();
    plat::pc::reset();
    plat::path::set_program_dir("");
  }
  // The line is connected before tv_init opens the port. A failed ASSERT here leaves only this
  // helper, so the calling test still runs on.
  void open(const std::string& line) {
    ASSERT_TRUE(plat::pc::connect_line(1, line)) << line;
    tv_init_structure s;
    fill_init_structure(&s, 1);
    ASSERT_EQ(tv_init(&s), TV_OK);
  }
  // Sends a frame with acknowledgement and waits for a reply whose body byte
  // 2 is `mark` (or, with `type`, whose type is that).
  Bytes exchange(const Bytes& frame, int mark, int type, int timeout_ms) {
    // An empty result means either that the driver did not accept the frame or that no matching
    // reply came in time.
    if (send(frame) != TV_OK) return {};
    const plat::clk::Micros until = plat::clk::now_us() + plat::clk::Micros(timeout_ms) * 1000;
    BYTE buf[kTvReceiveRoom];
    while (plat::clk::now_us() < until) {
      if (const WORD n = tv_msg_receive(buf)) {
        // Six header bytes precede the body, so body byte 2 is buf[8] and needs n of at least 9. A
        // negative mark or type matches anything; when both are given, both must match. Frames
        // that do not match are consumed and dropped.
        if ((mark < 0 || (n > 8 && buf[8] == mark)) && (type < 0 || buf[3] == type)) return Bytes(buf, buf + n);
      }
      plat::clk::wait_us(1000);
    }
    return {};
  }
  WORD send(const Bytes& f) { return tv_msg_send(f.data(), 1); }

  vtest::VirtualTime vt_;
};

struct LineCase {
  const char* name;
  const char* line;
  bool replies = true;  // false: a lost reply, which the caller sees as no answer
};

class TvBox : public TvEndToEnd, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TvBox, ConnectRegisterAndAskThePhoneForItsVersion) {
  open(GetParam().line);
  plat::clk::wait_us(200000);
  const Bytes connect = exchange(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody), 0x81, -1, 3000);
  // With the connect reply lost there is no session to go on with, so the case ends here.
  if (!GetParam().replies) {
    EXPECT_TRUE(connect.empty());
    return;
  }
  ASSERT_FALSE(connect.empty());
  const Bytes reg = exchange(caller_frame(0x04, 0x18, 0x10, 0x45, {0x01, 0x01, 0x05, 0x03, 0xE8}), 0x85, -1, 1100);
  ASSERT_GT(reg.size(), 9u);
  EXPECT_TRUE(reg[9] == 1 || reg[9] == 2) << int(reg[9]);
  // This reply is picked by its type 0xD2, with the mark left open. Its text is searched from
  // offset 10, which is body byte 4; the size check above keeps that start inside the reply.
  const Bytes version = exchange(caller_frame(31, 0x00, 0x10, 0xD1, {0x00, 0x01, 0x00, 0x03, 0x00}), -1, 0xD2, 3000);
  ASSERT_GT(version.size(), 12u);
  const std::string text(version.begin() + 10, version.end());
  EXPECT_NE(text.find("RTA-5"), std::string::npos) << text;
}

// The lambda turns each case's name into the test's suffix, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, TvBox,
                         ::testing::Values(LineCase{"plain", "sim:busbox"},
                                           LineCase{"nak", "sim:busbox,faults=nak:0"},
                                           LineCase{"lost_ack", "sim:busbox,faults=drop:topc:1"},
                                           LineCase{"corrupted_frame", "sim:busbox,faults=corrupt:frompc:5"},
                                           // An unacknowledged reply that fails its checksum is gone.
                                           LineCase{"corrupted_reply", "sim:busbox,faults=corrupt:topc:8", false},
                                           LineCase{"acked_replies", "sim:busbox,ackreplies=1"},
                                           // An acknowledged one is refused and comes again.
                                           LineCase{"corrupted_acked_reply", "sim:busbox,ackreplies=1,faults=corrupt:topc:8"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TvEndToEnd, NoPhoneGivesRegistrationStatus3) {
  open("sim:busbox,present=0");
  ASSERT_FALSE(exchange(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody), 0x81, -1, 3000).empty());
  const Bytes reg = exchange(caller_frame(0x04, 0x18, 0x10, 0x45, {0x01, 0x01, 0x05, 0x03, 0xE8}), 0x85, -1, 1100);
  ASSERT_GT(reg.size(), 9u);
  // Offset 9 is body byte 3, the status, where the tests with a phone accept 1 or 2.
  EXPECT_EQ(reg[9], 3);
}

TEST_F(TvEndToEnd, NoBoxNoReply) {
  // Opening must succeed even with nothing attached; the silence shows only in the empty exchange.
  open("none");
  EXPECT_TRUE(exchange(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody), 0x81, -1, 1000).empty());
}

}  // namespace
}  // namespace travix::test
