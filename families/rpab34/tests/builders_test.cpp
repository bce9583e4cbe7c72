// The request builders against the simulated phone: the bytes each sends,
// its result, and what it takes from the reply.
#include "fixture.h"

#include <array>

#include <cstring>
#include <string>

namespace {

using sim::Message;
using sim::RpabPhone;

// Changes byte k of the first reply's data (message byte k + 14).
RpabPhone::Change set_byte(std::size_t k, BYTE v, std::size_t reply = 0) {
  // The lambda keeps its own copies of k, v and reply, because it runs only when the phone
  // answers, long after this call has returned. A reply number or byte position that the phone did
  // not send changes nothing and raises no error, so a row with a wrong position would see the
  // untouched reply.
  return [=](std::vector<Message>& replies) {
    if (replies.size() > reply && replies[reply].data.size() > k) replies[reply].data[k] = v;
  };
}

// A row's call writes these and its check reads them afterwards, so they live outside both
// lambdas. They also survive from row to row: a check on them proves a write only if the row
// cleared them first or expects a value that earlier rows did not leave.
BYTE g_data[128];
BYTE g_byte;
WORD g_words[32];
char g_text[64];
RqPhoneState g_state;
// The burst of ten replies fills all 150 places, and its check looks at the last one, index 149.
short g_i[150], g_q[150];
float g_f[6];

// Fills the outputs with values no row expects, so that a byte the builder leaves alone can be
// told from one it wrote. The text gets 'x' throughout and no terminator, so a builder that forgot
// the terminating zero would fail the string comparison. The burst and frequency arrays, g_i, g_q
// and g_f, are not covered.
void clear_outputs() {
  std::memset(g_data, 0xEE, sizeof g_data);
  g_byte = 0xEE;
  std::memset(g_words, 0xEE, sizeof g_words);
  std::memset(g_text, 'x', sizeof g_text);
  std::memset(&g_state, 0xEE, sizeof g_state);
}

TEST(Builders, MemoryRequests) {
  auto read8 = [] {
    clear_outputs();
    return rq_msg_loc_memory_read(1, 8, 0, 4, g_data, &g_byte);
  };
  auto set_block8 = [](RpabPhone& p) { p.st.memory[{1, 8, 0}] = {10, 20, 0x9C, 0x4F}; };
  // A row holds its name, the call, the request bytes expected, the result expected, then
  // optionally a change to the phone and a check of the outputs. An empty request list goes with
  // calls that are refused before anything is sent.
  run_rows({
      {"read a tuning block", read8, {1, 4, 1, 1, 8, 0, 0, 4}, 0, set_block8,
       [] {
         // Four bytes were asked for and five are compared: the fifth must still be the 0xEE fill,
         // which shows that nothing is written past the count.
         EXPECT_EQ(Bytes(g_data, g_data + 5), (Bytes{10, 20, 0x9C, 0x4F, 0xEE}));
         EXPECT_EQ(g_byte, 4);
       }},
      {"read copies no more than asked",
       [] {
         // The phone's block holds four bytes but the caller asks for two, so the third output
         // byte must keep its fill.
         clear_outputs();
         return rq_msg_loc_memory_read(1, 8, 0, 2, g_data, &g_byte);
       },
       {1, 4, 1, 1, 8, 0, 0, 2}, 0, set_block8,
       [] { EXPECT_EQ(Bytes(g_data, g_data + 3), (Bytes{10, 20, 0xEE})); }},
      {"read echoing another address", read8, {1, 4, 1, 1, 8, 0, 0, 4}, 111,
       [](RpabPhone& p) { p.answer_wrongly(0, 1, set_byte(6, 1)); },
       [] { EXPECT_EQ(g_data[0], 0xEE); }},
      {"read echoing another area", read8, {1, 4, 1, 1, 8, 0, 0, 4}, 111,
       [](RpabPhone& p) { p.answer_wrongly(0, 1, set_byte(3, 3)); }},
      {"read whose data stop short", read8, {1, 4, 1, 1, 8, 0, 0, 4}, 111,
       [=](RpabPhone& p) {
         // The block is set first so that the phone has real values to send. The first output byte
         // would then be 10 if a shortened reply were copied in part; the 0xEE expected below
         // shows that the length is judged before any copying.
         set_block8(p);
         p.answer_wrongly(0, 1, cut_to(10));
       },
       [] { EXPECT_EQ(g_data[0], 0xEE); }},
      {"write", [] { static const BYTE d[] = {1, 2, 3}; return rq_msg_loc_memory_write(1, 13, 0, 3, d, &g_byte); },
       {1, 4, 2, 1, 13, 0, 0, 3, 1, 2, 3}, 0, nullptr, [] { EXPECT_EQ(g_byte, 0); }},
      {"write echoing another block",
       [] { static const BYTE d[] = {1}; return rq_msg_loc_memory_write(1, 13, 0, 1, d, &g_byte); },
       {1, 4, 2, 1, 13, 0, 0, 1, 1}, 111, [](RpabPhone& p) { p.answer_wrongly(0, 2, set_byte(4, 12)); }},
  });
}

TEST(Builders, PhoneStateAndIdentity) {
  auto state = [] {
    clear_outputs();
    return rq_msg_loc_phone_state(1, &g_state);
  };
  // Each field gets a different value, so two fields taken from each other's places would show.
  // The two halves of 0x1234 differ as well, which makes a swapped byte order visible.
  auto fill = [](RpabPhone& p) {
    p.st.mode = 2;
    p.st.variant = '!';
    p.st.band = 9;
    p.st.extended_range = 1;
    p.st.state_word = 0x1234;
    p.st.state_byte10 = 7;
  };
  run_rows({
      {"phone state", state, {1, 4, 100, 1}, 0, fill,
       [] {
         EXPECT_EQ(g_state.mode, 2);
         EXPECT_EQ(g_state.variant, '!');
         EXPECT_EQ(g_state.band, 9);
         EXPECT_EQ(g_state.extended_range, 1);
         EXPECT_EQ(g_state.word, 0x1234);
         EXPECT_EQ(g_state.byte10, 7);
       }},
      {"phone state without byte 10", state, {1, 4, 100, 1}, 0,
       [=](RpabPhone& p) {
         // The phone still has 7 for byte 10 but its shorter reply leaves it out. The expected 0
         // is neither that 7 nor the 0xEE fill, so the builder itself must write the zero.
         fill(p);
         p.st.short_state_reply = true;
       },
       [] { EXPECT_EQ(g_state.byte10, 0); }},
      {"phone state too short", state, {1, 4, 100, 1}, 111,
       [](RpabPhone& p) { p.answer_wrongly(0, 100, cut_to(11)); }, [] { EXPECT_EQ(g_state.mode, 0xEE); }},
      {"serial number",
       [] {
         clear_outputs();
         return rq_msg_loc_serial_number_read(g_text, 20, &g_byte);
       },
       {1, 4, 102}, 0, nullptr,
       [] {
         EXPECT_STREQ(g_text, "357001234567890");
         EXPECT_EQ(g_byte, 1);
       }},
      {"serial number into a buffer under 16", [] { return rq_msg_loc_serial_number_read(g_text, 15, &g_byte); },
       {}, 100},
      {"serial number without a terminator stops at the reply's end",
       [] {
         // The eight digits start at reply byte 4, so a cut to 12 bytes ends the reply right after
         // the last digit, with no zero behind it. Since g_text is full of 'x', the terminator
         // that the check needs has to come from the builder.
         clear_outputs();
         return rq_msg_loc_serial_number_read(g_text, 20, &g_byte);
       },
       {1, 4, 102}, 0,
       [](RpabPhone& p) {
         p.st.serial = "12345678";
         p.answer_wrongly(0, 102, cut_to(12));
       },
       [] { EXPECT_STREQ(g_text, "12345678"); }},
      {"product information text",
       [] {
         clear_outputs();
         return rq_msg_loc_prod_info_text_read(3, &g_byte, g_text, 10);
       },
       {1, 4, 202, 3}, 0, nullptr,
       [] {
         EXPECT_EQ(g_byte, 0);
         EXPECT_STREQ(g_text, "123456");
       }},
      {"product information cut to the caller's size",
       [] {
         // A size of 4 counts the terminator: three characters of the text, "NHE", and the zero.
         clear_outputs();
         return rq_msg_loc_prod_info_read(5, &g_byte, reinterpret_cast<BYTE*>(g_text), 4);
       },
       {1, 4, 200, 5}, 0, nullptr, [] { EXPECT_STREQ(g_text, "NHE"); }},
      {"warranty refused", [] { return rq_msg_loc_warranty_read(2, &g_byte, g_text, 10); }, {1, 4, 204, 2}, 0,
       [](RpabPhone& p) { p.refuse(204, 7); }, [] { EXPECT_EQ(g_byte, 7); }},
      {"product information without a status byte", [] { return rq_msg_loc_prod_info_read(5, &g_byte, g_data, 9); },
       {1, 4, 200, 5}, 111, [](RpabPhone& p) { p.answer_wrongly(0, 200, cut_to(4)); }},
      {"SIM lock", [] { return rq_msg_loc_sim_lock_read(g_data); }, {1, 4, 138}, 0,
       [](RpabPhone& p) { p.st.sim_lock = 1; }, [] { EXPECT_EQ(g_data[0], 1); }},
      {"SIM lock reply short", [] { return rq_msg_loc_sim_lock_read(g_data); }, {1, 4, 138}, 111,
       [](RpabPhone& p) { p.answer_wrongly(0, 138, cut_to(22)); }},
  });
}

// 130 bytes that tell their places apart.
const BYTE* long_data() {
  // The array is static so that the returned pointer stays valid for the request lambdas and the
  // expected bytes alike. Steps of 3 modulo 256 do not repeat within 130 places: byte 0 is 1, byte
  // 85 is 256 and wraps to 0, byte 129 is 388 and wraps to 132.
  static const auto bytes = [] {
    std::array<BYTE, 130> b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = BYTE(i * 3 + 1);
    return b;
  }();
  return bytes.data();
}

// Arguments outside their range give 100 and an empty request, and the rows pair the last accepted
// value with the first refused one where a limit is tested. Words go out high byte first: WORD(-5)
// is 0xFFFB and is sent as 0xFF, 0xFB.
TEST(Builders, TextsAndChannelsAreCheckedBeforeSending) {
  // Together 100 + 7 = 107 characters are still accepted, and 100 + 8 = 108 are not. The rows
  // capture these strings by reference, so they must outlive the run_rows call.
  const std::string t100(100, 'a'), t7(7, 'b'), t8(8, 'b');
  run_rows({
      {"user memory texts of 107", [&] { return rq_msg_loc_user_memory_write(3, 1, t100.c_str(), t7.c_str(), g_data); },
       [&] {
         // Five leading bytes, then each text with its own terminating zero: 5 + 100 + 1 + 7 + 1 =
         // 114 bytes.
         Bytes b = {1, 4, 108, 3, 1};
         b.insert(b.end(), t100.begin(), t100.end());
         b.push_back(0);
         b.insert(b.end(), t7.begin(), t7.end());
         b.push_back(0);
         return b;
       }(),
       0},
      {"user memory texts of 108", [&] { return rq_msg_loc_user_memory_write(3, 1, t100.c_str(), t8.c_str(), g_data); },
       {}, 100},
      // The longest requests fill the 125 data bytes of a message.
      {"memory write of 117 bytes", [] { return rq_msg_loc_memory_write(1, 2, 0x0304, 117, long_data(), g_data); },
       [] {
         // Eight leading bytes and 117 of data make exactly 125. The address 0x0304 appears as 3,
         // 4, high byte first, and the count follows it.
         Bytes b = {1, 4, 2, 1, 2, 3, 4, 117};
         b.insert(b.end(), long_data(), long_data() + 117);
         return b;
       }(),
       0},
      {"memory write of 118 bytes", [] { return rq_msg_loc_memory_write(1, 2, 0x0304, 118, long_data(), g_data); }, {},
       100},
      {"data write of 121 bytes", [] { return rq_msg_loc_data_write(121, long_data(), g_data); },
       [] {
         // Only four bytes precede the data here, so the limit is 121 instead of 117: 4 + 121 =
         // 125.
         Bytes b = {1, 4, 103, 121};
         b.insert(b.end(), long_data(), long_data() + 121);
         return b;
       }(),
       0},
      {"data write of 122 bytes", [] { return rq_msg_loc_data_write(122, long_data(), g_data); }, {}, 100},
      {"user memory with an empty second text", [] { return rq_msg_loc_user_memory_write(1, 2, "ab", "", g_data); },
       {1, 4, 108, 1, 2, 'a', 'b', 0, 0}, 0},
      {"channel 0", [] { static const WORD c[6] = {0, 1, 2, 3, 4, 5}; return rq_msg_loc_dsp_channels(c); }, {}, 100},
      {"channel 377", [] { static const WORD c[6] = {1, 2, 3, 4, 5, 377}; return rq_msg_loc_dsp_channels(c); }, {},
       100},
      {"channels 1, 8, 9, 376",
       [] { static const WORD c[6] = {1, 8, 9, 376, 1, 1}; return rq_msg_loc_dsp_channels(c); },
       [] {
         // The map runs backwards: channel n sits in byte 46 - (n - 1) / 8, at bit (n - 1) % 8.
         // Channel 9 gives byte 45, bit 0; channel 376 gives byte 0, bit 7. The 47 bytes hold 47 *
         // 8 = 376 channels, which is why 377 is refused. Channel 1 is passed three times and just
         // sets the same bit again.
         Bytes b = {1, 4, 118, 2, 51, 15, 0, 4};
         Bytes map(47, 0);
         map[46] = 0x81;  // channels 1 and 8
         map[45] = 0x01;  // 9
         map[0] = 0x80;   // 376
         b.insert(b.end(), map.begin(), map.end());
         b.push_back(0);
         return b;
       }(),
       0},
      {"signal-processor flags of 2", [] { return rq_msg_loc_dsp_flags(1, 2); }, {}, 100},
      {"signal-processor flags", [] { return rq_msg_loc_dsp_flags(1, 0); }, {1, 4, 118, 2, 3, 56, 1, 0}, 0},
      {"signal-processor message 31", [] { return rq_msg_loc_dsp_three(7, 8, 9); }, {1, 4, 118, 2, 4, 31, 7, 8, 9}, 0},
      {"I/Q table selector 4", [] { return rq_msg_loc_dsp_iq_table(4, g_data); }, {}, 100},
      {"transmitter path low byte 0", [] { return rq_msg_loc_tx_control(60, 5, 2, 0); }, {}, 100},
      {"transmitter control", [] { return rq_msg_loc_tx_control(700 - 511, 5, 2, 1); }, {1, 4, 120, 0, 189, 5, 2, 1},
       0},
      {"receiver control",
       [] { return rq_msg_loc_rx_control(60, 1, 0x1234, WORD(-5), 1, 0); },
       {1, 4, 119, 0, 60, 0, 1, 0x12, 0x34, 0xFF, 0xFB, 1, 0}, 0},
  });
}

// These requests start with 2, 4 instead of 1, 4. For a burst, a reply whose number is out of step
// gives 111, while a reply that never comes gives 112.
TEST(Builders, SignalProcessorRequests) {
  run_rows({
      {"RSSI step takes the magnitude",
       [] { return rq_msg_dsp_rssi_value_set(-9, &g_byte, g_words); }, {2, 4, 5, 9}, 0, nullptr,
       [] {
         // The step of -9 is sent as 9, and the phone's readings are 200 + 24 * i + 9: 209 for the
         // first and 665 for the twentieth. Checking both ends shows that all twenty words arrive
         // in order.
         EXPECT_EQ(g_words[0], 209);
         EXPECT_EQ(g_words[19], 200 + 24 * 19 + 9);
       }},
      {"frequency error",
       [] { return rq_msg_dsp_frequency_error(g_f); }, {2, 4, 6}, 0,
       [](RpabPhone& p) {
         p.st.afc = 1000;
         p.answer_wrongly(0, 6, [](std::vector<Message>& r) {
           // After the status byte 0 come six words, high byte first. The first three are taken as
           // they are: 0x02BC is 700, 0x03E8 is 1000, 0x0514 is 1300. The last three are signed
           // and divided by 2048: 0xF800 is -2048 and gives -1, and 0x1000 is 4096 and gives 2.
           Bytes d = {2, 4, 6, 0, 0x02, 0xBC, 0x03, 0xE8, 0x05, 0x14, 0xF8, 0x00, 0x00, 0x00, 0x10, 0x00};
           r[0].data = d;
         });
       },
       [] {
         // Exact comparison is sound here because all six values can be held in a float without
         // rounding.
         EXPECT_EQ(g_f[0], 700.0f);
         EXPECT_EQ(g_f[1], 1000.0f);
         EXPECT_EQ(g_f[2], 1300.0f);
         EXPECT_EQ(g_f[3], -1.0f);
         EXPECT_EQ(g_f[4], 0.0f);
         EXPECT_EQ(g_f[5], 2.0f);
       }},
      {"frequency error with a status", [] { return rq_msg_dsp_frequency_error(g_f); }, {2, 4, 6}, 111,
       [](RpabPhone& p) { p.refuse(6, 1); }},
      {"burst of ten replies", [] { return rq_msg_dsp_burst_read(10, g_i, g_q); }, {2, 4, 12, 10}, 0, nullptr,
       [] {
         EXPECT_EQ(g_i[0], 81);
         EXPECT_EQ(g_q[0], 0);
         // The array starts out zeroed and no earlier row writes it, so a value other than 0 in
         // the last place shows that the tenth reply was stored too.
         EXPECT_NE(g_i[149], 0);
       }},
      {"burst whose fourth reply is number 5", [] { return rq_msg_dsp_burst_read(10, g_i, g_q); }, {2, 4, 12, 10},
       111, [](RpabPhone& p) { p.answer_wrongly(0, 12, set_byte(3, 5, 3)); }},
      {"burst stopping after nine", [] { return rq_msg_dsp_burst_read(10, g_i, g_q); }, {2, 4, 12, 10}, 112,
       [](RpabPhone& p) { p.answer_wrongly(0, 12, [](std::vector<Message>& r) { r.pop_back(); }); }},
      {"RSSI reading", [] { return rq_msg_loc_rssi_read(reinterpret_cast<short*>(g_words)); }, {2, 4, 15}, 0,
       nullptr, [] { EXPECT_EQ(short(g_words[0]), -110 * 64); }},
  });
}

// The request begins with the parameter's own number and has no leading pair such as 1, 4. A reply
// that is too short gives 111, but one with another number does not count as the answer at all, so
// the call runs into 112.
TEST(Builders, ParameterRequests) {
  run_rows({
      {"byte reading", [] { return rq_msg_param_byte(4, 1, 2, {0x0B, 0x01}, &g_byte); }, {4, 1, 2, 0x0B, 0x01}, 0,
       [](RpabPhone& p) { p.st.param_values[4] = 3; }, [] { EXPECT_EQ(g_byte, 3); }},
      {"word reading", [] { return rq_msg_param_word(42, 2, 0, g_words); }, {42, 2, 0}, 0,
       [](RpabPhone& p) { p.st.param_values[42] = 0x0321; }, [] { EXPECT_EQ(g_words[0], 0x0321); }},
      {"word reading short", [] { return rq_msg_param_word(42, 2, 0, g_words); }, {42, 2, 0}, 111,
       [](RpabPhone& p) { p.answer_wrongly(3, 42, cut_to(3)); }},
      {"setting", [] { return rq_msg_param_set(74, 0, 1, {78}); }, {74, 0, 1, 78}, 0},
      {"reply with another id", [] { return rq_msg_param_set(78, 0, 1, {140}); }, {78, 0, 1, 140}, 112,
       [](RpabPhone& p) { p.answer_wrongly(3, 78, set_byte(0, 79)); }},
  });
}

class TimeOuts : public PhoneTest {};

TEST_F(TimeOuts, EachRequestWaitsItsOwnTime) {
  // Static, so that the lambdas in the table can use it without a capture.
  static const BYTE map[1] = {1};
  const struct {
    const char* name;
    std::function<WORD()> call;
    int sub;
    double seconds;
  } table[] = {
      {"factory setting", [] { return rq_msg_loc_mode_param_set(127, 0); }, 101, 15},
      {"self-test run", [] { return rq_msg_loc_self_test_run(1, map, nullptr); }, 206, 30},
      {"phone state", [] { return rq_msg_loc_phone_state(1, nullptr); }, 100, 5},
      {"parameter", [] { return rq_msg_param_set(74, 0, 1, {0}); }, 74, 5},
  };
  for (const auto& row : table) {
    // Faults of the previous row are removed first, so that only this row's sub-command goes
    // unanswered. The -1 stands in place of a message type because the table mixes test requests
    // with a parameter request.
    phone.clear_faults();
    phone.stay_silent(-1, row.sub);
    const double start = seconds();
    EXPECT_EQ(row.call(), 112) << row.name;
    // The wait has to fall in a narrow window: for 15 seconds, more than 14 and at most 15.01. A
    // request using another row's time would miss it.
    EXPECT_GT(seconds() - start, row.seconds - 1) << row.name;
    EXPECT_LE(seconds() - start, row.seconds + 0.01) << row.name;
  }
  // Once the phone answers again, the request that timed out first must succeed, so a time-out may
  // leave nothing behind that spoils a later call.
  phone.clear_faults();
  EXPECT_EQ(rq_msg_loc_mode_param_set(127, 0), 0);
}

// Only 0, 2, 7 and 8 have results of their own; 1, 3 and 255 stand for the remaining values, which
// fall back to the general 53.
TEST(ReplyStatus, Conversion) {
  const struct {
    BYTE status;
    WORD pci;
  } table[] = {{0, 0}, {2, 305}, {7, 302}, {8, 303}, {1, 53}, {3, 53}, {255, 53}};
  // The cast to int makes a failure print the status as a number; a BYTE would be printed as a
  // character.
  for (const auto& row : table) EXPECT_EQ(rq_pci_reply_status_convert(row.status), row.pci) << int(row.status);
}

}  // namespace
