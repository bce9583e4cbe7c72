// The PCI wrappers of the DDI, local-mode and SIM requests.
#include "pci/pci_wrappers.h"

#include "msg/exchange.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

using namespace kp31x;

namespace {

constexpr WORD kBadId = 18;

WORD bad_id(const char* name) {
  store(kBadId, "%s: 'invalid identifier'", name);
  return kBadId;
}

// A builder's failure as a PCI status, with the builder's text kept.
WORD failed(WORD rc) {
  const WORD code = ktx_status_to_pci(rc);
  pci_last_error_set(code, pci_last_error_text_get());
  return code;
}

// A phone status byte that is not success: the mapped PCI status.
WORD phone_refused(const char* name, BYTE status, WORD code) {
  store(code, "%s: 'status %u != OK'", name, status);
  return code;
}

// After a builder: its failure, or the status byte judged by `map` (the PCI
// status for a byte other than 1).
template <class Map>
WORD judge(const char* name, WORD rc, const BYTE& status, Map map) {
  if (rc) return failed(rc);
  if (status == 1) return 0;
  return phone_refused(name, status, map(status));
}

auto always(WORD code) {
  return [code](BYTE) { return code; };
}

// Maps `value` through a small table; false when it has no row.
bool lookup(std::initializer_list<std::pair<WORD, WORD>> table, WORD value, WORD* out) {
  for (const auto& [from, to] : table)
    if (from == value) {
      *out = to;
      return true;
    }
  return false;
}

bool scm_code(WORD id, bool voice_box, BYTE* code) {
  WORD c;
  if (!lookup({{PCI_SCM_PHONE, 2}, {PCI_SCM_SIM, 3}}, id, &c)) {
    if (!voice_box || id != PCI_SCM_VOICE_BOX) return false;
    c = 11;
  }
  *code = BYTE(c);
  return true;
}

WORD scm_entry_status(BYTE s) { return s == 141 ? PCI_NO_SUCH_LOCATION : PCI_INVALID_DATA; }

}  // namespace

// ---------------------------------------------------------------------------
// DDI wrappers

WORD pci_ddi_scm_entry_read(WORD memory_id, BYTE location, ScmNumberArea number,
                            ScmNameArea name, BYTE* group) {
  const char* fn = "pci_ddi_scm_entry_read";
  pci_last_error_set(0, "");
  BYTE code;
  if (!scm_code(memory_id, true, &code)) return bad_id(fn);
  BYTE status = 0;
  const WORD rc = ddi_scm_entry_read(code, location, nullptr, &status, number.area, name.area,
                                     group, number.size, name.size);
  return judge(fn, rc, status, scm_entry_status);
}

WORD pci_ddi_scm_entry_read(WORD memory_id, BYTE location, ScmNameArea name,
                            ScmNumberArea number, BYTE* group) {
  return pci_ddi_scm_entry_read(memory_id, location, number, name, group);
}

WORD pci_ddi_scm_entry_write(WORD memory_id, BYTE location, ScmNumber number, ScmName name,
                             BYTE group) {
  const char* fn = "pci_ddi_scm_entry_write";
  pci_last_error_set(0, "");
  BYTE code;
  if (!scm_code(memory_id, true, &code)) return bad_id(fn);
  BYTE status = 0;
  const WORD rc = ddi_scm_entry_write(code, location, number.text, name.text, group, &status);
  return judge(fn, rc, status, scm_entry_status);
}

WORD pci_ddi_scm_entry_write(WORD memory_id, BYTE location, ScmName name, ScmNumber number,
                             BYTE group) {
  return pci_ddi_scm_entry_write(memory_id, location, number, name, group);
}

WORD pci_ddi_scm_memory_status_read(WORD memory_id, BYTE* first, BYTE* second) {
  const char* fn = "pci_ddi_scm_memory_status_read";
  pci_last_error_set(0, "");
  BYTE code;
  if (!scm_code(memory_id, false, &code)) return bad_id(fn);
  BYTE status = 0;
  const WORD rc = ddi_scm_memory_status_read(code, nullptr, first, second, &status);
  return judge(fn, rc, status, always(17));
}

WORD pci_ddi_scm_speed_key_read(BYTE key, WORD* memory_id, BYTE* location) {
  const char* fn = "pci_ddi_scm_speed_key_read";
  pci_last_error_set(0, "");
  BYTE status = 0, code = 0, loc = 0;
  const WORD rc = ddi_scm_speed_key_read(key, &code, &loc, &status);
  if (WORD r = judge(fn, rc, status, [](BYTE s) -> WORD {
        return s == 116 ? PCI_INVALID_PARAMETER : s == 126 ? PCI_INVALID_DATA : PCI_WRONG_RESPONSE;
      }))
    return r;
  put(memory_id, code == 3 ? PCI_SCM_SIM : PCI_SCM_PHONE);
  put(location, loc);
  return 0;
}

