// The simulated second-family phone as the wire description has it: each
// request message in, the reply messages out.
#include <sim/rpab34_phone.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::Message;
using sim::MsgFormat;
using Bytes = std::vector<BYTE>;

// Drives sim::RpabPhone directly through handle(), passing hand-built messages and checking the
// vector of replies. request() fixes the addresses, and test() builds on it with type 0. The table
// tests make a fresh phone for each row so that no row depends on another, while the tests of
// settings, memory and faults keep one phone across calls because the effect of earlier calls is
// what they check.
Message request(BYTE type, Bytes data) {
  Message m;
  m.format = MsgFormat::Short;
  m.dest = 0x00;
  m.src = 0xE9;
  m.type = type;
  m.data = std::move(data);
  return m;
}
// Parameters go straight behind the three leading bytes, so the first one is data[3]: test(1, 200,
// {5}) sends 1, 4, 200, 5.
Message test(BYTE receiver, BYTE sub, Bytes params = {}) {
  Bytes d = {receiver, 4, sub};
  d.insert(d.end(), params.begin(), params.end());
  return request(0, d);
}

TEST(RpabPhone, AnswersTheRequestsOfTheWireDescription) {
  const struct {
    const char* name;
    Message request;
    std::size_t replies;
    BYTE type;
    Bytes starts;  // the first reply's first data bytes
  } table[] = {
      {"software version, short format", request(3, {0, 3, 0}), 1, 4, {0, 3, 'V', ' ', '0', '5'}},
      {"phone state", test(1, 100, {1}), 1, 1, {1, 4, 100, 1, 0, ' ', 8}},
      {"normal mode and its extra message", test(1, 100, {3}), 2, 1, {1, 4, 100, 1}},
      {"serial number", test(1, 102), 1, 1, {1, 4, 102, 1, '3', '5', '7'}},
      {"product code", test(1, 200, {5}), 1, 1, {1, 4, 200, 5, 0, 'N', 'H', 'E'}},
      {"no product information under code 11", test(1, 200, {11}), 1, 1, {1, 4, 200, 11, 1}},
      {"warranty valid, a code byte", test(1, 204, {5}), 1, 1, {1, 4, 204, 5, 0, 1}},
      {"warranty state in use, code 0", test(1, 204, {6}), 1, 1, {1, 4, 204, 6, 0, 0}},
      {"tuning block", test(1, 1, {1, 8, 0, 0, 4}), 1, 1, {1, 4, 1, 1, 8, 0, 0, 4, 0, 0, 0, 0}},
      {"burst of ten replies", test(2, 12, {10}), 10, 1, {2, 4, 12, 1}},
      {"A/D readings", test(1, 104), 1, 1, {1, 4, 104, 8, 0x02, 0x00}},
      {"parameter reading", request(3, {42, 2, 0}), 1, 4, {42, 2, 0, 0}},
      {"unknown sub-command", test(1, 99), 0, 0, {}},
  };
  for (const auto& row : table) {
    sim::RpabPhone phone;
    const auto replies = phone.handle(row.request);
    ASSERT_EQ(replies.size(), row.replies) << row.name;
    // The unknown sub-command gets no reply at all, and replies[0] does not exist then.
    if (replies.empty()) continue;
    EXPECT_EQ(replies[0].type, row.type) << row.name;
    EXPECT_EQ(replies[0].dest, 0xE9) << row.name;
    // Has to end the test on a short reply, or the range built below would run past the end of the
    // data.
    ASSERT_GE(replies[0].data.size(), row.starts.size()) << row.name;
    EXPECT_EQ(Bytes(replies[0].data.begin(), replies[0].data.begin() + long(row.starts.size())), row.starts)
        << row.name;
  }
}

// The type line chooses the family: the fourth family's phones answer the
// phone state with nine data bytes, report variant '*' and have no phone
// settings block.
TEST(RpabPhone, TheTypeLineChoosesTheFamily) {
  // The type is read from the third line and has to match whole: RPA-67, or RPA-6 alone on the
  // first line, behaves like RPA-3, while a trailing space or a missing last newline still
  // matches.
  const struct {
    const char* version;
    std::size_t state_bytes;  // behind the echo and the operation byte
    BYTE variant;
    bool settings_block;
  } table[] = {
      {"V 05.11\n30-01-98\nRPA-3\nSIMULATED", 10, ' ', true},
      {"V 05.11\n30-01-98\nRPB-4\nSIMULATED", 10, ' ', true},
      {"V 05.11\n30-01-98\nRPA-6\nSIMULATED", 9, '*', false},
      {"V 05.11\n30-01-98\nRPB-6", 9, '*', false},
      {"V 05.11\n30-01-98\nRPA-7 \nSIMULATED", 9, '*', false},
      {"V 05.11\n30-01-98\nRPB-7\nSIMULATED", 9, '*', false},
      {"V 05.11\n30-01-98\nRPA-67\nSIMULATED", 10, ' ', true},
      {"RPA-6", 10, ' ', true},  // no type line
  };
  for (const auto& row : table) {
    sim::RpabPhone phone(row.version);
    const auto state = phone.handle(test(1, 100, {1}));
    ASSERT_EQ(state.size(), 1u) << row.version;
    EXPECT_EQ(state[0].data.size(), 3u + row.state_bytes) << row.version;
    EXPECT_EQ(state[0].data[5], row.variant) << row.version;
    EXPECT_EQ(phone.handle(test(1, 145)).size(), row.settings_block ? 1u : 0u) << row.version;
  }
}

