// The transfer layer: two connection slots, at most one phone-bus
// connection, over the phone-bus driver's entry points.
#include "ktx/rq_ktx.h"

#include <zbus/hlb_mmt.h>

#include <plat/clock.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr int kSlots = 2;
constexpr int kTypes = 4;
constexpr BYTE kMaxPerType[kTypes] = {0, 1, 1, 1};
constexpr WORD kPhoneBus = 1;
constexpr char kLayerVersion[] = "4.0";

struct CodePair {
  BYTE code, bus;
};
// Unit codes and the address bytes they stand for: several codes share 0x01
// and code 4 has two bytes, so a reverse look-up finds the first pair.
constexpr CodePair kUnits[] = {{5, 0x01}, {1, 0x01}, {2, 0x01}, {3, 0x01}, {6, 0x00},
                               {7, 0x02}, {9, 0x90}, {4, 0xE8}, {4, 0xE9}};
constexpr CodePair kTypes7[] = {{0, 0x1F}, {1, 0xC9}, {2, 0xC8}, {3, 0xE5}, {4, 0xE6}, {5, 0x39}, {6, 0xDC}};

template <std::size_t N>
std::optional<BYTE> forward(const CodePair (&table)[N], BYTE code) {
  for (const CodePair& p : table)
    if (p.code == code) return p.bus;
  return std::nullopt;
}
template <std::size_t N>
std::optional<BYTE> reverse(const CodePair (&table)[N], BYTE bus) {
  for (const CodePair& p : table)
    if (p.bus == bus) return p.code;
  return std::nullopt;
}

struct IoState {
  RQ_KTX_TRACE_FUNC trace = nullptr;
  RQ_KTX_WAIT_FUNC wait = nullptr;
  BYTE busy = 0;
  BYTE cancel = 0;
};

struct Layer {
  std::array<std::unique_ptr<RQ_KTX_CONNECTION>, kSlots> slots;
  BYTE open = 0;
  BYTE per_type[kTypes] = {};
  IoState io[kSlots];
  BYTE init[49] = {};
};

Layer g;

void reset_init_structure() {
  std::memset(g.init, 0, sizeof g.init);
  std::memcpy(g.init, zbus::kLtmsInitTag, sizeof zbus::kLtmsInitTag);
  g.init[23] = 4;
  g.init[24] = 0xF8;
  g.init[25] = 0x03;
  std::memcpy(g.init + 26, "reserved for future use", 23);  // no terminator: it fills the record
}

WORD with_type(WORD code, const RQ_KTX_CONNECTION* c) {
  return static_cast<WORD>((c ? (c->type & 0xFF) << 8 : 0) | (code & 0xFF));
}

// The stored connection of an index, or the error that refuses it.
WORD lookup(WORD index, RQ_KTX_CONNECTION** out) {
  *out = nullptr;
  if (index >= kSlots) return RQ_KTX_INVALID_PARAMETER;
  if (g.open == 0 || !g.slots[index]) return RQ_KTX_NOT_INITIALIZED;
  *out = g.slots[index].get();
  return RQ_KTX_OK;
}

plat::clk::Micros now() { return plat::clk::now_us(); }
WORD whole_seconds(plat::clk::Micros us) { return static_cast<WORD>(us / 1000000); }

// Between polls of the driver: a frame comes only with an event of the line,
// and the bus empties only as its events run, so a poll that found nothing
// sleeps until the line's next event or `until`, whichever is first, and
// takes a frame the moment the driver has it.
void wait_for_line(plat::clk::Micros until) { plat::clk::wait_for_event_until_us(until); }
// With a wait hook set, the empty polls (and the hook with them) come once a
// millisecond at most, whether the line moves or not.
void hook_pause() { wait_for_line(plat::clk::peek_us() + 1000); }

