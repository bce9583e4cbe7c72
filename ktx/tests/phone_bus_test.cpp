// The phone-bus adapter against a recording fake of the driver's 14 entry points.
#include <ktx/driver_if.h>

#include "fakes.h"

#include <cstring>
#include <string>

namespace ktx::test {
namespace {

// Runs the phone-bus adapter through the KTX calls and checks the driver calls it makes, the
// frames it builds and reads, and the results it returns. The hb_ functions act as the driver:
// they take their answers from the one global hb and record calls, the init structure and the last
// frame there. A test therefore sets hb before the KTX call and compares hb.log after it. Results
// hold the bus type in the high byte and the failure in the low byte, so 0x16B is failure 107 on
// bus 0x100.
struct Hb {
  WORD unit_result = 0, rate_result = 0, registration_result = 0, change_result = 0;
  WORD command_wait_result = 0, ack_wait_result = 0, send_result = 0;
  // The default -1 matches no call. With 1, the opening rate is accepted and the second set, after
  // a rate change, is refused.
  int rate_fail_at = -1;  // the n-th bit-rate set (0-based) answers 2
  // This is a tick value to compare with GetTickCount, not a duration; a test adds the current
  // tick to it.
  int busy_until_ms = 0;  // bus activity answers 1 until then
  std::vector<std::string> log;
  drv::LtmsInit init{};
  std::vector<BYTE> frame;  // the last frame sent (its first 8 bytes and data)
  std::vector<BYTE> rx;     // what the next receive copies; empty: none
  int rates = 0;
};
Hb hb;

void log(std::string s) { hb.log.push_back(std::move(s)); }
void keep(void* f) {
  const BYTE* b = static_cast<const BYTE*>(f);
  // Always copies 160 bytes, whatever the frame's length, so the buffer passed in must be at least
  // that long.
  hb.frame.assign(b, b + 160);
}

WORD hb_init(void* s) {
  // A copy lets the test look at the structure after KTX_INIT has returned. hb_spy_init fills the
  // same field, so hb.init shows the latest open of either kind.
  std::memcpy(&hb.init, s, sizeof hb.init);
  log("init");
  return 0;
}
WORD hb_spy_init(void* s) {
  std::memcpy(&hb.init, s, sizeof hb.init);
  log("spy_init");
  return 0;
}
WORD hb_unit(WORD u) {
  log("unit " + n(u));
  return hb.unit_result;
}
WORD hb_rate(WORD c) {
  log("rate " + n(c));
  // The count before the increment is compared, which makes rate_fail_at 0-based. A match answers
  // 2 in place of rate_result.
  return hb.rates++ == hb.rate_fail_at ? 2 : hb.rate_result;
}
WORD hb_change(WORD c) {
  log("change " + n(c));
  return hb.change_result;
}
WORD hb_command_wait(WORD c, WORD s) {
  log("command_wait " + n(c) + " " + n(s));
  return hb.command_wait_result;
}
WORD hb_registration(WORD ms) {
  log("registration " + n(ms));
  return hb.registration_result;
}
WORD hb_ack_wait(WORD s) {
  log("ack_wait " + n(s));
  return hb.ack_wait_result;
}
WORD hb_send(void* f) {
  keep(f);
  log("send");
  return hb.send_result;
}
WORD hb_target_send(void* f, WORD t) {
  keep(f);
  log("target_send " + n(t));
  return hb.send_result;
}
WORD hb_unit_send(void* f, WORD t, WORD u) {
  keep(f);
  log("unit_send " + n(t) + " " + n(u));
  return hb.send_result;
}
WORD hb_receive(void* b) {
  if (hb.rx.empty()) return 0;
  // The entry is given no buffer size, so the caller's buffer must hold the whole of rx.
  std::memcpy(b, hb.rx.data(), hb.rx.size());
  WORD count = WORD(hb.rx.size());
  // Each frame is delivered once; the next call answers 0, meaning nothing has arrived.
  hb.rx.clear();
  return count;
}
// Polled while a connection closes and therefore not logged. At exactly busy_until_ms the bus
// already counts as idle.
WORD hb_busy() { return GetTickCount() < DWORD(hb.busy_until_ms) ? 1 : 0; }
WORD hb_exit() {
  log("exit");
  return 0;
}

// The same functions serve every file name, so the log cannot tell which driver was loaded; tests
// ask mods.held for that.
void add_driver(FakeModules& mods, const std::string& file) {
  mods.entry(file, "_HB_INIT", hb_init);
  mods.entry(file, "_HB_BIT_RATE_SET", hb_rate);
  mods.entry(file, "_HB_BIT_RATE_CHANGE_REQUEST", hb_change);
  mods.entry(file, "_HB_MSG_TO_TARGET_SEND", hb_target_send);
  mods.entry(file, "_HB_MSG_TO_TARGET_AS_UNIT_SEND", hb_unit_send);
  mods.entry(file, "_HB_BIT_RATE_COMMAND_WAIT", hb_command_wait);
  mods.entry(file, "_HB_MSG_RECEIVE", hb_receive);
  mods.entry(file, "_HB_REGISTRATION", hb_registration);
  mods.entry(file, "_HB_REGISTRATION_ACK_WAIT", hb_ack_wait);
  mods.entry(file, "_HB_MSG_SEND", hb_send);
  mods.entry(file, "_HB_BUS_ACTIVITY_CHECK", hb_busy);
  mods.entry(file, "_HB_EXIT", hb_exit);
  mods.entry(file, "_HB_SPY_INIT", hb_spy_init);
  mods.entry(file, "_HB_DEFAULT_UNIT_NUMBER_SET", hb_unit);
}

class PhoneBusTest : public KtxTest {
 protected:
  PhoneBusTest() {
    // hb outlives each test, so answers and logs from the one before must be dropped here.
    hb = Hb{};
    for (const char* f : {"HLB_MMT.DLL", "MHLB_MMT.DLL", "KWX6.DLL"}) add_driver(mods, f);
  }
  // Opens a phone-bus connection whose registration gives `format`.
  WORD open_with_format(WORD format) {
    // 0 gives the short format and 1 the extended one; 2 makes the open fail.
    hb.registration_result = format;
    KTX_CONNECTION c = phone_record();
    return KTX_INIT(&c);
  }
  FakeModules mods;
};

TEST_F(PhoneBusTest, ConnectAtTheOpeningRateRegistersAndChangesNothing) {
  KTX_CONNECTION c = phone_record();
  ASSERT_EQ(KTX_INIT(&c), 0x100);
  // The record asks for the rate the bus opens with, so no change request follows the
  // registration.
  EXPECT_EQ(hb.log, (Log{"unit 29", "rate 2", "init", "registration 1000"}));
  EXPECT_EQ(mods.held("HLB_MMT.DLL"), 1);
  EXPECT_STREQ(hb.init.tag, "ltms_init_structure");
  EXPECT_EQ(hb.init.com_port, 2);
  EXPECT_EQ(hb.init.irq, 3);
  EXPECT_EQ(hb.init.base, 0x2F8);
  EXPECT_EQ(hb.init.mode, 0);
  // 21 is the length of the text without its closing zero, which is not compared.
  EXPECT_EQ(0, std::memcmp(hb.init.reserved, "served for future use", 21));
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_KCP2);
}

TEST_F(PhoneBusTest, ExtendedRegistrationSetsFormatOne) {
  ASSERT_EQ(open_with_format(1), 0x100);
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_EXTENDED);
}

