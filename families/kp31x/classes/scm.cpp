/*
 * Reads and writes phone book entries in the phone's or the SIM's memory and translates their text
 * between PC codes and phone codes. The constructor copies the character table that both
 * directions share; converting to phone codes is a search through it. Entry reads and writes check
 * the phone and the location first, and leave the member strings in PC codes. The two check
 * methods take text to phone codes, put '?' for what is not accepted and translate it back in
 * place.
 */
#include "classes/scm.h"

#include "core/state.h"
#include "pci/pci_wrappers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace kp31x::classes {

// No value may occur twice, since the search back takes the first match. Entry 0 must be the
// single zero, because it ends the converted strings.
const BYTE kPhoneCharTable[256] = {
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

}  // namespace kp31x::classes

inline namespace kp31x_cb1 {

C_31XPCISCM::C_31XPCISCM() { CREATEBUFFERS(); }
C_31XPCISCM::~C_31XPCISCM() { DELETEBUFFERS(); }

BOOL C_31XPCISCM::CREATEBUFFERS() {
  m_pTable = new (std::nothrow) BYTE[256];
  if (m_pTable) std::memcpy(m_pTable, kp31x::classes::kPhoneCharTable, 256);
  // Kept in phone codes, because CHECKNUMBERCHARS compares after conversion. The size counts the
  // closing zero: 17 characters take 18 bytes.
  static constexpr char kValid[] = "0123456789*#pPwW+";
  m_pValidNumberChars = new (std::nothrow) char[sizeof kValid];
  if (m_pValidNumberChars && m_pTable) CONVERTSCMCHARSTOMS(kValid, m_pValidNumberChars);
  return m_pTable && m_pValidNumberChars;
}

// Clearing the pointers keeps the destructor from freeing twice after an explicit call, and makes
// later conversions return FALSE.
BOOL C_31XPCISCM::DELETEBUFFERS() {
  delete[] m_pTable;
  delete[] m_pValidNumberChars;
  m_pTable = nullptr;
  m_pValidNumberChars = nullptr;
  return TRUE;
}

BOOL C_31XPCISCM::ISMS() const { return m_nMemory == 0; }

// PC to phone codes. The length stays the same and a byte is read before its place is written, so
// source and destination may be the same buffer.
BOOL C_31XPCISCM::CONVERTSCMCHARSTOMS(const char* source, char* destination) {
  if (!m_pTable) return FALSE;
  std::size_t i = 0;
  for (; source[i]; ++i) {
    // char may be signed; without the cast, codes above 127 would match no table entry.
    const BYTE pc = BYTE(source[i]);
    int code = 0;
    while (code < 256 && m_pTable[code] != pc) ++code;
    destination[i] = char(code < 256 ? code : '?');
  }
  destination[i] = 0;
  return TRUE;
}

// Phone to PC codes. The loop also converts the closing zero, which entry 0 maps to zero. In
// place, the loop test sees the converted byte, and that is zero for the terminator alone.
BOOL C_31XPCISCM::CONVERTSCMCHARSFROMMS(const char* source, char* destination) {
  if (!m_pTable) return FALSE;
  std::size_t i = 0;
  do {
    destination[i] = char(m_pTable[BYTE(source[i])]);
  } while (source[i++]);
  return TRUE;
}

// Expects PC codes and changes the caller's text: "12a4" becomes "12?4" and the result is FALSE.
BOOL C_31XPCISCM::CHECKNUMBERCHARS(char* text) {
  if (!m_pValidNumberChars) return FALSE;
  std::string copy(std::strlen(text) + 1, '\0');
  CONVERTSCMCHARSTOMS(text, copy.data());
  BOOL ok = TRUE;
  for (std::size_t i = 0; copy[i]; ++i)
    if (!std::strchr(m_pValidNumberChars, copy[i])) {
      copy[i] = '?';
      ok = FALSE;
    }
  CONVERTSCMCHARSFROMMS(copy.c_str(), text);
  return ok;
}

BOOL C_31XPCISCM::CHECKNAMECHARS(char* text) {
  CONVERTSCMCHARSTOMS(text, text);
  BOOL ok = TRUE;
  // Phone codes 1 to 9 are refused. The test must come between the two conversions, as the same
  // numbers mean other characters in PC codes.
  for (std::size_t i = 0; text[i]; ++i)
    if (BYTE(text[i]) < 10) {
      text[i] = '?';
      ok = FALSE;
    }
  CONVERTSCMCHARSFROMMS(text, text);
  return ok;
}

// Gives the count of the last successful READNUMBEROFENTRIES without asking the phone.
int C_31XPCISCM::GETNUMBEROFENTRIES() { return m_nEntries; }
int C_31XPCISCM::GETSCMNUMBERMAXLEN() { return 30; }
int C_31XPCISCM::GETSCMNAMEMAXLEN() { return 20; }
BYTE C_31XPCISCM::GETGROUPID() { return m_nGroupId; }
void C_31XPCISCM::SETGROUPID(BYTE group) { m_nGroupId = group; }

// The wire carries location + 1 in one byte.
bool C_31XPCISCM::location_ok() {
  // 254 goes out as 255, the largest byte; 255 would wrap to 0.
  if (m_nLocation < 255) return true;
  SETSTATUS(PCI_INVALID_PARAMETER);
  return false;
}

BOOL C_31XPCISCM::READNUMBEROFENTRIES() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  BYTE used = 0, free = 0;
  // The count is the capacity, used plus free places: 30 used and 70 free give 100. A failed read
  // keeps the old count.
  if (SETSTATUS(pci_ddi_scm_memory_status_read(ISMS() ? PCI_SCM_PHONE : PCI_SCM_SIM, &used, &free)))
    m_nEntries = WORD(used + free);
  return ISSTATUSOK();
}

