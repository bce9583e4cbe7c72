// Call simulation: the phone in local mode put into a simulated call on a
// traffic channel at a transmit power level with six monitoring channels;
// the simulation's state belongs to the library.
#pragma once

#include "core/core.h"

inline constexpr WORD PCI_CALL_SIM_WRONG_STATE = 512;

WORD pci_call_sim_start(WORD power_level, WORD channel, WORD m1, WORD m2, WORD m3, WORD m4, WORD m5,
                        WORD m6);
WORD pci_call_sim_power_level_set(WORD power_level);
// kind 257: the traffic channel; 258..263: monitoring channel kind - 257.
WORD pci_call_sim_channel_set(WORD kind, WORD channel);
WORD pci_call_sim_stop();

namespace kp31x::classes {
struct CallSimData {
  WORD power_level;
  WORD channel;
  WORD monitoring[6];
  BYTE call_data[20];
};
static_assert(sizeof(CallSimData) == 36);
extern BYTE call_sim_active;
extern CallSimData call_sim_data;
void call_sim_reset();
}  // namespace kp31x::classes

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
