// A fuzz target's input, read from the front by the calls the target makes
// and by the replies of its phone alike: 0 once it is used up. And buffers
// of exactly the size a call is given (one byte at least), so that a write
// past one is caught.
#pragma once

#include <plat/clock.h>
#include <plat/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzing {

struct Input {
  const std::uint8_t* p = nullptr;
  std::size_t left = 0;
  bool empty() const { return left == 0; }
  BYTE byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  WORD word() { return WORD(byte() | (byte() << 8)); }
};

// Waits run on virtual time from the first input on, as in the tests.
inline void use_virtual_time() {
  static const bool once = (plat::clk::use_virtual(), true);
  (void)once;
}

inline std::vector<char> text(std::size_t size) { return std::vector<char>(std::max<std::size_t>(size, 1)); }
inline std::vector<BYTE> bytes(std::size_t size) { return std::vector<BYTE>(std::max<std::size_t>(size, 1)); }

}  // namespace fuzzing
