/*
 * Holds the radio test settings: band, channel, transmit or receive, power level and gain. Most
 * setters only change phone_data or the shared state(); SETDATATOPHONE and
 * SETCONTMODECHANNELTOPHONE send channel and mode to the phone. The constructor first copies the
 * phone's type, mode and gain into state(), and band() then picks the limits and frequencies from
 * that copy. Since state() is shared, the continuous channel and the saved power level outlive a
 * single object.
 */
#include <kp31x/rf.h>

#include "core/state.h"
#include "pcic/pcic.h"
#include "proc/pci_proc.h"

#include <algorithm>

using kp31x::core::state;

inline namespace kp31x_cb1 {

C_31XPCIRF::C_31XPCIRF() {
  UPDATERFINFORMATION();
  SETTESTNAME(1);
}
C_31XPCIRF::~C_31XPCIRF() = default;

void C_31XPCIRF::UPDATERFINFORMATION() {
  if (phone_data) {
    state().cellular_copy = phone_data->cellular_type;
    state().rf_operation_mode = phone_data->operation_mode;
    state().rf_agc_gain = phone_data->agc.gain;
  }
  m_nAgcAbs = 0;
}

// A dual phone counts as the band it is in now, the others as their fixed type. Other gives 0 for
// frequencies and channel limits, but the power level limits fall back to the GSM ones.
C_31XPCIRF::Band C_31XPCIRF::band() const {
  const WORD mode_band = phone_data ? phone_data->mode_band : 0xFFFF;
  switch (state().cellular_copy) {
    case PCI_TYPE_GSM900: return Band::Gsm;
    case PCI_TYPE_GSM1800: return Band::Pcn;
    case PCI_TYPE_GSM1900: return Band::Dcs1900;
    case PCI_TYPE_DUAL:
      return mode_band == PCI_BAND_GSM900 ? Band::Gsm : mode_band == PCI_BAND_GSM1800 ? Band::Pcn : Band::Other;
    default: return Band::Other;
  }
}

// The mode lives in two places that must agree: ISTX and ISCONTMODE read phone_data, while
// SETCONTMODECHANNELTOPHONE sends the copy in state().
void C_31XPCIRF::set_mode(WORD mode) {
  state().rf_operation_mode = mode;
  if (phone_data) phone_data->operation_mode = mode;
}

BOOL C_31XPCIRF::SETDATATOPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  const bool tx = ISTX(), cont = ISCONTMODE();
  const WORD mode = tx ? (cont ? PCI_CONTINUOUS_TX : PCI_PULSED_TX) : (cont ? PCI_CONTINUOUS_RX : PCI_PULSED_RX);
  const WORD channel = cont ? GETCONTMODECHANNEL() : GETCHANNEL();
  return SETSTATUS(pci_channel_set(channel, GETMONITORINGCHANNEL(), mode));
}

BOOL C_31XPCIRF::SETCONTMODECHANNELTOPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  // Kept and put back after the call, so that sending the continuous channel leaves the normal
  // channel as it was.
  const WORD channel = GETCHANNEL();
  SETSTATUS(pci_channel_set(GETCONTMODECHANNEL(), GETMONITORINGCHANNEL(), state().rf_operation_mode));
  SETCHANNEL(channel);
  return ISSTATUSOK();
}

BOOL C_31XPCIRF::SETTESTON() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  SETSTATUS(pci_ms_mode_set(0x4));
  // The old level must be saved before the base level replaces it, or SETTESTOFF would have
  // nothing to go back to.
  state().rf_level_before_test = GETTXPOWERLEVEL();
  SETTXPOWERLEVEL(GETTXPOWERLEVELBASE());
  SETTESTFLAG(1);
  return TRUE;
}

// A real level chosen during the test stays for the tests that follow.
BOOL C_31XPCIRF::SETTESTOFF() {
  // With level 7 before the test, SETTESTON sets 20 and this brings back 7; if 10 was chosen
  // meanwhile, 10 stays. The test flag is checked before it is cleared, so without a running test
  // no old level comes back.
  const WORD level = GETTXPOWERLEVEL();
  if (ISTESTON() && (level == GETTXPOWERLEVELBASE() || level == GETTXPOWERLEVELTEST()))
    SETTXPOWERLEVEL(state().rf_level_before_test);
  SETTESTFLAG(0);
  return TRUE;
}

