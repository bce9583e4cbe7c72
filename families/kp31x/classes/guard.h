// What every control class of this library checks before it touches the
// attached phone: without the procedure layer's phone data (no connection,
// or a phone that can only be flashed) an operation stores status 19 and
// answers false instead of reaching the phone.
#pragma once

#include "core/core.h"
#include "proc/phone_data.h"

namespace kp31x::classes {

// True (and status 19 stored) when there is no phone data.
inline bool no_phone(C_COREPCISTATUS& object) {
  if (phone_data) return false;
  object.SETSTATUS(PCI_STATUS_GENERAL);
  return true;
}

}  // namespace kp31x::classes
