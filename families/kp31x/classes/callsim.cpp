#include "classes/callsim.h"

#include "classes/guard.h"
#include "frame/frame.h"
#include "msg/msg.h"
#include "proc/pci_status.h"
#include "proc/phone_data.h"

#include <cstring>
#include <string>

using kp31x::pci_clear;
using kp31x::pci_fail;
using kp31x::pci_io;

namespace {

constexpr CALL_SIM_DATA kInitialData = {
    0, 0, {0, 0, 0, 0, 0, 0},
    {0x01, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x2F, 0xC1, 0x00, 0x00, 0x6E, 0x00, 0xE0, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00}};

// The band's limits for the attached phone.
struct Limits {
  WORD low_level, high_level, low_channel, high_channel;
};

Limits limits() {
  const PHONE_DATA_STR& p = *phone_data;
  const BYTE type = p.cellular_type;
  const bool gsm = !(type == PCI_TYPE_GSM1800 || type == PCI_TYPE_GSM1900 ||
                     (type == PCI_TYPE_DUAL && p.mode_band != PCI_BAND_GSM900));
  if (gsm) return {5, WORD(p.power_range_flag ? 19 : 15), 1, 124};
  return {0, 15, 512, WORD(type == PCI_TYPE_GSM1900 ? 810 : 885)};
}

bool level_ok(WORD level) {
  const Limits l = limits();
  return level >= l.low_level && level <= l.high_level;
}

bool channel_ok(WORD channel) {
  const Limits l = limits();
  return channel >= l.low_channel && channel <= l.high_channel;
}

WORD send_call_data(WORD channel) {
  call_sim_data.call_data[10] = BYTE(channel >> 8);
  call_sim_data.call_data[11] = BYTE(channel);
  return pci_io(msg_mdi_call_data_set(call_sim_data.call_data));
}

WORD no_phone_data(const char* name) {
  return pci_fail(19, (std::string(name) + ": 'phone_data == NULL'").c_str());
}

}  // namespace

BYTE call_sim_active = 0;
CALL_SIM_DATA call_sim_data = kInitialData;

namespace kp31x::classes {
void call_sim_reset() {
  call_sim_active = 0;
  call_sim_data = kInitialData;
}
}  // namespace kp31x::classes

WORD pci_call_sim_start(WORD level, WORD channel, WORD m1, WORD m2, WORD m3, WORD m4, WORD m5,
                        WORD m6) {
  pci_clear();
  if (call_sim_active) return pci_fail(PCI_CALL_SIM_STATE, "pci_call_sim_start: 'call_sim_active'");
  if (!phone_data) return no_phone_data("pci_call_sim_start");
  const WORD monitoring[6] = {m1, m2, m3, m4, m5, m6};
  WORD rc = 0;
  if (!level_ok(level)) rc = pci_fail(18, "pci_call_sim_start: 'invalid power level!'");
  if (!rc && !channel_ok(channel)) rc = pci_fail(18, "pci_call_sim_start: 'invalid channel!'");
  for (int i = 0; i < 6 && !rc; ++i)
    if (!channel_ok(monitoring[i]))
      rc = pci_fail(18, "pci_call_sim_start: 'invalid monitoring channel!'");

  if (!rc) {
    rc = pci_io(msg_loc_ms_mode(3, nullptr, nullptr));
    // On the phone bus the phone's messages after the change of mode pass
    // before the next request.
    if (!rc && msg_buffer.connection.bus_type == KTX_BUS_ZBUS)
      KTX_MSG_WAIT(msg_buffer.connection.connection, nullptr, nullptr, 5);
  }
  fn_wait_ms(2000);
  if (!rc) rc = pci_io(msg_loc_ms_mode(5, nullptr, nullptr));
  fn_wait_ms(4000);
  if (!rc) rc = pci_io(msg_mdi_type_loop_back(1, 1, 1));
  if (!rc) rc = pci_io(msg_mdi_call_power_level_set(5, BYTE(level), 0));
  if (!rc) rc = pci_io(msg_mdi_call_channel_list_set(monitoring));
  if (!rc) rc = send_call_data(channel);
  if (!rc) {
    call_sim_data.power_level = level;
    call_sim_data.channel = channel;
    std::memcpy(call_sim_data.monitoring, monitoring, sizeof monitoring);
    call_sim_active = 1;
  }
  return rc;
}

