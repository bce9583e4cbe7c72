// The fault-log record that crosses from a family's functionality library to
// the main program (READFAULTLOGDATA fills it, VALIDATEFAULTLOGDATA checks it).
#pragma once

#include <cstddef>

// 94 bytes of NUL-terminated texts; each field ends with a zero byte at its
// last position.
struct FAULT_LOG_PHONE_DATA {
  char product_code[8];
  char hardware_version[6];
  char serial_number[18];
  char psn[10];  // eight upper-case hexadecimal digits
  char software_version[12];
  char order_number[8];
  char warranty_1[6];
  char warranty_3[6];
  char warranty_2[6];
  char unused[14];
};
static_assert(sizeof(FAULT_LOG_PHONE_DATA) == 94);
static_assert(offsetof(FAULT_LOG_PHONE_DATA, hardware_version) == 8);
static_assert(offsetof(FAULT_LOG_PHONE_DATA, serial_number) == 14);
static_assert(offsetof(FAULT_LOG_PHONE_DATA, psn) == 32);
static_assert(offsetof(FAULT_LOG_PHONE_DATA, software_version) == 42);
static_assert(offsetof(FAULT_LOG_PHONE_DATA, order_number) == 54);
static_assert(offsetof(FAULT_LOG_PHONE_DATA, warranty_1) == 62);
static_assert(offsetof(FAULT_LOG_PHONE_DATA, warranty_3) == 68);
static_assert(offsetof(FAULT_LOG_PHONE_DATA, warranty_2) == 74);
