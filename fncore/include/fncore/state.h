// The core state of a functionality library of the second code base: one
// per library that links fncore, zero at load except the stated values.
// Only the library itself reaches it; the user-interface library sees it
// through the core classes.
#pragma once

#include <plat/types.h>

#include <cstddef>
#include <string>

namespace fncore {

inline constexpr std::size_t kVersionChars = 200;
inline constexpr std::size_t kPsnChars = 20;
inline constexpr std::size_t kDesignatorChars = 15;
inline constexpr std::size_t kSerialChars = 20;

struct CoreState {
  WORD connection_open = 0;  // 1 while the phone connection is open
  WORD identified = 0;
  WORD port_ready = 0;  // 1 once the phone main object exists
  WORD port_index = 2;  // COM port number - 1
  WORD irq = 3;
  WORD base = 0x2F8;
  // Identity texts, each one byte longer than its limit so that a text as
  // long as the limit still ends with a zero byte.
  char version[kVersionChars + 1] = {};
  char psn[kPsnChars + 1] = {};
  char designator[kDesignatorChars + 1] = {};
  char serial[kSerialChars + 1] = {};
  // The product serial number of the phone the version entry point last
  // identified; empty at load.
  std::string last_psn;
};

CoreState& core_state();
// Back to the values at load (the library's start-up, and tests).
void reset_core_state();

// Copies at most `limit` characters of `text` into `field` (limit + 1
// bytes), padding with zero bytes; the field always ends with one.
void copy_text(char* field, std::size_t limit, const char* text);

// Copies `text` into a caller's buffer of `size` bytes: at most size - 1
// characters and a terminator, the rest zero. Nothing for size 0.
void copy_out(LPSTR buffer, std::size_t size, const char* text);

}  // namespace fncore
