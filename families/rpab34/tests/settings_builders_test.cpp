// The settings and service requests against the simulated phone.
#include "fixture.h"

#include <cstring>
#include <string>

namespace {

using sim::Message;
using sim::RpabPhone;

// The rows' lambdas capture nothing, so a call hands its results to the check that follows it
// through these globals.
BYTE g_head[8];
BYTE g_data[128];
BYTE g_count;
char g_text[64], g_second[64];

// Puts a known filler in the buffers, 0xEE for data and 'x' for text, so that a check can tell a
// byte the call left alone from one it wrote. The filler holds no terminator, so a string
// comparison passes when the call wrote one itself.
void clear() {
  std::memset(g_head, 0xEE, sizeof g_head);
  std::memset(g_data, 0xEE, sizeof g_data);
  std::memset(g_text, 'x', sizeof g_text);
  std::memset(g_second, 'x', sizeof g_second);
  g_count = 0xEE;
}

TEST(SettingsBuilders, Requests) {
  // A row gives its name, the call, the request bytes expected, the return value and, where
  // needed, a step that prepares the phone and a check of the buffers. The empty byte lists go
  // with 100, for calls refused before sending.
  run_rows({
      {"memory item read",
       [] {
         clear();
         // The two limits work separately: "Home number" has 11 characters and is cut to 10,
         // "12345" is cut to 3. The terminator comes on top of the limit, so a buffer needs one
         // byte more than the limit passed.
         return rq_msg_loc_user_memory_read(3, 1, g_head, g_text, 10, g_second, 3);
       },
       {1, 4, 109, 3, 1}, 0,
       [](RpabPhone& p) { p.st.memory_items[{3, 1}] = {"Home number", "12345"}; },
       [] {
         EXPECT_EQ(g_head[2], 1);
         EXPECT_STREQ(g_text, "Home numbe");  // at most the caller's maximum
         EXPECT_STREQ(g_second, "123");
       }},
      {"memory item read with a maximum of 0",
       [] {
         clear();
         // A limit of 0 skips the text instead of returning it empty, so not even a terminator is
         // written. The second text has its own limit and is still copied.
         return rq_msg_loc_user_memory_read(3, 1, g_head, g_text, 0, g_second, 5);
       },
       {1, 4, 109, 3, 1}, 0, [](RpabPhone& p) { p.st.memory_items[{3, 1}] = {"Home", "12345"}; },
       [] {
         EXPECT_EQ(g_text[0], 'x');  // nothing copied
         EXPECT_STREQ(g_second, "12345");
       }},
      {"empty memory item",
       [] {
         clear();
         // The call returns 0 although there is no text, and the buffer keeps its filler. A status
         // of 0 therefore does not prove that a text was written.
         return rq_msg_loc_user_memory_read(4, 1, g_head, g_text, 10, g_second, 10);
       },
       {1, 4, 109, 4, 1}, 0, nullptr, [] { EXPECT_EQ(g_text[0], 'x'); }},
      {"user-interface data",
       [] {
         clear();
         // The limit of 6 takes the five letters and the zero after them. The comparison uses a
         // length of 6 so that the zero is compared too.
         return rq_msg_loc_ui_data_read(1, g_head, g_data, 6);
       },
       {1, 4, 110, 1}, 0, [](RpabPhone& p) { p.st.ui_data[1] = "Hello"; },
       [] { EXPECT_EQ(std::string(reinterpret_cast<char*>(g_data), 6), std::string("Hello\0", 6)); }},
      {"wake-up band",
       [] {
         clear();
         return rq_msg_loc_wakeup_block_read(2, g_head, g_data);
       },
       {1, 4, 135, 2}, 0, [](RpabPhone& p) { p.st.wakeup[2] = std::vector<BYTE>(83, 0x5A); },
       [] {
         // A band has 83 bytes, so index 82 is the last one received and index 83 must still hold
         // the filler.
         EXPECT_EQ(g_data[82], 0x5A);
         EXPECT_EQ(g_data[83], 0xEE);
       }},
      {"wake-up band cut short",
       [] { return rq_msg_loc_wakeup_block_read(2, g_head, g_data); }, {1, 4, 135, 2}, 111,
       [](RpabPhone& p) { p.answer_wrongly(0, 135, cut_to(50)); }},
      {"graphics read bounded by the maximum",
       [] {
         clear();
         return rq_msg_loc_graphics_read(1, 0, 3, g_head, g_data, &g_count);
       },
       {1, 4, 133, 1, 0, 3}, 0, [](RpabPhone& p) { p.st.graphics[{1, 0}] = {1, 2, 3, 4, 5}; },
       [] {
         // The count tells how many bytes the phone holds, 5, while the maximum let just 3 be
         // copied. A caller that loops up to the count must apply its own maximum as well.
         EXPECT_EQ(g_count, 5);
         EXPECT_EQ(Bytes(g_data, g_data + 4), (Bytes{1, 2, 3, 0xEE}));
       }},
      {"graphics of 111 bytes", [] { return rq_msg_loc_graphics_write(1, 0, 111, g_data, g_head); }, {}, 100},
      {"SIM request counted block",
       [] {
         clear();
         return rq_msg_loc_sim_request(27, 0, g_head, g_data, 8, &g_count);
       },
       {1, 4, 114, 27}, 0, nullptr,
       [] {
         // Here the block is shorter than the limit of 8, so the count of 2 is what separates data
         // from filler.
         EXPECT_EQ(g_count, 2);
         EXPECT_EQ(Bytes(g_data, g_data + 3), (Bytes{0x12, 0x34, 0xEE}));
       }},
      {"SIM reply for another selector is not the answer",
       [] { return rq_msg_loc_sim_request(19, 0, g_head, g_data, 8, &g_count); }, {1, 4, 114, 19}, 112,
       [](RpabPhone& p) { p.answer_wrongly(0, 114, [](std::vector<Message>& r) { r[0].data[3] = 27; }); }},
      {"operator data",
       [] {
         clear();
         return rq_msg_loc_operator_read(1, g_head, g_text, 20);
       },
       {1, 4, 140, 1}, 0, nullptr,
       [] {
         // 0x42 is the high byte of 0x42F4, the digit word for country code 244.
         EXPECT_EQ(g_head[2], 0x42);
         EXPECT_STREQ(g_text, "SIM NET");
       }},
      {"operator name of 108", [] { return rq_msg_loc_operator_name_write(1, 2, 3, std::string(108, 'n').c_str(), g_head); },
       {}, 100},
      {"call number of 112", [] { return rq_msg_loc_call(1, std::string(112, '1').c_str(), g_head); }, {}, 100},
      {"parameter text of 112", [] { return rq_msg_param_text(std::string(112, 't').c_str()); }, {}, 100},
      {"parameter text", [] { return rq_msg_param_text("ab"); }, {8, 1, 3, 'a', 'b', 0}, 0},
      {"start-up tests written", [] { static const BYTE m[2] = {0x81, 0x01}; return rq_msg_loc_startup_tests_write(9, m, g_head); },
       {1, 4, 210, 9, 0x81, 0x01}, 0, nullptr, nullptr},
      {"value-added service with its name",
       [] {
         clear();
         // The two arrays are placed ten bytes apart with a limit of 8 each, so they cannot
         // overlap. The next row lowers that limit to 1 and gets 111 instead of shortened arrays.
         return rq_msg_loc_vas_read(2, 1, g_head, g_data, g_data + 10, 8, g_text, 21);
       },
       {1, 4, 150, 2, 1}, 0, nullptr,
       [] {
         EXPECT_EQ(Bytes(g_data, g_data + 2), (Bytes{0x11, 0x12}));
         EXPECT_EQ(Bytes(g_data + 10, g_data + 12), (Bytes{0x21, 0x22}));
         EXPECT_STREQ(g_text, "SERVICE NAME........");
       }},
      {"value-added service arrays longer than the caller's",
       [] { return rq_msg_loc_vas_read(1, 1, g_head, g_data, g_data + 10, 1, g_text, 21); }, {1, 4, 150, 1, 1}, 111},
      {"value-added service without its name", [] { return rq_msg_loc_vas_read(2, 1, g_head, g_data, g_data + 10, 8, g_text, 21); },
       {1, 4, 150, 2, 1}, 111, [](RpabPhone& p) { p.answer_wrongly(0, 150, cut_to(20)); }},
      {"display test start", [] { return rq_msg_loc_display_test(1, 3, g_data); }, {1, 4, 211, 1, 3}, 0},
      {"product information written",
       [] { return rq_msg_loc_prod_info_text_write(2, "7654321", g_head); }, {1, 4, 203, 2, '7', '6', '5', '4', '3', '2', '1', 0},
       0},
  });
}

}  // namespace
