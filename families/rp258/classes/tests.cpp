#include <rp258/tests.h>

#include "classes/common.h"
#include "items/items.h"
#include "msg/requests.h"
#include "tune/tune.h"

#include <fncore/state.h>

#include <plat/clock.h>

#include <cstring>

using namespace rp258;
using fncore::pci::kInvalidParameter;

namespace {

void bounded(LPSTR text, const char* s) { fncore::copy_out(text, 17, s); }  // at most 16 characters

// The call the simulation sets up: fixed values around the traffic channel.
W_CALL_PARAMETERS call_on(WORD traffic) {
  return {0, 1, 1, 4, 0, 0, 47, traffic, 0, 193, 0, 0, 0, 0, 0, 0, 224, 0, 0, 0, 0};
}

}  // namespace

inline namespace fncore_cb2 {

// --- call simulation ----------------------------------------------------------

C_WPCICALLSIM::C_WPCICALLSIM() {
  SETTESTNAME(1);
  for (WORD& c : m_nMonitoring) c = 1;
}

BOOL C_WPCICALLSIM::SETTESTON() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  m_nMonitoring[0] = p->monitoring_channel;
  if (!INITCALLSIM()) return FALSE;
  SETTESTFLAG(1);
  return TRUE;
}

BOOL C_WPCICALLSIM::INITCALLSIM() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  WORD r = w_msg_local_mode_enter();
  if (r == 0) plat::clk::wait_us(3000000);
  if (r == 0) r = w_msg_dsp_0c_set(1);
  if (r == 0) r = w_msg_dsp_38_set(1, 1);
  if (r == 0) r = SENDPARAMETERBLOCK();
  if (r == 0) r = w_msg_ramp_table_set(p->ramp);
  if (r == 0) r = w_msg_tx_power_level_set(1, 0, 1, 0, p->tx_power_level);
  if (r == 0) r = w_msg_channel_list_set(m_nMonitoring);
  if (r == 0) r = w_msg_call_parameters_set(call_on(p->traffic_channel));
  return SETSTATUS(r);
}

WORD C_WPCICALLSIM::SENDPARAMETERBLOCK() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p ? w_dsp_parameters_send(*p) : fncore::pci::kGeneral;
}

BOOL C_WPCICALLSIM::SETDATATOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  WORD r = w_msg_tx_power_level_set(1, 0, 1, 0, p->tx_power_level);
  if (r == 0) r = w_msg_call_parameters_set(call_on(p->traffic_channel));
  if (r == 0) r = w_msg_channel_list_set(m_nMonitoring);
  return SETSTATUS(r);
}

BOOL C_WPCICALLSIM::SETTESTOFF() {
  if (!ISTESTON()) return ISSTATUSOK();
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (SETSTATUS(w_local_mode_set(*p, 256))) ENDCALLSIM();
  SETTESTFLAG(0);
  return ISSTATUSOK();
}

BOOL C_WPCICALLSIM::ENDCALLSIM() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  WORD r = w_msg_dsp_0c_set(0);
  if (r == 0) r = w_msg_dsp_38_set(1, 0);
  if (r == 0) r = w_normal_mode_enter(*p);
  if (r == 0) r = w_msg_band_select(p->band);
  return SETSTATUS(r);
}

WORD C_WPCICALLSIM::GETMONITORINGCHANNEL(WORD n) {
  const U_PHONE_DATA* p = data_or_fail(*this);
  if (!p || n >= 6) return 0;
  return user_channel(*p, m_nMonitoring[n]);
}

BOOL C_WPCICALLSIM::SETMONITORINGCHANNEL(WORD n, WORD channel) {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (n >= 6) return SETSTATUS(kInvalidParameter);
  m_nMonitoring[n] = stored_channel(*p, channel);
  if (n == 0) p->monitoring_channel = m_nMonitoring[0];
  return TRUE;
}

// --- audio ------------------------------------------------------------------

C_WPCIAUDIO::C_WPCIAUDIO() { SETTESTNAME(1); }

BOOL C_WPCIAUDIO::SETDATATOPHONE() {
  WORD item = 260;
  if (m_nLoop == 0)
    item = 256;
  else if (m_nFirst && m_nSecond)
    item = 257;
  else if (m_nSecond)
    item = 258;
  else if (m_nFirst)
    item = 259;
  if (item == 256) {
    if (!SETSTATUS(w_audio_path_set(256))) return FALSE;
    return ENDLOOP();
  }
  return SETSTATUS(w_audio_loop_set(0, item));
}

