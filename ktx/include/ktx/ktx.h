// KTX, the transfer interface through which the station talks to a phone.
//
// A caller describes a connection in a KTX_CONNECTION record, opens it with
// KTX_INIT, exchanges KTX_MESSAGE records and closes it with KTX_EXIT. Both
// records cross module boundaries: their layout is fixed, 16-bit words in
// little-endian order counted from the record's start.
//
// Results: INIT, EXIT, MSG_SEND, MSG_RECEIVE and LOAD_GET carry the
// connection's bus type in the high byte (code | bus type << 8); look at the
// low byte. Every other export returns the plain code.
#pragma once

#include <plat/types.h>

#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little, "KTX records are little-endian");

// ---------------------------------------------------------------------------
// Records

// 26 words. Word n is at byte 2n; the meaning of words 4..14 depends on the bus.
struct KTX_CONNECTION {
  WORD connection;  // out: the connection index 0 or 1
  WORD bus_type;    // KTX_BUS_*
  WORD mode;        // open mode of the bus type
  WORD option;
  WORD bus[11];     // words 4..14, per bus type (KTX_W_* below)
  WORD msg_format;  // out: KTX_MSG_FORMAT_*
  WORD spare[10];   // words 16..25: copied with the record

  WORD& word(int n) { return reinterpret_cast<WORD*>(this)[n]; }
  WORD word(int n) const { return reinterpret_cast<const WORD*>(this)[n]; }
};
static_assert(sizeof(KTX_CONNECTION) == 52);
static_assert(offsetof(KTX_CONNECTION, bus_type) == 2);
static_assert(offsetof(KTX_CONNECTION, mode) == 4);
static_assert(offsetof(KTX_CONNECTION, option) == 6);
static_assert(offsetof(KTX_CONNECTION, bus) == 8);
static_assert(offsetof(KTX_CONNECTION, msg_format) == 30);

inline constexpr int KTX_MAX_DATA = 1024;

struct KTX_MESSAGE {
  WORD send_mode;   // short format: KTX_SEND_*
  WORD msg_format;  // must equal the connection's; written by every receive
  WORD frame_id;
  WORD dest_dev;
  WORD src_dev;
  WORD msg_type;
  WORD data_len;
  WORD extra_1;
  WORD extra_2;
  BYTE frame_hdr[8];  // bytes 18..25, built in place by KTX
  BYTE data[KTX_MAX_DATA];
};
static_assert(sizeof(KTX_MESSAGE) == 1050);
static_assert(offsetof(KTX_MESSAGE, msg_format) == 2);
static_assert(offsetof(KTX_MESSAGE, frame_id) == 4);
static_assert(offsetof(KTX_MESSAGE, dest_dev) == 6);
static_assert(offsetof(KTX_MESSAGE, src_dev) == 8);
static_assert(offsetof(KTX_MESSAGE, msg_type) == 10);
static_assert(offsetof(KTX_MESSAGE, data_len) == 12);
static_assert(offsetof(KTX_MESSAGE, extra_1) == 14);
static_assert(offsetof(KTX_MESSAGE, extra_2) == 16);
static_assert(offsetof(KTX_MESSAGE, frame_hdr) == 18);
static_assert(offsetof(KTX_MESSAGE, data) == 26);

// Byte n of a message record (the frame header is bytes 18..25, data from 26).
inline BYTE* ktx_bytes(KTX_MESSAGE* m) { return reinterpret_cast<BYTE*>(m); }

// ---------------------------------------------------------------------------
// Bus types and the connection words they use

enum : WORD {
  KTX_BUS_NONE = 0,
  KTX_BUS_ZBUS = 1,       // phone bus: HLB_MMT (MHLB_MMT in mode 2)
  KTX_BUS_YBUS = 2,       // fast bus: YQ_MMT
  KTX_BUS_YBUS_UU = 3,    // fast bus, "UU" sent after opening and on command 0
  KTX_BUS_TLINK = 4,      // link: TLINK
  KTX_BUS_KWX6 = 5,       // phone bus through KWX6
  KTX_BUS_TRAVIX = 6,     // bus box: TV_MMT
  KTX_BUS_RESERVED = 7,
};