WORD pci_ddi_scm_speed_key_assign(BYTE key, WORD memory_id, BYTE location) {
  const char* fn = "pci_ddi_scm_speed_key_assign";
  pci_last_error_set(0, "");
  BYTE code;
  if (!scm_code(memory_id, false, &code)) {
    store(PCI_INVALID_DATA, "%s: 'invalid memory'", fn);
    return PCI_INVALID_DATA;
  }
  BYTE status = 0;
  const WORD rc = ddi_scm_speed_key_assign(key, code, location, &status);
  return judge(fn, rc, status, [](BYTE s) -> WORD {
    return s == 116 ? PCI_INVALID_PARAMETER : s == 125 ? PCI_INVALID_DATA : PCI_WRONG_RESPONSE;
  });
}

WORD pci_ddi_scm_cli_group_read(BYTE group, WORD name_size, char* name, BYTE* x, BYTE* y,
                                WORD logo_size, WORD* logo_length, BYTE* logo) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_scm_cli_group_read(group, name_size, name, x, y, logo_size, logo_length,
                                         logo, &status);
  return judge("pci_ddi_scm_cli_group_read", rc, status, [](BYTE s) -> WORD {
    return s == 125 || s == 145 || s == 147 ? PCI_INVALID_PARAMETER : PCI_WRONG_RESPONSE;
  });
}

WORD pci_ddi_scm_cli_group_store(BYTE group, const char* name, BYTE x, BYTE y,
                                 WORD logo_length, const BYTE* logo) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_scm_cli_group_store(group, name, x, y, logo_length, logo, &status);
  return judge("pci_ddi_scm_cli_group_store", rc, status, always(130));
}

namespace {
WORD settings_status(BYTE s) { return s == 125 ? PCI_INVALID_PARAMETER : PCI_WRONG_RESPONSE; }
}  // namespace

WORD pci_ddi_ui_settings_get(BYTE b, BYTE a, BYTE* o1, BYTE* o2) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_ui_settings_get(a, b, o1, o2, nullptr, nullptr, nullptr, &status);
  return judge("pci_ddi_ui_settings_get", rc, status, settings_status);
}

WORD pci_ddi_ui_settings_set(BYTE b, BYTE a, BYTE value) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_ui_settings_set(a, b, value, &status);
  return judge("pci_ddi_ui_settings_set", rc, status, settings_status);
}

WORD pci_ddi_welcome_notes_read(WORD text_size, char* text, WORD bitmap_size, BYTE* width,
                                BYTE* height, BYTE* bitmap) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc =
      ddi_welcome_notes_read(text_size, text, bitmap_size, bitmap, width, height, &status);
  return judge("pci_ddi_welcome_notes_read", rc, status, always(130));
}

WORD pci_ddi_welcome_note_text_store(const char* text) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_welcome_note_text_store(text, &status);
  return judge("pci_ddi_welcome_note_text_store", rc, status, always(130));
}

WORD pci_ddi_welcome_note_bitmap_store(const BYTE* data, BYTE width, BYTE height) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_welcome_note_bitmap_store(data, width, height, &status);
  return judge("pci_ddi_welcome_note_bitmap_store", rc, status, always(130));
}

WORD pci_ddi_mode_name_write(BYTE mode, const char* name) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = msg_ddi_welcome_notes_read(mode, name, &status);
  return judge("pci_ddi_mode_name_write", rc, status, always(130));
}

WORD pci_ddi_mode_name_read(BYTE mode, WORD name_size, char* name, BYTE* x) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_ui_sett_mode_name_read(mode, name_size, name, x, &status);
  return judge("pci_ddi_mode_name_read", rc, status,
               [](BYTE s) -> WORD {
                 return s == 147 ? PCI_INVALID_PARAMETER : PCI_WRONG_RESPONSE;
               });
}

WORD pci_ddi_alarm_time_set(BYTE time1, BYTE time2) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_alarm_time_set(DDI_ALARM_ITEM, time1, time2, &status);
  return judge("pci_ddi_alarm_time_set", rc, status, always(130));
}

