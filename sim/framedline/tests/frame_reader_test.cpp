// The peer's reading and writing of the outside drivers' framing, against
// line bytes written out by hand.
#include "framed_peer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace sim::frame {
namespace {

using Bytes = std::vector<BYTE>;

// 'D', a 3-byte payload with a start byte in it: 'D' ^ 0 ^ 3 ^ 1 ^ 0x7E ^ 3 = 0x3B.
const Bytes kGood{0x7E, 'D', 0x00, 0x03, 0x01, 0x7E, 0x03, 0x3B};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// 300 payload bytes of 0x55: the length's high byte is 1, and the payload's
// XOR is 0, so the check byte is 'D' ^ 0x01 ^ 0x2C.
Bytes long_frame() {
  Bytes f{0x7E, 'D', 0x01, 0x2C};
  f.insert(f.end(), 300, 0x55);
  f.push_back(BYTE('D' ^ 0x01 ^ 0x2C));
  return f;
}

TEST(FrameBuild, IsStartKindLengthHighFirstPayloadAndCheck) {
  EXPECT_EQ(build('D', {0x01, 0x7E, 0x03}), kGood);
  EXPECT_EQ(build('R', {}), (Bytes{0x7E, 'R', 0x00, 0x00, 'R'}));
  EXPECT_EQ(build('D', Bytes(300, 0x55)), long_frame());
}

TEST(FrameReader, Cases) {
  Bytes bad_check = kGood;
  bad_check.back() ^= 0x01;
  Bytes swapped_length = long_frame();
  std::swap(swapped_length[2], swapped_length[3]);  // announces 0x2C01 bytes: too many
  // The longest payload, 8192 bytes (0x2000), and one byte more: the longer
  // announcement is dropped at its header, its bytes then read as raw.
  const Bytes longest = build('D', Bytes(8192, 0x55));
  const Bytes longer = build('D', Bytes(8193, 0x55));
  struct Row {
    const char* name;
    Bytes line;
    std::vector<std::size_t> sizes;  // of the frames taken
    std::string raw;
  } rows[] = {
      {"the longest payload", longest, {8192}, ""},
      {"one byte longer dropped", cat({longer, kGood}), {3}, std::string(longer.begin() + 4, longer.end())},
      {"one", kGood, {3}, ""},
      {"raw around it", cat({{'U', 'U'}, kGood, {'x'}}), {3}, "UUx"},
      {"empty payload", {0x7E, 'r', 0x00, 0x00, 'r'}, {0}, ""},
      {"length high byte first", long_frame(), {300}, ""},
      {"wrong check dropped, the next taken", cat({bad_check, kGood}), {3}, ""},
      {"too long an announcement dropped", cat({swapped_length, kGood}), {3}, std::string(300, 'U') + "i"},
      {"back to back", cat({kGood, kGood}), {3, 3}, ""},
      {"cut short", Bytes(kGood.begin(), kGood.end() - 1), {}, ""},
  };
  for (const Row& row : rows) {
    std::vector<std::pair<BYTE, Bytes>> frames;
    std::string raw;
    Reader r([&](BYTE kind, const Bytes& p) { frames.emplace_back(kind, p); }, [&](BYTE b) { raw.push_back(char(b)); });
    for (BYTE b : row.line) r.add(b);
    ASSERT_EQ(frames.size(), row.sizes.size()) << row.name;
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].second.size(), row.sizes[i]) << row.name;
    EXPECT_EQ(raw, row.raw) << row.name;
  }
  Reader r([](BYTE kind, const Bytes& p) {
    EXPECT_EQ(kind, 'D');
    EXPECT_EQ(p, (Bytes{0x01, 0x7E, 0x03}));
  }, nullptr);
  for (BYTE b : kGood) r.add(b);
}

}  // namespace
}  // namespace sim::frame
