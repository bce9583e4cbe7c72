/*
 * Hands each request to the phone model and queues the replies with their due times in one shared
 * state, from which a wait takes them front first. An exchange is a send followed by that same
 * wait, so replies left by an earlier exchange are seen before the new ones. Call reset with a
 * phone first: without one, requests are still recorded but nothing answers.
 */
#include "fake_ktx.h"

#include <plat/clock.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

struct Pending {
  // An absolute time on the virtual clock, not a delay.
  plat::clk::Micros at;
  KTX_MESSAGE m;
};

struct State {
  sim::PhoneModel* phone = nullptr;
  WORD format = KTX_MSG_FORMAT_EXTENDED;
  int sends = 0;
  KTX_MESSAGE last{};
  std::vector<BYTE> last_data;
  BYTE timeout = 0;
  std::deque<Pending> queue;
} s;

constexpr plat::clk::Micros kReplyGap = 20000;

sim::Message to_sim(const KTX_MESSAGE& m) {
  sim::Message out;
  out.format = m.msg_format == KTX_MSG_FORMAT_KCP2 ? sim::MsgFormat::Short
                                                  : sim::MsgFormat::Extended;
  out.frame_id = BYTE(m.frame_id);
  out.dest = BYTE(m.dest_dev);
  out.src = BYTE(m.src_dev);
  out.type = BYTE(m.msg_type);
  out.extra_1 = BYTE(m.extra_1);
  out.extra_2 = BYTE(m.extra_2);
  out.data.assign(m.data, m.data + std::min<int>(m.data_len, KTX_MAX_DATA));
  return out;
}

KTX_MESSAGE from_sim(const sim::Message& m) {
  KTX_MESSAGE out{};
  out.msg_format = KTX_MSG_FORMAT_EXTENDED;
  out.frame_id = m.frame_id;
  out.dest_dev = m.dest;
  out.src_dev = m.src;
  out.msg_type = m.type;
  out.extra_1 = m.extra_1;
  out.extra_2 = m.extra_2;
  const std::size_t n = std::min<std::size_t>(m.data.size(), KTX_MAX_DATA);
  std::copy_n(m.data.begin(), n, out.data);  // an empty reply has no data pointer
  out.data_len = WORD(n + 2);  // a received extended length counts the two body bytes
  return out;
}

}  // namespace

namespace fake_ktx {

// Replaces the whole state, so queued replies are dropped and the format returns to extended;
// set_format must come after it.
void reset(sim::PhoneModel* phone) { s = State{}; s.phone = phone; }
void set_format(WORD format) { s.format = format; }
int sends() { return s.sends; }
std::vector<BYTE> last_data() { return s.last_data; }
const KTX_MESSAGE& last_request() { return s.last; }
BYTE last_timeout() { return s.timeout; }

}  // namespace fake_ktx

namespace {
// An empty index list compares the message type alone.
WORD check(const KTX_MESSAGE* r, const KTX_MESSAGE* e, std::initializer_list<int> bytes) {
  if (r->msg_type != e->msg_type) return 0;
  for (int b : bytes)
    if (r->data[b] != e->data[b]) return 0;
  return 1;
}
}  // namespace

extern "C" {

WORD KTX_MSG_FORMAT_GET(WORD connection) {
  return connection > 1 ? WORD(KTX_MSG_FORMAT_UNKNOWN) : s.format;
}

// Replies that do not match are removed and lost. A reply due after the deadline stays queued for
// a later wait. With no expected record, the first reply in time ends the wait and is discarded.
WORD KTX_MSG_WAIT(WORD connection, KTX_MESSAGE* expected, KTX_MATCH_FUNC match, BYTE timeout_s) {
  if (connection > 1) return KTX_INVALID_PARAMETER;
  s.timeout = timeout_s;
  const plat::clk::Micros deadline = plat::clk::now_us() + plat::clk::Micros(timeout_s) * 1000000;
  while (!s.queue.empty() && s.queue.front().at <= deadline) {
    Pending p = s.queue.front();
    s.queue.pop_front();
    // A leftover reply may already be overdue; the maximum keeps the target from lying in the
    // past.
    plat::clk::wait_until_us(std::max(p.at, plat::clk::peek_us()));
    if (!expected) return KTX_OK;
    if (!match || (match(&p.m, expected) & 0xFF) == 1) {
      // Copies only the header and the used data, capped at the record size, so later bytes of the
      // caller's record keep their old contents.
      std::memcpy(expected, &p.m, std::min<std::size_t>(p.m.data_len + 26u, sizeof p.m));
      return KTX_OK;
    }
  }
  plat::clk::wait_until_us(std::max(deadline, plat::clk::peek_us()));
  return KTX_NO_MESSAGE;
}

WORD KTX_MSG_IO(WORD connection, KTX_MESSAGE* request, KTX_MESSAGE* expected,
                KTX_MATCH_FUNC match, BYTE timeout_s) {
  if (connection > 1) return KTX_INVALID_PARAMETER;
  // Requests refused here or above are neither counted nor recorded.
  if (request->msg_format != s.format) return KTX_UNKNOWN_MSG_FORMAT;
  if (request->data_len > KTX_MAX_DATA) return KTX_TOO_LONG_MESSAGE;
  ++s.sends;
  const sim::Message m = to_sim(*request);
  s.last_data = m.data;
  // Done after the conversion, so the phone and last_data() see the true length: for 3 bytes,
  // last_data() has 3 but last_request() and the caller's record say 5. Reusing that record needs
  // its length set again.
  request->data_len += 2;  // as an extended send does, in place
  s.last = *request;
  plat::clk::Micros at = plat::clk::now_us();
  if (s.phone)
    for (const sim::Message& reply : s.phone->handle(m)) s.queue.push_back({at += kReplyGap, from_sim(reply)});
  return KTX_MSG_WAIT(connection, expected, match, timeout_s);
}

WORD KTX_MSG_TYPE_CHECK(KTX_MESSAGE* r, KTX_MESSAGE* e) { return check(r, e, {}); }
WORD KTX_MSG_TYPE_DATA_1_CHECK(KTX_MESSAGE* r, KTX_MESSAGE* e) { return check(r, e, {0}); }
WORD KTX_MSG_TYPE_DATA_12_CHECK(KTX_MESSAGE* r, KTX_MESSAGE* e) { return check(r, e, {0, 1}); }

}  // extern "C"
