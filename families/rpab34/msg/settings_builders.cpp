// The settings and service requests: profile, memory items, user-interface
// data, graphics, network and operator, topics, ringing tones, OTA parts,
// product information writes, self tests and the display test.
#include "msg/rq_msg.h"

#include <algorithm>
#include <cstring>

using rqmsg::Bytes;
using rqmsg::length_of;
using rqmsg::put_text0;
using rqmsg::reply;

namespace {

// A text of at most `max` characters, with its terminator.
void put_text_max(Bytes& b, LPCSTR text, WORD max) {
  const std::size_t n = std::min<std::size_t>(length_of(text), max);
  for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<BYTE>(text[i]));
  b.push_back(0);
}
// Makes no length check of its own: the caller must already have asked for a reply of at least
// from + n bytes, as with_head does with 17 + n.
void copy_head(BYTE* head, std::size_t from, std::size_t n) {
  if (head) std::memcpy(head, reply().at(from), n);
}
// Bytes from `from`, no more than the reply holds: 111 when it holds fewer.
WORD copy_block(BYTE* out, std::size_t from, std::size_t n) {
  // The length is checked even when out is null, so a short reply fails whether or not the caller
  // wants the bytes.
  if (!reply().has(from, n)) return RQ_KTX_WRONG_RESPONSE;
  if (out) std::memcpy(out, reply().at(from), n);
  return 0;
}
// Payload bytes of a reply begin at 17. With n = 2 the reply must be at least 19 bytes long, and
// head receives bytes 17 and 18. That minimum is also what lets callers read those bytes straight
// from the reply afterwards.
WORD with_head(BYTE sub, const Bytes& p, BYTE* head, std::size_t n, WORD timeout = RQ_TIMEOUT) {
  WORD r = rqmsg::test(RQ_MCU, sub, p, 17 + n, timeout);
  if (!r) copy_head(head, 17, n);
  return r;
}

}  // namespace

WORD rq_msg_loc_sd_request(BYTE value, BYTE* status) {
  WORD r = rqmsg::test(RQ_DSP, 4, {value}, 17);
  // Only 17 bytes were asked for, so byte 17 may be absent. The request still succeeds then and
  // *status keeps its old value.
  if (!r && status && reply().has(17)) *status = reply().b(17);
  return r;
}

WORD rq_msg_loc_data_write(BYTE length, const BYTE* data, BYTE* status) {
  // The 4 is the length byte plus the three bytes that the other builders also add to their
  // payload before comparing with kRqMaxSend.
  if (length > kRqMaxSend - 4) return RQ_KTX_INVALID_PARAMETER;
  Bytes p = {length};
  if (data) p.insert(p.end(), data, data + length);
  return with_head(103, p, status, 1);
}

WORD rq_msg_loc_profile_read(BYTE* out, BYTE count) {
  // The minimum length covers the whole copy below, so no further check is needed there.
  WORD r = rqmsg::test(RQ_MCU, 106, {}, 17 + std::size_t(count));
  if (!r && out) std::memcpy(out, reply().at(17), count);
  return r;
}

WORD rq_msg_loc_profile_write(BYTE b1, BYTE b2) { return rqmsg::test(RQ_MCU, 107, {b1, b2}, 17); }

WORD rq_msg_loc_user_memory_read(BYTE location, BYTE type, BYTE* head, LPSTR text, WORD text_max, LPSTR second,
                                 WORD second_max) {
  WORD r = with_head(109, {location, type}, head, 3);
  if (r) return r;
  // Byte 19 is head[2]. Texts are taken for kinds 1 and 2 only. For another kind the result is
  // still 0 and both buffers stay untouched, so the caller has to look at head[2].
  const BYTE kind = reply().b(19);
  if (kind == 1 || kind == 2) {
    // A maximum of 0 copies nothing; otherwise at most that many characters.
    const std::size_t after = reply().text(20, text_max ? text : nullptr, std::size_t(text_max) + 1);
    // The second text starts where the first one ended, which is why the first is walked even when
    // the caller does not want it.
    reply().text(after, second_max ? second : nullptr, std::size_t(second_max) + 1);
  }
  return 0;
}

