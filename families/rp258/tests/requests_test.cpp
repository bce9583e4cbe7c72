// The request builders byte by byte, and what they make of the simulated
// phone's replies, right or wrong.
#include "msg/requests.h"

#include "fixture.h"

#include <array>
#include <cstring>
#include <functional>

namespace rp258_test {
namespace {

using namespace rp258;
using Fault = sim::Rp258Phone::Fault;

struct FrameRow {
  const char* name;
  // The builder's result is ignored in these rows; the frame that it hands over is what counts.
  std::function<WORD()> build;
  // True when the request goes out through the driver's "send to" call with target 1, false for
  // the plain "send".
  bool target;
  std::string frame;  // as handed to the driver: address, n, type, data
};

class Frames : public Rp258Test, public ::testing::WithParamInterface<FrameRow> {};

// Only the first frame and the first driver call are compared, so requests that a builder sends
// afterwards do not matter here. The emptiness check comes first because the lines below index
// element 0.
TEST_P(Frames, GoldenBytes) {
  const FrameRow& row = GetParam();
  row.build();
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(sent()[0], row.frame);
  EXPECT_EQ(fake_hlb::call_names()[0], row.target ? "send to" : "send");
  if (row.target) {
    EXPECT_EQ(fake_hlb::calls()[0].args, (std::vector<int>{1}));
  }
}

// The last two words matter most: 1023 has a non-zero high byte, and 0x1234 lies above 1023, so a
// builder that swapped bytes or limited the values would change the frame.
const WORD kRamp[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                        16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 1023, 0x1234};
// Six times the same channel must still give a single bit, so bits have to be set rather than
// added up.
const WORD kSix[6] = {1, 1, 1, 1, 1, 1};
// Channel c sets bit (c - 1) % 8 of byte 46 - (c - 1) / 8, so the map fills from its last byte.
// Channel 1 is 01 in byte 46, 9 is 01 in byte 45, 124 is 08 in byte 31 and 376 is 80 in byte 0.
// Channel 377 would need a 48th byte and 0 is below the first bit, so neither leaves a mark.
const WORD kChannels[6] = {1, 9, 376, 377, 0, 124};

// Each word goes out high byte first; the 64 bytes and the leading 02 3F make up the count 42 in
// the ramp row.
std::string ramp_hex() {
  std::vector<BYTE> b;
  for (WORD w : kRamp) {
    b.push_back(BYTE(w >> 8));
    b.push_back(BYTE(w));
  }
  return hex(b);
}

// The map has 47 bytes, which is room for 376 channels. With the four bytes 02 0F 00 04 before it,
// it makes the count 33, or 51.
std::string bitmap(std::initializer_list<std::pair<int, BYTE>> bits) {
  std::vector<BYTE> b(47, 0);
  for (auto [at, v] : bits) b[at] = v;
  return hex(b);
}

// In each frame the second byte counts the data after the type: the band row has 0D and the four
// characters "270G", so 05. Several rows fix a conversion: mcu_26 packs sixteen words two to a
// byte, so 1 and 2 become 12; a null text in user_data_write goes out as a lone NUL; the -3 in
// iq_offsets becomes FD. Product data items 4 and 2 travel as different types, 1F and 29.
INSTANTIATE_TEST_SUITE_P(
    Builders, Frames,
    ::testing::Values(
        FrameRow{"band_gsm", [] { return w_msg_band_select(1); }, true, "E9 05 1F 0D 32 37 30 47"},
        FrameRow{"band_pcn", [] { return w_msg_band_select(2); }, true, "E9 05 1F 0D 32 37 30 50"},
        FrameRow{"product_data_controller", [] { char b[8]; return w_msg_product_data_read(4, b, 5); }, false,
                 "E9 02 1F C8 04"},
        FrameRow{"product_data_dsp", [] { char b[8]; return w_msg_product_data_read(2, b, 5); }, false,
                 "E9 04 29 02 70 C8 02"},
        FrameRow{"self_test_run", [] { const BYTE m[3] = {0xE0, 0x03, 0x00}; WORD r; return w_msg_self_test_run(24, m, &r, 15); },
                 false, "E9 05 1F CB 18 E0 03 00"},
        FrameRow{"mcu_26_pairs", [] { const WORD p[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}; return w_msg_mcu_26_request(0, p); },
                 true, "E9 0A 1F 26 00 12 34 56 78 9A BC DE F0"},
        FrameRow{"mcu_26_kind_1", [] { return w_msg_mcu_26_request(1, nullptr); }, true, "E9 02 1F 26 01"},
        FrameRow{"user_data_write", [] { WORD c; return w_msg_user_data_write(3, 7, &c, "AB", nullptr); }, false,
                 "E9 07 1F 1B 03 07 41 42 00 00"},
        FrameRow{"user_setting_write", [] { return w_msg_user_setting_write(2, "12345"); }, false,
                 "E9 08 1F 2B 02 31 32 33 34 35 00"},
        FrameRow{"mcu_21", [] { return w_msg_mcu_21_request(1, 80); }, false, "E9 03 21 01 01 50"},
        FrameRow{"eeprom_read", [] { BYTE b[7]; return w_msg_memory_read(1, 2, 0, 0, 33, 7, b); }, true,
                 "E9 08 20 02 01 02 00 00 00 21 07"},
        FrameRow{"words_read", [] { BYTE b[2]; return w_msg_memory_read(2, 1, 0, 0, 0x7F13, 2, b); }, true,
                 "E9 08 20 02 02 01 00 00 7F 13 02"},
        FrameRow{"eeprom_write", [] { const BYTE d[2] = {0x12, 0x34}; return w_msg_memory_write(1, 2, 0, 22, 2, d); },
                 false, "E9 08 28 01 02 00 00 16 02 12 34"},
        FrameRow{"words_write", [] { const BYTE d[2] = {0x00, 0x04}; return w_msg_memory_write(2, 1, 0, 0x7F23, 2, d); },
                 false, "E9 0A 29 02 73 02 01 00 7F 23 02 00 04"},
        FrameRow{"audio_level", [] { WORD l; return w_msg_audio_level_read(1000, &l); }, false, "E9 05 29 02 70 09 03 E8"},
        FrameRow{"tx_control", [] { return w_msg_tx_control_set(60, 60, 1, 1, 1, 1, 1, 0); }, true,
                 "E9 0B 29 02 70 03 00 3C 00 3C 00 01 01 0E"},
        FrameRow{"dsp_1e", [] { return w_msg_dsp_1e_request(); }, true, "E9 03 29 02 70 1E"},
        FrameRow{"rssi_samples", [] { WORD s[20]; return w_msg_rssi_samples_read(80, s); }, false, "E9 04 29 02 70 1F 50"},
        FrameRow{"local_mode_dsp", [] { return w_msg_dsp_local_mode_set(1); }, false, "E9 03 29 02 30 01"},
        FrameRow{"iq_offsets", [] { return w_msg_iq_offset_set(-3, 7); }, false, "E9 04 29 02 0E FD 07"},
        FrameRow{"tx_power_level", [] { return w_msg_tx_power_level_set(1, 0, 1, 0, 16); }, false,
                 "E9 05 29 02 1F 05 10 00"},
        FrameRow{"channel_list_ones", [] { return w_msg_channel_list_set(kSix); }, false,
                 "E9 33 29 02 0F 00 04 " + bitmap({{46, 0x01}})},
        FrameRow{"channel_list_mixed", [] { return w_msg_channel_list_set(kChannels); }, false,
                 "E9 33 29 02 0F 00 04 " + bitmap({{46, 0x01}, {45, 0x01}, {0, 0x80}, {31, 0x08}})},
        FrameRow{"call_parameters",
                 [] { W_CALL_PARAMETERS a = {0, 1, 1, 4, 0, 0, 47, 0x0123, 0, 193, 0, 0, 0, 0, 0, 0, 224, 0, 0, 0, 0};
                      // The frame does not follow the order of the members. The fourth, 4, comes
                      // first after 02 02; 47 (2F) is followed directly by 193 (C1), although
                      // 0x0123 stands between them in the structure, and 0x0123 itself goes out
                      // later, high byte first.
                      return w_msg_call_parameters_set(a); },
                 false, "E9 16 29 02 02 04 01 01 00 00 00 00 2F C1 00 01 23 00 E0 00 00 00 00 00 00"},
        FrameRow{"ramp_table", [] { return w_msg_ramp_table_set(kRamp); }, false, "E9 42 29 02 3F " + ramp_hex()},
        FrameRow{"cell_write", [] { return w_msg_cell_write(0x03FF, 66); }, false, "E9 06 E5 1F 01 07 03 FF 42"},
        FrameRow{"block_read", [] { BYTE b[4]; return w_msg_block_read(56, b, 4); }, false, "E9 05 E5 2A 04 09 00 38"},
        FrameRow{"buzzer", [] { return w_msg_buzzer_set(1600, 5); }, false, "E9 06 E5 21 01 07 06 40 05"},
        FrameRow{"ad_read", [] { WORD v; return w_msg_ad_read(7, &v); }, false, "E9 04 E5 22 02 01 07"},
        FrameRow{"text_send", [] { return w_msg_text_send("HI"); }, false, "E9 06 E5 2D 01 03 48 49 00"},
        FrameRow{"request_4d", [] { return w_msg_request_4d(9); }, false, "E9 04 E5 4D 00 01 09"},
        FrameRow{"restart", [] { return w_msg_phone_restart(); }, false, "E9 03 E5 03 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the KP270 engine's block, this one carries the base, entry 16, as a word of its own. The
// data are the two bytes 02 3C, the mode, sixteen table words from 3, the base at 35, the slope at
// 37, three AFC words from 39, the offset at 45, twenty RSSI words from 47 and the closing byte at
// 87: 88 bytes in all.
TEST_F(Rp258Test, ParameterBlockLayout) {
  float table[17];
  for (int k = 0; k < 16; ++k) table[k] = 0.5f;
  // 0.326 x 1023 - 62 is 271.498, so the fraction shows that the base word is cut off and not
  // rounded up.
  table[16] = 0.326f;
  WORD rssi[20];
  // The words rise by 15 from 96, so the last one is 96 + 15 x 19 = 381. Checking the first and
  // last catches a list that is shifted or too short.
  for (int k = 0; k < 20; ++k) rssi[k] = WORD(96 + 15 * k);
  ASSERT_EQ(w_msg_dsp_parameters_set(0, table, 1.5f, 0.25f, -0.5f, 1.0f, 0xFF9C, rssi, 0x77), 0);
  const auto& f = fake_hlb::sent().at(0);
  ASSERT_EQ(f.size(), 3u + 88);
  EXPECT_EQ(hex({f.begin(), f.begin() + 8}), "E9 58 29 02 3C 00 20 00");  // mode, then 0.5 x 16384
  const BYTE* d = f.data() + 3;  // data
  // Reads a word high byte first at an offset into the data, with the 02 after the type byte at
  // offset 0.
  auto word = [d](int at) { return WORD(d[at] << 8 | d[at + 1]); };
  EXPECT_EQ(word(35), 271);      // trunc(0.326 x 1023 - 62)
  EXPECT_EQ(word(37), 12288);    // 1.5 x 8192
  EXPECT_EQ(word(39), 512);
  EXPECT_EQ(word(41), 0xFC00);   // -0.5 x 2048
  EXPECT_EQ(word(43), 2048);
  // This argument goes into the block unscaled, unlike the floats around it.
  EXPECT_EQ(word(45), 0xFF9C);
  EXPECT_EQ(word(47), 96);
  EXPECT_EQ(word(85), 381);
  EXPECT_EQ(d[87], 0x77);
}

TEST_F(Rp258Test, IqBlockCarriesThirtyTwoWords) {
  WORD words[32];
  // High and low byte differ in each word, so swapped bytes show at once: word 0 is 00 FF and word
  // 1 starts with 01.
  for (int k = 0; k < 32; ++k) words[k] = WORD(k << 8 | (255 - k));
  ASSERT_EQ(w_msg_iq_table_block_set(3, words), 0);
  const auto& f = fake_hlb::sent().at(0);
  // 67 is 0x43: the bytes 02 0D, the block number and 32 words of two bytes.
  EXPECT_EQ(f.size(), 3u + 67);
  EXPECT_EQ(hex({f.begin(), f.begin() + 9}), "E9 43 29 02 0D 03 00 FF 01");
  // Block 3 is the last one accepted; 4 is refused with 52.
  EXPECT_EQ(w_msg_iq_table_block_set(4, words), 52);
}

// Arguments refused before anything is sent.
TEST_F(Rp258Test, RefusedBeforeSending) {
  BYTE b[4];
  struct Case {
    const char* name;
    std::function<WORD()> call;
    WORD result;
  };
  const WORD words[32] = {};
  // 51 answers a bad count or range: an odd byte count for two-byte words, a range that starts at
  // 0, or one of 81 where 80 still passes. 52 answers a selector outside its choices. An unknown
  // memory kind returns 0 although nothing is sent, so that 0 does not mean that the buffer was
  // filled from the phone.
  for (const Case& c : {Case{"odd_word_read", [&] { return w_msg_memory_read(2, 1, 0, 0, 0x7F13, 3, b); }, 51},
                        Case{"odd_word_write", [&] { return w_msg_memory_write(2, 1, 0, 0x7F13, 3, b); }, 51},
                        Case{"range_from_0", [] { return w_msg_mcu_21_request(0, 10); }, 51},
                        Case{"range_too_long", [] { return w_msg_mcu_21_request(1, 81); }, 51},
                        Case{"dsp_mode_2", [] { return w_msg_dsp_local_mode_set(2); }, 52},
                        Case{"dsp_38_2", [] { return w_msg_dsp_38_set(2, 0); }, 52},
                        Case{"iq_block_4", [&] { return w_msg_iq_table_block_set(4, words); }, 52},
                        Case{"other_memory_kind", [&] { return w_msg_memory_read(3, 1, 0, 0, 0, 2, b); }, 0}}) {
    // Clearing the record for each case keeps a frame sent by one from being charged to the next.
    forget();
    EXPECT_EQ(c.call(), c.result) << c.name;
    EXPECT_TRUE(sent().empty()) << c.name;
  }
}

// Replies the builders take apart, and replies they refuse.
struct ReplyRow {
  const char* name;
  sim::Rp258Phone::FaultRule fault;  // type 0: none
  // The string receives the parsed value as text, so that rows with quite different result types
  // share one comparison.
  std::function<WORD(std::string*)> call;  // what it read, as text
  WORD result;
  std::string read;
};

class Replies : public Rp258Test, public ::testing::WithParamInterface<ReplyRow> {};

TEST_P(Replies, Parse) {
  const ReplyRow& row = GetParam();
  if (row.fault.type) phone_.add_fault(row.fault);
  std::string read;
  EXPECT_EQ(row.call(&read), row.result);
  // The text is compared after a success only; on a failure the result code is all that a row
  // promises.
  if (row.result == 0) {
    EXPECT_EQ(read, row.read);
  }
}

// In the rows, position is where sub stands in the request's data: 0 for 0x1F with 0x2C, but 1 for
// 0x29 with 0x70, because those data begin with 02. A position that does not match leaves the
// fault unused, and the row would then see a normal reply. For Set, index and value name the reply
// byte to overwrite and its new content.
sim::Rp258Phone::FaultRule fault(Fault f, BYTE type, int sub, std::size_t position = 0, std::size_t index = 0,
                                 BYTE value = 0) {
  return {f, type, sub, position, 1, index, value};
}
// Type 0 makes the test skip add_fault, so the Silent in this rule never takes effect.
const sim::Rp258Phone::FaultRule kNone{Fault::Silent, 0, -1};

std::string words_text(const WORD* w, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += (k ? " " : "") + std::to_string(w[k]);
  return s;
}

// 102 means that no usable answer arrived: silence, a wrong type or echo, or a late reply. 103
// means that an answer came but its content does not fit: another item, a refusal, a different
// count, or fewer bytes than announced. A setting reply can end either way, depending on where it
// is cut. The mcu_26 refusal has its own code, 53. F6 as a signed byte is -10, and a buffer of 6
// holds the five characters "V5.55" and their NUL.
INSTANTIATE_TEST_SUITE_P(
    Builders, Replies,
    ::testing::Values(
        ReplyRow{"identity_text", kNone, [](std::string* s) { char b[64]; WORD r = w_msg_product_data_read(1, b, sizeof b); *s = b; return r; },
                 0, "SN 2137 RPA-8XG\nKP381 GSM"},
        ReplyRow{"text_cut_to_size", kNone, [](std::string* s) { char b[6]; WORD r = w_msg_product_data_read(2, b, sizeof b); *s = b; return r; },
                 0, "V5.55"},
        ReplyRow{"silent_is_102", fault(Fault::Silent, 0x1F, 0x2C), [](std::string*) { signed char t; return w_msg_temperature_read(&t); }, 102, ""},
        ReplyRow{"wrong_type_is_102", fault(Fault::WrongType, 0x1F, 0x2C), [](std::string*) { signed char t; return w_msg_temperature_read(&t); }, 102, ""},
        ReplyRow{"temperature", kNone, [](std::string* s) { signed char t; WORD r = w_msg_temperature_read(&t); *s = std::to_string(t); return r; }, 0, "25"},
        ReplyRow{"negative_temperature", fault(Fault::Set, 0x1F, 0x2C, 0, 1, 0xF6),
                 [](std::string* s) { signed char t; WORD r = w_msg_temperature_read(&t); *s = std::to_string(t); return r; }, 0, "-10"},
        ReplyRow{"setting_other_item_103", fault(Fault::Set, 0x1F, 0x27, 0, 1, 3),
                 [](std::string*) { BYTE b[6]; return w_msg_user_setting_read(2, b, 6); }, 103, ""},
        ReplyRow{"setting_refused_103", fault(Fault::Set, 0x1F, 0x27, 0, 2, 0),
                 [](std::string*) { BYTE b[6]; return w_msg_user_setting_read(2, b, 6); }, 103, ""},
        ReplyRow{"setting_shorter_than_L_102", fault(Fault::Short, 0x1F, 0x27),
                 [](std::string*) { BYTE b[6]; return w_msg_user_setting_read(2, b, 6); }, 102, ""},
        ReplyRow{"setting_shorter_than_its_size_103", fault(Fault::Short, 0x1F, 0x27, 0, 6),
                 [](std::string*) { BYTE b[6]; return w_msg_user_setting_read(2, b, 6); }, 103, ""},
        ReplyRow{"setting", kNone, [](std::string* s) { BYTE b[6]; WORD r = w_msg_user_setting_read(2, b, 6); *s = reinterpret_cast<char*>(b); return r; }, 0, "12345"},
        ReplyRow{"eeprom_count_differs_103", fault(Fault::Set, 0x20, 2, 0, 6, 6),
                 [](std::string*) { BYTE b[7]; return w_msg_memory_read(1, 2, 0, 0, 33, 7, b); }, 103, ""},
        ReplyRow{"eeprom_write_count_103", fault(Fault::Set, 0x28, 1, 0, 5, 1),
                 [](std::string*) { const BYTE d[2] = {1, 2}; return w_msg_memory_write(1, 2, 0, 22, 2, d); }, 103, ""},
        ReplyRow{"frequency_wrong_echo_102", fault(Fault::WrongEcho, 0x29, 0x70, 1),
                 [](std::string*) { double v; return w_msg_frequency_error_read(&v); }, 102, ""},
        ReplyRow{"rssi_words", kNone, [](std::string* s) { WORD w[20]; WORD r = w_msg_rssi_samples_read(80, w); *s = words_text(w, 3); return r; }, 0, "100 115 130"},
        ReplyRow{"rssi_reply_shorter_than_its_words_103", fault(Fault::Short, 0x29, 0x70, 1, 30),
                 [](std::string*) { WORD w[20]; return w_msg_rssi_samples_read(80, w); }, 103, ""},
        ReplyRow{"block_read", kNone, [](std::string* s) { BYTE b[4]; WORD r = w_msg_block_read(56, b, 4); *s = hex({b, b + 4}); return r; }, 0, "00 12 D6 87"},
        ReplyRow{"block_read_longer_103", fault(Fault::Set, 0xE5, 0x2A, 0, 6, 0),
                 [](std::string*) { BYTE b[4]; return w_msg_block_read(56, b, 4); }, 103, ""},
        ReplyRow{"ad_read", kNone, [](std::string* s) { WORD v; WORD r = w_msg_ad_read(0, &v); *s = std::to_string(v); return r; }, 0, "612"},
        ReplyRow{"ad_short_103", fault(Fault::Short, 0xE5, 0x22), [](std::string*) { WORD v; return w_msg_ad_read(0, &v); }, 103, ""},
        ReplyRow{"cell_write_refused_103", fault(Fault::Set, 0xE5, 0x1F, 0, 2, 0), [](std::string*) { return w_msg_cell_write(0x00FF, 1); }, 103, ""},
        ReplyRow{"display_cell_short_103", fault(Fault::Short, 0xE5, 0x2E), [](std::string*) { return w_msg_display_cell_write(94, 1); }, 103, ""},
        ReplyRow{"mcu_26_refusal_53", fault(Fault::Set, 0x1F, 0x26, 0, 2, 1), [](std::string*) { return w_msg_mcu_26_request(1, nullptr); }, 53, ""},
        ReplyRow{"late_reply_dropped_then_102", fault(Fault::Late, 0x1F, 0x2C),
                 [](std::string*) { signed char t; return w_msg_temperature_read(&t); }, 102, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rp258Test, UserDataTextsMustEndInsideTheReply) {
  phone_.user_data[{3, 1}] = {"ANNA", "+358"};
  // The sizes passed below count characters without the NUL, so each buffer is one byte larger: 21
  // for 20 and 31 for 30. The shortened read confirms it, as size 2 yields "AN" and size 3 yields
  // "+35".
  char name[21], number[31];
  WORD code = 0;
  ASSERT_EQ(w_msg_user_data_read(3, 1, &code, name, 20, number, 30), 0);
  EXPECT_EQ(code, 0x83);
  EXPECT_STREQ(name, "ANNA");
  EXPECT_STREQ(number, "+358");
  // Sizes cut the texts.
  ASSERT_EQ(w_msg_user_data_read(3, 1, &code, name, 2, number, 3), 0);
  EXPECT_STREQ(name, "AN");
  EXPECT_STREQ(number, "+35");
  // A reply whose last text has no NUL is refused rather than read past.
  phone_.add_fault(fault(Fault::Set, 0x1F, 0x1A, 0, 13, 'X'));  // "ANNA\0+358X": the last NUL overwritten
  phone_.user_data[{3, 1}] = {"ANNA", "+358"};
  EXPECT_EQ(w_msg_user_data_read(3, 1, &code, name, 20, number, 30), 103);
  // The number is emptied on the failure, so the "+35" of the previous read does not survive as if
  // it were a fresh answer.
  EXPECT_STREQ(number, "");
}

TEST_F(Rp258Test, SelfTestDetailsCopyNoMoreThanTheBuffer) {
  // Each entry takes three words, or 6 bytes, so thirty need 180 bytes and the buffer of 96 holds
  // sixteen.
  for (int k = 0; k < 30; ++k) phone_.bus_errors.push_back({WORD(k), WORD(0x5555), WORD(0x5554)});
  phone_.bus_error_code = 3;
  BYTE buffer[96];
  WORD code = 0, count = 0;
  ASSERT_EQ(w_msg_self_test_details_read(1, &code, &count, buffer, sizeof buffer), 0);
  EXPECT_EQ(code, 3);
  // The count is the phone's own 30, not the sixteen entries that fit. A caller must limit its
  // loop by its buffer size, not by this count alone.
  EXPECT_EQ(count, 30);
  // The last six bytes are entry 15, complete: the copy ends exactly at the end of the buffer.
  EXPECT_EQ(hex({buffer + 90, buffer + 96}), "00 0F 55 55 55 54");
  // The signal processor's result alone.
  phone_.dsp_test_code = 28;
  // For this part the count and the buffer may be null, with size 0; just the code is delivered.
  ASSERT_EQ(w_msg_self_test_details_read(2, &code, nullptr, nullptr, 0), 0);
  EXPECT_EQ(code, 28);
}

TEST_F(Rp258Test, NoiseSamplesComeInTenFrames) {
  short first[150], second[150];
  ASSERT_EQ(w_msg_noise_samples_read(93, first, second), 0);
  EXPECT_EQ(first[0], -300);
  // 149 x 7 is 1043, which leaves 9 when divided by 11, so the last sample is 300 x 4 / 5 = 240.
  // In the second series 447 leaves 6 when divided by 7, which gives 300. Checking the last sample
  // of each shows that the final frame landed in its place.
  EXPECT_EQ(first[149], short(300 * ((149 * 7) % 11 - 5) / 5));
  EXPECT_EQ(second[149], short(300 * ((149 * 3) % 7 - 3) / 3));
  // A frame out of its order is a wrong answer.
  phone_.add_fault({Fault::Set, 0x29, 0x70, 1, 1, 3, 7});
  EXPECT_EQ(w_msg_noise_samples_read(93, first, second), 103);
}

TEST_F(Rp258Test, PhoneStateMapping) {
  struct Case {
    BYTE code;
    WORD state;
  };
  // Codes 7 and 11 pass through unchanged, while 0, 16 and 24 become 280, 256 and 268.
  for (const Case& c : {Case{0, 280}, Case{7, 7}, Case{11, 11}, Case{16, 256}, Case{24, 268}}) {
    phone_.phone_state = c.code;
    // Starting from 0, which no row expects, shows that the call really wrote the state, even for
    // code 0.
    WORD state = 0;
    ASSERT_EQ(w_msg_phone_state_get(&state), 0);
    EXPECT_EQ(state, c.state) << int(c.code);
  }
}

}  // namespace
}  // namespace rp258_test
