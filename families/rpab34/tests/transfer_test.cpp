// The transfer layer over the fake driver, on virtual time.
#include "fake_hlb.h"
#include "ktx/rq_ktx.h"

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <vtest/env.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using Names = std::vector<std::string>;

// The defaults make the plain open: type 1 in mode 0 at rate 2 needs only the calls unit, rate,
// init and registration. Mode 1 opens as a spy, and rate 3 takes the longer way through a rate
// change.
RQ_KTX_CONNECTION phone_bus(WORD type = 1, WORD mode = 0, BYTE rate = 2) {
  return fake_hlb::phone_bus_record(type, mode, rate);
}

// A phone that echoes every request as a test reply (0xC9) with the same data.
class EchoPhone : public sim::PhoneModel {
 public:
  std::vector<sim::Message> handle(const sim::Message& m) override {
    ++requests;
    if (silent) return {};
    return {sim::reply_to(m, 1, m.data)};
  }
  int requests = 0;
  bool silent = false;
};

// Members are built in the order declared, before the constructor body: the virtual clock first,
// then the phone, and only then does the fake driver get the phone's address. Both resets are
// needed because the connection slots and the fake driver's state live outside the fixture.
class Transfer : public ::testing::Test {
 protected:
  Transfer() {
    rqktx::reset();
    fake_hlb::reset(&phone);
  }
  static double seconds() { return double(plat::clk::now_us()) / 1e6; }
  // The zeroed record leaves send_mode at 0, the plain send. Three data bytes are filled whatever
  // n is, so a larger n sends zeros after them.
  static RQ_KTX_MESSAGE test_request(BYTE sub, WORD n = 3) {
    RQ_KTX_MESSAGE m{};
    m.unit_code = 1;
    m.type_code = 0;
    m.length = n;
    m.data[0] = 1;
    m.data[1] = 4;
    m.data[2] = sub;
    return m;
  }
  vtest::VirtualTime time;
  EchoPhone phone;
};

TEST_F(Transfer, OpenCallsTheDriverInOrderAndWritesThePortIntoTheInitRecord) {
  RQ_KTX_CONNECTION c = phone_bus();
  // The low byte is the result; a successful open also has 1 in the high byte. Tests that need
  // only the result mask with 0xFF.
  EXPECT_EQ(_KTX_INIT(&c), 0x0100);
  EXPECT_EQ(c.index, 0);
  EXPECT_EQ(fake_hlb::call_names(), (Names{"unit", "rate", "init", "registration"}));
  EXPECT_EQ(fake_hlb::calls()[0].args, (std::vector<int>{29}));
  EXPECT_EQ(fake_hlb::calls()[2].args, (std::vector<int>{2, 3, 0x2F8}));
  EXPECT_EQ(fake_hlb::calls()[3].args, (std::vector<int>{3}));
  // The first text ends with its zero at byte 19 and the second starts at byte 26, so both checks
  // together show that the open left the text around bytes 20 to 25 intact.
  const BYTE* init = rqktx::init_structure();
  EXPECT_STREQ(reinterpret_cast<const char*>(init), "ltms_init_structure");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(init + 26), 23), "reserved for future use");
}

