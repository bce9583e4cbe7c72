/*
 * Drives a PhoneBus from the PC's side through a fake endpoint on a virtual clock and compares its
 * answers with expected frames, while the counters in stats() show what the wire does not. The
 * frame builders are first pinned to literal wire text, so that later cases can use them to form
 * expected answers. The fixture's exchange() sends a frame, lets time pass and returns the phone's
 * own bytes. The time chosen matters: a reply left without an ACK for 275 ms is sent again and
 * changes the result.
 */
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <sim/phonebus.h>
#include <simtest/fake_endpoint.h>
#include <vtest/env.h>

namespace {

using sim::PhoneBus;
using simtest::FakeEndpoint;
using simtest::hex;
using simtest::k8O1_9600;
using simtest::unhex;

constexpr plat::clk::Micros kMs = 1000;

// Completes frames written out by hand, such as ACKs, which have no type byte or data and so do
// not fit the builders. The input must already end with the sequence number.
std::vector<BYTE> with_xor(std::vector<BYTE> f) {
  f.push_back(sim::xor_of(f));
  return f;
}

// The data a default VersionPhone is expected to reply with; the closing 0 counts towards the
// frame's length.
std::vector<BYTE> version_data() {
  std::string text = sim::make_version_text(sim::kDefaultPhoneType);
  std::vector<BYTE> d = {0x00, 0x03};
  d.insert(d.end(), text.begin(), text.end());
  d.push_back(0);
  return d;
}

struct Golden {
  const char* name;
  std::vector<BYTE> built;
  const char* wire;
};

class GoldenFrames : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenFrames, BuiltByteExact) {
  EXPECT_EQ(hex(GetParam().built), GetParam().wire) << GetParam().name;
}

// The checksums can be followed by hand. In the version request E9 ^ 03 = EA, EA ^ E5 = 0F and 0F
// ^ 03 = 0C; the zero bytes change nothing.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoldenFrames,
    ::testing::Values(
        Golden{"short registration request", PhoneBus::short_frame(0x00, 0xF8, 5, 0xE9, {0x00, 0x02, 0x1D, 0x00, 0x1D}, 0),
               "00 F8 05 E9 00 02 1D 00 1D 00 16"},
        Golden{"extended registration answer", PhoneBus::ext_frame(0x00, 0x1D, 0xD0, {0x04}, 0),
               "1F 00 1D D0 00 01 04 00 D7"},
        Golden{"bit-rate request", PhoneBus::short_frame(0x00, 0xE9, 1, 0xEC, {0x84}, 0), "00 E9 01 EC 84 00 80"},
        Golden{"announcement", PhoneBus::ext_frame(0xF8, 0x00, 0xD8, {0x55}, 0), "1F F8 00 D8 00 01 55 00 6B"},
        Golden{"short version request", PhoneBus::short_frame(0x00, 0xE9, 3, 0xE5, {0x00, 0x03, 0x00}, 0),
               "00 E9 03 E5 00 03 00 00 0C"}));

class PhoneBusTest : public ::testing::Test {
 protected:
  void SetUp() override { make({}); }
  // The endpoint is released before the bus it is plugged into. The member order gives the same
  // sequence on destruction, with the virtual clock going last.
  void make(sim::PhoneBusConfig c) {
    pc_.reset();
    bus_ = std::make_unique<PhoneBus>(c, std::make_unique<sim::VersionPhone>());
    pc_ = std::make_unique<FakeEndpoint>(k8O1_9600);
    pc_->plug(bus_.get());
  }
  // Sends a frame from the PC and returns what the phone said of its own
  // within `us` (echoes left out).
  std::vector<BYTE> exchange(const std::vector<BYTE>& f, plat::clk::Micros us = 100 * kMs) {
    // The default 100 ms is shorter than the 275 ms ACK wait, so an unacknowledged reply appears
    // once in the result.
    pc_->clear();
    pc_->pc_send(f);
    plat::clk::advance_us(us);
    return pc_->own_bytes();
  }
  vtest::VirtualTime vt_;
  std::unique_ptr<PhoneBus> bus_;
  std::unique_ptr<FakeEndpoint> pc_;
};

