// The connection layer: the connection table, message exchange, waits,
// hooks, spy slots, error texts and the version.
#include "internal.h"

#include <plat/clock.h>
#include <plat/module.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

namespace ktx {

namespace {

// Keeps up to two open connections in a table and routes each call to the adapter of the
// connection's bus type. KTX_INIT stores a private copy of the caller's record, which later calls
// find by index until KTX_EXIT frees it. Sends and receives share one helper that checks the
// connection, adds the bus type to the result and calls the spies. The wait functions build on
// those two exports and strip the bus type again. Table, counters, hooks and flags all sit in the
// global g.
constexpr int kConnections = 2;
constexpr int kBusTypes = 8;
// Indexed by bus type. The limit 0 keeps type 0 from ever opening; the limits of 4 cannot be
// reached, because the table holds only two connections.
constexpr int kLimits[kBusTypes] = {0, 1, 4, 4, 1, 1, 2, 2};
constexpr int kSpySlots = 3;

struct SpySlot {
  HINSTANCE module = nullptr;
  KTX_SPY_FUNC fn = nullptr;
};

// The per-connection arrays are indexed like the table. Hooks are not cleared by KTX_EXIT or
// KTX_INIT, so a hook set for index 0 also serves the next connection that gets index 0.
struct State {
  KTX_CONNECTION* table[kConnections] = {};
  int open_count = 0;
  int type_count[kBusTypes] = {};
  SpySlot spies[kSpySlots];
  KTX_TRACE_FUNC trace[kConnections] = {};
  KTX_WAIT_FUNC wait_hook[kConnections] = {};
  WORD io_busy[kConnections] = {};
  WORD wait_cancel[kConnections] = {};
};
State g;

// Status codes stay below 256, so both parts can be separated again: 113 on bus type 6 gives 113 +
// 1536 = 1649, and its low byte is 113.
WORD typed(WORD code, WORD bus_type) { return WORD(code | (bus_type << 8)); }

KTX_CONNECTION* entry(WORD c) { return c < kConnections ? g.table[c] : nullptr; }

void call_spies(WORD c, KTX_MESSAGE* m, WORD direction) {
  for (SpySlot& s : g.spies)
    if (s.fn) s.fn(c, m, direction);
}

// The function pointer goes together with its module, since call_spies would otherwise jump into
// an unloaded library.
void clear_spy(SpySlot& s) {
  free_module(&s.module);
  s.fn = nullptr;
}

// Indexed by code - 100, so the order must follow the status codes without gaps, and a new code
// needs its text at the matching place.
const char* const kTexts[] = {
    "KTX, Invalid Parameter",        // 100
    "KTX, Max connection number",    // 101
    "KTX, Registration",             // 102
    "KTX, Timeout",                  // 103
    "KTX, Memory Allocation",        // 104
    "KTX, Not Initialized",          // 105
    "KTX, Queues not empty",         // 106
    "KTX, Transmit queue full",      // 107
    "KTX, Illegal buffer address",   // 108
    "KTX, Too long message",         // 109
    "KTX, Too short buffer",         // 110
    "KTX, Hardware support problem", // 111
    "KTX, Wrong response",           // 112
    "KTX, No Message",               // 113
    "KTX, Parity error",             // 114
    "KTX, Syncronization failure",   // 115
    "KTX, PCMCIA Card error",        // 116
    "KTX, Line errors",              // 117
    "KTX, Message not sent",         // 118
    "KTX, Data Card buffer full",    // 119
    "KTX, Driver not supported",     // 120
    "KTX, Unknown KTX message format",  // 121
    "KTX, Spy function already set", // 122
    "KTX, Unknown",                  // 123
    "KTX, Software support problem", // 124
};
constexpr const char kFallbackText[] = "KTX, UNABLE TO FETCH ERROR TEXT";
constexpr const char kVersion[] = "06.05.00";

// The leading decimal number of a text: blanks, then an optional sign.
long leading_number(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long v = 0;
  while (*s >= '0' && *s <= '9') {
    // Further digits are skipped once the value reaches 100000000. The result therefore stays at
    // or below 999999999 and fits a 32-bit long, however many digits the text has.
    if (v < 100000000) v = v * 10 + (*s - '0');
    ++s;
  }
  return negative ? -v : v;
}

// Positions in data_bytes count from 0, while the exported names count from 1: DATA_34 passes 2
// and 3. An empty list compares the message type alone, and a null record never matches.
WORD check(KTX_MESSAGE* r, KTX_MESSAGE* e, std::initializer_list<int> data_bytes) {
  if (!r || !e || r->msg_type != e->msg_type) return 0;
  for (int i : data_bytes)
    if (r->data[i] != e->data[i]) return 0;
  return 1;
}

// A send (direction 1) or receive (0) on connection c, typed, with the spy
// functions called after a success.
template <class Op>
WORD exchange(WORD c, KTX_MESSAGE* m, WORD direction, Op op) {
  // These two failures come back without a bus type, because there is no connection record to take
  // it from. From here on every result is typed.
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  KTX_CONNECTION* conn = g.table[c];
  if (g.open_count == 0 || !conn) return KTX_NOT_INITIALIZED;
  const WORD bt = conn->bus_type;
  if (!m) return typed(KTX_ILLEGAL_BUFFER_ADDRESS, bt);
  Adapter* a = adapter_for(bt);
  const WORD r = a ? op(*a, *conn) : WORD(KTX_DRIVER_NOT_SUPPORTED);
  // Spies see the record as the adapter left it, before the caller gets it back. A failed
  // exchange, which includes a receive that found nothing, is not shown to them.
  if (r == KTX_OK) call_spies(c, m, direction);
  return typed(r, bt);
}

}  // namespace

void reset_state() {
  for (KTX_CONNECTION*& c : g.table) {
    delete c;
    c = nullptr;
  }
  // The spy modules must be released before g is overwritten, or their handles would be lost.
  for (SpySlot& s : g.spies) clear_spy(s);
  g = State{};
}

void shutdown() {
  for (SpySlot& s : g.spies) clear_spy(s);
  for (WORD t : {KTX_BUS_ZBUS, KTX_BUS_TRAVIX})
    if (Adapter* a = adapter_for(t)) a->unload();
}

}  // namespace ktx

