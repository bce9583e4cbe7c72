// The builders and wrappers that the other tables reach only on the way to
// something else, or not at all: one row each against the simulated phone,
// with the refusals the wrappers map.
#include "fixture.h"

#include "pci/pci_wrappers.h"

#include <cstring>

namespace {

using P = sim::Kp31xPhone;

// High byte first, the order in which the phone's messages carry words: 0x0207 becomes 02 07.
Bytes words_be(const WORD* w, int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) {
    b.push_back(BYTE(w[i] >> 8));
    b.push_back(BYTE(w[i]));
  }
  return b;
}
// Takes the first part by value and appends to that copy, so a row can join a header and a payload
// in one expression.
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Adds no terminator. A row whose message ends in a zero byte has to append {0} itself.
Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Entry i holds i in the high byte and 7 in the low one, for example 0x0207 for entry 2. Swapped
// bytes or shifted entries therefore show up in a comparison.
WORD table32[32];
// Every element of each array differs from the others in it, so a copy that starts at the wrong
// place or stops early cannot match.
BYTE block20[20], mask64[64];
// The constructor fills the arrays while the program's static objects are set up, before a test
// body can read them to build its expected bytes.
struct Tables {
  Tables() {
    for (int i = 0; i < 32; ++i) table32[i] = WORD(0x0100 * i + 7);
    for (int i = 0; i < 20; ++i) block20[i] = BYTE(40 + i);
    for (int i = 0; i < 64; ++i) mask64[i] = BYTE(i ^ 0x5A);
  }
} tables;

// These rows call the message builders directly. A builder hands the phone's status back through a
// pointer and still returns 0: the refused product info write returns 0 with status 7. Its own
// failures are 113 when no answer comes and 100 when the message is too long. The 253-character
// text shows that limit: command, code, text and terminator make 1 + 1 + 253 + 1 = 256 bytes, one
// above 255, and nothing is sent.
TEST(MoreLocalRows, Builders) {
  // Static because the row lambdas capture nothing. The values live on from row to row, so a row
  // that checks an output first sets it to something else, such as st = 9 before expecting 0.
  static BYTE st, b7[7];
  static WORD word;
  // A row gives its name, the call, the request bytes expected, the result, the error text, a step
  // that prepares the phone, and a check made afterwards. The trailing false belongs to rows where
  // the call is refused before anything is sent. When a row makes several calls, the bytes are
  // those of the last request, as in the row that sets mode 3 and then reads a value.
  run_rows({
      {"modulator table", [] { st = 9; return msg_mdi_modulator_table(2, table32, &st); },
       cat({118, 2, 66, 13, 0, 2}, words_be(table32, 32)), 0, "", nullptr,
       [](P& p) {
         EXPECT_EQ(st, 0);
         // The last entry is compared too, so a table cut short would be noticed.
         EXPECT_EQ(p.st.modulator[2][31], table32[31]);
         // The neighbouring table must stay empty: the index in the message selects table 2 alone.
         EXPECT_EQ(p.st.modulator[1][0], 0);
       }},
      {"modulator table silent", [] { return msg_mdi_modulator_table(0, table32, &st); },
       cat({118, 2, 66, 13, 0, 0}, words_be(table32, 32)), 113,
       "msg_mdi_modulator_table: ktx_msg_io: 'status != KTX_OK'",
       [](P& p) { p.stay_silent(0x40, 118); }},
      {"call data", [] { return msg_mdi_call_data_set(block20); },
       cat({118, 2, 20, 2}, Bytes(block20, block20 + 20)), 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.call_data, Bytes(block20, block20 + 20)); }},
      {"power-connector diagram", [] { return msg_loc_pwr_conn_diag_write(5, table32); },
       cat({127, 5}, words_be(table32, 32)), 0, "", nullptr,
       [](P& p) {
         // The selector is the byte after the command, ahead of the 64 table bytes.
         EXPECT_EQ(p.st.diagram_selector, 5);
         EXPECT_EQ(p.st.diagram[0], table32[0]);
         EXPECT_EQ(p.st.diagram[31], table32[31]);
       }},
      {"trace activate", [] { st = 0; WORD rc = msg_loc_event_trace_activate(mask64, &st); EXPECT_EQ(st, 1); return rc; },
       cat({112}, Bytes(mask64, mask64 + 64)), 0, "", nullptr,
       [](P& p) {
         EXPECT_TRUE(p.st.trace_on);
         // All 64 mask bytes have to arrive in order, not just the ones that switch tracing on.
         EXPECT_EQ(p.st.trace_mask, Bytes(mask64, mask64 + 64));
       }},
      {"trace activate silent", [] { return msg_loc_event_trace_activate(mask64, &st); },
       cat({112}, Bytes(mask64, mask64 + 64)), 113,
       "msg_loc_event_trace_activate: ktx_msg_io: 'status != KTX_OK'",
       [](P& p) { p.stay_silent(0x40, 112); }},
      // Normal mode: the reply carries the mode after the change, and the
      // phone then sends a message of its own that no request waits for.
      {"mode 3", [] { return msg_loc_ms_mode(3, b7, &word); }, {100, 3}, 0, "",
       [](P& p) { p.st.phone_mode = 2; },
       [](P& p) {
         // The phone was put in mode 2 before the call, so a 1 here is the mode after the change
         // and not the one before it.
         EXPECT_EQ(b7[0], 1);
         EXPECT_EQ(p.st.phone_mode, 1);
         // The phone's own message is still queued after the call has returned, and this wait
         // collects it by its type, 0x7E.
         KTX_MESSAGE any{};
         any.msg_type = 0x7E;
         EXPECT_EQ(KTX_MSG_WAIT(0, &any, KTX_MSG_TYPE_CHECK, 5), KTX_OK);
         // Under one second on the clock: the message was already there or came at once, and no
         // long timeout ran out.
         EXPECT_LT(plat::clk::now_us(), 1000000u);
       }},
      // ... which the next request passes over on its way to its own reply.
      {"mode 3 then a request", [] {
         // Both outputs may be null when the caller does not need them.
         msg_loc_ms_mode(3, nullptr, nullptr);
         // Cleared first, so that 0x1200 can only come from the reply to this request and not from
         // the phone's extra message.
         word = 0;
         WORD rc = msg_loc_rssi_read(&word);
         EXPECT_EQ(word, 0x1200);
         return rc;
       }, {15, 0}},
      {"product info write", [] { st = 9; WORD rc = msg_loc_prod_info_write(3, "SN7654321", &st); EXPECT_EQ(st, 0); return rc; },
       cat({203, 3}, cat(text_bytes("SN7654321"), {0})), 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.prod_info[3], "SN7654321"); }},
      {"product info write refused", [] { st = 0; WORD rc = msg_loc_prod_info_write(1, "0501234", &st); EXPECT_EQ(st, 7); return rc; },
       cat({203, 1}, cat(text_bytes("0501234"), {0})), 0, "",
       [](P& p) { p.answer_wrongly(0x40, 203, -1, [](Bytes& d) { d[2] = 7; }); }},
      {"product info write 253", [] { return msg_loc_prod_info_write(3, std::string(253, 'x').c_str(), &st); },
       {}, 100, "msg_loc_prod_info_write: 'data_len > 255'", nullptr, nullptr, false},
  });
}