// The numbers are the driver's answers, and expected is the low byte of the result in decimal: 102
// is returned as 0x166.
struct ConnectCase {
  const char* name;
  WORD registration, change, command_wait;
  int rate_fail_at;
  WORD ack_wait;
  WORD expected;
  std::vector<std::string> tail;  // the calls after the registration
};

class PhoneBusConnect : public PhoneBusTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(PhoneBusConnect, BitRateChangeAndItsFailures) {
  const ConnectCase& t = GetParam();
  hb.registration_result = t.registration;
  hb.change_result = t.change;
  hb.command_wait_result = t.command_wait;
  hb.rate_fail_at = t.rate_fail_at;
  hb.ack_wait_result = t.ack_wait;
  KTX_CONNECTION c = phone_record();
  // Differs from the opening rate 2, which is what sets off the change request.
  c.word(KTX_W_ZBUS_BIT_RATE) = 3;
  // Given in seconds: the registration receives it as 3000 ms, while command_wait and ack_wait
  // receive the 3 itself.
  c.word(KTX_W_ZBUS_REG_TIMEOUT) = 3;
  EXPECT_EQ(KTX_INIT(&c), WORD(0x100 | t.expected));
  Log want{"unit 29", "rate 2", "init", "registration 3000"};
  want.insert(want.end(), t.tail.begin(), t.tail.end());
  EXPECT_EQ(hb.log, want);
  // 2 is what the format query answers when no connection was opened.
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), t.expected == 0 ? 0 : 2);
}

