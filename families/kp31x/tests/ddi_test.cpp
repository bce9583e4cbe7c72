// User-data messages and the PCI wrappers against the simulated phone.
#include "fixture.h"

#include "pci/pci_wrappers.h"

#include <cstring>

namespace {

using P = sim::Kp31xPhone;

// Each row holds a name, the call, the request bytes expected, the result and the error text, then
// optionally a step that prepares the phone, a check afterwards and a flag. The flag is false in
// rows where nothing may be sent. The call's result reports the exchange, while st carries the
// phone's own status: a refused read returns 0 with st at 142 and leaves the caller's number
// untouched.
TEST(DdiRows, Builders) {
  // Static because the row lambdas capture nothing and so cannot use ordinary locals. The rows
  // share these variables, so a row that depends on an earlier content has to plant it first. The
  // group read puts 0xEE in b[2] and passes a limit of 2: the full length 3 is reported, b[1] is
  // filled and b[2] must survive.
  static BYTE st, x, y, r3, b[600];
  // Some rows preload these with "keep" or "old" to prove that a refused read, or a mode name
  // reply without text, writes nothing. The sizes match the limit of 32 passed to the reads.
  static char num[32], name[32];
  // Receives the logo length the phone reports, which may exceed the number of bytes copied.
  static WORD wl;
  // When a call sends more than one request, the bytes compared are those of the later one: the
  // mode name read row first writes "Car" and then expects only {0, 26, 3}. Multi-byte numbers go
  // out high byte first, so the year 2001 becomes 0x07, 0xD1. In the calendar request the fifth
  // byte is 19 plus the text lengths, 29 for ten digits. The oversized logo row has 1020 logo
  // bytes plus nine others, 1029 in all, over the limit of 1024.
  run_rows({
      {"scm write", [] { return ddi_scm_entry_write(2, 5, "123", "Anna", 1, &st); },
       {0, 4, 2, 5, 3, '1', '2', '3', 4, 'A', 'n', 'n', 'a', 1}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ((p.st.scm[2][5]), (P::ScmEntry{"123", "Anna", 1})); EXPECT_EQ(st, 1); }},
      // the number's length is one byte: 255 digits go out, 256 are refused
      {"scm write 255 digits", [] { return ddi_scm_entry_write(2, 5, std::string(255, '7').c_str(), "", 1, &st); },
       [] { Bytes q{0, 4, 2, 5, 255}; q.insert(q.end(), 255, '7'); q.insert(q.end(), {0, 1}); return q; }(), 0, "",
       nullptr, [](P& p) { EXPECT_EQ(p.st.scm[2][5].number, std::string(255, '7')); }},
      {"scm write 256 digits", [] { return ddi_scm_entry_write(2, 5, std::string(256, '7').c_str(), "", 1, &st); },
       {}, 100, "ddi_scm_entry_write: 'len > 255'", nullptr, nullptr, false},
      {"scm read without the group byte", [] { return ddi_scm_entry_read(2, 5, nullptr, &st, num, name, nullptr, 32, 32); },
       {0, 1, 2, 5, 0}, 112, "ddi_scm_entry_read: 'reply too short'",
       [](P& p) { p.st.scm[2][5] = {"123", "Anna", 4}; p.answer_wrongly(3, 0, 1, [](Bytes& d) { d.pop_back(); }); }},
      {"scm read", [] { BYTE g = 0; WORD rc = ddi_scm_entry_read(2, 5, nullptr, &st, num, name, &g, 32, 32); EXPECT_EQ(g, 4); return rc; },
       {0, 1, 2, 5, 0}, 0, "", [](P& p) { p.st.scm[2][5] = {"123", "Anna", 4}; },
       [](P&) { EXPECT_STREQ(num, "123"); EXPECT_STREQ(name, "Anna"); EXPECT_EQ(st, 1); }},
      {"scm read refused", [] { std::strcpy(num, "keep"); WORD rc = ddi_scm_entry_read(2, 9, nullptr, &st, num, name, nullptr, 32, 32); EXPECT_EQ(st, 142); EXPECT_STREQ(num, "keep"); return rc; },
       {0, 1, 2, 9, 0}},
      {"scm code 99", [] { return ddi_scm_entry_read(2, 5, nullptr, &st, num, name, nullptr, 32, 32); },
       {0, 1, 2, 5, 0}, 112, "ddi_scm_entry_read: ktx_msg_io: 'status != KTX_OK'",
       [](P& p) { p.answer_wrongly(3, 0, 1, [](Bytes& d) { d[1] = 99; }); }},
      {"scm silent", [] { return ddi_scm_entry_read(2, 5, nullptr, &st, num, name, nullptr, 32, 32); },
       {0, 1, 2, 5, 0}, 113, "ddi_scm_entry_read: ktx_msg_io: 'status != KTX_OK'", [](P& p) { p.stay_silent(3); }},
      {"scm status", [] { BYTE a, c; WORD rc = ddi_scm_memory_status_read(2, nullptr, &a, &c, &st); EXPECT_EQ(a + c, 100); return rc; }, {0, 7, 2}},
      {"group store", [] { const BYTE logo[3] = {1, 2, 3}; return ddi_scm_cli_group_store(1, "Fam", 72, 14, 3, logo, &st); },
       {0, 19, 1, 3, 'F', 'a', 'm', 72, 14, 0, 3, 1, 2, 3}},
      {"group store 1024", [] { static BYTE logo[1020]; return ddi_scm_cli_group_store(1, "F", 72, 14, 1020, logo, &st); },
       {}, 100, "ddi_scm_cli_group_store: 'data_len > 1024'", nullptr, nullptr, false},
      {"group read", [] { WORD rc = ddi_scm_cli_group_read(1, 32, name, &x, &y, 2, &wl, b, &st); EXPECT_EQ(wl, 3); EXPECT_EQ(b[1], 2); EXPECT_EQ(b[2], 0xEE); return rc; },
       {0, 16, 1}, 0, "", [](P& p) { b[2] = 0xEE; p.st.groups[1] = {"Fam", 72, 14, {1, 2, 3}}; }},
      {"speed key", [] { BYTE m, l; WORD rc = ddi_scm_speed_key_read(3, &m, &l, &st); EXPECT_EQ(m, 3); return rc; }, {0, 22, 3}, 0, "",
       [](P& p) { p.st.speed_keys[3] = {3, 7}; }},
      {"speed assign", [] { return ddi_scm_speed_key_assign(4, 2, 9, &st); }, {0, 25, 4, 2, 9}},
      {"settings set", [] { return ddi_ui_settings_set(7, 5, 9, &st); }, {0, 16, 1, 7, 5, 9}, 0, "",
       [](P& p) { p.st.ui_settings[{7, 5}] = 0; }, [](P& p) { EXPECT_EQ((p.st.ui_settings[{7, 5}]), 9); }},
      // o1 is the pass the phone answers for, o2 the setting's value
      {"settings get", [] { BYTE o1, o2; WORD rc = ddi_ui_settings_get(7, 5, &o1, &o2, nullptr, nullptr, nullptr, &st); EXPECT_EQ(o1, 7); EXPECT_EQ(o2, 4); return rc; }, {0, 19, 1, 7, 5}, 0, "",
       [](P& p) { p.st.ui_settings[{7, 5}] = 4; }},
      {"notes read", [] { BYTE w, h; char t[8]; WORD rc = ddi_welcome_notes_read(8, t, 4, b, &w, &h, &st); EXPECT_STREQ(t, "Hello"); EXPECT_EQ(w, 16); EXPECT_EQ(h, 2); EXPECT_EQ(b[3], 4); return rc; },
       {0, 22}, 0, "", [](P& p) { p.st.welcome_text = "Hello"; p.st.welcome_w = 16; p.st.welcome_h = 2; p.st.welcome_bitmap = {1, 2, 3, 4}; }},
      {"notes walk bounded", [] { BYTE w = 9, h = 9; WORD rc = ddi_welcome_notes_read(8, nullptr, 4, b, &w, &h, &st); EXPECT_EQ(w, 0); return rc; },
       {0, 22}, 0, "", [](P& p) { p.answer_wrongly(5, 0, 22, [](Bytes& d) { d = {0, 23, 2, 1, 200, 200, 1, 2}; }); }},
      {"bitmap 84x48", [] { static BYTE d[480]; return ddi_welcome_note_bitmap_store(d, 84, 48, &st); },
       [] { Bytes q{0, 24, 1, 1, 84, 48}; q.resize(486); return q; }()},
      {"text store", [] { return ddi_welcome_note_text_store("Hi", &st); }, {0, 24, 1, 2, 2, 'H', 'i'}},
      {"mode name write", [] { return msg_ddi_welcome_notes_read(3, "Car", &st); }, {0, 28, 1, 3, 6, 3, 3, 'C', 'a', 'r'}},
      {"mode name read L=2", [] { BYTE xx = 0; std::strcpy(name, "old"); WORD rc = ddi_ui_sett_mode_name_read(3, 32, name, &xx, &st); EXPECT_EQ(xx, 9); EXPECT_STREQ(name, "old"); return rc; },
       {0, 26, 3}, 0, "", [](P& p) { p.answer_wrongly(5, 0, 26, [](Bytes& d) { d = {0, 27, 1, 1, 3, 2, 9, 0}; }); }},
      {"mode name read", [] { msg_ddi_welcome_notes_read(3, "Car", &st); return ddi_ui_sett_mode_name_read(3, 32, name, nullptr, &st); },
       {0, 26, 3}, 0, "", nullptr, [](P&) { EXPECT_STREQ(name, "Car"); }},
      {"operator logo", [] { const BYTE c[3] = {0x42, 0xF0, 0x10}; const BYTE l[2] = {5, 6}; return ddi_operator_logo_update(1, c, 2, l, &st); },
       {0, 48, 1, 0x42, 0xF0, 0x10, 0, 2, 5, 6}},
      {"time set", [] { return ddi_time_set(2001, 2, 3, 4, 5, 6, &st); }, {0, 96, 1, 1, 7, 0x07, 0xD1, 2, 3, 4, 5, 6}},
      {"time query any code", [] { WORD yr; BYTE mo, d, h, mi, s; WORD rc = ddi_time_query(&yr, &mo, &d, &h, &mi, &s, &st); EXPECT_EQ(yr, 2000); return rc; },
       {0, 98}, 0, "", [](P& p) { p.answer_wrongly(17, 0, 98, [](Bytes& d) { d[1] = 5; }); }},
      {"alarm 33", [] { st = 0; WORD rc = ddi_alarm_time_set(33, 1, 2, &st); EXPECT_EQ(st, 125); return rc; }, {}, 0, "", nullptr, nullptr, false},
      {"alarm set", [] { return ddi_alarm_time_set(32, 7, 30, &st); }, {0, 107, 1, 32, 3, 0, 7, 30}},
      {"alarm query", [] { BYTE s = 9, t[2]; WORD rc = ddi_alarm_time_query(32, &s, 2, t, &st); EXPECT_EQ(t[1], 30); EXPECT_EQ(s, 1); return rc; }, {0, 109}, 0, "",
       [](P& p) { p.st.alarm_t2 = 30; }},
      {"alarm missing", [] { BYTE s, t[2]; WORD rc = ddi_alarm_time_query(32, &s, 2, t, &st); EXPECT_EQ(st, 0); return rc; }, {0, 109}, 0, "",
       [](P& p) { p.answer_wrongly(17, 0, 109, [](Bytes& d) { d = {0, 110, 1, 1, 33, 3, 0, 0, 0}; }); }},
      {"calendar set", [] { DDI_CALENDAR_FIELDS f{}; return ddi_calendar_item_set(&f, "0123456789", nullptr, &r3, &st); },
       [] { Bytes q{0, 100, 1, 16, 29}; q.resize(20); q.push_back(10); for (char c : std::string("0123456789")) q.push_back(BYTE(c)); q.push_back(0); return q; }(),
       0, "", nullptr, [](P&) { EXPECT_GE(plat::clk::now_us(), 200000u); }},
  });
}

