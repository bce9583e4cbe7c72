// The third family's phone main object: normal and local mode, the model
// and band, and whether the power-up self tests passed.
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

class FNCORE_API C_WPCIMAIN : public C_COREPCIMAIN {
 public:
  C_WPCIMAIN();
  BOOL SETLOCALMODETOPHONE() override;
  BOOL SETNORMALMODETOPHONE() override;
  // Without an open connection: false (0) with status 53.
  BOOL ISLOCALMODE() override;
  WORD GETCELLULARTYPE() override;  // 1 GSM, 2 PCN
  virtual LPCSTR GETPHONETYPESTRING();
  virtual LPCSTR GETCELLULARTYPESTRING();
  virtual WORD GETPROJECT();  // 31

  BOOL SETMINIMUMMODETOPHONE();
  BOOL GETPHONEDATADUMP(LPSTR text);
  // The phone type by the model marks of the identity text (1 when none).
  static WORD GETPHONETYPE();
  static BOOL SELFTESTSOK();
  static BOOL PHONETYPECHANGED();

 protected:
  WORD m_nProject = 31;
};


}  // inline namespace fncore_cb2
