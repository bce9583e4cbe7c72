// The test classes over the item procedures and the phone's test requests.
#include <rpab34/tests.h>

#include "classes/classes.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/items.h"
#include "pci/pci.h"
#include "pcit/handlers.h"

#include <fncore/state.h>

#include <cstdint>
#include <cstring>

using namespace fncore::pci;
using rqcls::data;

namespace {

// Messages report a transfer status, while SETSTATUS is given the codes of the item procedures;
// message results in this section pass through here first.
WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }

// ---- Call simulation ------------------------------------------------------------

// The simulation the phone runs: one per library, whichever object started it.
struct CallSimulation {
  // The values below are filled in once the phone has accepted them at the start, so before that
  // they say nothing about the phone.
  bool running = false;
  WORD level = 0;
  WORD channel = 0;  // as the phone numbers it (PCN from 1)
  WORD monitoring[6] = {};
  // The data block of signal-processor message 21; bytes 10 and 11 carry
  // the traffic channel.
  BYTE block[20] = {0x01, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x2F, 0xC1, 0x00,
                    0x00, 0x6E, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
};
// The state is created on first use and shared by each object of the class, so a second object can
// see that a simulation is already running.
CallSimulation& call_simulation() {
  static CallSimulation s;
  return s;
}

// The PCN channels 512.. are 1.. on the phone's call-simulation side.
constexpr WORD kPcnOffset = 511;

// The channel is in the phone's own numbering: PCN 512 is 1 and 885 is 374. A PCN channel below
// 512 is refused as well, since 511 becomes 0 and 500 wraps to 65525 when the offset is taken off.
bool channel_ok(WORD channel, bool gsm) { return channel >= 1 && channel <= (gsm ? 124 : 374); }

// Both limits are included and depend on the phone data, so they have to be asked for again at
// each check.
bool level_ok(const RQ_PHONE_DATA& d, WORD level) {
  return level >= rq_pci_first_tx_level(d) && level <= rq_pci_top_tx_level(d);
}

WORD send_level(WORD level) { return pci(rq_msg_loc_dsp_three(5, BYTE(level), 0)); }

// The channel goes in high byte first: 374 becomes 1 and 118, as 256 + 118 = 374. The block is
// kept between calls and only these two bytes change.
WORD send_channel(WORD channel) {
  CallSimulation& s = call_simulation();
  s.block[10] = BYTE(channel >> 8);
  s.block[11] = BYTE(channel);
  return pci(rq_msg_loc_dsp_data(s.block));
}

// ---- Self tests ---------------------------------------------------------------------

constexpr RQ_SELF_TEST_ENTRY kSelfTests[18] = {
    {308, 2, 7},  {309, 3, 2},  {310, 4, 7},  {311, 5, 2},   {342, 12, 6}, {338, 1, 6},
    {317, 6, 6},  {316, 13, 7}, {343, 15, 7}, {315, 7, 6},   {344, 8, 7},  {319, 9, 6},
    {320, 10, 2}, {339, 14, 1}, {26, 26, 1},  {25, 25, 1},   {28, 28, 1},  {27, 27, 1}};
// The flags are bits. A value of 6 or 7 has both, 2 lets a test run alone but keeps it out of the
// full run, and 1 allows neither.
constexpr WORD kMayRunAlone = 2, kInRunAll = 4;
// Test numbers index the result bytes directly, so only numbers below 40 have a result.
constexpr BYTE kResultCount = 40;

// Eight tests share a byte, lowest bit first: test 12 sets bit 4 of byte 1. Bits set earlier are
// kept.
void set_bit(BYTE* map, WORD n) { map[n / 8] = BYTE(map[n / 8] | 1 << (n % 8)); }

// Tests that this phone cannot run: 5 never alone, 3 and 12 not on an
// extended phone of the extended range.
bool skipped(WORD number, bool alone) {
  // The rule for test 5 comes before the phone data is asked for, so it holds without data too;
  // the rules for 3 and 12 need the data.
  if (!rqcls::policy().self_test_skips) return false;
  if (alone && number == 5) return true;
  const RQ_PHONE_DATA* d = data();
  if (!d || !rqcls::extended_range(*d)) return false;
  return number == 12 || (alone && number == 3);
}

}  // namespace

