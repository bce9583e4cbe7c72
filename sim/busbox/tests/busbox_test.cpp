/*
 * Drives the simulated bus box through a fake serial endpoint and checks the bytes it sends back,
 * when it sends them, and its counters. A test builds a frame with BusBox::frame, puts it on the
 * line, advances the virtual clock and reads what the endpoint has collected since its last clear.
 * Because time is virtual, deadlines can be tested to the microsecond, but a reply can only be
 * seen after enough time has been run. Frames with sync 0x55 expect an ACK or NAK, those with 0x99
 * get neither; parameterised suites cover golden frames, bit rates and spoiled frames.
 */
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <sim/busbox.h>
#include <simtest/fake_endpoint.h>
#include <vtest/env.h>

namespace {

using sim::BusBox;
using sim::Message;
using simtest::FakeEndpoint;
using simtest::hex;
using simtest::k8N1_9600;
using simtest::unhex;

// The clock counts in microseconds, so 200 * kMs is 200 ms.
constexpr plat::clk::Micros kMs = 1000;

// Addressed from 0x10 to 0x18; a reply carries the same fields with the two swapped, which is how
// the tests build the frames they expect.
Message box_request(std::vector<BYTE> data, BYTE type = 0x45) {
  Message m;
  m.frame_id = 4;
  m.dest = 0x18;
  m.src = 0x10;
  m.type = type;
  m.extra_1 = 1;
  m.extra_2 = 1;
  m.data = std::move(data);
  return m;
}

// The rate code sits in data byte 7; codes 1 to 5 select 9600, 19200, 38400, 57600 and 115200.
Message connect_request(BYTE rate_code) {
  return box_request({0x01, 0x00, 0x02, 0x10, 0x00, 0x05, 0x00, rate_code, 0, 0, 0, 0, 0, 0, 0, 0});
}

Message phone_version_request(BYTE frame_id = 31) { return simtest::box_phone_version_request(frame_id); }

// ACK and NAK are four bare bytes without id or checksum, so tests cut the first four bytes off
// the received data to reach the reply behind them.
const std::vector<BYTE> kAck = {0x99, 0x66, 0x99, 0x99};
const std::vector<BYTE> kNak = {0x99, 0xAA, 0x99, 0x99};

// The wire frames the station and the box exchange, with their checksums.
struct Golden {
  const char* name;
  BYTE sync;
  BYTE id;
  Message m;
  // Two sync bytes, frame id, dest, src, type, a length N high byte first, two bytes, the data,
  // one byte, the sequence id, the checksum and two sync bytes. N is the data size plus 2, and a
  // whole frame is the data size plus 15. The checksum is the XOR from the frame id through the
  // sequence id: for the connect reply, 04 10 18 45 00 03 01 01 81 01 80 gives 4A.
  const char* wire;
};

class GoldenFrames : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenFrames, BuiltByteExact) {
  const Golden& g = GetParam();
  // Both sides pass through hex, so a mismatch prints as readable bytes and the spacing of the
  // wire text does not matter.
  EXPECT_EQ(hex(BusBox::frame(g.sync, g.id, g.m)), hex(unhex(g.wire))) << g.name;
}

Message connect_reply() {
  Message m = box_request({0x81});
  std::swap(m.dest, m.src);
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoldenFrames,
    ::testing::Values(
        Golden{"connect", 0x55, 0, connect_request(1),
               "55 55 04 18 10 45 00 12 01 01 01 00 02 10 00 05 00 01 00 00 00 00 00 00 00 00 01 00 4D 55 55"},
        Golden{"registration", 0x55, 1, box_request({0x05, 0x03, 0xE8}),
               "55 55 04 18 10 45 00 05 01 01 05 03 E8 01 01 A2 55 55"},
        Golden{"connect reply", 0x99, 0x80, connect_reply(),
               "99 99 04 10 18 45 00 03 01 01 81 01 80 4A 99 99"}));

class BusBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { make({}); }
  // Replaces box and endpoint, so a test can call it again for a fresh box with zeroed counters
  // and no remembered ids. The endpoint goes first because it is plugged into the old box by raw
  // pointer. The 10 ms let the power-up modem changes happen, and the clear keeps them out of the
  // test's own records.
  void make(sim::BusBoxConfig c) {
    pc_.reset();
    box_ = std::make_unique<BusBox>(c, std::make_unique<sim::VersionPhone>());
    pc_ = std::make_unique<FakeEndpoint>(k8N1_9600);
    pc_->plug(box_.get());
    plat::clk::advance_us(10 * kMs);
    pc_->clear();
  }
  void send(BYTE sync, BYTE id, const Message& m) { pc_->pc_send(BusBox::frame(sync, id, m)); }
  // Returns everything collected since the last clear, not just what arrived during this call; a
  // second run without a clear repeats the earlier bytes.
  std::vector<BYTE> run(plat::clk::Micros us = 200 * kMs) {
    plat::clk::advance_us(us);
    return pc_->bytes();
  }
  static std::vector<BYTE> cat(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Declared first so that it is destroyed last: the endpoint goes before the box it points to,
  // and both go while virtual time is still in force.
  vtest::VirtualTime vt_;
  std::unique_ptr<BusBox> box_;
  std::unique_ptr<FakeEndpoint> pc_;
};

// Uses its own endpoint and box, since make() has already cleared the power-up changes from the
// fixture's endpoint.
TEST_F(BusBoxTest, PowerUpRaisesDsrWithAnEdge) {
  FakeEndpoint pc(k8N1_9600);
  BusBox box({}, nullptr);
  pc.plug(&box);
  plat::clk::advance_us(10 * kMs);
  // DSR must be reported low and then high; a single report with DSR already high would give the
  // station no edge to see.
  ASSERT_EQ(pc.modem_in.size(), 2u);
  EXPECT_FALSE(pc.modem_in[0].dsr);
  EXPECT_TRUE(pc.modem_in[1].dsr);
  EXPECT_TRUE(pc.modem_in[1].cts);
  EXPECT_FALSE(pc.modem_in[1].dcd);
}

TEST_F(BusBoxTest, ConnectIsAcknowledgedFirstThenAnswered) {
  send(0x55, 0, connect_request(1));
  auto got = run();
  EXPECT_EQ(hex(got), hex(cat(kAck, unhex("99 99 04 10 18 45 00 03 01 01 81 01 80 4A 99 99"))));
  // Each character in the box's format, none before the previous one ended.
  for (std::size_t i = 1; i < pc_->sent.size(); ++i) {
    EXPECT_GE(pc_->sent[i].at, pc_->sent[i - 1].at + sim::char_us(k8N1_9600));
    EXPECT_EQ(pc_->sent[i].fmt, k8N1_9600);
  }
  EXPECT_TRUE(box_->violations().empty());
}

struct RateRow {
  BYTE code;
  DWORD rate;
};

class RateSwitch : public BusBoxTest, public ::testing::WithParamInterface<RateRow> {};