// After the rate is set the driver is initialised a second time, and only then is the
// acknowledgement awaited.
const std::vector<std::string> kChanged{"change 3", "command_wait 3 3", "rate 3", "init",
                                        "ack_wait 3"};

// Refusals of the change request come in pairs: 1 and 19 give 111, 2 and 20 give 100, 3 and 21
// give 107, and another value such as 7 gives 123. In each failing row the driver is still closed
// with exit, after whichever step failed.
INSTANTIATE_TEST_SUITE_P(
    Table, PhoneBusConnect,
    ::testing::Values(
        ConnectCase{"changed", 0, 0, 0, -1, 0, 0, kChanged},
        ConnectCase{"registration_fails", 2, 0, 0, -1, 0, 102, {"exit"}},
        ConnectCase{"refused_19", 0, 19, 0, -1, 0, 111, {"change 3", "exit"}},
        ConnectCase{"refused_20", 0, 20, 0, -1, 0, 100, {"change 3", "exit"}},
        ConnectCase{"refused_21", 0, 21, 0, -1, 0, 107, {"change 3", "exit"}},
        ConnectCase{"no_fifo_1", 0, 1, 0, -1, 0, 111, {"change 3", "exit"}},
        ConnectCase{"bad_code_2", 0, 2, 0, -1, 0, 100, {"change 3", "exit"}},
        ConnectCase{"extended_3", 0, 3, 0, -1, 0, 107, {"change 3", "exit"}},
        ConnectCase{"refused_other", 0, 7, 0, -1, 0, 123, {"change 3", "exit"}},
        ConnectCase{"no_answer", 0, 0, 4, -1, 0, 112, {"change 3", "command_wait 3 3", "exit"}},
        ConnectCase{"rate_refused",
                    0, 0, 0, 1, 0, 100, {"change 3", "command_wait 3 3", "rate 3", "exit"}},
        ConnectCase{"no_ack", 0, 0, 0, -1, 1, 102,
                    {"change 3", "command_wait 3 3", "rate 3", "init", "ack_wait 3", "exit"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneBusTest, OpenFailuresBeforeTheBus) {
  struct Row {
    const char* what;
    std::function<void()> setup;
    WORD mode;
    WORD expected;
    Log log;
  } rows[] = {
      {"unit refused", [] { hb.unit_result = 2; }, 0, 0x164, {"unit 29"}},
      {"mode 3", [] {}, 3, 0x164, {"unit 29"}},
      {"missing entry", [this] { mods.remove_entry("HLB_MMT.DLL", "_hb_exit"); }, 0, 0x178, {}},
  };
  // The row with the missing entry has to stay last, because the removed entry is not put back for
  // later rows.
  for (auto& row : rows) {
    shutdown();  // each row loads the driver afresh
    // Must come before setup, which writes its answers into hb.
    hb = Hb{};
    row.setup();
    KTX_CONNECTION c = phone_record(KTX_BUS_ZBUS, row.mode);
    EXPECT_EQ(KTX_INIT(&c), row.expected) << row.what;
    EXPECT_EQ(hb.log, row.log) << row.what;
    // A driver lacking an entry is let go at once, while one that loaded but whose open was
    // refused stays loaded.
    EXPECT_EQ(mods.held("HLB_MMT.DLL"), row.expected == 0x178 ? 0 : 1) << row.what;
  }
}

TEST_F(PhoneBusTest, DriverChosenByBusTypeAndMode) {
  KTX_CONNECTION c = phone_record(KTX_BUS_KWX6);
  ASSERT_EQ(KTX_INIT(&c), 0x500);
  EXPECT_EQ(mods.held("KWX6.DLL"), 1);
  // KWX6 registers without a word on the bus, in the short format.
  EXPECT_EQ(hb.log, (Log{"unit 29", "rate 2", "init"}));
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_KCP2);
  ASSERT_EQ(KTX_EXIT(0), 0x500);
  EXPECT_EQ(mods.held("KWX6.DLL"), 1);  // stays loaded after the close

  // With the same bus type, mode 2 selects MHLB_MMT where mode 0 selects HLB_MMT.
  c = phone_record(KTX_BUS_ZBUS, 2);
  ASSERT_EQ(KTX_INIT(&c), 0x100);
  EXPECT_EQ(mods.held("KWX6.DLL"), 0);  // exchanged for the other bus type
  EXPECT_EQ(mods.held("MHLB_MMT.DLL"), 1);
  ASSERT_EQ(KTX_EXIT(0), 0x100);
  shutdown();
  EXPECT_EQ(mods.held("MHLB_MMT.DLL"), 0);

  // add_driver gave this name in upper case, so the test relies on entry names matching regardless
  // of case.
  mods.remove_entry("HLB_MMT.DLL", "_hb_init");
  c = phone_record();
  EXPECT_EQ(KTX_INIT(&c), 0x178);
  EXPECT_EQ(mods.held("HLB_MMT.DLL"), 0);
}

TEST_F(PhoneBusTest, SpyOpenTakesTheFormatFromTheOption) {
  // Mode 1 only listens: there is no registration whose answer could give the format, so option
  // supplies it. The rate in the record is set directly, without a change request.
  KTX_CONNECTION c = phone_record(KTX_BUS_ZBUS, 1);
  c.option = 1;
  c.word(KTX_W_ZBUS_BIT_RATE) = 4;
  ASSERT_EQ(KTX_INIT(&c), 0x100);
  EXPECT_EQ(hb.log, (Log{"unit 29", "rate 4", "spy_init"}));
  EXPECT_EQ(hb.init.mode, 1);
  EXPECT_EQ(hb.init.option, 1);
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), 1);
  ASSERT_EQ(KTX_EXIT(0), 0x100);
  hb = Hb{};
  // A refused rate ends the open before spy_init, with 100 as the failure.
  hb.rate_result = 2;
  EXPECT_EQ(KTX_INIT(&c), 0x164);
  EXPECT_EQ(hb.log, (Log{"unit 29", "rate 4"}));
}