// Phone bus (types 1 and 5).
enum : int {
  KTX_W_ZBUS_BIT_RATE = 4,     // wanted bit-rate code 1..4 (the bus opens at 2)
  KTX_W_ZBUS_COM_PORT = 5,
  KTX_W_ZBUS_UNIT = 6,         // own unit, below 32
  KTX_W_ZBUS_ADDRESS = 7,      // address byte of short frames in send modes 0 and 2
  KTX_W_ZBUS_REG_TIMEOUT = 9,  // below 10 seconds, else ms; low byte: ack wait (s)
  KTX_W_ZBUS_RATE_WAIT = 10,   // bit-rate command wait, seconds
  KTX_W_ZBUS_IRQ = 11,
  KTX_W_ZBUS_BASE = 12,
};
// Bus box (type 6).
enum : int {
  KTX_W_TV_CONNECT_10 = 4,     // source of byte 10 of the connect frame
  KTX_W_TV_COM_PORT = 5,
  KTX_W_TV_CONNECT_TIMEOUT = 6,  // seconds
  KTX_W_TV_IRQ = 8,            // 0: the port's default
  KTX_W_TV_BASE = 9,           // 0: the port's default
  KTX_W_TV_FRAME_ID = 10,      // default frame id
  KTX_W_TV_BIT_RATE = 11,      // index 2..6
  KTX_W_TV_CONNECT_13 = 12,    // source of byte 13 of the connect frame
};
// Fast bus (types 2 and 3).
enum : int {
  KTX_W_YBUS_BUFFER_SIZE = 4,  // 32-bit, words 4-5
  KTX_W_YBUS_TIME = 6,         // 32-bit, words 6-7
  KTX_W_YBUS_COM_PORT = 8,
  KTX_W_YBUS_BIT_RATE = 9,     // index 0..6
  KTX_W_YBUS_HANDLE = 10,      // out
  KTX_W_YBUS_BYTE = 11,
  KTX_W_YBUS_IRQ = 13,
  KTX_W_YBUS_BASE = 14,
};
// Link (type 4).
enum : int {
  KTX_W_TLINK_VALUE = 4,       // 32-bit, words 4-5
  KTX_W_TLINK_WORD_6 = 6,
  KTX_W_TLINK_BIT_RATE = 7,    // index 0..6
  KTX_W_TLINK_HANDLE = 8,      // out
  KTX_W_TLINK_BYTE = 9,
  KTX_W_TLINK_WORD_10 = 10,
};

// Message formats.
enum : WORD {
  KTX_MSG_FORMAT_KCP2 = 0,      // short phone-bus frame
  KTX_MSG_FORMAT_EXTENDED = 1,  // frame with the 6-byte header
  KTX_MSG_FORMAT_UNKNOWN = 2,
};

// Send modes of the short format.
enum : WORD {
  KTX_SEND_DEFAULT = 0,
  KTX_SEND_ADDRESSED = 1,
  KTX_SEND_TO_TARGET = 2,
  KTX_SEND_TO_TARGET_ADDRESSED = 3,
  KTX_SEND_TO_TARGET_AS_UNIT = 4,
};

// ---------------------------------------------------------------------------
// Status codes

enum : WORD {
  KTX_OK = 0,
  KTX_INVALID_PARAMETER = 100,
  KTX_MAX_CONNECTION_NUMBER = 101,
  KTX_REGISTRATION_FAILED = 102,
  KTX_TIMEOUT = 103,
  KTX_MEMORY_ALLOCATION = 104,
  KTX_NOT_INITIALIZED = 105,
  KTX_QUEUES_NOT_EMPTY = 106,
  KTX_TRANSMIT_QUEUE_FULL = 107,
  KTX_ILLEGAL_BUFFER_ADDRESS = 108,
  KTX_TOO_LONG_MESSAGE = 109,
  KTX_TOO_SHORT_BUFFER = 110,
  KTX_HARDWARE_SUPPORT_PROBLEM = 111,
  KTX_WRONG_RESPONSE = 112,
  KTX_NO_MESSAGE = 113,
  KTX_PARITY_ERROR = 114,
  KTX_SYNCHRONIZATION_FAILURE = 115,
  KTX_PCMCIA_CARD_ERROR = 116,
  KTX_LINE_ERRORS = 117,
  KTX_MESSAGE_NOT_SENT = 118,
  KTX_DATA_CARD_BUFFER_FULL = 119,
  KTX_DRIVER_NOT_SUPPORTED = 120,
  KTX_UNKNOWN_MSG_FORMAT = 121,
  KTX_SPY_FUNCTION_ALREADY_SET = 122,
  KTX_UNKNOWN = 123,
  KTX_SOFTWARE_SUPPORT_PROBLEM = 124,
};

