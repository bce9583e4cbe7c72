// The message area, the header builders, the status maps, the error stores
// and the exchange helpers every builder uses.
#include "msg/exchange.h"

#include <kp31x/core.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

// Carries each request to the phone and its reply through one shared message area. A builder
// appends bytes with Req directly into the request data, then calls loc_io or ddi_io, which writes
// the header, asks the stop check, sends, and checks the reply. Rep then reads the reply in place,
// so a caller must take what it needs before the next exchange overwrites it. Failures come back
// as a status, and a short text may go to the last-error store, which the next stored error
// replaces. As all of this state is global, exchanges must run one at a time.
MSG_BUFFER msg_buffer{};
WORD pci_self_test_bytemap_size = 29;

namespace {

constexpr std::size_t kMax = KTX_MAX_DATA;

struct LastError {
  WORD code = 0;
  char text[PCI_LAST_ERROR_TEXT_MAX + 1] = {};
} last_error;

constexpr int kReportTextMax = 254;
struct ErrorReport {
  WORD code = 0;
  char text[kReportTextMax + 1] = {};
} error_report;

BYTE* q_data() { return msg_buffer.req_ktx_msg.data; }
WORD connection_index() { return msg_buffer.connection.connection; }

// Touches only the header fields, never the request data, so a builder can fill in its bytes first
// and let the header follow once the length is known. The expected reply type is set to the same
// value; a caller that expects another type changes it afterwards.
void write_header(BYTE type, WORD n) {
  KTX_MESSAGE& m = msg_buffer.req_ktx_msg;
  m.msg_format = KTX_MSG_FORMAT_EXTENDED;
  m.frame_id = 0;
  m.dest_dev = 0;
  m.src_dev = 16;
  m.msg_type = type;
  m.data_len = n;
  m.extra_1 = 0;
  m.extra_2 = 1;
  msg_buffer.resp_ktx_msg.msg_type = type;
}

void starts(BYTE* req_start, BYTE* resp_start) {
  kp31x::put(req_start, 0);
  kp31x::put(resp_start, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Header builders

WORD msg_header_create(BYTE /*cmd_set*/, BYTE kind, BYTE n, BYTE* req_start, BYTE* resp_start) {
  const WORD format = KTX_MSG_FORMAT_GET(connection_index());
  switch (format) {
    case KTX_MSG_FORMAT_EXTENDED:
      // The header is written before `kind` is looked at, so kind 3 only has to replace the two
      // message types, and an unknown kind fails with a local-mode header already in place.
      write_header(0x40, n);
      starts(req_start, resp_start);
      switch (kind) {
        case 0:
          return KTX_OK;
        case 3:
          msg_buffer.req_ktx_msg.msg_type = 0xD1;
          msg_buffer.resp_ktx_msg.msg_type = 0xD2;
          return KTX_OK;
        default:
          pci_last_error_set(KTX_UNKNOWN_MSG_FORMAT,
                             "ERROR in msg_header_create, 'msg_type == default:'");
          return KTX_UNKNOWN_MSG_FORMAT;
      }
    case KTX_MSG_FORMAT_KCP2:
      pci_last_error_set(KTX_UNKNOWN_MSG_FORMAT,
                         "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_KCP2:'");
      break;
    case KTX_MSG_FORMAT_UNKNOWN:
      pci_last_error_set(KTX_UNKNOWN_MSG_FORMAT,
                         "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_UNKNOWN:'");
      break;
    default:
      pci_last_error_set(KTX_UNKNOWN_MSG_FORMAT, "ERROR inside msg_header_create, 'default:'");
      break;
  }
  return KTX_UNKNOWN_MSG_FORMAT;
}

WORD ddi_msg_header_create(BYTE type, BYTE code, WORD n, BYTE reply_code, BYTE* req_start,
                           BYTE* resp_start) {
  const WORD format = KTX_MSG_FORMAT_GET(connection_index());
  starts(req_start, resp_start);
  if (format != KTX_MSG_FORMAT_EXTENDED) {
    pci_last_error_set(KTX_UNKNOWN_MSG_FORMAT,
                       format == KTX_MSG_FORMAT_UNKNOWN
                           ? "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_UNKNOWN:'"
                           : "ERROR inside msg_header_create, 'default:'");
    return KTX_UNKNOWN_MSG_FORMAT;
  }
  write_header(type, n);
  // Bytes 0 and 1 are overwritten here after the builder has filled the request, so a request of
  // this form must leave them free and start its own data at byte 2.
  q_data()[0] = 0;
  q_data()[1] = code;
  msg_buffer.resp_ktx_msg.data[0] = 0;
  msg_buffer.resp_ktx_msg.data[1] = reply_code;
  return KTX_OK;
}

// ---------------------------------------------------------------------------
// Status maps

WORD ktx_status_to_pci(WORD ktx_status) {
  // Only the low byte picks the row: 0x0203 is mapped exactly as 0x03.
  switch (ktx_status & 0xFF) {
    case KTX_OK: return PCI_OK;
    case KTX_INVALID_PARAMETER: return PCI_INVALID_PARAMETER;
    // The memory read's echo check is a PCI status already.
    case PCI_INVALID_PARAMETER: return PCI_INVALID_PARAMETER;
    case KTX_MAX_CONNECTION_NUMBER:
    case KTX_REGISTRATION_FAILED: return PCI_REGISTRATION_ERROR;
    case KTX_MEMORY_ALLOCATION:
    case KTX_TOO_SHORT_BUFFER: return PCI_MEMORY_ERROR;
    case KTX_TOO_LONG_MESSAGE: return PCI_INVALID_DATA;
    case KTX_WRONG_RESPONSE: return PCI_WRONG_RESPONSE;
    case KTX_NO_MESSAGE: return PCI_NO_RESPONSE;
    // 105..108, 111, 123, 125 and every status without a row of its own:
    // a general failure.
    default: return PCI_GENERAL_ERROR;
  }
}

// Takes the status byte the phone puts in a reply, which has its own numbering; a status returned
// by an exchange belongs in ktx_status_to_pci instead.
WORD loc_status_to_pci(BYTE phone_status) {
  switch (phone_status) {
    case 0: return PCI_OK;
    case 2: return PCI_STRING_TOO_LONG;
    case 7: return PCI_WARRANTY_LOCKED;
    case 8: return PCI_WARRANTY_NOT_AVAILABLE;
    case 22: return PCI_BUFFER_TOO_SMALL;
    default: return PCI_GENERAL_ERROR;
  }
}

// ---------------------------------------------------------------------------
// Last-error store

WORD pci_last_error_set(WORD code, const char* text) {
  // The code is stored ahead of the early returns, so it changes even when the text stays or is
  // cleared.
  last_error.code = code;
  // The procedures re-store the stored text itself: nothing to copy then.
  if (text == last_error.text) return 0;
  if (!text || !*text) {
    std::memset(last_error.text, 0, sizeof last_error.text);
    return 0;
  }
  const std::size_t n = strnlen(text, PCI_LAST_ERROR_TEXT_MAX);
  // The zeroed copy replaces the whole store, so nothing of a longer earlier text remains and a
  // text cut at 80 characters still ends in a zero.
  char copy[PCI_LAST_ERROR_TEXT_MAX + 1] = {};
  std::memcpy(copy, text, n);  // the source may overlap the store
  std::memcpy(last_error.text, copy, sizeof copy);
  return 0;
}

WORD pci_last_error_code_get() { return last_error.code; }
const char* pci_last_error_text_get() { return last_error.text; }

// ---------------------------------------------------------------------------
// Second error store and text array

WORD err_report_code_set(WORD code) {
  error_report.code = code;
  // Setting a code clears the text, so the code has to be set first and the text second.
  error_report.text[0] = 0;
  return code;
}

void err_report_text_set(const char* text) {
  const std::size_t n = text ? strnlen(text, kReportTextMax) : 0;
  std::memmove(error_report.text, text ? text : "", n);
  error_report.text[n] = 0;
}

WORD err_report_code_get() { return error_report.code; }

const char* err_report_text_get() {
  // Reading the text resets the code to 0, so a caller that wants both must read the code first.
  // The text itself stays until it is next set or cleared.
  error_report.code = 0;
  return error_report.text[0] ? error_report.text : nullptr;
}

namespace {
// Allocated on the heap, unlike kEmpty, because text_array_free and text_array_set release every
// entry with free.
char* empty_text() { return static_cast<char*>(std::calloc(1, 1)); }
const char kEmpty[] = "";
}  // namespace

void text_array_create(WORD count, TEXT_ARRAY* a) {
  if (!a) return;
  a->count = count;
  a->index = 0;
  a->texts = nullptr;
  a->lengths = nullptr;
  if (count == 0) return;
  a->texts = static_cast<char**>(std::calloc(count, sizeof(char*)));
  a->lengths = static_cast<WORD*>(std::calloc(count, sizeof(WORD)));
  // If either table is missing, both are released and the count drops to 0, which leaves a valid
  // empty array that the other functions accept.
  if (!a->texts || !a->lengths) {
    std::free(a->texts);
    std::free(a->lengths);
    a->texts = nullptr;
    a->lengths = nullptr;
    a->count = 0;
    return;
  }
  for (WORD i = 0; i < count; ++i) a->texts[i] = empty_text();
}

void text_array_free(TEXT_ARRAY* a) {
  if (!a) return;
  if (a->texts)
    for (WORD i = 0; i < a->count; ++i) std::free(a->texts[i]);
  std::free(a->texts);
  std::free(a->lengths);
  // Null tables and a zero count make a second call, or a later get or set, do nothing.
  a->texts = nullptr;
  a->lengths = nullptr;
  a->count = 0;
}

void text_array_clear(TEXT_ARRAY* a) {
  if (!a || !a->texts) return;
  for (WORD i = 0; i < a->count; ++i) {
    if (a->texts[i]) a->texts[i][0] = 0;
    a->lengths[i] = 0;
  }
}

const char* text_array_set(const char* text, WORD index, TEXT_ARRAY* a) {
  if (!a || !a->texts || index >= a->count) return kEmpty;
  const std::size_t n = text ? std::strlen(text) : 0;
  // The copy is made before the old entry is freed, so `text` may be that very entry, and a failed
  // allocation leaves the old text in place.
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return kEmpty;
  std::memcpy(copy, text ? text : "", n);
  copy[n] = 0;
  std::free(a->texts[index]);
  a->texts[index] = copy;
  // The stored length stops at 65535 although the text is kept whole: 70000 characters are
  // recorded as 65535.
  a->lengths[index] = static_cast<WORD>(std::min<std::size_t>(n, 0xFFFF));
  return copy;
}

const char* text_array_get(WORD index, const TEXT_ARRAY* a) {
  if (!a || !a->texts || index >= a->count || !a->texts[index]) return kEmpty;
  // The array keeps ownership; the pointer is valid until the entry is set again or the array is
  // freed.
  return a->texts[index];
}

// ---------------------------------------------------------------------------
// Bus-box registration

WORD msg_ktx_registration() {
  // The header is filled in by hand because its frame, device, type and extra values differ from
  // those write_header sets.
  KTX_MESSAGE& m = msg_buffer.req_ktx_msg;
  m.msg_format = KTX_MSG_FORMAT_EXTENDED;
  m.frame_id = 4;
  m.dest_dev = 24;
  m.src_dev = 16;
  m.msg_type = 0x45;
  m.data_len = 3;
  m.extra_1 = 1;
  m.extra_2 = 1;
  m.data[0] = 5;
  m.data[1] = 11;
  m.data[2] = 0xB8;
  msg_buffer.resp_ktx_msg.msg_type = 0x45;
  msg_buffer.resp_ktx_msg.data[0] = 0x85;
  const WORD rc = KTX_MSG_IO(connection_index(), &msg_buffer.req_ktx_msg,
                             &msg_buffer.resp_ktx_msg, KTX_MSG_TYPE_DATA_1_CHECK, 5);
  if (rc != KTX_OK) {
    kp31x::store_io(rc, "msg_ktx_registration");
    return rc;
  }
  // This answer still counts as a success: the text is stored with code 0 and KTX_OK is returned.
  if (kp31x::Rep().u8(1) == 3) pci_last_error_set(0, "msg_ktx_registration: 'TRAVIX_REQ_TIMEOUT'");
  return rc;
}

// ---------------------------------------------------------------------------
// Exchange helpers

namespace kp31x {

// A text over the limit gives kMax + 1, so the request size still shows that it is too long
// without scanning the rest.
std::size_t text_len(const char* s) { return s ? strnlen(s, kMax + 1) : 0; }

// Bytes past kMax are dropped but still counted, so size() tells the true length and loc_io or
// ddi_io can refuse the request instead of sending it cut short.
Req& Req::u8(unsigned v) {
  if (n_ < kMax) q_data()[n_] = BYTE(v);
  ++n_;
  return *this;
}

Req& Req::raw(const void* p, std::size_t n) {
  // With a null `p` the bytes are counted but the area keeps its old contents, so a caller that
  // wants zeros must use zeros().
  if (p && n_ < kMax) std::memcpy(q_data() + n_, p, std::min(n, kMax - n_));
  n_ += n;
  return *this;
}

Req& Req::zeros(std::size_t n) {
  if (n_ < kMax) std::memset(q_data() + n_, 0, std::min(n, kMax - n_));
  n_ += n;
  return *this;
}

Rep::Rep() : d_(msg_buffer.resp_ktx_msg.data) {
  // A received extended message counts its two leading body bytes too.
  const WORD len = msg_buffer.resp_ktx_msg.data_len;
  // A data_len of 64 therefore gives 62 readable bytes, and a length below 2 gives none.
  n_ = len >= 2 ? std::min<std::size_t>(len - 2, kMax) : 0;
}

// Reading past the received length gives 0 rather than a byte left over from an earlier reply.
BYTE Rep::u8(std::size_t k) const { return k < n_ ? d_[k] : 0; }

std::size_t Rep::copy(std::size_t k, void* dst, std::size_t n) const {
  if (!dst) return 0;
  n = std::min(n, avail(k));
  if (n) std::memcpy(dst, d_ + k, n);
  return n;
}

std::size_t Rep::text_at(std::size_t k) const {
  const std::size_t a = avail(k);
  if (!a) return 0;
  const void* z = std::memchr(d_ + k, 0, a);
  return z ? static_cast<std::size_t>(static_cast<const BYTE*>(z) - (d_ + k)) : a;
}

void Rep::fill_text(std::size_t k, char* area, std::size_t size) const {
  if (!area || size == 0) return;
  const std::size_t len = text_at(k);
  // Takes the terminator along if the reply has one. "ABC" with its zero fills 4 bytes of an
  // 8-byte area; in a 3-byte area the last line below cuts it to "AB".
  const std::size_t n = std::min(size, len < avail(k) ? len + 1 : len);
  if (n) std::memcpy(area, d_ + k, n);
  if (n < size) area[n] = 0;
  area[size - 1] = 0;
}

void Rep::fill_text_padded(std::size_t k, char* area, std::size_t size) const {
  if (!area || size == 0) return;
  // fill_text leaves the bytes after the terminator alone, so the area is cleared beforehand to
  // give a zero tail.
  std::memset(area, 0, size);
  fill_text(k, area, size);
}

void store(WORD code, const char* fmt, ...) {
  // Formatting into a local buffer first lets an argument point into the last-error text itself.
  char text[PCI_LAST_ERROR_TEXT_MAX + 1];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  pci_last_error_set(code, text);
}

namespace {
std::function<bool()> g_stop_check;
bool g_stopped = false;
}  // namespace

bool stop_requested(const char* name) {
  // Once the check has answered true it is not asked again, and each later exchange is refused
  // until PCISETSTOPCHECK resets the flag. Without a check nothing is refused.
  if (!g_stop_check || !(g_stopped || g_stop_check())) return false;
  g_stopped = true;
  store(KTX_NO_MESSAGE, "%s: 'cancelled, not sent'", name);
  return true;
}

void store_io(WORD code, const char* name) {
  store(code, "%s: ktx_msg_io: 'status != KTX_OK'", name);
}

WORD short_reply(const char* name) {
  store(KTX_WRONG_RESPONSE, "%s: 'reply too short'", name);
  return KTX_WRONG_RESPONSE;
}

namespace {
void store_loc_io(const Loc& l, WORD code) {
  if (l.io_text)
    pci_last_error_set(code, l.io_text);
  else
    store_io(code, l.name);
}
}  // namespace

// Runs one local-mode exchange and returns KTX_OK only if the reply holds at least `need` data
// bytes, so callers can decode that many without checking again.
WORD loc_io(const Loc& l, const Req& q, std::size_t need) {
  // The data length is one byte: a longer request is never sent cut short.
  if (q.size() > 255) {
    store(KTX_INVALID_PARAMETER, "%s: 'data_len > 255'", l.name);
    return KTX_INVALID_PARAMETER;
  }
  const WORD h = msg_header_create(l.set, 0, BYTE(q.size()), nullptr, nullptr);
  if (h != KTX_OK) {
    if (l.flags & kTextOn121) store_loc_io(l, h);
    return h;
  }
  // Asked just before sending, so a stop puts nothing on the line.
  if (stop_requested(l.name)) return KTX_NO_MESSAGE;
  // Has to follow msg_header_create, which resets the frame number to 0; a negative value keeps
  // that 0.
  if (l.frame_id >= 0) msg_buffer.req_ktx_msg.frame_id = WORD(l.frame_id);
  KTX_MESSAGE& resp = msg_buffer.resp_ktx_msg;
  // The reply area doubles as the pattern to match: the reply must repeat the command byte, and
  // with kSub the second byte too.
  resp.data[0] = q_data()[0];
  if (l.flags & kSub) resp.data[1] = q_data()[1];
  const WORD rc = KTX_MSG_IO(connection_index(), &msg_buffer.req_ktx_msg, &resp,
                             (l.flags & kSub) ? KTX_MSG_TYPE_DATA_12_CHECK
                                              : KTX_MSG_TYPE_DATA_1_CHECK,
                             l.timeout);
  if (rc != KTX_OK) {
    // Without kText a failed exchange returns its status and leaves the last-error store as it
    // was; a short reply is stored either way.
    if (l.flags & kText) store_loc_io(l, rc);
    return rc;
  }
  if (!Rep().has(need)) return short_reply(l.name);
  return KTX_OK;
}

WORD ddi_io(const Ddi& d, const Req& q, DdiAccept accept, DdiReply* reply) {
  if (q.size() > kMax) {
    store(KTX_INVALID_PARAMETER, "%s: 'data_len > 1024'", d.name);
    return KTX_INVALID_PARAMETER;
  }
  if (ddi_msg_header_create(d.type, d.code, WORD(q.size()), BYTE(d.code + 1), nullptr, nullptr))
    return KTX_UNKNOWN_MSG_FORMAT;
  if (stop_requested(d.name)) return KTX_NO_MESSAGE;
  const WORD rc = KTX_MSG_IO(connection_index(), &msg_buffer.req_ktx_msg,
                             &msg_buffer.resp_ktx_msg, KTX_MSG_TYPE_CHECK, 5);
  if (rc != KTX_OK) {
    store_io(rc, d.name);
    return rc;
  }
  const Rep r;
  // The exchange matches on the message type only, so the reply code is judged here. For code
  // 0x20, 0x21 is success and 0x22 a refusal, which needs a third byte and counts only under
  // WithRefusal.
  const BYTE code = r.u8(1);
  if (r.has(2) && (code == BYTE(d.code + 1) || accept == DdiAccept::Any)) {
    *reply = DdiReply::Success;
  } else if (r.has(3) && accept == DdiAccept::WithRefusal && code == BYTE(d.code + 2)) {
    *reply = DdiReply::Refusal;
  } else {
    store_io(KTX_WRONG_RESPONSE, d.name);
    return KTX_WRONG_RESPONSE;
  }
  return KTX_OK;
}

void ddi_text(const Rep& r, std::size_t k, std::size_t len, char* area, std::size_t size) {
  if (!area || size == 0) return;
  area[0] = 0;
  const std::size_t n = std::min(size, len);
  const std::size_t got = r.copy(k, area, n);
  // Ends the text after the copied bytes, or on the last byte of a full area: 4 bytes in an area
  // of 10 put the zero at index 4, while 10 bytes lose their last one.
  area[std::min(size, got + 1) - 1] = 0;
}

}  // namespace kp31x

inline namespace kp31x_cb1 {

void PCISETSTOPCHECK(std::function<bool()> check) {
  kp31x::g_stop_check = std::move(check);
  // A new check clears an earlier stop, so exchanges can run again.
  kp31x::g_stopped = false;
}

bool PCISTOPPED() { return kp31x::g_stopped; }

}  // inline namespace kp31x_cb1
