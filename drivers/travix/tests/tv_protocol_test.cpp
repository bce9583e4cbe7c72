// The bus-box frame protocol against a scripted box.
#include "tv_bench.h"

namespace travix::test {
namespace {

const Bytes kConnectBody{0x01, 0x01, 0x01, 0x00, 0x02, 0x10, 0x00, 0x05, 0x00,
                         0x01, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kConnectWire{0x55, 0x55, 0x04, 0x18, 0x10, 0x45, 0x00, 0x12, 0x01, 0x01, 0x01,
                         0x00, 0x02, 0x10, 0x00, 0x05, 0x00, 0x01, 0,    0,    0,    0,
                         0,    0,    0,    0,    0x01, 0x00, 0x4D, 0x55, 0x55};
const Bytes kRegistrationWire{0x55, 0x55, 0x04, 0x18, 0x10, 0x45, 0x00, 0x05, 0x01,
                              0x01, 0x05, 0x03, 0xE8, 0x01, 0x01, 0xA2, 0x55, 0x55};
const Bytes kConnectReplyWire{0x99, 0x99, 0x04, 0x10, 0x18, 0x45, 0x00, 0x03,
                              0x01, 0x01, 0x81, 0x01, 0x80, 0x4A, 0x99, 0x99};

class TvProtocol : public TvBench {
 protected:
  void SetUp() override {
    TvBench::SetUp();
    ASSERT_EQ(init(1), TV_OK);
  }
  WORD receive(Bytes& out) {
    out.assign(kTvReceiveRoom, 0);
    const WORD n = tv_msg_receive(out.data());
    out.resize(n ? n + 3 : 0);
    return n;
  }
};

TEST_F(TvProtocol, ConnectAndRegistrationFramesAreByteExact) {
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK);
  EXPECT_EQ(take_wire(), kConnectWire);
  box_sends(kAck);
  run_ms(30);
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, {0x01, 0x01, 0x05, 0x03, 0xE8})), TV_OK);
  EXPECT_EQ(take_wire(), kRegistrationWire);
}

TEST_F(TvProtocol, AckFreesTheSlotAndIdlesAfterTheResponseWindow) {
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK);
  EXPECT_EQ(tv_probe().state, 3);
  box_sends(kAck);
  EXPECT_EQ(tv_probe().queued, 0);
  EXPECT_EQ(tv_probe().state, 5);
  run_ms(30);
  EXPECT_EQ(tv_probe().state, 0);
  run_ms(2000);
  EXPECT_EQ(take_wire(), kConnectWire);  // never sent again
}

TEST_F(TvProtocol, WithoutAckTheFrameGoesOutFourTimesThenTheQueueIsDropped) {
  const Bytes f = caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody);
  ASSERT_EQ(send(f), TV_OK);
  ASSERT_EQ(send(caller_frame(0x1F, 0, 0x10, 0xD1, {0, 1})), TV_OK);
  std::vector<std::size_t> sizes;
  for (int t = 0; t < 300; ++t) {
    run_ms(10);
    sizes.push_back(wire().size());
  }
  EXPECT_EQ(wire().size(), 4 * kConnectWire.size());
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(std::equal(kConnectWire.begin(), kConnectWire.end(), wire().begin() + i * kConnectWire.size()));
  // 489 ms apart: the second copy appears on the 49th tick.
  EXPECT_EQ(sizes[47], kConnectWire.size());
  EXPECT_EQ(sizes[48], 2 * kConnectWire.size());
  EXPECT_EQ(tv_probe().queued, 0);
  EXPECT_EQ(tv_probe().state, 0);
}

TEST_F(TvProtocol, NakResendsAtTheNextTick) {
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK);
  take_wire();
  box_sends(kNak);
  EXPECT_TRUE(wire().empty());
  run_ms(10);
  EXPECT_EQ(take_wire(), kConnectWire);
  EXPECT_EQ(tv_probe().resends_left, 2);
  box_sends(kAck);
  EXPECT_EQ(tv_probe().queued, 0);
}

TEST_F(TvProtocol, UnacknowledgedReplyIsStoredAndNotAcked) {
  box_sends(kConnectReplyWire);
  EXPECT_TRUE(wire().empty());
  Bytes got;
  EXPECT_EQ(receive(got), 9);
  EXPECT_EQ(got, (Bytes{0x04, 0x10, 0x18, 0x45, 0x03, 0x00, 0x01, 0x01, 0x81, 0x01, 0x80, 0x4A}));
  EXPECT_EQ(receive(got), 0);
}

