// What the control classes share: the phone data of the open connection.
#pragma once

#include "data/phone_data.h"

#include <fncore/core.h>

namespace rp258 {

// The current phone data, or null with status 53 set on `object`: a control
// object may outlive the connection it was made under.
inline U_PHONE_DATA* data_or_fail(C_COREPCISTATUS& object) {
  U_PHONE_DATA* p = phone_data();
  if (!p) object.SETSTATUS(fncore::pci::kGeneral);
  return p;
}

}  // namespace rp258
