/*
 * Checks the functions that build, stage and recognise bus frames, on plain byte arrays with no
 * UART, clock or driver state. The builders return frames without a checksum, so with_xor closes
 * them before they are compared. Acknowledgements and completeness are driven by tables that hold
 * short and extended frames side by side, with a flag choosing the format. The last tests turn a
 * caller's frame into its wire layout, up to the longest body allowed.
 */
#include "hb_wire.h"

#include <gtest/gtest.h>

namespace zbus {
namespace {

using Bytes = std::vector<BYTE>;

// The appended byte makes the XOR over the whole frame zero. For 0x01, 0xE8, 0x7F, 0x07 it is
// 0x91.
Bytes with_xor(Bytes f) {
  f.push_back(xor_of(f.data(), int(f.size())));
  return f;
}

// The expected checksums are written out here, so this also tests xor_of. The acknowledgement
// table passes both sides through with_xor and would not notice an error in it.
TEST(HbWire, GoldenFrames) {
  EXPECT_EQ(with_xor(short_registration_request(29, 0)),
            (Bytes{0x00, 0xF8, 0x05, 0xE9, 0x00, 0x02, 0x1D, 0x00, 0x1D, 0x00, 0x16}));
  // 0x1F ^ 0x1D ^ 0xD0 ^ 0x01 ^ 0x04 = 0xD7.
  EXPECT_EQ(with_xor(extended_registration_answer(29, 0)),
            (Bytes{0x1F, 0x00, 0x1D, 0xD0, 0x00, 0x01, 0x04, 0x00, 0xD7}));
}

struct AckCase {
  const char* name;
  Bytes frame;
  bool ext;
  Bytes ack;
};

class HbAck : public ::testing::TestWithParam<AckCase> {};

TEST_P(HbAck, Built) {
  const AckCase& c = GetParam();
  // The frame goes in with its checksum. The acknowledgement swaps the two addresses and repeats
  // the byte before the checksum, 0x07 in the short cases.
  EXPECT_EQ(with_xor(ack_for(c.frame.data(), int(c.frame.size()), c.ext)), c.ack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HbAck,
    ::testing::Values(
        // A short frame for unit 29 sub-address 0 from unit 0.
        AckCase{"short", with_xor({0xE8, 0x01, 0x01, 0xE6, 0x41, 0x07}), false, with_xor({0x01, 0xE8, 0x7F, 0x07})},
        // Bit 7 in the length byte: the acknowledgement goes to destination 0.
        AckCase{"to_zero", with_xor({0xE9, 0x01, 0x81, 0xE6, 0x41, 0x07}), false, with_xor({0x00, 0xE9, 0x7F, 0x07})},
        AckCase{"extended_announcement", with_xor({0x1F, 0xF8, 0x00, 0xD8, 0x00, 0x01, 0x55, 0x00}), true,
                with_xor({0x1F, 0x00, 0xF8, 0x7F, 0x00})}),
    [](const auto& i) { return std::string(i.param.name); });

struct CompleteCase {
  const char* name;
  Bytes frame;
  bool ext;
  bool complete;
};

class HbComplete : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(HbComplete, ByCount) {
  const CompleteCase& c = GetParam();
  EXPECT_EQ(frame_complete(c.frame.data(), int(c.frame.size()), c.ext), c.complete);
}

// A short data frame is four header bytes, the counted data, a closing number and the checksum:
// count 3 gives 9 bytes, so 8 are too few even with a valid XOR. Bit 7 is not part of the count:
// 0x82 means 2, 8 bytes in all. The lengths 0x7F and 0x7E mark fixed frames of 5 and 8 bytes.
// ext_bad_xor has the right length and fails on its checksum alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, HbComplete,
    ::testing::Values(
        CompleteCase{"short_ack", with_xor({0xE9, 0x00, 0x7F, 0x00}), false, true},
        CompleteCase{"short_data", with_xor({0x00, 0xE9, 0x03, 0xE5, 0x00, 0x03, 0x00, 0x00}), false, true},
        CompleteCase{"short_data_early", with_xor({0x00, 0xE9, 0x03, 0xE5, 0x00, 0x03, 0x00}), false, false},
        CompleteCase{"bit7_length", with_xor({0x00, 0xE9, 0x82, 0xE5, 0x01, 0x02, 0x00}), false, true},
        CompleteCase{"registration_answer", with_xor({0xF8, 0x00, 0x7E, 0x1D, 0x00, 0x1D, 0x00}), false, true},
        CompleteCase{"broadcast_poll", with_xor({0xFF, 0x00, 0x00, 0xE8, 0x00}), false, true},
        CompleteCase{"ext_ack", with_xor({0x1F, 0x00, 0xF8, 0x7F, 0x00}), true, true},
        CompleteCase{"ext_frame", with_xor({0x1F, 0x1D, 0x00, 0xD0, 0x00, 0x01, 0x05, 0x03}), true, true},
        CompleteCase{"ext_bad_xor", Bytes{0x1F, 0x1D, 0x00, 0xD0, 0x00, 0x01, 0x05, 0x03, 0x00}, true, false},
        // Each rule in its own format: an extended-looking count means nothing to a short frame.
        CompleteCase{"short_not_by_ext_rule", with_xor({0x00, 0x1D, 0x00, 0xD0, 0x00, 0x01, 0x05}), false, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(HbWire, StagingPutsTheUnitIntoTheSource) {
  const BYTE f[] = {0x01, 0x02, 0xE5, 0xAA, 0xBB};
  // The destination is put in front, and the source becomes 29 * 8 + 1 = 0xE9.
  EXPECT_EQ(stage_short(f, 0x00, 29), (Bytes{0x00, 0xE9, 0x02, 0xE5, 0xAA, 0xBB}));
  const BYTE e[] = {0x1F, 0x00, 0x10, 0xD1, 0x02, 0x00, 0x00, 0x01};
  // The extended frame keeps its size: byte 2 becomes the unit, and the length turns from low byte
  // first to high byte first.
  EXPECT_EQ(stage_extended(e, 29), (Bytes{0x1F, 0x00, 0x1D, 0xD1, 0x00, 0x02, 0x00, 0x01}));
}

// The longest extended body a transmit buffer holds is 1021 bytes (KTX's two
// extra bytes and 1019 data bytes): staged whole, its length high byte first;
// one more is refused.
TEST(HbWire, LongestExtendedBody) {
  struct Row {
    int body;
    bool staged;
  };
  for (const Row& row : {Row{1021, true}, Row{1022, false}}) {
    SCOPED_TRACE(row.body);
    Bytes f(6 + std::size_t(row.body), 0);
    f[0] = 0x1F;
    f[3] = 0xD1;
    // 1021 is 0x3FD: the caller writes 0xFD, 0x03 and the staged frame must hold 0x03, 0xFD.
    f[4] = LOBYTE(row.body);
    f[5] = HIBYTE(row.body);
    // Neighbouring bytes differ, so a shifted or cut body would show in the comparison.
    for (int i = 0; i < row.body; ++i) f[6 + std::size_t(i)] = BYTE(i * 7 + 1);
    const Frame got = stage_extended(f.data(), 29);
    if (!row.staged) {
      // Refusal is an empty frame, not a shortened one.
      EXPECT_TRUE(got.empty());
      continue;
    }
    Bytes want = f;
    want[2] = 29;
    want[4] = HIBYTE(row.body);
    want[5] = LOBYTE(row.body);
    EXPECT_EQ(Bytes(got.begin(), got.end()), want);
  }
}

}  // namespace
}  // namespace zbus
