// Call simulation: the phone in local mode put into a simulated call on a
// traffic channel at a transmit power level with six monitoring channels;
// the simulation's state belongs to the library.
#pragma once

#include <kp31x/core.h>

inline constexpr WORD PCI_CALL_SIM_WRONG_STATE = 512;

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCICALLSIM : public C_COREPCIBASE {
 public:
  C_31XPCICALLSIM();
  ~C_31XPCICALLSIM() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  WORD GETTXPOWERLEVEL();
  WORD GETCHANNEL();
  WORD GETMONITORINGCHANNEL(WORD index);

  // Into the phone data; null while no phone data exists.
  WORD* m_pnPowerLevel = nullptr;
  WORD* m_pnChannel = nullptr;
  WORD m_nMonitoring[6] = {60, 61, 62, 63, 64, 65};
};

}  // inline namespace kp31x_cb1