// The limit is inclusive: 1000 ms of activity still closes normally, and 1001 ms gives 0x16A,
// failure 106.
TEST_F(PhoneBusTest, CloseWaitsForTheBusAtMostOneSecond) {
  struct {
    int busy_ms;
    WORD expected;
  } table[] = {{0, 0x100}, {500, 0x100}, {999, 0x100}, {1000, 0x100}, {1001, 0x16A}, {5000, 0x16A}};
  for (auto& row : table) {
    ASSERT_EQ(open_with_format(0), 0x100);
    hb.log.clear();
    const DWORD start = GetTickCount();
    hb.busy_until_ms = int(start) + row.busy_ms;
    EXPECT_EQ(KTX_EXIT(0), row.expected) << row.busy_ms;
    const DWORD took = GetTickCount() - start;
    // For 5000 ms of activity the close must last at least 1000 ms, and the next check caps it
    // below 1100.
    EXPECT_GE(took, DWORD(std::min(row.busy_ms, 1000)));
    EXPECT_LT(took, 1100u);
    // The driver is closed even after a timeout, which lets the next row open it again.
    EXPECT_EQ(hb.log, (Log{"exit"}));
  }
}

// ---------------------------------------------------------------------------
// Short format.

struct ShortSendCase {
  const char* name;
  WORD send_mode, extra_1, msg_type, data_len;
  WORD expected;
  // Empty when the message must be refused before the driver is called.
  std::string call;  // the driver call
  BYTE address;      // byte 23 handed to the driver
  BYTE type_byte;
};

class ShortSend : public PhoneBusTest, public ::testing::WithParamInterface<ShortSendCase> {};