// The wrappers turn the caller's identifiers into message bytes and the phone's status into a
// result. Memory 2800 is sent as 2 and 2801 as 3; other identifiers in these rows are refused with
// 18 before anything is sent. An unanswered request gives 129 here, where the builders called
// directly return 113. The error text names the layer that failed: the wrapper for a bad status,
// the inner ddi_ function for a missing answer.
TEST(MoreWrapperRows, ShortCodeMemory) {
  // Shared by the row lambdas, which capture nothing. Rows that only look at the result reuse them
  // without resetting.
  static BYTE a, b, x, y, logo[8];
  static WORD w, id;
  static char name[16];
  // The same status does not map to the same result everywhere, so do not merge the mappings.
  // Status 3 gives 17 from the entry write but 130 from the group read; 125 gives 17 from the
  // speed key assign but 18 from the group read. 130 is the answer for a status the wrapper has no
  // case for. In the messages, number and name are preceded by their lengths: 3, '1', '1', '2' and
  // then 3, 'S', 'O', 'S'.
  run_rows({
      {"entry write", [] { return pci_ddi_scm_entry_write(2801, 4, ScmNumber{"112"}, ScmName{"SOS"}, 0); },
       {0, 4, 3, 4, 3, '1', '1', '2', 3, 'S', 'O', 'S', 0}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ((p.st.scm[3][4]), (P::ScmEntry{"112", "SOS", 0})); }},
      {"entry write 141", [] { return pci_ddi_scm_entry_write(2800, 101, ScmNumber{"1"}, ScmName{"A"}, 0); },
       {0, 4, 2, 101, 1, '1', 1, 'A', 0}, 27, "pci_ddi_scm_entry_write: 'status 141 != OK'"},
      {"entry write other", [] { return pci_ddi_scm_entry_write(2800, 1, ScmNumber{"1"}, ScmName{"A"}, 0); },
       {0, 4, 2, 1, 1, '1', 1, 'A', 0}, 17, "pci_ddi_scm_entry_write: 'status 3 != OK'",
       [](P& p) { p.refuse(3, 4, 3); }},
      {"entry write 2802", [] { return pci_ddi_scm_entry_write(2802, 1, ScmNumber{"1"}, ScmName{"A"}, 0); },
       {}, 18, "pci_ddi_scm_entry_write: 'invalid identifier'", nullptr, nullptr, false},
      {"entry write silent", [] { return pci_ddi_scm_entry_write(2800, 1, ScmNumber{"1"}, ScmName{"A"}, 0); },
       {0, 4, 2, 1, 1, '1', 1, 'A', 0}, 129, "ddi_scm_entry_write: ktx_msg_io: 'status != KTX_OK'",
       [](P& p) { p.stay_silent(3); }},
      {"memory status", [] { WORD rc = pci_ddi_scm_memory_status_read(2801, &a, &b); EXPECT_EQ(a, 1); EXPECT_EQ(b, 49); return rc; },
       {0, 7, 3}, 0, "", [](P& p) { p.st.scm[3][1] = {"1", "A", 0}; }},
      {"memory status 2804", [] { return pci_ddi_scm_memory_status_read(2804, &a, &b); },
       {}, 18, "pci_ddi_scm_memory_status_read: 'invalid identifier'", nullptr, nullptr, false},
      {"memory status refused", [] { return pci_ddi_scm_memory_status_read(2800, &a, &b); },
       {0, 7, 2}, 17, "pci_ddi_scm_memory_status_read: 'status 9 != OK'", [](P& p) { p.refuse(3, 7, 9); }},
      {"speed read phone memory", [] { BYTE l = 0; WORD rc = pci_ddi_scm_speed_key_read(5, &id, &l); EXPECT_EQ(id, 2800); EXPECT_EQ(l, 8); return rc; },
       {0, 22, 5}, 0, "", [](P& p) { p.st.speed_keys[5] = {2, 8}; }},
      {"speed read 116", [] { BYTE l; return pci_ddi_scm_speed_key_read(1, &id, &l); },
       {0, 22, 1}, 18, "pci_ddi_scm_speed_key_read: 'status 116 != OK'"},
      {"speed read other", [] { BYTE l; return pci_ddi_scm_speed_key_read(2, &id, &l); },
       {0, 22, 2}, 130, "pci_ddi_scm_speed_key_read: 'status 99 != OK'", [](P& p) { p.refuse(3, 22, 99); }},
      {"speed assign", [] { return pci_ddi_scm_speed_key_assign(4, 2801, 9); }, {0, 25, 4, 3, 9}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.speed_keys[4], (std::pair<BYTE, BYTE>{3, 9})); }},
      {"speed assign 116", [] { return pci_ddi_scm_speed_key_assign(10, 2800, 1); },
       {0, 25, 10, 2, 1}, 18, "pci_ddi_scm_speed_key_assign: 'status 116 != OK'"},
      // Speed keys 2 to 9: the phone takes the first and the last, and
      // refuses the key before and after them.
      {"speed read key 2", [] { BYTE l = 0; WORD rc = pci_ddi_scm_speed_key_read(2, &id, &l); EXPECT_EQ(id, 2801); EXPECT_EQ(l, 6); return rc; },
       {0, 22, 2}, 0, "", [](P& p) { p.st.speed_keys[2] = {3, 6}; }},
      {"speed read key 9", [] { BYTE l = 0; WORD rc = pci_ddi_scm_speed_key_read(9, &id, &l); EXPECT_EQ(id, 2800); EXPECT_EQ(l, 7); return rc; },
       {0, 22, 9}, 0, "", [](P& p) { p.st.speed_keys[9] = {2, 7}; }},
      {"speed read 116 at key 10", [] { BYTE l; return pci_ddi_scm_speed_key_read(10, &id, &l); },
       {0, 22, 10}, 18, "pci_ddi_scm_speed_key_read: 'status 116 != OK'"},
      {"speed assign key 2", [] { return pci_ddi_scm_speed_key_assign(2, 2801, 4); }, {0, 25, 2, 3, 4}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.speed_keys[2], (std::pair<BYTE, BYTE>{3, 4})); }},
      {"speed assign key 9", [] { return pci_ddi_scm_speed_key_assign(9, 2800, 5); }, {0, 25, 9, 2, 5}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.speed_keys[9], (std::pair<BYTE, BYTE>{2, 5})); }},
      {"speed assign 116 at key 1", [] { return pci_ddi_scm_speed_key_assign(1, 2800, 1); },
       {0, 25, 1, 2, 1}, 18, "pci_ddi_scm_speed_key_assign: 'status 116 != OK'"},
      {"speed assign 125", [] { return pci_ddi_scm_speed_key_assign(3, 2800, 1); },
       {0, 25, 3, 2, 1}, 17, "pci_ddi_scm_speed_key_assign: 'status 125 != OK'", [](P& p) { p.refuse(3, 25, 125); }},
      {"speed assign other", [] { return pci_ddi_scm_speed_key_assign(3, 2800, 1); },
       {0, 25, 3, 2, 1}, 130, "pci_ddi_scm_speed_key_assign: 'status 99 != OK'", [](P& p) { p.refuse(3, 25, 99); }},
      {"group read", [] {
         // A filler that the phone's logo {5, 6, 7} does not contain, so bytes the call did not
         // write can be recognised.
         std::memset(logo, 0xEE, sizeof logo);
         // The caller offers room for 2 logo bytes while the phone holds 3.
         WORD rc = pci_ddi_scm_cli_group_read(2, 16, name, &x, &y, 2, &w, logo);
         EXPECT_STREQ(name, "Work");
         EXPECT_EQ(x, 72);
         EXPECT_EQ(y, 14);
         // The length reported is the phone's full 3, not the 2 bytes copied. A caller must not
         // use it as the number of valid bytes in its own buffer.
         EXPECT_EQ(w, 3);
         // The last byte that fits is still delivered.
         EXPECT_EQ(logo[1], 6);
         EXPECT_EQ(logo[2], 0xEE);  // the caller's size bounds the copy
         return rc;
       }, {0, 16, 2}, 0, "", [](P& p) { p.st.groups[2] = {"Work", 72, 14, {5, 6, 7}}; }},
      {"group read 125", [] { return pci_ddi_scm_cli_group_read(2, 16, name, &x, &y, 8, &w, logo); },
       {0, 16, 2}, 18, "pci_ddi_scm_cli_group_read: 'status 125 != OK'", [](P& p) { p.refuse(3, 16, 125); }},
      {"group read 145", [] { return pci_ddi_scm_cli_group_read(2, 16, name, &x, &y, 8, &w, logo); },
       {0, 16, 2}, 18, "pci_ddi_scm_cli_group_read: 'status 145 != OK'", [](P& p) { p.refuse(3, 16, 145); }},
      {"group read other", [] { return pci_ddi_scm_cli_group_read(2, 16, name, &x, &y, 8, &w, logo); },
       {0, 16, 2}, 130, "pci_ddi_scm_cli_group_read: 'status 3 != OK'", [](P& p) { p.refuse(3, 16, 3); }},
      {"group store", [] { const BYTE l[2] = {1, 2}; return pci_ddi_scm_cli_group_store(3, "VIP", 8, 1, 2, l); },
       {0, 19, 3, 3, 'V', 'I', 'P', 8, 1, 0, 2, 1, 2}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.groups[3].name, "VIP"); EXPECT_EQ(p.st.groups[3].logo, (Bytes{1, 2})); }},
      {"group store refused", [] { return pci_ddi_scm_cli_group_store(3, "VIP", 8, 1, 0, nullptr); },
       {0, 19, 3, 3, 'V', 'I', 'P', 8, 1, 0, 0}, 130, "pci_ddi_scm_cli_group_store: 'status 147 != OK'",
       [](P& p) { p.refuse(3, 19, 147); }},
  });
}

