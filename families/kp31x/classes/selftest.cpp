/*
 * Runs the phone's self tests, keeps their results and turns them into text; a second class reads
 * and writes two start-up selections. Callers name a test by its table index, while the results
 * and the run bitmap go by test number, and the table links the two. RUN stores one result itself,
 * whereas RUNALL starts a whole group and then fetches the results through GETDATAFROMPHONE. Each
 * request to the phone is preceded by a check that one is present.
 */
#include "classes/selftest.h"

#include "classes/guard.h"
#include "msg/msg.h"
#include "proc/pci_self_test.h"

#include <plat/text.h>

#include <cstring>
#include <new>

using kp31x::classes::no_phone;

namespace {

// Flags 6 and 7 hold both bits 2 and 4, so those tests run alone and in run-all; flags 2 and 3
// allow the single run alone.
constexpr C_31XPCIST::Entry kTable[C_31XPCIST::kTests] = {
    {0xF052, 1, 7},  {0xF034, 2, 7},  {0xF035, 3, 6},  {0xF036, 4, 7},  {0xF037, 5, 7},
    {0xF05A, 6, 7},  {0xF05B, 7, 7},  {0xF05C, 8, 7},  {0xF040, 9, 6},  {0xF042, 10, 2},
    {0xF05D, 11, 3}, {0xF05E, 12, 3}, {0xF063, 13, 7}, {0xF053, 14, 3}, {0xF059, 15, 3},
    {0xF061, 16, 3}, {0xF062, 17, 3}, {0xF064, 18, 3}, {0xF065, 19, 3},
};

constexpr WORD kStartupSelection = 3001;
constexpr WORD kPpmValidityTest = 0xF065;
constexpr WORD kAdConverterTest = 0xF05C;

}  // namespace