TEST_F(Transfer, OpenResults) {
  // A nonzero answer makes that driver step fail, and the call list shows where the open stopped.
  // A failure after init must end with exit, while a refusal by unit or rate before init has
  // nothing to close. With rate 3 the driver is brought up, asked to change the rate, waited for,
  // and then set up again from rate on.
  const struct {
    const char* name;
    WORD type, mode;
    BYTE rate;
    fake_hlb::Answers answers;
    WORD result;
    Names calls;
  } table[] = {
      {"type 0 has no room", 0, 0, 2, {}, 101, {}},
      {"type 2 is not opened", 2, 0, 2, {}, 100, {}},
      {"type 3 is not opened", 3, 0, 2, {}, 100, {}},
      {"type 4 is refused", 4, 0, 2, {}, 100, {}},
      {"unit refused", 1, 0, 2, {.unit_set = 1}, 100, {"unit"}},
      {"rate refused", 1, 0, 2, {.rate_set = 1}, 100, {"unit", "rate"}},
      {"no registration", 1, 0, 2, {.registration = 1}, 102, {"unit", "rate", "init", "registration", "exit"}},
      {"spy", 1, 1, 2, {}, 0, {"unit", "rate", "spy"}},
      {"mode 2", 1, 2, 2, {}, 100, {"unit"}},
      {"another rate", 1, 0, 3, {}, 0,
       {"unit", "init", "registration", "rate change", "rate wait", "rate", "init", "registration"}},
      {"rate needs hardware", 1, 0, 3, {.rate_change = 1}, 110, {"unit", "init", "registration", "rate change", "exit"}},
      {"rate invalid", 1, 0, 3, {.rate_change = 2}, 100, {"unit", "init", "registration", "rate change", "exit"}},
      {"rate not now", 1, 0, 3, {.rate_change = 3}, 106, {"unit", "init", "registration", "rate change", "exit"}},
      {"rate other", 1, 0, 3, {.rate_change = 9}, 119, {"unit", "init", "registration", "rate change", "exit"}},
      {"rate not confirmed", 1, 0, 3, {.rate_wait = 1}, 111,
       {"unit", "init", "registration", "rate change", "rate wait", "exit"}},
  };
  for (const auto& row : table) {
    rqktx::reset();
    fake_hlb::reset(&phone);
    fake_hlb::answers() = row.answers;
    RQ_KTX_CONNECTION c = phone_bus(row.type, row.mode, row.rate);
    EXPECT_EQ(_KTX_INIT(&c) & 0xFF, row.result) << row.name;
    EXPECT_EQ(fake_hlb::call_names(), row.calls) << row.name;
    if (row.result != 0) {
      // A failed open leaves no connection behind: the next one gets slot 0.
      fake_hlb::answers() = {};
      RQ_KTX_CONNECTION again = phone_bus();
      EXPECT_EQ(_KTX_INIT(&again), 0x0100) << row.name;
      EXPECT_EQ(again.index, 0) << row.name;
    }
  }
}

TEST_F(Transfer, OnlyOnePhoneBusConnectionAtATime) {
  // The refused open leaves its record alone, so the same record opens normally once slot 0 has
  // been closed.
  RQ_KTX_CONNECTION a = phone_bus(), b = phone_bus();
  ASSERT_EQ(_KTX_INIT(&a) & 0xFF, 0);
  EXPECT_EQ(_KTX_INIT(&b) & 0xFF, 101);
  EXPECT_EQ(b.index, 0xFFFF);  // not written
  EXPECT_EQ(_KTX_EXIT(0) & 0xFF, 0);
  EXPECT_EQ(_KTX_INIT(&b) & 0xFF, 0);
  EXPECT_EQ(b.index, 0);
}

TEST_F(Transfer, IndexAndOpenChecks) {
  RQ_KTX_MESSAGE m = test_request(6);
  BYTE load = 0;
  // The calls run while the table is being initialised, in row order and before a connection is
  // opened; the loop only compares stored results. Index 2 is out of range and gives 100, while 0
  // and 1 are valid but unopened and give 104.
  const struct {
    const char* name;
    WORD result;
    WORD expected;
  } table[] = {
      {"exit 2", _KTX_EXIT(2), 100},
      {"exit unopened", _KTX_EXIT(0), 104},
      {"send 2", _KTX_MSG_SEND(2, &m), 100},
      {"send unopened", _KTX_MSG_SEND(1, &m), 104},
      {"receive unopened", _KTX_MSG_RECEIVE(0, &m, 270), 104},
      {"load unopened", _KTX_LOAD_GET(0, &load), 104},
      {"trace 2", _KTX_MIO_TRACE_FUNCTION_SET(2, nullptr), 100},
      {"wait hook 2", _KTX_MIO_WAIT_FUNCTION_SET(2, nullptr), 100},
      {"cancel 2", KTX_WAIT_CANCEL(2), 100},
      {"state 5", _KTX_MIO_STATE_GET(5), 0},
      {"version 4.0", _KTX_VERSION_CHECK("4.0"), 0},
      {"version 4.1", _KTX_VERSION_CHECK("4.1"), 119},
      {"command", _KTX_COMMAND(0), 0},
  };
  for (const auto& row : table) EXPECT_EQ(row.result, row.expected) << row.name;
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  EXPECT_EQ(_KTX_LOAD_GET(0, &load), 0x0100);
  EXPECT_EQ(load, 255);
}

