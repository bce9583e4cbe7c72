// The band class (the radio band of a multi-band phone, the band selected
// last kept library-wide) and the bus class (the connection's bus and the bus
// box's version text).
#pragma once

#include <kp31x/core.h>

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

