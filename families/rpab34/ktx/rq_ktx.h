// The transfer layer of the second and fourth families: connections by
// index over the phone-bus driver HLB_MMT, messages with a unit and a type
// code, a send-and-wait with a match filter, and error texts.
//
// Its functions are reachable by name through the library's export table;
// as host symbols they stay inside the library, so they never meet the
// transfer interface KTX.so's functions of similar names.
#pragma once

#include <plat/types.h>

#include <cstddef>

// The caller's connection record (16 bytes, little-endian).
struct RQ_KTX_CONNECTION {
  WORD index;          // written by _KTX_INIT: 0 or 1
  WORD type;           // 1 = phone bus, the only type opened
  WORD mode;           // 0 normal, 1 spy (listen only)
  BYTE bit_rate;       // bit-rate code of the driver
  BYTE com_port;       // 1..4
  BYTE unit;           // own default unit number on the bus
  BYTE address;        // address byte of frames sent in modes 0 and 2
  BYTE reg_timeout;    // registration acknowledgement time-out, seconds
  BYTE rate_timeout;   // bit-rate command wait time-out, seconds
  BYTE irq;
  BYTE unused;
  WORD base;           // I/O base address of the port
};
static_assert(sizeof(RQ_KTX_CONNECTION) == 16);
static_assert(offsetof(RQ_KTX_CONNECTION, base) == 14);

// A message: a header of 14 bytes, the data from byte 14. Bytes 11 to 13
// and the data form the frame handed to the driver; a received frame is
// copied by the driver to byte 10 (its target byte first).
inline constexpr std::size_t kRqHeader = 14;
inline constexpr std::size_t kRqMaxData = 256;
inline constexpr std::size_t kRqMaxSend = 125;
struct RQ_KTX_MESSAGE {
  WORD send_mode;   // 0 plain, 1 with the caller's address byte, 2 to a target,
                    // 3 to a target with the caller's address byte, 4 to a target as a unit
  BYTE as_unit;     // unit to send as (mode 4)
  BYTE address;     // caller's address byte (modes 1, 3, 4)
  BYTE unit_code;   // 0..9; on receive the code found for the frame's address byte
  BYTE type_code;   // 0..6; on receive the code found for the frame's type byte
  WORD length;      // data length in bytes
  WORD unused;
  BYTE frame_target;
  BYTE frame_address;
  BYTE frame_length;
  BYTE frame_type;
  BYTE data[kRqMaxData];
};
static_assert(sizeof(RQ_KTX_MESSAGE) == 270);
static_assert(offsetof(RQ_KTX_MESSAGE, frame_target) == 10);
static_assert(offsetof(RQ_KTX_MESSAGE, data) == kRqHeader);

// Result codes (low byte of a result word; the high byte carries the
// connection type).
enum : WORD {
  RQ_KTX_OK = 0,
  RQ_KTX_INVALID_PARAMETER = 100,
  RQ_KTX_MAX_CONNECTIONS = 101,
  RQ_KTX_REGISTRATION = 102,
  RQ_KTX_MEMORY = 103,
  RQ_KTX_NOT_INITIALIZED = 104,
  RQ_KTX_QUEUES_NOT_EMPTY = 105,
  RQ_KTX_TRANSMIT_QUEUE_FULL = 106,
  RQ_KTX_ILLEGAL_BUFFER = 107,
  RQ_KTX_TOO_LONG = 108,
  RQ_KTX_TOO_SHORT_BUFFER = 109,
  RQ_KTX_HARDWARE = 110,
  RQ_KTX_WRONG_RESPONSE = 111,
  RQ_KTX_NO_MESSAGE = 112,
  RQ_KTX_UNKNOWN = 119,
};

// Unit and type codes of the layer's tables.
inline constexpr BYTE kRqUnitNotFound = 8;
inline constexpr BYTE kRqTypeNotFound = 7;
// The smallest receive buffer the layer accepts.
inline constexpr WORD kRqMinReceive = 130;

using RQ_KTX_MATCH_FUNC = BYTE (*)(RQ_KTX_MESSAGE* received, RQ_KTX_MESSAGE* reply);
using RQ_KTX_TRACE_FUNC = void (*)(RQ_KTX_MESSAGE* received);
using RQ_KTX_WAIT_FUNC = void (*)(BYTE timeout, WORD elapsed);