TEST_F(Transfer, SendBuildsTheFrameFromTheTables) {
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  // The mode picks the driver call and the address byte. Modes 0 and 2 put 0x01 in the frame,
  // modes 1, 3 and 4 the message's own address. Modes 2 and 3 also pass a target looked up from
  // the unit code, so 4 gives 0xE8. A frame is address, length, type, data: the plain request goes
  // out as 01 03 1F 01 04 06. With 125 data bytes it is 128 bytes long; one more is refused with
  // 108.
  const struct {
    const char* name;
    WORD mode;
    BYTE unit_code, type_code, address, as_unit;
    WORD length;
    WORD result;
    const char* call;
    std::vector<int> args;
    BYTE frame_address, frame_type;
  } table[] = {
      {"plain test request", 0, 1, 0, 7, 0, 3, 0, "send", {}, 0x01, 0x1F},
      {"plain with own address", 1, 1, 3, 7, 0, 3, 0, "send", {}, 0x07, 0xE5},
      {"unit code 4 to its target", 2, 4, 0, 7, 0, 3, 0, "send to", {0xE8}, 0x01, 0x1F},
      {"target with own address", 3, 9, 4, 7, 0, 3, 0, "send to", {0x90}, 0x07, 0xE6},
      {"as a unit", 4, 6, 0, 7, 12, 3, 0, "send as", {0x00, 12}, 0x07, 0x1F},
      {"125 data bytes", 0, 1, 0, 7, 0, 125, 0, "send", {}, 0x01, 0x1F},
      {"126 data bytes", 0, 1, 0, 7, 0, 126, 108, nullptr, {}, 0, 0},
      {"unknown type code", 0, 1, 7, 7, 0, 3, 100, nullptr, {}, 0, 0},
      {"unknown unit code", 2, 0, 0, 7, 0, 3, 100, nullptr, {}, 0, 0},
      {"mode 5", 5, 1, 0, 7, 0, 3, 100, nullptr, {}, 0, 0},
  };
  for (const auto& row : table) {
    // Clearing here makes calls()[0] this row's send and lets the refused rows show that nothing
    // reached the driver.
    fake_hlb::clear_calls();
    RQ_KTX_MESSAGE m = test_request(6, row.length);
    m.send_mode = row.mode;
    m.unit_code = row.unit_code;
    m.type_code = row.type_code;
    m.address = row.address;
    m.as_unit = row.as_unit;
    EXPECT_EQ(_KTX_MSG_SEND(0, &m) & 0xFF, row.result) << row.name;
    if (!row.call) {
      EXPECT_TRUE(fake_hlb::calls().empty()) << row.name;
      continue;
    }
    ASSERT_EQ(fake_hlb::calls().size(), 1u) << row.name;
    EXPECT_EQ(fake_hlb::calls()[0].what, row.call) << row.name;
    EXPECT_EQ(fake_hlb::calls()[0].args, row.args) << row.name;
    const Bytes& f = fake_hlb::sent().back();
    EXPECT_EQ(f[0], row.frame_address) << row.name;
    EXPECT_EQ(f[1], row.length) << row.name;
    EXPECT_EQ(f[2], row.frame_type) << row.name;
    EXPECT_EQ(f.size(), 3u + row.length) << row.name;
  }
  fake_hlb::answers().send = 1;
  RQ_KTX_MESSAGE m = test_request(6);
  EXPECT_EQ(_KTX_MSG_SEND(0, &m) & 0xFF, 106);
}