// Here OK is not 0: several rows force the status byte to 0 and expect 130. A reply whose code
// does not match the request is a failure of the exchange, not a status, so its text comes from
// the inner ddi_ function.
TEST(MoreWrapperRows, SettingsNotesClockAndCalendar) {
  // Kept across rows. The calendar row that expects zeros in its message clears f in its preparing
  // step, because the query before it has filled f.
  static BYTE o1, o2, w, h, on, t1, t2, bitmap[8];
  static char text[16];
  static DDI_CALENDAR_FIELDS f;
  // The settings calls send their two numbers in reverse: get(5, 7) goes out as 7, 5, and the
  // phone's store is keyed the same way. A bitmap takes one bit per pixel, so 16 by 2 needs 4
  // bytes. 248 by 40 would need 1240, above the limit of 1024, and is refused with 18 before
  // sending. A year goes out high byte first: 2003 is 07 D3.
  run_rows({
      {"settings get", [] { WORD rc = pci_ddi_ui_settings_get(5, 7, &o1, &o2); EXPECT_EQ(o1, 7); EXPECT_EQ(o2, 3); return rc; },
       {0, 19, 1, 7, 5}, 0, "", [](P& p) { p.st.ui_settings[{7, 5}] = 3; }},
      {"settings get other", [] { return pci_ddi_ui_settings_get(5, 7, &o1, &o2); },
       {0, 19, 1, 7, 5}, 130, "pci_ddi_ui_settings_get: 'status 126 != OK'", [](P& p) { p.refuse(5, 19, 126); }},
      {"settings set 125", [] { return pci_ddi_ui_settings_set(5, 7, 9); },
       {0, 16, 1, 7, 5, 9}, 18, "pci_ddi_ui_settings_set: 'status 125 != OK'",
       [](P& p) { p.st.unsupported_settings.insert({7, 5}); }},
      {"notes read", [] {
         // The arguments give the room for the text, 16, and for the bitmap, 8, each ahead of its
         // buffer or outputs.
         WORD rc = pci_ddi_welcome_notes_read(16, text, 8, &w, &h, bitmap);
         EXPECT_STREQ(text, "Hei");
         EXPECT_EQ(w, 16);
         EXPECT_EQ(h, 1);
         // 16 by 1 pixels make two bytes; checking the second shows that the copy did not stop
         // after the first.
         EXPECT_EQ(bitmap[1], 0x81);
         return rc;
       }, {0, 22}, 0, "",
       [](P& p) { p.st.welcome_text = "Hei"; p.st.welcome_w = 16; p.st.welcome_h = 1; p.st.welcome_bitmap = {0x18, 0x81}; }},
      // The request code has no refusal: any other reply is a wrong response.
      {"notes read other code", [] { return pci_ddi_welcome_notes_read(16, text, 8, &w, &h, bitmap); },
       {0, 22}, 130, "ddi_welcome_notes_read: ktx_msg_io: 'status != KTX_OK'", [](P& p) { p.refuse(5, 22, 1); }},
      {"note text store", [] { return pci_ddi_welcome_note_text_store("Moi"); }, {0, 24, 1, 2, 3, 'M', 'o', 'i'}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.welcome_text, "Moi"); }},
      {"note text store status", [] { return pci_ddi_welcome_note_text_store("Moi"); }, {0, 24, 1, 2, 3, 'M', 'o', 'i'}, 130,
       "pci_ddi_welcome_note_text_store: 'status 0 != OK'",
       [](P& p) { p.answer_wrongly(5, 0, 24, [](Bytes& d) { d[2] = 0; }); }},
      {"note bitmap store", [] { const BYTE d[4] = {1, 2, 3, 4}; return pci_ddi_welcome_note_bitmap_store(d, 16, 2); },
       {0, 24, 1, 1, 16, 2, 1, 2, 3, 4}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.welcome_bitmap, (Bytes{1, 2, 3, 4})); EXPECT_EQ(p.st.welcome_w, 16); }},
      {"note bitmap store too big", [] { static BYTE d[2048]; return pci_ddi_welcome_note_bitmap_store(d, 248, 40); },
       {}, 18, "ddi_welcome_note_bitmap_store: 'data_len > 1024'", nullptr, nullptr, false},
      {"mode name write", [] { return pci_ddi_mode_name_write(4, "Koti"); }, {0, 28, 1, 3, 7, 4, 4, 'K', 'o', 't', 'i'}},
      {"mode name write and read", [] {
         // The result is ignored here, since a write that failed would show in the name read back.
         // The expected bytes of this row belong to the read.
         pci_ddi_mode_name_write(4, "Koti");
         BYTE xx = 0;
         WORD rc = pci_ddi_mode_name_read(4, 16, text, &xx);
         EXPECT_STREQ(text, "Koti");
         EXPECT_EQ(xx, 4);
         return rc;
       }, {0, 26, 4}},
      {"mode name write status", [] { return pci_ddi_mode_name_write(4, "Koti"); }, {0, 28, 1, 3, 7, 4, 4, 'K', 'o', 't', 'i'}, 130,
       "pci_ddi_mode_name_write: 'status 2 != OK'", [](P& p) { p.answer_wrongly(5, 0, 28, [](Bytes& d) { d[2] = 2; }); }},
      {"alarm set", [] { return pci_ddi_alarm_time_set(6, 45); }, {0, 107, 1, 32, 3, 0, 6, 45}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.alarm_t1, 6); EXPECT_EQ(p.st.alarm_t2, 45); }},
      {"alarm set and query", [] {
         // Sets the alarm first so that the query has something to find; the times below must be
         // the ones sent here.
         pci_ddi_alarm_time_set(6, 45);
         // Neither 0 nor 1, so the query has to write it.
         on = 9;
         WORD rc = pci_ddi_alarm_time_query(&on, &t1, &t2);
         EXPECT_EQ(on, 1);
         EXPECT_EQ(t1, 6);
         EXPECT_EQ(t2, 45);
         return rc;
       }, {0, 109}},
      {"alarm set status", [] { return pci_ddi_alarm_time_set(6, 45); }, {0, 107, 1, 32, 3, 0, 6, 45}, 130,
       "pci_ddi_alarm_time_set: 'status 0 != OK'", [](P& p) { p.answer_wrongly(17, 0, 107, [](Bytes& d) { d[2] = 0; }); }},
      {"alarm query missing", [] { return pci_ddi_alarm_time_query(&on, &t1, &t2); }, {0, 109}, 130,
       "pci_ddi_alarm_time_query: 'status 0 != OK'",
       [](P& p) { p.answer_wrongly(17, 0, 109, [](Bytes& d) { d = {0, 110, 1, 0}; }); }},
      {"calendar set and query", [] {
         // Each field has its own value, so fields exchanged on the way out or back would be
         // noticed.
         DDI_CALENDAR_FIELDS in{2, 0x0102, {1, 2, 3, 4, 5}, 0x0304, {6, 7, 8, 9, 10}};
         // The second text is null, which the query must later return as an empty string.
         pci_ddi_calendar_item_set(&in, "Sauna", nullptr, nullptr);
         // Not empty at first, so the empty string expected below must have been written by the
         // query.
         char second[8] = "x";
         WORD rc = pci_ddi_calendar_item_query(1, &f, 16, text, 8, second);
         EXPECT_EQ(f.c, 0x0304);
         // The last byte of the last field: if the fields were packed one byte off, this one would
         // be wrong.
         EXPECT_EQ(f.s[4], 10);
         EXPECT_STREQ(text, "Sauna");
         EXPECT_STREQ(second, "");
         return rc;
       }, {0, 102, 1}},
      {"calendar set other", [] { return pci_ddi_calendar_item_set(&f, nullptr, nullptr, nullptr); },
       [] { Bytes q{0, 100, 1, 16, 19}; q.resize(22); return q; }(), 130, "pci_ddi_calendar_item_set: 'status 3 != OK'",
       [](P& p) { std::memset(&f, 0, sizeof f); p.answer_wrongly(19, 0, 100, [](Bytes& d) { d[2] = 3; }); }},
      {"time set status", [] { return pci_ddi_time_set(2003, 1, 2, 3, 4, 5); }, {0, 96, 1, 1, 7, 0x07, 0xD3, 1, 2, 3, 4, 5}, 130,
       "pci_ddi_time_set: 'status 0 != OK'", [](P& p) { p.answer_wrongly(17, 0, 96, [](Bytes& d) { d[2] = 0; }); }},
  });
}