TEST_F(TvProtocol, AcknowledgedFrameIsAckedOnce) {
  box_sends(box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {0, 1, 0, 0x33}, 7));
  EXPECT_EQ(take_wire(), kAck);
  Bytes got;
  EXPECT_EQ(receive(got), 10);
  EXPECT_EQ(got[3], 0xD2);
  EXPECT_EQ(got[4], 4);
}

TEST_F(TvProtocol, DuplicateIsStoredOnceAckedTwiceAndNotifiedOnce) {
  tv_exit(1);
  ASSERT_EQ(init(1, 0, 0, 0, 0x1234), TV_OK);
  const Bytes f = box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 9);
  box_sends(f);
  run_ms(500);
  box_sends(f);
  EXPECT_EQ(take_wire(), (Bytes{0x99, 0x66, 0x99, 0x99, 0x99, 0x66, 0x99, 0x99}));
  EXPECT_EQ(tv_probe().stored, 1);
  ASSERT_EQ(fakepc::posts().size(), 1u);
  EXPECT_EQ(fakepc::posts()[0].msg, 0xC123u);
  EXPECT_EQ(fakepc::posts()[0].wp, 0u);
  box_sends(box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 10));
  ASSERT_EQ(fakepc::posts().size(), 2u);
  EXPECT_EQ(fakepc::posts()[1].wp, 1u);
}

TEST_F(TvProtocol, BadChecksumIsNakedOnceTheLineIsQuiet) {
  Bytes f = box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 3);
  f[f.size() - 3] ^= 0x40;
  box_sends(f);
  EXPECT_TRUE(wire().empty());
  run_ms(300);
  EXPECT_EQ(take_wire(), kNak);
  EXPECT_EQ(tv_probe().stored, 0);
  EXPECT_EQ(tv_probe().state, 0);
}

TEST_F(TvProtocol, LineErrorDropsTheFrameAndNaks) {
  const Bytes f = box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 3);
  box_sends(Bytes(f.begin(), f.begin() + 5));
  box_sends({f[5]}, 0x08);  // framing error
  box_sends(Bytes(f.begin() + 6, f.end()));
  run_ms(300);
  EXPECT_EQ(take_wire(), kNak);
  EXPECT_EQ(tv_probe().stored, 0);
}

struct SizeCase {
  WORD body;
  bool stored;
};
class TvFrameSize : public TvProtocol, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TvFrameSize, FramesAbove1011BytesAreDropped) {
  box_sends(box_frame(0x99, 0x1F, 0x10, 0x00, 0xD2, Bytes(GetParam().body, 0x5A), 0x81));
  run_ms(600);
  EXPECT_EQ(tv_probe().stored, GetParam().stored ? 1 : 0);
}

// 1002 body bytes make 1011 from frame id to checksum.
INSTANTIATE_TEST_SUITE_P(Sizes, TvFrameSize,
                         ::testing::Values(SizeCase{1002, true}, SizeCase{1003, false}));

TEST_F(TvProtocol, SyncSwitchMakesTheFrameUnacknowledged) {
  Bytes f = box_frame(0x99, 0x1F, 0x10, 0x00, 0xD2, {1, 2}, 0x90);
  f[0] = f[1] = 0x55;
  f.insert(f.begin() + 2, 0x99);
  box_sends(f);
  EXPECT_TRUE(wire().empty());
  EXPECT_EQ(tv_probe().stored, 1);
}

TEST_F(TvProtocol, QueuedFramesGoOutOneAfterTheOther) {
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK);
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, {0x01, 0x01, 0x05, 0x03, 0xE8})), TV_OK);
  EXPECT_EQ(take_wire(), kConnectWire);
  box_sends(kAck);
  run_ms(40);
  EXPECT_EQ(take_wire(), kRegistrationWire);
}

TEST_F(TvProtocol, ReceiveStoreKeepsTheNewest59) {
  for (int i = 0; i < 61; ++i) box_sends(box_frame(0x99, 0x1F, 0x10, 0x00, 0xD2, {BYTE(i)}, BYTE(0x80 + i)));
  EXPECT_EQ(tv_probe().stored, 59);
  Bytes got;
  ASSERT_EQ(receive(got), 7);
  EXPECT_EQ(got[6], 2);
}

}  // namespace
}  // namespace travix::test