TEST_F(Transfer, ReceiveLooksTheBytesUpAndRefusesShortBuffersAndOversizedFrames) {
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  // A received frame has one byte more in front than a sent one, so the address looked up is its
  // second byte. Bytes missing from the tables are no error: they give unit code 8 and type code
  // 7. A buffer of 129 bytes is refused with 109, while 130 gets as far as judging the frame. The
  // empty row after the bad length gives 112, so a frame refused with 108 has been taken off the
  // queue.
  const struct {
    const char* name;
    Bytes frame;
    WORD size;
    WORD result;
    BYTE unit_code, type_code;
  } table[] = {
      {"address 0x01", {0xE9, 0x01, 1, 0xC9, 7}, 270, 0, 5, 1},
      {"address 0xE8", {0xE9, 0xE8, 1, 0xE6, 7}, 270, 0, 4, 4},
      {"address 0xE9", {0xE9, 0xE9, 1, 0xC8, 7}, 270, 0, 4, 2},
      {"address 0x00", {0xE9, 0x00, 1, 0x39, 7}, 270, 0, 6, 5},
      {"unknown bytes", {0xE9, 0x55, 1, 0x44, 7}, 270, 0, 8, 7},
      {"129-byte buffer", {0xE9, 0x01, 1, 0xC9, 7}, 129, 109, 0, 0},
      {"frame longer than the room", Bytes(140, 0x01), 130, 108, 0, 0},
      {"length byte past the frame", {0xE9, 0x01, 9, 0xC9, 7}, 270, 108, 0, 0},
      {"nothing there", {}, 270, 112, 0, 0},
  };
  for (const auto& row : table) {
    if (!row.frame.empty()) fake_hlb::deliver(row.frame);
    RQ_KTX_MESSAGE m{};
    EXPECT_EQ(_KTX_MSG_RECEIVE(0, &m, row.size) & 0xFF, row.result) << row.name;
    if (row.result == 109) fake_hlb::reset(&phone);  // leave nothing for the next row
    if (row.result != 0) continue;
    EXPECT_EQ(m.unit_code, row.unit_code) << row.name;
    EXPECT_EQ(m.type_code, row.type_code) << row.name;
    EXPECT_EQ(m.length, 1) << row.name;
    EXPECT_EQ(m.data[0], 7) << row.name;
  }
}

BYTE match_sub(RQ_KTX_MESSAGE* r, RQ_KTX_MESSAGE* e) { return _KTX_MSG_TYPE_DATA_3_CHECK(r, e); }

TEST_F(Transfer, WaitDiscardsFramesThatDoNotMatch) {
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  fake_hlb::deliver({0xE9, 0x01, 3, 0xC9, 1, 4, 5});      // another sub-command
  fake_hlb::deliver({0xE9, 0x01, 3, 0xE6, 1, 4, 6});      // another type
  fake_hlb::deliver({0xE9, 0x01, 4, 0xC9, 1, 4, 6, 42}, 30);
  // The reply record is both input and output: its type code and data[2] say what to wait for, and
  // the match overwrites it. The first frame fails on 5 against 6, the second on its type (0xE6 is
  // code 4), and the third, due after 30 ms, fits. The expected values must survive the discarded
  // frames.
  RQ_KTX_MESSAGE reply{};
  reply.type_code = 1;
  reply.data[2] = 6;
  EXPECT_EQ(_KTX_MSG_WAIT(0, &reply, match_sub, 5), 0);
  EXPECT_EQ(reply.length, 4);
  EXPECT_EQ(reply.data[3], 42);
  EXPECT_EQ(fake_hlb::pending(), 0u);
}