WORD pci_ddi_alarm_time_query(BYTE* on, BYTE* time1, BYTE* time2) {
  pci_last_error_set(0, "");
  BYTE status = 0, state = 0, time[2] = {};
  const WORD rc = ddi_alarm_time_query(DDI_ALARM_ITEM, &state, 2, time, &status);
  if (WORD r = judge("pci_ddi_alarm_time_query", rc, status, always(130))) return r;
  put(time1, time[0]);
  put(time2, time[1]);
  put(on, state == 1 ? 0 : 1);
  return 0;
}

WORD pci_ddi_calendar_item_set(const DDI_CALENDAR_FIELDS* fields, const char* text1,
                               const char* text2, BYTE* r3) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_calendar_item_set(fields, text1, text2, r3, &status);
  if (rc == 0 && status == 2) return 0;  // stored as well
  return judge("pci_ddi_calendar_item_set", rc, status, always(130));
}

WORD pci_ddi_calendar_item_query(BYTE item, DDI_CALENDAR_FIELDS* fields, WORD size1,
                                 char* text1, WORD size2, char* text2) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_calendar_item_query(item, fields, size1, text1, size2, text2, &status);
  return judge("pci_ddi_calendar_item_query", rc, status,
               [](BYTE s) -> WORD {
                 return s == 147 ? PCI_INVALID_PARAMETER : PCI_WRONG_RESPONSE;
               });
}

WORD pci_ddi_time_set(WORD year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  const WORD rc = ddi_time_set(year, month, day, hour, minute, second, &status);
  return judge("pci_ddi_time_set", rc, status, always(130));
}

// ---------------------------------------------------------------------------
// Over local-mode requests

namespace {
// Memory identifiers: 257..259 the main processor's memory modes 2, 1, 3;
// 260 and 263 the signal processor's modes 0 and 2.
enum class Mem { Mcu, Dsp };
bool mem_mode(WORD id, Mem* kind, BYTE* mode) {
  WORD m;
  if (lookup({{257, 2}, {258, 1}, {259, 3}}, id, &m)) {
    *kind = Mem::Mcu;
  } else if (lookup({{260, 0}, {263, 2}}, id, &m)) {
    *kind = Mem::Dsp;
  } else {
    return false;
  }
  *mode = BYTE(m);
  return true;
}
WORD done(WORD rc) { return rc ? failed(rc) : 0; }
}  // namespace

WORD pci_mem_block_read(WORD memory_id, DWORD address, BYTE* buffer, WORD length) {
  const char* fn = "pci_mem_block_read";
  pci_last_error_set(0, "");
  Mem kind;
  BYTE mode;
  if (length > LOC_DATA_LEN_IN_ONE_MSG || !mem_mode(memory_id, &kind, &mode)) return bad_id(fn);
  if (kind == Mem::Mcu)
    return done(msg_loc_memory_read(mode, address, BYTE(length), nullptr, nullptr, nullptr,
                                    buffer));
  return done(msg_loc_dsp_mem_read(mode, WORD(address), BYTE(length), 1, nullptr, nullptr,
                                   nullptr, nullptr, buffer));
}

WORD pci_mem_block_write(WORD memory_id, DWORD address, const BYTE* data, WORD length) {
  const char* fn = "pci_mem_block_write";
  pci_last_error_set(0, "");
  Mem kind;
  BYTE mode;
  if (length > LOC_DATA_LEN_IN_ONE_MSG || !mem_mode(memory_id, &kind, &mode)) return bad_id(fn);
  if (kind == Mem::Mcu)
    return done(msg_loc_memory_write(mode, address, BYTE(length), data, nullptr, nullptr,
                                     nullptr));
  return done(msg_loc_dsp_mem_write(mode, WORD(address), BYTE(length), data));
}

WORD pci_ui_settings_block_read(WORD id, BYTE setting, BYTE* buffer) {
  pci_last_error_set(0, "");
  return done(msg_loc_ui_settings_read(id == 257 ? 1 : 2, setting, 1, nullptr, nullptr, nullptr,
                                       buffer));
}

WORD pci_ui_settings_block_write(WORD id, BYTE setting, BYTE data) {
  pci_last_error_set(0, "");
  BYTE r2 = 0;
  if (WORD rc = msg_loc_ui_settings_write(id == 257 ? 1 : 2, setting, 1, &data, nullptr, &r2))
    return failed(rc);
  if (r2 != 0) return phone_refused("pci_ui_settings_block_write", r2, 18);
  return 0;
}

