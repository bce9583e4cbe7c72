// The RF defaults of VARDO.INI: each key and how it reaches the RF object,
// in the order they are written and read.
#pragma once

#include <kp31x/rf.h>

#include <cstddef>

namespace kp31xen {

struct RfDefault {
  const char* key;
  bool dual_band_only;
  bool at_local_mode;  // also set when the phone goes to local mode
  int (*get)(C_31XPCIRF&);
  void (*set)(C_31XPCIRF&, int);
};

inline constexpr std::size_t kRfDefaultCount = 9;
extern const RfDefault kRfDefaults[kRfDefaultCount];

}  // namespace kp31xen
