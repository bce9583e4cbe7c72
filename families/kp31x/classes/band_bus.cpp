/*
 * Picks the phone's GSM band and asks the bus box for its version text. The wanted band sits in
 * the static S_NBAND, shared by all C_31XPCIBAND objects, with 0xFFFF meaning not yet known;
 * DOBANDSELECTION compares it with the phone data and sends a select request when they differ. A
 * version request is built in the shared msg_buffer and its reply stays there, so it must be read
 * before another message is sent.
 */
#include "classes/band_bus.h"

#include "proc/pci_identity.h"
#include "proc/pci_proc.h"
#include "core/state.h"
#include "msg/msg.h"
#include "proc/phone_data.h"

#include <cstring>

using kp31x::core::state;

namespace kp31x::classes {

short band_channel(WORD band) {
  switch (band) {
    case PCI_BAND_GSM900: return 60;
    case PCI_BAND_GSM1800: return 700;
    case PCI_BAND_GSM1900: return 661;
    default: return -1;
  }
}

WORD box_version_request(BYTE extra_1, BYTE timeout_s) {
  KTX_MESSAGE& q = msg_buffer.req_ktx_msg;
  KTX_MESSAGE& r = msg_buffer.resp_ktx_msg;
  // Both records are cleared first so that nothing from the previous exchange is sent or mistaken
  // for the reply.
  q = KTX_MESSAGE{};
  q.msg_format = KTX_MSG_FORMAT_EXTENDED;
  q.frame_id = 4;
  q.dest_dev = 24;
  q.src_dev = 16;
  q.msg_type = 209;
  q.data_len = 3;
  q.extra_1 = extra_1;
  q.extra_2 = 1;
  q.data[0] = 0;
  q.data[1] = 3;
  q.data[2] = 0;
  r = KTX_MESSAGE{};
  // The reply record is filled beforehand with the type and first data byte to wait for.
  r.msg_type = 210;
  r.data[0] = 0;
  return KTX_MSG_IO(msg_buffer.connection.connection, &q, &r, KTX_MSG_TYPE_DATA_1_CHECK, timeout_s);
}

}  // namespace kp31x::classes

inline namespace kp31x_cb1 {

WORD C_31XPCIBAND::S_NBAND = 0xFFFF;

C_31XPCIBAND::C_31XPCIBAND() = default;
C_31XPCIBAND::~C_31XPCIBAND() = default;

BOOL C_31XPCIBAND::SETBAND(WORD band) {
  // An unknown band falls back to GSM900, so S_NBAND never takes an arbitrary value from a caller.
  if (band != PCI_BAND_GSM900 && band != PCI_BAND_GSM1800 && band != PCI_BAND_GSM1900)
    band = PCI_BAND_GSM900;
  S_NBAND = band;
  return DOBANDSELECTION();
}

WORD C_31XPCIBAND::GETBAND() {
  if (S_NBAND == 0xFFFF) S_NBAND = READBAND();
  return S_NBAND;
}

WORD C_31XPCIBAND::READBAND() { return phone_data ? phone_data->mode_band : 0xFFFF; }

BOOL C_31XPCIBAND::DOBANDSELECTION() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  if (S_NBAND == 0xFFFF) S_NBAND = READBAND();
  // Nothing is sent when the phone is already on the band, and the copies in state() stay as they
  // are.
  if (READBAND() == S_NBAND) return TRUE;
  SETSTATUS(pci_mode_band_select(S_NBAND));
  if (ISSTATUSOK() && phone_data) {
    state().continuous_channel = kp31x::classes::band_channel(S_NBAND);
    // The RF state the RF class keeps beside the phone data.
    state().cellular_copy = phone_data->cellular_type;
    state().mode_copy = phone_data->phone_mode;
    state().project_copy = phone_data->project;
    state().rf_operation_mode = phone_data->operation_mode;
    state().rf_agc_gain = phone_data->agc.gain;
  }
  // The phone data has the last word: after a refused selection S_NBAND falls back to the band
  // recorded there, or to 0xFFFF if the data is gone.
  S_NBAND = READBAND();
  return ISSTATUSOK();
}

C_31XPCIBUS::C_31XPCIBUS() : m_pnPort(state().port), m_pnIrq(state().irq), m_pnBase(state().base) {}
C_31XPCIBUS::~C_31XPCIBUS() = default;

BYTE C_31XPCIBUS::GETCURRENTCONNECTION() { return BYTE(msg_buffer.connection.bus_type); }

BOOL C_31XPCIBUS::GETTRAVIXVERSION(LPSTR buffer, WORD length) {
  if (msg_buffer.connection.bus_type != KTX_BUS_TRAVIX) return FALSE;
  if (kp31x::classes::box_version_request(0, 1) != KTX_OK) return FALSE;
  // A null buffer turns the call into a plain test that the box answers.
  if (!buffer) return TRUE;
  const KTX_MESSAGE& r = msg_buffer.resp_ktx_msg;
  // The reply's data length counts the two body bytes of the extended format.
  const int received = r.data_len >= 2 ? r.data_len - 2 : 0;
  // With data_len 12, received is 10 and the text has 8 bytes. A reply too short to hold any text
  // gives 0, never a negative count.
  const int avail = received > kp31x::classes::kBoxVersionAt ? received - kp31x::classes::kBoxVersionAt : 0;
  std::memset(buffer, 0, length);
  std::memcpy(buffer, r.data + kp31x::classes::kBoxVersionAt, std::min<int>(avail, length));
  return TRUE;
}

}  // inline namespace kp31x_cb1
