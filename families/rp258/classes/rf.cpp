#include <rp258/rf.h>

#include "classes/common.h"
#include "items/items.h"

using namespace rp258;

namespace {

constexpr WORD kTxDataWord[3] = {256, 258, 257};  // by TX data type 0, 1, 2

}  // namespace

inline namespace fncore_cb2 {

BOOL C_WPCIRF::SETDATATOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  // Continuous mode and the transmitter cannot run together.
  if (p->operation_mode == kContinuous && p->active_unit == kTransmitter) p->operation_mode = kBurst;
  WORD r = 0;
  if (p->active_unit == kTransmitter) {
    r = w_active_unit_set(*p, kTransmitter);
    if (r == 0) r = w_active_unit_set(*p, kTransmitter);
  } else {
    r = w_active_unit_set(*p, kReceiver);
    if (r == 0 && p->operation_mode == kContinuous) r = w_active_unit_set(*p, kReceiver);
  }
  if (r == 0) r = w_afc_value_set(*p, 261, p->afc_value);
  return SETSTATUS(r);
}

BOOL C_WPCIRF::SETCONTMODECHANNELTOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (p->active_unit == kTransmitter) return SETSTATUS(fncore::pci::kInvalidParameter);
  const WORD traffic = p->traffic_channel;
  const WORD r = w_channels_set(*p, user_channel(*p, p->continuous_channel), user_channel(*p, p->monitoring_channel),
                                p->operation_mode);
  p->traffic_channel = traffic;
  return SETSTATUS(r);
}

BOOL C_WPCIRF::ISTX() {
  return with_data(*this, [](U_PHONE_DATA& p) { return BOOL(p.active_unit == kTransmitter); });
}

BOOL C_WPCIRF::SETTX(BOOL on) {
  return with_data(*this, [on](U_PHONE_DATA& p) {
    p.active_unit = on ? kTransmitter : kReceiver;
    return on;
  });
}

WORD C_WPCIRF::GETTXPOWERLEVEL() {
  return with_data(*this, [](U_PHONE_DATA& p) { return p.tx_power_level; });
}

WORD C_WPCIRF::SETTXPOWERLEVEL(WORD level) {
  return with_data(*this, [level](U_PHONE_DATA& p) { return p.tx_power_level = level; });
}

WORD C_WPCIRF::GETTXPOWERLEVELMIN() {
  return with_data(*this, [](U_PHONE_DATA& p) { return WORD(is_gsm(p) ? 5 : 0); });
}

WORD C_WPCIRF::GETTXPOWERLEVELMAX() {
  return with_data(*this, [](U_PHONE_DATA& p) { return WORD(is_gsm(p) ? 15 : 10); });
}

WORD C_WPCIRF::GETTXPOWERLEVELBASE() { return kBaseLevel; }
WORD C_WPCIRF::GETTXPOWERLEVELTEST() { return kTestLevel; }
WORD C_WPCIRF::GETTXPOWERLEVELCOUNT() { return GETTXPOWERLEVELMAX() - GETTXPOWERLEVELMIN() + 3; }

BOOL C_WPCIRF::ISCONTMODE() {
  return with_data(*this, [](U_PHONE_DATA& p) { return BOOL(p.operation_mode == kContinuous); });
}

BOOL C_WPCIRF::SETCONTMODE(BOOL on) {
  return with_data(*this, [on](U_PHONE_DATA& p) {
    p.operation_mode = on ? kContinuous : kBurst;
    return on;
  });
}

WORD C_WPCIRF::GETTXDATATYPE() {
  return with_data(*this, [](U_PHONE_DATA& p) { return WORD(p.tx_data_type == 257 ? 2 : p.tx_data_type == 258 ? 1 : 0); });
}

WORD C_WPCIRF::SETTXDATATYPE(WORD type) {
  if (type > 2) return SETSTATUS(fncore::pci::kInvalidParameter);
  return with_data(*this, [type](U_PHONE_DATA& p) {
    p.tx_data_type = kTxDataWord[type];
    return type;
  });
}

// The channels in the user's numbering.
WORD C_WPCIRF::GETCHANNEL() {
  return with_data(*this, [](U_PHONE_DATA& p) { return user_channel(p, p.traffic_channel); });
}

