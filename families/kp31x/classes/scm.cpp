#include "classes/scm.h"

#include "classes/guard.h"
#include "pci/pci_wrappers.h"

#include <array>
#include <cstring>
#include <new>
#include <string>

namespace kp31x::classes {

const BYTE kPhoneToPc[256] = {
    0,   1,   2,   3,   4,   5,   7,   8,   10,  13,  169, 11,  12,  184, 14,  15,
    127, 173, 18,  19,  20,  21,  22,  23,  24,  25,  159, 245, 156, 168, 189, 207,
    32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,
    48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
    64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
    80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  254, 190, 223, 30,  95,
    176, 97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 220, 124, 177, 31,  178,
    219, 248, 218, 217, 247, 250, 126, 16,  17,  158, 26,  166, 167, 6,   170, 171,
    172, 27,  28,  29,  91,  92,  179, 180, 9,   185, 186, 187, 188, 93,  191, 192,
    193, 194, 195, 196, 197, 200, 201, 202, 203, 204, 205, 206, 208, 209, 213, 94,
    96,  123, 125, 246, 243, 249, 230, 251, 253, 236, 255, 238, 239, 240, 241, 242,
    183, 181, 182, 199, 142, 143, 146, 128, 212, 144, 210, 211, 222, 214, 215, 216,
    244, 165, 227, 224, 226, 229, 153, 231, 157, 235, 233, 234, 154, 221, 174, 225,
    133, 160, 131, 198, 132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139,
    252, 164, 149, 162, 147, 228, 148, 232, 155, 151, 163, 150, 129, 237, 175, 152,
};

BYTE pc_to_phone(BYTE pc) {
  static const auto reverse = [] {
    std::array<BYTE, 256> r{};
    for (int code = 0; code < 256; ++code) r[kPhoneToPc[code]] = BYTE(code);
    return r;
  }();
  return reverse[pc];
}

}  // namespace kp31x::classes

using kp31x::classes::kPhoneToPc;
using kp31x::classes::no_phone;
using kp31x::classes::pc_to_phone;