TEST_F(Transfer, MatchFunctions) {
  RQ_KTX_MESSAGE e{}, r{};
  e.type_code = r.type_code = 4;
  e.data[0] = r.data[0] = 17;
  e.data[2] = r.data[2] = 114;
  e.data[3] = r.data[3] = 19;
  // A changed_byte of 0 or more is an index into data, and -2 changes nothing. The digits in the
  // function names count data bytes from one: the 1 check compares data[0], the 3 check data[2],
  // the 34 check both data[2] and data[3].
  const struct {
    const char* name;
    BYTE (*match)(RQ_KTX_MESSAGE*, RQ_KTX_MESSAGE*);
    int changed_byte;  // -1: the type code
    BYTE result;
  } table[] = {
      {"type", _KTX_MSG_TYPE_CHECK, -2, 1},           {"type other", _KTX_MSG_TYPE_CHECK, -1, 0},
      {"type ignores data", _KTX_MSG_TYPE_CHECK, 0, 1}, {"data 1", _KTX_MSG_TYPE_DATA_1_CHECK, 0, 0},
      {"data 1 ignores 16", _KTX_MSG_TYPE_DATA_1_CHECK, 2, 1}, {"data 3", _KTX_MSG_TYPE_DATA_3_CHECK, 2, 0},
      {"data 3 ignores 17", _KTX_MSG_TYPE_DATA_3_CHECK, 3, 1}, {"data 34 at 17", _KTX_MSG_TYPE_DATA_34_CHECK, 3, 0},
      {"data 34 at 16", _KTX_MSG_TYPE_DATA_34_CHECK, 2, 0},   {"data 34", _KTX_MSG_TYPE_DATA_34_CHECK, -2, 1},
  };
  for (const auto& row : table) {
    RQ_KTX_MESSAGE got = r;
    if (row.changed_byte == -1) got.type_code = 1;
    if (row.changed_byte >= 0) got.data[row.changed_byte] ^= 0xFF;
    EXPECT_EQ(row.match(&got, &e), row.result) << row.name;
  }
}

TEST_F(Transfer, TimeOutsRunOnTheClockAndGiveNoMessage) {
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  phone.silent = true;
  for (WORD t : {5, 15, 30}) {
    const double start = seconds();
    RQ_KTX_MESSAGE req = test_request(6), reply{};
    reply.type_code = 1;
    reply.data[2] = 6;
    EXPECT_EQ(_KTX_MSG_IO(0, &req, &reply, match_sub, t), 112) << t;
    // The time-out counts whole clock seconds, so a wait begun inside a second can end early: from
    // 0.7 s, a time-out of 5 is reached at 5.0 s, after 4.3. Hence the loose lower bound beside a
    // tight upper one.
    EXPECT_GT(seconds() - start, t - 1.0) << t;
    EXPECT_LE(seconds() - start, t + 0.01) << t;
  }
  RQ_KTX_MESSAGE reply{};
  const double start = seconds();
  EXPECT_EQ(_KTX_MSG_WAIT(0, &reply, nullptr, 0), 112);  // time-out 0: no receive at all
  EXPECT_LT(seconds() - start, 0.01);
}

TEST_F(Transfer, AReplyIsTakenTheMomentTheDriverHasIt) {
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  // The reply is due 9 ms from now; the wait starts 0.3 ms later, off the
  // millisecond grid of the frame's time.
  const plat::clk::Micros due = plat::clk::peek_us() + 9000;
  // Sleeping in whole milliseconds from the start of the wait would look at 8,300 and then 9,300
  // us after this delivery, 300 us late. The exact comparison with due excludes that.
  fake_hlb::deliver({0xE9, 0x01, 3, 0xC9, 1, 4, 6}, 9);
  plat::clk::advance_us(300);
  RQ_KTX_MESSAGE reply{};
  reply.type_code = 1;
  reply.data[2] = 6;
  EXPECT_EQ(_KTX_MSG_WAIT(0, &reply, match_sub, 2), 0);
  EXPECT_EQ(plat::clk::peek_us(), due);
}

int g_wait_calls = 0;
void cancel_on_wait(BYTE, WORD elapsed) {
  ++g_wait_calls;
  if (elapsed >= 1) KTX_WAIT_CANCEL(0);
}

TEST_F(Transfer, TheCancelFlagKeepsTheWaitGoingPastItsTimeOut) {
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  g_wait_calls = 0;
  ASSERT_EQ(_KTX_MIO_WAIT_FUNCTION_SET(0, cancel_on_wait), 0);
  // The reply is due after 9 s against a time-out of 2 s. The hook sets the flag once a second has
  // passed, and from then on the matching frame is what ends the wait, so it must be queued
  // beforehand.
  fake_hlb::deliver({0xE9, 0x01, 3, 0xC9, 1, 4, 6}, 9000);
  RQ_KTX_MESSAGE reply{};
  reply.type_code = 1;
  reply.data[2] = 6;
  EXPECT_EQ(_KTX_MSG_WAIT(0, &reply, match_sub, 2), 0);
  EXPECT_GE(seconds(), 9.0);
  EXPECT_GT(g_wait_calls, 0);
  // The next wait starts with the flag clear and ends at its time-out.
  _KTX_MIO_WAIT_FUNCTION_SET(0, nullptr);
  const double start = seconds();
  // The record still holds the message just received, whose type code and data[2] are the expected
  // ones, so it can be used again as it is.
  EXPECT_EQ(_KTX_MSG_WAIT(0, &reply, match_sub, 2), 112);
  EXPECT_LE(seconds() - start, 2.01);
}

