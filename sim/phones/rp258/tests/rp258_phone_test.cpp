// The simulated third-family phone, request by request: what it answers,
// what it keeps, and what its faults do to the answers.
#include <sim/rp258_phone.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::Message;
using sim::Rp258Phone;
namespace rp = sim::rp258;

// Builds a short-format request from address 0xE9, the address the replies are expected to go back
// to. The type byte goes through rp::code, as the expected reply types do, so both sides compare
// the same form.
Message request(BYTE type_byte, std::vector<BYTE> data, BYTE dest = 0) {
  Message m;
  m.format = sim::MsgFormat::Short;
  m.dest = dest;
  m.src = 0xE9;
  m.type = rp::code(type_byte);
  m.data = std::move(data);
  return m;
}

// Copies the characters only, with no closing zero; callers that need one push it themselves.
std::vector<BYTE> bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct Row {
  const char* name;
  BYTE type;
  std::vector<BYTE> data;
  BYTE reply_type;
  std::vector<BYTE> reply;  // the reply's leading data bytes; empty: silent
};

class Answers : public ::testing::TestWithParam<Row> {};

// Each row gets a new phone, so a write or a restart in one row cannot reach another. Only the
// leading bytes are compared, which lets a row leave out the rest of a long reply.
TEST_P(Answers, LeadingBytes) {
  Rp258Phone phone;
  const Row& row = GetParam();
  const std::vector<Message> out = phone.handle(request(row.type, row.data));
  if (row.reply.empty()) {
    EXPECT_TRUE(out.empty());
    return;
  }
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, rp::code(row.reply_type));
  EXPECT_EQ(out[0].dest, 0xE9);
  ASSERT_GE(out[0].data.size(), row.reply.size()) << sim::describe(out[0]);
  EXPECT_EQ(std::vector<BYTE>(out[0].data.begin(), out[0].data.begin() + long(row.reply.size())), row.reply)
      << sim::describe(out[0]);
}

