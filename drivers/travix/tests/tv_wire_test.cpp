/*
 * Checks the driver's building blocks without any hardware: the receive ring, the message id
 * counters and the staging of a caller's frame for the wire.
 */
#include "tv_wire.h"

#include <gtest/gtest.h>

namespace travix {
namespace {

TEST(TvRing, OverflowDropsTheNewByteAndMarksTheNewestAsOverrun) {
  RxRing r;
  for (std::size_t i = 0; i < RxRing::kSize; ++i) ASSERT_TRUE(r.push(WORD(i & 0xFF)));
  EXPECT_TRUE(r.full());
  EXPECT_FALSE(r.push(0x00AB));
  // The loop stops one short, because the last entry also carries the overrun mark.
  for (std::size_t i = 0; i + 1 < RxRing::kSize; ++i) ASSERT_EQ(r.pop(), WORD(i & 0xFF)) << i;
  EXPECT_EQ(r.pop(), WORD(((RxRing::kSize - 1) & 0xFF) | RxRing::kOverrun));
  EXPECT_TRUE(r.empty());
}

TEST(TvRing, WrapsAndFlushes) {
  RxRing r;
  // Three rounds of kSize single pushes and pops take both positions past the end of the ring.
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < RxRing::kSize; ++i) {
      r.push(WORD(i));
      ASSERT_EQ(r.pop(), WORD(i));
    }
  EXPECT_TRUE(r.empty());
  r.push(1);
  r.push(2);
  r.flush();
  EXPECT_TRUE(r.empty());
}

// The two kinds of id count apart: 0 to 127, then 0 again, and 128 to 255, then 128.
TEST(TvIds, AcknowledgedAndUnacknowledgedRangesWrapApart) {
  MessageIds ids;
  for (int i = 0; i < 128; ++i) ASSERT_EQ(ids.next(true), i);
  EXPECT_EQ(ids.next(true), 0);
  for (int i = 128; i < 256; ++i) ASSERT_EQ(ids.next(false), i);
  EXPECT_EQ(ids.next(false), 128);
}

TEST(TvStage, SwapsTheLengthAndRefusesLongBodies) {
  std::vector<BYTE> f(6 + 1028, 0);
  f[4] = 0x04;  // 1028, low byte first
  f[5] = 0x04;
  EXPECT_TRUE(stage_frame(f.data(), true).empty());
  f[4] = 0x03;  // 1027
  const auto s = stage_frame(f.data(), false);
  // Two syncs and the 6 header bytes precede the body.
  ASSERT_EQ(s.size(), 2u + 6 + 1027);
  EXPECT_EQ(s[0], kSyncNoAck);
  EXPECT_EQ(s[6], 0x04);  // high byte first on the wire
  EXPECT_EQ(s[7], 0x03);
}

}  // namespace
}  // namespace travix