WORD pci_graph_disp_msgs_read(BYTE* buffer, WORD size) {
  const char* fn = "pci_graph_disp_msgs_read";
  pci_last_error_set(0, "");
  if (!buffer || size <= 6 * PCI_GRAPH_DISP_MSG_SIZE) return bad_id(fn);
  for (BYTE i = 0; i < 6; ++i) {
    BYTE r2 = 0;
    const WORD rc = msg_loc_ui_graph_disp_msg_read(i, nullptr, &r2, nullptr,
                                                   buffer + i * PCI_GRAPH_DISP_MSG_SIZE,
                                                   PCI_GRAPH_DISP_MSG_SIZE);
    if (rc || r2 != 1) return phone_refused(fn, r2, 19);
  }
  return 0;
}

WORD pci_graph_disp_msgs_write(const BYTE* data) {
  const char* fn = "pci_graph_disp_msgs_write";
  pci_last_error_set(0, "");
  for (BYTE i = 0; i < 6; ++i) {
    BYTE r2 = 0;
    const WORD rc = msg_loc_ui_graph_disp_msg_write(
        i, PCI_GRAPH_DISP_MSG_SIZE, data ? data + i * PCI_GRAPH_DISP_MSG_SIZE : nullptr, nullptr,
        &r2);
    if (rc || r2 != 1) return phone_refused(fn, r2, 19);
  }
  return 0;
}

WORD pci_event_trace_set(const BYTE* mask, WORD length) {
  const char* fn = "pci_event_trace_set";
  pci_last_error_set(0, "");
  if (length > 64) return bad_id(fn);
  if (length == 0) return done(msg_loc_event_trace_stop());
  BYTE padded[64] = {};
  if (mask) std::memcpy(padded, mask, length);
  BYTE status = 0;
  const WORD rc = msg_loc_event_trace_activate(padded, &status);
  return judge(fn, rc, status, always(17));
}

WORD pci_nsps_get(WORD id, WORD* value) {
  const char* fn = "pci_nsps_get";
  pci_last_error_set(0, "");
  if (id < 257 || id > 259) return bad_id(fn);
  BYTE r1 = 0, r3 = 0, r4 = 0;
  if (WORD rc = msg_loc_nsps_read(&r1, nullptr, &r3, &r4)) return failed(rc);
  WORD v = id == 257 ? r1 : r3;
  if (id == 259 && !lookup({{'a', 260}, {'b', 261}, {'c', 262}, {'d', 263}}, r4, &v))
    return phone_refused(fn, r4, 17);
  put(value, v);
  return 0;
}

WORD pci_nsps_set(WORD id, WORD value) {
  const char* fn = "pci_nsps_set";
  pci_last_error_set(0, "");
  switch (id) {
    case 257: return done(msg_loc_nsps_write(1, BYTE(value), 0, 0, 0));
    case 258: return done(msg_loc_nsps_write(2, 0, 0, BYTE(value), 0));
    case 259: {
      WORD letter;
      if (!lookup({{260, 'a'}, {261, 'b'}, {262, 'c'}, {263, 'd'}}, value, &letter)) {
        store(PCI_INVALID_DATA, "%s: 'invalid value'", fn);
        return PCI_INVALID_DATA;
      }
      return done(msg_loc_nsps_write(4, 0, 0, 0, BYTE(letter)));
    }
    default: return bad_id(fn);
  }
}

// ---------------------------------------------------------------------------
// Over SIM requests: a status byte other than 1 gives 17.

namespace {
// The status is taken by reference: it is read only after the builder ran.
WORD sim(const char* fn, WORD rc, const BYTE& status) { return judge(fn, rc, status, always(17)); }
// Two identifiers onto two codes.
bool pick(WORD id, WORD first_id, BYTE first, BYTE second, BYTE* code) {
  if (id != first_id && id != first_id + 1) return false;
  *code = id == first_id ? first : second;
  return true;
}
}  // namespace

WORD pci_sim_access_set(WORD id) {
  const char* fn = "pci_sim_access_set";
  pci_last_error_set(0, "");
  BYTE access, status = 0;
  if (!pick(id, 257, 1, 2, &access)) return bad_id(fn);
  return sim(fn, msg_sim_access_set(access, &status), status);
}

WORD pci_sim_req_17(DWORD* value) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  return sim("pci_sim_req_17", msg_sim_req_17(&status, value), status);
}

WORD pci_sim_req_9(DWORD value) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  return sim("pci_sim_req_9", msg_sim_req_9(value, &status), status);
}

WORD pci_sim_req_18(WORD id, DWORD* value) {
  const char* fn = "pci_sim_req_18";
  pci_last_error_set(0, "");
  BYTE selector, status = 0;
  if (!pick(id, 259, 0, 1, &selector)) return bad_id(fn);
  return sim(fn, msg_sim_req_18(selector, nullptr, &status, value), status);
}