// Stores an item and reads it back through the same simulated phone, so both directions have to
// agree on the field order. Querying an item that does not exist still returns 0, and only the
// status tells the caller.
TEST(DdiRows, CalendarRoundTrip) {
  // Set up ahead of the calls because storing a calendar item takes time: the calendar row above
  // expects the clock to stand at 200000 microseconds or more afterwards.
  vtest::VirtualTime t;
  P p;
  // This is a plain TEST without the PhoneTest fixture, so it has to attach its own phone to the
  // fake link.
  fake_ktx::reset(&p);
  // The values differ from field to field, so swapped bytes or shifted fields cannot pass
  // unnoticed. The second record starts at zero and is filled by the query.
  DDI_CALENDAR_FIELDS f{1, 0x0203, {4, 5, 6, 7, 8}, 0x090A, {11, 12, 13, 14, 15}}, g{};
  BYTE st = 0;
  ASSERT_EQ(ddi_calendar_item_set(&f, "Meet", "Room 5", nullptr, &st), 0);
  // Both sizes are passed to the query as 16, and the two texts fit with their terminators.
  char t1[16], t2[16];
  // The first item stored is number 1, not 0.
  ASSERT_EQ(ddi_calendar_item_query(1, &g, 16, t1, 16, t2, &st), 0);
  // Status 1 is the success value; the return value alone would not show that an item was found.
  EXPECT_EQ(st, 1);
  // The two-byte fields must come back with their bytes in the original order, 0x0203 and not
  // 0x0302.
  EXPECT_EQ(g.b, 0x0203);
  EXPECT_EQ(g.c, 0x090A);
  // The last element of the last array: a field lost or added on the way would shift it.
  EXPECT_EQ(g.s[4], 15);
  EXPECT_STREQ(t1, "Meet");
  EXPECT_STREQ(t2, "Room 5");
  // Only one item was stored, so number 2 is answered with status 147 although the exchange itself
  // succeeds.
  EXPECT_EQ(ddi_calendar_item_query(2, &g, 16, t1, 16, t2, &st), 0);
  EXPECT_EQ(st, 147);
  // The previous query already left 147 here. Without the reset the next check would pass even if
  // the call wrote no status.
  st = 0;
  EXPECT_EQ(ddi_calendar_item_query(0, &g, 16, t1, 16, t2, &st), 0);  // items count from 1
  EXPECT_EQ(st, 147);
}

