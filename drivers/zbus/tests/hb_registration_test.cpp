// Registration of the PC with the phone, short and extended.
#include "hb_bench.h"

namespace zbus::test {
namespace {

// Frames recorded from the PC include their checksum, hence 11 bytes for a request of 10. The size
// is tested first, so that a five-byte acknowledgement is not read past its end.
bool is_short_request(const Bytes& f) { return f.size() == 11 && f[0] == 0x00 && f[1] == 0xF8 && f[3] == 0xE9; }
// Byte 6 tells the PC's answer (0x04) from the phone's completion (0x05), which has the same type
// 0xD0.
bool is_ext_answer(const Bytes& f) { return f.size() == 9 && f[0] == 0x1F && f[3] == 0xD0 && f[6] == 0x04; }

class HbRegistration : public HbBench {
 protected:
  void SetUp() override {
    HbBench::SetUp();
    init();
  }
  int count(bool (*what)(const Bytes&)) const {
    int n = 0;
    for (const Bytes& f : pc_frames) n += what(f);
    return n;
  }
};

// The count fits attempts of 200 ms of which the first only listens: 3000 / 200 = 15, less one is
// 14.
TEST_F(HbRegistration, SilentBusGets14RequestsAndFails) {
  EXPECT_EQ(_HB_REGISTRATION(3000), HB_REG_FAILED);
  EXPECT_EQ(count(is_short_request), 14);
  EXPECT_EQ(pc_frames.size(), 14u);
  // Unit 29 (0x1D) appears twice and cancels out of the checksum: 0xF8 ^ 0x05 ^ 0xE9 ^ 0x02 =
  // 0x16.
  EXPECT_EQ(pc_frames[0], (Bytes{0x00, 0xF8, 0x05, 0xE9, 0x00, 0x02, 0x1D, 0x00, 0x1D, 0x00, 0x16}));
  EXPECT_EQ(hb_probe().format, 0);
}

struct ShortAnswer {
  const char* name;
  BYTE unit;
  WORD result;
  int own_unit;
};
class HbShortAnswer : public HbRegistration, public ::testing::WithParamInterface<ShortAnswer> {};

// The own unit is checked after a failure too: a refused answer must leave the old 29 in place.
TEST_P(HbShortAnswer, OwnUnitFromTheAnswer) {
  const BYTE unit = GetParam().unit;
  script = [this, unit](const Bytes& f) {
    if (is_short_request(f)) phone_sends(with_xor({0xF8, 0x00, 0x7E, unit, 0x00, 0x1D, 0x00}));
  };
  EXPECT_EQ(_HB_REGISTRATION(1000), GetParam().result);
  EXPECT_EQ(hb_probe().own_unit, GetParam().own_unit);
  EXPECT_EQ(hb_probe().format, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HbShortAnswer,
                         ::testing::Values(ShortAnswer{"keeps29", 29, HB_REG_SHORT, 29},
                                           ShortAnswer{"unit5", 5, HB_REG_SHORT, 5},
                                           // No address can carry a unit above 31: the answer is ignored.
                                           ShortAnswer{"unit40", 40, HB_REG_FAILED, 29}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HbRegistration, AdoptedUnitGoesIntoTheSourceByte) {
  script = [this](const Bytes& f) {
    if (is_short_request(f)) phone_sends(with_xor({0xF8, 0x00, 0x7E, 0x05, 0x00, 0x1D, 0x00}));
  };
  ASSERT_EQ(_HB_REGISTRATION(1000), HB_REG_SHORT);
  // The script and the recorded requests go first, so that the frame sent below is the only one
  // counted.
  script = nullptr;
  pc_frames.clear();
  const BYTE f[] = {0x01, 0x00, 0xE5};
  ASSERT_EQ(_HB_MSG_SEND(f), 0);
  run_ms(40);
  ASSERT_EQ(pc_frames.size(), 1u);
  // Unit 5 in the upper five bits, address 1 in the lower three: 5 * 8 + 1 = 0x29.
  EXPECT_EQ(pc_frames[0][1], 0x29);
}

TEST_F(HbRegistration, PollMakesTheRequestGoOutAtOnce) {
  script = [this](const Bytes& f) {
    if (is_short_request(f)) phone_sends(with_xor({0xF8, 0x00, 0x7E, 0x1D, 0x00, 0x1D, 0x00}));
  };
  // The poll is scheduled before the call because _HB_REGISTRATION runs the clock itself and
  // returns only with a result. Without a poll, the first request would wait until the listening
  // attempt is over.
  phone_sends(with_xor({0xFF, 0x00, 0x00, 0xE8, 0x00}), 20000);
  const auto t0 = plat::clk::now_us();
  EXPECT_EQ(_HB_REGISTRATION(3000), HB_REG_SHORT);
  EXPECT_LT(plat::clk::now_us() - t0, 200000u);  // within the first, listening attempt
}

// The phone announces itself (0xD8), the PC acknowledges and answers (0xD0 with 0x04), and the
// phone completes with 0x05. Each completion carries a new last byte, so a repeated answer would
// not get an identical frame back.
TEST_F(HbRegistration, ExtendedHandshake) {
  BYTE completion_seq = 0;
  script = [&](const Bytes& f) {
    if (is_ext_answer(f)) phone_sends(with_xor({0x1F, 0x1D, 0x00, 0xD0, 0x00, 0x01, 0x05, completion_seq++}));
  };
  phone_sends(with_xor({0x1F, 0xF8, 0x00, 0xD8, 0x00, 0x01, 0x55, 0x00}), 100000);
  EXPECT_EQ(_HB_REGISTRATION(1000), HB_REG_EXTENDED);
  EXPECT_EQ(hb_probe().format, 1);
  ASSERT_GE(pc_frames.size(), 2u);
  EXPECT_EQ(pc_frames[0], with_xor({0x1F, 0x00, 0xF8, 0x7F, 0x00}));  // the announcement acknowledged
  EXPECT_TRUE(is_ext_answer(pc_frames[1]));
  // Extended addresses use a whole byte, so unit 29 stands unshifted as 0x1D.
  EXPECT_EQ(pc_frames[1][2], 0x1D);

  const BYTE f[] = {0x01, 0x00, 0xE5};
  // Once the format is extended, the calls that work with short frames refuse. The 4 from the
  // command wait is also what a time-out gives in short format.
  EXPECT_EQ(_HB_MSG_TO_TARGET_SEND(f, 0x00), HB_SEND_EXTENDED);
  EXPECT_EQ(_HB_BIT_RATE_CHANGE_REQUEST(2), 3);
  EXPECT_EQ(_HB_BIT_RATE_COMMAND_WAIT(2, 1), 4);
}

// Apart from the destination, 0x05 instead of 0x1D, the completion is one the handshake accepts,
// so the failure comes from the address check.
TEST_F(HbRegistration, ExtendedCompletionForAnotherUnitIsNotAccepted) {
  script = [&](const Bytes& f) {
    if (is_ext_answer(f)) phone_sends(with_xor({0x1F, 0x05, 0x00, 0xD0, 0x00, 0x01, 0x05, 0x00}));
  };
  phone_sends(with_xor({0x1F, 0xF8, 0x00, 0xD8, 0x00, 0x01, 0x55, 0x00}), 100000);
  EXPECT_EQ(_HB_REGISTRATION(1000), HB_REG_FAILED);
}

TEST_F(HbRegistration, AckWaitRepeatsTheRequestEvery200ms) {
  EXPECT_EQ(_HB_REGISTRATION_ACK_WAIT(1), 1);
  // One second holds five attempts of 200 ms; the first listens, the other four each send a
  // request.
  EXPECT_EQ(count(is_short_request), 4);
  pc_frames.clear();
  script = [this](const Bytes& f) {
    if (is_short_request(f)) phone_sends(with_xor({0xF8, 0x00, 0x7E, 0x1D, 0x00, 0x1D, 0x00}));
  };
  EXPECT_EQ(_HB_REGISTRATION_ACK_WAIT(0), 0);  // 0 is taken as 1 second
  EXPECT_EQ(pc_frames.size(), 1u);
}

TEST_F(HbRegistration, AckWaitEndsTheMomentTheAnswerIsIn) {
  // The answer starts 50.3 ms into the first attempt, off its millisecond grid.
  const plat::clk::Micros start = plat::clk::peek_us();
  const Bytes answer = with_xor({0xF8, 0x00, 0x7E, 0x1D, 0x00, 0x1D, 0x00});
  // The answer comes unasked, inside the first 200 ms, so no request has to go out before it.
  phone_sends(answer, 50300);
  const plat::clk::Micros in = start + 50300 + peer_->char_time(answer.size());
  EXPECT_EQ(_HB_REGISTRATION_ACK_WAIT(1), 0);
  EXPECT_GE(plat::clk::peek_us(), in);
  // A wait that looked only once per millisecond could overshoot by far more than 100
  // microseconds.
  EXPECT_LT(plat::clk::peek_us() - in, 100);
}

}  // namespace
}  // namespace zbus::test