WORD pci_sim_req_8(WORD id, DWORD value) {
  const char* fn = "pci_sim_req_8";
  pci_last_error_set(0, "");
  BYTE mode, status = 0;
  if (!pick(id, 259, 0, 1, &mode)) return bad_id(fn);
  return sim(fn, msg_sim_req_8(mode, value, nullptr, &status), status);
}

WORD pci_sim_req_20(BYTE* area4) {
  pci_last_error_set(0, "");
  BYTE area[4] = {};
  if (WORD rc = msg_sim_req_20(area)) return failed(rc);
  if (area4) std::memcpy(area4, area, 4);
  return area[0] == 1 ? 0 : phone_refused("pci_sim_req_20", area[0], 17);
}

WORD pci_sim_req_22(BYTE* byte) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  return sim("pci_sim_req_22", msg_sim_req_22(&status, byte), status);
}

WORD pci_sim_code_req(WORD flag) {
  const char* fn = "pci_sim_code_req";
  pci_last_error_set(0, "");
  BYTE sub, status = 0;
  if (!pick(flag, 0, 12, 11, &sub)) return bad_id(fn);
  return sim(fn, msg_sim_code_req(sub, nullptr, &status), status);
}

WORD pci_sim_two_texts_req(WORD type, const char* text1, const char* text2) {
  const char* fn = "pci_sim_two_texts_req";
  pci_last_error_set(0, "");
  BYTE sub, status = 0;
  if (!pick(type, 1, 6, 7, &sub)) return bad_id(fn);
  return sim(fn, msg_sim_two_texts_req(sub, text1, text2, nullptr, &status), status);
}

WORD pci_sim_state_get(WORD flag, WORD* state_id) {
  const char* fn = "pci_sim_state_get";
  pci_last_error_set(0, "");
  BYTE status = 0, state = 0;
  if (WORD r = sim(fn, msg_sim_state_req(flag == 1 ? 23 : 24, nullptr, &status, &state), status))
    return r;
  WORD id;
  if (!lookup({{1, 268}, {2, 269}, {3, 262}, {4, 263}, {5, 264}, {6, 265}, {7, 266}, {8, 267}},
              state, &id))
    return phone_refused(fn, state, 18);
  put(state_id, id);
  return 0;
}

WORD pci_sim_text_req_a(WORD type, const char* text) {
  const char* fn = "pci_sim_text_req_a";
  pci_last_error_set(0, "");
  BYTE sub, status = 0;
  if (!pick(type, 1, 2, 3, &sub)) return bad_id(fn);
  return sim(fn, msg_sim_text_req_a(sub, text, nullptr, &status), status);
}

WORD pci_sim_text_req_b(const char* text, WORD flag) {
  const char* fn = "pci_sim_text_req_b";
  pci_last_error_set(0, "");
  BYTE sub, status = 0;
  if (!pick(flag, 0, 5, 4, &sub)) return bad_id(fn);
  return sim(fn, msg_sim_text_req_b(sub, text, nullptr, &status), status);
}

WORD pci_sim_req_25(DWORD* value24, WORD* value16, BYTE* byte) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  return sim("pci_sim_req_25", msg_sim_req_25(&status, value24, value16, byte), status);
}

WORD pci_sim_req_10(DWORD value24, WORD value16, BYTE byte) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  return sim("pci_sim_req_10", msg_sim_req_10(value24, value16, byte, &status), status);
}

WORD pci_sim_req_21(BYTE* area4) {
  pci_last_error_set(0, "");
  BYTE status = 0;
  return sim("pci_sim_req_21", msg_sim_req_21(&status, area4, 4), status);
}

WORD pci_sim_req_26(BYTE* flag) {
  pci_last_error_set(0, "");
  BYTE b = 0;
  if (WORD rc = msg_sim_req_26(&b)) return failed(rc);
  if (b > 1) return phone_refused("pci_sim_req_26", b, 17);
  put(flag, b);
  return 0;
}

WORD pci_sim_id_digits_read(char* text, WORD size) {
  const char* fn = "pci_sim_id_digits_read";
  pci_last_error_set(0, "");
  if (!text || size < 21) return bad_id(fn);
  BYTE status = 0, length = 0, id[10] = {};
  if (WORD r = sim(fn, msg_sim_id_read(&status, &length, id, sizeof id), status)) return r;
  for (int i = 0; i < 10; ++i) {
    text[2 * i] = char(0x30 + (id[i] & 0x0F));
    text[2 * i + 1] = char(0x30 + (id[i] >> 4));
  }
  text[20] = 0;
  return 0;
}