TEST_F(PhoneBusTest, EchoesEveryByteInOrderAndKeepsDcdClear) {
  ASSERT_EQ(pc_->modem_in.size(), 1u);
  EXPECT_FALSE(pc_->modem_in[0].dcd);
  // The third byte, 1F, reads as a length of 31 and so a frame of 37 bytes; these five are dropped
  // as cut short, without an answer.
  std::vector<BYTE> noise = {0x12, 0x34, 0x1F, 0x00, 0xFF};
  pc_->pc_send(noise);
  plat::clk::advance_us(50 * kMs);
  EXPECT_EQ(pc_->echoes(), noise);
  for (const auto& c : pc_->sent) EXPECT_EQ(c.fmt, k8O1_9600);
  EXPECT_TRUE(pc_->own_bytes().empty());
  // Echoed in the PC's format even when it is not the phone's.
  pc_->clear();
  pc_->set_format(simtest::k8N1_9600);
  pc_->pc_send({0x55});
  plat::clk::advance_us(50 * kMs);
  ASSERT_EQ(pc_->sent.size(), 1u);
  EXPECT_EQ(pc_->sent[0].fmt, simtest::k8N1_9600);
}

TEST_F(PhoneBusTest, ShortRegistration) {
  sim::PhoneBusConfig c;
  c.extended = false;
  make(c);
  auto got = exchange(unhex("00 F8 05 E9 00 02 1D 00 1D 00 16"));
  // The first 1D is the unit given and the second the unit asked for. They agree because
  // given_unit is left at -1.
  EXPECT_EQ(hex(got), "F8 00 7E 1D 00 1D 00 86");
  EXPECT_TRUE(bus_->registered());
  // It is not acknowledged: nothing more comes.
  EXPECT_TRUE(exchange({}, 1000 * kMs).empty());
}

TEST_F(PhoneBusTest, ShortRegistrationGivesAnotherUnit) {
  sim::PhoneBusConfig c;
  c.extended = false;
  c.given_unit = 5;
  make(c);
  EXPECT_EQ(hex(exchange(unhex("00 F8 05 E9 00 02 1D 00 1D 00 16"))),
            hex(with_xor({0xF8, 0x00, 0x7E, 0x05, 0x00, 0x1D, 0x00})));
}

TEST_F(PhoneBusTest, ExtendedRegistration) {
  // The request, its last echo, the quiet time and the nine announcement bytes take about 26 ms,
  // so 40 ms shows the announcement once.
  EXPECT_EQ(hex(exchange(unhex("00 F8 05 E9 00 02 1D 00 1D 00 16"), 40 * kMs)), "1F F8 00 D8 00 01 55 00 6B");
  // The PC acknowledges the announcement and answers it; the phone completes.
  EXPECT_TRUE(exchange(with_xor({0x1F, 0x00, 0xF8, 0x7F, 0x00})).empty());
  EXPECT_FALSE(bus_->registered());
  // The ACK closed the announcement but did not register the phone; that takes the PC's 04 answer.
  // The completion has sequence number 1 because the announcement used 0.
  EXPECT_EQ(hex(exchange(PhoneBus::ext_frame(0x00, 0x1D, 0xD0, {0x04}, 1))),
            hex(PhoneBus::ext_frame(0x1D, 0x00, 0xD0, {0x05}, 1)));
  EXPECT_TRUE(bus_->registered());
  EXPECT_EQ(bus_->stats().resends, 0);
  EXPECT_TRUE(bus_->violations().empty());
}

TEST_F(PhoneBusTest, UnacknowledgedAnnouncementIsSentSixTimes) {
  // One sending and five resends, with 275 ms of waiting after each, take about 1.7 s and fit in
  // the 2 s. All six carry number 00, since a resend repeats the same bytes; the announcement
  // after the later request has 01.
  exchange(unhex("00 F8 05 E9 00 02 1D 00 1D 00 16"), 2000 * kMs);
  std::string one = "1F F8 00 D8 00 01 55 00 6B";
  std::string all = one;
  for (int i = 0; i < 5; ++i) all += " " + one;
  EXPECT_EQ(hex(pc_->own_bytes()), all);
  EXPECT_EQ(bus_->stats().given_up, 1);
  // A later request announces again.
  EXPECT_EQ(hex(exchange(unhex("00 F8 05 E9 00 02 1D 00 1D 01 17"), 40 * kMs)), "1F F8 00 D8 00 01 55 01 6A");
}

