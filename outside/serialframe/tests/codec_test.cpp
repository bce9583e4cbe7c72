// The framing of the outside fast-bus and link drivers.
#include <serialframe/codec.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<BYTE>;

struct Seen {
  std::vector<std::pair<BYTE, Bytes>> frames;
  Bytes raw;
};

// The parser lives for this one line, so a frame still unfinished at its end is never reported.
Seen parse(const Bytes& line) {
  Seen s;
  serialframe::Parser p([&](BYTE kind, Bytes payload) { s.frames.emplace_back(kind, payload); },
                        [&](BYTE b) { s.raw.push_back(b); });
  for (BYTE b : line) p.feed(b);
  return s;
}

TEST(SerialFrame, EncodesStartKindLengthPayloadAndXor) {
  // The payload holds a 0x7E on purpose: it is not escaped, as the length alone decides where the
  // payload ends.
  const Bytes payload{0x1E, 0x7E, 0x00};
  EXPECT_EQ(serialframe::encode('D', payload.data(), payload.size()),
            (Bytes{0x7E, 'D', 0x00, 0x03, 0x1E, 0x7E, 0x00, BYTE('D' ^ 0x03 ^ 0x1E ^ 0x7E)}));
  // With length 0 the null payload is never read, and the check byte is 'R' ^ 0 ^ 0, the kind
  // itself.
  EXPECT_EQ(serialframe::encode('R', nullptr, 0), (Bytes{0x7E, 'R', 0, 0, 'R'}));
}

TEST(SerialFrame, ParserCases) {
  const Bytes good = serialframe::encode('D', Bytes{1, 0x7E, 3}.data(), 3);
  Bytes bad = good;
  // Only the check byte is spoilt. The length still holds, so the parser consumes exactly this
  // frame and meets the next start byte while idle.
  bad.back() ^= 1;
  Bytes oversized{0x7E, 'D', 0x20, 0x01};  // 8193 bytes announced
  struct Row {
    const char* name;
    Bytes line;
    size_t frames;
    std::string raw;
  } rows[] = {
      {"one", good, 1, ""},
      {"raw before", [&] { Bytes l{'U', 'U'}; l.insert(l.end(), good.begin(), good.end()); return l; }(), 1, "UU"},
      {"bad checksum dropped, next one taken",
       [&] { Bytes l = bad; l.insert(l.end(), good.begin(), good.end()); return l; }(), 1, ""},
      {"oversized announcement dropped",
       [&] { Bytes l = oversized; l.insert(l.end(), good.begin(), good.end()); return l; }(), 1, ""},
      {"two back to back",
       [&] { Bytes l = good; l.insert(l.end(), good.begin(), good.end()); return l; }(), 2, ""},
      {"cut short", Bytes(good.begin(), good.end() - 1), 0, ""},
  };
  for (auto& row : rows) {
    Seen s = parse(row.line);
    EXPECT_EQ(s.frames.size(), row.frames) << row.name;
    EXPECT_EQ(std::string(s.raw.begin(), s.raw.end()), row.raw) << row.name;
    // Every good frame in the rows carries this same payload; for the row without frames the loop
    // does not run.
    for (auto& f : s.frames) EXPECT_EQ(f.second, (Bytes{1, 0x7E, 3})) << row.name;
  }
}

}  // namespace
