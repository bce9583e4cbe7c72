// The PCI statuses of the first code base: what every procedure returns and
// every control object stores (GETSTATUS); GETSTATUSINDEX turns them into
// the user-interface library's string ids.
#pragma once

#include <plat/types.h>

inline namespace kp31x_cb1 {

inline constexpr WORD PCI_OK = 0;
inline constexpr WORD PCI_UNKNOWN_ID = 16;         // no such PCI identifier
inline constexpr WORD PCI_INVALID_DATA = 17;       // out of range, or refused by the phone
inline constexpr WORD PCI_INVALID_PARAMETER = 18;
inline constexpr WORD PCI_GENERAL_ERROR = 19;      // the phone failed, or no phone data
inline constexpr WORD PCI_INVALID_USE = 20;
inline constexpr WORD PCI_STRING_TOO_LONG = 21;
inline constexpr WORD PCI_BUFFER_TOO_SMALL = 22;
inline constexpr WORD PCI_NO_PHONE_SYSTEM = 24;    // the phone record has no band object
inline constexpr WORD PCI_NO_SUCH_LOCATION = 27;   // a memory location the phone refuses
inline constexpr WORD PCI_FILE_ERROR = 64;
inline constexpr WORD PCI_MEMORY_ERROR = 65;
inline constexpr WORD PCI_MATH_ERROR = 128;
inline constexpr WORD PCI_NO_RESPONSE = 129;
inline constexpr WORD PCI_WRONG_RESPONSE = 130;
inline constexpr WORD PCI_TIME_OUT = 131;
inline constexpr WORD PCI_REGISTRATION_ERROR = 132;
inline constexpr WORD PCI_BAD_LENGTH = 135;        // too many values, or a length field that does not fit
inline constexpr WORD PCI_TABLE_FULL = 139;
inline constexpr WORD PCI_UNREGULATED = 192;
inline constexpr WORD PCI_TEMPERATURE_ERROR = 193;
inline constexpr WORD PCI_NO_PRODUCT_INFO = 194;
inline constexpr WORD PCI_WARRANTY_LOCKED = 195;
inline constexpr WORD PCI_WARRANTY_NOT_AVAILABLE = 196;
inline constexpr WORD PCI_NO_VERSION = 197;
inline constexpr WORD PCI_NOT_SUPPORTED = 0x4000;  // by this control class

}  // inline namespace kp31x_cb1
