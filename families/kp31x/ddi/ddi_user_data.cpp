// DDI user-data messages: one exchange each, with the item walks of the
// welcome notes, the alarm and the calendar bounded by what the phone sent.
#include "ddi/ddi.h"

#include "msg/exchange.h"

#include <plat/clock.h>

#include <algorithm>

using namespace kp31x;

namespace {

// A length that goes into one byte of the request.
bool byte_len(const char* name, std::size_t len) {
  // The length is tested before the callers cast it to BYTE. A text of 256 characters would
  // otherwise go out with a length byte of 0 followed by all its characters.
  if (len <= 255) return true;
  store(KTX_INVALID_PARAMETER, "%s: 'len > 255'", name);
  return false;
}

// The common shape: success fills the status with 1 (or r[2]), a refusal
// with the phone's reason. Returns the exchange's result; *ok is true on
// the success code.
WORD exchange(const Ddi& d, const Req& q, DdiAccept accept, BYTE* status, bool* ok,
              bool status_from_r2 = false) {
  // Three outcomes reach the caller: an error code with *ok false, KTX_OK with *ok false for a
  // refusal, and KTX_OK with *ok true. Callers that read more of the reply must therefore test
  // both the result and ok, or they would take a refusal's bytes for data.
  DdiReply reply;
  *ok = false;
  // On this path the status output stays as the caller left it, so it means something only after
  // KTX_OK.
  if (WORD rc = ddi_io(d, q, accept, &reply)) return rc;
  const Rep r;
  if (reply == DdiReply::Refusal) {
    put(status, r.u8(2));
    return KTX_OK;
  }
  // The status byte is r[2], so a success reply needs at least three bytes before it can be used.
  // Here *ok is still false.
  if (status_from_r2 && !r.has(3)) return short_reply(d.name);
  // With status_from_r2, *ok says that the success code came, not that r[2] is 1. Callers that
  // need a good r[2] compare it themselves.
  put(status, status_from_r2 ? r.u8(2) : 1);
  *ok = true;
  return KTX_OK;
}

// For requests whose reply carries nothing beyond the status. The ok flag is dropped, so a refusal
// shows up in the status alone and the result is KTX_OK.
WORD simple(const Ddi& d, const Req& q, DdiAccept accept, BYTE* status,
            bool status_from_r2 = false) {
  bool ok;
  return exchange(d, q, accept, status, &ok, status_from_r2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Short code memory

WORD ddi_scm_entry_read(BYTE memory, BYTE location, BYTE* r2, BYTE* status, char* number,
                        char* name, BYTE* group, WORD number_size, WORD name_size) {
  const Ddi d{"ddi_scm_entry_read", DDI_TYPE_SCM, 1};
  // Parameters start at index 2, because q[0] and q[1] hold the zero byte and the request code.
  Req q(2);
  q.u8(memory).u8(location).u8(0);
  bool ok;
  if (WORD rc = exchange(d, q, DdiAccept::WithRefusal, status, &ok); rc || !ok) return rc;
  // Rep takes no argument: it views the reply that the exchange just made has left behind, so it
  // must be read before another exchange.
  const Rep r;
  const std::size_t n = r.u8(3);
  const std::size_t m = r.u8(4 + n);
  // The reply holds two texts, each after its length byte, then the group. With n = 5 and m = 3
  // the number is at r[4], the second length at r[9], the name at r[10] and the group at r[13], so
  // 14 bytes are needed, which is 6 + n + m. No output but the status is written before this test.
  if (!r.has(6 + n + m)) return short_reply(d.name);
  put(r2, r.u8(2));
  ddi_text(r, 4, n, number, number_size);
  ddi_text(r, 5 + n, m, name, name_size);
  put(group, r.u8(5 + n + m));
  return KTX_OK;
}

WORD ddi_scm_entry_write(BYTE memory, BYTE location, const char* number, const char* name,
                         BYTE group, BYTE* status) {
  const Ddi d{"ddi_scm_entry_write", DDI_TYPE_SCM, 4};
  const std::size_t n = text_len(number), m = text_len(name);
  // Both lengths travel as single bytes. Two texts of 255 characters make a request of 517 bytes,
  // so no test against the 1024 limit is needed here.
  if (!byte_len(d.name, n) || !byte_len(d.name, m)) return KTX_INVALID_PARAMETER;
  Req q(2);
  q.u8(memory).u8(location).u8(BYTE(n)).text(number).u8(BYTE(m)).text(name).u8(group);
  return simple(d, q, DdiAccept::WithRefusal, status);
}

WORD ddi_scm_memory_status_read(BYTE memory, BYTE* r2, BYTE* r3, BYTE* r4, BYTE* status) {
  const Ddi d{"ddi_scm_memory_status_read", DDI_TYPE_SCM, 7};
  Req q(2);
  q.u8(memory);
  bool ok;
  if (WORD rc = exchange(d, q, DdiAccept::WithRefusal, status, &ok); rc || !ok) return rc;
  const Rep r;
  if (!r.has(5)) return short_reply(d.name);
  put(r2, r.u8(2));
  put(r3, r.u8(3));
  put(r4, r.u8(4));
  return KTX_OK;
}

WORD ddi_scm_cli_group_read(BYTE group, WORD name_size, char* name, BYTE* x, BYTE* y,
                            WORD logo_size, WORD* logo_length, BYTE* logo, BYTE* status) {
  const Ddi d{"ddi_scm_cli_group_read", DDI_TYPE_SCM, 16};
  Req q(2);
  q.u8(group);
  bool ok;
  if (WORD rc = exchange(d, q, DdiAccept::WithRefusal, status, &ok); rc || !ok) return rc;
  const Rep r;
  const std::size_t l = r.u8(3);
  // The fixed part ends with the two-byte logo length at r[6 + l]. A name of 4 characters puts x
  // at r[8], y at r[9], the logo length at r[10] and the logo itself at r[12].
  if (!r.has(8 + l)) return short_reply(d.name);
  ddi_text(r, 4, l, name, name_size);
  put(x, r.u8(4 + l));
  put(y, r.u8(5 + l));
  const WORD w = r.u16(6 + l);
  // The caller gets the length the phone stated, even when the copy below is cut to logo_size. A
  // value above logo_size tells it that the logo is incomplete.
  put(logo_length, w);
  r.copy(8 + l, logo, std::min(logo_size, w));
  return KTX_OK;
}

WORD ddi_scm_cli_group_store(BYTE group, const char* name, BYTE x, BYTE y, WORD logo_length,
                             const BYTE* logo, BYTE* status) {
  const Ddi d{"ddi_scm_cli_group_store", DDI_TYPE_SCM, 19};
  const std::size_t l = text_len(name);
  if (!byte_len(d.name, l)) return KTX_INVALID_PARAMETER;
  Req q(2);
  q.u8(group).u8(BYTE(l)).text(name).u8(x).u8(y).u16(logo_length);
  // The size is tested with the name already in the request, since the room left for the logo
  // depends on the name's length.
  if (q.size() + logo_length > KTX_MAX_DATA) {  // refused before the logo is copied
    store(KTX_INVALID_PARAMETER, "%s: 'data_len > 1024'", d.name);
    return KTX_INVALID_PARAMETER;
  }
  q.raw(logo, logo_length);
  return simple(d, q, DdiAccept::WithRefusal, status);
}

WORD ddi_scm_speed_key_read(BYTE key, BYTE* memory, BYTE* location, BYTE* status) {
  const Ddi d{"ddi_scm_speed_key_read", DDI_TYPE_SCM, 22};
  Req q(2);
  q.u8(key);
  bool ok;
  if (WORD rc = exchange(d, q, DdiAccept::WithRefusal, status, &ok); rc || !ok) return rc;
  const Rep r;
  if (!r.has(4)) return short_reply(d.name);
  put(memory, r.u8(2));
  put(location, r.u8(3));
  return KTX_OK;
}

WORD ddi_scm_speed_key_assign(BYTE key, BYTE memory, BYTE location, BYTE* status) {
  Req q(2);
  q.u8(key).u8(memory).u8(location);
  return simple({"ddi_scm_speed_key_assign", DDI_TYPE_SCM, 25}, q, DdiAccept::WithRefusal,
                status);
}

// ---------------------------------------------------------------------------
// User-interface settings and notes

WORD ddi_ui_settings_set(BYTE a, BYTE b, BYTE value, BYTE* status) {
  Req q(2);
  q.u8(1).u8(a).u8(b).u8(value);
  return simple({"ddi_ui_settings_set", DDI_TYPE_UI, 16}, q, DdiAccept::WithRefusal, status);
}

WORD ddi_ui_settings_get(BYTE a, BYTE b, BYTE* o1, BYTE* o2, BYTE* o3, BYTE* o4, BYTE* o5,
                         BYTE* status) {
  const Ddi d{"ddi_ui_settings_get", DDI_TYPE_UI, 19};
  Req q(2);
  q.u8(1).u8(a).u8(b);
  bool ok;
  if (WORD rc = exchange(d, q, DdiAccept::WithRefusal, status, &ok); rc || !ok) return rc;
  const Rep r;
  // The last byte used is r[9]. The bytes r[4] and r[5] are passed over and reach no output.
  if (!r.has(10)) return short_reply(d.name);
  put(o1, r.u8(3));
  put(o2, r.u8(6));
  put(o3, r.u8(7));
  put(o4, r.u8(8));
  put(o5, r.u8(9));
  return KTX_OK;
}

WORD ddi_welcome_notes_read(WORD text_size, char* text, WORD bitmap_size, BYTE* bitmap,
                            BYTE* width, BYTE* height, BYTE* status) {
  const Ddi d{"ddi_welcome_notes_read", DDI_TYPE_UI, 22};
  bool ok;
  // The status goes in as null and is set below, so a failed exchange leaves all the outputs
  // untouched.
  if (WORD rc = exchange(d, Req(2), DdiAccept::Success, nullptr, &ok)) return rc;
  const Rep r;
  put(status, 1);
  // The text and both dimensions start out empty, so an item the phone does not send reads as
  // empty and not as the caller's old data. The bitmap buffer itself is not cleared: width and
  // height of 0 tell that there is none.
  if (text && text_size) text[0] = 0;
  put(width, 0);
  put(height, 0);
  const unsigned count = r.u8(2);
  std::size_t pos = 3;
  // Each item must lie wholly inside the reply; the walk stops at the first
  // that does not, or at a tag it does not know.
  for (unsigned i = 0; i < count && pos < r.size(); ++i) {
    const BYTE tag = r.u8(pos);
    // Tags 2 and 3 have the same shape, a length byte and a text. Tag 3 is stepped over without
    // being stored, so that the items after it can still be found.
    if (tag == 2 || tag == 3) {
      const std::size_t len = r.u8(pos + 1);
      if (pos + 2 + len > r.size()) break;
      if (tag == 2) ddi_text(r, pos + 2, len, text, text_size);
      pos += 2 + len;
    } else if (tag == 1) {
      const BYTE w = r.u8(pos + 1), h = r.u8(pos + 2);
      // The size follows from the dimensions, as the item has no length byte. A bitmap of 72 by 14
      // takes 9 * 14 = 126 bytes, and with its tag, width and height the item spans 129.
      const std::size_t bytes = std::size_t(w / 8) * h;
      if (pos + 3 + bytes > r.size()) break;
      put(width, w);
      put(height, h);
      // A small buffer cuts the copy, yet the position moves on by the full size, because the next
      // tag lies behind the whole bitmap.
      r.copy(pos + 3, bitmap, std::min<std::size_t>(bitmap_size, bytes));
      pos += 3 + bytes;
    } else {
      break;
    }
  }
  return KTX_OK;
}

WORD ddi_welcome_note_text_store(const char* text, BYTE* status) {
  const Ddi d{"ddi_welcome_note_text_store", DDI_TYPE_UI, 24};
  const std::size_t l = text_len(text);
  if (!byte_len(d.name, l)) return KTX_INVALID_PARAMETER;
  Req q(2);
  q.u8(1).u8(2).u8(BYTE(l)).text(text);
  return simple(d, q, DdiAccept::Success, status, true);
}

WORD ddi_welcome_note_bitmap_store(const BYTE* data, BYTE width, BYTE height, BYTE* status) {
  const Ddi d{"ddi_welcome_note_bitmap_store", DDI_TYPE_UI, 24};
  const std::size_t bytes = std::size_t((width / 8) & 0x1F) * height;
  // The 6 counts the two leading bytes, the two ones, the width and the height.
  if (bytes + 6 > KTX_MAX_DATA) {  // refused before the bitmap is copied
    store(KTX_INVALID_PARAMETER, "%s: 'data_len > 1024'", d.name);
    return KTX_INVALID_PARAMETER;
  }
  Req q(2);
  q.u8(1).u8(1).u8(width).u8(height).raw(data, bytes);
  return simple(d, q, DdiAccept::Success, status, true);
}

WORD msg_ddi_welcome_notes_read(BYTE selector, const char* text, BYTE* status) {
  const Ddi d{"msg_ddi_welcome_notes_read", DDI_TYPE_UI, 28};
  const std::size_t l = text_len(text);
  // The byte that goes on the wire is l + 3, so the longest text accepted is 252 characters.
  if (!byte_len(d.name, l + 3)) return KTX_INVALID_PARAMETER;
  Req q(2);
  q.u8(1).u8(3).u8(BYTE(l + 3)).u8(selector).u8(BYTE(l)).text(text);
  return simple(d, q, DdiAccept::Success, status, true);
}

WORD ddi_ui_sett_mode_name_read(BYTE mode, WORD name_size, char* name, BYTE* x, BYTE* status) {
  const Ddi d{"ddi_ui_sett_mode_name_read", DDI_TYPE_UI, 26};
  Req q(2);
  q.u8(mode);
  bool ok;
  if (WORD rc = exchange(d, q, DdiAccept::Success, status, &ok, true)) return rc;
  const Rep r;
  // An r[2] other than 1 is already in the status. Name and x keep the caller's values, although
  // the result is KTX_OK.
  if (r.u8(2) != 1) return KTX_OK;
  // The reply must announce at least one item, and the first must carry tag 3, the tag the mode
  // name is written with. Otherwise 147 replaces the status of 1 that the exchange stored.
  if (r.u8(3) == 0 || r.u8(4) != 3 || !r.has(6)) {
    put(status, 147);
    return KTX_OK;
  }
  const std::size_t len = r.u8(5);
  if (len >= 1) put(x, r.u8(6));
  // The item's length covers x and the name's own length byte, which leaves len - 2 for the name.
  // The smaller figure wins: with len = 6 and r[7] = 10, four characters are taken.
  if (len >= 3) ddi_text(r, 8, std::min<std::size_t>(len - 2, r.u8(7)), name, name_size);
  return KTX_OK;
}

WORD ddi_operator_logo_update(BYTE selector, const BYTE* code3, WORD logo_length,
                              const BYTE* logo, BYTE* status) {
  const Ddi d{"ddi_operator_logo_update", DDI_TYPE_UI, 48};
  // The 8 stands for the two leading bytes, the selector, the three code bytes and the two-byte
  // logo length.
  if (logo_length + 8u > KTX_MAX_DATA) {  // refused before the logo is copied
    store(KTX_INVALID_PARAMETER, "%s: 'data_len > 1024'", d.name);
    return KTX_INVALID_PARAMETER;
  }
  Req q(2);
  q.u8(selector);
  // The code takes three bytes in either case, so that the logo length keeps its place. A null
  // code3 sends zeros.
  if (code3) q.raw(code3, 3); else q.zeros(3);
  q.u16(logo_length).raw(logo, logo_length);
  return simple(d, q, DdiAccept::WithRefusal, status);
}

// ---------------------------------------------------------------------------
// Clock and alarm

WORD ddi_time_set(WORD year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second,
                  BYTE* status) {
  Req q(2);
  // The 7 is the number of bytes after it: two for the year and one for each of the other five
  // values.
  q.u8(1).u8(1).u8(7).u16(year).u8(month).u8(day).u8(hour).u8(minute).u8(second);
  return simple({"ddi_time_set", DDI_TYPE_CLOCK, 96}, q, DdiAccept::Success, status, true);
}

WORD ddi_time_query(WORD* year, BYTE* month, BYTE* day, BYTE* hour, BYTE* minute, BYTE* second,
                    BYTE* validity) {
  const Ddi d{"ddi_time_query", DDI_TYPE_CLOCK, 98};
  bool ok;
  if (WORD rc = exchange(d, Req(2), DdiAccept::Any, validity, &ok, true)) return rc;
  const Rep r;
  // The outputs are written only when both bytes agree. Otherwise they keep the caller's values,
  // so set them beforehand.
  if (r.u8(2) == 1 && r.u8(3) != 0) {
    if (!r.has(13)) return short_reply(d.name);
    put(year, r.u16(6));
    put(month, r.u8(8));
    put(day, r.u8(9));
    put(hour, r.u8(10));
    put(minute, r.u8(11));
    put(second, r.u8(12));
  }
  return KTX_OK;
}

WORD ddi_alarm_time_set(BYTE item, BYTE time1, BYTE time2, BYTE* status) {
  // Any other item is answered here without a message to the phone. The result is KTX_OK, and 125
  // in the status is the only sign of it.
  if (item != DDI_ALARM_ITEM) {  // the phone has one alarm
    put(status, 125);
    return KTX_OK;
  }
  Req q(2);
  q.u8(1).u8(DDI_ALARM_ITEM).u8(3).u8(0).u8(time1).u8(time2);
  return simple({"ddi_alarm_time_set", DDI_TYPE_CLOCK, 107}, q, DdiAccept::Success, status,
                true);
}

WORD ddi_alarm_time_query(BYTE item, BYTE* state, WORD time_size, BYTE* time, BYTE* status) {
  const Ddi d{"ddi_alarm_time_query", DDI_TYPE_CLOCK, 109};
  bool ok;
  // The request does not name the item. The phone's reply is searched for it below.
  if (WORD rc = exchange(d, Req(2), DdiAccept::Success, status, &ok, true)) return rc;
  const Rep r;
  const unsigned count = r.u8(3);
  std::size_t pos = 4;
  // Each item is a tag, a length and that many bytes. With r[4] = 32 and r[5] = 3, the state is
  // r[6] and the time is r[7] and r[8].
  for (unsigned i = 0; i < count && pos + 2 <= r.size(); ++i) {
    const BYTE tag = r.u8(pos);
    const std::size_t len = r.u8(pos + 1);
    if (pos + 2 + len > r.size()) break;
    if (tag == item) {
      if (len < 3) break;
      put(state, r.u8(pos + 2));
      r.copy(pos + 3, time, std::min<std::size_t>(time_size, 2));
      return KTX_OK;
    }
    if (tag != DDI_ALARM_ITEM) break;
    pos += 2 + len;
  }
  // This replaces the status the exchange stored. The walk gets here when the items run out, when
  // one overruns the reply, when the asked one is shorter than three bytes, or at a foreign tag.
  put(status, 0);  // the asked alarm is not there
  return KTX_OK;
}

// ---------------------------------------------------------------------------
// Calendar

WORD ddi_calendar_item_set(const DDI_CALENDAR_FIELDS* f, const char* text1, const char* text2,
                           BYTE* r3, BYTE* status) {
  const Ddi d{"ddi_calendar_item_set", DDI_TYPE_CALENDAR, 100};
  const std::size_t t = text_len(text1), n = text_len(text2);
  // The two texts share one length byte, so together they may have at most 236 characters.
  if (!byte_len(d.name, t + n + 19)) return KTX_INVALID_PARAMETER;
  const DDI_CALENDAR_FIELDS none{};
  // A null pointer sends every field as zero.
  if (!f) f = &none;
  Req q(2);
  q.u8(1).u8(16).u8(BYTE(t + n + 19)).u8(f->a).u16(f->b).raw(f->p, 5).u16(f->c).raw(f->s, 5);
  q.u8(BYTE(t)).text(text1).u8(BYTE(n)).text(text2);
  bool ok;
  const WORD rc = exchange(d, q, DdiAccept::Success, status, &ok, true);
  if (ok) put(r3, Rep().u8(3));
  // The phone needs a moment after storing an item.
  if (rc != KTX_UNKNOWN_MSG_FORMAT) plat::clk::wait_us(200000);
  return rc;
}

WORD ddi_calendar_item_query(BYTE item, DDI_CALENDAR_FIELDS* f, WORD size1, char* text1,
                             WORD size2, char* text2, BYTE* status) {
  const Ddi d{"ddi_calendar_item_query", DDI_TYPE_CALENDAR, 102};
  Req q(2);
  q.u8(item);
  bool ok;
  if (WORD rc = exchange(d, q, DdiAccept::Success, status, &ok, true)) return rc;
  const Rep r;
  if (r.u8(2) != 1) return KTX_OK;
  // The fixed part runs up to the first text's length at r[21], hence 22 bytes. On a mismatch the
  // fields and both texts keep the caller's values.
  if (r.u8(3) == 0 || r.u8(4) != 16 || !r.has(22)) {
    put(status, 147);
    return KTX_OK;
  }
  if (f) {
    f->a = r.u8(6);
    f->b = r.u16(7);
    for (int i = 0; i < 5; ++i) f->p[i] = r.u8(9 + i);
    f->c = r.u16(14);
    for (int i = 0; i < 5; ++i) f->s[i] = r.u8(16 + i);
  }
  const std::size_t t = r.u8(21);
  ddi_text(r, 22, t, text1, size1);
  // The second text is read only if the item's length reaches beyond the first. With t = 10 its
  // length is at r[32] and its characters start at r[33], and r[5] must be at least 28. Otherwise
  // text2 is not written.
  if (t + 17 < r.u8(5)) ddi_text(r, 23 + t, r.u8(22 + t), text2, size2);
  return KTX_OK;
}
