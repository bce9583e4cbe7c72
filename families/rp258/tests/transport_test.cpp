// The bus transport: which received frames the reply wait takes, how long
// it waits, and how the bus opening maps the driver's answers.
#include "bus/transport.h"
#include "msg/requests.h"

#include "fixture.h"

#include <plat/clock.h>

#include <cstring>

namespace rp258_test {
namespace {

using rp258::msg_frame;

struct WaitRow {
  const char* name;
  WORD L;
  BYTE type, sub;  // the expected reply
  BYTE tx5;        // transmit byte 5 (the echo a 0xC4 reply must carry)
  std::vector<std::vector<BYTE>> frames;  // delivered in order: target, address, n, type, data
  WORD result;
  int taken;  // index of the frame copied into the receive buffer
};

class ReplyWait : public Rp258Test, public ::testing::WithParamInterface<WaitRow> {};

TEST_P(ReplyWait, TakesTheMatchingFrame) {
  const WaitRow& row = GetParam();
  msg_frame().tx[5] = row.tx5;
  BYTE* rx = msg_frame().rx;
  rx[3] = row.type;
  rx[4] = row.sub;
  for (const auto& f : row.frames) fake_hlb::deliver(f, 10);
  EXPECT_EQ(rp258::w_msg_reply_wait(rx, row.L, 3), row.result);
  if (row.taken >= 0) {
    const auto& f = row.frames[row.taken];
    EXPECT_EQ(hex(std::vector<BYTE>(rx, rx + f.size())), hex(f));
  }
}

// Frames: target, address, n, type, data.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReplyWait,
    ::testing::Values(
        WaitRow{"type_only_for_L4", 4, 0xC4, 2, 0x70, {{0, 0xE9, 1, 0xC4, 9}}, 0, 0},
        WaitRow{"type_only_for_L0", 0, 0xE6, 3, 0, {{0, 0xE9, 0, 0xE6}}, 0, 0},
        WaitRow{"wrong_type_dropped", 4, 0xC4, 2, 0, {{0, 0xE9, 1, 0xC9, 2}, {0, 0xE9, 1, 0xC4, 7}}, 0, 1},
        WaitRow{"sub_code_must_match", 7, 0xC9, 0x2C, 0, {{0, 0xE9, 3, 0xC9, 0x2B, 1, 2}, {0, 0xE9, 3, 0xC9, 0x2C, 1, 2}}, 0, 1},
        WaitRow{"length_at_least_L_minus_4", 7, 0xC9, 0x2C, 0, {{0, 0xE9, 2, 0xC9, 0x2C, 1}}, 102, -1},
        WaitRow{"C4_needs_the_echo", 9, 0xC4, 2, 0x05,
                {{0, 0xE9, 5, 0xC4, 2, 0, 0x04, 1, 2}, {0, 0xE9, 5, 0xC4, 2, 0, 0x05, 1, 2}}, 0, 1},
        WaitRow{"C4_L5_needs_echo_and_a_byte", 5, 0xC4, 2, 0x0C, {{0, 0xE9, 3, 0xC4, 2, 0, 0x0C}}, 0, 0},
        WaitRow{"C4_L4_any_data", 4, 0xC4, 2, 0x0C, {{0, 0xE9, 3, 0xC4, 9, 9, 9}}, 0, 0},
        WaitRow{"other_type_needs_no_echo", 9, 0xC9, 0xC8, 0x55, {{0, 0xE9, 5, 0xC9, 0xC8, 0, 1, 2, 3}}, 0, 0},
        WaitRow{"nothing_is_102", 4, 0xC4, 2, 0, {}, 102, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rp258Test, WaitEndsAtTheTimeOutInWholeSeconds) {
  BYTE* rx = msg_frame().rx;
  rx[3] = 0xC9;
  rx[4] = 0x2C;
  // A frame that comes after the time-out is not taken.
  fake_hlb::deliver({0, 0xE9, 2, 0xC9, 0x2C, 25}, 3500);
  const unsigned long start = elapsed_ms();
  EXPECT_EQ(rp258::w_msg_reply_wait(rx, 6, 3), 102);
  const unsigned long waited = elapsed_ms() - start;
  EXPECT_GT(waited, 2000u);
  EXPECT_LE(waited, 3000u);
  EXPECT_EQ(fake_hlb::pending(), 1u);
}

TEST_F(Rp258Test, AReplyIsTakenTheMomentTheDriverHasIt) {
  BYTE* rx = msg_frame().rx;
  rx[3] = 0xC9;
  rx[4] = 0x2C;
  // Due 12 ms from now; the wait starts 0.3 ms later, off the frame's
  // millisecond grid.
  const plat::clk::Micros due = plat::clk::peek_us() + 12000;
  fake_hlb::deliver({0, 0xE9, 2, 0xC9, 0x2C, 25}, 12);
  plat::clk::advance_us(300);
  EXPECT_EQ(rp258::w_msg_reply_wait(rx, 6, 3), 0);
  // The fixture's clock steps 0.1 ms at each reading: two of them after the frame.
  EXPECT_GE(plat::clk::peek_us(), due);
  EXPECT_LE(plat::clk::peek_us() - due, 200);
}

// A frame comes only with an event of the line: between events the wait
// sleeps instead of asking the driver again, on a quiet line and while a
// reply is on its way.
struct PollRow {
  const char* name;
  int reply_ms;  // the reply's delay, or -1 for none
  WORD result;
  std::size_t max_polls;
};

class ReplyWaitPolls : public Rp258Test, public ::testing::WithParamInterface<PollRow> {};

TEST_P(ReplyWaitPolls, AsksTheDriverOnlyWhenTheLineMoves) {
  const PollRow& row = GetParam();
  BYTE* rx = msg_frame().rx;
  rx[3] = 0xC9;
  rx[4] = 0x2C;
  if (row.reply_ms >= 0) fake_hlb::deliver({0, 0xE9, 2, 0xC9, 0x2C, 25}, unsigned(row.reply_ms));
  const std::size_t polls0 = fake_hlb::receive_polls();
  EXPECT_EQ(rp258::w_msg_reply_wait(rx, 6, 3), row.result);
  EXPECT_LE(fake_hlb::receive_polls() - polls0, row.max_polls);
}

INSTANTIATE_TEST_SUITE_P(QuietLine, ReplyWaitPolls,
                         ::testing::Values(PollRow{"silent", -1, 102, 3}, PollRow{"reply_at_40_ms", 40, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rp258Test, LengthTooLongForTheBufferIsDropped) {
  BYTE* rx = msg_frame().rx;
  // A length byte the buffer cannot hold, whatever the frame carries.
  fake_hlb::deliver({0, 0xE9, 253, 0xC9, 0xC8, 'x', 'x'}, 1);
  std::vector<BYTE> fits = {0, 0xE9, 252, 0xC9, 0xC8};
  fits.resize(252 + 4, 'y');
  fake_hlb::deliver(fits, 2);
  rx[3] = 0xC9;
  rx[4] = 0xC8;
  ASSERT_EQ(rp258::w_msg_reply_wait(rx, 7, 3), 0);
  EXPECT_EQ(rx[2], 252);
  EXPECT_EQ(rx[255], 'y');
}

struct OpenRow {
  const char* name;
  fake_hlb::Answers answers;
  WORD result, pci;
  std::vector<std::string> calls;
};

class BusOpen : public Rp258Test, public ::testing::WithParamInterface<OpenRow> {};

TEST_P(BusOpen, MapsTheDriversAnswers) {
  const OpenRow& row = GetParam();
  fake_hlb::answers() = row.answers;
  rp258::W_BUS_PARAMETERS p;
  p.com_port = 2;
  p.irq = 3;
  p.base = 0x2F8;
  const WORD r = rp258::w_hb_open(p);
  EXPECT_EQ(r, row.result);
  EXPECT_EQ(rp258::w_hb_result_to_pci(r), row.pci);
  EXPECT_EQ(fake_hlb::call_names(), row.calls);
}

fake_hlb::Answers answering(WORD unit, WORD rate, WORD registration) {
  fake_hlb::Answers a;
  a.unit_set = unit;
  a.rate_set = rate;
  a.registration = registration;
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Results, BusOpen,
    ::testing::Values(
        OpenRow{"opens", answering(0, 0, 0), 0, 0, {"unit", "rate", "init", "registration"}},
        OpenRow{"unit_refused", answering(1, 0, 0), 2, 52, {"unit"}},
        OpenRow{"rate_refused_without_exit", answering(0, 1, 0), 1, 53, {"unit", "rate"}},
        OpenRow{"no_registration", answering(0, 0, 1), 1, 53, {"unit", "rate", "init", "registration", "exit"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rp258Test, BusOpenProgramsTheInitStructure) {
  rp258::W_BUS_PARAMETERS p;
  p.com_port = 2;
  p.irq = 3;
  p.base = 0x2F8;
  ASSERT_EQ(rp258::w_hb_open(p), 0);
  ASSERT_EQ(fake_hlb::calls()[2].what, "init");
  EXPECT_EQ(fake_hlb::calls()[2].args, (std::vector<int>{2, 3, 0x2F8}));
  EXPECT_EQ(fake_hlb::calls()[0].args, (std::vector<int>{29}));
  EXPECT_EQ(fake_hlb::calls()[3].args, (std::vector<int>{3}));
  const auto& s = rp258::ltms_init();
  EXPECT_STREQ(s.tag, "ltms_init_structure");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s) + 26, 23), "reserved for future use");
}

TEST_F(Rp258Test, RestartWaitsForTheRegistration) {
  fake_hlb::clear_calls();
  EXPECT_EQ(rp258::w_msg_phone_restart(), 0);
  EXPECT_EQ(phone_.restarts, 1);
  ASSERT_FALSE(fake_hlb::calls().empty());
  EXPECT_EQ(fake_hlb::calls().back().what, "registration");
  EXPECT_EQ(fake_hlb::calls().back().args, (std::vector<int>{6}));
  fake_hlb::answers().registration = 1;
  EXPECT_EQ(rp258::w_msg_phone_restart(), 102);
}

}  // namespace
}  // namespace rp258_test