BOOL C_WPCIAUDIO::GETDATAFROMPHONE() {
  WORD r = w_audio_loop_set(0, m_nInterface == 3 ? 264 : 265);
  static constexpr WORD kHz[3] = {300, 1000, 3000};
  for (int k = 0; k < 3 && r == 0; ++k) r = w_msg_audio_level_read(kHz[k], &m_nLevel[k]);
  m_bValid = r == 0;
  return SETSTATUS(r);
}

BOOL C_WPCIAUDIO::SETTESTON() {
  m_nFirst = m_nSecond = m_nLoop = 0;
  m_nInterface = 2;
  if (!SETBUZZEROFF() || !GETDATAFROMPHONE()) return FALSE;
  SETTESTFLAG(1);
  return TRUE;
}

BOOL C_WPCIAUDIO::SETTESTOFF() {
  if (!ISTESTON()) return ISSTATUSOK();
  m_nLoop = 0;
  if (SETBUZZEROFF()) SETDATATOPHONE();
  SETTESTFLAG(0);
  return ISSTATUSOK();
}

BOOL C_WPCIAUDIO::MEASURE(WORD* l1, WORD* l2, WORD* l3) {
  *l1 = m_nLevel[0];
  *l2 = m_nLevel[1];
  *l3 = m_nLevel[2];
  return m_bValid;
}

BOOL C_WPCIAUDIO::INRANGE() {
  const WORD* l = m_nLevel;
  if (m_nInterface == 3) return l[0] >= 47 && l[0] <= 95 && l[1] >= 48 && l[1] <= 96 && l[2] >= 48 && l[2] <= 96;
  return l[0] >= 60 && l[0] <= 120 && l[1] >= 84 && l[1] <= 170 && l[2] >= 84 && l[2] <= 170;
}

BOOL C_WPCIAUDIO::SETBUZZEROFF() { return SETSTATUS(w_msg_buzzer_set(0, 0)); }
BOOL C_WPCIAUDIO::SETBUZZERVOL(BYTE volume) { return SETSTATUS(w_msg_buzzer_set(1600, volume)); }
BOOL C_WPCIAUDIO::ENDLOOP() { return SETSTATUS(w_msg_audio_loop_end()); }

// --- A/D readings -----------------------------------------------------------

BOOL C_WPCIADCREAD::GETDATAFROMPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  static constexpr WORD kItems[] = {267, 266, 271, 268, 264, 263, 262};
  WORD value = 0;
  for (WORD item : kItems) {
    if (!SETSTATUS(w_value_read(*p, item, &value))) return FALSE;
    if (item == 262) m_n262 = value;
  }
  return TRUE;
}

WORD* C_WPCIADCREAD::ADWORD(WORD n) {
  static constexpr int kWords[6] = {kAdBattery, kAdCharger, kAd263, kAd268, kAd261, kAd264};
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && n < 6 ? &p->ad[kWords[n]] : nullptr;
}

// --- noise sensitivity --------------------------------------------------------

BOOL C_WPCINOISESENS::SETTESTON() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  // The measurement runs on the continuous-mode channel.
  if (SETSTATUS(on_continuous_channel(*p, [p] { return w_tuning_start(*p, 536, 3); }))) SETTESTFLAG(1);
  return ISSTATUSOK();
}

BOOL C_WPCINOISESENS::SETTESTOFF() {
  if (!ISTESTON()) return ISSTATUSOK();
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  SETSTATUS(w_tuning_end(*p, 536, 7));
  SETTESTFLAG(0);
  return ISSTATUSOK();
}

BOOL C_WPCINOISESENS::GETDATAFROMPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && SETSTATUS(w_reference_set(*p, m_nMode == 1 ? 375 : 376, 0));
}

float* C_WPCINOISESENS::NOISEVALUE(WORD n) {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && n >= 1 && n <= 5 ? &p->noise[n - 1] : nullptr;
}

// --- power-up self tests ------------------------------------------------------

C_WPCIPOWERUPST::C_WPCIPOWERUPST() { SETTESTNAME(1); }

BOOL C_WPCIPOWERUPST::SETTESTON() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  WORD r = w_test_select(*p, 259);
  if (r == 0) r = w_power_up_tests_read(*p);
  if (SETSTATUS(r)) SETTESTFLAG(1);
  return ISSTATUSOK();
}

