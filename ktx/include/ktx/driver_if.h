// The bus drivers as KTX binds them: entry points looked up by name (the
// lookup ignores case; the drivers export them in capitals), their argument
// shapes, their init records and the results KTX relies on.
//
// Byte arguments travel widened to 16 bits; results are 16-bit unless noted.
#pragma once

#include <plat/types.h>

#include <cstdint>

namespace ktx::drv {

// ---------------------------------------------------------------------------
// Phone bus: HLB_MMT.DLL, MHLB_MMT.DLL, KWX6.DLL

// The phone-bus init record (49 bytes), as KTX fills it.
struct __attribute__((packed)) LtmsInit {
  char tag[20];   // "ltms_init_structure" with its zero
  WORD zero;      // bytes 20-21
  BYTE com_port;  // 22
  BYTE irq;       // 23
  WORD base;      // 24-25
  BYTE mode;      // 26: the connection's open mode
  BYTE option;    // 27: the connection's option word
  char reserved[21];  // "served for future use", no zero
};
static_assert(sizeof(LtmsInit) == 49);
inline constexpr char kLtmsTag[] = "ltms_init_structure";
inline constexpr char kLtmsReserved[] = "served for future use";

using HbDefaultUnitNumberSet = WORD (*)(WORD unit);           // 0 ok, 2 unit above 31
using HbBitRateSet = WORD (*)(WORD code);                     // 0 ok, 2 code outside 1..4
using HbInit = WORD (*)(void* init);                          // result not used
using HbSpyInit = WORD (*)(void* init);                       // result not used
using HbBitRateChangeRequest = WORD (*)(WORD code);           // 0; 1 no FIFO; 2 code; 3 format/queue
using HbBitRateCommandWait = WORD (*)(WORD code, WORD seconds);  // 0 confirmed, else 4
using HbRegistration = WORD (*)(WORD milliseconds);           // 0 short, 1 extended, 2 failure
using HbRegistrationAckWait = WORD (*)(WORD seconds);         // 0 answered, 1 time-out
// Sends: 0 queued; 1 queue full; 3 target send in extended format; 4 not initialised.
using HbMsgSend = WORD (*)(void* frame);
using HbMsgToTargetSend = WORD (*)(void* frame, WORD target);
using HbMsgToTargetAsUnitSend = WORD (*)(void* frame, WORD target, WORD unit);
// The oldest stored frame's byte count (with sequence number and checksum); 0 none.
using HbMsgReceive = WORD (*)(void* buffer);
using HbBusActivityCheck = WORD (*)();                        // 1 busy, 0 idle
using HbExit = WORD (*)();

struct HbEntries {
  HbInit init;
  HbBitRateSet bit_rate_set;
  HbBitRateChangeRequest bit_rate_change_request;
  HbMsgToTargetSend msg_to_target_send;
  HbMsgToTargetAsUnitSend msg_to_target_as_unit_send;
  HbBitRateCommandWait bit_rate_command_wait;
  HbMsgReceive msg_receive;
  HbRegistration registration;
  HbRegistrationAckWait registration_ack_wait;
  HbMsgSend msg_send;
  HbBusActivityCheck bus_activity_check;
  HbExit exit;
  HbSpyInit spy_init;
  HbDefaultUnitNumberSet default_unit_number_set;
};
// In the order of the fields above.
inline constexpr const char* kHbEntryNames[] = {
    "_hb_init",           "_hb_bit_rate_set",         "_hb_bit_rate_change_request",
    "_hb_msg_to_target_send", "_hb_msg_to_target_as_unit_send", "_hb_bit_rate_command_wait",
    "_hb_msg_receive",    "_hb_registration",         "_hb_registration_ack_wait",
    "_hb_msg_send",       "_hb_bus_activity_check",   "_hb_exit",
    "_hb_spy_init",       "_hb_default_unit_number_set"};
static_assert(sizeof(kHbEntryNames) / sizeof(kHbEntryNames[0]) * sizeof(void*) == sizeof(HbEntries));

// ---------------------------------------------------------------------------
// Bus box: TV_MMT.DLL

// The bus-box init record (50 bytes); the driver writes defaults back.
struct TvInit {
  char tag[20];   // "trvx_init_structure:", no zero
  WORD notify_window;  // 20-21: 0, none
  BYTE com_port;  // 22
  BYTE irq;       // 23: 0 = the port's default
  WORD base;      // 24-25: 0 = the port's default
  BYTE bit_rate;  // 26: code 22, 24, 27, 31, 35
  char reserved[23];  // "reserved for future use", no zero
};
static_assert(sizeof(TvInit) == 50);
inline constexpr char kTvTag[] = "trvx_init_structure:";
inline constexpr char kTvReserved[] = "reserved for future use";

// Results: 0 ok; 1 tag; 2 port; 3 IRQ; 4 bit-rate code; 5 null; 6 no base;
// 7 timer; 8 vector taken over; 9 no free slot; 10 not initialised; 11 too
// long; 12 slot without buffer; 13 null frame.
using TvInitFn = WORD (*)(void* init);
// The oldest frame (id, dest, src, type, length low/high, body, then 3 trailer
// bytes); returns 6 + body length, 0 for none.
using TvMsgReceive = WORD (*)(void* buffer);
using TvRegistration = WORD (*)();
using TvMsgSend = WORD (*)(void* frame, WORD acknowledge);
using TvExit = WORD (*)(WORD keep_dtr);

struct TvEntries {
  TvInitFn init;
  TvMsgReceive msg_receive;
  TvRegistration registration;
  TvMsgSend msg_send;
  TvExit exit;
};
inline constexpr const char* kTvEntryNames[] = {"_tv_init", "_tv_msg_receive", "_tv_registration",
                                                "_tv_msg_send", "_tv_exit"};
static_assert(sizeof(kTvEntryNames) / sizeof(kTvEntryNames[0]) * sizeof(void*) == sizeof(TvEntries));

// ---------------------------------------------------------------------------
// Fast bus: YQ_MMT.DLL

// The open record (34 bytes, little-endian).
struct YbusOpen {
  WORD unused;       // 0
  WORD com_port;     // 2
  WORD base;         // 4
  BYTE irq;          // 6
  BYTE data_bits;    // 7: 8
  BYTE zero[2];      // 8-9
  BYTE bit_rate[4];  // 10: bit/s
  BYTE one;          // 14: 1
  BYTE byte_15;      // 15: connection word 11
  BYTE mode;         // 16: connection mode 0 -> 1, 1 -> 2, others 0
  BYTE option;       // 17: option word 1 -> 0, others 4
  BYTE time[4];      // 18: connection words 6-7
  BYTE buffer_size[4];   // 22: connection words 4-5
  BYTE rx_threshold[4];  // 26: buffer size - 16
  BYTE tx_threshold[4];  // 30: buffer size - 272
};
static_assert(sizeof(YbusOpen) == 34);

// A handle (0 and up), or negative when the open fails.
using YbusOpenFn = std::int16_t (*)(void* record);
// 0xFF01 or 0xFF03: the close failed.
using YbusClose = WORD (*)(WORD handle);
using YbusStateSet = WORD (*)(WORD handle, WORD state);
// frame: 0x1E, dest, src, type, length high, length low, body. 0 sent.
using YbusMsgSend = WORD (*)(WORD handle, void* frame);
// Copies the oldest frame (header as sent) into buffer, which holds room bytes.
enum : WORD { kYbusGot = 0, kYbusNone = 1, kYbusTooLong = 2 };
using YbusMsgGet = WORD (*)(WORD handle, void* buffer, WORD room);
// Low byte 0: the peer answered.
using YbusRegistration = WORD (*)(WORD handle, WORD milliseconds);
// Raw line bytes: count read / written.
using YbusSerialRead = WORD (*)(WORD handle, void* buffer, WORD count);
using YbusSerialWrite = WORD (*)(WORD handle, const void* bytes, WORD count);

struct YbusEntries {
  YbusOpenFn open;
  YbusClose close;
  YbusStateSet state_set;
  YbusMsgSend msg_send;
  YbusMsgGet msg_get;
  YbusRegistration registration;
  YbusSerialRead serial_read;
  YbusSerialWrite serial_write;
};
inline constexpr const char* kYbusEntryNames[] = {
    "_ybus_open",         "_ybus_close",        "_ybus_state_set",   "_ybus_msg_send",
    "_ybus_msg_get",      "_ybus_registration", "_ybus_serial_read", "_ybus_serial_write"};
static_assert(sizeof(kYbusEntryNames) / sizeof(kYbusEntryNames[0]) * sizeof(void*) ==
              sizeof(YbusEntries));

// ---------------------------------------------------------------------------
// Link: TLINK.DLL

// The open record (14 bytes, little-endian).
struct TlinkOpen {
  WORD word_6;       // 0: connection word 6
  WORD word_10;      // 2: connection word 10
  BYTE byte_9;       // 4: low byte of connection word 9
  BYTE zero;         // 5
  BYTE bit_rate[4];  // 6: bit/s
  BYTE value[4];     // 10: connection words 4-5
};
static_assert(sizeof(TlinkOpen) == 14);

inline constexpr LONG kTlinkBadHandle = -30003;
inline constexpr LONG kTlinkFailure = -30001;
inline constexpr LONG kTlinkNoPort = -30002;
inline constexpr LONG kTlinkNoMemory = -30004;
inline constexpr LONG kTlinkOpenFailure = -30010;

// A handle, or one of -30010, -30004, -30002.
using TlinkOpenFn = LONG (*)(void* record);
using TlinkClose = LONG (*)(LONG handle);
// A message is 8 header bytes (four little-endian words: frame id, dest,
// src, type) and its data. Returns the count written, or a negative code.
using TlinkWrite = LONG (*)(LONG handle, const void* bytes, LONG count);
// Points *data at the oldest message (driver-owned) and returns its count;
// 0 none; above room: the message does not fit and is dropped. Negative: error.
using TlinkRead = LONG (*)(LONG handle, const BYTE** data, LONG flags, LONG room);

struct TlinkEntries {
  TlinkOpenFn open;
  TlinkClose close;
  TlinkWrite write;
  TlinkRead read;
};
inline constexpr const char* kTlinkEntryNames[] = {"tlink_open", "tlink_close", "tlink_write",
                                                   "tlink_read"};
static_assert(sizeof(kTlinkEntryNames) / sizeof(kTlinkEntryNames[0]) * sizeof(void*) ==
              sizeof(TlinkEntries));

// Bit rates of the fast-bus and link bit-rate index 0..6.
inline constexpr DWORD kSerialBitRates[7] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace ktx::drv
