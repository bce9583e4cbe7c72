// The call simulation inside the library: its procedures and the
// simulation's state.
#pragma once

#include <kp31x/callsim.h>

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