TEST(RpabPhone, BurstRepliesAreNumberedOneToTen) {
  sim::RpabPhone phone;
  const auto replies = phone.handle(test(2, 12, {10}));
  ASSERT_EQ(replies.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(replies[k].data[2], 12) << k;
    EXPECT_EQ(replies[k].data[3], k + 1) << k;
    EXPECT_EQ(replies[k].data.size(), 4u + 60u) << k;
  }
}

TEST(RpabPhone, MeasurementsFollowWhatWasSet) {
  sim::RpabPhone phone;
  phone.st.generator_dbm = -50;
  // Before the receiver is set, it hears nothing.
  auto rssi = [&] {
    const auto r = phone.handle(test(2, 15));
    // The level comes high byte first in 64ths of a dBm, and the cast to short restores the sign:
    // 0xE4, 0x80 is 58496 as an int and -7040 as a short, which is -110 * 64.
    return short(r.at(0).data[3] << 8 | r.at(0).data[4]);
  };
  EXPECT_EQ(rssi(), -110 * 64);
  // Sets the receiver, after which the generator's -50 is heard; the pair 0, 120 in the parameters
  // is the AFC value checked below.
  phone.handle(test(1, 119, {0, 60, 0, 1, 0, 120, 0, 0, 1, 0}));
  EXPECT_EQ(rssi(), -50 * 64);
  EXPECT_EQ(phone.st.afc, 120);
  // The frequency error is measured around the AFC value that was set.
  const auto r = phone.handle(test(2, 6));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(short(r[0].data[6] << 8 | r[0].data[7]), 120);  // the middle point
}

TEST(RpabPhone, MemoryKeepsWhatWasWritten) {
  sim::RpabPhone phone;
  phone.handle(test(1, 2, {1, 12, 0, 0, 1, 21}));
  // Test 1 reads back what test 2 wrote. The last parameter is the number of bytes wanted, here 1,
  // so the reply is the echoed request followed by the single value 21.
  const auto r = phone.handle(test(1, 1, {1, 12, 0, 0, 1}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].data, (Bytes{1, 4, 1, 1, 12, 0, 0, 1, 21}));
}

// A refused test answers its status at byte 3, from test 200 on at byte 4.
TEST(RpabPhone, RefusalStatusStandsWhereTheTestKeepsIt) {
  const struct {
    BYTE sub;
    Bytes params;
    std::size_t at;
  } rows[] = {{102, {}, 3}, {200, {5}, 4}};
  for (const auto& row : rows) {
    sim::RpabPhone phone;
    // The ordinary reply is taken before refuse(), from the same phone, so that the status byte is
    // the only difference left to find.
    const Bytes plain = phone.handle(test(1, row.sub, row.params)).at(0).data;
    phone.refuse(row.sub, 9);
    Bytes refused = phone.handle(test(1, row.sub, row.params)).at(0).data;
    ASSERT_GT(refused.size(), row.at) << int(row.sub);
    EXPECT_EQ(refused[row.at], 9) << int(row.sub);
    // Putting the ordinary byte back lets one comparison cover the rest. For test 200 the reply
    // keeps its 5 at byte 3, and only the 0 at byte 4 turns into 9.
    refused[row.at] = plain.at(row.at);
    EXPECT_EQ(refused, plain) << int(row.sub) << ": nothing else changes";
  }
}

TEST(RpabPhone, SilentRefusingOrWrong) {
  sim::RpabPhone phone;
  phone.stay_silent(0, 102, 1);
  EXPECT_TRUE(phone.handle(test(1, 102)).empty());
  EXPECT_EQ(phone.handle(test(1, 102)).size(), 1u);  // only once
  phone.refuse(204, 8);
  EXPECT_EQ(phone.handle(test(1, 204, {2})).at(0).data[4], 8);
  // The change is keyed by message type 3 and first data byte 42, and edits the finished replies
  // in place before handle() returns them.
  phone.answer_wrongly(3, 42, [](std::vector<Message>& r) { r[0].data[0] = 41; });
  EXPECT_EQ(phone.handle(request(3, {42, 2, 0})).at(0).data[0], 41);
  // The list holds the request that got no answer as well, hence 102 twice, but not the type 3
  // request.
  EXPECT_EQ(phone.subcommands(), (Bytes{102, 102, 204}));
}

}  // namespace