inline namespace kp31x_cb1 {

// In a constructor the virtual call reaches this class's CREATESTTABLE, not that of a derived
// class.
C_31XPCIST::C_31XPCIST() : m_abAdditionalInfo{}, m_szText{} { CREATESTTABLE(); }

C_31XPCIST::~C_31XPCIST() {
  delete[] m_pTable;
  delete[] m_pbResults;
  delete[] m_pbRunMap;
}

BOOL C_31XPCIST::CREATESTTABLE() {
  m_nTestCount = kTests;
  m_pTable = new (std::nothrow) Entry[kTests];
  if (m_pTable) std::memcpy(m_pTable, kTable, sizeof kTable);
  m_pbResults = new (std::nothrow) BYTE[kResults]();
  m_pbRunMap = new (std::nothrow) BYTE[kRunMapBytes]();
  // Tells of the table alone; the other two buffers may still be null, so their users test them.
  return m_pTable != nullptr;
}

bool C_31XPCIST::valid_index(WORD index) {
  if (m_pTable && index < m_nTestCount) return true;
  SETSTATUS(PCI_STATUS_INVALID_PARAMETER);
  return false;
}

BOOL C_31XPCIST::ISRUNST(WORD index) { return valid_index(index) && (m_pTable[index].flags & 2); }
BOOL C_31XPCIST::ISRUNALLST(WORD index) { return valid_index(index) && (m_pTable[index].flags & 4); }

BOOL C_31XPCIST::RUN(WORD index) {
  if (no_phone(*this)) return FALSE;
  if (!ISRUNST(index) || !m_pbResults || !m_pbRunMap) return SETSTATUS(PCI_STATUS_INVALID_PARAMETER);
  const WORD number = m_pTable[index].number;
  std::memset(m_pbRunMap, 0, kRunMapBytes);
  // Test 13 is bit 5 of byte 1, value 0x20.
  m_pbRunMap[number / 8] |= BYTE(1u << (number % 8));
  BYTE answer = 0;
  const WORD rc = ktx_status_to_pci(msg_loc_self_test_run(m_pbRunMap, &answer));
  // A failed request puts the low byte of its status in place of the answer. The outcome is
  // therefore found in the results, while the object's status ends at 0.
  m_pbResults[number] = rc ? BYTE(rc) : answer;
  return SETSTATUS(0);
}

BOOL C_31XPCIST::RUNALL() {
  if (no_phone(*this)) return FALSE;
  if (!m_pTable || !m_pbRunMap) return SETSTATUS(65);
  std::memset(m_pbRunMap, 0, kRunMapBytes);
  // With this table byte 0 becomes 0xFE for tests 1 to 7, and byte 1 becomes 0x23 for tests 8, 9
  // and 13.
  for (WORD i = 0; i < m_nTestCount; ++i)
    if (m_pTable[i].flags & 4) m_pbRunMap[m_pTable[i].number / 8] |= BYTE(1u << (m_pTable[i].number % 8));
  BYTE answer = 0;
  if (msg_loc_self_test_run(m_pbRunMap, &answer) == KTX_OK) GETDATAFROMPHONE();
  return SETSTATUS(0);
}

BOOL C_31XPCIST::GETDATAFROMPHONE() {
  if (no_phone(*this)) return FALSE;
  if (!m_pbResults) return SETSTATUS(65);
  // Later self-test requests of the library carry five bitmap bytes too.
  pci_self_test_bytemap_size = kResults;
  // Read into a local array first, so that a failed request leaves the earlier results whole.
  BYTE results[kResults];
  if (msg_loc_self_test_result_get(results) == KTX_OK) std::memcpy(m_pbResults, results, kResults);
  return SETSTATUS(0);
}

LPCSTR C_31XPCIST::GETSTSTATUSSTRING(WORD result, WORD number) {
  switch (result) {
    case 0: return "Passed";
    case 129: return "No response";
    case 254: return "Not valid";
    case 255: return "Not executed";
    default: break;
  }
  // A test reports failure by answering its own number: 13 from test 13 is "Failed", 12 is
  // "Result: c". That second text lives in a member and lasts until the next such call.
  if (result == number) return "Failed";
  plat::text::format(m_szText, sizeof m_szText, "Result: %x", result);
  return m_szText;
}

BOOL C_31XPCIST::GETRESULTSTRING(LPSTR buffer, WORD index) {
  if (!buffer) return FALSE;
  buffer[0] = 0;
  if (index >= m_nTestCount || !m_pTable || !m_pbResults) return TRUE;
  const WORD number = m_pTable[index].number;
  std::strncpy(buffer, GETSTSTATUSSTRING(m_pbResults[number], number), 25);
  // strncpy adds no zero when the text fills all 25 characters.
  buffer[25] = 0;
  return TRUE;
}

// Takes the test number, not the table index that RUN takes.
BOOL C_31XPCIST::ISRESULTPASSED(WORD number) {
  if (number >= kResults || !m_pbResults) {
    SETSTATUS(PCI_STATUS_INVALID_PARAMETER);
    return FALSE;
  }
  return m_pbResults[number] == 0;
}

BOOL C_31XPCIST::ISINITSELFTESTFAILED() {
  if (no_phone(*this)) return FALSE;
  return phone_data->init_self_test != 1;
}

BOOL C_31XPCIST::GETADDITIONALINFOFROMPHONE(BYTE number) {
  if (no_phone(*this)) return FALSE;
  BYTE r1 = 0, r2 = 0;
  SETSTATUS(ktx_status_to_pci(
      msg_loc_self_test_info(number, &r1, &r2, m_abAdditionalInfo, sizeof m_abAdditionalInfo)));
  return ISSTATUSOK();
}

// ---------------------------------------------------------------------------

C_31XPCISTUPSTS::C_31XPCISTUPSTS() = default;
C_31XPCISTUPSTS::~C_31XPCISTUPSTS() = default;

BOOL C_31XPCISTUPSTS::GETDATAFROMPHONE() {
  if (no_phone(*this)) return FALSE;
  WORD active = 0;
  // A flag changes only when its own query succeeds; the first failure skips the rest.
  if (SETSTATUS(pci_startup_self_test_get()) &&
      SETSTATUS(pci_self_test_activation_get(kStartupSelection, kPpmValidityTest, &active)))
    m_bPpmValidity = active == 1;
  if (ISSTATUSOK() &&
      SETSTATUS(pci_self_test_activation_get(kStartupSelection, kAdConverterTest, &active)))
    m_bAdConverter = active == 1;
  return ISSTATUSOK();
}

BOOL C_31XPCISTUPSTS::SETDATATOPHONE() {
  if (no_phone(*this)) return FALSE;
  // An error still held from an earlier call, such as a failed read, blocks all three steps.
  if (ISSTATUSOK()) SETSTATUS(pci_self_test_set(kStartupSelection, kPpmValidityTest, m_bPpmValidity));
  if (ISSTATUSOK()) SETSTATUS(pci_self_test_set(kStartupSelection, kAdConverterTest, m_bAdConverter));
  if (ISSTATUSOK()) SETSTATUS(pci_startup_self_test_set());
  return ISSTATUSOK();
}

}  // inline namespace kp31x_cb1