std::vector<WORD> g_elapsed_seen;
void note_elapsed(BYTE, WORD elapsed) { g_elapsed_seen.push_back(elapsed); }

// How often a reply wait asks the driver, and calls its hook, on a quiet
// line: a frame comes only with an event of the line, so without a hook the
// wait sleeps from one event to the next (or to its time-out); a hook set
// still runs once a millisecond, as before.
struct PollRow {
  const char* name;
  bool hook;
  int reply_ms;  // the reply's delay, or -1 for none
  WORD result;
  plat::clk::Micros waited_us;  // from the wait's start to its end
  std::size_t max_polls;
  std::size_t min_hook_calls, max_hook_calls;
};

class WaitPolls : public Transfer, public ::testing::WithParamInterface<PollRow> {};

TEST_P(WaitPolls, AsksTheDriverOnlyWhenTheLineMoves) {
  const PollRow& row = GetParam();
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  // On a whole second, so that the time-out ends two full seconds later.
  plat::clk::advance_us(1000000 - plat::clk::peek_us() % 1000000);
  // The advance above adds 700,000 us at 300,000, and a whole further second when the clock is
  // already on one.
  g_elapsed_seen.clear();
  if (row.hook) _KTX_MIO_WAIT_FUNCTION_SET(0, note_elapsed);
  if (row.reply_ms >= 0) fake_hlb::deliver({0xE9, 0x01, 3, 0xC9, 1, 4, 6}, unsigned(row.reply_ms));
  const std::size_t polls0 = fake_hlb::receive_polls();
  const plat::clk::Micros start = plat::clk::peek_us();
  RQ_KTX_MESSAGE reply{};
  reply.type_code = 1;
  reply.data[2] = 6;
  EXPECT_EQ(_KTX_MSG_WAIT(0, &reply, match_sub, 2), row.result);
  EXPECT_EQ(plat::clk::peek_us() - start, row.waited_us);
  EXPECT_LE(fake_hlb::receive_polls() - polls0, row.max_polls);
  EXPECT_GE(g_elapsed_seen.size(), row.min_hook_calls);
  EXPECT_LE(g_elapsed_seen.size(), row.max_hook_calls);
  // The hook sees the whole seconds elapsed, in order.
  for (std::size_t i = 0; i < g_elapsed_seen.size(); ++i) {
    // At one call per millisecond from a whole second, calls 0 to 999 see 0 and calls 1000 to 1999
    // see 1. The hook does not see 2, because the wait ends at that moment.
    EXPECT_EQ(g_elapsed_seen[i], i < 1000 ? 0 : 1) << i;
    if (HasFailure()) break;
  }
  _KTX_MIO_WAIT_FUNCTION_SET(0, nullptr);
}

// With a hook and a reply after 9 ms, the driver is asked at 0 to 9 ms, ten times, and the hook
// runs after each of the nine misses. Two silent seconds give 2,001 and 2,000 in the same way. The
// row names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    QuietLine, WaitPolls,
    ::testing::Values(PollRow{"silent", false, -1, 112, 2000000, 3, 0, 0},
                      PollRow{"reply_at_9_ms", false, 9, 0, 9000, 3, 0, 0},
                      PollRow{"silent_with_a_hook", true, -1, 112, 2000000, 2001, 2000, 2000},
                      PollRow{"reply_at_9_ms_with_a_hook", true, 9, 0, 9000, 10, 9, 9}),
    [](const auto& info) { return std::string(info.param.name); });