// The wrappers turn the phone's status into a PCI result and put it in the text: 141 gives 27, 142
// and 126 give 17, 125 and 147 give 18. A failed exchange keeps the text of the function below and
// returns 129. Memory ids are translated as well, 2800 to 2 and 2804 to 11, and one that does not
// suit the call is refused before anything is sent.
TEST(WrapperRows, Ddi) {
  // Static so that the row lambdas, which capture nothing, can reach them. Each is passed inside a
  // typed area together with its size.
  static char num[32], name[32];
  // Takes the group byte in the entry reads; these rows do not check its value.
  static BYTE g;
  // Two rows guard against easy mix-ups. pci_ddi_ui_settings_set(5, 7, 9) must send 7 before 5,
  // because the wrapper takes its first two arguments in the opposite order to the message. The
  // alarm query reports 1 when the phone's alarm_state is 0, so the two must not be compared
  // directly. A calendar set answered with status 2 still counts as success.
  run_rows({
      {"entry read 2802", [] { return pci_ddi_scm_entry_read(2802, 1, ScmNumberArea{num, 32}, ScmNameArea{name, 32}, &g); },
       {}, 18, "pci_ddi_scm_entry_read: 'invalid identifier'", nullptr, nullptr, false},
      {"entry read 2804", [] { return pci_ddi_scm_entry_read(2804, 0, ScmNumberArea{num, 32}, ScmNameArea{name, 32}, &g); },
       {0, 1, 11, 0, 0}, 0, "", [](P& p) { p.st.scm[11][0] = {"555", "Voice", 0}; }},
      {"entry read 141", [] { return pci_ddi_scm_entry_read(2800, 1, ScmNumberArea{num, 32}, ScmNameArea{name, 32}, &g); },
       {0, 1, 2, 1, 0}, 27, "pci_ddi_scm_entry_read: 'status 141 != OK'", [](P& p) { p.refuse(3, 1, 141); }},
      {"entry read other", [] { return pci_ddi_scm_entry_read(2800, 1, ScmNumberArea{num, 32}, ScmNameArea{name, 32}, &g); },
       {0, 1, 2, 1, 0}, 17, "pci_ddi_scm_entry_read: 'status 142 != OK'"},
      {"entry read silent", [] { return pci_ddi_scm_entry_read(2800, 1, ScmNumberArea{num, 32}, ScmNameArea{name, 32}, &g); },
       {0, 1, 2, 1, 0}, 129, "ddi_scm_entry_read: ktx_msg_io: 'status != KTX_OK'", [](P& p) { p.stay_silent(3); }},
      {"speed read 3", [] { WORD m; BYTE l; WORD rc = pci_ddi_scm_speed_key_read(2, &m, &l); EXPECT_EQ(m, 2801); return rc; }, {0, 22, 2}, 0, "",
       [](P& p) { p.st.speed_keys[2] = {3, 1}; }},
      {"speed read 126", [] { WORD m; BYTE l; return pci_ddi_scm_speed_key_read(2, &m, &l); }, {0, 22, 2}, 17,
       "pci_ddi_scm_speed_key_read: 'status 126 != OK'", [](P& p) { p.refuse(3, 22, 126); }},
      {"speed assign 2804", [] { return pci_ddi_scm_speed_key_assign(2, 2804, 1); }, {}, 17,
       "pci_ddi_scm_speed_key_assign: 'invalid memory'", nullptr, nullptr, false},
      {"settings set order", [] { return pci_ddi_ui_settings_set(5, 7, 9); }, {0, 16, 1, 7, 5, 9}, 0, "",
       [](P& p) { p.st.ui_settings[{7, 5}] = 0; }, [](P& p) { EXPECT_EQ((p.st.ui_settings[{7, 5}]), 9); }},
      {"settings get 125", [] { BYTE a, b; return pci_ddi_ui_settings_get(5, 7, &a, &b); }, {0, 19, 1, 7, 5}, 18,
       "pci_ddi_ui_settings_get: 'status 125 != OK'", [](P& p) { p.st.unsupported_settings.insert({7, 5}); }},
      {"alarm query on", [] { BYTE on = 9, t1, t2; WORD rc = pci_ddi_alarm_time_query(&on, &t1, &t2); EXPECT_EQ(on, 1); return rc; }, {0, 109}, 0, "",
       [](P& p) { p.st.alarm_state = 0; }},
      {"calendar set status 2", [] { DDI_CALENDAR_FIELDS f{}; return pci_ddi_calendar_item_set(&f, "a", nullptr, nullptr); },
       [] { Bytes q{0, 100, 1, 16, 20}; q.resize(20); q.push_back(1); q.push_back('a'); q.push_back(0); return q; }(), 0, "",
       [](P& p) { p.answer_wrongly(19, 0, 100, [](Bytes& d) { d[2] = 2; }); }},
      {"calendar query 147", [] { DDI_CALENDAR_FIELDS f; return pci_ddi_calendar_item_query(1, &f, 0, nullptr, 0, nullptr); }, {0, 102, 1}, 18,
       "pci_ddi_calendar_item_query: 'status 147 != OK'"},
      {"group read 147", [] { BYTE x, y; WORD l; return pci_ddi_scm_cli_group_read(9, 0, nullptr, &x, &y, 0, &l, nullptr); }, {0, 16, 9}, 18,
       "pci_ddi_scm_cli_group_read: 'status 147 != OK'"},
      {"mode name read 147", [] { return pci_ddi_mode_name_read(1, 0, nullptr, nullptr); }, {0, 26, 1}, 18,
       "pci_ddi_mode_name_read: 'status 147 != OK'", [](P& p) { p.answer_wrongly(5, 0, 26, [](Bytes& d) { d = {0, 27, 1, 0}; }); }},
      {"time set", [] { return pci_ddi_time_set(2002, 12, 31, 23, 59, 58); }, {0, 96, 1, 1, 7, 0x07, 0xD2, 12, 31, 23, 59, 58}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.second, 58); }},
  });
}

