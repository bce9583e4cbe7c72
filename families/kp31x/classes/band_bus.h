// The bus helpers inside the library: requests to the bus box itself and
// the continuous-mode channel of a band.
#pragma once

#include <kp31x/band_bus.h>

#include <initializer_list>

namespace kp31x::classes {
// Where the bus box's version text starts in its version reply's data.
inline constexpr int kBoxVersionAt = 2;
// A request to the bus box itself (frame 4, device 24) with the reply of
// `reply_type` and data byte 0 `reply_first` awaited; the reply is left in
// msg_buffer. The KTX result.
WORD box_request(BYTE type, BYTE extra_1, std::initializer_list<BYTE> data, BYTE reply_type,
                 BYTE reply_first, BYTE timeout_s);
// The bus box's version request (extra byte 1 as given).
WORD box_version_request(BYTE extra_1, BYTE timeout_s);
// The continuous-mode channel of a band, or -1 for another value.
short band_channel(WORD band);
}  // namespace kp31x::classes