// Assigning a fresh object brings back the start values, the data block included. No message is
// sent, so this changes only what the library remembers.
void rqcls::reset_call_simulation() { call_simulation() = CallSimulation{}; }

inline namespace fncore_cb2 {

// ---------------------------------------------------------------------------
// C_RQPCICALLSIM

C_RQPCICALLSIM::C_RQPCICALLSIM() {
  m_nTestName = 1;
  bind();
}
C_RQPCICALLSIM::~C_RQPCICALLSIM() = default;

// The band flag keeps its last value when there is no phone data, whereas the pointers become
// null.
bool C_RQPCICALLSIM::bind() {
  RQ_PHONE_DATA* d = data();
  m_pnPowerLevel = d ? &d->power_level : nullptr;
  m_pnChannel = d ? &d->channel : nullptr;
  if (d) m_bGsm = d->band == RQ_BAND_GSM;
  return d != nullptr;
}

// The values are prepared and checked first, then the phone is taken through mode, state and
// signal-processor messages in a fixed order. The first failure ends the sequence and its status
// stays as the result.
BOOL C_RQPCICALLSIM::SETTESTON() {
  if (!bind()) return SETSTATUS(kGeneral);
  RQ_PHONE_DATA& d = *data();
  CallSimulation& s = call_simulation();
  if (s.running) return SETSTATUS(RQ_PCI_CALL_SIM_WRONG_STATE);
  const bool gsm = m_bGsm != 0;
  const WORD top = rq_pci_top_tx_level(d);
  // A level above the top is lowered in the phone data itself, so the data shows the level that is
  // used. A level below the first one is not raised but refused by the check.
  if (*m_pnPowerLevel > top) *m_pnPowerLevel = top;
  const WORD level = *m_pnPowerLevel;
  const WORD channel = gsm ? *m_pnChannel : WORD(*m_pnChannel - kPcnOffset);
  // The object holds monitoring channels in the phone's numbering, but the phone data uses the
  // band's: PCN channel 1 is stored as 512.
  d.monitoring_channel = gsm ? m_anMonitoring[0] : WORD(m_anMonitoring[0] + kPcnOffset);
  // Every value is checked before the phone hears of the simulation.
  bool ok = level_ok(d, level) && channel_ok(channel, gsm);
  for (WORD m : m_anMonitoring) ok = ok && channel_ok(m, gsm);
  if (!ok) return SETSTATUS(kInvalidParameter);

  // Normal mode: the phone announces it with a message of its own.
  if (!SETSTATUS(rq_pci_mode_set(261))) return FALSE;
  // This wait and the longer one below stand on either side of the state message, so the
  // signal-processor messages do not follow directly on the mode change.
  rqcls::wait_ms(2000);
  if (!SETSTATUS(pci(rq_msg_loc_phone_state(5, nullptr)))) return FALSE;
  rqcls::wait_ms(4000);
  if (!SETSTATUS(pci(rq_msg_loc_dsp_flags(1, 1)))) return FALSE;
  if (!SETSTATUS(send_level(level))) return FALSE;
  if (!SETSTATUS(pci(rq_msg_loc_dsp_channels(m_anMonitoring)))) return FALSE;
  if (!SETSTATUS(send_channel(channel))) return FALSE;
  // The shared state is recorded only after the last message went through. A start that failed
  // midway leaves it as not running, so SETTESTON can be called again.
  s.running = true;
  s.level = level;
  s.channel = channel;
  std::memcpy(s.monitoring, m_anMonitoring, sizeof s.monitoring);
  m_bTest = 1;
  return TRUE;
}

// Changes a running simulation in three steps: level, traffic channel, monitoring channels. Each
// step is checked just before it is sent, so a refused channel leaves the new level in force, and
// the shared state already holds that level.
BOOL C_RQPCICALLSIM::SETDATATOPHONE() {
  if (!bind()) return SETSTATUS(kGeneral);
  RQ_PHONE_DATA& d = *data();
  CallSimulation& s = call_simulation();
  if (!s.running) return SETSTATUS(RQ_PCI_CALL_SIM_WRONG_STATE);
  const bool gsm = m_bGsm != 0;
  const WORD level = *m_pnPowerLevel;
  const WORD channel = gsm ? *m_pnChannel : WORD(*m_pnChannel - kPcnOffset);
  // The same checks as at the start: the channels fill a bit map of the
  // band's channels, which a channel out of range would overrun.
  if (!level_ok(d, level)) return SETSTATUS(kInvalidParameter);
  if (!SETSTATUS(send_level(level))) return FALSE;
  s.level = level;
  if (!channel_ok(channel, gsm)) return SETSTATUS(kInvalidParameter);
  if (!SETSTATUS(send_channel(channel))) return FALSE;
  s.channel = channel;
  // The channels are checked before the copy, so the shared list does not end up with a mixture of
  // old and new ones.
  for (WORD m : m_anMonitoring)
    if (!channel_ok(m, gsm)) return SETSTATUS(kInvalidParameter);
  std::memcpy(s.monitoring, m_anMonitoring, sizeof s.monitoring);
  return SETSTATUS(pci(rq_msg_loc_dsp_channels(s.monitoring)));
}

BOOL C_RQPCICALLSIM::SETTESTOFF() {
  // An object that did not start the simulation sends nothing here and answers with its last
  // status.
  if (!m_bTest) return ISSTATUSOK();
  if (!SETSTATUS(pci(rq_msg_loc_phone_state(2, nullptr)))) return FALSE;
  // The flags are cleared only after the phone has accepted the state change, so a failed stop can
  // be tried again.
  call_simulation().running = false;
  m_bTest = 0;
  return TRUE;
}

// ---------------------------------------------------------------------------
// C_RQPCIAUDIO

C_RQPCIAUDIO::C_RQPCIAUDIO() { m_nTestName = 1; }
C_RQPCIAUDIO::~C_RQPCIAUDIO() = default;

// The switch is set first, then setting 301, then the loop, and a failure leaves out the later
// steps.
BOOL C_RQPCIAUDIO::SETDATATOPHONE() {
  if (!SETSTATUS(rq_pci_audio_switch(259, m_nAudioSwitch))) return FALSE;
  // Item 256 stands for no loop. With the loop enabled, A and B together give 257, B alone 258, A
  // alone 259 and neither 260.
  WORD item = 256;
  if (m_nLoopEnable != 0) {
    if (m_nLoopA && m_nLoopB) item = 257;
    else if (m_nLoopB) item = 258;
    else if (m_nLoopA) item = 259;
    else item = 260;
  }
  // Setting 301 follows the loop choice: 0 for item 256 and 1 for the other four.
  if (!SETSTATUS(rq_pci_audio_setting(301, item == 256 ? 0 : 1))) return FALSE;
  return SETSTATUS(rq_pci_audio_loop(item));
}

BOOL C_RQPCIAUDIO::SETTESTON() {
  // Clearing the loop members first makes SETDATATOPHONE send item 256, so the test starts without
  // a loop. The audio switch keeps the value it has.
  m_nLoopA = m_nLoopB = m_nLoopEnable = 0;
  const BOOL ok = SETDATATOPHONE();
  if (ok) m_bTest = 1;
  return ok;
}

BOOL C_RQPCIAUDIO::SETTESTOFF() {
  if (!m_bTest) return ISSTATUSOK();
  m_nAudioSwitch = 0;
  // Starting again with the switch at 0 brings the phone back to the state without a loop.
  // SETTESTON sets the test flag when it succeeds, so the flag has to be cleared after it.
  const BOOL ok = SETTESTON();
  m_bTest = 0;
  return ok;
}

// ---------------------------------------------------------------------------
// C_RQPCIADCREAD

C_RQPCIADCREAD::C_RQPCIADCREAD() {
  m_nTestName = 1;
  bind();
}
C_RQPCIADCREAD::~C_RQPCIADCREAD() = default;

void C_RQPCIADCREAD::bind() {
  // The table maps the eight places on view to A/D values. Value 5 appears in places 4 and 6, and
  // value 4 is not shown.
  static constexpr int kShown[8] = {0, 1, 2, 3, 5, 6, 5, 7};
  RQ_PHONE_DATA* d = data();
  for (int i = 0; i < 8; ++i) m_apnAd[i] = d ? &d->ad[kShown[i]] : nullptr;
}

BOOL C_RQPCIADCREAD::SETTESTON() {
  bind();
  if (!data()) return SETSTATUS(kGeneral);
  const BOOL ok = SETSTATUS(pci(rq_msg_dsp_frame_stop()));
  if (ok) m_bTest = 1;
  return ok;
}

// The value of item 306 is dropped here; callers look at the A/D values through the pointers into
// the phone data, which bind has just refreshed.
BOOL C_RQPCIADCREAD::GETDATAFROMPHONE() {
  bind();
  DWORD value = 0;
  if (!SETSTATUS(rq_pci_item_read(306, &value))) return FALSE;
  return SETSTATUS(rq_pci_item_read(261, &m_nBit));
}

// ---------------------------------------------------------------------------
// C_RQPCINOISESENS

C_RQPCINOISESENS::C_RQPCINOISESENS() {
  m_nTestName = 1;
  bind();
}
C_RQPCINOISESENS::~C_RQPCINOISESENS() = default;

void C_RQPCINOISESENS::bind() {
  RQ_PHONE_DATA* d = data();
  m_pfClippingDistance = d ? &d->clipping_distance : nullptr;
  m_pfSnr = d ? &d->snr : nullptr;
  m_pfSensitivity = d ? &d->sensitivity : nullptr;
  m_pfSiSq = d ? &d->si_sq : nullptr;
}

BOOL C_RQPCINOISESENS::SETTESTON() {
  bind();
  if (!data()) return SETSTATUS(kGeneral);
  // The object stays alive until the return and so spans the tune-on request. The data check above
  // must come first, because it is built from a reference to the data.
  rqcls::ContinuousChannel channel(*data());
  const BOOL ok = SETSTATUS(rq_pci_tune_on(536, RQ_START_DATA));
  if (ok) m_bTest = 1;
  return ok;
}

BOOL C_RQPCINOISESENS::SETTESTOFF() {
  if (!m_bTest) return ISSTATUSOK();
  // The flag is cleared before the request, so a second call does not send the cancel again even
  // if this one fails.
  m_bTest = 0;
  return SETSTATUS(rq_pci_tune_off(536, RQ_END_CANCEL));
}

BOOL C_RQPCINOISESENS::GETDATAFROMPHONE() {
  bind();
  float value = 0;
  // Burst 1 reads value 375 and any other setting 376. The local result is dropped, and the member
  // pointers lead to the values in the phone data.
  return SETSTATUS(rq_pci_tuning_value_get(m_nBurst == 1 ? 375 : 376, &value));
}

// ---------------------------------------------------------------------------
// C_RQPCIST

C_RQPCIST::C_RQPCIST() { CREATESTTABLE(); }
C_RQPCIST::~C_RQPCIST() { delete[] m_pTests; }

// Each object works on its own copy of the table. The count must match the size of kSelfTests,
// since the copy takes its length from there.
void C_RQPCIST::CREATESTTABLE() {
  delete[] m_pTests;
  m_nTests = 18;
  m_pTests = new RQ_SELF_TEST_ENTRY[m_nTests];
  std::memcpy(m_pTests, kSelfTests, sizeof kSelfTests);
}

BOOL C_RQPCIST::run(const BYTE* map) {
  BYTE status = 0;
  // The result tells whether the request went through; the status byte that comes with it is not
  // passed on.
  return SETSTATUS(pci(rq_msg_loc_self_test_run(kResultCount, map, &status)));
}

BOOL C_RQPCIST::RUN(WORD n) {
  // The table has m_nTests entries; a number beyond it names no test.
  if (n >= m_nTests || !(m_pTests[n].flags & kMayRunAlone)) return SETSTATUS(kInvalidParameter);
  std::memset(m_abRunMap, 0, sizeof m_abRunMap);
  const WORD number = m_pTests[n].number;
  // A test this phone cannot run counts as done: the phone is not asked and the stored result
  // stays as it was.
  if (skipped(number, true)) return SETSTATUS(kOk);
  set_bit(m_abRunMap, number);
  if (run(m_abRunMap)) return TRUE;
  // A failed request is kept as the test's result, so GETRESULTSTRING can show for instance "No
  // response". After a success the results still have to be fetched with GETDATAFROMPHONE.
  if (number < kResultCount) m_abResults[number] = BYTE(m_nStatus);
  return FALSE;
}

// One map carries the whole selection, so the phone gets a single request, and the results are
// read back only if it succeeds.
BOOL C_RQPCIST::RUNALL() {
  std::memset(m_abAllMap, 0, sizeof m_abAllMap);
  for (WORD i = 0; i < m_nTests; ++i) {
    const WORD number = m_pTests[i].number;
    if ((m_pTests[i].flags & kInRunAll) && !skipped(number, false)) set_bit(m_abAllMap, number);
  }
  if (!run(m_abAllMap)) return FALSE;
  return GETDATAFROMPHONE();
}

BOOL C_RQPCIST::GETDATAFROMPHONE() {
  return SETSTATUS(pci(rq_msg_loc_self_test_results(kResultCount, m_abResults)));
}

// The buffer must have room for 17 characters, terminating zero included. A number outside the
// table gives an empty text.
void C_RQPCIST::GETRESULTSTRING(LPSTR buffer, WORD n) {
  if (!buffer) return;
  buffer[0] = 0;
  if (n >= m_nTests) return;
  const WORD number = m_pTests[n].number;
  const WORD result = number < kResultCount ? m_abResults[number] : 0;
  const char* text;
  switch (result) {
    case 0: text = "Passed"; break;
    case kInvalidParameter: text = "Invalid param"; break;
    case kNoResponse: text = "No response"; break;
    case 254: text = "Not valid"; break;
    case 255: text = "Not executed"; break;
    case kNotSupported: text = "Not supported"; break;
    default: text = "Failed"; break;
  }
  fncore::copy_out(buffer, 17, text);
}

// ---------------------------------------------------------------------------
// C_RQPCIDISPLAY

C_RQPCIDISPLAY::C_RQPCIDISPLAY() { m_nTestName = 256; }
C_RQPCIDISPLAY::~C_RQPCIDISPLAY() = default;

BOOL C_RQPCIDISPLAY::SETTESTON() {
  const BOOL ok = SETSTATUS(rq_pci_display_test(256));
  if (ok) m_bTest = 1;
  return ok;
}

// Start and stop send the same request 256, so the test flag alone tells them apart; without it
// nothing is sent.
BOOL C_RQPCIDISPLAY::SETTESTOFF() {
  if (!m_bTest) return ISSTATUSOK();
  m_bTest = 0;
  return SETSTATUS(rq_pci_display_test(256));
}

BOOL C_RQPCIDISPLAY::SETDATATOPHONE() {
  // Only two patterns exist: 0 asks for item 261 and 1 for item 262.
  if (m_nPattern > 1) return SETSTATUS(kInvalidParameter);
  return SETSTATUS(rq_pci_display_test(m_nPattern == 0 ? 261 : 262));
}

// ---------------------------------------------------------------------------
// C_RQPCIRSSIREAD

C_RQPCIRSSIREAD::C_RQPCIRSSIREAD() { m_nTestName = 1; }
C_RQPCIRSSIREAD::~C_RQPCIRSSIREAD() = default;

BOOL C_RQPCIRSSIREAD::SETTESTON() {
  RQ_PHONE_DATA* d = data();
  if (!d) return SETSTATUS(kGeneral);
  const BOOL ok = SETSTATUS(rq_pci_continuous_mode_set(d->channel, d->monitoring_channel, d->data_type));
  if (ok) m_bTest = 1;
  return ok;
}

// Takes the mean of five readings, which count in tenths: a sum of -3000 gives -600 and then
// -60.0. If one reading fails, the earlier mean stays.
BOOL C_RQPCIRSSIREAD::GETDATAFROMPHONE() {
  long sum = 0;
  for (int i = 0; i < 5; ++i) {
    DWORD value = 0;
    if (!SETSTATUS(rq_pci_item_read(269, &value))) return FALSE;
    // The reading arrives unsigned, so it goes through a signed 32-bit type first; otherwise a
    // negative level would add a huge positive number.
    sum += static_cast<long>(static_cast<int32_t>(value));
  }
  m_fRssi = float(double(sum) / 5 * 0.1);
  return TRUE;
}

}  // inline namespace fncore_cb2
