// The phone-bus driver: settings, hardware programming, sends and receives.
#include "hb_bench.h"

namespace zbus::test {
namespace {

struct SettingCase {
  const char* name;
  WORD (*fn)(WORD);
  WORD arg, result;
};

class HbSetting : public HbBench, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(HbSetting, Result) { EXPECT_EQ(GetParam().fn(GetParam().arg), GetParam().result); }

INSTANTIATE_TEST_SUITE_P(Cases, HbSetting,
                         ::testing::Values(SettingCase{"unit31", _HB_DEFAULT_UNIT_NUMBER_SET, 31, 0},
                                           SettingCase{"unit32", _HB_DEFAULT_UNIT_NUMBER_SET, 32, 2},
                                           SettingCase{"rate0", _HB_BIT_RATE_SET, 0, 2},
                                           SettingCase{"rate1", _HB_BIT_RATE_SET, 1, 0},
                                           SettingCase{"rate4", _HB_BIT_RATE_SET, 4, 0},
                                           SettingCase{"rate5", _HB_BIT_RATE_SET, 5, 2},
                                           SettingCase{"port0", _HB_RS_PORT_NUMBER_SET, 0, 2},
                                           SettingCase{"port4", _HB_RS_PORT_NUMBER_SET, 4, 0},
                                           SettingCase{"port5", _HB_RS_PORT_NUMBER_SET, 5, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

struct RateCase {
  WORD code;
  BYTE divisor;
};
class HbRate : public HbBench, public ::testing::WithParamInterface<RateCase> {};

TEST_P(HbRate, UartProgramming) {
  ASSERT_EQ(_HB_BIT_RATE_SET(GetParam().code), 0);
  init();
  EXPECT_EQ(inp(0x3FB), 0x0B);  // 8 data bits, odd parity, 1 stop bit
  outp(0x3FB, 0x8B);
  EXPECT_EQ(inp(0x3F8), GetParam().divisor);
  EXPECT_EQ(inp(0x3F9), 0);
  outp(0x3FB, 0x0B);
  EXPECT_EQ(inp(0x3FC), 0x0A);  // RTS and OUT2
  EXPECT_EQ(inp(0x3F9), 0x01);  // received data only
  EXPECT_FALSE(inp(0x21) & 0x10);
  EXPECT_TRUE(hb_probe().fifo);
}

INSTANTIATE_TEST_SUITE_P(Codes, HbRate,
                         ::testing::Values(RateCase{1, 24}, RateCase{2, 12}, RateCase{3, 6}, RateCase{4, 3}));

TEST_F(HbBench, ExitRestoresVectorsAndLeavesDtrAndRtsOn) {
  const InterruptHandler int8 = _dos_getvect(8), com1 = _dos_getvect(0x0C);
  init();
  EXPECT_NE(_dos_getvect(8), int8);
  EXPECT_NE(_dos_getvect(0x0C), com1);
  _HB_EXIT();
  EXPECT_EQ(_dos_getvect(8), int8);
  EXPECT_EQ(_dos_getvect(0x0C), com1);
  EXPECT_EQ(inp(0x3FC), 0x03);
  EXPECT_EQ(inp(0x3F9), 0x00);
  EXPECT_TRUE(inp(0x21) & 0x10);
  EXPECT_EQ(_HB_EXIT(), 0);  // without init: nothing
}

TEST_F(HbBench, HighIrqLinesUseTheSecondController) {
  outp(0xA1, 0xFF);
  init(10);
  EXPECT_EQ(inp(0xA1), 0xFB);
  EXPECT_NE(_dos_getvect(0x72), nullptr);
  _HB_EXIT();
  EXPECT_EQ(inp(0xA1), 0xFF);
}

TEST_F(HbBench, NoFifo) {
  plat::pc::set_com_port(1, 0x3F8, 4, plat::pc::UartModel::U16450);
  peer_ = drvtest::attach_peer(1);
  init();
  EXPECT_FALSE(hb_probe().fifo);
  EXPECT_EQ(_HB_BIT_RATE_CHANGE_REQUEST(4), 1);
  EXPECT_TRUE(pc_frames.empty());
}

TEST_F(HbBench, SendsBeforeInitGive4) {
  const BYTE f[] = {0x01, 0x00, 0xE5};
  EXPECT_EQ(_HB_MSG_SEND(f), 4);
  EXPECT_EQ(_HB_MSG_TO_TARGET_SEND(f, 0), 4);
  BYTE buf[200];
  EXPECT_EQ(_HB_MSG_RECEIVE(buf), 0);
  EXPECT_EQ(_HB_RETURN_VERSION_ID(), 0x0309);
}

TEST_F(HbBench, ShortSendIsByteExact) {
  init();
  const BYTE f[] = {0x01, 0x03, 0xE5, 0x00, 0x03, 0x00};
  ASSERT_EQ(_HB_MSG_SEND(f), 0);
  run_ms(30);
  ASSERT_EQ(pc_frames.size(), 1u);
  EXPECT_EQ(pc_frames[0], (Bytes{0x00, 0xE9, 0x03, 0xE5, 0x00, 0x03, 0x00, 0x00, 0x0C}));
  EXPECT_EQ(hb_probe().stored, 0);  // the echo is not a received frame
}

TEST_F(HbBench, TargetSendAsUnit) {
  init();
  const BYTE f[] = {0x01, 0x02, 0xE5, 0xAA, 0xBB};
  ASSERT_EQ(_HB_MSG_TO_TARGET_AS_UNIT_SEND(f, 0x90, 3), 0);
  run_ms(30);
  ASSERT_EQ(pc_frames.size(), 1u);
  EXPECT_EQ(pc_frames[0], with_xor({0x90, 0x19, 0x02, 0xE5, 0xAA, 0xBB, 0x00}));
}

TEST_F(HbBench, BitRateRequestIsByteExact) {
  init();
  EXPECT_EQ(_HB_BIT_RATE_CHANGE_REQUEST(5), 2);
  ASSERT_EQ(_HB_BIT_RATE_CHANGE_REQUEST(3), 0);
  run_ms(30);
  ASSERT_EQ(pc_frames.size(), 1u);
  EXPECT_EQ(pc_frames[0], (Bytes{0x00, 0xE9, 0x01, 0xEC, 0x84, 0x00, 0x80}));
}

struct RateAnswer {
  BYTE data;
  WORD result;
};
class HbRateAnswer : public HbBench, public ::testing::WithParamInterface<RateAnswer> {};

TEST_P(HbRateAnswer, CommandWait) {
  init();
  phone_sends(with_xor({0xE9, 0x00, 0x01, 0xEC, GetParam().data, 0x04}), 50000);
  EXPECT_EQ(_HB_BIT_RATE_COMMAND_WAIT(3, 3), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Answers, HbRateAnswer, ::testing::Values(RateAnswer{4, 0}, RateAnswer{2, 4}));

TEST_F(HbBench, CommandWaitRunsOutOfTime) {
  init();
  const auto t0 = plat::clk::now_us();
  EXPECT_EQ(_HB_BIT_RATE_COMMAND_WAIT(2, 2), 4);
  EXPECT_GE(plat::clk::now_us() - t0, 2000000u);
}

TEST_F(HbBench, FrameForTheOwnUnitIsStoredAndAcked) {
  init();
  phone_sends(with_xor({0xE8, 0x01, 0x02, 0xE6, 0x00, 0x41, 0x07}));
  run_ms(40);
  ASSERT_EQ(pc_frames.size(), 1u);
  EXPECT_EQ(pc_frames[0], with_xor({0x01, 0xE8, 0x7F, 0x07}));
  BYTE buf[200];
  ASSERT_EQ(_HB_MSG_RECEIVE(buf), 8);
  EXPECT_EQ(Bytes(buf, buf + 8), with_xor({0xE8, 0x01, 0x02, 0xE6, 0x00, 0x41, 0x07}));
  EXPECT_EQ(_HB_MSG_RECEIVE(buf), 0);
}

TEST_F(HbBench, ShortLengthIsHandedOutWithoutBit7) {
  init();
  phone_sends(with_xor({0xE9, 0x01, 0x82, 0xE6, 0x00, 0x41, 0x07}));
  run_ms(40);
  ASSERT_EQ(pc_frames.size(), 1u);
  EXPECT_EQ(pc_frames[0], with_xor({0x00, 0xE9, 0x7F, 0x07}));
  BYTE buf[200];
  ASSERT_EQ(_HB_MSG_RECEIVE(buf), 8);
  EXPECT_EQ(buf[2], 0x02);
}

struct Dropped {
  const char* name;
  Bytes frame;
};
class HbDropped : public HbBench, public ::testing::WithParamInterface<Dropped> {};

TEST_P(HbDropped, NeitherStoredNorAcked) {
  init();
  phone_sends(GetParam().frame);
  run_ms(300);
  EXPECT_EQ(hb_probe().stored, 0);
  EXPECT_TRUE(pc_frames.empty());
  EXPECT_EQ(hb_probe().state, 0);
}

Bytes long_frame() {
  Bytes f{0xE9, 0x01, 124, 0xE6};
  f.resize(4 + 124, 0x33);
  f.push_back(0x01);
  return with_xor(f);  // 130 bytes
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HbDropped,
    ::testing::Values(Dropped{"bad_checksum", Bytes{0xE9, 0x01, 0x01, 0xE6, 0x41, 0x07, 0x00}},
                      Dropped{"other_unit", with_xor({0x08, 0x01, 0x01, 0xE6, 0x41, 0x07})},
                      Dropped{"too_long", long_frame()}),
    [](const auto& i) { return std::string(i.param.name); });

// Inside a frame each byte gives the line 64 fine ticks (2048 timer counts
// each) before the frame is given up: a silence of 63 ticks keeps it, one of
// 64 or 65 drops it, and the rest of the frame then makes no frame either.
TEST_F(HbBench, SilenceInsideAFrameEndsItAfter64Ticks) {
  struct Row {
    int ticks;
    bool kept;
  };
  const Bytes frame = with_xor({0xE8, 0x01, 0x02, 0xE6, 0x00, 0x41, 0x07});
  for (const Row& row : {Row{63, true}, Row{64, false}, Row{65, false}}) {
    SCOPED_TRACE(row.ticks);
    SetUp();
    init();
    const Bytes head(frame.begin(), frame.begin() + 3), tail(frame.begin() + 3, frame.end());
    peer_->send(head);
    // From the end of the head's last byte to the end of the tail's first.
    const plat::clk::Micros gap = plat::clk::Micros(row.ticks) * 2048 * 1000000 / 1193182;
    phone_sends(tail, peer_->char_time(head.size()) + gap - peer_->char_time());
    run_ms(row.ticks * 2 + 300);
    EXPECT_EQ(hb_probe().stored, row.kept ? 1 : 0);
    EXPECT_EQ(pc_frames.size(), row.kept ? 1u : 0u);  // the acknowledgement
    pc_frames.clear();
    TearDown();
  }
}

// A process asleep until the time the clock says it must wake misses nothing:
// the ticks it sleeps through change nothing anyone sees, while the resend
// waits and back-offs of a frame nobody acknowledges, and a silence inside a
// frame, are counted; it wakes for the tick that ends each.
TEST_F(HbBench, TicksThatOnlyCountWakeNobody) {
  init();
  std::size_t pc_bytes = 0;
  peer_->on_byte = [&pc_bytes, inner = peer_->on_byte](BYTE b) {
    ++pc_bytes;
    inner(b);
  };
  const BYTE f[] = {0x01, 0x02, 0xE5, 0xAA, 0xBB};
  struct Stretch {
    const char* what;
    std::function<void()> start;
    plat::clk::Micros length_us;
    std::size_t min_quiet;  // ticks slept through
  };
  const Stretch stretches[] = {
      {"a frame sent and resent until given up", [&] { ASSERT_EQ(_HB_MSG_SEND(f), 0); }, 2'000'000, 500},
      {"a frame broken off", [this] { peer_->send({0xE8, 0x01}); }, 300'000, 50},
  };
  for (const Stretch& s : stretches) {
    SCOPED_TRACE(s.what);
    s.start();
    const plat::clk::Micros end = plat::clk::peek_us() + s.length_us;
    std::size_t quiet = 0;
    while (plat::clk::peek_us() < end) {
      const plat::clk::Micros wake = std::min(plat::clk::next_wake_us(), end);
      // What runs before the process wakes.
      while (plat::clk::next_event_us() < wake) {
        const plat::clk::Micros at = plat::clk::next_event_us();
        const HbProbe before = hb_probe();
        const std::size_t bytes = pc_bytes;
        plat::clk::advance_us(at > plat::clk::peek_us() ? at - plat::clk::peek_us() : 0);
        ++quiet;
        const HbProbe after = hb_probe();
        EXPECT_EQ(after.state, before.state) << "at " << at << ", waking at " << wake;
        EXPECT_EQ(after.queued, before.queued) << "at " << at;
        EXPECT_EQ(after.waiting, before.waiting) << "at " << at;
        EXPECT_EQ(after.stored, before.stored) << "at " << at;
        EXPECT_EQ(pc_bytes, bytes) << "at " << at;
        if (HasFailure()) return;
      }
      plat::clk::advance_us(wake - plat::clk::peek_us());
    }
    EXPECT_GE(quiet, s.min_quiet);
  }
  EXPECT_GE(pc_frames.size(), 6u);  // the frame and its resends went out
  EXPECT_FALSE(hb_probe().waiting);
}

// While the bus is idle with nothing to send or to wait for, the fine ticks
// wake nobody; a frame to send makes the process wake again, while a frame
// waiting for its acknowledgement and one coming in only have their waits
// counted by the next tick, which need not wake it.
TEST_F(HbBench, IdleTicksWakeNobody) {
  init();
  const auto next_tick_wakes = [] { return plat::clk::next_wake_us() <= plat::clk::peek_us() + 1800; };
  struct Step {
    const char* what;
    std::function<void()> step;
    bool wakes;
  };
  const BYTE f[] = {0x01, 0x02, 0xE5, 0xAA, 0xBB};
  const Step steps[] = {
      {"idle", [] {}, false},
      {"a frame queued", [&] { ASSERT_EQ(_HB_MSG_SEND(f), 0); }, true},
      {"sent, waiting for its acknowledgement", [this] { run_ms(30); }, false},
      {"given up after its resends", [this] { run_ms(2000); }, false},
      {"a frame coming in", [this] { phone_sends_now({0xE8, 0x01}); }, false},
      {"the frame dropped after the line went quiet", [this] { run_ms(300); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.step();
    EXPECT_EQ(next_tick_wakes(), s.wakes);
  }
}

TEST_F(HbBench, BroadcastIsStoredNotAcked) {
  init();
  phone_sends(with_xor({0xFF, 0x01, 0x01, 0xE6, 0x41, 0x07}));
  run_ms(20);
  EXPECT_EQ(hb_probe().stored, 1);
  EXPECT_TRUE(pc_frames.empty());
}

TEST_F(HbBench, AckEndsTheWait) {
  init();
  script = [this](const Bytes& f) {
    if (f[1] == 0xE9) phone_sends(with_xor({0xE9, 0x00, 0x7F, f[f.size() - 2]}));
  };
  const BYTE f[] = {0x01, 0x03, 0xE5, 0x00, 0x03, 0x00};
  ASSERT_EQ(_HB_MSG_SEND(f), 0);
  run_ms(20);
  EXPECT_FALSE(hb_probe().waiting);
  run_ms(2000);
  EXPECT_EQ(pc_frames.size(), 1u);
  EXPECT_EQ(_HB_BUS_ACTIVITY_CHECK(), 0);
}

TEST_F(HbBench, WithoutAckTheFrameGoesOutSixTimesBeforeTheNext) {
  init();
  const BYTE f1[] = {0x01, 0x01, 0xE5, 0x11};
  const BYTE f2[] = {0x01, 0x01, 0xE5, 0x22};
  ASSERT_EQ(_HB_MSG_SEND(f1), 0);
  ASSERT_EQ(_HB_MSG_SEND(f2), 0);
  std::vector<plat::clk::Micros> when;
  std::size_t seen = 0;
  for (int ms = 0; ms < 2500; ++ms) {
    run_ms(1);
    for (; seen < pc_frames.size(); ++seen) when.push_back(plat::clk::peek_us());
  }
  ASSERT_GE(pc_frames.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pc_frames[i][4], 0x11) << i;
  EXPECT_EQ(pc_frames[6][4], 0x22);
  for (int i = 1; i < 6; ++i) {
    EXPECT_GT(when[i] - when[i - 1], 250000u) << i;
    EXPECT_LT(when[i] - when[i - 1], 300000u) << i;
  }
}

// The phone answers every copy of the PC's frame, but a line error spoils
// the answer. The copy is out on the wire all the same: it must count against
// the resend limit, so the frame goes out six times in all, its acknowledgement
// wait apart, and then the bus is quiet.
struct SpoiltAnswer {
  const char* name;
  Bytes answer;
  std::size_t from, to;  // the answer's bytes [from, to) carry a framing error
};
class HbSpoiltAnswer : public HbBench, public ::testing::WithParamInterface<SpoiltAnswer> {};

TEST_P(HbSpoiltAnswer, FrameIsDroppedAfterItsResends) {
  init();
  const SpoiltAnswer& c = GetParam();
  script_pause_us = 2000;  // as soon as a phone may talk: while the PC still listens for the line
  script = [this, &c](const Bytes& f) {
    if (f[1] != 0xE9) return;  // the PC's data frame, not its acknowledgements
    for (std::size_t i = 0; i < c.answer.size(); ++i)
      peer_->send({c.answer[i]}, i >= c.from && i < c.to ? plat::line::kFramingError : 0);
  };
  const BYTE f[] = {0x01, 0x03, 0xE5, 0x00, 0x03, 0x00};
  ASSERT_EQ(_HB_MSG_SEND(f), 0);
  std::vector<plat::clk::Micros> when;
  for (int ms = 0; ms < 2500; ++ms) {
    run_ms(1);
    if (when.size() < pc_frames.size()) when.push_back(plat::clk::peek_us());
  }
  ASSERT_EQ(pc_frames.size(), 6u);
  for (std::size_t i = 1; i < when.size(); ++i) EXPECT_GT(when[i] - when[i - 1], 250000u) << i;
  EXPECT_EQ(hb_probe().stored, 0);
  EXPECT_FALSE(hb_probe().waiting);
  EXPECT_EQ(_HB_BUS_ACTIVITY_CHECK(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HbSpoiltAnswer,
    ::testing::Values(SpoiltAnswer{"lone_byte", Bytes{0x00}, 0, 1},
                      SpoiltAnswer{"ack_first_byte", with_xor({0xE9, 0x00, 0x7F, 0x00}), 0, 1},
                      SpoiltAnswer{"ack_every_byte", with_xor({0xE9, 0x00, 0x7F, 0x00}), 0, 5},
                      SpoiltAnswer{"ack_checksum", with_xor({0xE9, 0x00, 0x7F, 0x00}), 4, 5}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(HbBench, LostEchoDoesNotStallTheBus) {
  init();
  peer_->echo = false;
  const BYTE f[] = {0x01, 0x03, 0xE5, 0x00, 0x03, 0x00};
  ASSERT_EQ(_HB_MSG_SEND(f), 0);
  run_ms(700);
  EXPECT_GE(pc_frames.size(), 2u);  // the machine went on: resent after its ACK wait
}

TEST_F(HbBench, LongFramesGoOutByteByByte) {
  init();
  Bytes data(20, 0x5A);  // too long for one FIFO burst
  Bytes f{0x01, BYTE(data.size()), 0xE5};
  f.insert(f.end(), data.begin(), data.end());
  ASSERT_EQ(_HB_MSG_SEND(f.data()), 0);
  run_ms(100);
  ASSERT_EQ(pc_frames.size(), 1u);
  EXPECT_EQ(pc_frames[0].size(), 4u + 20 + 2);
  EXPECT_EQ(hb_probe().stored, 0);
  EXPECT_TRUE(hb_probe().waiting);
}

TEST_F(HbBench, ExtendedFirstByteEmptiesTheQueueAndABadFrameRestoresShort) {
  init();
  const BYTE f[] = {0x01, 0x01, 0xE5, 0x11};
  ASSERT_EQ(_HB_MSG_SEND(f), 0);
  ASSERT_EQ(_HB_MSG_SEND(f), 0);
  run_ms(20);  // the first waits for its ACK, the second behind it
  EXPECT_TRUE(hb_probe().waiting);
  EXPECT_EQ(hb_probe().queued, 1);
  phone_sends_now({0x1F, 0x1D, 0x00});  // an extended frame that never completes
  EXPECT_EQ(hb_probe().format, 1);
  EXPECT_EQ(hb_probe().queued, 0);
  EXPECT_FALSE(hb_probe().waiting);
  run_ms(300);
  EXPECT_EQ(hb_probe().format, 0);
  EXPECT_EQ(pc_frames.size(), 1u);
}

TEST_F(HbBench, InitResetsTheFormatToShort) {
  init();
  phone_sends(with_xor({0x1F, 0x1D, 0x00, 0xD2, 0x00, 0x02, 0x00, 0x01, 0x05}));
  run_ms(20);
  EXPECT_EQ(hb_probe().format, 1);
  init();
  EXPECT_EQ(hb_probe().format, 0);
}

}  // namespace
}  // namespace zbus::test

namespace zbus::test {
namespace {

TEST_F(HbBench, SpyStoresFramesForOtherUnitsWithoutAckingThem) {
  ltms_init_structure s{};
  s.com_port = 1;
  _HB_SPY_INIT(reinterpret_cast<const BYTE*>(&s));
  settle();
  phone_sends(with_xor({0x08, 0x01, 0x01, 0xE6, 0x41, 0x07}));
  run_ms(40);
  EXPECT_EQ(hb_probe().stored, 1);
  EXPECT_TRUE(pc_frames.empty());
  EXPECT_EQ(_HB_TARGET_ENABLE(32), 2);
  EXPECT_EQ(_HB_UNIT_ENABLE(8), 2);
  EXPECT_EQ(_HB_UNIT_ENABLE(7), 0);
}

TEST_F(HbBench, InitWithoutStructureTakesTheBiosBase) {
  plat::pc::set_com_port(2, 0x2E0, 3);
  peer_ = drvtest::attach_peer(2);
  peer_->echo = true;
  ASSERT_EQ(_HB_RS_PORT_NUMBER_SET(2), 0);
  _HB_INIT(nullptr);
  settle();
  EXPECT_EQ(inp(0x2E0 + 3), 0x0B);
  EXPECT_NE(_dos_getvect(0x0B), nullptr);
  EXPECT_FALSE(inp(0x21) & 0x08);
}

}  // namespace
}  // namespace zbus::test

namespace zbus::test {
namespace {

TEST_F(HbBench, TwentyDataFramesThenTheQueueIsFull) {
  init();
  const BYTE f[] = {0x01, 0x01, 0xE5, 0x11};
  for (int i = 0; i < 20; ++i) ASSERT_EQ(_HB_MSG_SEND(f), HB_SEND_OK) << i;
  EXPECT_EQ(_HB_MSG_SEND(f), HB_SEND_QUEUE_FULL);
  EXPECT_EQ(_HB_BUS_ACTIVITY_CHECK(), 1);
}

}  // namespace
}  // namespace zbus::test