TEST_F(PhoneBusTest, ShortVersionRequest) {
  auto got = exchange(unhex("00 E9 03 E5 00 03 00 00 0C"));
  auto reply = PhoneBus::short_frame(0xE9, 0x00, static_cast<BYTE>(version_data().size()), 0xE6, version_data(), 0);
  EXPECT_EQ(hex(got), "E9 00 7F 00 96 " + hex(reply));
  // The PC's ACK ends it; without it the reply comes again.
  EXPECT_TRUE(exchange(with_xor({0x00, 0xE9, 0x7F, 0x00}), 500 * kMs).empty());
  EXPECT_EQ(bus_->stats().acks_received, 1);
  EXPECT_EQ(bus_->stats().resends, 0);
}

TEST_F(PhoneBusTest, ExtendedVersionRequest) {
  auto req = PhoneBus::ext_frame(0x00, 0x1D, 0xD1, {0x00, 0x01, 0x00, 0x03, 0x00}, 7);
  auto got = exchange(req);
  std::vector<BYTE> body = {0x00, 0x01};
  for (BYTE b : version_data()) body.push_back(b);
  // The ACK repeats the request's sequence number, 7, while the reply takes the phone's own
  // counter, which starts at 0.
  auto reply = PhoneBus::ext_frame(0x1D, 0x00, 0xD2, body, 0);
  EXPECT_EQ(hex(got), hex(with_xor({0x1F, 0x1D, 0x00, 0x7F, 0x07})) + " " + hex(reply));
  EXPECT_LE(reply.size(), 129u);  // what the PC accepts
  ASSERT_EQ(bus_->stats().to_phone.size(), 1u);
  EXPECT_EQ(bus_->stats().to_phone[0].type, 0xD1);
  // The first two body bytes become extra_1 and extra_2, and the rest is the data.
  EXPECT_EQ(bus_->stats().to_phone[0].extra_2, 1);
  EXPECT_EQ(bus_->stats().to_phone[0].data, (std::vector<BYTE>{0, 3, 0}));
}

TEST_F(PhoneBusTest, RepliesWaitForAQuietLine) {
  auto req = unhex("00 E9 03 E5 00 03 00 00 0C");
  pc_->pc_send(req);
  // Nine characters arrive and the echo of the last takes one more character time, so the line
  // falls quiet after ten, about 11.5 ms.
  plat::clk::Micros echo_end = req.size() * sim::char_us(k8O1_9600) + sim::char_us(k8O1_9600);
  plat::clk::advance_us(40 * kMs);
  plat::clk::Micros first_own = 0;
  for (const auto& c : pc_->sent)
    if (!c.during_delivery) {
      first_own = c.at;
      break;
    }
  EXPECT_GE(first_own, echo_end + 2 * kMs);
  EXPECT_LT(first_own, echo_end + 4 * kMs);
}

TEST_F(PhoneBusTest, GivesWayWhenThePcStartsSending) {
  auto req = unhex("00 E9 03 E5 00 03 00 00 0C");
  pc_->pc_send(req);
  plat::clk::advance_us(40 * kMs);  // ACK out; the reply is under way now
  pc_->clear();
  // Two bytes make no complete frame, so the reply can start over once the quiet timer has dropped
  // them and the line has been quiet long enough.
  pc_->pc_send({0x12, 0x34});  // the PC talks over it
  plat::clk::advance_us(400 * kMs);
  EXPECT_EQ(bus_->stats().collisions, 1);
  // The whole reply went out again after the noise.
  auto reply = PhoneBus::short_frame(0xE9, 0x00, static_cast<BYTE>(version_data().size()), 0xE6, version_data(), 0);
  std::string own = hex(pc_->own_bytes());
  // Searched for rather than compared whole: bytes sent before the collision may come first, and a
  // resend may follow as no ACK is given.
  EXPECT_NE(own.find(hex(reply)), std::string::npos);
}

TEST_F(PhoneBusTest, DuplicateIsAcknowledgedButNotAnsweredAgain) {
  auto req = unhex("00 E9 03 E5 00 03 00 00 0C");
  exchange(req);
  // Without this ACK the phone would resend its first reply, which could then show up in the
  // exchange below.
  exchange(with_xor({0x00, 0xE9, 0x7F, 0x00}));
  EXPECT_EQ(hex(exchange(req)), "E9 00 7F 00 96");
  EXPECT_EQ(bus_->stats().duplicates, 1);
  // The next request (new sequence number) is answered.
  EXPECT_GT(exchange(unhex("00 E9 03 E5 00 03 00 01 0D")).size(), 5u);
}

struct Ignored {
  const char* name;
  std::vector<BYTE> frame;
  bool bad;  // counted as a bad frame
};

