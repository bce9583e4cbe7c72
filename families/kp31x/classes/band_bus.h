// The band class (the radio band of a multi-band phone, the band selected
// last kept library-wide) and the bus class (the connection's bus and the bus
// box's version text).
#pragma once

#include "core/core.h"

#include <initializer_list>

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIBAND : public C_COREPCIBASE {
 public:
  C_31XPCIBAND();
  ~C_31XPCIBAND() override;
  BOOL SETBAND(WORD band);
  WORD GETBAND();
  WORD READBAND();
  BOOL DOBANDSELECTION();

  // 0xFFFF until read; else 2000, 2001 or 2002.
  static WORD S_NBAND;
};

class KP31X_API C_31XPCIBUS : public C_COREPCIBASE {
 public:
  C_31XPCIBUS();
  ~C_31XPCIBUS() override;
  BYTE GETCURRENTCONNECTION();
  BOOL GETTRAVIXVERSION(LPSTR buffer, WORD length);

  WORD* m_pnPort;
  WORD* m_pnIrq;
  WORD* m_pnBase;
};

}  // inline namespace kp31x_cb1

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