using namespace ktx;

extern "C" {

// The adapter works on the stored copy, so what it fills in, such as msg_format, is read back
// through KTX_CONNECTION_GET or KTX_MSG_FORMAT_GET. The caller's own record receives only the
// connection index.
WORD KTX_INIT(KTX_CONNECTION* rec) {
  if (!rec) return KTX_INVALID_PARAMETER;
  const WORD bt = rec->bus_type;
  // With nothing open, any leftover record is dropped and the type counts restart from zero.
  if (g.open_count == 0) {
    for (KTX_CONNECTION*& c : g.table) {
      delete c;
      c = nullptr;
    }
    for (int& n : g.type_count) n = 0;
  }
  if (g.open_count >= kConnections) return typed(KTX_MAX_CONNECTION_NUMBER, bt);
  int index = -1;
  for (int i = 0; i < kConnections && index < 0; ++i)
    if (!g.table[i]) index = i;
  if (index < 0) return typed(KTX_MEMORY_ALLOCATION, bt);
  // A second type 1 connection stops here with 101 + 256 = 357. Types from 8 up have no limit
  // entry; they pass this test and fail below for want of an adapter.
  if (bt < kBusTypes && g.type_count[bt] >= kLimits[bt])
    return typed(KTX_MAX_CONNECTION_NUMBER, bt);

  // Written before the copy is made, so that the adapter finds the index in its record too. The
  // caller's record keeps it even when opening fails.
  rec->connection = WORD(index);
  auto* copy = new (std::nothrow) KTX_CONNECTION;
  if (!copy) return typed(KTX_MEMORY_ALLOCATION, bt);
  std::memcpy(copy, rec, sizeof *copy);
  g.table[index] = copy;

  Adapter* a = adapter_for(bt);
  const WORD r = a ? a->open(*copy) : WORD(KTX_DRIVER_NOT_SUPPORTED);
  // A failed open is not followed by close(), so the adapter must undo its own partial work. The
  // counters are raised only after success.
  if (r != KTX_OK) {
    delete copy;
    g.table[index] = nullptr;
    return typed(r, bt);
  }
  ++g.open_count;
  if (bt < kBusTypes) ++g.type_count[bt];
  return typed(KTX_OK, bt);
}

WORD KTX_EXIT(WORD c) {
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  KTX_CONNECTION* conn = g.table[c];
  if (!conn) return KTX_NOT_INITIALIZED;
  const WORD bt = conn->bus_type;
  Adapter* a = adapter_for(bt);
  WORD r = a ? a->close(*conn) : WORD(KTX_DRIVER_NOT_SUPPORTED);
  // The record is freed and its slot becomes available whatever the adapter's close returned.
  delete conn;
  g.table[c] = nullptr;
  // This guard keeps both counters from going below zero.
  if (g.open_count == 0 || (bt < kBusTypes && g.type_count[bt] == 0)) {
    r = KTX_UNKNOWN;
  } else {
    --g.open_count;
    if (bt < kBusTypes) --g.type_count[bt];
  }
  return typed(r, bt);
}

WORD KTX_REGISTRATION(WORD c, WORD timeout) {
  // Values below 10 are seconds and the rest milliseconds: 9 becomes 9000, while 10 stays 10 ms.
  if (timeout < 10) timeout = WORD(timeout * 1000);
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  KTX_CONNECTION* conn = g.table[c];
  if (!conn) return KTX_NOT_INITIALIZED;
  Adapter* a = adapter_for(conn->bus_type);
  return a ? a->registration(*conn, timeout) : WORD(KTX_DRIVER_NOT_SUPPORTED);
}

WORD KTX_MSG_SEND(WORD c, KTX_MESSAGE* m) {
  return exchange(c, m, 1, [m](Adapter& a, KTX_CONNECTION& conn) { return a.send(conn, *m); });
}

WORD KTX_MSG_RECEIVE(WORD c, KTX_MESSAGE* m, WORD size) {
  return exchange(c, m, 0,
                  [m, size](Adapter& a, KTX_CONNECTION& conn) { return a.receive(conn, *m, size); });
}

// There is no status code here: a bad index or a closed connection shows as the unknown format.
WORD KTX_MSG_FORMAT_GET(WORD c) {
  KTX_CONNECTION* conn = entry(c);
  if (g.open_count == 0 || !conn) return KTX_MSG_FORMAT_UNKNOWN;
  return conn->msg_format;
}

// Returns the slot number counted from 1, which leaves 0 free to mean failure; the reason then
// goes to *error, which may be null. A slot counts as free while its fn is null, and a full table
// is reported before bad arguments.
WORD KTX_SPY_FUNCTION_SET(LPCSTR library, LPCSTR function, WORD* error) {
  WORD scratch = 0;
  WORD& err = error ? *error : scratch;
  err = 0;
  int slot = -1;
  for (int i = 0; i < kSpySlots && slot < 0; ++i)
    if (!g.spies[i].fn) slot = i;
  if (slot < 0) {
    err = KTX_SPY_FUNCTION_ALREADY_SET;
    return 0;
  }
  if (!library || !function) {
    err = KTX_INVALID_PARAMETER;
    return 0;
  }
  SpySlot& s = g.spies[slot];
  HINSTANCE h = loader().load(library);
  if (IsLoadError(h)) {
    err = KTX_NOT_INITIALIZED;
    return 0;
  }
  auto* fn = reinterpret_cast<KTX_SPY_FUNC>(loader().proc(h, function));
  // No slot owns the module yet, so it has to be freed here. The slot is filled only once both
  // steps have worked, and stays free otherwise.
  if (!fn) {
    err = KTX_INVALID_PARAMETER;
    loader().free(h);
    return 0;
  }
  s.module = h;
  s.fn = fn;
  return WORD(slot + 1);
}

// A number outside 1..3 is ignored and still answers KTX_OK.
WORD KTX_SPY_FUNCTION_CLEAR(WORD slot) {
  if (slot >= 1 && slot <= kSpySlots) clear_spy(g.spies[slot - 1]);
  return KTX_OK;
}

LPCSTR KTX_VERSION_GET() { return kVersion; }

// Only the number before the first dot counts: "06.05.00" reads as 6, so "6" and "6.99" pass and
// "7.0" does not.
WORD KTX_VERSION_CHECK(LPCSTR version) {
  if (!version) return KTX_UNKNOWN;
  return leading_number(version) == leading_number(kVersion) ? KTX_OK : KTX_UNKNOWN;
}

WORD KTX_ERROR_NAME_GET(WORD code, LPSTR buffer, WORD size) {
  WORD result = KTX_OK;
  const char* text = kFallbackText;
  if (code == KTX_OK)
    text = "KTX, OK";
  else if (code >= KTX_INVALID_PARAMETER && code <= KTX_SOFTWARE_SUPPORT_PROBLEM)
    text = kTexts[code - KTX_INVALID_PARAMETER];
  else
    result = KTX_INVALID_PARAMETER;
  // The size must include the terminator. "KTX, Timeout" has 12 characters and needs 13 bytes;
  // with 12, the result is KTX_INVALID_PARAMETER and the buffer gets the cut fallback "KTX,
  // UNABLE".
  if (std::strlen(text) >= size) {
    result = KTX_INVALID_PARAMETER;
    text = kFallbackText;
  }
  // Never beyond the buffer, always terminated; nothing at all for size 0.
  if (!buffer || size == 0) return result;
  const size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return result;
}

// The adapter is not asked: bus types 1 to 6 all report 255. A null load only checks the
// connection.
WORD KTX_LOAD_GET(WORD c, BYTE* load) {
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  KTX_CONNECTION* conn = g.table[c];
  if (!conn) return KTX_NOT_INITIALIZED;
  const WORD bt = conn->bus_type;
  if (bt < KTX_BUS_ZBUS || bt > KTX_BUS_TRAVIX) return typed(KTX_DRIVER_NOT_SUPPORTED, bt);
  if (load) *load = 255;
  return typed(KTX_OK, bt);
}

WORD KTX_COMMAND(WORD c, WORD command) {
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  KTX_CONNECTION* conn = g.table[c];
  if (!conn) return KTX_NOT_INITIALIZED;
  // Commands exist for bus type 3 only; on the others the call succeeds without doing anything.
  if (conn->bus_type != KTX_BUS_YBUS_UU) return KTX_OK;
  Adapter* a = adapter_for(conn->bus_type);
  return a ? a->command(*conn, command) : WORD(KTX_DRIVER_NOT_SUPPORTED);
}

WORD KTX_MSG_WAIT(WORD c, KTX_MESSAGE* expected, KTX_MATCH_FUNC match, BYTE timeout_s) {
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  // Restored at the end, not cleared, because KTX_MSG_IO sets the flag around this call and must
  // still show as busy after it.
  const WORD saved_busy = g.io_busy[c];
  g.io_busy[c] = 1;
  const DWORD start = GetTickCount();
  const plat::clk::Micros deadline = plat::clk::peek_us() + plat::clk::Micros(timeout_s) * 1000000;
  // Drops a flag left by an earlier KTX_WAIT_CANCEL. With a time-out of 0 the loop below is then
  // never entered, and the result is KTX_NO_MESSAGE without a single receive.
  g.wait_cancel[c] = 0;
  DWORD elapsed = 0;
  WORD result = KTX_NO_MESSAGE;
  KTX_MESSAGE rx{};
  while (elapsed < DWORD(timeout_s) * 1000 || g.wait_cancel[c] == 1) {
    // Taken before the receive, so the loop test uses the time at which the pass began. After
    // sleeping up to the deadline there is one more pass, which still picks up a message that came
    // at the last moment.
    elapsed = GetTickCount() - start;
    const BYTE r = LOBYTE(KTX_MSG_RECEIVE(c, &rx, KTX_MAX_DATA));
    // Only an empty receive keeps the wait going; any other failure ends it with that code,
    // without the bus type.
    if (r != KTX_OK && r != KTX_NO_MESSAGE) {
      result = r;
      break;
    }
    result = KTX_NO_MESSAGE;
    if (r == KTX_NO_MESSAGE) {
      // The hook sees the elapsed time modulo 256: 300 ms arrives as 44.
      if (KTX_WAIT_FUNC hook = g.wait_hook[c]) hook(timeout_s, BYTE(elapsed));
      // A message comes only with a line event (or a host line's data): sleep
      // until then instead of asking the driver again at once. A cancelled
      // wait goes on past its time-out, a second at a time.
      plat::clk::wait_for_event_until_us(g.wait_cancel[c] == 1 ? plat::clk::peek_us() + 1000000 : deadline);
      continue;
    }
    // Runs before matching, so it also sees messages that do not match. Those are not kept for a
    // later receive.
    if (KTX_TRACE_FUNC trace = g.trace[c]) trace(&rx);
    // Without an expected record the first message ends the wait. Its content reaches only the
    // trace and spy functions, and match is not consulted.
    if (!expected) {
      result = KTX_OK;
      break;
    }
    // A null match accepts the first message. On success the received message overwrites expected,
    // so a caller that reuses the record must fill in its pattern again.
    if (!match || LOBYTE(match(&rx, expected)) == 1) {
      // A received extended data_len counts the two body bytes as well: never
      // copy more than the caller's record holds.
      const size_t n = std::min<size_t>(size_t(rx.data_len) + 26, sizeof(KTX_MESSAGE));
      std::memcpy(expected, &rx, n);
      result = KTX_OK;
      break;
    }
  }
  g.io_busy[c] = saved_busy;
  return result;
}

WORD KTX_MSG_IO(WORD c, KTX_MESSAGE* request, KTX_MESSAGE* expected, KTX_MATCH_FUNC match,
                BYTE timeout_s) {
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  const WORD saved_busy = g.io_busy[c];
  g.io_busy[c] = 1;
  // A failed send returns at once with its plain code, and no wait is started.
  WORD r = LOBYTE(KTX_MSG_SEND(c, request));
  if (r == KTX_OK) r = KTX_MSG_WAIT(c, expected, match, timeout_s);
  g.io_busy[c] = saved_busy;
  return r;
}

// Null removes the hook; the same holds for the trace function.
WORD KTX_MIO_WAIT_FUNCTION_SET(WORD c, KTX_WAIT_FUNC hook) {
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  g.wait_hook[c] = hook;
  return KTX_OK;
}

WORD KTX_MIO_TRACE_FUNCTION_SET(WORD c, KTX_TRACE_FUNC hook) {
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  g.trace[c] = hook;
  return KTX_OK;
}

WORD KTX_WAIT_CANCEL(WORD c) {
  if (c >= kConnections) return KTX_INVALID_PARAMETER;
  g.wait_cancel[c] = 1;
  return KTX_OK;
}

// An index out of range reads as idle.
WORD KTX_MIO_STATE_GET(WORD c) { return c < kConnections ? g.io_busy[c] : 0; }

WORD KTX_MSG_TYPE_CHECK(KTX_MESSAGE* r, KTX_MESSAGE* e) { return check(r, e, {}); }
WORD KTX_MSG_TYPE_DATA_1_CHECK(KTX_MESSAGE* r, KTX_MESSAGE* e) { return check(r, e, {0}); }
WORD KTX_MSG_TYPE_DATA_12_CHECK(KTX_MESSAGE* r, KTX_MESSAGE* e) { return check(r, e, {0, 1}); }
WORD KTX_MSG_TYPE_DATA_3_CHECK(KTX_MESSAGE* r, KTX_MESSAGE* e) { return check(r, e, {2}); }
WORD KTX_MSG_TYPE_DATA_34_CHECK(KTX_MESSAGE* r, KTX_MESSAGE* e) { return check(r, e, {2, 3}); }

// Hands out a snapshot; changing it does not affect the open connection.
WORD KTX_CONNECTION_GET(WORD c, KTX_CONNECTION* out) {
  KTX_CONNECTION* conn = entry(c);
  if (!conn || !out) return KTX_INVALID_PARAMETER;
  std::memcpy(out, conn, sizeof *out);
  return KTX_OK;
}

}  // extern "C"
