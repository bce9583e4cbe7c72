// What the control classes share: the phone data of the open connection.
#pragma once

#include "data/phone_data.h"

#include <fncore/core.h>

#include <utility>

namespace rp258 {

// The current phone data, or null with status 53 set on `object`: a control
// object may outlive the connection it was made under.
inline U_PHONE_DATA* data_or_fail(C_COREPCISTATUS& object) {
  U_PHONE_DATA* p = phone_data();
  if (!p) object.SETSTATUS(fncore::pci::kGeneral);
  return p;
}

// What `get` makes of the current phone data; without a connection a zero
// value, with status 53 on `object`.
template <typename Get>
auto with_data(C_COREPCISTATUS& object, Get get) -> decltype(get(std::declval<U_PHONE_DATA&>())) {
  U_PHONE_DATA* p = data_or_fail(object);
  if (!p) return {};
  return get(*p);
}

// Runs `step` with the continuous-mode channel as the traffic channel, as
// the receiver tunings measure on it.
template <typename Step>
WORD on_continuous_channel(U_PHONE_DATA& p, Step step) {
  const WORD traffic = p.traffic_channel;
  p.traffic_channel = p.continuous_channel;
  const WORD r = step();
  p.traffic_channel = traffic;
  return r;
}

}  // namespace rp258
