// HLB_MMT: the phone-bus driver. One shared object with one state: KTX loads
// it by name and binds its entry points through the module loader; the phone
// family libraries link it and call the same functions directly.
//
// Byte arguments are passed widened to 16 bits; results are 16-bit.
#pragma once

#include <plat/types.h>

#include <cstddef>

namespace zbus {

// ltms_init_structure: 49 bytes. The driver reads the COM port (byte 22),
// the IRQ line (23) and the UART base (24, low byte first).
struct ltms_init_structure {
  char tag[20];        // "ltms_init_structure" with its zero
  BYTE unused[2];
  BYTE com_port;       // 1..4
  BYTE irq;            // IRQ line; 4 by default
  BYTE base[2];        // UART base, low byte first; 0x3F8 by default
  BYTE mode;           // not read by the driver
  BYTE option;         // not read by the driver
  char reserved[21];
};
static_assert(sizeof(ltms_init_structure) == 49);
static_assert(offsetof(ltms_init_structure, com_port) == 22);
static_assert(offsetof(ltms_init_structure, base) == 24);

inline constexpr char kLtmsInitTag[] = "ltms_init_structure";
inline constexpr WORD kHbVersionId = 0x0309;

// Message formats.
inline constexpr WORD HB_FORMAT_SHORT = 0, HB_FORMAT_EXTENDED = 1;

// _hb_registration results.
inline constexpr WORD HB_REG_SHORT = 0, HB_REG_EXTENDED = 1, HB_REG_FAILED = 2;

// Send results.
inline constexpr WORD HB_SEND_OK = 0, HB_SEND_QUEUE_FULL = 1, HB_SEND_EXTENDED = 3,
                      HB_SEND_NOT_INITIALISED = 4;

}  // namespace zbus

extern "C" {
VARDO_EXPORT WORD _HB_RS_PORT_NUMBER_SET(WORD com_port);
VARDO_EXPORT WORD _HB_DEFAULT_UNIT_NUMBER_SET(WORD unit);
VARDO_EXPORT WORD _HB_BIT_RATE_SET(WORD code);
VARDO_EXPORT WORD _HB_INIT(const BYTE* init_structure);
VARDO_EXPORT WORD _HB_SPY_INIT(const BYTE* init_structure);
VARDO_EXPORT WORD _HB_REGISTRATION(WORD timeout_ms);
VARDO_EXPORT WORD _HB_REGISTRATION_ACK_WAIT(WORD seconds);
VARDO_EXPORT WORD _HB_BIT_RATE_CHANGE_REQUEST(WORD code);
VARDO_EXPORT WORD _HB_BIT_RATE_COMMAND_WAIT(WORD code, WORD seconds);
VARDO_EXPORT WORD _HB_MSG_SEND(const BYTE* frame);
VARDO_EXPORT WORD _HB_MSG_TO_TARGET_SEND(const BYTE* frame, WORD target);
VARDO_EXPORT WORD _HB_MSG_TO_TARGET_AS_UNIT_SEND(const BYTE* frame, WORD target, WORD unit);
VARDO_EXPORT WORD _HB_MSG_RECEIVE(BYTE* buffer);
VARDO_EXPORT WORD _HB_BUS_ACTIVITY_CHECK();
VARDO_EXPORT WORD _HB_EXIT();
VARDO_EXPORT WORD _HB_RETURN_VERSION_ID();
VARDO_EXPORT WORD _HB_UNIT_ENABLE(WORD sub_address);
VARDO_EXPORT WORD _HB_UNIT_DISABLE(WORD sub_address);
VARDO_EXPORT WORD _HB_TARGET_ENABLE(WORD unit);
VARDO_EXPORT WORD _HB_TARGET_DISABLE(WORD unit);
}