// The switch must wait until the reply has left: changing earlier would send the reply at a rate
// the station is not yet listening at.
TEST_P(RateSwitch, AfterTheConnectReply) {
  send(0x55, 0, connect_request(GetParam().code));
  run();
  EXPECT_EQ(box_->format().bit_rate, GetParam().rate);
  // The reply itself still went out at the connect rate.
  EXPECT_EQ(pc_->sent.back().fmt.bit_rate, 9600u);
  pc_->clear();
  // The station re-initialises at the new rate; the box answers there.
  pc_->set_format({GetParam().rate, 8, plat::line::Parity::None, 1});
  send(0x55, 1, phone_version_request());
  auto got = run();
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(hex({got.begin(), got.begin() + 4}), hex(kAck));
  EXPECT_EQ(pc_->sent.back().fmt.bit_rate, GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(Rates, RateSwitch,
                         ::testing::Values(RateRow{1, 9600}, RateRow{2, 19200}, RateRow{3, 38400},
                                           RateRow{4, 57600}, RateRow{5, 115200}));

TEST_F(BusBoxTest, AtTheOldRateTheStationIsNotUnderstood) {
  send(0x55, 0, connect_request(2));
  run();
  pc_->clear();
  send(0x55, 1, phone_version_request());  // still at 9600
  // Not even a NAK comes back, since the garbled bytes never show the box a frame it would have to
  // acknowledge.
  EXPECT_TRUE(run(time_t(600) * kMs).empty());
  EXPECT_GE(box_->stats().bad_frames, 1);
}

TEST_F(BusBoxTest, PhoneVersionIsForwardedAndAnswered) {
  send(0x55, 5, phone_version_request(31));
  auto got = run();
  ASSERT_GT(got.size(), 4u);
  EXPECT_EQ(hex({got.begin(), got.begin() + 4}), hex(kAck));
  // Drops the four ACK bytes; what remains is the reply frame.
  std::vector<BYTE> reply(got.begin() + 4, got.end());
  std::string text = "V 05.11\n30-01-98\nRTA-5\nSIMULATED";
  std::vector<BYTE> data = {0x00, 0x03};
  data.insert(data.end(), text.begin(), text.end());
  data.push_back(0);
  Message want = phone_version_request(31);
  std::swap(want.dest, want.src);
  want.type = 0xD2;
  want.data = data;
  EXPECT_EQ(hex(reply), hex(BusBox::frame(0x99, 0x80, want)));
  ASSERT_EQ(box_->stats().to_phone.size(), 1u);
  // The phone gets the request unchanged, with its frame id of 31.
  EXPECT_EQ(box_->stats().to_phone[0], phone_version_request(31));
}

// These requests are answered by the box itself, so the phone must see none of them. The self-test
// reply depends on the request's length: three data bytes get a two-byte answer, a single byte
// gets the older six-byte one.
TEST_F(BusBoxTest, BoxCommands) {
  struct Row {
    const char* name;
    Message request;
    std::vector<BYTE> reply_data;
    BYTE reply_type;
  };
  std::string v = "TV 3.01 BUS BOX  TVA-1";
  std::vector<BYTE> vdata = {0, 3};
  vdata.insert(vdata.end(), v.begin(), v.end());
  vdata.push_back(0);
  const Row rows[] = {
      {"registration", box_request({0x05, 0x03, 0xE8}), {0x85, 1}, 0x45},
      {"self-test", box_request({0x0B, 0, 0}), {0x88, 0xF8}, 0x45},
      {"old self-test", box_request({0x0B}), {0x88, 1, 1, 1, 1, 1}, 0x45},
      {"version", box_request({0, 3, 0}, 0xD1), vdata, 0xD2},
  };
  BYTE id = 0;
  for (const Row& row : rows) {
    pc_->clear();
    send(0x55, id++, row.request);
    auto got = run();
    Message want = row.request;
    std::swap(want.dest, want.src);
    want.type = row.reply_type;
    want.data = row.reply_data;
    ASSERT_GT(got.size(), 4u) << row.name;
    std::vector<BYTE> reply(got.begin() + 4, got.end());
    // Reply ids count up from 0x80 on their own. Here they run in step with the request ids only
    // because both start from zero and each request gets one reply; id was already incremented by
    // the send, hence the - 1.
    EXPECT_EQ(hex(reply), hex(BusBox::frame(0x99, static_cast<BYTE>(0x80 + id - 1), want))) << row.name;
  }
  EXPECT_TRUE(box_->stats().to_phone.empty());
}

TEST_F(BusBoxTest, RegistrationWithoutAPhoneAnswersThreeAfterTheTimeOut) {
  sim::BusBoxConfig c;
  c.phone_present = false;
  make(c);
  send(0x55, 0, box_request({0x05, 0x03, 0xE8}));
  // The ACK comes at once, while the answer waits for the phone: absent at 900 ms, present by 1100
  // ms. The second result starts with the same ACK because nothing was cleared in between.
  auto early = run(900 * kMs);
  EXPECT_EQ(hex(early), hex(kAck));
  auto got = run(200 * kMs);
  Message want = box_request({0x85, 3});
  std::swap(want.dest, want.src);
  EXPECT_EQ(hex(got), hex(cat(kAck, BusBox::frame(0x99, 0x80, want))));
  // Nor does a phone request get an answer.
  pc_->clear();
  send(0x55, 1, phone_version_request());
  EXPECT_EQ(hex(run()), hex(kAck));
}

// A repeat is acknowledged so that a station which lost the first ACK stops resending, but it is
// neither counted as a frame nor forwarded, so the request is not carried out twice.
TEST_F(BusBoxTest, DuplicateIsAcknowledgedAgainButNotAnswered) {
  send(0x55, 7, phone_version_request());
  auto first = run();
  pc_->clear();
  send(0x55, 7, phone_version_request());
  EXPECT_EQ(hex(run()), hex(kAck));
  EXPECT_EQ(box_->stats().duplicates, 1);
  EXPECT_EQ(box_->stats().frames, 1);
  // A new id is a new request.
  pc_->clear();
  send(0x55, 8, phone_version_request());
  EXPECT_GT(run().size(), 4u);
  // So is an unacknowledged frame with the same number of the other kind.
  pc_->clear();
  // 0x87 is 7 with the high bit set. The first of the pair is new and the second repeats it, so
  // the count rises by one, from 1 to 2.
  send(0x99, 0x87, phone_version_request());
  send(0x99, 0x87, phone_version_request());
  run();
  EXPECT_EQ(box_->stats().duplicates, 2);
}

TEST_F(BusBoxTest, RepeatedIdLongAfterIsANewFrame) {
  send(0x55, 0, phone_version_request());
  run();
  plat::clk::advance_us(3000 * kMs);
  pc_->clear();
  send(0x55, 0, phone_version_request());
  EXPECT_GT(run().size(), 4u);
  EXPECT_EQ(box_->stats().duplicates, 0);
}

// The same id within two seconds of the last frame of its kind is that
// frame again; from two seconds on it is a new frame.
TEST_F(BusBoxTest, RepeatedIdCountsAsARepeatForTwoSeconds) {
  const struct {
    plat::clk::Micros gap;  // from the first frame's start to the second's
    int duplicates, frames;
  } rows[] = {{2000 * kMs - 1, 1, 1}, {2000 * kMs, 0, 2}};
  Message m = phone_version_request();
  m.type = 0x40;  // nothing the phone answers
  for (const auto& row : rows) {
    SCOPED_TRACE(row.gap);
    make({});
    // Both frames have the same length, so the gap between their starts is also the gap between
    // their ends, and the limit can be tested one microsecond to either side.
    send(0x99, 0x85, m);  // unacknowledged: nothing goes back
    plat::clk::advance_us(row.gap);
    send(0x99, 0x85, m);
    run();
    EXPECT_EQ(box_->stats().duplicates, row.duplicates);
    EXPECT_EQ(box_->stats().frames, row.frames);
  }
}

TEST_F(BusBoxTest, LongestStationFrameIsTaken) {
  Message m = phone_version_request();
  m.type = 0x40;  // nothing the phone answers
  // The whole frame is 1040 bytes, which takes about 1.08 s at 9600, hence the 1500 ms run. The
  // "too long" row of BadFrames is the first length past this limit.
  m.data.resize(1025);  // N = 1027
  send(0x55, 0, m);
  EXPECT_EQ(hex(run(1500 * kMs)), hex(kAck));
  EXPECT_EQ(box_->stats().frames, 1);
}

TEST_F(BusBoxTest, DtrChangeForgetsTheIds) {
  send(0x55, 7, phone_version_request());
  run();
  // The repeat follows well inside the two seconds, so without the DTR change it would count as a
  // duplicate.
  pc_->set_modem_out({false, true});
  pc_->set_modem_out({true, true});
  pc_->clear();
  send(0x55, 7, phone_version_request());
  EXPECT_GT(run().size(), 4u);
  EXPECT_EQ(box_->stats().duplicates, 0);
}

TEST_F(BusBoxTest, DtrDropReturnsToTheConnectRate) {
  send(0x55, 0, connect_request(3));
  run();
  EXPECT_EQ(box_->format().bit_rate, 38400u);
  pc_->set_modem_out({false, false});
  // Read without advancing the clock: the rate falls back as soon as the line changes.
  EXPECT_EQ(box_->format().bit_rate, 9600u);
}

struct BadRow {
  const char* name;
  BYTE sync;
  // Damages a correctly built frame in place, so each row has exactly one thing wrong with it.
  std::function<void(std::vector<BYTE>&)> spoil;
  bool nak;
};

class BadFrames : public BusBoxTest, public ::testing::WithParamInterface<BadRow> {};

TEST_P(BadFrames, AreNotActedOn) {
  auto f = BusBox::frame(GetParam().sync, GetParam().sync == 0x55 ? 3 : 0x83, phone_version_request());
  GetParam().spoil(f);
  pc_->pc_send(f);
  // 600 ms is longer than the 489 ms of quiet that ends an unfinished frame, so the cut-short and
  // too-long rows are settled too and the next frame starts clean.
  auto got = run(600 * kMs);
  EXPECT_EQ(hex(got), GetParam().nak ? hex(kNak) : "") << GetParam().name;
  EXPECT_TRUE(box_->stats().to_phone.empty());
  EXPECT_GE(box_->stats().bad_frames, 1);
  // The line is usable again afterwards.
  pc_->clear();
  send(0x55, 4, phone_version_request());
  got = run();
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(hex({got.begin(), got.begin() + 4}), hex(kAck));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadFrames,
    ::testing::Values(
        BadRow{"checksum", 0x55, [](auto& f) { f[f.size() - 3] ^= 0x01; }, true},
        BadRow{"checksum unacknowledged", 0x99, [](auto& f) { f[f.size() - 3] ^= 0x01; }, false},
        BadRow{"data byte", 0x55, [](auto& f) { f[10] ^= 0x40; }, true},
        BadRow{"trailing sync", 0x55, [](auto& f) { f.back() = 0x99; }, true},
        BadRow{"cut short", 0x55, [](auto& f) { f.resize(f.size() - 4); }, true},
        BadRow{"too long", 0x55,
               [](auto& f) {
                 // N = 1028: longer than the station ever sends.
                 f[6] = 0x04;
                 // 0x0404 is 1028, one more than the longest N accepted.
                 f[7] = 0x04;
               },
               true}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the spaces in the row names
      // are replaced.
      std::string n = info.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST_F(BusBoxTest, NakComesAfterThirtyMillisecondsOfQuiet) {
  auto f = BusBox::frame(0x55, 3, phone_version_request());
  f[10] ^= 0x40;
  pc_->pc_send(f);
  // The time at which the last character of the frame has fully arrived; the quiet is counted from
  // there, not from the start of that character.
  plat::clk::Micros end = plat::clk::peek_us() + f.size() * sim::char_us(k8N1_9600);
  run(600 * kMs);
  ASSERT_EQ(pc_->sent.size(), 4u);
  EXPECT_GE(pc_->sent[0].at, end + 30 * kMs);
  EXPECT_LT(pc_->sent[0].at, end + 32 * kMs);
  EXPECT_EQ(pc_->sent[0].at, end + 30 * kMs) << "after 30 ms of quiet to the microsecond";
}

TEST_F(BusBoxTest, LineErrorInsideAFrameIsNaked) {
  auto f = BusBox::frame(0x55, 3, phone_version_request());
  pc_->pc_send({f.begin(), f.begin() + 8});
  // The first eight characters take about 8.3 ms, so they are in before the parity changes, and
  // the pause is far too short to end the frame. The rest then arrives in the wrong format.
  plat::clk::advance_us(20 * kMs);
  pc_->set_format({9600, 8, plat::line::Parity::Even, 1});
  pc_->pc_send({f.begin() + 8, f.end()});
  EXPECT_EQ(hex(run(600 * kMs)), hex(kNak));
}

TEST_F(BusBoxTest, SwitchToTheOtherSyncMakesTheFrameUnacknowledged) {
  auto f = BusBox::frame(0x99, 0x81, phone_version_request());
  f.insert(f.begin(), {0x55, 0x55});  // 55 55 99 99 ...
  pc_->pc_send(f);
  auto got = run();
  ASSERT_GT(got.size(), 0u);
  EXPECT_EQ(got[0], 0x99);
  EXPECT_NE(got[1], 0x66);  // the reply, no ACK before it
  EXPECT_EQ(box_->stats().acks_sent, 0);
  EXPECT_EQ(box_->stats().frames, 1);
}

TEST_F(BusBoxTest, IdOfTheWrongKindIsReported) {
  // 0x90 is 144, an id from the unacknowledged range, sent with the acknowledged sync 0x55.
  send(0x55, 0x90, phone_version_request());
  run();
  EXPECT_EQ(box_->violations().size(), 1u);
}

// Ids 0 to 127 are for acknowledged frames, 128 to 255 for the others.
TEST_F(BusBoxTest, IdKindsMeetBetween127And128) {
  const struct {
    BYTE sync, id;
    std::size_t violations;
  } rows[] = {{0x55, 127, 0}, {0x55, 128, 1}, {0x99, 128, 0}, {0x99, 127, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.id));
    make({});
    send(row.sync, row.id, phone_version_request());
    run();
    EXPECT_EQ(box_->violations().size(), row.violations);
    // A wrong kind of id is only reported; the frame still counts as received.
    EXPECT_EQ(box_->stats().frames, 1);
  }
}

// Quiet of 489 ms inside a frame ends it; bytes that come closer together
// make one frame.
TEST_F(BusBoxTest, AFrameCutByQuietOf489MillisecondsIsDropped) {
  const plat::clk::Micros c = sim::char_us(k8N1_9600);
  const struct {
    plat::clk::Micros gap;  // from one byte's arrival to the next one's
    int frames;
  } rows[] = {{489 * kMs - 1, 1}, {489 * kMs, 0}};
  const auto f = BusBox::frame(0x99, 0x81, phone_version_request());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.gap);
    make({});
    pc_->pc_send({f.begin(), f.begin() + 8});
    // The eighth byte ends at 8 * c, and the ninth, sent at 7 * c + gap, ends at 8 * c + gap, so
    // the arrivals are exactly gap apart.
    plat::clk::advance_us(8 * c + row.gap - c);
    pc_->pc_send({f.begin() + 8, f.end()});
    run(600 * kMs);
    EXPECT_EQ(box_->stats().frames, row.frames);
  }
}

TEST_F(BusBoxTest, InjectedNakMakesTheStationResend) {
  auto faults = std::make_shared<sim::FaultPolicy>();
  // With the defaults first = 0 and count = 1 the rule hits only the first frame, so the resend
  // gets through.
  sim::FaultRule r;
  r.fault = sim::Fault::Nak;
  faults->add(r);
  box_->set_faults(faults);
  send(0x55, 2, phone_version_request());
  EXPECT_EQ(hex(run()), hex(kNak));
  pc_->clear();
  send(0x55, 2, phone_version_request());  // the resend, same id
  auto got = run();
  ASSERT_GT(got.size(), 4u);
  EXPECT_EQ(hex({got.begin(), got.begin() + 4}), hex(kAck));
  // A frame answered with a NAK must not be remembered as seen, or the resend would be
  // acknowledged and then never answered.
  EXPECT_EQ(box_->stats().duplicates, 0);
}

// With ack_replies the box sends its replies with sync 0x55 and waits for the station's ACK.
class AckedReplies : public BusBoxTest {
 protected:
  void SetUp() override {
    sim::BusBoxConfig c;
    c.ack_replies = true;
    make(c);
  }
  // Times at which the reply frame (0x55 0x55 0x04 ...) started.
  std::vector<plat::clk::Micros> reply_starts() {
    std::vector<plat::clk::Micros> t;
    for (std::size_t i = 0; i + 2 < pc_->sent.size(); ++i)
      if (pc_->sent[i].value == 0x55 && pc_->sent[i + 1].value == 0x55 && pc_->sent[i + 2].value == 0x04)
        t.push_back(pc_->sent[i].at);
    return t;
  }
};

TEST_F(AckedReplies, WithoutAckSentFourTimesThenDropped) {
  send(0x55, 0, box_request({0x0B, 0, 0}));
  // Four rounds of about 507 ms, each a 17-byte reply and its wait, end after roughly 2 s, so the
  // run also covers the drop after the last wait.
  run(3000 * kMs);
  auto t = reply_starts();
  ASSERT_EQ(t.size(), 4u);
  for (std::size_t i = 1; i < t.size(); ++i) EXPECT_GE(t[i] - t[i - 1], 489 * kMs);
  // Each wait: 489 ms from the end of the 17-byte reply to the next.
  for (std::size_t i = 1; i < t.size(); ++i)
    EXPECT_EQ(t[i] - t[i - 1], 17 * sim::char_us(k8N1_9600) + 489 * kMs) << i;
  EXPECT_EQ(box_->stats().resends, 3);
  EXPECT_EQ(box_->stats().replies_dropped, 1);
  auto got = pc_->bytes();
  // The last four bytes are id, checksum and two sync bytes.
  EXPECT_EQ(got[got.size() - 4], 0x00);  // acknowledged kind: id 0
  EXPECT_EQ(got.back(), 0x55);
}

TEST_F(AckedReplies, AckEndsTheWaitAndNakResends) {
  send(0x55, 0, box_request({0x0B, 0, 0}));
  // Request, ACK and reply take about 41 ms on the line, so the station's ACK arrives during the
  // 489 ms wait.
  run(60 * kMs);
  pc_->pc_send(kAck);
  run(1500 * kMs);
  EXPECT_EQ(reply_starts().size(), 1u);
  EXPECT_EQ(box_->stats().acks_received, 1);
  pc_->clear();
  // A new id, since repeating 0 could be taken for a duplicate and get no reply.
  send(0x55, 1, box_request({0x0B, 0, 0}));
  run(60 * kMs);
  pc_->pc_send(kNak);
  run(60 * kMs);
  pc_->pc_send(kAck);
  // Running well past 489 ms shows that the ACK really ended the wait and no further resend
  // follows.
  run(1500 * kMs);
  EXPECT_EQ(reply_starts().size(), 2u);
  EXPECT_EQ(box_->stats().resends, 1);
  EXPECT_EQ(box_->stats().replies_dropped, 0);
}

TEST(BusBoxArgs, Parsed) {
  struct Row {
    const char* args;
    bool ok;
  };
  for (const Row& row : {Row{"", true}, Row{"present=0", true}, Row{"present=maybe", false},
                         Row{"type=RTD-2,ackreplies=1", true}, Row{"colour=red", false},
                         Row{"model=none", false}}) {
    std::string error;
    auto box = sim::make_busbox(row.args, &error);
    EXPECT_EQ(box != nullptr, row.ok) << row.args << " " << error;
  }
  // The error pointer may be null, and numbers may be given in hex.
  auto box = sim::make_busbox("present=0,regstatus=2,selftest=0x78", nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->config().phone_present);
  EXPECT_EQ(box->config().registration_status, 2);
  EXPECT_EQ(box->config().selftest_state, 0x78);
}

}  // namespace
