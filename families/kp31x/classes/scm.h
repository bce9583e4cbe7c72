// The phone's character table, inside the library.
#pragma once

#include <kp31x/scm.h>

namespace kp31x::classes {
// The phone character table: phone code -> PC (OEM) code, a permutation.
extern const BYTE kPhoneCharTable[256];
}  // namespace kp31x::classes
