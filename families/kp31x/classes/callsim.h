// Call simulation: a phone in local mode put into a simulated call on a
// traffic channel, at a transmit power level, with six monitoring channels.
// The simulation's state belongs to the library: a dialog finds a
// simulation that an earlier one left running.
#pragma once

#include "core/core.h"

// The parameter block of the running simulation.
struct CALL_SIM_DATA {
  WORD power_level;
  WORD channel;
  WORD monitoring[6];
  BYTE call_data[20];  // the traffic channel in bytes 10 and 11, high byte first
};

extern BYTE call_sim_active;
extern CALL_SIM_DATA call_sim_data;

// Statuses of their own: 512 when the simulation is not in the state the
// call needs, 18 for a value outside the band's limits.
inline constexpr WORD PCI_CALL_SIM_STATE = 512;
inline constexpr WORD PCI_CALL_SIM_CHANNEL = 257;    // the traffic channel
inline constexpr WORD PCI_CALL_SIM_MONITOR_1 = 258;  // .. 263: monitoring channels 1..6

WORD pci_call_sim_start(WORD level, WORD channel, WORD m1, WORD m2, WORD m3, WORD m4, WORD m5,
                        WORD m6);
WORD pci_call_sim_power_level_set(WORD level);
WORD pci_call_sim_channel_set(WORD kind, WORD channel);
WORD pci_call_sim_stop();

namespace kp31x::classes {
// Back to the state at load: no simulation, the block's first values.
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
  // Index 0..5; another index stores status 18 and answers 0.
  WORD GETMONITORINGCHANNEL(WORD index);

  // Into the phone data (null without it); the dialog sets them directly.
  WORD* m_pnTxPowerLevel;
  WORD* m_pnChannel;
  WORD m_anMonitoringChannel[6];
};

}  // inline namespace kp31x_cb1