BOOL C_WPCIPOWERUPST::SETTESTOFF() {
  SETTESTFLAG(0);
  return ISSTATUSOK();
}

WORD C_WPCIPOWERUPST::NUMBEROFTESTS() { return m_nTestCount; }

BOOL C_WPCIPOWERUPST::SELFTESTRESULTGET(WORD n, WORD* result) {
  const U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (n >= m_nTestCount) return SETSTATUS(kInvalidParameter);
  const WORD test = m_nTests[n];
  *result = p->self_test_results[test];
  if (test == 19)
    for (int k = 0; k <= 19; ++k)
      if (p->self_test_results[k] >= 1 && p->self_test_results[k] <= 253) *result = 254;
  return SETSTATUS(0);
}

BOOL C_WPCIPOWERUPST::GETSTRESULTSTRING(WORD result, LPSTR text) {
  bounded(text, result == 0 ? "Passed" : result == 254 || result == 255 ? "Not executed" : "Failed");
  return TRUE;
}

BOOL C_WPCIPOWERUPST::GETDSPRESULTSTRING(LPSTR text) {
  const U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) {
    bounded(text, "");
    return FALSE;
  }
  const WORD r = p->dsp_test_result;
  const char* s = "Unknown Result";
  if (r == 254) {
    s = "No Response";
  } else if (r < 254) {
    switch (r & 0xFF) {
      case 0: s = "Passed"; break;
      case 26:
      case 27: s = "Download Error"; break;
      case 28: s = "RAM Bus Fault"; break;
      case 29: s = "Asic Bus Faul"; break;
      case 30: s = "RFI Bus Fault"; break;
      default: break;
    }
  }
  bounded(text, s);
  return TRUE;
}

BOOL C_WPCIPOWERUPST::STFAILED(WORD test) {
  const U_PHONE_DATA* p = data_or_fail(*this);
  if (!p || test >= 24) return FALSE;
  const BYTE r = p->self_test_results[test];
  return r != 0 && r != 254 && r != 255;
}

BOOL C_WPCIPOWERUPST::ISBUSERROR() {
  for (WORD k = 0; k < m_nBusTestCount; ++k)
    if (STFAILED(m_nBusTests[k])) return TRUE;
  return FALSE;
}

BOOL C_WPCIPOWERUPST::GETBUSERRORSFROMPHONE() {
  m_nBusEntries = 0;
  m_bBusFound = FALSE;
  m_nBusTest = 0;
  if (!ISBUSERROR()) return SETSTATUS(fncore::pci::kGeneral);
  SETSTATUS(0);
  for (WORD i = 0; i < m_nBusTestCount; ++i) {
    const WORD test = m_nBusTests[i];
    SELFTESTCLEAR(m_bits);
    m_bits[test / 8] = static_cast<BYTE>(1u << (test % 8));
    WORD answer = 0;
    if (!SETSTATUS(w_msg_self_test_run(24, m_bits, &answer, 5)) || answer == 1) continue;
    WORD code = 0, count = 0;
    if (!SETSTATUS(w_msg_self_test_details_read(1, &code, &count, m_busDetail, sizeof m_busDetail))) continue;
    if (code) {
      m_bBusFound = TRUE;
      // The failed bus test by its place in the table (0 the RAM bus test).
      m_nBusTest = i;
      m_nBusEntries = count;
      break;
    }
  }
  return ISSTATUSOK();
}

BOOL C_WPCIPOWERUPST::GETBUSERROR(WORD n, WORD* test, WORD* address, WORD* written, WORD* read) {
  if (!m_bBusFound || n >= m_nBusEntries || 6 * n + 4 >= 95) return FALSE;
  auto word = [this](int at) { return static_cast<WORD>(m_busDetail[at] << 8 | m_busDetail[at + 1]); };
  *address = word(6 * n);
  *written = word(6 * n + 2);
  *read = word(6 * n + 4);
  *test = m_nBusTest;
  return TRUE;
}

BOOL C_WPCIPOWERUPST::SELFTESTSET(WORD test, BYTE* bits) {
  for (WORD k = 0; k < m_nTestCount; ++k)
    if (m_nTests[k] == test) {
      bits[test / 8] |= static_cast<BYTE>(1u << (test % 8));
      return TRUE;
    }
  return SETSTATUS(kInvalidParameter);
}

