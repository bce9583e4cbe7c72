// RPAB34's phone main object: built once by the user-interface library,
// switches the phone between local and normal mode and tells its type.
#pragma once

#include <fncore/core.h>

#include <functional>

inline namespace fncore_cb2 {

class FNCORE_API C_RQPCIMAIN : public C_COREPCIMAIN {
 public:
  C_RQPCIMAIN();
  ~C_RQPCIMAIN() override;
  // Local mode, then 3000 ms for the phone to settle.
  BOOL SETLOCALMODETOPHONE() override;
  // Normal mode, the RF defaults, the phone's settings block and a new
  // identification.
  BOOL SETNORMALMODETOPHONE() override;
  BOOL ISLOCALMODE() override;
  WORD GETCELLULARTYPE() override;  // 8 GSM, 9 PCN
  virtual WORD GETPROJECT();        // the hardware variant's code: 32, 33 or 41
  virtual WORD ISSIMLOCKON();
  virtual WORD GETREVISIONLEV();    // the extended-range flag
  virtual BYTE GETIMEIHANDLINGTYPE();

 protected:
  WORD m_nLocal9 = 9;
  WORD m_nLocal8 = 8;
  BYTE m_nLocalMode = 2;  // the phone mode value that means local mode
  // Set in normal mode: from then on the answers come from the phone data
  // (band, phone mode, hardware variant, extended range), read afresh each
  // time, since the block is freed and made again when the connection is.
  bool m_bBound = false;
};

// A check the library makes before each request it sends to the phone. While
// it answers true nothing more is sent: each request fails unanswered (the
// phone's no-response status), so a long transfer ends at its next request.
// A dialog with a Cancel sets it for the length of its transfer (its
// progress window's CheckCancel, which also keeps the windows painted) and
// clears it with an empty check.
FNCORE_API void PCISETSTOPCHECK(std::function<bool()> check);
// True when the check stopped a request since the check was set.
FNCORE_API bool PCISTOPPED();

}  // inline namespace fncore_cb2
