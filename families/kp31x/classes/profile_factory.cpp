/*
 * Packs and unpacks the options of a four-byte product profile and maps action numbers to factory
 * presets through a table. The constructor builds the option tables, and valid() guards the
 * methods that look up an option, so a failed allocation shows up there as a refused call. Profile
 * changes stay in memory until SETDATATOPHONE; a chosen action takes effect only with
 * WRITEDATATOPHONE.
 */
#include "classes/profile_factory.h"

#include "classes/guard.h"
#include "classes/selftest.h"
#include "proc/pci_identity.h"

#include <cstring>
#include <new>

using kp31x::classes::no_phone;

namespace {

constexpr DWORD kMasks[12] = {0x3,        0xC,        0x30,       0x40,      0x80, 0x8000,
                              0x4000,     0x2000,     0x1F000000, 0x80000000, 0x40000000, 0};
constexpr WORD kCounts[12] = {4, 4, 4, 2, 2, 2, 2, 2, 32, 2, 2, 0};

struct Action {
  int number;
  WORD preset;
};
// Numbers missing here, such as 4, fall to kDefaultPreset in SETACTION, and GETACTION then answers
// 0 instead of the number given.
constexpr Action kActions[] = {{1, 2605}, {2, 2607}, {3, 2610}, {5, 2600}};
constexpr WORD kDefaultPreset = 2601;
constexpr WORD kEepromTuneChecksumTest = 12;

}  // namespace

inline namespace kp31x_cb1 {

C_31XPCIPPS::C_31XPCIPPS() { CREATETABLES(); }

C_31XPCIPPS::~C_31XPCIPPS() {
  delete[] m_pdwMasks;
  delete[] m_pnCounts;
  delete[] m_pbProfile;
}

BOOL C_31XPCIPPS::CREATETABLES() {
  m_nOptionCount = kOptions;
  m_pdwMasks = new (std::nothrow) DWORD[12];
  m_pnCounts = new (std::nothrow) WORD[12];
  m_pbProfile = new (std::nothrow) BYTE[4]();
  if (m_pdwMasks) std::memcpy(m_pdwMasks, kMasks, sizeof kMasks);
  if (m_pnCounts) std::memcpy(m_pnCounts, kCounts, sizeof kCounts);
  return TRUE;
}

// Must pass before profile() or a table is used, as those read through the pointers without a test
// of their own.
bool C_31XPCIPPS::valid(WORD option) {
  if (option < m_nOptionCount && m_pdwMasks && m_pnCounts && m_pbProfile) return true;
  SETSTATUS(PCI_STATUS_INVALID_PARAMETER);
  return false;
}

DWORD C_31XPCIPPS::profile() const {
  // Each byte is widened to DWORD before its shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return DWORD(m_pbProfile[0]) | DWORD(m_pbProfile[1]) << 8 | DWORD(m_pbProfile[2]) << 16 |
         DWORD(m_pbProfile[3]) << 24;
}

BOOL C_31XPCIPPS::GETDATAFROMPHONE() {
  if (no_phone(*this)) return FALSE;
  if (!m_pbProfile) return SETSTATUS(65);
  return SETSTATUS(pci_product_profile_read(m_pbProfile, 4));
}

BOOL C_31XPCIPPS::SETDATATOPHONE() {
  if (no_phone(*this)) return FALSE;
  if (!m_pbProfile) return SETSTATUS(65);
  return SETSTATUS(pci_product_profile_write(m_pbProfile));
}

WORD C_31XPCIPPS::GETOPTIONCOUNT(WORD option) { return valid(option) ? m_pnCounts[option] : 0; }

// Drops as many low bits as the mask has zeros below its lowest set bit. The test for a zero mask
// ends the loop, which would otherwise never find a set bit.
DWORD C_31XPCIPPS::SHIFTRIGHT(DWORD mask, DWORD value) {
  for (; mask && !(mask & 1); mask >>= 1) value >>= 1;
  return value;
}

DWORD C_31XPCIPPS::SHIFTLEFT(DWORD mask, DWORD value) {
  for (; mask && !(mask & 1); mask >>= 1) value <<= 1;
  return value;
}

DWORD C_31XPCIPPS::GETVALUE(WORD option) {
  if (!valid(option)) return 0;
  const DWORD mask = m_pdwMasks[option];
  // With profile 0x25, option 2 has mask 0x30: the masked value is 0x20, and four shifts give 2.
  return SHIFTRIGHT(mask, profile() & mask);
}

BOOL C_31XPCIPPS::SETVALUE(WORD option, DWORD value) {
  if (!valid(option)) return FALSE;
  const DWORD mask = m_pdwMasks[option];
  const DWORD p = (profile() & ~mask) | (SHIFTLEFT(mask, value) & mask);
  for (int i = 0; i < 4; ++i) m_pbProfile[i] = BYTE(p >> (8 * i));
  return TRUE;
}

// ---------------------------------------------------------------------------

C_31XPCIFACTORY::C_31XPCIFACTORY() = default;
C_31XPCIFACTORY::~C_31XPCIFACTORY() = default;

void C_31XPCIFACTORY::SETACTION(int action) {
  // The default goes in first and a match replaces it, so an unknown action also clears an earlier
  // choice.
  m_nAction = kDefaultPreset;
  for (const Action& a : kActions)
    if (a.number == action) m_nAction = a.preset;
}

int C_31XPCIFACTORY::GETACTION() {
  for (const Action& a : kActions)
    if (a.preset == m_nAction) return a.number;
  return 0;
}

BOOL C_31XPCIFACTORY::WRITEDATATOPHONE() {
  if (no_phone(*this)) return FALSE;
  return SETSTATUS(pci_preset(m_nAction));
}

BOOL C_31XPCIFACTORY::ISSTEEPROMTUNECHECKSUMOK() {
  if (no_phone(*this)) return FALSE;
  C_31XPCIST tests;
  tests.GETDATAFROMPHONE();
  return tests.ISRESULTPASSED(kEepromTuneChecksumTest);
}

}  // inline namespace kp31x_cb1
