/*
 * Edits a four-byte product profile as numbered options and runs factory presets. The profile is
 * read into memory, GETVALUE and SETVALUE work on that copy through a mask for each option, and
 * only SETDATATOPHONE sends it back. A read should come first, since the buffer starts as zeros
 * and a write replaces all four bytes.
 */
#include <kp31x/profile.h>

#include <kp31x/tests.h>
#include "core/state.h"
#include "proc/pci_identity.h"

#include <cstring>
#include <new>

namespace {
// Each count is two to the number of bits in its mask: 0x30 has two bits and 4 values, 0x1F000000
// five bits and 32. The masks don't overlap, so setting one option leaves the others alone.
constexpr DWORD kMasks[12] = {0x3, 0xC, 0x30, 0x40, 0x80, 0x8000, 0x4000, 0x2000, 0x1F000000, 0x80000000,
                              0x40000000, 0};
constexpr WORD kCounts[12] = {4, 4, 4, 2, 2, 2, 2, 2, 32, 2, 2, 0};
}  // namespace

inline namespace kp31x_cb1 {

C_31XPCIPPS::C_31XPCIPPS() { CREATETABLES(); }

// Deleting a null pointer does nothing, so this also holds when CREATETABLES got only some of its
// memory.
C_31XPCIPPS::~C_31XPCIPPS() {
  delete[] m_pMasks;
  delete[] m_pCounts;
  delete[] m_pProfile;
}

BOOL C_31XPCIPPS::CREATETABLES() {
  m_nOptions = 11;
  m_pMasks = new (std::nothrow) DWORD[12];
  m_pCounts = new (std::nothrow) WORD[12];
  m_pProfile = new (std::nothrow) BYTE[4]();
  if (!m_pMasks || !m_pCounts || !m_pProfile) return FALSE;
  std::memcpy(m_pMasks, kMasks, sizeof kMasks);
  std::memcpy(m_pCounts, kCounts, sizeof kCounts);
  return TRUE;
}

BOOL C_31XPCIPPS::GETDATAFROMPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  if (!m_pProfile) return SETSTATUS(PCI_MEMORY_ERROR);
  return SETSTATUS(pci_product_profile_read(m_pProfile, 4));
}

BOOL C_31XPCIPPS::SETDATATOPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  if (!m_pProfile) return SETSTATUS(PCI_MEMORY_ERROR);
  return SETSTATUS(pci_product_profile_write(m_pProfile));
}

WORD C_31XPCIPPS::GETOPTIONCOUNT(WORD option) {
  // The "&& FALSE" makes the answer 0 whatever SETSTATUS returns, so the stored status tells a
  // refusal from a real value.
  if (!m_pCounts || option >= m_nOptions) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  return m_pCounts[option];
}

DWORD C_31XPCIPPS::profile() const {
  return DWORD(m_pProfile[0]) | DWORD(m_pProfile[1]) << 8 | DWORD(m_pProfile[2]) << 16 | DWORD(m_pProfile[3]) << 24;
}

DWORD C_31XPCIPPS::SHIFTRIGHT(DWORD mask, DWORD value) {
  for (; mask && !(mask & 1); mask >>= 1) value >>= 1;
  return value;
}

DWORD C_31XPCIPPS::SHIFTLEFT(DWORD mask, DWORD value) {
  for (; mask && !(mask & 1); mask >>= 1) value <<= 1;
  return value;
}

DWORD C_31XPCIPPS::GETVALUE(WORD option) {
  // Option 11 is the table's end, without a mask bit.
  if (!m_pMasks || !m_pProfile || option >= m_nOptions) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  return SHIFTRIGHT(m_pMasks[option], profile() & m_pMasks[option]);
}

// Bits outside the option's mask are kept, and a value too large for it is trimmed: 33 for option
// 8 becomes 0x21000000, which the mask cuts to 0x01000000, so 1 is stored.
BOOL C_31XPCIPPS::SETVALUE(WORD option, DWORD value) {
  if (!m_pMasks || !m_pProfile || option >= m_nOptions) return SETSTATUS(PCI_INVALID_PARAMETER);
  const DWORD mask = m_pMasks[option];
  const DWORD p = (profile() & ~mask) | (SHIFTLEFT(mask, value) & mask);
  for (int i = 0; i < 4; ++i) m_pProfile[i] = BYTE(p >> (8 * i));
  return TRUE;
}

C_31XPCIFACTORY::C_31XPCIFACTORY() = default;
C_31XPCIFACTORY::~C_31XPCIFACTORY() = default;

void C_31XPCIFACTORY::SETACTION(int action) {
  switch (action) {
    case 1: m_nAction = 2605; break;
    case 2: m_nAction = 2607; break;
    case 3: m_nAction = 2610; break;
    case 5: m_nAction = 2600; break;
    default: m_nAction = 2601; break;
  }
}

int C_31XPCIFACTORY::GETACTION() const {
  switch (m_nAction) {
    case 2605: return 1;
    case 2607: return 2;
    case 2610: return 3;
    case 2600: return 5;
    default: return 0;
  }
}

BOOL C_31XPCIFACTORY::WRITEDATATOPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  return SETSTATUS(pci_preset(m_nAction));
}

BOOL C_31XPCIFACTORY::ISSTEEPROMTUNECHECKSUMOK() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  C_31XPCIST st;
  // Hands the self-test's error to this object, so the caller can tell a test that could not be
  // read from one that did not pass.
  if (!st.GETDATAFROMPHONE()) return SETSTATUS(st.GETSTATUS());
  return st.ISRESULTPASSED(12);
}

}  // inline namespace kp31x_cb1