BOOL C_31XPCISCM::GETDATAFROMPHONE() {
  if (!kp31x::core::phone_data_ready(*this) || !location_ok()) {
    m_szName[0] = m_szNumber[0] = 0;
    return FALSE;
  }
  // Sizes include the closing zero and are capped by the member arrays.
  const WORD name_size = WORD(std::min(GETSCMNAMEMAXLEN() + 1, int(sizeof m_szName)));
  const WORD number_size = WORD(std::min(GETSCMNUMBERMAXLEN() + 1, int(sizeof m_szNumber)));
  SETSTATUS(pci_ddi_scm_entry_read(ISMS() ? PCI_SCM_PHONE : PCI_SCM_SIM, BYTE(m_nLocation + 1),
                                   ScmNameArea{m_szName, name_size}, ScmNumberArea{m_szNumber, number_size},
                                   &m_nGroupId));
  // The conversion below stops at a zero byte, so one is forced in case the field came back full.
  m_szName[sizeof m_szName - 1] = 0;
  m_szNumber[sizeof m_szNumber - 1] = 0;
  if (ISSTATUSOK()) {
    CONVERTSCMCHARSFROMMS(m_szName, m_szName);
    CONVERTSCMCHARSFROMMS(m_szNumber, m_szNumber);
  } else {
    m_szName[0] = m_szNumber[0] = 0;
  }
  return ISSTATUSOK();
}

BOOL C_31XPCISCM::SETDATATOPHONE() {
  if (!kp31x::core::phone_data_ready(*this) || !location_ok()) return FALSE;
  // The fields may be filled to their last byte by the caller: take them bounded.
  const std::size_t number_max = std::min<std::size_t>(GETSCMNUMBERMAXLEN(), sizeof m_szNumber - 1);
  const std::size_t name_max = std::min<std::size_t>(GETSCMNAMEMAXLEN(), sizeof m_szName - 1);
  const std::string number_text(m_szNumber, strnlen(m_szNumber, number_max));
  const std::string name_text(m_szName, strnlen(m_szName, name_max));
  // Separate buffers keep the members in PC codes, so the same object can be written again.
  std::string number(number_text.size() + 1, '\0'), name(name_text.size() + 1, '\0');
  CONVERTSCMCHARSTOMS(number_text.c_str(), number.data());
  CONVERTSCMCHARSTOMS(name_text.c_str(), name.data());
  return SETSTATUS(pci_ddi_scm_entry_write(ISMS() ? PCI_SCM_PHONE : PCI_SCM_SIM, BYTE(m_nLocation + 1),
                                           ScmName{name.c_str()}, ScmNumber{number.c_str()}, m_nGroupId));
}

}  // inline namespace kp31x_cb1
