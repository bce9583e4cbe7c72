// Phone mode, band, RF operation mode, power level, audio and call
// procedures.
#include "proc/pci_proc.h"

#include "pcic/pcic.h"
#include "proc/pci_status.h"

#include <cstdlib>

using namespace kp31x;

namespace {

// Every procedure here works on the one record that phone_data points to, so that pointer must be
// set before any of them runs. The reference outlives a band change, because pci_mode_band_select
// overwrites the record in place.
PHONE_DATA_STR& rec() { return *phone_data; }

// The values are bits that may be combined. kLocal covers two bits, and either one selects it.
constexpr DWORD kLocal = 0x1 | 0x2, kReload = 0x4, kReceiver = 0x8, kAll = 0x10,
                kNormalWait = 0x20, kNormal = 0x40, kSleep = 0x1000;

}  // namespace

// Runs the requested steps in a fixed order, whatever bits are combined: normal mode, local mode,
// tuning data read, receiver, sleep. The first failing step ends the call and earlier steps are
// not undone. As an example, 0x10 requests local mode, reads the tuning data and then starts the
// receiver, while 0x4 stops after the read.
WORD pci_ms_mode_set(DWORD flags) {
  pci_clear();
  // One known bit is enough: 0 is refused, but 0x81 passes and its 0x80 is ignored.
  if (!(flags & (kLocal | kReload | kReceiver | kAll | kNormalWait | kNormal | kSleep)))
    return pci_fail(PCI_UNKNOWN_ID, "pci_ms_mode_set: 'mode not supported'");
  if (flags & (kNormalWait | kNormal)) {
    if (WORD rc = pci_ms_mode_request(3)) return pci_mapped(rc);
    // The phone restarts into normal mode: its first message ends the wait.
    if (flags & kNormalWait)
      KTX_MSG_WAIT(msg_buffer.connection.connection, &msg_buffer.resp_ktx_msg, nullptr, 5);
  }
  if (flags & (kLocal | kReload | kAll))
    if (WORD rc = pci_ms_mode_request(LOC_MS_MODE_LOCAL)) return pci_mapped(rc);
  if (flags & (kReload | kAll))
    if (WORD rc = pcic_tuning_data_read()) return rc;
  if (flags & (kReceiver | kAll)) {
    // The command takes no arguments, so the mode has to be in the record before it is sent.
    rec().operation_mode = PCI_PULSED_RX;
    if (WORD rc = pcic_rf_rx_control_command_send()) return rc;
  }
  if (flags & kSleep) {
    const std::int32_t t = rec().sleep_time;
    BYTE status = 0;
    // Negating in unsigned arithmetic avoids signed overflow for the most negative value. A
    // sleep_time of -5 is sent as magnitude 5 with sign flag 1.
    const DWORD magnitude = t < 0 ? DWORD(0) - DWORD(t) : DWORD(t);
    if (WORD rc = msg_loc_sleep(magnitude, t < 0 ? 1 : 0, &status)) return pci_mapped(rc);
    if (status != 0) return pci_fail(PCI_GENERAL_ERROR,
                                     "pci_ms_mode_set: 'unknown error in phone!'");
  }
  return PCI_OK;
}

WORD pci_ms_state_get(DWORD* state) {
  pci_clear();
  // Local mode is answered from the record alone, without a message to the phone.
  if (rec().phone_mode == LOC_MS_MODE_LOCAL) {
    *state = 1;
    return PCI_OK;
  }
  BYTE s = 0;
  if (WORD rc = msg_loc_cs_status_get(&s)) {
    *state = 32;
    return pci_mapped(rc);
  }
  // Must precede the top-bit test, since 10 has that bit clear and would otherwise fall through to
  // 32.
  if (s == 10) {
    *state = 16;
  } else if (s & 0x80) {
    // The low seven bits select the state: 0x84 gives 4 and so state 8, 0x95 gives 21 and so state
    // 4, and 0x81 gives state 2.
    const BYTE v = s & 0x7F;
    *state = v == 4 || v == 5 ? 8 : v == 7 || v == 21 ? 4 : 2;
  } else {
    *state = 32;
  }
  return PCI_OK;
}