BYTE g_state_seen = 0;
// The busy state lasts only while the layer is inside a call, so it is read from the trace hook,
// which runs before _KTX_MSG_IO returns.
void note_state(RQ_KTX_MESSAGE*) { g_state_seen = _KTX_MIO_STATE_GET(0); }

TEST_F(Transfer, BusyWhileWaitingAndTracedReplies) {
  RQ_KTX_CONNECTION c = phone_bus();
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
  _KTX_MIO_TRACE_FUNCTION_SET(0, note_state);
  RQ_KTX_MESSAGE req = test_request(6), reply{};
  reply.type_code = 1;
  reply.data[2] = 6;
  EXPECT_EQ(_KTX_MIO_STATE_GET(0), 0);
  EXPECT_EQ(_KTX_MSG_IO(0, &req, &reply, match_sub, 5), 0);
  EXPECT_EQ(g_state_seen, 1);
  EXPECT_EQ(_KTX_MIO_STATE_GET(0), 0);
  EXPECT_EQ(reply.length, 3);
  EXPECT_EQ(phone.requests, 1);
}

TEST_F(Transfer, CloseWaitsForTheBusForASecondAndClosesTheDriverAnyway) {
  const struct {
    const char* name;
    bool busy;
    WORD result;
    double min_s, max_s;
  } table[] = {{"idle", false, 0, 0.0, 0.01}, {"busy", true, 105, 1.0, 1.01}};
  for (const auto& row : table) {
    rqktx::reset();
    fake_hlb::reset(&phone);
    RQ_KTX_CONNECTION c = phone_bus();
    ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
    // Set after the open, so that only the close meets the busy bus. It is waited for during one
    // second and reported as 105, yet the driver still gets its exit and the slot is freed.
    fake_hlb::answers().bus_busy = row.busy;
    fake_hlb::clear_calls();
    const double start = seconds();
    EXPECT_EQ(_KTX_EXIT(0), 0x0100 | row.result) << row.name;
    EXPECT_GE(seconds() - start, row.min_s) << row.name;
    EXPECT_LE(seconds() - start, row.max_s) << row.name;
    EXPECT_EQ(fake_hlb::call_names(), (Names{"exit"})) << row.name;
    EXPECT_EQ(_KTX_EXIT(0), 104) << row.name;  // the slot is free
  }
}

TEST_F(Transfer, ErrorTexts) {
  // The size counts the terminator: "KTX, No Message" has 15 characters, so 16 is enough and 15 is
  // not. The fallback then keeps 14 characters and its zero. The spellings are compared exactly as
  // the layer returns them.
  const struct {
    WORD code, size;
    WORD result;
    const char* text;
  } table[] = {
      {0, 40, 0, "KTX, OK"},
      {112, 40, 0, "KTX, No Message"},
      {118, 40, 0, "KTX, Data Card bufferrs full"},
      {114, 40, 0, "KTX, Syncronization failure"},
      {120, 40, 100, "KTX, UNABLE TO FETCH ERROR TEXT"},
      {99, 40, 100, "KTX, UNABLE TO FETCH ERROR TEXT"},
      {112, 16, 0, "KTX, No Message"},
      {112, 15, 100, "KTX, UNABLE TO"},  // not even the fallback fits: cut, terminated
  };
  for (const auto& row : table) {
    char b[64];
    std::memset(b, 'x', sizeof b);
    EXPECT_EQ(_KTX_ERROR_NAME_GET(row.code, b, row.size), row.result) << row.code;
    EXPECT_STREQ(b, row.text) << row.code;
  }
}

TEST_F(Transfer, ResultsToPciStatus) {
  // Only the low byte decides: 0x0170 is 112 with the high byte set and gives 102 like 112 itself.
  // Several results share a status, so a status cannot be turned back into its result.
  const struct {
    WORD result, pci;
  } table[] = {{0, 0},     {100, 52},  {101, 105}, {102, 105}, {103, 2},    {109, 2},   {108, 51},
               {111, 103}, {112, 102}, {104, 53},  {105, 53},  {119, 53},   {0x0100, 0}, {0x0170, 102}};
  for (const auto& row : table) EXPECT_EQ(_KTX_ERROR_TO_PCI(row.result), row.pci) << row.result;
}

}  // namespace