TEST_P(ShortSend, TranslatesAndPicksTheEntry) {
  const ShortSendCase& t = GetParam();
  ASSERT_EQ(open_with_format(0), 0x100);
  hb.log.clear();
  KTX_MESSAGE m = message(t.msg_type, {}, 0);
  m.send_mode = t.send_mode;
  m.extra_1 = t.extra_1;
  // High and low bytes differ in both device numbers, so the test shows which one is used: modes
  // 1, 3 and 4 send the low source byte 0x05 as the address, and mode 4 passes the low destination
  // byte 7 as the unit.
  m.src_dev = 0x0105;
  m.dest_dev = 0x0207;
  // Set apart from the data, so a row can claim 125 or 126 bytes without listing them.
  m.data_len = t.data_len;
  m.data[0] = 0xAA;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), WORD(0x100 | t.expected));
  if (t.call.empty()) {
    EXPECT_TRUE(hb.log.empty());
    return;
  }
  EXPECT_EQ(hb.log, (Log{t.call}));
  ASSERT_FALSE(hb.frame.empty());
  EXPECT_EQ(hb.frame[0], t.address);
  EXPECT_EQ(hb.frame[1], BYTE(t.data_len));
  EXPECT_EQ(hb.frame[2], t.type_byte);
  EXPECT_EQ(hb.frame[3], 0xAA);
}

// Modes 0 and 1 use the plain send, 2 and 3 the send to a target, 4 the send as a unit, and 5 is
// refused. From mode 2 on, extra_1 is translated: 9 reaches the driver as target 144 and 5 as
// target 1, while 8 has no row and gives 100. Mode 1 does not look at it, so 8 passes there. The
// type byte depends on the target too: type 3 goes out as 0xE5 in the plain send. 125 data bytes
// are the most allowed; 126 give 109.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortSend,
    ::testing::Values(
        ShortSendCase{"default", 0, 0, 3, 3, 0, "send", 0x01, 0xE5},
        ShortSendCase{"addressed", 1, 0, 4, 3, 0, "send", 0x05, 0xE6},
        ShortSendCase{"to_target", 2, 9, 0, 3, 0, "target_send 144", 0x01, 0x1F},
        ShortSendCase{"to_target_addressed", 3, 4, 6, 3, 0, "target_send 232", 0x05, 0xDC},
        ShortSendCase{"as_unit", 4, 10, 5, 3, 0, "unit_send 18 7", 0x05, 0x39},
        ShortSendCase{"target_5_first_row", 2, 5, 1, 1, 0, "target_send 1", 0x01, 0xC9},
        ShortSendCase{"longest", 0, 0, 2, 125, 0, "send", 0x01, 0xC8},
        ShortSendCase{"too_long", 0, 0, 2, 126, 109, "", 0, 0},
        ShortSendCase{"type_7", 0, 0, 7, 3, 100, "", 0, 0},
        ShortSendCase{"target_without_row", 2, 8, 3, 3, 100, "", 0, 0},
        ShortSendCase{"target_ignored_in_mode_1", 1, 8, 3, 3, 0, "send", 0x05, 0xE5},
        ShortSendCase{"mode_5", 5, 0, 3, 3, 100, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneBusTest, ShortSendRefusedByTheDriverOrInTheWrongFormat) {
  ASSERT_EQ(open_with_format(0), 0x100);
  KTX_MESSAGE m = message(3, {0, 3, 0}, 0);
  hb.send_result = 1;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x16B);
  // The message's own format must match the connection's; a mismatch gives 121, not the driver's
  // refusal 107.
  m.msg_format = 1;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x179);
}

// A short frame has its length in byte 2, its type in byte 3 and its data from byte 4, followed by
// two more bytes. In the first row length 2 yields the data 00 07, and the bytes 01 and E6 turn
// back into target 5 and type 4. A wrong first byte gives 112, no frame 113, and a buffer size of
// 129 gives 110 where 130 is enough.
TEST_F(PhoneBusTest, ShortReceive) {
  ASSERT_EQ(open_with_format(0), 0x100);
  struct Row {
    std::vector<BYTE> rx;
    WORD size;
    WORD expected;
    WORD extra_1, data_len, msg_type;
  } rows[] = {
      {{0xE9, 0x01, 0x02, 0xE6, 0x00, 0x07, 0x33, 0x44}, 1024, 0, 5, 2, 4},
      {{0xE9, 0x00, 0x01, 0xE5, 0x00, 0x00, 0x11}, 130, 0, 6, 1, 3},
      {{0xE9, 0x77, 0x00, 0x40, 0x00, 0x42}, 1024, 0, 8, 0, 7},  // no rows: 8 and 7
      {{0x1F, 0x00, 0x1D, 0xD2, 0x00, 0x02}, 1024, 112, 0, 0, 0},
      {{}, 1024, 113, 0, 0, 0},
      {{0xE9, 0x01, 0x00, 0xE6, 0x00, 0x00}, 129, 110, 0, 0, 0},
  };
  for (auto& row : rows) {
    hb.rx = row.rx;
    KTX_MESSAGE m{};
    // A value that is neither format, so the check for 0 below proves that the receive wrote it.
    m.msg_format = 9;
    EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, row.size), WORD(0x100 | row.expected));
    if (row.expected == 0) {
      EXPECT_EQ(m.msg_format, 0);
      EXPECT_EQ(m.extra_1, row.extra_1);
      EXPECT_EQ(m.data_len, row.data_len);
      EXPECT_EQ(m.msg_type, row.msg_type);
      EXPECT_EQ(0, std::memcmp(m.data, row.rx.data() + 4, row.data_len));
    }
  }
}