// Asks the phone first and rebuilds the local state only once it accepts, so a refused band leaves
// the record and pciSystem as they were. A failure after that point returns with the record
// already reset.
WORD pci_mode_band_select(WORD band) {
  pci_clear();
  BYTE code;
  switch (band) {
    case PCI_BAND_GSM900: code = 0; break;
    case PCI_BAND_GSM1800:
    // Both upper bands send code 1; what tells them apart is the band passed to
    // pci_band_object_create.
    case PCI_BAND_GSM1900: code = 1; break;
    default: return pci_fail(PCI_UNKNOWN_ID, "pci_mode_band_select: 'mode_band not supported!'");
  }
  BYTE phone_status = 0, status_byte = 0;
  if (WORD rc = msg_loc_band_select(code, &phone_status, &status_byte)) return pci_mapped(rc);
  if (WORD rc = loc_status_to_pci(phone_status))
    return pci_fail(rc, "pci_mode_band_select: 'Error in phone, nothing is done!'");
  delete pciSystem;
  // Cleared at once because the mode request below can return early, which would leave a dangling
  // pointer.
  pciSystem = nullptr;
  *phone_data = PHONE_DATA_STR{};
  pci_self_test_ids_init(phone_data);
  if (WORD rc = pci_ms_mode_request(1)) return pci_mapped(rc);
  if (WORD rc = pci_band_object_create(band)) return rc;
  // Stored only now because the reset above would have wiped it.
  rec().band_select_status = status_byte;
  return pcic_default_values_set();
}

WORD pci_channel_set(WORD channel, WORD monitoring_channel, WORD mode) {
  pci_clear();
  WORD low = 0, high = 0;
  // The limits are inclusive and apply to both channels. All checks come before the first write,
  // so a rejected call leaves the record unchanged.
  if (WORD rc = kp310_pci_system_limits_get(PCI_LIMIT_CHANNELS, &low, &high)) return rc;
  if (channel < low || channel > high || monitoring_channel < low || monitoring_channel > high)
    return pci_fail(PCI_INVALID_DATA, "pci_channel_set: 'invalid channel number!'");
  // The range test relies on the four modes being numbered consecutively, 1400 to 1403.
  if (mode < PCI_CONTINUOUS_RX || mode > PCI_PULSED_TX)
    return pci_fail(PCI_UNKNOWN_ID, "pci_channel_set: 'default:'");
  rec().channel = channel;
  rec().monitoring_channel = monitoring_channel;
  rec().operation_mode = mode;
  return pcic_operation_mode_set();
}

namespace {
// A level the band admits: between the highest- and lowest-power levels, or
// one of the extra levels 20 and 21.
bool valid_level(WORD level) {
  return (level >= pcic_first_power_level() && level <= pcic_last_power_level()) || level == 20 ||
         level == 21;
}
}  // namespace

WORD pci_power_level_set(WORD level, WORD mode) {
  pci_clear();
  switch (mode) {
    // Turning the transmitter off means switching to pulsed reception; level is neither checked
    // nor stored.
    case PCI_TX_OFF:
      rec().operation_mode = PCI_PULSED_RX;
      return pcic_operation_mode_set();
    case PCI_TX_CONTINUOUS:
    case PCI_TX_BURST:
      // The whole word indexes the power level values: its high byte must
      // be clear too.
      if (level > 0xFF || !valid_level(level))
        return pci_fail(PCI_INVALID_PARAMETER, "pci_power_level_set: 'invalid power level!'");
      rec().tx_power_level = level;
      rec().operation_mode = mode == PCI_TX_CONTINUOUS ? PCI_CONTINUOUS_TX : PCI_PULSED_TX;
      return pcic_operation_mode_set();
    default:
      return pci_fail(PCI_UNKNOWN_ID, "pci_power_level_set: 'default:'");
  }
}

// Stores the data type and operation mode in the record, then sends the transmit command, which
// takes no arguments. With PCI_TX_OFF the type is ignored and the phone goes to pulsed reception,
// as in pci_power_level_set.
WORD pci_data_flow_set(WORD type, WORD mode) {
  pci_clear();
  if (mode == PCI_TX_OFF) {
    rec().operation_mode = PCI_PULSED_RX;
    return pcic_operation_mode_set();
  }
  if (mode != PCI_TX_CONTINUOUS && mode != PCI_TX_BURST) return PCI_INVALID_PARAMETER;
  switch (type) {
    case PCI_DATA_TYPE_0:
    case PCI_DATA_TYPE_1:
    case PCI_DATA_TYPE_2: rec().tx_data_type = type; break;
    case PCI_DATA_ALTERNATE: return pci_fail(PCI_UNKNOWN_ID, "pci_data_flow_set 'alternate:'");
    case PCI_DATA_LOOP:
      msg_loc_data_flow_set(2);
      return pci_fail(PCI_INVALID_PARAMETER, "pci_data_flow_set 'loop:'");
    default: return pci_fail(PCI_INVALID_PARAMETER, "pci_data_flow_set 'default:'");
  }
  rec().operation_mode = mode == PCI_TX_BURST ? PCI_PULSED_TX : PCI_CONTINUOUS_TX;
  return pcic_rf_tx_control_command_send();
}

