// What every builder of the library shares: writing a request into
// msg_buffer, the local-mode and DDI exchanges, and reading the reply that
// matched, bounded by what the phone actually sent.
#pragma once

#include "msg/msg.h"

#include <cstddef>

namespace kp31x {

// Length of a caller's text, never beyond what one request can carry.
std::size_t text_len(const char* s);

// Writes request data from q[start] on. Nothing is written beyond the
// request record; size() still counts every byte asked for, so that the
// exchange refuses a request that does not fit.
class Req {
 public:
  explicit Req(std::size_t start = 0) : n_(start) {}
  Req& u8(unsigned v);
  Req& u16(unsigned v) { return u8(v >> 8).u8(v); }
  Req& u24(DWORD v) { return u8(v >> 16).u16(v); }
  Req& u32(DWORD v) { return u16(v >> 16).u16(v); }
  Req& raw(const void* p, std::size_t n);
  Req& text(const char* s) { return raw(s, text_len(s)); }   // without its NUL
  Req& text0(const char* s) { return text(s).u8(0); }         // with its NUL
  Req& zeros(std::size_t n);
  std::size_t size() const { return n_; }

 private:
  std::size_t n_;
};

// The reply in msg_buffer after a good exchange. Bytes beyond what was
// received read as 0 and are never copied.
class Rep {
 public:
  Rep();
  std::size_t size() const { return n_; }
  bool has(std::size_t n) const { return n_ >= n; }
  std::size_t avail(std::size_t k) const { return k < n_ ? n_ - k : 0; }
  BYTE u8(std::size_t k) const;
  WORD u16(std::size_t k) const { return WORD(u8(k) << 8 | u8(k + 1)); }
  short s16(std::size_t k) const { return static_cast<short>(u16(k)); }
  DWORD u24(std::size_t k) const { return DWORD(u8(k)) << 16 | u16(k + 1); }
  DWORD u32(std::size_t k) const { return DWORD(u16(k)) << 16 | u16(k + 2); }
  // Copies min(n, available) bytes from r[k]; the number copied.
  std::size_t copy(std::size_t k, void* dst, std::size_t n) const;
  // Fills a text area: at most `size` bytes from r[k], stopping after a NUL,
  // then the area's last byte set to NUL. Size 0 leaves it untouched.
  void fill_text(std::size_t k, char* area, std::size_t size) const;
  // As fill_text, with the rest of the area set to NUL.
  void fill_text_padded(std::size_t k, char* area, std::size_t size) const;
  // The length of the text at r[k] up to its NUL or the end of the reply.
  std::size_t text_at(std::size_t k) const;

 private:
  const BYTE* d_;
  std::size_t n_;
};

template <class T, class V>
inline void put(T* out, V v) {
  if (out) *out = static_cast<T>(v);
}

// Asks the stop check (see PCISETSTOPCHECK) before a request is sent: true
// when the request must not go, with the refusal stored as the last error.
bool stop_requested(const char* name);

// Stores a code and a formatted text in the last-error store.
void store(WORD code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The builder's exchange text.
void store_io(WORD code, const char* name);

enum : unsigned {
  kText = 1,       // a failed exchange stores the exchange text
  kTextOn121 = 2,  // ... and so does a refused header
  kSub = 4,        // command 114: r[1] is matched too
};
struct Loc {
  const char* name;
  BYTE set = 1;               // command-set byte
  unsigned flags = kText;
  BYTE timeout = 5;           // seconds
  int frame_id = -1;          // >= 0: overrides the header's frame id
  const char* io_text = nullptr;  // an exchange text of the builder's own
};

// The local-mode exchange for the request written with `q` (q[0] is the
// command byte). `need`: the reply bytes the builder reads unconditionally;
// a shorter reply gives 112.
WORD loc_io(const Loc& l, const Req& q, std::size_t need);

// A reply too short for what the builder reads: 112.
WORD short_reply(const char* name);

struct Ddi {
  const char* name;
  BYTE type;
  BYTE code;
};
// Which reply codes a DDI request takes: its success code (request + 1),
// also its refusal code (request + 2), or any code at all.
enum class DdiAccept { Success, WithRefusal, Any };
enum class DdiReply { Success, Refusal };
// The DDI exchange for the request written with Req(2) (q[0] and q[1] come
// from the header builder). On 0, *reply says which code came back; any
// other code stores the builder's text with 112.
WORD ddi_io(const Ddi& d, const Req& q, DdiAccept accept, DdiReply* reply);

// Copies a text of `len` bytes at r[k] into a caller's area: the area first
// emptied, then min(size, len) bytes and a NUL at min(size, len + 1) - 1.
void ddi_text(const Rep& r, std::size_t k, std::size_t len, char* area, std::size_t size);

}  // namespace kp31x