// The number and the name keep their places whichever order a caller
// names them in.
TEST_F(PhoneTest, ScmEntryNumberAndNameStraight) {
  // The name is given before the number on purpose. ScmName and ScmNumber are distinct types, so
  // the call can sort them out, which two bare strings would not allow.
  ASSERT_EQ(pci_ddi_scm_entry_write(2800, 3, ScmName{"Bob"}, ScmNumber{"0401234"}, 2), 0);
  // Looks into the phone's own store, where memory 2800 is number 2. A write and a read that both
  // swapped the fields would agree with each other and slip through without this check.
  EXPECT_EQ((phone.st.scm[2][3]), (sim::Kp31xPhone::ScmEntry{"0401234", "Bob", 2}));
  // Zeroed and sized exactly as the limits given to the read below, 31 for the number and 21 for
  // the name.
  char num[31] = {}, name[21] = {};
  BYTE group = 0;
  // The areas too are passed name first, and each carries its own size, so a limit cannot end up
  // with the wrong buffer.
  ASSERT_EQ(pci_ddi_scm_entry_read(2800, 3, ScmNameArea{name, 21}, ScmNumberArea{num, 31}, &group), 0);
  EXPECT_STREQ(num, "0401234");
  EXPECT_STREQ(name, "Bob");
  EXPECT_EQ(group, 2);
}