// A missing card makes the phone answer status 0, which most of these wrappers turn into 17.
// pci_sim_req_26 differs: it succeeds and delivers 0, because the absence is its answer.
// pci_sim_state_get also differs, turning the status into an identifier such as 262 or 268 and
// refusing one it does not know with 18.
TEST(MoreWrapperRows, Sim) {
  // Holds values that travel as three bytes: 0x0A0B0C is sent as 0A 0B 0C.
  static DWORD v24;
  static WORD v16, id;
  static BYTE b, area[4];
  // The selecting argument is often translated and not sent as it is. Access 257 becomes 1; for
  // requests 8 and 18, 259 becomes 0 and 260 becomes 1. For the code request it picks the command,
  // and in falling order: 0 sends 12 and 1 sends 11. For the two texts, 1 sends 6 and 2 sends 7,
  // and each text is followed by its own zero byte. The status is not at the same place in every
  // reply, as the rows that change d[3] show.
  run_rows({
      {"access open", [] { return pci_sim_access_set(257); }, {114, 29, 1}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.sim_access, 1); }},
      {"req 17", [] { v24 = 0; WORD rc = pci_sim_req_17(&v24); EXPECT_EQ(v24, 0x010203u); return rc; }, {114, 17}},
      {"req 9", [] { return pci_sim_req_9(0x0A0B0C); }, {114, 9, 0x0A, 0x0B, 0x0C}},
      {"req 9 no card", [] { return pci_sim_req_9(1); }, {114, 9, 0, 0, 1}, 17, "pci_sim_req_9: 'status 0 != OK'",
       [](P& p) { p.st.sim_present = false; }},
      {"req 18 259", [] { v24 = 0; WORD rc = pci_sim_req_18(259, &v24); EXPECT_EQ(v24, 0x040506u); return rc; }, {114, 18, 0}},
      {"req 18 260", [] { return pci_sim_req_18(260, &v24); }, {114, 18, 1}},
      {"req 18 261", [] { return pci_sim_req_18(261, &v24); }, {}, 18, "pci_sim_req_18: 'invalid identifier'", nullptr, nullptr, false},
      // Its status byte is r[3].
      {"req 18 status", [] { return pci_sim_req_18(259, &v24); }, {114, 18, 0}, 17, "pci_sim_req_18: 'status 0 != OK'",
       [](P& p) { p.st.sim_present = false; }},
      {"req 8 259", [] { return pci_sim_req_8(259, 0x010203); }, {114, 8, 0, 0, 1, 2, 3}},
      {"req 8 260", [] { return pci_sim_req_8(260, 0x010203); }, {114, 8, 1, 0, 1, 2, 3}},
      {"req 8 258", [] { return pci_sim_req_8(258, 0); }, {}, 18, "pci_sim_req_8: 'invalid identifier'", nullptr, nullptr, false},
      {"req 8 status", [] { return pci_sim_req_8(260, 0); }, {114, 8, 1, 0, 0, 0, 0}, 17, "pci_sim_req_8: 'status 5 != OK'",
       [](P& p) { p.answer_wrongly(0x40, 114, 8, [](Bytes& d) { d[3] = 5; }); }},
      {"req 20", [] { WORD rc = pci_sim_req_20(area); EXPECT_EQ(area[3], 4); return rc; }, {114, 20}},
      {"req 20 status", [] { return pci_sim_req_20(area); }, {114, 20}, 17, "pci_sim_req_20: 'status 0 != OK'",
       [](P& p) { p.st.sim_present = false; }},
      {"req 22", [] { b = 0; WORD rc = pci_sim_req_22(&b); EXPECT_EQ(b, 0x42); return rc; }, {114, 22}},
      {"code req 0", [] { return pci_sim_code_req(0); }, {114, 12}},
      {"code req 1", [] { return pci_sim_code_req(1); }, {114, 11}},
      {"code req 2", [] { return pci_sim_code_req(2); }, {}, 18, "pci_sim_code_req: 'invalid identifier'", nullptr, nullptr, false},
      {"two texts 2", [] { return pci_sim_two_texts_req(2, "12", "345"); }, {114, 7, '1', '2', 0, '3', '4', '5', 0}},
      {"two texts 1 refused", [] { return pci_sim_two_texts_req(1, "12", "345"); }, {114, 6, '1', '2', 0, '3', '4', '5', 0}, 17,
       "pci_sim_two_texts_req: 'status 0 != OK'", [](P& p) { p.st.sim_present = false; }},
      {"text a 1", [] { return pci_sim_text_req_a(1, "1234"); }, {114, 2, '1', '2', '3', '4', 0}},
      {"text a 2", [] { return pci_sim_text_req_a(2, "1234"); }, {114, 3, '1', '2', '3', '4', 0}},
      {"text b 1", [] { return pci_sim_text_req_b("99", 1); }, {114, 4, '9', '9', 0}},
      {"text b 0", [] { return pci_sim_text_req_b("99", 0); }, {114, 5, '9', '9', 0}},
      {"state 0", [] { id = 0; WORD rc = pci_sim_state_get(0, &id); EXPECT_EQ(id, 262); return rc; }, {114, 24}},
      {"state 1 -> 268", [] { WORD rc = pci_sim_state_get(1, &id); EXPECT_EQ(id, 268); return rc; }, {114, 23}, 0, "",
       [](P& p) { p.answer_wrongly(0x40, 114, 23, [](Bytes& d) { d[3] = 1; }); }},
      {"state unknown", [] { return pci_sim_state_get(1, &id); }, {114, 23}, 18, "pci_sim_state_get: 'status 9 != OK'",
       [](P& p) { p.answer_wrongly(0x40, 114, 23, [](Bytes& d) { d[3] = 9; }); }},
      {"req 25", [] {
         // Cleared because earlier rows have used it; 0x0F must come from this reply.
         b = 0;
         WORD rc = pci_sim_req_25(&v24, &v16, &b);
         // Three values of three, two and one bytes with consecutive contents 0A to 0F, so a wrong
         // offset in unpacking the reply would change at least one of them. The next row checks
         // the opposite case: when the card is missing, the 7 placed in v16 must survive.
         EXPECT_EQ(v24, 0x0A0B0Cu);
         EXPECT_EQ(v16, 0x0D0E);
         EXPECT_EQ(b, 0x0F);
         return rc;
       }, {114, 25}},
      {"req 25 no card", [] { v16 = 7; WORD rc = pci_sim_req_25(&v24, &v16, &b); EXPECT_EQ(v16, 7); return rc; }, {114, 25}, 17,
       "pci_sim_req_25: 'status 0 != OK'", [](P& p) { p.st.sim_present = false; }},
      {"req 10", [] { return pci_sim_req_10(0x010203, 0x0405, 6); }, {114, 10, 0, 1, 2, 3, 0, 4, 5, 6}},
      {"req 21", [] { WORD rc = pci_sim_req_21(area); EXPECT_EQ(area[0], 9); EXPECT_EQ(area[3], 6); return rc; }, {114, 21}},
      {"req 26 one", [] { b = 9; WORD rc = pci_sim_req_26(&b); EXPECT_EQ(b, 1); return rc; }, {114, 26}},
      {"req 26 zero", [] { b = 9; WORD rc = pci_sim_req_26(&b); EXPECT_EQ(b, 0); return rc; }, {114, 26}, 0, "",
       [](P& p) { p.st.sim_present = false; }},
  });
}