WORD pci_call_sim_power_level_set(WORD level) {
  pci_clear();
  if (!call_sim_active) return pci_fail(PCI_CALL_SIM_STATE, "pci_call_sim_power_level_set: '!call_sim_active'");
  if (!phone_data) return no_phone_data("pci_call_sim_power_level_set");
  if (!level_ok(level)) return pci_fail(18, "pci_call_sim_power_level_set: 'invalid power level!'");
  const WORD rc = pci_io(msg_mdi_call_power_level_set(5, BYTE(level), 0));
  if (!rc) call_sim_data.power_level = level;
  return rc;
}

WORD pci_call_sim_channel_set(WORD kind, WORD channel) {
  pci_clear();
  if (!call_sim_active) return pci_fail(PCI_CALL_SIM_STATE, "pci_call_sim_channel_set: '!call_sim_active'");
  if (!phone_data) return no_phone_data("pci_call_sim_channel_set");
  if (kind < PCI_CALL_SIM_CHANNEL || kind > PCI_CALL_SIM_MONITOR_1 + 5 || !channel_ok(channel))
    return pci_fail(18, "pci_call_sim_channel_set: 'invalid channel!'");
  if (kind == PCI_CALL_SIM_CHANNEL) {
    call_sim_data.channel = channel;
    return send_call_data(channel);
  }
  call_sim_data.monitoring[kind - PCI_CALL_SIM_MONITOR_1] = channel;
  return pci_io(msg_mdi_call_channel_list_set(call_sim_data.monitoring));
}

WORD pci_call_sim_stop() {
  pci_clear();
  if (!call_sim_active) return pci_fail(PCI_CALL_SIM_STATE, "pci_call_sim_stop: '!call_sim_active'");
  const WORD rc = pci_io(msg_loc_ms_mode(LOC_MS_MODE_LOCAL, nullptr, nullptr));
  if (!rc) call_sim_active = 0;
  return rc;
}

inline namespace kp31x_cb1 {

C_31XPCICALLSIM::C_31XPCICALLSIM()
    : m_pnTxPowerLevel(phone_data ? &phone_data->tx_power_level : nullptr),
      m_pnChannel(phone_data ? &phone_data->channel : nullptr),
      m_anMonitoringChannel{60, 61, 62, 63, 64, 65} {
  SETTESTNAME(1);
}
C_31XPCICALLSIM::~C_31XPCICALLSIM() = default;

WORD C_31XPCICALLSIM::GETTXPOWERLEVEL() { return m_pnTxPowerLevel ? *m_pnTxPowerLevel : 0; }
WORD C_31XPCICALLSIM::GETCHANNEL() { return m_pnChannel ? *m_pnChannel : 0; }

WORD C_31XPCICALLSIM::GETMONITORINGCHANNEL(WORD index) {
  if (index >= 6) {
    SETSTATUS(PCI_STATUS_INVALID_PARAMETER);
    return 0;
  }
  return m_anMonitoringChannel[index];
}

BOOL C_31XPCICALLSIM::SETTESTON() {
  // The phone data may have gone since construction.
  if (kp31x::classes::no_phone(*this) || !m_pnChannel) return SETSTATUS(PCI_STATUS_GENERAL);
  const WORD* m = m_anMonitoringChannel;
  SETSTATUS(pci_call_sim_start(GETTXPOWERLEVEL(), GETCHANNEL(), m[0], m[1], m[2], m[3], m[4], m[5]));
  SETTESTFLAG(ISSTATUSOK());
  return ISSTATUSOK();
}

BOOL C_31XPCICALLSIM::SETDATATOPHONE() {
  if (kp31x::classes::no_phone(*this) || !m_pnChannel) return SETSTATUS(PCI_STATUS_GENERAL);
  SETSTATUS(pci_call_sim_power_level_set(GETTXPOWERLEVEL()));
  if (ISSTATUSOK()) SETSTATUS(pci_call_sim_channel_set(PCI_CALL_SIM_CHANNEL, GETCHANNEL()));
  if (ISSTATUSOK()) {
    std::memcpy(call_sim_data.monitoring, m_anMonitoringChannel, sizeof m_anMonitoringChannel);
    SETSTATUS(pci_call_sim_channel_set(PCI_CALL_SIM_MONITOR_1, m_anMonitoringChannel[0]));
  }
  return ISSTATUSOK();
}

// A simulation left running stops whichever object asks: the state is the
// library's, not the object's. The stop's own status is the answer.
BOOL C_31XPCICALLSIM::SETTESTOFF() {
  SETTESTFLAG(0);
  if (!call_sim_active) return TRUE;
  return SETSTATUS(pci_call_sim_stop());
}

}  // inline namespace kp31x_cb1