BOOL C_31XPCIRF::ISTX() {
  const WORD m = phone_data ? phone_data->operation_mode : 0;
  return m == PCI_CONTINUOUS_TX || m == PCI_PULSED_TX;
}

BOOL C_31XPCIRF::ISCONTMODE() {
  const WORD m = phone_data ? phone_data->operation_mode : 0;
  return m == PCI_CONTINUOUS_RX || m == PCI_CONTINUOUS_TX;
}

// Changes only the direction and keeps continuous or pulsed as it is. Just 1 means transmit;
// another value means receive.
void C_31XPCIRF::SETTX(int flag) {
  const bool cont = ISCONTMODE();
  if (flag == 1) set_mode(cont ? PCI_CONTINUOUS_TX : PCI_PULSED_TX);
  else set_mode(cont ? PCI_CONTINUOUS_RX : PCI_PULSED_RX);
}

void C_31XPCIRF::SETCONTMODE(int flag) {
  const bool tx = ISTX();
  if (flag) set_mode(tx ? PCI_CONTINUOUS_TX : PCI_CONTINUOUS_RX);
  else set_mode(tx ? PCI_PULSED_TX : PCI_PULSED_RX);
}

WORD C_31XPCIRF::GETTXPOWERLEVEL() { return phone_data ? phone_data->tx_power_level : 0; }
void C_31XPCIRF::SETTXPOWERLEVEL(WORD level) {
  if (phone_data) phone_data->tx_power_level = level;
}
WORD C_31XPCIRF::GETCHANNEL() { return phone_data ? phone_data->channel : 0; }
void C_31XPCIRF::SETCHANNEL(WORD channel) {
  if (phone_data) phone_data->channel = channel;
}
WORD C_31XPCIRF::GETMONITORINGCHANNEL() { return phone_data ? phone_data->monitoring_channel : 0; }
void C_31XPCIRF::SETMONITORINGCHANNEL(WORD channel) {
  if (phone_data) phone_data->monitoring_channel = channel;
}

WORD C_31XPCIRF::GETTXPOWERLEVELMIN() {
  switch (band()) {
    case Band::Pcn: return GETPCNTXPOWERLEVELMIN();
    case Band::Dcs1900: return GETDCS1900TXPOWERLEVELMIN();
    default: return GETGSMTXPOWERLEVELMIN();
  }
}
WORD C_31XPCIRF::GETTXPOWERLEVELMAX() {
  switch (band()) {
    case Band::Pcn: return GETPCNTXPOWERLEVELMAX();
    case Band::Dcs1900: return GETDCS1900TXPOWERLEVELMAX();
    default: return GETGSMTXPOWERLEVELMAX();
  }
}
WORD C_31XPCIRF::GETTXPOWERLEVELBASE() { return 20; }
WORD C_31XPCIRF::GETTXPOWERLEVELTEST() { return 21; }
// The 3 is one for counting both ends and two for the base and test levels: GSM gives 19 - 5 + 3 =
// 17, with indexes 0 to 14 for levels 5 to 19, then 15 for level 20 and 16 for 21.
WORD C_31XPCIRF::GETTXPOWERLEVELCOUNT() { return WORD(GETTXPOWERLEVELMAX() - GETTXPOWERLEVELMIN() + 3); }

WORD C_31XPCIRF::GETTXPOWERLEVELINDEX(WORD level) {
  const WORD count = GETTXPOWERLEVELCOUNT();
  if (level == GETTXPOWERLEVELBASE()) return WORD(count - 2);
  if (level == GETTXPOWERLEVELTEST()) return WORD(count - 1);
  return WORD(level - GETTXPOWERLEVELMIN());
}