inline namespace kp31x_cb1 {

C_31XPCISCM::C_31XPCISCM()
    : m_pbConversionTable(nullptr), m_pszValidNumberChars(nullptr), m_szNumber{}, m_szName{},
      m_nGroupId(255), m_nLocation(0), m_nMemory(0), m_nNumberOfEntries(125) {
  CREATEBUFFERS();
}

C_31XPCISCM::~C_31XPCISCM() { DELETEBUFFERS(); }

BOOL C_31XPCISCM::CREATEBUFFERS() {
  static const char kValid[] = "0123456789*#pPwW+";
  m_pbConversionTable = new (std::nothrow) BYTE[256];
  if (m_pbConversionTable) std::memcpy(m_pbConversionTable, kPhoneToPc, 256);
  m_pszValidNumberChars = new (std::nothrow) char[sizeof kValid];
  if (m_pszValidNumberChars) CONVERTSCMCHARSTOMS(kValid, m_pszValidNumberChars);
  return m_pbConversionTable && m_pszValidNumberChars;
}

BOOL C_31XPCISCM::DELETEBUFFERS() {
  delete[] m_pbConversionTable;
  delete[] m_pszValidNumberChars;
  m_pbConversionTable = nullptr;
  m_pszValidNumberChars = nullptr;
  return TRUE;
}

BOOL C_31XPCISCM::ISMS() { return m_nMemory == 0; }
WORD C_31XPCISCM::memory_id() { return ISMS() ? PCI_SCM_PHONE : PCI_SCM_SIM; }
int C_31XPCISCM::GETNUMBEROFENTRIES() { return m_nNumberOfEntries; }
int C_31XPCISCM::GETSCMNUMBERMAXLEN() { return 30; }
int C_31XPCISCM::GETSCMNAMEMAXLEN() { return 20; }
BYTE C_31XPCISCM::GETGROUPID() { return m_nGroupId; }
void C_31XPCISCM::SETGROUPID(BYTE group) { m_nGroupId = group; }

BOOL C_31XPCISCM::CONVERTSCMCHARSTOMS(LPCSTR source, LPSTR destination) {
  std::size_t i = 0;
  for (; source[i]; ++i) destination[i] = char(pc_to_phone(BYTE(source[i])));
  destination[i] = 0;
  return TRUE;
}

BOOL C_31XPCISCM::CONVERTSCMCHARSFROMMS(LPCSTR source, LPSTR destination) {
  std::size_t i = 0;
  do {
    destination[i] = char(kPhoneToPc[BYTE(source[i])]);
  } while (source[i++]);
  return TRUE;
}

BOOL C_31XPCISCM::CHECKNUMBERCHARS(LPSTR text) {
  std::string copy(std::strlen(text), '\0');
  CONVERTSCMCHARSTOMS(text, copy.data());
  BOOL ok = TRUE;
  for (char& c : copy)
    if (!m_pszValidNumberChars || !std::strchr(m_pszValidNumberChars, c)) {
      c = '?';
      ok = FALSE;
    }
  CONVERTSCMCHARSFROMMS(copy.c_str(), text);
  return ok;
}

BOOL C_31XPCISCM::CHECKNAMECHARS(LPSTR text) {
  CONVERTSCMCHARSTOMS(text, text);
  BOOL ok = TRUE;
  for (char* p = text; *p; ++p)
    if (BYTE(*p) < 10) {
      *p = '?';
      ok = FALSE;
    }
  CONVERTSCMCHARSFROMMS(text, text);
  return ok;
}

BOOL C_31XPCISCM::READNUMBEROFENTRIES() {
  if (no_phone(*this)) return FALSE;
  BYTE used = 0, free = 0;
  if (SETSTATUS(pci_ddi_scm_memory_status_read(memory_id(), &used, &free)))
    m_nNumberOfEntries = WORD(used + free);
  return ISSTATUSOK();
}

BOOL C_31XPCISCM::GETDATAFROMPHONE() {
  if (no_phone(*this)) return FALSE;
  // The phone counts its locations from 1 in one byte.
  if (m_nLocation >= 255) return SETSTATUS(PCI_STATUS_INVALID_PARAMETER);
  SETSTATUS(pci_ddi_scm_entry_read(memory_id(), BYTE(m_nLocation + 1),
                                   ScmNameArea{m_szName, WORD(GETSCMNAMEMAXLEN() + 1)},
                                   ScmNumberArea{m_szNumber, WORD(GETSCMNUMBERMAXLEN() + 1)},
                                   &m_nGroupId));
  m_szName[sizeof m_szName - 1] = m_szNumber[sizeof m_szNumber - 1] = 0;
  if (ISSTATUSOK()) {
    CONVERTSCMCHARSFROMMS(m_szName, m_szName);
    CONVERTSCMCHARSFROMMS(m_szNumber, m_szNumber);
  } else {
    m_szName[0] = m_szNumber[0] = 0;
  }
  return ISSTATUSOK();
}

BOOL C_31XPCISCM::SETDATATOPHONE() {
  if (no_phone(*this)) return FALSE;
  if (m_nLocation >= 255) return SETSTATUS(PCI_STATUS_INVALID_PARAMETER);
  // The members are filled by the caller: taken no further than their size.
  std::string number(m_szNumber, strnlen(m_szNumber, sizeof m_szNumber - 1));
  std::string name(m_szName, strnlen(m_szName, sizeof m_szName - 1));
  CONVERTSCMCHARSTOMS(number.c_str(), number.data());
  CONVERTSCMCHARSTOMS(name.c_str(), name.data());
  SETSTATUS(pci_ddi_scm_entry_write(memory_id(), BYTE(m_nLocation + 1), ScmName{name.c_str()},
                                    ScmNumber{number.c_str()}, m_nGroupId));
  return ISSTATUSOK();
}

}  // inline namespace kp31x_cb1