// An identifier has a meaning only within its own wrapper: 258 is sent as 1 by the memory read but
// as 2 by the settings block calls. Handles are sent as four bytes, high byte first, so 271 is 0,
// 0, 1, 15.
TEST(MoreWrapperRows, Local) {
  // Holds what the reads deliver. The settings block row clears the first byte before its call, so
  // 0x77 must come from the phone.
  static BYTE buf[8];
  static WORD v;
  // The graph write splits 504 bytes into six requests of 84, numbered 0 to 5. Filling byte i with
  // i / 84 makes each part hold its own number, so a misplaced part is noticed. If part 2 is
  // refused the write stops there with 19, and part 3 stays empty. In the nsps set the identifier
  // also decides where the value goes: 7 is the second byte after the command for 257, but the
  // fourth for 258.
  run_rows({
      {"mem write 259", [] { const BYTE d[2] = {5, 6}; return pci_mem_block_write(259, 271, d, 2); },
       {213, 3, 0, 0, 1, 15, 2, 5, 6}, 0, "", nullptr, [](P& p) { EXPECT_EQ((p.st.blocks[{3, 271}]), (Bytes{5, 6})); }},
      {"mem write 264", [] { const BYTE d[1] = {5}; return pci_mem_block_write(264, 0, d, 1); },
       {}, 18, "pci_mem_block_write: 'invalid identifier'", nullptr, nullptr, false},
      {"mem read silent", [] { return pci_mem_block_read(258, 257, buf, 2); }, {212, 1, 0, 0, 1, 1, 2}, 129,
       "msg_loc_memory_read: ktx_msg_io: 'status != KTX_OK'", [](P& p) { p.stay_silent(0x40, 212); }},
      {"ui block read 258", [] { buf[0] = 0; WORD rc = pci_ui_settings_block_read(258, 4, buf); EXPECT_EQ(buf[0], 0x77); return rc; },
       {133, 2, 4, 1}, 0, "", [](P& p) { p.st.ui_blocks[{2, 4}] = {0x77}; }},
      {"ui block write refused", [] { return pci_ui_settings_block_write(258, 4, 1); }, {132, 2, 4, 1, 1}, 18,
       "pci_ui_settings_block_write: 'status 3 != OK'", [](P& p) { p.answer_wrongly(0x40, 132, -1, [](Bytes& d) { d[2] = 3; }); }},
      {"graph write", [] { static BYTE d[504]; for (int i = 0; i < 504; ++i) d[i] = BYTE(i / 84); return pci_graph_disp_msgs_write(d); },
       cat({134, 5, 84}, Bytes(84, 5)), 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.graph_msgs[0], Bytes(84, 0)); EXPECT_EQ(p.st.graph_msgs[3], Bytes(84, 3)); }},
      {"graph write stops", [] { static BYTE d[504]; return pci_graph_disp_msgs_write(d); },
       cat({134, 2, 84}, Bytes(84, 0)), 19, "pci_graph_disp_msgs_write: 'status 0 != OK'",
       [](P& p) { p.answer_wrongly(0x40, 134, 2, [](Bytes& d) { d[2] = 0; }); },
       [](P& p) { EXPECT_TRUE(p.st.graph_msgs[3].empty()); }},
      {"nsps get 257", [] { WORD rc = pci_nsps_get(257, &v); EXPECT_EQ(v, 1); return rc; }, {136}},
      {"nsps get 258", [] { WORD rc = pci_nsps_get(258, &v); EXPECT_EQ(v, 2); return rc; }, {136}},
      {"nsps get 256", [] { return pci_nsps_get(256, &v); }, {}, 18, "pci_nsps_get: 'invalid identifier'", nullptr, nullptr, false},
      {"nsps set 257", [] { return pci_nsps_set(257, 7); }, {137, 1, 7, 0, 0, 0}},
      {"nsps set 258", [] { return pci_nsps_set(258, 7); }, {137, 2, 0, 0, 7, 0}},
  });
}

}  // namespace