WORD rq_msg_loc_ui_data_read(BYTE which, BYTE* head, BYTE* out, BYTE count) {
  WORD r = with_head(110, {which}, head, 2);
  // Byte 18 is head[1]. Anything but 1 returns 0 with out unchanged, so success alone does not
  // mean that data arrived.
  if (r || reply().b(18) != 1) return r;
  return copy_block(out, 19, count);
}

WORD rq_msg_loc_ui_data_write(BYTE which, LPCSTR text, BYTE* head) {
  // With the selector and the terminator, 110 characters make a payload of 112 bytes.
  if (length_of(text) > 110) return RQ_KTX_INVALID_PARAMETER;
  Bytes p = {which};
  put_text0(p, text);
  return with_head(111, p, head, 2);
}

// The selector decides the layout in both directions: 29 sends an extra value, 19 returns four
// bytes, 27 returns a counted list, and the rest return a status only. As byte 17 echoes the
// selector, the status is at 18.
WORD rq_msg_loc_sim_request(BYTE selector, BYTE value, BYTE* status, BYTE* out, BYTE max, BYTE* count) {
  Bytes p = {selector};
  if (selector == 29) p.push_back(value);
  // Replies of this request are told apart by their selector too.
  WORD r = rqmsg::test_echo17(RQ_MCU, 114, p, selector, 19);
  if (r) return r;
  if (status) *status = reply().b(18);
  if (reply().b(18) != 1) return 0;
  if (selector == 19) return copy_block(out, 19, 4);
  if (selector == 27) {
    if (!reply().has(19)) return RQ_KTX_WRONG_RESPONSE;
    const BYTE n = std::min(max, reply().b(19));
    // *count is the number the phone reports, not the number copied. With max 4 and a reported 6,
    // four bytes are copied and *count is 6.
    if (count) *count = reply().b(19);
    return copy_block(out, 20, n);
  }
  return 0;
}

WORD rq_msg_loc_call(BYTE mode, LPCSTR number, BYTE* status) {
  Bytes p = {mode};
  // Only mode 1 carries a number; in other modes the argument is ignored and not checked.
  if (mode == 1) {
    if (length_of(number) > 111) return RQ_KTX_INVALID_PARAMETER;
    put_text0(p, number);
  }
  return with_head(124, p, status, 1);
}

WORD rq_msg_loc_graphics_write(BYTE b1, BYTE b2, BYTE length, const BYTE* data, BYTE* head) {
  if (length > 110) return RQ_KTX_INVALID_PARAMETER;
  Bytes p = {b1, b2, length};
  if (data) p.insert(p.end(), data, data + length);
  return with_head(132, p, head, 2);
}

WORD rq_msg_loc_graphics_read(BYTE b1, BYTE b2, BYTE max, BYTE* head, BYTE* out, BYTE* count) {
  WORD r = with_head(133, {b1, b2, max}, head, 3);
  if (r) return r;
  const BYTE n = std::min(max, reply().b(19));
  // Set before the copy, so *count holds the phone's figure even when the copy then fails with
  // 111. It can exceed max, which limits only the bytes copied.
  if (count) *count = reply().b(19);
  return copy_block(out, 20, n);
}

WORD rq_msg_loc_wakeup_block_write(BYTE block, const BYTE* columns, BYTE* status) {
  Bytes p = {block};
  // Reads exactly 83 bytes, so columns must point to a full block.
  p.insert(p.end(), columns, columns + 83);
  return with_head(134, p, status, 1);
}

WORD rq_msg_loc_wakeup_block_read(BYTE block, BYTE* status, BYTE* columns) {
  WORD r = with_head(135, {block}, status, 1);
  // A status other than 1 returns 0 and leaves columns as they were; callers must test the status
  // as well as the result.
  if (r || reply().b(17) != 1) return r;
  return copy_block(columns, 18, 83);
}