void C_WPCIPOWERUPST::SELFTESTCLEAR(BYTE* bits) { std::memset(bits, 0, 3); }

// --- MCU self tests -----------------------------------------------------------

C_WPCIST::C_WPCIST() {
  static constexpr WORD kTests[16] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 11, 16, 14, 15};
  std::memcpy(m_nTests, kTests, sizeof kTests);
  m_nTestCount = 16;
  for (int k = 0; k < 16; ++k) m_flags[k] = k < 8 ? 3 : 2;
}

BOOL C_WPCIST::RUN(WORD n) {
  SETSTATUS(0);
  m_nLastResult = 255;
  if (n >= m_nTestCount) {
    m_nLastResult = kInvalidParameter;
    return SETSTATUS(kInvalidParameter);
  }
  if (m_nTests[n] == fncore::pci::kNotSupported) {
    m_nLastResult = fncore::pci::kNotSupported;
    return TRUE;
  }
  if (!(m_flags[n] & 2)) return SETSTATUS(kInvalidParameter);
  SELFTESTCLEAR(m_bits);
  m_bits[m_nTests[n] / 8] = static_cast<BYTE>(1u << (m_nTests[n] % 8));
  WORD answer = 0, result = 0;
  if (SETSTATUS(w_msg_self_test_run(24, m_bits, &answer, 15)) && GETDATAFROMPHONE() && SELFTESTRESULTGET(n, &result))
    m_nLastResult = result;
  else
    m_nLastResult = GETSTATUS();
  return ISSTATUSOK();
}

BOOL C_WPCIST::GETDATAFROMPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && SETSTATUS(w_msg_self_test_results_read(nullptr, p->self_test_results, sizeof p->self_test_results));
}

BOOL C_WPCIST::SETTESTOFF() {
  // Only a test that was switched on restarts the phone.
  if (!ISTESTON()) return ISSTATUSOK();
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  WORD r = w_msg_phone_restart();
  plat::clk::wait_us(1000000);
  if (r == 0) r = w_msg_band_select(p->band);
  if (r == 0) r = w_local_mode_set(*p, 259);
  SETSTATUS(r);
  SETTESTFLAG(0);
  return ISSTATUSOK();
}

void C_WPCIST::GETSTSTATUSSTRING(WORD code, LPSTR text) {
  static constexpr struct {
    WORD code;
    const char* text;
  } kTexts[] = {{0, "Passed"},   {52, "Invalid param"}, {102, "No response"}, {255, "Not executed"},
                {256, "Not running"}, {257, "Running"},   {258, "Aborted"},   {259, "Executed"},
                {456, "Not valid"},   {0x4000, "Not supported"}};
  const char* s = "Unknown";
  for (const auto& t : kTexts)
    if (t.code == code) s = t.text;
  bounded(text, s);
}

BOOL C_WPCIST::GETRESULTSTRING(LPSTR text) {
  GETSTSTATUSSTRING(m_nLastResult, text);
  return TRUE;
}

BOOL C_WPCIST::GETRESULTSTRING(LPSTR text, WORD n) {
  WORD result = 0;
  if (n >= m_nTestCount) {
    SETSTATUS(kInvalidParameter);
    GETSTSTATUSSTRING(kInvalidParameter, text);
    return FALSE;
  }
  if (!SELFTESTRESULTGET(n, &result)) result = GETSTATUS();
  GETSTSTATUSSTRING(result, text);
  return TRUE;
}

// --- display ------------------------------------------------------------------

C_WPCIDISPLAY::C_WPCIDISPLAY() { SETTESTNAME(1); }

BOOL C_WPCIDISPLAY::SETTESTON() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (p && SETSTATUS(w_display_step(*p, 259))) SETTESTFLAG(1);
  return p && ISSTATUSOK();
}

BOOL C_WPCIDISPLAY::SETTESTOFF() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p || !ISTESTON()) return p != nullptr;
  SETSTATUS(w_display_step(*p, 259));
  SETTESTFLAG(0);
  return ISSTATUSOK();
}

BOOL C_WPCIDISPLAY::SETDATATOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (m_nPattern > 1) return SETSTATUS(kInvalidParameter);
  const WORD first = m_nPattern == 0 ? 260 : 259, second = m_nPattern == 0 ? 256 : 257;
  if (!SETSTATUS(w_display_step(*p, first))) return FALSE;
  return SETSTATUS(w_display_step(*p, second));
}

}  // inline namespace fncore_cb2
