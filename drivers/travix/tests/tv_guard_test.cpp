// The bus-box driver's two safety nets: the guard that gives a frame in transit
// up when nothing else decides on it, and the transmit watchdog that writes the
// next byte when the transmitter-empty interrupt never comes.
#include "tv_bench.h"

#include <serial/uart_regs.h>

namespace travix::test {
namespace {

using namespace serial::uart;

struct CopiesCase {
  const char* name;
  BYTE code;
  WORD body;
};
class TvUnanswered : public TvBench, public ::testing::WithParamInterface<CopiesCase> {};

// Without an ACK a frame goes out four times, each copy in full however long
// it takes on the wire, and then the queue is dropped with the transmitter
// interrupt off again.
TEST_P(TvUnanswered, FrameGoesOutFourTimesInFullThenTheQueueIsDropped) {
  ASSERT_EQ(init(1, GetParam().code), TV_OK);
  const Bytes f = caller_frame(0x04, 0x18, 0x10, 0x45, Bytes(GetParam().body, 0x5A));
  const std::size_t copy = GetParam().body + 13u;  // syncs, header, body, trailer
  ASSERT_EQ(send(f), TV_OK);
  ASSERT_EQ(send(caller_frame(0x1F, 0, 0x10, 0xD1, {0, 1})), TV_OK);
  run_us(4 * (peer_->char_time(copy) + 600000) + 1000000);
  ASSERT_EQ(wire().size(), 4 * copy);
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_TRUE(std::equal(wire().begin(), wire().begin() + copy, wire().begin() + i * copy)) << i;
  EXPECT_EQ(tv_probe().queued, 0);
  EXPECT_EQ(tv_probe().in_transit, 0);
  EXPECT_EQ(tv_probe().state, 0);
  EXPECT_EQ(reg(IER), 0x09);
  run_ms(6000);
  EXPECT_EQ(wire().size(), 4 * copy);  // and nothing more
}

INSTANTIATE_TEST_SUITE_P(Cases, TvUnanswered,
                         ::testing::Values(CopiesCase{"short_9600", TV_9600, 18},
                                           CopiesCase{"longest_9600", TV_9600, 1027},
                                           CopiesCase{"longest_115200", TV_115200, 1027}),
                         [](const auto& i) { return std::string(i.param.name); });

// The box answers with a long frame of its own instead of the ACK. The ACK
// wait runs out while that frame comes in and decides nothing; the guard is
// what sends the frame again, 500 ticks after it was queued, not counting the
// ticks its copy spent on the wire.
TEST_F(TvBench, GuardResendsAFrameWhoseAckWaitRanOutWhileReceiving) {
  ASSERT_EQ(init(1), TV_OK);
  const Bytes f = caller_frame(0x04, 0x18, 0x10, 0x45, Bytes(40, 0x11));
  const std::size_t copy = f.size() + 7;
  std::vector<plat::clk::Micros> starts;
  int resends_left = -1;  // when the second copy starts
  peer_->on_byte = [&](BYTE) {
    if (wire().size() % copy == 1) starts.push_back(plat::clk::peek_us());
    if (wire().size() == copy + 1) resends_left = tv_probe().resends_left;
    if (wire().size() == copy)  // the first copy is out: a long frame instead of the ACK
      plat::clk::schedule_in(5000, [this] { peer_->send(box_frame(0x99, 0x1F, 0x10, 0x00, 0xD2, Bytes(600, 0x22), 0x81)); });
  };
  const plat::clk::Micros queued = plat::clk::peek_us();
  ASSERT_EQ(send(f), TV_OK);
  run_ms(4000);
  EXPECT_EQ(tv_probe().stored, 1);
  EXPECT_EQ(starts.size(), 1u);  // the ACK wait ran out and sent nothing
  run_ms(1300);
  ASSERT_EQ(starts.size(), 2u);
  const plat::clk::Micros sending = peer_->char_time(copy);
  EXPECT_GE(starts[1] - queued, 5000000u + sending - 20000u);
  EXPECT_LE(starts[1] - queued, 5000000u + sending + 20000u);
  EXPECT_EQ(resends_left, 2);
}

// With the port's interrupt masked at the controller the transmitter-empty
// interrupt never comes: the watchdog writes each next byte after three quiet
// ticks, so the frame still goes out whole, slowly, and ends as usual.
TEST_F(TvBench, WatchdogWritesTheNextByteWhenTheTransmitterInterruptNeverComes) {
  ASSERT_EQ(init(1), TV_OK);
  outp(0x21, BYTE(inp(0x21) | 0x10));
  const Bytes f = caller_frame(0x04, 0x18, 0x10, 0x45, {0x01, 0x02, 0x03, 0x04});
  const std::size_t copy = f.size() + 7;
  std::vector<plat::clk::Micros> at;
  peer_->on_byte = [&](BYTE) { at.push_back(plat::clk::peek_us()); };
  ASSERT_EQ(send(f, 0), TV_OK);
  run_ms(100);
  EXPECT_LT(wire().size(), 6u);  // not at the line's pace
  run_ms(1000);
  ASSERT_EQ(wire().size(), copy);
  EXPECT_EQ(wire(), simtest::box_frame(0x99, 0x80, Bytes{0x04, 0x18, 0x10, 0x45, 0x00, 0x04, 0x01, 0x02, 0x03, 0x04}));
  for (std::size_t i = 1; i < at.size(); ++i) {
    if (wire()[i] == wire()[i - 1]) continue;  // a repeated byte goes into the FIFO with the one before
    EXPECT_GE(at[i] - at[i - 1], 25000u) << i;
    EXPECT_LE(at[i] - at[i - 1], 45000u) << i;
  }
  EXPECT_EQ(tv_probe().state, 0);
  EXPECT_EQ(tv_probe().queued, 0);
  EXPECT_EQ(reg(IER), 0x09);
}

}  // namespace
}  // namespace travix::test