WORD C_WPCIRF::SETCHANNEL(WORD channel) {
  return with_data(*this, [channel](U_PHONE_DATA& p) {
    p.traffic_channel = stored_channel(p, channel);
    return channel;
  });
}

WORD C_WPCIRF::GETCONTMODECHANNEL() {
  return with_data(*this, [](U_PHONE_DATA& p) { return user_channel(p, p.continuous_channel); });
}

WORD C_WPCIRF::SETCONTMODECHANNEL(WORD channel) {
  return with_data(*this, [channel](U_PHONE_DATA& p) {
    p.continuous_channel = stored_channel(p, channel);
    return channel;
  });
}

WORD C_WPCIRF::GETMONITORINGCHANNEL() {
  return with_data(*this, [](U_PHONE_DATA& p) { return user_channel(p, p.monitoring_channel); });
}

WORD C_WPCIRF::SETMONITORINGCHANNEL(WORD channel) {
  return with_data(*this, [channel](U_PHONE_DATA& p) {
    p.monitoring_channel = stored_channel(p, channel);
    return channel;
  });
}

double C_WPCIRF::GETTXFREQUENCY(WORD channel) {
  return with_data(*this, [channel](U_PHONE_DATA& p) {
    if (p.band == kGsm) return 890 + 0.2 * channel;
    if (p.band == kPcn) return 1710.2 + 0.2 * (channel - 512);
    return 0.0;
  });
}

double C_WPCIRF::GETRXFREQUENCY(WORD channel) {
  return with_data(*this, [this, channel](U_PHONE_DATA& p) { return GETTXFREQUENCY(channel) + (is_gsm(p) ? 45 : 95); });
}

WORD C_WPCIRF::GETAGCDBVALUE() {
  return with_data(*this, [](U_PHONE_DATA& p) { return p.agc_db; });
}

WORD C_WPCIRF::SETAGCDBVALUE(WORD value) {
  return with_data(*this, [value](U_PHONE_DATA& p) { return p.agc_db = value; });
}

short C_WPCIRF::GETAFCVALUE() {
  return with_data(*this, [](U_PHONE_DATA& p) { return static_cast<short>(p.afc_value); });
}

short C_WPCIRF::SETAFCVALUE(short value) {
  return with_data(*this, [value](U_PHONE_DATA& p) {
    p.afc_value = static_cast<WORD>(value);
    return value;
  });
}

WORD C_WPCIRF::GETTXPOWERLEVELINDEX() {
  const WORD level = GETTXPOWERLEVEL(), count = GETTXPOWERLEVELCOUNT();
  if (level == kBaseLevel) return count - 2;
  if (level == kTestLevel) return count - 1;
  return level - GETTXPOWERLEVELMIN();
}

WORD C_WPCIRF::CONVERTINDEXTOTXPOWERLEVEL(WORD index) {
  const WORD count = GETTXPOWERLEVELCOUNT();
  if (count - index == 2) return kBaseLevel;
  if (count - index == 1) return kTestLevel;
  return index + GETTXPOWERLEVELMIN();
}

WORD C_WPCIRF::GETCHANNELMIN() {
  return with_data(*this, [](U_PHONE_DATA& p) { return WORD(is_gsm(p) ? 1 : 512); });
}

WORD C_WPCIRF::GETCHANNELMAX() {
  return with_data(*this, [](U_PHONE_DATA& p) { return WORD(is_gsm(p) ? 124 : 885); });
}

WORD C_WPCIRF::GETAGCDBVALUEMIN() { return 0; }

WORD C_WPCIRF::GETAGCDBVALUEMAX() {
  return with_data(*this, [](U_PHONE_DATA& p) { return WORD(is_gsm(p) ? 93 : 81); });
}

short C_WPCIRF::GETAFCVALUEMIN() { return -1024; }
short C_WPCIRF::GETAFCVALUEMAX() { return 1023; }
WORD C_WPCIRF::GETGSMTXPOWERLEVELMIN() { return 5; }
WORD C_WPCIRF::GETGSMTXPOWERLEVELMAX() { return 15; }
WORD C_WPCIRF::GETPCNTXPOWERLEVELMIN() { return 0; }
WORD C_WPCIRF::GETPCNTXPOWERLEVELMAX() { return 10; }

}  // inline namespace fncore_cb2