WORD pci_antenna_select(WORD antenna) {
  pci_clear();
  if (antenna != 0) return pci_fail(PCI_UNKNOWN_ID, "pci_antenna_select: 'default:'");
  // On other bus types antenna 0 needs no message, so the call succeeds at once.
  if (msg_buffer.connection.bus_type != KTX_BUS_TRAVIX) return PCI_OK;
  return pci_io(msg_ktx_registration());
}

WORD pci_audio_in_set(WORD) { return pci_fail(PCI_NOT_SUPPORTED, "pci_audio_in_set: 'not supported!'"); }
WORD pci_audio_out_set(WORD) {
  return pci_fail(PCI_NOT_SUPPORTED, "pci_audio_out_set: 'not supported!'");
}

WORD pci_audio_loop_set(WORD loop) {
  pci_clear();
  struct Row {
    WORD loop, in, out;
    BYTE code;
  };
  // Each row gives the loop identifier, the input and output to record, and the code to send: loop
  // 1102 records 1000 and 1001 and sends 5.
  static constexpr Row kLoops[] = {{1100, 1003, 1003, 0}, {1101, 1001, 1001, 2},
                                   {1102, 1000, 1001, 5}, {1103, 1001, 1000, 1},
                                   {1104, 1000, 1000, 4}, {1107, 1002, 1002, 8}};
  if (loop == 1105) return pci_fail(PCI_UNKNOWN_ID, "pci_audio_loop_set 'int_dsp_to_int_dsp:'");
  if (loop == 1106) return pci_fail(PCI_UNKNOWN_ID, "pci_audio_loop_set 'phf_mic_to_phf_earp:'");
  for (const Row& r : kLoops) {
    if (r.loop != loop) continue;
    rec().audio_in = r.in;
    rec().audio_out = r.out;
    if (WORD rc = msg_loc_internal_aud_loop(r.code, nullptr)) return pci_mapped(rc);
    // Set only after the message succeeds, so a failed request keeps the previous loop number
    // here.
    rec().audio_loop = loop;
    return PCI_OK;
  }
  return pci_fail(PCI_UNKNOWN_ID, "pci_audio_loop_set 'default:'");
}

WORD pci_audio_out_level_set(WORD level) {
  pci_clear();
  if (level > 4) return pci_fail(PCI_INVALID_DATA, "pci_audio_out_level_set: 'level >= 5!'");
  return pci_io(msg_loc_ear_volume_set(level));
}

WORD pci_tone_set(WORD tone, WORD mode, WORD byte) {
  pci_clear();
  if (tone != PCI_TONE) return pci_fail(PCI_UNKNOWN_ID, "pci_tone_set: 'default:'");
  if (mode != PCI_ON && mode != PCI_OFF)
    return pci_fail(PCI_INVALID_PARAMETER, "pci_tone_set: 'mode !=PCI_ON && mode != PCI_OFF'");
  // On sends 2500 and off sends 0. Only the low eight bits of byte are passed on.
  return pci_io(msg_loc_tone_set(mode == PCI_ON ? 2500 : 0, BYTE(byte)));
}

WORD pci_call_create(const char* number) {
  pci_clear();
  // Judged by the mode in the record, without asking the phone. The two call actions below make no
  // such check.
  if (rec().phone_mode == LOC_MS_MODE_LOCAL)
    return pci_fail(PCI_GENERAL_ERROR,
                    "pci_call_create: 'phone_data->phone_mode == LOC_MS_MODE_LOCAL'");
  return pci_io(msg_loc_call(1, number, nullptr));
}

WORD pci_call_action2_send() {
  pci_clear();
  return pci_io(msg_loc_call(2, nullptr, nullptr));
}

WORD pci_call_action3_send() {
  pci_clear();
  return pci_io(msg_loc_call(3, nullptr, nullptr));
}
