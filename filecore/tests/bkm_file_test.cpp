// The Brisk Messages file.
#include "files/bkm_file.h"

#include <gtest/gtest.h>

namespace {

using namespace rq::bkm;

// Builds message contents in memory, encodes them to file bytes and decodes those again, checking
// the exact layout, the round trip and the refusals. part() and sample() make the contents,
// expect_same() compares what came back, and the tables spoil a good content or a good file in one
// way per row. The last 15 bytes of the file are a trailer of counts, and the part counts stand
// just before it, so many offsets here are counted from the end. The tests share no state, since
// each builds its own content.
Part part(BYTE count, BYTE length, BYTE fill) {
  Part p;
  p.count = count;
  p.length = length;
  // Rising bytes from `fill` make a shifted or swapped part show up in the comparison; a constant
  // fill would hide it.
  for (std::size_t i = 0; i < length; ++i) p.data[i] = BYTE(fill + i);
  return p;
}

Content sample(std::size_t type1) {
  Content c;
  c.imei = "490154203237518";
  // The longest part the phone takes back, beside short ones.
  c.groups[0] = {{part(2, 3, 0x10), part(2, 109, 0x20)}, {part(1, 1, 0x30)}};
  // A part of no bytes is valid, while a message of no parts is refused.
  c.groups[4] = {{part(1, 0, 0)}};
  // The first field differs from setting to setting (0xA0, then 0xA1), so settings read back in
  // the wrong order are noticed.
  for (std::size_t i = 0; i < type1; ++i) c.vas1.push_back({Bytes(4, BYTE(0xA0 + i)), Bytes(4, 0xB0)});
  // Type-0 settings must have fields as long as the type-1 ones, 4 bytes here. With `type1` at 0
  // there is no such length, so the content gets no type-0 setting either.
  if (type1) {
    VasType0 v{Bytes(4, 0xC0), Bytes(4, 0xC1), {}};
    v.name[0] = 'V';
    c.vas0 = {v, v};
  }
  c.tones = {{1, 2, 3}};
  Topic t;
  t.first[0] = 'T';
  c.topics = {t, t, t};
  return c;
}

// The sizes are checked with ASSERT, so lists of unequal length end the comparison before an index
// runs past the shorter one. That leaves this helper alone; the calling test goes on.
void expect_same(const Content& a, const Content& b) {
  EXPECT_EQ(a.imei, b.imei);
  for (int g = 0; g < kGroups; ++g) {
    ASSERT_EQ(a.groups[g].size(), b.groups[g].size()) << g;
    for (std::size_t m = 0; m < a.groups[g].size(); ++m) {
      ASSERT_EQ(a.groups[g][m].size(), b.groups[g][m].size());
      for (std::size_t p = 0; p < a.groups[g][m].size(); ++p) {
        EXPECT_EQ(a.groups[g][m][p].count, b.groups[g][m][p].count);
        EXPECT_EQ(a.groups[g][m][p].length, b.groups[g][m][p].length);
        // The whole data field is compared, so the bytes past `length` have to come back too.
        EXPECT_EQ(a.groups[g][m][p].data, b.groups[g][m][p].data);
      }
    }
  }
  ASSERT_EQ(a.vas1.size(), b.vas1.size());
  for (std::size_t i = 0; i < a.vas1.size(); ++i) EXPECT_EQ(a.vas1[i].first, b.vas1[i].first);
  ASSERT_EQ(a.vas0.size(), b.vas0.size());
  for (std::size_t i = 0; i < a.vas0.size(); ++i) EXPECT_EQ(a.vas0[i].name, b.vas0[i].name);
  EXPECT_EQ(a.tones, b.tones);
  EXPECT_EQ(a.topics.size(), b.topics.size());
}

TEST(BriskMessagesFile, PhoneWithoutMessagesGivesTheMinimalFile) {
  Content c;
  c.imei = "123456789012345";
  const auto file = encode(c);
  ASSERT_TRUE(file);
  Bytes expected = {15, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
  expected.insert(expected.end(), 6, 0);  // each group: no message, the closing 0
  // The 15 IMEI characters are split: ten follow the length byte, the next three open the trailer,
  // and the last two stand further on with a closing 0.
  const Bytes trailer = {'1', '2', '3', 0, 0, 0, 0, 0, 0, 0, '4', '5', 0, 0, 0};
  expected.insert(expected.end(), trailer.begin(), trailer.end());
  EXPECT_EQ(*file, expected);
  const auto back = decode(*file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->imei, c.imei);
}

TEST(BriskMessagesFile, PartCountsAndTrailerStandAtTheEnd) {
  const auto file = encode(sample(2));
  ASSERT_TRUE(file);
  const std::size_t n = file->size();
  // Group 0: messages of 2 and 1 parts, then 0; group 4: 1 part, then 0.
  const Bytes counts = {2, 1, 0, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(Bytes(file->end() - 15 - counts.size(), file->end() - 15), counts);
  // By offset: 0 to 2 are IMEI characters, 3 to 8 the number of messages in each group, 9 the
  // type-0 settings, 10 to 12 the last two IMEI characters and a 0, 13 the tones and 14 the
  // topics.
  const Bytes trailer = {'3', '7', '5', 2, 0, 0, 0, 1, 0, 2, '1', '8', 0, 1, 3};
  EXPECT_EQ(Bytes(file->end() - 15, file->end()), trailer);
  // A part takes 112 bytes whatever its length. A type-1 setting takes 9 (two fields of 4 and one
  // byte more), a type-0 one 28 (a name of 20 and two fields of 4), a tone 3 and a topic 40. That
  // makes 645 bytes here and 680 for the whole file.
  const std::size_t variable = 4 * 112 + 2 * 9 + 2 * 28 + 3 + 3 * 40;
  EXPECT_EQ(n, 1 + 10 + variable + counts.size() + 15);
}

TEST(BriskMessagesFile, RoundTripsWithAnyNumberOfTypeOneSettings) {
  for (std::size_t type1 : {0u, 1u, 2u}) {
    const Content c = sample(type1);
    const auto file = encode(c);
    ASSERT_TRUE(file) << type1;
    const auto back = decode(*file);
    ASSERT_TRUE(back) << type1;
    expect_same(c, *back);
  }
}

TEST(BriskMessagesFile, EncodeRefusesWhatWouldNotReadBack) {
  const struct {
    const char* what;
    void (*spoil)(Content&);
  } rows[] = {
      {"IMEI of 4", [](Content& c) { c.imei = "1234"; }},
      {"IMEI of 21", [](Content& c) { c.imei = std::string(21, '1'); }},
      {"type 0 without type 1", [](Content& c) { c.vas1.clear(); }},
      {"type 0 of another length", [](Content& c) { c.vas0[0].first.push_back(0); c.vas0[0].second.push_back(0); }},
      {"three type-1 settings", [](Content& c) { c.vas1.push_back(c.vas1[0]); }},
      {"a part of 110 bytes, which the phone does not take back", [](Content& c) { c.groups[0][0][0].length = 110; }},
      {"a part of 111 bytes", [](Content& c) { c.groups[0][0][0].length = 111; }},
      {"a message without parts", [](Content& c) { c.groups[1] = {{}}; }},
  };
  for (const auto& row : rows) {
    // The unspoiled sample encodes, so a refusal comes from the one change of the row. A message
    // without parts, for example, would write a part count of 0, which reads as the end of its
    // group.
    Content c = sample(2);
    row.spoil(c);
    std::string why;
    EXPECT_FALSE(encode(c, &why)) << row.what;
    EXPECT_FALSE(why.empty()) << row.what;
  }
}

// Each count and length at its limit reads back as written; one beyond it is
// refused before anything is written.
TEST(BriskMessagesFile, EachLimitItselfRoundTripsAndOneBeyondIsRefused) {
  const struct {
    const char* what;
    void (*set)(Content&, std::size_t);
    // 255 is the most a one-byte count can hold; 256 would be stored as 0.
    std::size_t limit;
  } rows[] = {
      {"IMEI characters", [](Content& c, std::size_t n) { c.imei = std::string(n, '7'); }, 20},
      {"messages in a group",
       [](Content& c, std::size_t n) { c.groups[2].assign(n, {part(1, 2, 0x40)}); }, 255},
      {"parts of a message",
       [](Content& c, std::size_t n) { c.groups[3] = {std::vector<Part>(n, part(3, 1, 0x50))}; }, 255},
      {"bytes of a type-1 setting",
       [](Content& c, std::size_t n) {
         c.vas1 = {{Bytes(n, 0xA1), Bytes(n, 0xB1)}};
         // The type-0 fields have to grow along with the type-1 ones, or the content would be
         // refused for unequal lengths and not for the limit.
         for (VasType0& v : c.vas0) v.first = v.second = Bytes(n, 0xC2);
       },
       110},
      {"type-0 settings", [](Content& c, std::size_t n) { c.vas0.resize(n, c.vas0[0]); }, 255},
      {"tones", [](Content& c, std::size_t n) { c.tones.assign(n, {4, 5, 6}); }, 255},
      {"topics", [](Content& c, std::size_t n) { c.topics.resize(n); }, 255},
  };
  for (const auto& row : rows) {
    Content c = sample(2);
    row.set(c, row.limit);
    const auto file = encode(c);
    ASSERT_TRUE(file) << row.what << " at " << row.limit;
    const auto back = decode(*file);
    ASSERT_TRUE(back) << row.what << " at " << row.limit;
    expect_same(c, *back);

    // Each `set` gives its list or text an absolute size, so the content that already stands at
    // the limit can be used again.
    row.set(c, row.limit + 1);
    std::string why;
    EXPECT_FALSE(encode(c, &why)) << row.what << " at " << row.limit + 1;
    EXPECT_FALSE(why.empty()) << row.what;
  }
  // The shortest IMEI, 5 characters, and 4.
  Content c = sample(2);
  c.imei = "12345";
  const auto file = encode(c);
  ASSERT_TRUE(file);
  ASSERT_TRUE(decode(*file));
  EXPECT_EQ(decode(*file)->imei, "12345");
}

TEST(BriskMessagesFile, DecodeRefusesMalformedFiles) {
  // In these 680 bytes the first part starts at 11 with its length at 12, the nine part counts
  // start at 656 and the trailer at 665.
  const Bytes good = *encode(sample(2));
  // Sizes decide several rows. With 255 messages in all six groups the part counts alone would
  // need 6 * 256 = 1536 bytes, and 200 parts would need 22400. A byte added or removed at 20 lies
  // in the first part's data, so the trailer stays intact and the total is off by one.
  const struct {
    const char* what;
    void (*spoil)(Bytes&);
  } rows[] = {
      {"empty", [](Bytes& f) { f.clear(); }},
      {"IMEI length 4", [](Bytes& f) { f[0] = 4; }},
      {"IMEI length 200", [](Bytes& f) { f[0] = 200; }},
      {"cut in the trailer", [](Bytes& f) { f.resize(20); }},
      {"one byte missing", [](Bytes& f) { f.erase(f.begin() + 20); }},
      {"one byte too many", [](Bytes& f) { f.insert(f.begin() + 20, 0); }},
      {"part counts before the start",
       [](Bytes& f) { for (int g = 0; g < kGroups; ++g) f[f.size() - 12 + g] = 255; }},
      {"part length 110", [](Bytes& f) { f[12] = 110; }},
      {"part length 111", [](Bytes& f) { f[12] = 111; }},
      {"more parts than the file holds", [](Bytes& f) { f[f.size() - 15 - 9] = 200; }},
      {"type-0 settings the file lacks", [](Bytes& f) { f[f.size() - 6] = 9; }},
      {"a group's closing count not 0", [](Bytes& f) { f[f.size() - 15 - 7] = 1; }},
      {"a message of no parts", [](Bytes& f) { f[f.size() - 15 - 8] = 0; }},
      {"the IMEI not terminated", [](Bytes& f) { f[f.size() - 3] = '9'; }},
      {"more topics than the file holds", [](Bytes& f) { f[f.size() - 1] = 4; }},
  };
  for (const auto& row : rows) {
    Bytes f = good;
    row.spoil(f);
    EXPECT_FALSE(decode(f)) << row.what;
  }
}

TEST(BriskMessagesFile, TypeZeroSettingsNeedATypeOneLength) {
  // No type-1 setting at all, but the trailer announces a type-0 one of
  // 20 name bytes (two empty data fields).
  Content c;
  c.imei = "12345";
  Bytes file = *encode(c);
  // The added 20 bytes are just what the announced setting would take with empty fields, so the
  // file size adds up. The refusal has to come from the missing type-1 setting, which would give
  // the field length.
  file.insert(file.begin() + 1, 20, 'n');
  file[file.size() - 6] = 1;
  EXPECT_FALSE(decode(file));
}

}  // namespace