WORD rq_msg_loc_network_read(BYTE* three) { return with_head(136, {}, three, 3); }

WORD rq_msg_loc_network_write(const BYTE* four) {
  return rqmsg::test(RQ_MCU, 137, Bytes(four, four + 4), 17);
}

WORD rq_msg_loc_operator_name_write(BYTE b1, WORD w, BYTE b2, LPCSTR name, BYTE* head) {
  if (length_of(name) > 107) return RQ_KTX_INVALID_PARAMETER;
  Bytes p = {b1};
  rqmsg::put16(p, w);
  p.push_back(b2);
  put_text0(p, name);
  return with_head(139, p, head, 2);
}

WORD rq_msg_loc_operator_read(BYTE which, BYTE* head, LPSTR name, WORD max) {
  WORD r = with_head(140, {which}, head, 5);
  // The name follows the five head bytes 17 to 21. max leaves out the terminator, so the buffer
  // must hold max + 1 bytes.
  if (!r && name) reply().text(22, name, std::size_t(max) + 1);
  return r;
}

// Texts beyond their maximum are cut, not refused. Only the assembled payload can be too long:
// maxima of 20 and 10 give at most 1 + 21 + 11 = 33 bytes.
WORD rq_msg_loc_topic_write(BYTE topic, LPCSTR text, WORD text_max, LPCSTR second, WORD second_max, BYTE* head) {
  Bytes p = {topic};
  put_text_max(p, text, text_max);
  put_text_max(p, second, second_max);
  if (p.size() + 3 > kRqMaxSend) return RQ_KTX_INVALID_PARAMETER;
  return with_head(141, p, head, 2);
}

WORD rq_msg_loc_topic_read(BYTE topic, BYTE* head, LPSTR text, WORD text_max, LPSTR second, WORD second_max) {
  WORD r = with_head(142, {topic}, head, 2);
  if (r) return r;
  const std::size_t after = reply().text(19, text, std::size_t(text_max) + 1);
  reply().text(after, second, std::size_t(second_max) + 1);
  return 0;
}

WORD rq_msg_loc_ringing_write(const BYTE* four, BYTE* head) { return with_head(143, Bytes(four, four + 4), head, 2); }

WORD rq_msg_loc_ringing_read(BYTE group, BYTE* five) { return with_head(144, {group}, five, 5); }

WORD rq_msg_loc_settings_block_write(const BYTE* block36, BYTE* status) {
  return with_head(146, Bytes(block36, block36 + 36), status, 1);
}

WORD rq_msg_loc_ota_read(const BYTE* three, BYTE* head6, BYTE* part110) {
  WORD r = with_head(148, Bytes(three, three + 3), head6, 6);
  if (r) return r;
  // The part must be complete: a reply with fewer than 110 bytes after the head gives 111, not a
  // shorter part.
  return copy_block(part110, 23, 110);
}

// data must hold length + 1 bytes, because one byte more than the length sent is copied. A length
// of 0 therefore still sends one data byte. The size check counts these bytes, the five before
// them and three more.
WORD rq_msg_loc_ota_write(const BYTE* four, BYTE length, const BYTE* data, BYTE* head4) {
  if (std::size_t(length) + 1 + 5 + 3 > kRqMaxSend) return RQ_KTX_INVALID_PARAMETER;
  Bytes p(four, four + 4);
  p.push_back(length);
  p.insert(p.end(), data, data + length + 1);
  return with_head(149, p, head4, 4);
}

