/*
 * Runs a simulated call on the phone: start checks the parameters, switches modes and loads power,
 * channels and call data, after which power and channels can be changed until stop. The pci_
 * functions hold the state in call_sim_active and call_sim_data, which are global, so one
 * simulation exists for the whole library. C_31XPCICALLSIM takes power and channel from the phone
 * data, keeps its own six monitoring channels and passes them all to those functions.
 */
#include "classes/callsim.h"

#include "core/state.h"
#include "frame/frame.h"
#include "msg/msg.h"
#include "proc/phone_data.h"

#include <cstring>

namespace kp31x::classes {

BYTE call_sim_active = 0;
CallSimData call_sim_data;

namespace {
constexpr BYTE kCallData[20] = {0x01, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x2F, 0xC1, 0x00,
                                0x00, 0x6E, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

struct Limits {
  WORD low_power, high_power, low_channel, high_channel;
};

// Gives the power and channel ranges for the current phone. A dual phone is judged by its selected
// band: on GSM900 it gets channels 1 to 124, on another band 512 to 885. It dereferences
// phone_data, so callers test pci_phone_data_missing() first.
Limits limits() {
  const PHONE_DATA_STR& d = *phone_data;
  const bool non_gsm = d.cellular_type == PCI_TYPE_GSM1800 || d.cellular_type == PCI_TYPE_GSM1900 ||
                       (d.cellular_type == PCI_TYPE_DUAL && d.mode_band != PCI_BAND_GSM900);
  if (!non_gsm) return {5, WORD(d.power_range_flag ? 19 : 15), 1, 124};
  return {0, 15, 512, WORD(d.cellular_type == PCI_TYPE_GSM1900 ? 810 : 885)};
}

bool channel_ok(const Limits& l, WORD c) { return c >= l.low_channel && c <= l.high_channel; }

WORD send_call_data(WORD channel) {
  // The channel goes in high byte first: 700 is 0x02BC, so byte 10 becomes 0x02 and byte 11
  // becomes 0xBC.
  call_sim_data.call_data[10] = BYTE(channel >> 8);
  call_sim_data.call_data[11] = BYTE(channel);
  return ktx_status_to_pci(msg_mdi_call_data_set(call_sim_data.call_data));
}

}  // namespace

void call_sim_reset() {
  call_sim_active = 0;
  call_sim_data = CallSimData{};
  // The template must be copied after the block is cleared, or the clearing would wipe it.
  std::memcpy(call_sim_data.call_data, kCallData, sizeof kCallData);
}

// The block's value at load.
struct CallSimInit {
  CallSimInit() { call_sim_reset(); }
} call_sim_init;

}  // namespace kp31x::classes

using kp31x::classes::call_sim_active;
using kp31x::classes::call_sim_data;

WORD pci_call_sim_start(WORD power_level, WORD channel, WORD m1, WORD m2, WORD m3, WORD m4, WORD m5,
                        WORD m6) {
  if (call_sim_active) return PCI_CALL_SIM_WRONG_STATE;
  if (pci_phone_data_missing()) return PCI_GENERAL_ERROR;
  const auto l = kp31x::classes::limits();
  const WORD monitoring[6] = {m1, m2, m3, m4, m5, m6};
  // The first failure stays in rc and makes the later sends drop out, so the caller learns the
  // earliest cause.
  WORD rc = 0;
  if (power_level < l.low_power || power_level > l.high_power || !kp31x::classes::channel_ok(l, channel)) rc = PCI_INVALID_PARAMETER;
  for (WORD m : monitoring)
    if (!rc && !kp31x::classes::channel_ok(l, m)) rc = PCI_INVALID_PARAMETER;
  if (!rc) {
    rc = ktx_status_to_pci(msg_loc_ms_mode(3, nullptr, nullptr));
    if (!rc && msg_buffer.connection.bus_type == KTX_BUS_ZBUS)
      KTX_MSG_WAIT(msg_buffer.connection.connection, nullptr, nullptr, 5);
  }
  // Both waits run whatever rc holds, so a call that gets this far takes about six seconds even
  // when a parameter was refused.
  fn_wait_ms(2000);
  if (!rc) rc = ktx_status_to_pci(msg_loc_ms_mode(5, nullptr, nullptr));
  fn_wait_ms(4000);
  if (!rc) rc = ktx_status_to_pci(msg_mdi_type_loop_back(1, 1, 1));
  if (!rc) rc = ktx_status_to_pci(msg_mdi_call_power_level_set(5, BYTE(power_level), 0));
  if (!rc) rc = ktx_status_to_pci(msg_mdi_call_channel_list_set(monitoring));
  if (!rc) {
    // The values are recorded once power and monitoring list have been accepted; the call data
    // goes last, and its success alone marks the simulation active.
    call_sim_data.power_level = power_level;
    call_sim_data.channel = channel;
    std::memcpy(call_sim_data.monitoring, monitoring, sizeof monitoring);
    rc = kp31x::classes::send_call_data(channel);
  }
  if (!rc) call_sim_active = 1;
  return rc;
}

WORD pci_call_sim_power_level_set(WORD power_level) {
  if (!call_sim_active) return PCI_CALL_SIM_WRONG_STATE;
  if (pci_phone_data_missing()) return PCI_GENERAL_ERROR;
  const auto l = kp31x::classes::limits();
  if (power_level < l.low_power || power_level > l.high_power) return PCI_INVALID_PARAMETER;
  const WORD rc = ktx_status_to_pci(msg_mdi_call_power_level_set(5, BYTE(power_level), 0));
  // A refused power level leaves the recorded one unchanged.
  if (!rc) call_sim_data.power_level = power_level;
  return rc;
}

WORD pci_call_sim_channel_set(WORD kind, WORD channel) {
  if (!call_sim_active) return PCI_CALL_SIM_WRONG_STATE;
  if (pci_phone_data_missing()) return PCI_GENERAL_ERROR;
  if (kind < 257 || kind > 263 || !kp31x::classes::channel_ok(kp31x::classes::limits(), channel)) return PCI_INVALID_PARAMETER;
  if (kind == 257) {
    call_sim_data.channel = channel;
    return kp31x::classes::send_call_data(channel);
  }
  // Kinds 258 to 263 map to indexes 0 to 5. The whole list of six is sent even when one channel
  // changes.
  call_sim_data.monitoring[kind - 258] = channel;
  return ktx_status_to_pci(msg_mdi_call_channel_list_set(call_sim_data.monitoring));
}

WORD pci_call_sim_stop() {
  if (!call_sim_active) return PCI_CALL_SIM_WRONG_STATE;
  const WORD rc = ktx_status_to_pci(msg_loc_ms_mode(2, nullptr, nullptr));
  // A failed stop leaves the simulation active, so that stopping can be tried again.
  if (!rc) call_sim_active = 0;
  return rc;
}

inline namespace kp31x_cb1 {

C_31XPCICALLSIM::C_31XPCICALLSIM() {
  SETTESTNAME(1);
  // The pointers lead straight into the phone data, so later changes there are seen without
  // copying. The getters test phone_data again because it can be gone by then.
  if (phone_data) {
    m_pnPowerLevel = &phone_data->tx_power_level;
    m_pnChannel = &phone_data->channel;
  }
}
C_31XPCICALLSIM::~C_31XPCICALLSIM() = default;

WORD C_31XPCICALLSIM::GETTXPOWERLEVEL() { return m_pnPowerLevel && phone_data ? *m_pnPowerLevel : 0; }
WORD C_31XPCICALLSIM::GETCHANNEL() { return m_pnChannel && phone_data ? *m_pnChannel : 0; }

WORD C_31XPCICALLSIM::GETMONITORINGCHANNEL(WORD index) {
  // The `&& FALSE` makes the answer 0 whatever SETSTATUS returns, while the status is still
  // stored.
  if (index >= 6) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  return m_nMonitoring[index];
}

BOOL C_31XPCICALLSIM::SETTESTON() {
  if (!kp31x::core::phone_data_ready(*this) || !m_pnPowerLevel) return SETSTATUS(PCI_GENERAL_ERROR);
  const WORD* m = m_nMonitoring;
  SETSTATUS(pci_call_sim_start(GETTXPOWERLEVEL(), GETCHANNEL(), m[0], m[1], m[2], m[3], m[4], m[5]));
  SETTESTFLAG(ISSTATUSOK());
  return ISSTATUSOK();
}

BOOL C_31XPCICALLSIM::SETDATATOPHONE() {
  if (!kp31x::core::phone_data_ready(*this) || !m_pnPowerLevel) return SETSTATUS(PCI_GENERAL_ERROR);
  SETSTATUS(pci_call_sim_power_level_set(GETTXPOWERLEVEL()));
  if (ISSTATUSOK()) SETSTATUS(pci_call_sim_channel_set(257, GETCHANNEL()));
  if (ISSTATUSOK()) {
    // All six channels are placed in the shared block first; the single call for kind 258 then
    // sends the complete list, which saves five further messages.
    std::memcpy(call_sim_data.monitoring, m_nMonitoring, sizeof m_nMonitoring);
    SETSTATUS(pci_call_sim_channel_set(258, m_nMonitoring[0]));
  }
  return ISSTATUSOK();
}

// Stops a running simulation whoever started it, and answers how the stop went.
BOOL C_31XPCICALLSIM::SETTESTOFF() {
  if (ISTESTON() || call_sim_active) {
    // A test flag without a running simulation counts as a clean stop with status 0. The flag is
    // cleared even if the stop fails, but call_sim_active then stays set and lets a later call try
    // again.
    SETSTATUS(call_sim_active ? pci_call_sim_stop() : 0);
    SETTESTFLAG(0);
  }
  return ISSTATUSOK();
}

}  // inline namespace kp31x_cb1
