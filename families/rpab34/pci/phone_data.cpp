// The phone data block, the RF defaults, receiver and transmitter control
// and the self-test tables.
#include "pci/phone_data.h"
#include "pci/family.h"

#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pcit/tuning.h"

#include <fncore/core.h>

#include <cstring>
#include <new>

using namespace fncore::pci;

// Keeps the single block of phone values that the tuning code works on and turns its fields into
// receiver and transmitter commands. Opening allocates the block, copies the phone's state reply
// into it and, for a new block, fills the self-test table and then the RF defaults, which depend
// on the band just read. The command procedures check the mode words, convert the channels, send,
// and keep the resulting status in the block. The self-test sets are bit maps over positions in
// the id table, so that table has to be filled before them.
RQ_PHONE_DATA* rq_phone_data = nullptr;
RqSelfTests rq_self_tests{};

WORD rq_pci_store(WORD status) {
  if (rq_phone_data) rq_phone_data->status = status;
  return status;
}

namespace {
WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }
}  // namespace

WORD rq_pci_phone_data_open() {
  const bool created = rq_phone_data == nullptr;
  if (created) {
    rq_phone_data = new (std::nothrow) RQ_PHONE_DATA{};
    if (!rq_phone_data) return kMemory;
  }
  RqPhoneState s{};
  const WORD status = rq_pci_store(pci(rq_msg_loc_phone_state(1, &s)));
  if (status == kOk) {
    RQ_PHONE_DATA& d = *rq_phone_data;
    d.phone_mode = s.mode;
    d.phone_state2 = s.state2;
    d.variant = static_cast<char>(s.variant);
    d.band = s.band;
    d.phone_state5 = s.state5;
    d.extended_range = s.extended_range;
    d.phone_state7 = s.state7;
    d.phone_state_word = s.word;
    // A family whose state reply has nine bytes ignores anything behind them.
    d.phone_state10 = rqfam::traits().phone_state_byte10 ? s.byte10 : 0;
    // A refresh of an existing block skips this, so channel, power level and AGC values survive a
    // repeated open.
    if (created) {
      rq_pci_self_test_table_init();
      rq_pci_rf_defaults();
    }
  }
  return status;
}

// The block goes whatever the phone answers, so the status is returned without being stored.
WORD rq_pci_phone_data_close() {
  const WORD status = pci(rq_msg_loc_phone_state(4, nullptr));
  rq_pci_phone_data_free();
  return status;
}

void rq_pci_phone_data_free() {
  delete rq_phone_data;
  rq_phone_data = nullptr;
}

WORD rq_pci_phone_data_status() {
  rq_pci_phone_data_open();
  return rq_phone_data ? rq_phone_data->status : kGeneral;
}

// PCN without the extended range gives 10; GSM without it gives 15, or 19 when the high-power
// condition holds.
WORD rq_pci_top_tx_level(const RQ_PHONE_DATA& d) {
  if (d.band == RQ_BAND_PCN) return d.extended_range ? 15 : 10;
  const rqfam::Traits& t = rqfam::traits();
  const bool range = t.top_level_any_range_flag ? d.extended_range != 0 : d.extended_range == 1;
  return range || (t.high_power_flag && d.high_power && d.variant == '!') ? 19 : 15;
}

WORD rq_pci_first_tx_level(const RQ_PHONE_DATA& d) { return d.band == RQ_BAND_PCN ? 0 : 5; }

void rq_pci_rf_defaults() {
  if (!rq_phone_data) return;
  RQ_PHONE_DATA& d = *rq_phone_data;
  const bool pcn = d.band == RQ_BAND_PCN;
  d.transmitter = RQ_OFF;
  d.power_level = rq_pci_top_tx_level(d);
  d.continuous_mode = RQ_ON;
  d.data_type = 257;
  d.channel = pcn ? 700 : 60;
  d.monitoring_channel = pcn ? 512 : 1;
  d.agc_db = 81;
  d.receiver_level = pcn ? 81.0f : 93.0f;
  rq_pcit_tx_power_defaults(d);
  rq_pci_self_test_default_groups();
}