WORD open_phone_bus(const RQ_KTX_CONNECTION& c) {
  if (_HB_DEFAULT_UNIT_NUMBER_SET(c.unit) != 0) return RQ_KTX_INVALID_PARAMETER;
  g.init[22] = c.com_port;
  g.init[23] = c.irq;
  g.init[24] = static_cast<BYTE>(c.base & 0xFF);
  g.init[25] = static_cast<BYTE>(c.base >> 8);
  if (c.mode == 1) {
    if (_HB_BIT_RATE_SET(c.bit_rate) != 0) return RQ_KTX_INVALID_PARAMETER;
    _HB_SPY_INIT(g.init);
    return RQ_KTX_OK;
  }
  if (c.mode != 0) return RQ_KTX_INVALID_PARAMETER;
  if (c.bit_rate == 2) {
    if (_HB_BIT_RATE_SET(2) != 0) return RQ_KTX_INVALID_PARAMETER;
    _HB_INIT(g.init);
    if (_HB_REGISTRATION_ACK_WAIT(c.reg_timeout) == 0) return RQ_KTX_OK;
    _HB_EXIT();
    return RQ_KTX_REGISTRATION;
  }
  // Another rate: register at the default rate, ask the phone to change,
  // then start again at the new rate.
  auto failed = [](WORD code) {
    _HB_EXIT();
    return code;
  };
  _HB_INIT(g.init);
  if (_HB_REGISTRATION_ACK_WAIT(c.reg_timeout) != 0) return failed(RQ_KTX_REGISTRATION);
  switch (_HB_BIT_RATE_CHANGE_REQUEST(c.bit_rate)) {
    case 0: break;
    case 1: return failed(RQ_KTX_HARDWARE);
    case 2: return failed(RQ_KTX_INVALID_PARAMETER);
    case 3: return failed(RQ_KTX_TRANSMIT_QUEUE_FULL);
    default: return failed(RQ_KTX_UNKNOWN);
  }
  if (_HB_BIT_RATE_COMMAND_WAIT(c.bit_rate, c.rate_timeout) != 0) return failed(RQ_KTX_WRONG_RESPONSE);
  if (_HB_BIT_RATE_SET(c.bit_rate) != 0) return failed(RQ_KTX_INVALID_PARAMETER);
  _HB_INIT(g.init);
  if (_HB_REGISTRATION_ACK_WAIT(c.reg_timeout) != 0) return failed(RQ_KTX_REGISTRATION);
  return RQ_KTX_OK;
}

// Restores a connection's busy flag however the scope is left.
struct Busy {
  explicit Busy(WORD index) : io(index < kSlots ? &g.io[index] : nullptr) {
    if (!io) return;
    saved = io->busy;
    io->busy = 1;
  }
  ~Busy() {
    if (io) io->busy = saved;
  }
  IoState* io;
  BYTE saved = 0;
};

}  // namespace

namespace rqktx {
void reset() {
  g.slots = {};
  g.open = 0;
  std::memset(g.per_type, 0, sizeof g.per_type);
  for (IoState& io : g.io) io = IoState{};
  reset_init_structure();
}
const BYTE* init_structure() { return g.init; }
}  // namespace rqktx

namespace {
struct InitAtLoad {
  InitAtLoad() { reset_init_structure(); }
} init_at_load;
}  // namespace