class IgnoredFrames : public PhoneBusTest, public ::testing::WithParamInterface<Ignored> {};

TEST_P(IgnoredFrames, GetNoAnswer) {
  EXPECT_TRUE(exchange(GetParam().frame, 300 * kMs).empty()) << GetParam().name;
  EXPECT_EQ(bus_->stats().bad_frames, GetParam().bad ? 1 : 0);
  EXPECT_TRUE(bus_->stats().to_phone.empty());
}

// The phone is unit 0, and short address 18 is unit 3. The stray ACK finds no frame waiting.
// Neither frames for another unit nor the ACK count as bad, unlike the wrong checksum (0D for 0C)
// and the frame that stops after six of its nine bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, IgnoredFrames,
    ::testing::Values(Ignored{"checksum", unhex("00 E9 03 E5 00 03 00 00 0D"), true},
                      Ignored{"cut short", unhex("00 E9 03 E5 00 03"), true},
                      Ignored{"for unit 3", unhex("18 E9 03 E5 00 03 00 00 14"), false},
                      Ignored{"extended for unit 3", PhoneBus::ext_frame(0x03, 0x1D, 0xD1, {0, 1, 0, 3, 0}, 0), false},
                      Ignored{"stray ACK", with_xor({0x00, 0xE9, 0x7F, 0x05}), false}),
    [](const auto& info) {
      // GoogleTest accepts just letters, digits and underscores in parameter names.
      std::string n = info.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// A short frame's length byte holds at most 125 data bytes: a longer reply
// is one the bus cannot carry, and the phone leaves it out.
TEST_F(PhoneBusTest, ShortRepliesOfAtMost125DataBytesAreSent) {
  const struct {
    std::size_t data;  // the reply's data bytes: 00 03, the text, its 0
    bool sent;
  } rows[] = {{125, true}, {126, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.data);
    pc_.reset();
    bus_ = std::make_unique<PhoneBus>(sim::PhoneBusConfig{},
                                      std::make_unique<sim::VersionPhone>(std::string(row.data - 3, 'v')));
    pc_ = std::make_unique<FakeEndpoint>(k8O1_9600);
    pc_->plug(bus_.get());
    // The longer reply that is sent has 131 bytes and takes about 150 ms, so 400 ms covers it and
    // ends before the 275 ms ACK wait can bring a resend.
    const auto got = exchange(unhex("00 E9 03 E5 00 03 00 00 0C"), 400 * kMs);
    std::vector<BYTE> data = {0x00, 0x03};
    data.insert(data.end(), row.data - 3, 'v');
    data.push_back(0);
    const std::string reply =
        hex(PhoneBus::short_frame(0xE9, 0x00, static_cast<BYTE>(data.size()), 0xE6, data, 0));
    EXPECT_EQ(hex(got), row.sent ? "E9 00 7F 00 96 " + reply : "E9 00 7F 00 96");
  }
}

// A frame of up to 1100 bytes is read whole; a longer one is a bad frame.
TEST_F(PhoneBusTest, FramesOfAtMost1100BytesAreRead) {
  const struct {
    std::size_t body;  // an extended frame's body: 8 bytes besides it
    // 1092 + 8 = 1100 bytes is the last size read; 1101 gives one bad frame for the whole run of
    // bytes, not one per leftover piece.
    int to_phone, bad_frames;
  } rows[] = {{1092, 1, 0}, {1093, 0, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.body);
    make({});
    std::vector<BYTE> body = {0x00, 0x01};
    body.resize(row.body, 0x5A);
    exchange(PhoneBus::ext_frame(0x00, 0x1D, 0x40, body, 3), 2000 * kMs);
    EXPECT_EQ(bus_->stats().bad_frames, row.bad_frames);
    ASSERT_EQ(bus_->stats().to_phone.size(), std::size_t(row.to_phone));
    if (row.to_phone) {
      EXPECT_EQ(bus_->stats().to_phone[0].data, std::vector<BYTE>(row.body - 2, 0x5A));
    }
  }
}

// Quiet of two characters' time inside a frame ends it: a frame whose
// bytes come closer together is answered.
TEST_F(PhoneBusTest, AFrameCutByQuietOfTwoCharactersIsDropped) {
  const plat::clk::Micros c = sim::char_us(k8O1_9600);
  const struct {
    plat::clk::Micros gap;  // from one byte's arrival to the next one's
    // The four bytes before the cut are one bad frame. The rest, 00 03 00 00 0C, has length byte
    // 00 and so promises six bytes; with five it is cut short too.
    int to_phone, bad_frames;
  } rows[] = {{2 * c - 1, 1, 0}, {2 * c, 0, 2}};  // cut: its start, then the rest
  const auto f = unhex("00 E9 03 E5 00 03 00 00 0C");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.gap);
    make({});
    pc_->pc_send({f.begin(), f.begin() + 4});
    // The fourth byte arrives at 4c and a byte takes c to arrive, so sending at 4c + gap - c makes
    // the fifth arrive exactly gap later.
    plat::clk::advance_us(4 * c + row.gap - c);
    pc_->pc_send({f.begin() + 4, f.end()});
    plat::clk::advance_us(300 * kMs);
    EXPECT_EQ(bus_->stats().to_phone.size(), std::size_t(row.to_phone));
    EXPECT_EQ(bus_->stats().bad_frames, row.bad_frames);
  }
}

