// TV_MMT: the bus-box driver. One UART, a receive ring filled at interrupt
// time, a 10 ms multimedia timer running the frame protocol, 20 transmit and
// 60 receive slots.
//
// KTX binds the entry points by name through the module loader (their names
// are in capitals, e.g. "_TV_INIT"); the ordinals are 1-5 and 7-9.
#pragma once

#include <plat/types.h>

#include <cstddef>
#include <cstring>

namespace travix {

// tv_init_structure: 50 bytes, filled by the caller; the driver writes the
// port defaults and the default bit-rate code back into it.
struct tv_init_structure {
  char tag[20];                   // "trvx_init_structure:" (no terminating zero)
  BYTE notify_window[2];          // window told of each delivered frame (low byte first); 0: none
  BYTE ComPortUsed;               // COM port 1..4
  BYTE Interrupt_Request_Line;    // IRQ 2..15; 0: the port's default
  BYTE Base_IO_Port_Address[2];   // UART base (low byte first); 0: the port's default
  BYTE tv_rs232_bit_rate;         // 22, 24, 27, 31 or 35; 0: 22
  char reserved[23];              // "reserved for future use"
};
static_assert(sizeof(tv_init_structure) == 50);
static_assert(offsetof(tv_init_structure, ComPortUsed) == 22);
static_assert(offsetof(tv_init_structure, Base_IO_Port_Address) == 24);

inline constexpr char kTvInitTag[] = "trvx_init_structure:";  // the first 20 characters
inline constexpr char kTvReserved[] = "reserved for future use";
inline constexpr char kTvNotifyMessage[] = "wm_tv_notify";

// Bit-rate codes.
inline constexpr BYTE TV_9600 = 22, TV_19200 = 24, TV_38400 = 27, TV_57600 = 31, TV_115200 = 35;

// Results.
enum : WORD {
  TV_OK = 0,
  TV_BAD_TAG = 1,
  TV_BAD_COM_PORT = 2,
  TV_BAD_IRQ = 3,
  TV_BAD_BIT_RATE = 4,
  TV_NULL_STRUCTURE = 5,
  TV_NO_PORT_BASE = 6,
  TV_NO_TIMER = 7,
  TV_VECTOR_TAKEN = 8,
  TV_NO_FREE_SLOT = 9,
  TV_NOT_INITIALISED = 10,
  TV_FRAME_TOO_LONG = 11,
  TV_SLOT_WITHOUT_BUFFER = 12,
  TV_NULL_FRAME = 13,
  TV_NO_REGISTRATION = 14,
};

inline constexpr WORD kTvVersionId = 0x0305;
// The largest body _TV_MSG_SEND takes, and the room _TV_MSG_RECEIVE needs.
inline constexpr WORD kTvMaxBody = 1027;
inline constexpr std::size_t kTvReceiveRoom = 1033;

// The entry points as bound by name. A frame is: id, destination, source,
// type, body length (low byte first), body.
using TvWep = WORD (*)(WORD exit_code);                   // ordinal 1 "WEP"
using TvExit = WORD (*)(WORD keep_dtr);                   // ordinal 2 "_TV_EXIT"
using TvInit = WORD (*)(tv_init_structure* init);         // ordinal 3 "_TV_INIT"
using TvRegistration = WORD (*)();                        // ordinal 4 "_TV_REGISTRATION"
using TvMsgSend = WORD (*)(const BYTE* frame, WORD ack);  // ordinal 5 "_TV_MSG_SEND"
using TvReturnVersionId = WORD (*)();                     // ordinal 7 "_TV_RETURN_VERSION_ID"
using TvUart16550AInUseCheck = WORD (*)();                // ordinal 8 "_TV_UART_16550A_IN_USE_CHECK"
using TvMsgReceive = WORD (*)(BYTE* buffer);              // ordinal 9 "_TV_MSG_RECEIVE"

// Fills a structure for a port, with the tag and the filler in place.
inline void fill_init_structure(tv_init_structure* s, BYTE com_port, BYTE irq = 0, WORD base = 0,
                                BYTE bit_rate_code = 0, WORD notify_window = 0) {
  std::memset(s, 0, sizeof *s);
  std::memcpy(s->tag, kTvInitTag, sizeof s->tag);
  s->notify_window[0] = LOBYTE(notify_window);
  s->notify_window[1] = HIBYTE(notify_window);
  s->ComPortUsed = com_port;
  s->Interrupt_Request_Line = irq;
  s->Base_IO_Port_Address[0] = LOBYTE(base);
  s->Base_IO_Port_Address[1] = HIBYTE(base);
  s->tv_rs232_bit_rate = bit_rate_code;
  std::memcpy(s->reserved, kTvReserved, sizeof s->reserved);
}

}  // namespace travix