extern "C" {

WORD _KTX_INIT(RQ_KTX_CONNECTION* connection) {
  if (!connection) return RQ_KTX_INVALID_PARAMETER;
  if (g.open == 0) {
    g.slots = {};
    std::memset(g.per_type, 0, sizeof g.per_type);
  }
  if (g.open >= kSlots) return with_type(RQ_KTX_MAX_CONNECTIONS, connection);
  int slot = 0;
  while (slot < kSlots && g.slots[slot]) ++slot;
  if (slot == kSlots) return with_type(RQ_KTX_MEMORY, connection);
  const WORD type = connection->type;
  if (type >= kTypes) return with_type(RQ_KTX_INVALID_PARAMETER, connection);
  if (g.per_type[type] >= kMaxPerType[type]) return with_type(RQ_KTX_MAX_CONNECTIONS, connection);
  connection->index = static_cast<WORD>(slot);
  g.slots[slot] = std::make_unique<RQ_KTX_CONNECTION>(*connection);
  const WORD result = type == kPhoneBus ? open_phone_bus(*g.slots[slot]) : WORD(RQ_KTX_INVALID_PARAMETER);
  if (result == RQ_KTX_OK) {
    ++g.open;
    ++g.per_type[type];
  } else {
    g.slots[slot].reset();
  }
  return with_type(result, connection);
}

WORD _KTX_EXIT(WORD index) {
  if (index >= kSlots) return RQ_KTX_INVALID_PARAMETER;
  RQ_KTX_CONNECTION* c = nullptr;
  if (WORD refused = lookup(index, &c)) return refused;
  WORD result = RQ_KTX_OK;
  const WORD type = c->type;
  if (type == kPhoneBus) {
    // Let the driver finish what it is sending, for at most a second.
    const plat::clk::Micros start = now();
    bool busy = _HB_BUS_ACTIVITY_CHECK() == 1;
    while (busy && now() - start < 1000000) {
      wait_for_line(start + 1000000);
      busy = _HB_BUS_ACTIVITY_CHECK() == 1;
    }
    _HB_EXIT();
    if (busy) result = RQ_KTX_QUEUES_NOT_EMPTY;
  } else {
    result = RQ_KTX_UNKNOWN;
  }
  g.slots[index].reset();
  if (g.open == 0 || type >= kTypes || g.per_type[type] == 0) {
    result = RQ_KTX_UNKNOWN;
  } else {
    --g.open;
    --g.per_type[type];
  }
  return static_cast<WORD>((type & 0xFF) << 8 | result);
}

WORD _KTX_MSG_SEND(WORD index, RQ_KTX_MESSAGE* m) {
  RQ_KTX_CONNECTION* c = nullptr;
  if (WORD refused = lookup(index, &c)) return refused;
  if (c->type != kPhoneBus) return with_type(RQ_KTX_UNKNOWN, c);
  if (!m) return with_type(RQ_KTX_ILLEGAL_BUFFER, c);
  const WORD mode = m->send_mode;
  BYTE target = 0;
  if (mode != 0 && mode != 1) {
    auto unit = forward(kUnits, m->unit_code);
    if (!unit) return with_type(RQ_KTX_INVALID_PARAMETER, c);
    target = *unit;
  }
  auto type = forward(kTypes7, m->type_code);
  if (!type) return with_type(RQ_KTX_INVALID_PARAMETER, c);
  m->frame_type = *type;
  if (m->length > kRqMaxSend) return with_type(RQ_KTX_TOO_LONG, c);
  m->frame_length = static_cast<BYTE>(m->length);
  m->frame_address = (mode == 0 || mode == 2) ? c->address : m->address;
  WORD sent;
  switch (mode) {
    case 0:
    case 1: sent = _HB_MSG_SEND(&m->frame_address); break;
    case 2:
    case 3: sent = _HB_MSG_TO_TARGET_SEND(&m->frame_address, target); break;
    case 4: sent = _HB_MSG_TO_TARGET_AS_UNIT_SEND(&m->frame_address, target, m->as_unit); break;
    default: return with_type(RQ_KTX_INVALID_PARAMETER, c);
  }
  return with_type(sent == 0 ? RQ_KTX_OK : RQ_KTX_TRANSMIT_QUEUE_FULL, c);
}

WORD _KTX_MSG_RECEIVE(WORD index, RQ_KTX_MESSAGE* m, WORD size) {
  RQ_KTX_CONNECTION* c = nullptr;
  if (WORD refused = lookup(index, &c)) return refused;
  if (c->type != kPhoneBus) return with_type(RQ_KTX_UNKNOWN, c);
  if (!m) return with_type(RQ_KTX_ILLEGAL_BUFFER, c);
  if (size < kRqMinReceive) return with_type(RQ_KTX_TOO_SHORT_BUFFER, c);
  // The driver copies a whole frame (up to 256 bytes) into the buffer it is
  // given: it goes into room for the largest, and reaches the caller's
  // message at byte 10 only when it fits there. A frame whose length byte
  // claims more data than arrived is refused too, rather than read past.
  BYTE frame[256 + 16];
  const WORD got = _HB_MSG_RECEIVE(frame);
  if (static_cast<short>(got) <= 0) return with_type(RQ_KTX_NO_MESSAGE, c);
  const std::size_t room = size - offsetof(RQ_KTX_MESSAGE, frame_target);
  if (got > sizeof frame || got > room || got < 4 || frame[2] > got - 4) return with_type(RQ_KTX_TOO_LONG, c);
  std::memcpy(&m->frame_target, frame, got);
  m->unit_code = reverse(kUnits, m->frame_address).value_or(kRqUnitNotFound);
  m->length = m->frame_length;
  m->type_code = reverse(kTypes7, m->frame_type).value_or(kRqTypeNotFound);
  return with_type(RQ_KTX_OK, c);
}

WORD _KTX_MSG_WAIT(WORD index, RQ_KTX_MESSAGE* reply, RQ_KTX_MATCH_FUNC match, WORD timeout) {
  if (index >= kSlots) return RQ_KTX_INVALID_PARAMETER;
  Busy busy(index);
  IoState& io = g.io[index];
  io.cancel = 0;
  const plat::clk::Micros begun = now();
  const WORD start = whole_seconds(begun);
  // The moment the whole seconds elapsed reach the time-out.
  const plat::clk::Micros time_out_at = (begun / 1000000 + timeout) * 1000000;
  WORD result = RQ_KTX_NO_MESSAGE;
  // Room for the largest frame the driver delivers, whatever its length byte says.
  RQ_KTX_MESSAGE received;
  for (;;) {
    const WORD elapsed = static_cast<WORD>(whole_seconds(now()) - start);
    if (!(elapsed < timeout || io.cancel == 1)) break;
    std::memset(&received, 0, sizeof received);
    result = _KTX_MSG_RECEIVE(index, &received, sizeof received) & 0xFF;
    if (result == RQ_KTX_NO_MESSAGE) {
      if (io.wait) {
        io.wait(static_cast<BYTE>(timeout), elapsed);
        hook_pause();
      } else {
        // A cancelled wait goes on past its time-out, a second at a time.
        wait_for_line(io.cancel == 1 ? plat::clk::peek_us() + 1000000 : time_out_at);
      }
      continue;
    }
    if (result != RQ_KTX_OK) return result;
    if (io.trace) io.trace(&received);
    if (!reply) return RQ_KTX_OK;
    if (!match || match(&received, reply)) {
      std::memcpy(reply, &received, kRqHeader + received.length);
      return RQ_KTX_OK;
    }
    result = RQ_KTX_NO_MESSAGE;  // not the awaited reply: discarded
  }
  return result;
}

WORD _KTX_MSG_IO(WORD index, RQ_KTX_MESSAGE* request, RQ_KTX_MESSAGE* reply, RQ_KTX_MATCH_FUNC match,
                 WORD timeout) {
  Busy busy(index);
  const WORD sent = _KTX_MSG_SEND(index, request) & 0xFF;
  if (sent != RQ_KTX_OK) return sent;
  return _KTX_MSG_WAIT(index, reply, match, timeout);
}

BYTE _KTX_MSG_TYPE_CHECK(RQ_KTX_MESSAGE* r, RQ_KTX_MESSAGE* e) {
  return r && e && r->type_code == e->type_code;
}
BYTE _KTX_MSG_TYPE_DATA_1_CHECK(RQ_KTX_MESSAGE* r, RQ_KTX_MESSAGE* e) {
  return _KTX_MSG_TYPE_CHECK(r, e) && r->data[0] == e->data[0];
}
BYTE _KTX_MSG_TYPE_DATA_3_CHECK(RQ_KTX_MESSAGE* r, RQ_KTX_MESSAGE* e) {
  return _KTX_MSG_TYPE_CHECK(r, e) && r->data[2] == e->data[2];
}
BYTE _KTX_MSG_TYPE_DATA_34_CHECK(RQ_KTX_MESSAGE* r, RQ_KTX_MESSAGE* e) {
  return _KTX_MSG_TYPE_DATA_3_CHECK(r, e) && r->data[3] == e->data[3];
}

WORD _KTX_MIO_TRACE_FUNCTION_SET(WORD index, RQ_KTX_TRACE_FUNC function) {
  if (index >= kSlots) return RQ_KTX_INVALID_PARAMETER;
  g.io[index].trace = function;
  return RQ_KTX_OK;
}
WORD _KTX_MIO_WAIT_FUNCTION_SET(WORD index, RQ_KTX_WAIT_FUNC function) {
  if (index >= kSlots) return RQ_KTX_INVALID_PARAMETER;
  g.io[index].wait = function;
  return RQ_KTX_OK;
}
WORD KTX_WAIT_CANCEL(WORD index) {
  if (index >= kSlots) return RQ_KTX_INVALID_PARAMETER;
  g.io[index].cancel = 1;
  return RQ_KTX_OK;
}
BYTE _KTX_MIO_STATE_GET(WORD index) { return index < kSlots ? g.io[index].busy : 0; }

WORD _KTX_ERROR_NAME_GET(WORD code, LPSTR buffer, WORD size) {
  static constexpr const char* kTexts[] = {
      "KTX, Invalid Parameter",       "KTX, Max connection number", "KTX, Registration",
      "KTX, Memory Allocation",       "KTX, Not Initialized",       "KTX, Queues not empty",
      "KTX, Transmit queue full",     "KTX, Illegal buffer address", "KTX, Too long message",
      "KTX, Too short buffer",        "KTX, Hardware support problem", "KTX, Wrong response",
      "KTX, No Message",              "KTX, Parity error",          "KTX, Syncronization failure",
      "KTX, PCMCIA Card error",       "KTX, Line errors",           "KTX, Message not sent",
      "KTX, Data Card bufferrs full", "KTX, Unknown"};
  static constexpr char kFallback[] = "KTX, UNABLE TO FETCH ERROR TEXT";
  const char* text = nullptr;
  if (code == 0) text = "KTX, OK";
  else if (code >= 100 && code <= 119) text = kTexts[code - 100];
  WORD result = RQ_KTX_OK;
  if (!text || std::strlen(text) >= size) {
    text = kFallback;
    result = RQ_KTX_INVALID_PARAMETER;
  }
  // Even the fallback text may not fit: then as much of it as does, terminated.
  if (buffer && size) {
    const std::size_t n = std::min<std::size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
  }
  return result;
}

WORD _KTX_LOAD_GET(WORD index, BYTE* load) {
  RQ_KTX_CONNECTION* c = nullptr;
  if (WORD refused = lookup(index, &c)) return refused;
  if (c->type != kPhoneBus) return with_type(RQ_KTX_UNKNOWN, c);
  if (load) *load = 255;
  return with_type(RQ_KTX_OK, c);
}

WORD _KTX_VERSION_CHECK(LPCSTR version) {
  return version && std::strcmp(version, kLayerVersion) == 0 ? RQ_KTX_OK : RQ_KTX_UNKNOWN;
}

WORD _KTX_COMMAND(WORD) { return RQ_KTX_OK; }

WORD _KTX_ERROR_TO_PCI(WORD result) {
  switch (result & 0xFF) {
    case 0: return 0;
    case 100: return 52;
    case 101:
    case 102: return 105;
    case 103:
    case 109: return 2;
    case 108: return 51;
    case 111: return 103;
    case 112: return 102;
    default: return 53;
  }
}

}  // extern "C"
