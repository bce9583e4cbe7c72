// The phone main object of the user-interface library: mode changes, the
// phone's cellular type, project and SIM-lock state, and the flash-only flag.
#pragma once

#include <kp31x/core.h>

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIMAIN : public C_COREPCIMAIN {
 public:
  C_31XPCIMAIN();
  BOOL SETLOCALMODETOPHONE() override;
  BOOL SETNORMALMODETOPHONE() override;
  BOOL ISLOCALMODE() override;
  WORD GETCELLULARTYPE() override;
  ~C_31XPCIMAIN() override;
  virtual WORD GETPROJECT();
  virtual BOOL ISSIMLOCKON();

  static BOOL ISFLASHONLY();
  static void SETFLASHONLY(BOOL flag);

  // True when the phone can only be flashed; read directly by the
  // user-interface library.
  static WORD M_BFLASHONLY;

  WORD m_nValue1 = 12, m_nValue2 = 9, m_nValue3 = 8, m_nValue4 = 2;

 private:
  // Re-identifies the phone after a mode change, copying nothing.
  void reidentify();
};

}  // inline namespace kp31x_cb1