// ---------------------------------------------------------------------------
// Callbacks

// Low byte 1: the received message matches the expected one.
using KTX_MATCH_FUNC = WORD (*)(KTX_MESSAGE* received, KTX_MESSAGE* expected);
// direction 1: just sent; 0: just received.
using KTX_SPY_FUNC = void (*)(WORD connection, KTX_MESSAGE* message, WORD direction);
using KTX_TRACE_FUNC = void (*)(KTX_MESSAGE* received);
// Called while a wait has nothing: the time-out in seconds and the elapsed
// milliseconds reduced to their low 8 bits.
using KTX_WAIT_FUNC = void (*)(BYTE timeout_s, BYTE elapsed);

// ---------------------------------------------------------------------------
// Exports (the module's ordinals in brackets)

extern "C" {
VARDO_EXPORT WORD KTX_INIT(KTX_CONNECTION* connection);                          // 3
VARDO_EXPORT WORD KTX_EXIT(WORD connection);                                     // 4
VARDO_EXPORT WORD KTX_REGISTRATION(WORD connection, WORD timeout);               // 5
VARDO_EXPORT WORD KTX_MSG_SEND(WORD connection, KTX_MESSAGE* message);           // 6
VARDO_EXPORT WORD KTX_MSG_RECEIVE(WORD connection, KTX_MESSAGE* message, WORD size);  // 7
VARDO_EXPORT WORD KTX_MSG_FORMAT_GET(WORD connection);                           // 8
VARDO_EXPORT WORD KTX_SPY_FUNCTION_SET(LPCSTR library, LPCSTR function, WORD* error);  // 9
VARDO_EXPORT WORD KTX_SPY_FUNCTION_CLEAR(WORD slot);                             // 10
VARDO_EXPORT LPCSTR KTX_VERSION_GET();                                           // 11
VARDO_EXPORT WORD KTX_VERSION_CHECK(LPCSTR version);                             // 12
VARDO_EXPORT WORD KTX_ERROR_NAME_GET(WORD code, LPSTR buffer, WORD size);        // 13
VARDO_EXPORT WORD KTX_LOAD_GET(WORD connection, BYTE* load);                     // 14
VARDO_EXPORT WORD KTX_COMMAND(WORD connection, WORD command);                    // 15
VARDO_EXPORT WORD KTX_MSG_WAIT(WORD connection, KTX_MESSAGE* expected, KTX_MATCH_FUNC match,
                               BYTE timeout_s);                                  // 16
VARDO_EXPORT WORD KTX_MSG_IO(WORD connection, KTX_MESSAGE* request, KTX_MESSAGE* expected,
                             KTX_MATCH_FUNC match, BYTE timeout_s);              // 17
VARDO_EXPORT WORD KTX_MIO_WAIT_FUNCTION_SET(WORD connection, KTX_WAIT_FUNC hook);    // 18
VARDO_EXPORT WORD KTX_MIO_TRACE_FUNCTION_SET(WORD connection, KTX_TRACE_FUNC hook);  // 19
VARDO_EXPORT WORD KTX_WAIT_CANCEL(WORD connection);                              // 20
VARDO_EXPORT WORD KTX_MIO_STATE_GET(WORD connection);                            // 21
VARDO_EXPORT WORD KTX_MSG_TYPE_CHECK(KTX_MESSAGE* received, KTX_MESSAGE* expected);          // 22
VARDO_EXPORT WORD KTX_MSG_TYPE_DATA_1_CHECK(KTX_MESSAGE* received, KTX_MESSAGE* expected);   // 23
VARDO_EXPORT WORD KTX_MSG_TYPE_DATA_12_CHECK(KTX_MESSAGE* received, KTX_MESSAGE* expected);  // 24
VARDO_EXPORT WORD KTX_MSG_TYPE_DATA_3_CHECK(KTX_MESSAGE* received, KTX_MESSAGE* expected);   // 25
VARDO_EXPORT WORD KTX_MSG_TYPE_DATA_34_CHECK(KTX_MESSAGE* received, KTX_MESSAGE* expected);  // 26
VARDO_EXPORT WORD KTX_CONNECTION_GET(WORD connection, KTX_CONNECTION* out);      // 27
}

// Ordinals 1 and 2, WEP and LIBMAIN, are reached through the export table only.