WORD rq_pcic_rf_rx_control_command_send() {
  if (!rq_phone_data) return kGeneral;
  RQ_PHONE_DATA& d = *rq_phone_data;
  // The stored AGC value goes out for variant ')' only; the variants with
  // a receiver of their own rule send 0.
  short agc = d.variant == ')' ? d.agc_value : 0;
  if (d.variant == ' ' || d.variant == '!') {
    agc = d.agc_value;
    if (d.agc_value < -512 || d.agc_value > 511) return rq_pci_store(kInvalidParameter);
    // With automatic AGC the value is worked out anew and the gain flag follows the dB threshold;
    // manual AGC sends both as stored.
    if (!d.manual_agc) {
      if (WORD refused = rq_pcit_agc_value(d, &agc)) return rq_pci_store(refused);
      d.receiver_gain = d.agc_db >= rq_pcit_agc_threshold(d) ? 1 : 0;
    }
  }
  BYTE flag;
  if (d.continuous_mode == RQ_ON) flag = 1;
  else if (d.continuous_mode == RQ_OFF) flag = 0;
  else return rq_pci_store(kInvalidParameter);
  // PCN channels go as their distance from 511, in 16 bits.
  const bool pcn = d.band == RQ_BAND_PCN;
  // Adding 65025 is subtracting 511 modulo 65536: channel 700 gives 65725, cut to 189.
  const WORD channel = pcn ? WORD(d.channel + 65025) : d.channel;
  const WORD monitoring = pcn ? WORD(d.monitoring_channel + 65025) : d.monitoring_channel;
  return rq_pci_store(pci(rq_msg_loc_rx_control(channel, monitoring, d.afc_value, WORD(agc), flag,
                                                static_cast<BYTE>(d.receiver_gain))));
}

// The high byte carries the data type and the low byte the continuous flag: type 257 with
// continuous mode on gives 257, sent as 1 and 1.
WORD rq_pcic_rf_tx_control_command_send() {
  if (!rq_phone_data) return kGeneral;
  RQ_PHONE_DATA& d = *rq_phone_data;
  WORD path;
  switch (d.data_type) {
    case 256: path = 512; break;
    case 257: path = 256; break;
    case 258: path = 0; break;
    default: return rq_pci_store(kInvalidParameter);
  }
  if (d.continuous_mode == RQ_ON) path |= 1;
  else if (d.continuous_mode != RQ_OFF) return rq_pci_store(kInvalidParameter);
  const WORD channel = d.band == RQ_BAND_PCN ? WORD(d.channel - 511) : d.channel;
  return rq_pci_store(pci(rq_msg_loc_tx_control(channel, static_cast<BYTE>(d.power_level),
                                                static_cast<BYTE>(path >> 8), static_cast<BYTE>(path))));
}

// Transmitting is accepted with continuous mode on and refused otherwise; with the transmitter off
// the receiver command goes out instead.
WORD rq_pcic_rf_control_set() {
  if (!rq_phone_data) return kGeneral;
  if (rq_phone_data->transmitter == RQ_ON) {
    if (rq_phone_data->continuous_mode != RQ_ON) return rq_pci_store(kInvalidParameter);
    return rq_pcic_rf_tx_control_command_send();
  }
  return rq_pcic_rf_rx_control_command_send();
}

void rq_pci_self_test_table_init() {
  static constexpr WORD kIds[] = {338, 308, 309, 310, 311, 317, 315, 344, 319, 320, 322, 342, 316, 339, 343};
  RqSelfTests& t = rq_self_tests;
  for (WORD& id : t.ids) id = 264;
  std::memcpy(t.ids, kIds, sizeof kIds);
  t.count = 24;
}

namespace {
// A bit's number is the id's position in the table: 308, 344, 343, 310 and 316 stand at 1, 7, 14,
// 3 and 12, so the first two bytes become 0x8A and 0x50. An id absent from the table sets no bit.
void set_bits(BYTE* map, std::initializer_list<WORD> ids) {
  std::memset(map, 0, 8);
  const RqSelfTests& t = rq_self_tests;
  for (WORD id : ids)
    for (std::size_t i = 0; i < 29 && i < RQ_SELF_TEST_IDS; ++i)
      if (t.ids[i] == id) map[i / 8] |= static_cast<BYTE>(1 << (i % 8));
}
}  // namespace

void rq_pci_self_test_default_groups() {
  set_bits(rq_self_tests.stored[0], {308, 344, 343, 310, 316});
  set_bits(rq_self_tests.stored[1], {338, 317, 315, 319, 320});
}