extern "C" {
WORD _KTX_INIT(RQ_KTX_CONNECTION* connection);
WORD _KTX_EXIT(WORD index);
WORD _KTX_MSG_SEND(WORD index, RQ_KTX_MESSAGE* message);
WORD _KTX_MSG_RECEIVE(WORD index, RQ_KTX_MESSAGE* message, WORD size);
WORD _KTX_MSG_WAIT(WORD index, RQ_KTX_MESSAGE* reply, RQ_KTX_MATCH_FUNC match, WORD timeout);
WORD _KTX_MSG_IO(WORD index, RQ_KTX_MESSAGE* request, RQ_KTX_MESSAGE* reply, RQ_KTX_MATCH_FUNC match,
                 WORD timeout);
BYTE _KTX_MSG_TYPE_CHECK(RQ_KTX_MESSAGE* received, RQ_KTX_MESSAGE* reply);
BYTE _KTX_MSG_TYPE_DATA_1_CHECK(RQ_KTX_MESSAGE* received, RQ_KTX_MESSAGE* reply);
BYTE _KTX_MSG_TYPE_DATA_3_CHECK(RQ_KTX_MESSAGE* received, RQ_KTX_MESSAGE* reply);
BYTE _KTX_MSG_TYPE_DATA_34_CHECK(RQ_KTX_MESSAGE* received, RQ_KTX_MESSAGE* reply);
WORD _KTX_MIO_TRACE_FUNCTION_SET(WORD index, RQ_KTX_TRACE_FUNC function);
WORD _KTX_MIO_WAIT_FUNCTION_SET(WORD index, RQ_KTX_WAIT_FUNC function);
WORD KTX_WAIT_CANCEL(WORD index);
BYTE _KTX_MIO_STATE_GET(WORD index);
WORD _KTX_ERROR_NAME_GET(WORD code, LPSTR buffer, WORD size);
WORD _KTX_LOAD_GET(WORD index, BYTE* load);
WORD _KTX_VERSION_CHECK(LPCSTR version);
WORD _KTX_COMMAND(WORD index);
WORD _KTX_ERROR_TO_PCI(WORD result);
}

namespace rqktx {
// Back to the state at load: no connection, no hooks (the library's start-up, tests).
void reset();
// The driver init record as the layer last wrote it (49 bytes).
const BYTE* init_structure();
}  // namespace rqktx

// The rows of a library's export table for the layer's functions (by name).
#define RQ_KTX_EXPORTS                                                                          \
  {0, "_KTX_INIT", reinterpret_cast<void*>(_KTX_INIT)},                                        \
      {0, "_KTX_EXIT", reinterpret_cast<void*>(_KTX_EXIT)},                                    \
      {0, "_KTX_MSG_SEND", reinterpret_cast<void*>(_KTX_MSG_SEND)},                            \
      {0, "_KTX_MSG_RECEIVE", reinterpret_cast<void*>(_KTX_MSG_RECEIVE)},                      \
      {0, "_KTX_MSG_WAIT", reinterpret_cast<void*>(_KTX_MSG_WAIT)},                            \
      {0, "_KTX_MSG_IO", reinterpret_cast<void*>(_KTX_MSG_IO)},                                \
      {0, "_KTX_MSG_TYPE_CHECK", reinterpret_cast<void*>(_KTX_MSG_TYPE_CHECK)},                \
      {0, "_KTX_MSG_TYPE_DATA_1_CHECK", reinterpret_cast<void*>(_KTX_MSG_TYPE_DATA_1_CHECK)},  \
      {0, "_KTX_MSG_TYPE_DATA_3_CHECK", reinterpret_cast<void*>(_KTX_MSG_TYPE_DATA_3_CHECK)},  \
      {0, "_KTX_MSG_TYPE_DATA_34_CHECK", reinterpret_cast<void*>(_KTX_MSG_TYPE_DATA_34_CHECK)}, \
      {0, "_KTX_MIO_TRACE_FUNCTION_SET", reinterpret_cast<void*>(_KTX_MIO_TRACE_FUNCTION_SET)}, \
      {0, "_KTX_MIO_WAIT_FUNCTION_SET", reinterpret_cast<void*>(_KTX_MIO_WAIT_FUNCTION_SET)},  \
      {0, "KTX_WAIT_CANCEL", reinterpret_cast<void*>(KTX_WAIT_CANCEL)},                        \
      {0, "_KTX_MIO_STATE_GET", reinterpret_cast<void*>(_KTX_MIO_STATE_GET)},                  \
      {0, "_KTX_ERROR_NAME_GET", reinterpret_cast<void*>(_KTX_ERROR_NAME_GET)},                \
      {0, "_KTX_LOAD_GET", reinterpret_cast<void*>(_KTX_LOAD_GET)},                            \
      {0, "_KTX_VERSION_CHECK", reinterpret_cast<void*>(_KTX_VERSION_CHECK)},                  \
      {0, "_KTX_COMMAND", reinterpret_cast<void*>(_KTX_COMMAND)},                              \
      {0, "_KTX_ERROR_TO_PCI", reinterpret_cast<void*>(_KTX_ERROR_TO_PCI)}