// Covers the wrappers for memory blocks, display messages, event trace, settings and the SIM.
// Identifiers, values and lengths are checked before sending, with 18 for a bad identifier or
// length and 17 for a bad value. A SIM status that is not accepted also gives 17, as with status
// 2, or status 0 when no card is present. A silent phone gives 129.
TEST(WrapperRows, LocalAndSim) {
  // Shared by the memory, display and event trace rows and larger than the 505 bytes that the
  // display read asks for. The oversized reply row fills messages with 200 bytes of 0x33 and
  // expects that value in buf[83].
  static BYTE buf[600];
  // Receives the value of the two get rows, which check it inside their own call.
  static WORD v;
  // Twenty digits and the terminator, which is why the read is given 21.
  static char digits[21];
  // Worked frames: address 0x2000E is sent high byte first as 0, 2, 0, 0x0E. An event trace of two
  // bytes is padded with zeros to 64 after the command byte, 65 in all, while a length of 0 sends
  // the separate command 113 and a length of 65 is refused. The display read refuses a buffer of
  // 504 and accepts 505, although it is the 504 data bytes that were written. Its last one, index
  // 503, comes back as 503 - 256 = 247.
  run_rows({
      {"mem read 257", [] { return pci_mem_block_read(257, 0x2000E, buf, 1); }, {212, 2, 0, 2, 0, 0x0E, 1}},
      {"mem read 113", [] { return pci_mem_block_read(257, 0, buf, 113); }, {}, 18, "pci_mem_block_read: 'invalid identifier'", nullptr, nullptr, false},
      {"mem read 263", [] { return pci_mem_block_read(263, 0x10012, buf, 2); }, {1, 2, 0, 0x12, 1, 1}},
      {"mem write 260", [] { const BYTE d[2] = {1, 2}; return pci_mem_block_write(260, 5, d, 2); }, {2, 0, 0, 5, 1, 0, 1, 2}},
      {"graph read 504", [] { return pci_graph_disp_msgs_read(buf, 504); }, {}, 18, "pci_graph_disp_msgs_read: 'invalid identifier'", nullptr, nullptr, false},
      {"graph write and read", [] { static BYTE d[504]; for (int i = 0; i < 504; ++i) d[i] = BYTE(i); pci_graph_disp_msgs_write(d); return pci_graph_disp_msgs_read(buf, 505); },
       {135, 5}, 0, "", nullptr, [](P&) { EXPECT_EQ(buf[503], BYTE(503)); }},
      {"graph read oversized reply", [] { buf[84] = 0x77; return pci_graph_disp_msgs_read(buf, 505); }, {135, 5}, 0, "",
       [](P& p) { for (auto& m : p.st.graph_msgs) m.assign(200, 0x33); },
       [](P&) { EXPECT_EQ(buf[83], 0x33); }},
      {"event trace 65", [] { return pci_event_trace_set(buf, 65); }, {}, 18, "pci_event_trace_set: 'invalid identifier'", nullptr, nullptr, false},
      {"event trace 0", [] { return pci_event_trace_set(buf, 0); }, {113}},
      {"event trace 2", [] { const BYTE m[2] = {1, 2}; return pci_event_trace_set(m, 2); }, [] { Bytes q{112, 1, 2}; q.resize(65); return q; }()},
      {"nsps set 259", [] { return pci_nsps_set(259, 261); }, {137, 4, 0, 0, 0, 'b'}},
      {"nsps set bad value", [] { return pci_nsps_set(259, 264); }, {}, 17, "pci_nsps_set: 'invalid value'", nullptr, nullptr, false},
      {"nsps get 259", [] { WORD rc = pci_nsps_get(259, &v); EXPECT_EQ(v, 260); return rc; }, {136}},
      {"ui block write", [] { return pci_ui_settings_block_write(257, 4, 1); }, {132, 1, 4, 1, 1}},
      {"sim access 259", [] { return pci_sim_access_set(259); }, {}, 18, "pci_sim_access_set: 'invalid identifier'", nullptr, nullptr, false},
      {"sim access close", [] { return pci_sim_access_set(258); }, {114, 29, 2}},
      {"sim state", [] { WORD rc = pci_sim_state_get(1, &v); EXPECT_EQ(v, 262); return rc; }, {114, 23}},
      {"sim req 26 bad", [] { BYTE f; return pci_sim_req_26(&f); }, {114, 26}, 17, "pci_sim_req_26: 'status 2 != OK'",
       [](P& p) { p.answer_wrongly(0x40, 114, 26, [](Bytes& d) { d[2] = 2; }); }},
      {"sim no card", [] { DWORD x; return pci_sim_req_17(&x); }, {114, 17}, 17, "pci_sim_req_17: 'status 0 != OK'", [](P& p) { p.st.sim_present = false; }},
      {"sim id digits", [] { return pci_sim_id_digits_read(digits, 21); }, {114, 28}, 0, "", nullptr,
       [](P&) { EXPECT_STREQ(digits, "89440123456789012345"); }},
      {"sim silent 129", [] { return pci_sim_req_9(1); }, {114, 9, 0, 0, 1}, 129, "", [](P& p) { p.stay_silent(0x40); }},
  });
}

}  // namespace