WORD rq_msg_loc_vas_read(BYTE type, BYTE index, BYTE* head, BYTE* first, BYTE* second, BYTE max, LPSTR name,
                         WORD name_size) {
  WORD r = with_head(150, {type, index}, head, 4);
  if (r) return r;
  // Byte 20 is the last head byte and sizes both lists. With n = 4 the first list is bytes 21 to
  // 24, the second 25 to 28 and the name 29 to 48.
  const BYTE n = reply().b(20);
  // A list longer than the caller's buffers is refused, not cut, since the second list and the
  // name are found from the full n.
  if (n > max) return RQ_KTX_WRONG_RESPONSE;
  if (WORD bad = copy_block(first, 21, n)) return bad;
  if (WORD bad = copy_block(second, 21 + std::size_t(n), n)) return bad;
  if (type != 1) {
    if (!reply().has(21 + 2 * std::size_t(n), 20)) return RQ_KTX_WRONG_RESPONSE;
    if (name && name_size) {
      // The name field is 20 characters without a terminator of its own; a name_size of 21 or more
      // keeps them all.
      const std::size_t k = std::min<std::size_t>(20, name_size - 1);
      std::memcpy(name, reply().at(21 + 2 * std::size_t(n)), k);
      name[k] = 0;
    }
  }
  return 0;
}

// first and second must each hold count bytes. The total is checked after assembly: count 4 and a
// name of 16 characters give 3 + 8 + 17 = 28 bytes.
WORD rq_msg_loc_vas_write(BYTE type, BYTE count, BYTE b, const BYTE* first, const BYTE* second, LPCSTR name,
                          BYTE* head) {
  Bytes p = {type, count, b};
  p.insert(p.end(), first, first + count);
  p.insert(p.end(), second, second + count);
  put_text0(p, name);
  if (p.size() + 3 > kRqMaxSend) return RQ_KTX_INVALID_PARAMETER;
  return with_head(151, p, head, 3);
}

WORD rq_msg_loc_counts_read(BYTE* seven) { return with_head(152, {}, seven, 7); }

namespace {
// A product information write (201, 203): the code and a text; byte 18 back.
WORD info_write(BYTE sub, BYTE code, LPCSTR text, BYTE* status) {
  if (length_of(text) > 110) return RQ_KTX_INVALID_PARAMETER;
  Bytes p = {code};
  put_text0(p, text);
  // A length of 19 is the least that contains byte 18, the status.
  WORD r = rqmsg::test(RQ_MCU, sub, p, 19);
  if (!r && status) *status = reply().b(18);
  return r;
}
}  // namespace

WORD rq_msg_loc_prod_info_write(BYTE code, LPCSTR text, BYTE* status) { return info_write(201, code, text, status); }

WORD rq_msg_loc_prod_info_text_write(BYTE code, LPCSTR text, BYTE* status) {
  return info_write(203, code, text, status);
}

WORD rq_msg_loc_self_test_results(BYTE count, BYTE* results) {
  WORD r = rqmsg::test(RQ_MCU, 207, {}, 18 + std::size_t(count));
  if (!r && results) std::memcpy(results, reply().at(18), count);
  return r;
}

WORD rq_msg_loc_startup_tests_read(BYTE* status, BYTE* map, BYTE map_bytes) {
  WORD r = with_head(209, {}, status, 1);
  if (r) return r;
  // The map starts at 19, so byte 18 is passed over. Only byte 17 was covered by the request's
  // minimum; copy_block checks the rest.
  return copy_block(map, 19, map_bytes);
}

WORD rq_msg_loc_startup_tests_write(BYTE count, const BYTE* map, BYTE* status) {
  Bytes p = {count};
  // One bit per test, rounded up to whole bytes: 20 tests take 3 bytes.
  p.insert(p.end(), map, map + (count + 7) / 8);
  return with_head(210, p, status, 1);
}

WORD rq_msg_loc_display_test(BYTE operation, BYTE value, BYTE* eight) {
  // The eight result bytes start at 19, hence 27.
  WORD r = rqmsg::test(RQ_MCU, 211, {operation, value}, 27);
  if (!r && eight) std::memcpy(eight, reply().at(19), 8);
  return r;
}