// The name becomes the test's name, so it must be unique and hold only letters, digits and
// underscores. In the write rows the reply's last byte is the count written: 2 when both bytes are
// stored, 0 when three are asked for at offset 22 or when only one of two is sent. In psn_block
// the bytes 00 12 D6 87 are the number 1234567.
INSTANTIATE_TEST_SUITE_P(
    Requests, Answers,
    ::testing::Values(
        Row{"band_own_letter", 0x1F, {0x0D, '2', '7', '0', 'G'}, 0xC9, {0x0D}},
        Row{"band_other_letter", 0x1F, {0x0D, '2', '7', '0', 'P'}, 0, {}},
        Row{"product_code", 0x1F, {0xC8, 4}, 0xC9, {0xC8, 4, '0', '5', '0', '1', 0}},
        Row{"results", 0x1F, {0xCC}, 0xC9, {0xCC, 24, 0, 0}},
        Row{"local_mode_silent", 0x1F, {0x0F}, 0, {}},
        Row{"temperature", 0x1F, {0x2C}, 0xC9, {0x2C, 25}},
        Row{"user_setting", 0x1F, {0x27, 2}, 0xC9, {0x27, 2, 1, '1', '2', '3', '4', '5', 0}},
        Row{"range_reset", 0x21, {1, 1, 80}, 0xC7, {1}},
        Row{"eeprom_read", 0x20, {2, 1, 2, 0, 0, 0, 33, 7}, 0xC8, {2, 1, 2, 0, 0, 33, 7, '0', '5', '0', '2'}},
        Row{"eeprom_write", 0x28, {1, 2, 0, 0, 22, 2, 0x12, 0x34}, 0xC5, {1, 2, 0, 0, 22, 2}},
        Row{"eeprom_write_too_long", 0x28, {1, 2, 0, 0, 22, 3, 1, 2, 3}, 0xC5, {1, 2, 0, 0, 22, 0}},
        Row{"eeprom_write_without_all_its_bytes", 0x28, {1, 2, 0, 0, 22, 2, 0x12}, 0xC5, {1, 2, 0, 0, 22, 0}},
        Row{"words_read_echo", 0x20, {2, 2, 1, 0, 0, 0x7F, 0x13, 2}, 0xC4, {2, 0, 2, 1, 0, 0, 0x7F, 0x13, 2, 0, 0}},
        Row{"dsp_product_data", 0x29, {2, 0x70, 0xC8, 2}, 0xC4, {2, 0, 0xC8, 2, 'V', '5', '.', '5', '5'}},
        Row{"dsp_plain_function", 0x29, {2, 0x38, 1, 1}, 0xC4, {2, 0, 1}},
        Row{"version_for_the_scan", 0xE5, {0, 3, 0}, 0xE6, {0, 3, 'V', ' ', '2'}},
        Row{"restart", 0xE5, {3, 0, 0}, 0xE6, {3}},
        Row{"cell_read", 0xE5, {0x24, 1, 2, 0x09, 0x04}, 0xE6, {0x24, 0, 0x2A}},
        Row{"psn_block", 0xE5, {0x2A, 4, 9, 0, 56}, 0xE6, {0x2A, 0, 0x00, 0x12, 0xD6, 0x87}},
        Row{"ad_battery", 0xE5, {0x22, 2, 1, 0}, 0xE6, {0x22, 0, 0x02, 0x64}},
        Row{"display_cell", 0xE5, {0x2E, 1, 7, 0, 94, 1}, 0xE6, {0x2E, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The mirror image of the band rows above: with pcn set the phone keeps silent to G and answers P.
TEST(Rp258Phone, PcnPhoneAnswersOnlyItsLetterAndTellsItsMark) {
  Rp258Phone phone({true, "RPA-5", false});
  EXPECT_TRUE(phone.handle(request(0x1F, {0x0D, '2', '7', '0', 'G'})).empty());
  EXPECT_EQ(phone.handle(request(0x1F, {0x0D, '2', '7', '0', 'P'})).size(), 1u);
  EXPECT_NE(phone.texts.identity.find("RPA-5"), std::string::npos);
  EXPECT_NE(phone.texts.version.find("\nRPA-5\n"), std::string::npos);
}

TEST(Rp258Phone, EepromSizesFollowTheProject) {
  struct Case {
    bool kp270;
    int item;
    std::size_t size;
  };
  for (const Case& c : {Case{false, 0, 34}, Case{true, 0, 32}, Case{false, 9, 85}, Case{true, 9, 59},
                        Case{false, 4, 10}, Case{true, 4, 8}}) {
    // The fields are the pcn flag, the mark and the project flag; only the last changes here, so a
    // size difference comes from it.
    Rp258Phone phone({false, "RPA-8", c.kp270});
    EXPECT_EQ(phone.eeprom[c.item].size(), c.size) << c.item << (c.kp270 ? " KP270" : " KP381");
  }
}

TEST(Rp258Phone, Kp270RadioAnswers) {
  struct Case {
    bool kp270;
    double afc_zero;
    std::vector<BYTE> reading;  // data 3..4 of the frequency-error reply at AFC 0
  };
  // -120 steps of 58000/2047 Hz, as units of K/2048: K is four times
  // smaller on the second project, so its reading is four times larger.
  for (const Case& c : {Case{false, 120, {0xFE, 0xBD}}, Case{true, 120, {0xFA, 0xF4}}}) {
    Rp258Phone phone({false, "RPA-5", c.kp270});
    phone.afc_zero = c.afc_zero;
    const auto out = phone.handle(request(0x29, {2, 0x70, 0x05}));
    ASSERT_EQ(out.size(), 1u);
    // Data 3 and 4 are a signed word, high byte first: 0xFEBD is -323 and 0xFAF4 is -1292, which
    // is four times -323.
    EXPECT_EQ(std::vector<BYTE>(out[0].data.begin() + 3, out[0].data.begin() + 5), c.reading) << c.kp270;
  }

  Rp258Phone phone({false, "RPA-5", true});
  phone.rssi_offset = -320;  // -5 dB
  phone.nif_gain = 48;       // 1.5 dB
  for (int n = 0; n < 15; ++n) phone.rssi_terms[std::size_t(n)] = static_cast<signed char>(n - 7);
  const auto out = phone.handle(request(0x29, {2, 0x70, 0x1F, 80}));
  ASSERT_EQ(out.size(), 1u);
  // -320 in 1/64 dB is the word 0xFEC0, and 48 in 1/32 dB stays one byte. The fifteen terms from
  // -7 to 7 follow as single bytes, -7 as 0xF9.
  std::vector<BYTE> want = {2, 0, 0x1F, 0xFE, 0xC0, 48};
  for (int n = 0; n < 15; ++n) want.push_back(BYTE(n - 7));
  EXPECT_EQ(out[0].data, want);

  std::vector<BYTE> block = {2, 0x3C, 0};
  for (int k = 0; k < 59; ++k) block.push_back(BYTE(k));
  EXPECT_EQ(phone.handle(request(0x29, block)).size(), 1u);
  EXPECT_EQ(phone.dsp_block, std::vector<BYTE>(block.begin() + 2, block.end()));
}

// The audio level of a frequency: up to 300 Hz the first, up to 1000 Hz
// the second, above that the third.
TEST(Rp258Phone, AudioLevelByFrequencyBand) {
  const struct {
    WORD hz;
    WORD level;
  } rows[] = {{300, 11}, {301, 22}, {1000, 22}, {1001, 33}};
  // The rows stand on both sides of each limit, and the three levels differ, so a limit off by one
  // gives the wrong level. 1001 Hz is sent as 0x03 0xE9.
  for (const auto& row : rows) {
    Rp258Phone phone;
    phone.audio = {11, 22, 33};
    const auto out = phone.handle(request(0x29, {2, 0x70, 0x09, BYTE(row.hz >> 8), BYTE(row.hz)}));
    ASSERT_EQ(out.size(), 1u) << row.hz;
    ASSERT_GE(out[0].data.size(), 2u) << row.hz;
    EXPECT_EQ(std::vector<BYTE>(out[0].data.end() - 2, out[0].data.end()),
              (std::vector<BYTE>{BYTE(row.level >> 8), BYTE(row.level)}))
        << row.hz << " " << sim::describe(out[0]);
  }
}

TEST(Rp258Phone, StateEffectsOfRequests) {
  Rp258Phone phone;
  // One phone serves the whole test, so each step starts from the state the last one left. This
  // request gets no reply, which is why the mode field is read instead.
  phone.handle(request(0x1F, {0x0F}));
  EXPECT_EQ(phone.mode, Rp258Phone::Mode::Local);
  phone.handle(request(0xE5, {3, 0, 0}));
  EXPECT_EQ(phone.mode, Rp258Phone::Mode::Normal);
  EXPECT_EQ(phone.restarts, 1);

  // Writing the AFC word through the parameter and command words moves the
  // frequency error linearly.
  auto afc = [&phone](short value) {
    // The value goes to word 0x7F24 first, then the command 4 to word 0x7F23, and only then is the
    // frequency error asked for.
    phone.handle(request(0x29, {2, 0x73, 2, 1, 0, 0x7F, 0x24, 2, BYTE(WORD(value) >> 8), BYTE(value)}));
    phone.handle(request(0x29, {2, 0x73, 2, 1, 0, 0x7F, 0x23, 2, 0, 4}));
    const Message r = phone.handle(request(0x29, {2, 0x70, 0x05}))[0];
    return short(r.data[3] << 8 | r.data[4]);
  };
  phone.afc_zero = 100;
  // With the zero at 100, a value of 200 is 100 steps off and 300 is 200 steps off, so the second
  // reading must be exactly twice the first.
  EXPECT_EQ(afc(100), 0);
  EXPECT_GT(afc(200), 0);
  EXPECT_EQ(afc(300), 2 * afc(200));

  // The I/Q range query answers in bit 4 of the parameter word.
  phone.iq_fine = true;
  phone.handle(request(0x29, {2, 0x73, 2, 1, 0, 0x7F, 0x23, 2, 0, 16}));
  // The AFC values sent last, 200 (0x00C8) and 300 (0x012C), both have bit 4 clear, so a set bit
  // comes from the query.
  EXPECT_EQ(phone.dsp[0x7F24] & 0x10, 0x10);

  // The default values clear the factory digits.
  phone.handle(request(0x1F, {0x13}));
  EXPECT_EQ(phone.eeprom[46], (std::vector<BYTE>{0, 0}));

  // A short code memory entry written is read back.
  std::vector<BYTE> write = {0x1B, 3, 7};
  for (BYTE b : bytes("ANNA")) write.push_back(b);
  write.push_back(0);
  for (BYTE b : bytes("+3581")) write.push_back(b);
  write.push_back(0);
  phone.handle(request(0x1F, write));
  const Message r = phone.handle(request(0x1F, {0x1A, 3, 7}))[0];
  // The name and number start at data 4. The explicit length 11 counts both zeros (4 + 1 + 5 + 1);
  // without it the string would end at the first zero.
  EXPECT_EQ(std::string(r.data.begin() + 4, r.data.end()), std::string("ANNA\0+3581\0", 11));
}

TEST(Rp258Phone, NoiseComesInTenNumberedFrames) {
  Rp258Phone phone;
  const std::vector<Message> out = phone.handle(request(0x29, {2, 0x70, 0x08, 93}));
  ASSERT_EQ(out.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(out[k].data.size(), 64u);
    // Data 3 is the frame number, from 1 to 10, so a lost or swapped frame shows.
    EXPECT_EQ(out[k].data[3], k + 1);
  }
}

TEST(Rp258Phone, Faults) {
  using F = Rp258Phone::Fault;
  struct Case {
    F fault;
    const char* what;
  };
  for (const Case& c : {Case{F::Silent, "silent"}, Case{F::WrongType, "type"}, Case{F::Short, "short"},
                        Case{F::WrongEcho, "echo"}, Case{F::Late, "late"}, Case{F::Set, "set"}}) {
    Rp258Phone phone;
    // Set writes 99 into data 1; Short cuts to its default of two bytes.
    phone.add_fault({c.fault, 0x1F, 0x2C, 0, 1, std::size_t(c.fault == F::Set ? 1 : 0), 99});
    const std::vector<Message> first = phone.handle(request(0x1F, {0x2C}));
    // Silent and Late look the same on this request; the next one tells them apart. WrongEcho
    // turns the echoed 0x2C into 0xD3.
    switch (c.fault) {
      case F::Silent:
      case F::Late: EXPECT_TRUE(first.empty()) << c.what; break;
      case F::WrongType: EXPECT_EQ(first.at(0).type, rp::code(0xC4)) << c.what; break;
      case F::Short: EXPECT_EQ(first.at(0).data.size(), 2u) << c.what; break;
      case F::WrongEcho: EXPECT_EQ(first.at(0).data[0], 0x2C ^ 0xFF) << c.what; break;
      case F::Set: EXPECT_EQ(first.at(0).data[1], 99) << c.what; break;
    }
    // The fault was for one request: the next is answered as usual, after
    // the late reply when there is one.
    const std::vector<Message> second = phone.handle(request(0x1F, {0x2C}));
    // The late reply comes out together with the second one and before it, so back() is the usual
    // answer in both cases.
    ASSERT_EQ(second.size(), c.fault == F::Late ? 2u : 1u) << c.what;
    EXPECT_EQ(second.back().data, (std::vector<BYTE>{0x2C, 25})) << c.what;
  }
}

}  // namespace
