// The RF class over the radio settings of the phone data.
#include <rpab34/rf.h>

#include "classes/classes.h"
#include "pci/items.h"
#include "pcit/tuning.h"

using namespace fncore::pci;
using rqcls::data;

namespace {

// Both values lie above the highest level of either band range (19 at most), so they cannot clash
// with an ordinary level; the index methods give them the last two places.
constexpr WORD kBaseLevel = 20, kTestLevel = 21;
// The continuous-mode word: 257 while the phone runs in continuous mode.
constexpr WORD kContinuousOn = 257, kContinuousOff = 256;

}  // namespace

inline namespace fncore_cb2 {

// Binding here may find no phone data and leave the pointers null, which is why the accessors bind
// again before they use one.
C_RQPCIRF::C_RQPCIRF() {
  m_nTestName = 1;
  bind();
}
C_RQPCIRF::~C_RQPCIRF() = default;

// The pointers are refreshed from data() on each call, so none outlives the data block it was
// taken from. A false result means they are null, and a caller must test it before it dereferences
// one. The continuous-mode channel is the exception: it lives in the connection values and is set
// with or without phone data.
bool C_RQPCIRF::bind() {
  RQ_PHONE_DATA* d = data();
  m_pnTransmitter = d ? &d->transmitter : nullptr;
  m_pnPowerLevel = d ? &d->power_level : nullptr;
  m_pnContMode = d ? &d->continuous_mode : nullptr;
  m_pnChannel = d ? &d->channel : nullptr;
  m_pnContModeChannel = &rpab34::connection_values().continuous_channel;
  m_pnMonitoringChannel = d ? &d->monitoring_channel : nullptr;
  m_pnDataType = d ? &d->data_type : nullptr;
  m_pnAgcDb = d ? &d->agc_db : nullptr;
  m_pnAfc = d ? &d->afc_value : nullptr;
  m_pExtendedRange = d ? &d->extended_range : nullptr;
  m_pBand = d ? &d->band : nullptr;
  m_pVariant = d ? &d->variant : nullptr;
  return d != nullptr;
}

// Without phone data this is false, so the limit methods then answer with the GSM values.
bool C_RQPCIRF::pcn() { return bind() && *m_pBand == RQ_BAND_PCN; }

BOOL C_RQPCIRF::SETDATATOPHONE() {
  if (!bind()) return SETSTATUS(kGeneral);
  // The phone cannot transmit continuously from here.
  if (*m_pnContMode == kContinuousOn && *m_pnTransmitter == RQ_ON) *m_pnContMode = kContinuousOff;
  if (rqcls::extended(*data())) {
    // Path 1 becomes item 256, path 2 item 257, and another value item 0. If this request fails,
    // the transmitter request below is not sent.
    const WORD item = m_nAntennaPath == 1 ? 256 : m_nAntennaPath == 2 ? 257 : 0;
    if (!SETSTATUS(rq_pci_antenna_path(item))) return FALSE;
  }
  return SETSTATUS(rq_pci_tx_set(*m_pnTransmitter == RQ_ON ? RQ_ON : RQ_OFF));
}

// This marks the test as on and puts the base level into the phone data, but sends nothing; it
// succeeds even when there is no data to change.
BOOL C_RQPCIRF::SETTESTON() {
  if (bind()) *m_pnPowerLevel = kBaseLevel;
  m_bTest = 1;
  return TRUE;
}

BOOL C_RQPCIRF::SETTESTOFF() {
  m_bTest = 0;
  return TRUE;
}

// The transmitter must be off in the phone data before the mode is set, otherwise the call is
// refused without a message.
BOOL C_RQPCIRF::SETCONTMODECHANNELTOPHONE() {
  if (!bind()) return SETSTATUS(kGeneral);
  if (*m_pnTransmitter == RQ_ON) return SETSTATUS(kInvalidParameter);
  // The operation leaves the continuous-mode channel as the traffic channel.
  const WORD channel = *m_pnChannel;
  const WORD s = rq_pci_continuous_mode_set(*m_pnContModeChannel, *m_pnMonitoringChannel, *m_pnContMode);
  *m_pnChannel = channel;
  // The traffic channel is put back before the status is looked at, so it is restored after a
  // failed request too.
  return SETSTATUS(s);
}

BOOL C_RQPCIRF::ISTX() { return bind() && *m_pnTransmitter == RQ_ON; }
void C_RQPCIRF::SETTX(BOOL on) {
  if (bind()) *m_pnTransmitter = on ? RQ_ON : RQ_OFF;
}

WORD C_RQPCIRF::GETTXPOWERLEVEL() { return bind() ? *m_pnPowerLevel : 0; }
void C_RQPCIRF::SETTXPOWERLEVEL(WORD level) {
  if (bind()) *m_pnPowerLevel = level;
}

WORD C_RQPCIRF::GETTXPOWERLEVELMIN() { return pcn() ? GETPCNTXPOWERLEVELMIN() : GETGSMTXPOWERLEVELMIN(); }
WORD C_RQPCIRF::GETTXPOWERLEVELMAX() { return pcn() ? GETPCNTXPOWERLEVELMAX() : GETGSMTXPOWERLEVELMAX(); }
WORD C_RQPCIRF::GETTXPOWERLEVELBASE() { return kBaseLevel; }
WORD C_RQPCIRF::GETTXPOWERLEVELTEST() { return kTestLevel; }
// The range has max - min + 1 levels, and levels 20 and 21 add two more. GSM without the extended
// range gives 15 - 5 + 3 = 13.
WORD C_RQPCIRF::GETTXPOWERLEVELCOUNT() { return WORD(GETTXPOWERLEVELMAX() - GETTXPOWERLEVELMIN() + 3); }

BOOL C_RQPCIRF::ISCONTMODE() { return bind() && *m_pnContMode == kContinuousOn; }
void C_RQPCIRF::SETCONTMODE(BOOL on) {
  if (bind()) *m_pnContMode = on ? kContinuousOn : kContinuousOff;
}

WORD C_RQPCIRF::GETTXDATATYPE() {
  if (!bind()) return 0;
  // This must stay the inverse of kWords below: word 256 is type 0, 258 is type 1 and 257 is type
  // 2. An unknown word also reads as type 0.
  return *m_pnDataType == 257 ? 2 : *m_pnDataType == 258 ? 1 : 0;
}
void C_RQPCIRF::SETTXDATATYPE(WORD type) {
  static constexpr WORD kWords[] = {256, 258, 257};
  // A type of 3 or more has no word in the table and leaves the data unchanged.
  if (bind() && type < 3) *m_pnDataType = kWords[type];
}

WORD C_RQPCIRF::GETCHANNEL() { return bind() ? *m_pnChannel : 0; }
void C_RQPCIRF::SETCHANNEL(WORD channel) {
  if (bind()) *m_pnChannel = channel;
}
WORD C_RQPCIRF::GETCONTMODECHANNEL() { return rpab34::connection_values().continuous_channel; }
void C_RQPCIRF::SETCONTMODECHANNEL(WORD channel) { rpab34::connection_values().continuous_channel = channel; }
WORD C_RQPCIRF::GETMONITORINGCHANNEL() { return bind() ? *m_pnMonitoringChannel : 0; }
void C_RQPCIRF::SETMONITORINGCHANNEL(WORD channel) {
  if (bind()) *m_pnMonitoringChannel = channel;
}

// The result is in MHz. GSM channel 1 gives 890.2; PCN channel 512 gives 1710.2 and channel 885
// gives 373 * 0.2 + 1710.2 = 1784.8. An unknown band or missing data gives 0.
double C_RQPCIRF::GETTXFREQUENCY(WORD channel) {
  if (!bind()) return 0;
  if (*m_pBand == RQ_BAND_GSM) return channel * 0.2 + 890.0;
  if (*m_pBand == RQ_BAND_PCN) return (int(channel) - 512) * 0.2 + 1710.2;
  return 0;
}

// Receive lies a fixed duplex distance above transmit, 45 MHz for GSM and 95 MHz for PCN, so PCN
// channel 512 is received at 1805.2.
double C_RQPCIRF::GETRXFREQUENCY(WORD channel) {
  if (!bind()) return 0;
  if (*m_pBand == RQ_BAND_GSM) return GETTXFREQUENCY(channel) + 45.0;
  if (*m_pBand == RQ_BAND_PCN) return GETTXFREQUENCY(channel) + 95.0;
  return 0;
}

WORD C_RQPCIRF::GETAGCDBVALUE() { return bind() ? *m_pnAgcDb : 0; }
// The stored value is rounded down to a multiple of 3, so 50 is kept as 48. Both band limits, 81
// and 93, are multiples of 3 and are stored as given.
BOOL C_RQPCIRF::SETAGCDBVALUE(WORD value) {
  if (!bind()) return SETSTATUS(kGeneral);
  // The AGC value is interpolated in the readings by value div 3: a value
  // beyond the band's range would read past them.
  if (value > GETAGCDBVALUEMAX()) return SETSTATUS(kInvalidParameter);
  *m_pnAgcDb = WORD(value - value % 3);
  return SETSTATUS(kOk);
}

short C_RQPCIRF::GETAFCVALUE() { return bind() ? short(*m_pnAfc) : short(0); }
// A negative value is kept as its 16-bit pattern: -1 is stored as 65535, and the cast in
// GETAFCVALUE turns it back into -1.
void C_RQPCIRF::SETAFCVALUE(short value) {
  if (bind()) *m_pnAfc = WORD(value);
}

// Ordinary levels count from the band's minimum, then come base and test level. With GSM levels 5
// to 15 the count is 13: level 5 is index 0, 15 is 10, 20 is 11 and 21 is 12.
WORD C_RQPCIRF::GETTXPOWERLEVELINDEX() {
  const WORD level = GETTXPOWERLEVEL();
  const WORD count = GETTXPOWERLEVELCOUNT();
  if (level == kBaseLevel) return WORD(count - 2);
  if (level == kTestLevel) return WORD(count - 1);
  return WORD(level - GETTXPOWERLEVELMIN());
}

// The inverse of GETTXPOWERLEVELINDEX, so both must use the same count; a change of band or
// extended range shifts the two last places.
WORD C_RQPCIRF::CONVERTINDEXTOTXPOWERLEVEL(WORD index) {
  const WORD count = GETTXPOWERLEVELCOUNT();
  if (index == count - 2) return kBaseLevel;
  if (index == count - 1) return kTestLevel;
  return WORD(index + GETTXPOWERLEVELMIN());
}

WORD C_RQPCIRF::GETCHANNELMIN() { return pcn() ? 512 : 1; }
WORD C_RQPCIRF::GETCHANNELMAX() { return pcn() ? 885 : 124; }
WORD C_RQPCIRF::GETAGCDBVALUEMIN() { return 0; }
WORD C_RQPCIRF::GETAGCDBVALUEMAX() { return pcn() ? 93 : 81; }
short C_RQPCIRF::GETAFCVALUEMIN() { return -1024; }
short C_RQPCIRF::GETAFCVALUEMAX() { return 1023; }
WORD C_RQPCIRF::GETANTENNAPATH() { return m_nAntennaPath; }
// The path is only remembered here and reaches the phone with the next SETDATATOPHONE.
void C_RQPCIRF::SETANTENNAPATH(WORD path) { m_nAntennaPath = path; }

WORD C_RQPCIRF::GETGSMTXPOWERLEVELMIN() { return 5; }
WORD C_RQPCIRF::GETGSMTXPOWERLEVELMAX() { return bind() && *m_pExtendedRange ? 19 : 15; }
WORD C_RQPCIRF::GETPCNTXPOWERLEVELMIN() { return 0; }
WORD C_RQPCIRF::GETPCNTXPOWERLEVELMAX() { return bind() && *m_pExtendedRange ? 17 : 10; }

}  // inline namespace fncore_cb2