// Reverses GETTXPOWERLEVELINDEX: for GSM, index 3 gives level 8 and index 15 gives 20.
WORD C_31XPCIRF::CONVERTINDEXTOTXPOWERLEVEL(WORD index) {
  const WORD count = GETTXPOWERLEVELCOUNT();
  if (index + 2 == count) return GETTXPOWERLEVELBASE();
  if (index + 1 == count) return GETTXPOWERLEVELTEST();
  return WORD(index + GETTXPOWERLEVELMIN());
}

// The index order swaps types 1 and 2, and kTypes in SETTXDATATYPE holds the same swap. Change
// both together, or a value set would read back as another.
WORD C_31XPCIRF::GETTXDATATYPE() {
  const WORD t = phone_data ? phone_data->tx_data_type : 0;
  return t == PCI_DATA_TYPE_1 ? 2 : t == PCI_DATA_TYPE_2 ? 1 : 0;
}

void C_31XPCIRF::SETTXDATATYPE(WORD index) {
  static constexpr WORD kTypes[] = {PCI_DATA_TYPE_0, PCI_DATA_TYPE_2, PCI_DATA_TYPE_1};
  if (index > 2) {
    SETSTATUS(PCI_INVALID_PARAMETER);
    return;
  }
  if (phone_data) phone_data->tx_data_type = kTypes[index];
}

WORD C_31XPCIRF::GETCONTMODECHANNEL() {
  short& c = state().continuous_channel;
  // -1 means no channel chosen yet. The band's default is then stored, so later calls get the same
  // one; in band Other it stays -1 and the caller gets 65535.
  if (c == -1) {
    switch (band()) {
      case Band::Gsm: c = 60; break;
      case Band::Pcn:
      case Band::Dcs1900: c = 700; break;
      default: break;
    }
  }
  return WORD(c);
}

void C_31XPCIRF::SETCONTMODECHANNEL(WORD channel) { state().continuous_channel = short(channel); }

// Receive lies a fixed step above transmit: GSM channel 1 gives 890.2 MHz in GETTXFREQUENCY and
// 935.2 here. In the two upper bands n must be at least 512, as a smaller one wraps around in the
// WORD.
double C_31XPCIRF::GETRXFREQUENCY(WORD n) {
  switch (band()) {
    case Band::Gsm: return 0.2 * n + 890.0 + 45.0;
    case Band::Pcn: return 0.2 * WORD(n - 512) + 1710.2 + 95.0;
    case Band::Dcs1900: return 0.2 * WORD(n - 512) + 1850.2 + 80.0;
    default: return 0.0;
  }
}

double C_31XPCIRF::GETTXFREQUENCY(WORD n) {
  switch (band()) {
    case Band::Gsm: return 0.2 * n + 890.0;
    case Band::Pcn: return 0.2 * WORD(n - 512) + 1710.2;
    case Band::Dcs1900: return 0.2 * WORD(n - 512) + 1850.2;
    default: return 0.0;
  }
}

WORD C_31XPCIRF::GETCHANNELMIN() {
  switch (band()) {
    case Band::Gsm: return 1;
    case Band::Pcn:
    case Band::Dcs1900: return 512;
    default: return 0;
  }
}

WORD C_31XPCIRF::GETCHANNELMAX() {
  switch (band()) {
    case Band::Gsm: return 124;
    case Band::Pcn: return 885;
    case Band::Dcs1900: return 810;
    default: return 0;
  }
}

short C_31XPCIRF::GETAGCDBVALUEMIN() { return 0; }
short C_31XPCIRF::GETAGCDBVALUEMAX() {
  switch (band()) {
    case Band::Gsm: return 93;
    case Band::Pcn:
    case Band::Dcs1900: return 81;
    default: return 0;
  }
}
short C_31XPCIRF::GETAGCABSVALUEMIN() { return -512; }
short C_31XPCIRF::GETAGCABSVALUEMAX() { return 511; }
int C_31XPCIRF::GETAFCVALUEMIN() { return -1024; }
int C_31XPCIRF::GETAFCVALUEMAX() { return 1023; }