TEST_F(PhoneBusTest, WrongFormatIsGarbage) {
  pc_->set_format(simtest::k8N1_9600);
  EXPECT_TRUE(exchange(unhex("00 E9 03 E5 00 03 00 00 0C"), 300 * kMs).empty());
  // Garbled characters mark the frame they belong to, so nine of them count as one bad frame.
  EXPECT_EQ(bus_->stats().bad_frames, 1);
}

TEST_F(PhoneBusTest, BroadcastIsTakenWithoutAck) {
  auto got = exchange(unhex("FF E9 03 E5 00 03 00 00 F3"), 100 * kMs);
  // Either silence or a reply from the phone model passes; what must not come first is an ACK,
  // recognised by 7F as the third byte.
  EXPECT_EQ(got.size() > 0 && got[2] == 0x7F, false);
  EXPECT_EQ(bus_->stats().to_phone.size(), 1u);
  EXPECT_EQ(bus_->stats().acks_sent, 0);
}

TEST_F(PhoneBusTest, LengthBitSevenSendsTheAckToDestinationZero) {
  // Length byte 83 still means three data bytes. Bit 7 just redirects the ACK from E9 to 00, and
  // the comparison stops after those five bytes because a reply may follow.
  auto got = exchange(with_xor({0x00, 0xE9, 0x83, 0xE5, 0x00, 0x03, 0x00, 0x00}));
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(hex({got.begin(), got.begin() + 5}), hex(with_xor({0x00, 0x00, 0x7F, 0x00})));
}

TEST_F(PhoneBusTest, BitRateChange) {
  auto got = exchange(unhex("00 E9 01 EC 84 00 80"), 40 * kMs);
  // In 84 the upper bit marks a valid request and the low four bits, 4, pick 19200. The answer
  // carries the 04 alone.
  EXPECT_EQ(hex(got), "E9 00 7F 00 96 " + hex(PhoneBus::short_frame(0xE9, 0x00, 1, 0xEC, {0x04}, 0)));
  EXPECT_EQ(bus_->format().bit_rate, 9600u);  // until the PC has the answer
  exchange(with_xor({0x00, 0xE9, 0x7F, 0x00}));
  EXPECT_EQ(bus_->format().bit_rate, 19200u);
}

TEST(PhoneBusArgs, Parsed) {
  struct Row {
    const char* args;
    bool ok;
  };
  // The rows sit on both sides of the limits: units 0 to 31, give from -1 to 31. An unknown key
  // such as speed fails as a whole, not just a bad value.
  for (const Row& row : {Row{"", true}, Row{"format=short,give=5", true}, Row{"format=long", false},
                         Row{"unit=32", false}, Row{"give=-2", false}, Row{"type=RTB-5", true},
                         Row{"speed=1", false}, Row{"unit=31", true}, Row{"unit=0", true},
                         Row{"unit=-1", false}, Row{"give=31", true}, Row{"give=32", false},
                         Row{"give=-1", true}}) {
    std::string error;
    EXPECT_EQ(sim::make_phonebus(row.args, &error) != nullptr, row.ok) << row.args << " " << error;
  }
  // A null error pointer is accepted, as make_phonebus() tests it before writing a message.
  auto bus = sim::make_phonebus("format=short,unit=2,give=5", nullptr);
  ASSERT_NE(bus, nullptr);
  EXPECT_FALSE(bus->config().extended);
  EXPECT_EQ(bus->config().unit, 2);
  EXPECT_EQ(bus->config().given_unit, 5);
}

}  // namespace