// ---------------------------------------------------------------------------
// Extended format.

TEST_F(PhoneBusTest, ExtendedSendBuildsTheHeaderAndCountsTheBodyBytes) {
  // The length sent is the data plus two body bytes: 1019 + 2 = 1021, or 0x3FD, stored low byte
  // first as FD 03. It follows the frame id, destination, source and type, and the two extra bytes
  // come before the data.
  ASSERT_EQ(open_with_format(1), 0x100);
  KTX_MESSAGE m = message(0xD1, {}, 1);
  m.dest_dev = 0;
  m.src_dev = 0x10;
  m.extra_1 = 0;
  m.extra_2 = 1;
  m.data_len = 1019;
  m.data[0] = 0x5C;
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x100);
  // The send changes the caller's message. Sending it again without resetting data_len would add
  // another 2, so the test sets it to 3 below.
  EXPECT_EQ(m.data_len, 1021);
  EXPECT_EQ(m.frame_id, 0x1F);
  const std::vector<BYTE> header{0x1F, 0x00, 0x10, 0xD1, 0xFD, 0x03, 0x00, 0x01, 0x5C};
  EXPECT_EQ(std::vector<BYTE>(hb.frame.begin(), hb.frame.begin() + 9), header);

  KTX_MESSAGE big = message(0xD1, {}, 1);
  // One byte above the limit. The send fails with 109 and must leave the message exactly as it
  // was, unlike a successful send.
  big.data_len = 1020;
  const KTX_MESSAGE before = big;
  EXPECT_EQ(KTX_MSG_SEND(0, &big), 0x16D);
  EXPECT_EQ(0, std::memcmp(&big, &before, sizeof big));

  hb.send_result = 1;
  m.data_len = 3;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x16B);
  m.msg_format = 0;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x179);
}

TEST_F(PhoneBusTest, ExtendedReceive) {
  ASSERT_EQ(open_with_format(1), 0x100);
  // 8 header bytes are followed by the 5 that the length field counts: the data 00 03 41 and two
  // body bytes.
  hb.rx = {0x1F, 0x1D, 0x00, 0xD2, 0x05, 0x00, 0x00, 0x01, 0x00, 0x03, 0x41, 0x07, 0x99};
  KTX_MESSAGE m{};
  ASSERT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x100);
  EXPECT_EQ(m.msg_format, 1);
  EXPECT_EQ(m.frame_id, 0x1F);
  EXPECT_EQ(m.dest_dev, 0x1D);
  EXPECT_EQ(m.src_dev, 0x00);
  EXPECT_EQ(m.msg_type, 0xD2);
  EXPECT_EQ(m.data_len, 5);  // the two body bytes count
  EXPECT_EQ(m.extra_1, 0);
  EXPECT_EQ(m.extra_2, 1);
  EXPECT_EQ(m.data[2], 0x41);

  // The first byte is 0x00 instead of 0x1F, which gives 112. The frame is used up all the same, so
  // the next call finds nothing and gives 113.
  hb.rx = {0x00, 0x1D, 0x00, 0xD2, 0x02, 0x00, 0x00, 0x01, 0x07, 0x99};
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x170);
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x171);
  m.msg_format = 0;
  // The extended format needs room for 1024 bytes. One less gives 110, yet msg_format has been set
  // by then.
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1023), 0x16E);
  EXPECT_EQ(m.msg_format, 1);
}

}  // namespace
}  // namespace ktx::test
