/*
 * Runs the service tests of the phone and reads what they measure: A/D values, audio loops,
 * infrared, receiver, display, keys, self tests and identity texts. Most classes follow one
 * pattern: a request goes out, its result is stored as the object's status, and that status
 * decides whether the next step runs. Where a test is switched on and off, a flag remembers that
 * it runs, so that switching off is sent when there is something to end. Some members point
 * straight into the shared phone_data.
 */
#include <kp31x/tests.h>

#include "classes/band_bus.h"
#include "core/state.h"
#include "msg/msg.h"
#include "pcit/pcit.h"
#include "proc/pci_identity.h"
#include "proc/pci_proc.h"
#include "proc/pci_self_test.h"

#include <cstdio>
#include <cstring>
#include <new>

using kp31x::core::phone_data_ready;
using kp31x::core::state;

inline namespace kp31x_cb1 {

// ---------------------------------------------------------------------------
// About

C_31XPCIABOUT::C_31XPCIABOUT() {
  // The read may fill 19 characters, which leaves the last byte as the closing zero.
  char text[20] = {};
  SETSTATUS(pci_info_read(2106, text, 19));
  // Characters 0 to 6 are the version and 8 to 15 the date; position 7 between them is skipped.
  std::memcpy(m_szVersion, text, 7);
  std::memcpy(m_szDate, text + 8, 8);
  std::snprintf(m_szKtxVersion, sizeof m_szKtxVersion, "%s", KTX_VERSION_GET());
}
C_31XPCIABOUT::~C_31XPCIABOUT() = default;

// ---------------------------------------------------------------------------
// A/D readings

C_31XPCIADCREAD::C_31XPCIADCREAD() { SETTESTNAME(1); }
C_31XPCIADCREAD::~C_31XPCIADCREAD() = default;

// Common reader of the A/D getters. On failure the member is set to 0, or keeps its last value
// when zero_on_failure is false. The returned number cannot show a failure, so callers must look
// at the status.
long C_31XPCIADCREAD::read(WORD id, std::int32_t& member, bool zero_on_failure) {
  if (!phone_data_ready(*this)) {
    if (zero_on_failure) member = 0;
    return member;
  }
  DWORD value = 0;
  // The raw 32 bits are taken as signed: 0xFFFFFFFF becomes -1.
  if (SETSTATUS(pci_value_read(id, &value)))
    member = static_cast<std::int32_t>(value);
  else if (zero_on_failure)
    member = 0;
  return member;
}

BOOL C_31XPCIADCREAD::GETDATAFROMPHONE() {
  // Value 2310 is read first as a probe into a local, so m_nBatVRef stays untouched. If it fails,
  // the five readings below are not tried.
  std::int32_t first = 0;
  read(2310, first);
  if (!ISSTATUSOK()) {
    m_nBatVoltage = 0;
    return FALSE;
  }
  read(2309, m_nBatVoltage, false);
  read(2307, m_nScaledChargeVoltage);
  read(2362, m_nScaledChargeCurrent);
  read(2313, m_nScaledBsi);
  read(2311, m_nScaledBatTemp);
  return ISSTATUSOK();
}

BOOL C_31XPCIADCREAD::SETTESTON() { return SETSTATUS(ktx_status_to_pci(msg_loc_frame_stop())); }
long C_31XPCIADCREAD::GETBATVREF() { return read(2310, m_nBatVRef); }
long C_31XPCIADCREAD::GETCHAVREF() { return read(2308, m_nChaVRef); }
long C_31XPCIADCREAD::GETBATSIZE() { return read(2314, m_nBatSize); }
long C_31XPCIADCREAD::GETBATTEMP() { return read(2312, m_nBatTemp); }
long C_31XPCIADCREAD::GETACESSORYDETECT() { return read(2359, m_nAccessory); }
long C_31XPCIADCREAD::GETCHAIREF() { return read(2363, m_nChaIRef); }
long C_31XPCIADCREAD::GETRSSI() { return read(2370, m_nRssi); }
long C_31XPCIADCREAD::GETHOOK() { return read(2303, m_nHook, false); }
// Taken from the values already held in phone_data; no value is requested here.
WORD C_31XPCIADCREAD::GETVCXOTEMP() { return phone_data_ready(*this) ? phone_data->ad_values[6] : 0; }
long C_31XPCIADCREAD::GETSCALEDCHARGEVOLTAGE() const { return m_nScaledChargeVoltage; }
long C_31XPCIADCREAD::GETSCALEDCHARGECURRENT() const { return m_nScaledChargeCurrent; }
long C_31XPCIADCREAD::GETSCALEDBSI() const { return m_nScaledBsi; }
// The stored value is in hundredths of a kelvin. The division is between integers and the cast
// cuts the fraction: 29815 gives 298, then 24.85, then 24.
long C_31XPCIADCREAD::GETSCALEDBTEMP() const { return static_cast<long>(m_nScaledBatTemp / 100 - 273.15); }

// ---------------------------------------------------------------------------
// Audio

C_31XPCIAUDIOEXTERNAL::C_31XPCIAUDIOEXTERNAL() = default;
C_31XPCIAUDIOEXTERNAL::~C_31XPCIAUDIOEXTERNAL() = default;

BOOL C_31XPCIAUDIOEXTERNAL::SETDATATOPHONE() {
  static constexpr WORD kParameters[] = {300, 1000, 3000};
  WORD rc = 0;
  // Stops at the first failure, so later results keep their old values.
  for (int i = 0; i < 3 && rc == 0; ++i) rc = msg_loc_ext_audio_loop(kParameters[i], &m_nResult[i]);
  return SETSTATUS(ktx_status_to_pci(rc));
}

C_31XPCIAUDIO::C_31XPCIAUDIO() { SETTESTNAME(1); }
C_31XPCIAUDIO::~C_31XPCIAUDIO() = default;

BOOL C_31XPCIAUDIO::SETDATATOPHONE() {
  if (!phone_data_ready(*this)) return FALSE;
  // A failed write does not stop the next one, the switching off included.
  if (m_bWriteFailed) SETSTATUS(0);
  // The tone command goes out even when the buzzer is off, and uses the level before it may be
  // cleared below.
  if (ISSTATUSOK()) SETSTATUS(pci_tone_set(PCI_TONE, m_bBuzzer ? PCI_ON : PCI_OFF, m_nLevel));
  // Sides 0 to 2 become 1000 to 1002. Other sides become 0, which selects loop 0 unless the
  // opposite side is 2.
  auto id = [](WORD side) -> WORD { return side <= 2 ? WORD(1000 + side) : 0; };
  const WORD in = id(m_nInput), out = id(m_nOutput);
  // 1100 stands for no loop: it is sent when looping is off.
  WORD loop = 1100;
  if (m_bLoopOn) {
    // Side 2 at either end decides alone, so it is tested first. Input 0 with output 1 gives 1102.
    if (in == 1002 || out == 1002) loop = 1107;
    else if (in == 1001 && out == 1001) loop = 1101;
    else if (in == 1000 && out == 1001) loop = 1102;
    else if (in == 1001 && out == 1000) loop = 1103;
    else if (in == 1000 && out == 1000) loop = 1104;
    else loop = 0;
  }
  if (loop != 1100) m_nLevel = 0;
  // While the buzzer is on, no loop command is sent.
  if (ISSTATUSOK() && !m_bBuzzer) {
    // A loop is set from the no-loop state, so changing from 1101 to 1102 passes through 1100.
    if (loop != 1100) SETSTATUS(pci_audio_loop_set(1100));
    if (ISSTATUSOK()) SETSTATUS(pci_audio_loop_set(loop));
  }
  // Marks the error as one of this method's own, which the next call clears. An error left by
  // another method still blocks both writes.
  m_bWriteFailed = !ISSTATUSOK();
  SETTESTFLAG(ISSTATUSOK());
  return ISSTATUSOK();
}

BOOL C_31XPCIAUDIO::SETTESTON() {
  // Starts with no loop, but keeps the buzzer setting, which goes out with the same call.
  m_nInput = m_nOutput = m_bLoopOn = 0;
  SETTESTFLAG(SETDATATOPHONE());
  return ISSTATUSOK();
}

BOOL C_31XPCIAUDIO::SETTESTOFF() {
  if (ISTESTON()) {
    // The buzzer is cleared too, because SETTESTON sends the complete state. It also raises the
    // test flag again on success, hence the reset after it.
    m_nInput = m_nOutput = m_bLoopOn = m_bBuzzer = 0;
    SETTESTON();
    SETTESTFLAG(0);
  }
  return TRUE;
}

// Levels end at 127: 200 is stored as 127.
void C_31XPCIAUDIO::SETLEVEL(WORD level) { m_nLevel = level >= 128 ? 127 : level; }
BOOL C_31XPCIAUDIO::ISBUZZER() const { return m_bBuzzer; }

// ---------------------------------------------------------------------------
// Infrared

C_31XPCIIRTEST::C_31XPCIIRTEST() = default;
C_31XPCIIRTEST::~C_31XPCIIRTEST() = default;

// Status 1000 is this class's own, set when the connection is of the wrong kind, and has its own
// index.
WORD C_31XPCIIRTEST::GETSTATUSINDEX() { return GETSTATUS() == 1000 ? 11301 : C_COREPCIBASE::GETSTATUSINDEX(); }

BOOL C_31XPCIIRTEST::SETTESTON() {
  C_31XPCIBUS bus;
  if (bus.GETCURRENTCONNECTION() != KTX_BUS_TRAVIX) return SETSTATUS(1000);
  if (ISTESTON()) SETTESTOFF();
  // Puts 19 in the low byte and keeps the high byte: 0x1234 becomes 0x1213.
  m_nIrResult = (m_nIrResult & 0xFF00) | 19;
  // The name must be set before the other methods run, as they address the procedure by it.
  SETTESTNAME(PCI_BUS_IR);
  return SETSTATUS(pci_proc_start(PCI_BUS_IR, PCI_READ_PHONE));
}

BOOL C_31XPCIIRTEST::SETTESTOFF() { return SETSTATUS(pci_proc_end(GETTESTNAME(), PCI_EXIT)); }

BOOL C_31XPCIIRTEST::GETDATAFROMPHONE() {
  WORD status = 0;
  // The procedure's own status is dropped; the object's status tells whether the query worked.
  return SETSTATUS(pci_proc_status_get(GETTESTNAME(), &status, &m_nIrResult));
}

// ---------------------------------------------------------------------------
// Noise sensitivity

C_31XPCINOISESENS::C_31XPCINOISESENS() {
  SETTESTNAME(1);
  if (phone_data) {
    // These point into the shared data rather than to copies, so they are usable as long as that
    // data exists. Without a phone they are not set here.
    m_pSignal = &phone_data->rx_sens.signal;
    m_pSnr = &phone_data->rx_sens.snr;
    m_pSensitivity = &phone_data->rx_sens.sensitivity;
    m_pIqBalance = &phone_data->rx_sens.iq_balance;
  }
}
C_31XPCINOISESENS::~C_31XPCINOISESENS() = default;

BOOL C_31XPCINOISESENS::SETTESTON() {
  if (!phone_data_ready(*this)) return FALSE;
  // The start call takes its channel from phone_data, so a continuous channel of 0 or more is lent
  // to it and the old one put back afterwards, whether or not the start worked.
  const WORD channel = phone_data->channel;
  if (state().continuous_channel >= 0) phone_data->channel = WORD(state().continuous_channel);
  SETSTATUS(pcit_rxsens_tuning_start(PCI_DEFAULT));
  SETTESTFLAG(ISSTATUSOK());
  if (phone_data) phone_data->channel = channel;
  return ISSTATUSOK();
}

BOOL C_31XPCINOISESENS::SETTESTOFF() {
  if (ISTESTON()) {
    SETSTATUS(pcit_rxsens_tuning_end(PCI_EXIT));
    SETTESTFLAG(0);
  }
  return ISSTATUSOK();
}

BOOL C_31XPCINOISESENS::GETDATAFROMPHONE() {
  if (!phone_data_ready(*this)) return FALSE;
  // Selector 1 asks for 4201, any other value for 4202. Nothing is stored in this object; the
  // pointers set in the constructor remain the view of the data.
  return SETSTATUS(pcit_rxsens_value_set(m_nSelector == 1 ? 4201 : 4202, 0.0));
}

// ---------------------------------------------------------------------------
// RSSI

C_31XPCIRSSIREAD::C_31XPCIRSSIREAD() = default;
C_31XPCIRSSIREAD::~C_31XPCIRSSIREAD() = default;

BOOL C_31XPCIRSSIREAD::GETDATAFROMPHONE() {
  if (!phone_data_ready(*this)) return FALSE;
  DWORD sum = 0;
  for (int i = 0; i < 5; ++i) {
    DWORD value = 0;
    if (!SETSTATUS(pci_value_read(2300, &value))) break;
    sum += value;
  }
  // Five readings in tenths are averaged. The first division is whole: a sum of 2253 gives 450,
  // then 45.0.
  m_fRssi = float(double(sum / 5) / 10.0);
  return ISSTATUSOK();
}

BOOL C_31XPCIRSSIREAD::SETTESTON() {
  if (!phone_data_ready(*this)) return FALSE;
  return SETSTATUS(pci_channel_set(phone_data->channel, phone_data->monitoring_channel, phone_data->operation_mode));
}

// ---------------------------------------------------------------------------
// Display and keyboard

C_31XPCIUI::C_31XPCIUI() { SETTESTNAME(PCI_UI_KEYS); }
C_31XPCIUI::~C_31XPCIUI() = default;

BOOL C_31XPCIUI::SETTESTON() {
  SETSTATUS(pci_proc_start(PCI_UI_KEYS, 0));
  SETTESTFLAG(ISSTATUSOK());
  return ISSTATUSOK();
}

BOOL C_31XPCIUI::SETTESTOFF() {
  if (ISTESTON()) {
    SETSTATUS(pci_proc_end(PCI_UI_KEYS, 0));
    SETTESTFLAG(0);
  }
  return ISSTATUSOK();
}

BOOL C_31XPCIUI::SETDATATOPHONE() {
  if (m_nPattern > 1) return SETSTATUS(PCI_INVALID_PARAMETER);
  return SETSTATUS(pci_disp_pattern_set(m_nPattern == 0 ? PCI_DISP_PATTERN_1 : PCI_DISP_PATTERN_2));
}

// Sends nothing and reports the status left by the previous call.
BOOL C_31XPCIUI::GETDATAFROMPHONE() { return ISSTATUSOK(); }

BOOL C_31XPCIUI::ISKEYPRESSED(BYTE key) {
  if (key > 31) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  // Key 10 is bit 2 of byte 2. The bytes run backwards, so keys 0 to 7 lie in byte 3 and 24 to 31
  // in byte 0. A key counts as pressed if either of the two rows has its bit.
  const BYTE mask = BYTE(1u << (key % 8));
  const int byte = 3 - key / 8;
  return (m_aKeys[0][byte] & mask) || (m_aKeys[1][byte] & mask);
}

// ---------------------------------------------------------------------------
// Self tests

namespace {
// Columns are id, test number and flags, where bit 2 allows a single run and bit 4 puts the test
// into run-all.
constexpr WORD kSelfTests[19][3] = {
    {0xF052, 1, 7},  {0xF034, 2, 7},  {0xF035, 3, 6},  {0xF036, 4, 7},  {0xF037, 5, 7},
    {0xF05A, 6, 7},  {0xF05B, 7, 7},  {0xF05C, 8, 7},  {0xF040, 9, 6},  {0xF042, 10, 2},
    {0xF05D, 11, 3}, {0xF05E, 12, 3}, {0xF063, 13, 7}, {0xF053, 14, 3}, {0xF059, 15, 3},
    {0xF061, 16, 3}, {0xF062, 17, 3}, {0xF064, 18, 3}, {0xF065, 19, 3}};
constexpr int kResults = 40;
constexpr BYTE kNotExecuted = 255;  // a result not read from the phone
// Five bytes hold 40 bits, one for each result place.
constexpr int kMapBytes = 5;
}  // namespace

C_31XPCIST::C_31XPCIST() { CREATESTTABLE(); }

C_31XPCIST::~C_31XPCIST() {
  delete[] m_pTable;
  delete[] m_pResults;
  delete[] m_pRunMap;
}

BOOL C_31XPCIST::CREATESTTABLE() {
  m_nCount = 19;
  m_pTable = new (std::nothrow) WORD[19][3];
  // The count is already 19 here, so the index checks must test the table as well.
  if (!m_pTable) return FALSE;
  std::memcpy(m_pTable, kSelfTests, sizeof kSelfTests);
  m_pResults = new (std::nothrow) BYTE[kResults];
  // Zero would read as "Passed" for a test that has not been run.
  if (m_pResults) std::memset(m_pResults, kNotExecuted, kResults);
  m_pRunMap = new (std::nothrow) BYTE[kMapBytes]();
  return m_pResults && m_pRunMap;
}

BOOL C_31XPCIST::ISRUNST(WORD index) {
  if (!m_pTable || index >= m_nCount) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  return (m_pTable[index][2] & 2) != 0;
}

BOOL C_31XPCIST::ISRUNALLST(WORD index) {
  if (!m_pTable || index >= m_nCount) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  return (m_pTable[index][2] & 4) != 0;
}

BOOL C_31XPCIST::RUN(WORD index) {
  if (!phone_data_ready(*this)) return FALSE;
  // ISRUNST also returns FALSE, without a status, for a valid test that may not run alone; the
  // status is set here for that case.
  if (!m_pResults || !m_pRunMap || !ISRUNST(index)) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  const WORD n = m_pTable[index][1];
  std::memset(m_pRunMap, 0, kMapBytes);
  // Test 19 is bit 3 of byte 2, value 0x08.
  m_pRunMap[n / 8] |= BYTE(1u << (n % 8));
  BYTE answer = 0;
  const WORD rc = ktx_status_to_pci(msg_loc_self_test_run(m_pRunMap, &answer));
  // If the request fails, its status takes the place of the answer, so the failure shows up as
  // this test's result and the object's status is still 0.
  m_pResults[n] = rc ? BYTE(rc) : answer;
  return SETSTATUS(0);
}

BOOL C_31XPCIST::RUNALL() {
  if (!phone_data_ready(*this)) return FALSE;
  // The results are allocated after the table, so having them means that the table exists too.
  if (!m_pResults || !m_pRunMap) return SETSTATUS(PCI_GENERAL_ERROR);
  std::memset(m_pRunMap, 0, kMapBytes);
  for (WORD i = 0; i < m_nCount; ++i)
    if (m_pTable[i][2] & 4) m_pRunMap[m_pTable[i][1] / 8] |= BYTE(1u << (m_pTable[i][1] % 8));
  BYTE answer = 0;
  // The single answer byte is not used; results are fetched per test once the run request has
  // succeeded.
  if (msg_loc_self_test_run(m_pRunMap, &answer) == KTX_OK) GETDATAFROMPHONE();
  return SETSTATUS(0);
}

BOOL C_31XPCIST::GETDATAFROMPHONE() {
  if (!phone_data_ready(*this)) return FALSE;
  if (!m_pResults) return SETSTATUS(PCI_GENERAL_ERROR);
  // A library-wide setting that is not put back, so later self-test requests see 40 as well.
  pci_self_test_bytemap_size = kResults;
  BYTE results[kResults] = {};
  // A failed read keeps the results read before and is the status.
  const WORD rc = ktx_status_to_pci(msg_loc_self_test_result_get(results));
  if (rc == 0) std::memcpy(m_pResults, results, kResults);
  return SETSTATUS(rc);
}

LPCSTR C_31XPCIST::GETSTSTATUSSTRING(WORD result, WORD number) {
  switch (result) {
    case 0: return "Passed";
    case 129: return "No response";
    case 254: return "Not valid";
    case 255: return "Not executed";
    default: break;
  }
  // The test's own number as an answer means failure: 5 from test 5. Another number is shown in
  // hex, 26 as "Result: 1a", in a member that the next such call overwrites.
  if (result == number) return "Failed";
  std::snprintf(m_szText, sizeof m_szText, "Result: %x", result);
  return m_szText;
}

BOOL C_31XPCIST::GETRESULTSTRING(LPSTR buffer, WORD index) {
  buffer[0] = 0;
  if (!m_pTable || !m_pResults || index >= m_nCount) return TRUE;
  const WORD n = m_pTable[index][1];
  // The caller's buffer needs 26 bytes: 25 characters and the zero.
  std::snprintf(buffer, 26, "%s", GETSTSTATUSSTRING(m_pResults[n], n));
  return TRUE;
}

BOOL C_31XPCIST::GETADDITIONALINFOFROMPHONE(BYTE number) {
  BYTE r1 = 0, r2 = 0;
  return SETSTATUS(ktx_status_to_pci(
      msg_loc_self_test_info(number, &r1, &r2, reinterpret_cast<BYTE*>(m_szInfo), sizeof m_szInfo)));
}

BOOL C_31XPCIST::ISRESULTPASSED(WORD number) {
  if (!m_pResults || number >= kResults) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  return m_pResults[number] == 0;
}

BOOL C_31XPCIST::ISINITSELFTESTFAILED() {
  if (!phone_data_ready(*this)) return FALSE;
  // Any value but 1 counts as failed; with no phone the answer is FALSE.
  return phone_data->init_self_test != 1;
}

C_31XPCISTUPSTS::C_31XPCISTUPSTS() = default;
C_31XPCISTUPSTS::~C_31XPCISTUPSTS() = default;

BOOL C_31XPCISTUPSTS::GETDATAFROMPHONE() {
  if (!phone_data_ready(*this)) return FALSE;
  WORD active = 0;
  if (SETSTATUS(pci_startup_self_test_get()) &&
      SETSTATUS(pci_self_test_activation_get(PCI_STARTUP_SELF_TEST_SELECTION, 0xF065, &active)))
    m_bPpmValidity = active == 1;
  if (ISSTATUSOK() && SETSTATUS(pci_self_test_activation_get(PCI_STARTUP_SELF_TEST_SELECTION, 0xF05C, &active)))
    m_bAdConverter = active == 1;
  // A failed read must not look like a failed write, or SETDATATOPHONE would clear its status and
  // go on.
  m_bWriteFailed = false;
  return ISSTATUSOK();
}

// Nothing is written after a failed read, which would put selections the
// phone never gave; a failed write is retried.
BOOL C_31XPCISTUPSTS::SETDATATOPHONE() {
  if (!phone_data_ready(*this)) return FALSE;
  if (m_bWriteFailed) SETSTATUS(0);
  if (ISSTATUSOK()) SETSTATUS(pci_self_test_set(PCI_STARTUP_SELF_TEST_SELECTION, 0xF065, m_bPpmValidity));
  if (ISSTATUSOK()) SETSTATUS(pci_self_test_set(PCI_STARTUP_SELF_TEST_SELECTION, 0xF05C, m_bAdConverter));
  if (ISSTATUSOK()) SETSTATUS(pci_startup_self_test_set());
  m_bWriteFailed = !ISSTATUSOK();
  return ISSTATUSOK();
}

// ---------------------------------------------------------------------------
// Identity view

C_31XPCIVIEWPHONEID::C_31XPCIVIEWPHONEID() = default;

BOOL C_31XPCIVIEWPHONEID::GETDATAFROMPHONE() {
  if (!phone_data_ready(*this)) {
    // Gives each field the reason why it was not read.
    for (WORD& s : m_nStatus) s = GETSTATUS();
    return FALSE;
  }
  enum Kind { Info, Serial, Prod, Warranty };
  static constexpr struct {
    Kind kind;
    WORD id;
    bool one_line;
  } kFields[20] = {{Info, 2100, true},      {Info, 2103, false},     {Info, 2201, true},
                   {Info, 2202, false},     {Info, 2101, false},     {Info, 2102, true},
                   {Info, 2108, false},     {Info, 2109, false},     {Info, 2110, false},
                   {Info, 2111, false},     {Serial, 0, false},      {Prod, 4903, false},
                   {Warranty, 2700, false}, {Prod, 4902, false},     {Warranty, 2701, false},
                   {Warranty, 2703, false}, {Prod, 4901, false},     {Prod, 4900, false},
                   {Info, 2107, false},     {Prod, 4904, false}};
  // The fields are independent: one failure does not stop the rest, and each status is kept by
  // index. TRUE means that the pass was made, so callers must check m_nStatus for the single
  // fields.
  for (int i = 0; i < 20; ++i) {
    char* text = m_szText[i];
    WORD rc;
    switch (kFields[i].kind) {
      case Info: rc = pci_info_read(kFields[i].id, text, 200); break;
      case Serial: rc = pci_serial_number_read(text, 200); break;
      case Prod: rc = kp310_pci_prod_info_read(kFields[i].id, text, 200); break;
      default: rc = pci_warr_info_read(kFields[i].id, text, 200); break;
    }
    // Ends the text even if the read used all 200 characters.
    text[200] = 0;
    m_nStatus[i] = rc;
    SETSTATUS(rc);
    if (rc == 0 && kFields[i].one_line)
      for (int k = 0; k < 200 && text[k]; ++k)
        if (text[k] == '\n') text[k] = ' ';
  }
  return TRUE;
}

}  // inline namespace kp31x_cb1