short C_31XPCIRF::GETAGCDBVALUE() {
  return std::clamp<short>(state().rf_agc_gain, GETAGCDBVALUEMIN(), std::max(GETAGCDBVALUEMIN(), GETAGCDBVALUEMAX()));
}

void C_31XPCIRF::SETAGCDBVALUE(short value) {
  if (!kp31x::core::phone_data_ready(*this)) return;
  int v = value;
  // Rounds a positive gain up to a multiple of 3, so 7 becomes 9. The limit comes afterwards and
  // can cut to a value between the steps: 115 becomes 117 and then 115 with offset 33.
  if (v % 3 != 0) v += 3 - v % 3;
  int offset;
  switch (phone_data->cellular_type) {
    case PCI_TYPE_GSM1800:
    case PCI_TYPE_GSM1900: offset = 26; break;
    case PCI_TYPE_DUAL: offset = phone_data->mode_band == PCI_BAND_GSM900 ? 36 : 27; break;
    default: offset = 33; break;
  }
  v = std::clamp(v, 0, 82 + offset);
  phone_data->agc.gain = short(v);
  phone_data->agc.mode = 0;
  if (!ISTX() && ISCONTMODE()) SETSTATUS(pcic_agc_to_agc_dac(&m_nAgcAbs));
}

short C_31XPCIRF::GETAGCABSVALUE() {
  return short(std::clamp(m_nAgcAbs, GETAGCABSVALUEMIN(), GETAGCABSVALUEMAX()) + 512);
}

void C_31XPCIRF::SETAGCABSVALUE(WORD value) {
  if (!kp31x::core::phone_data_ready(*this)) return;
  // Takes the 0 to 1023 scale of GETAGCABSVALUE back to -512 to 511: 600 gives 88, 0 gives -512,
  // and 2000 is held at 511.
  m_nAgcAbs = std::clamp<short>(short(WORD(value - 512)), GETAGCABSVALUEMIN(), GETAGCABSVALUEMAX());
  if (!ISTX() && ISCONTMODE()) {
    phone_data->channel = GETCONTMODECHANNEL();
    phone_data->agc.mode = 1;
  }
  phone_data->agc.dac = m_nAgcAbs;
  // This call gets only the place for its answer, so the dac value and, in continuous receive, the
  // channel and mode are stored before it.
  SETSTATUS(pcic_agc_dac_to_agc(&state().rf_agc_gain));
}

BOOL C_31XPCIRF::GETAGCFRONTEND() { return phone_data ? phone_data->agc.front_end : 0; }

void C_31XPCIRF::SETAGCFRONTEND(int flag) {
  if (!kp31x::core::phone_data_ready(*this)) return;
  phone_data->agc.front_end = flag ? 1 : 0;
  // Only in continuous receive do the channel and the absolute gain go along with the front end
  // flag; in other modes they stay untouched.
  if (!ISTX() && ISCONTMODE()) {
    phone_data->channel = GETCONTMODECHANNEL();
    phone_data->agc.dac = m_nAgcAbs;
    phone_data->agc.mode = 1;
  }
}

WORD C_31XPCIRF::GETAFCVALUE() { return phone_data ? WORD(phone_data->afc.dac) : 0; }
// Negative values travel as their 16-bit pattern: 65535 is stored as -1, and GETAFCVALUE gives
// 65535 back.
void C_31XPCIRF::SETAFCVALUE(WORD value) {
  if (phone_data) phone_data->afc.dac = short(value);
}

WORD C_31XPCIRF::GETGSMTXPOWERLEVELMIN() { return 5; }
WORD C_31XPCIRF::GETGSMTXPOWERLEVELMAX() { return 19; }
WORD C_31XPCIRF::GETPCNTXPOWERLEVELMIN() { return 0; }
WORD C_31XPCIRF::GETPCNTXPOWERLEVELMAX() { return 15; }
WORD C_31XPCIRF::GETDCS1900TXPOWERLEVELMIN() { return 0; }
WORD C_31XPCIRF::GETDCS1900TXPOWERLEVELMAX() { return 15; }

}  // inline namespace kp31x_cb1
