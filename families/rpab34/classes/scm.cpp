// The short code memory class: one entry (name and number) at a time,
// converted through the phone's character table.
#include <rpab34/settings.h>

#include "classes/classes.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/items.h"

#include <fncore/state.h>

#include <cstring>

using namespace fncore::pci;
using rqcls::data;

namespace {

// The short code memory is memory item 257; its entries count from 1.
constexpr WORD kScmItem = 257;
// These lengths leave out the terminating zero, so a buffer needs one byte more.
constexpr WORD kNumberChars = 30, kNameChars = 16;
constexpr WORD kDefaultEntries = 125;
constexpr char kNumberCharacters[] = "0123456789*#pPwW+";

}  // namespace

inline namespace fncore_cb2 {

C_QPCISCM::C_QPCISCM() { CREATEBUFFERS(); }
C_QPCISCM::~C_QPCISCM() { DELETEBUFFERS(); }

// This overwrites both pointers without releasing them, so DELETEBUFFERS has to come before a
// repeated call.
void C_QPCISCM::CREATEBUFFERS() {
  m_pTable = new BYTE[256];
  // The table has a place for each byte value, so a conversion can index it with any character and
  // needs no range check.
  for (int n = 0; n < 256; ++n) m_pTable[n] = rq_phone_char(BYTE(n));
  const std::size_t count = sizeof kNumberCharacters - 1;
  m_pNumberChars = new BYTE[count + 1];
  for (std::size_t i = 0; i < count; ++i) m_pNumberChars[i] = rq_phone_code(BYTE(kNumberCharacters[i]));
  m_pNumberChars[count] = 0;
}

// Nulling the pointers makes a second call harmless, as deleting a null pointer does nothing.
void C_QPCISCM::DELETEBUFFERS() {
  delete[] m_pTable;
  delete[] m_pNumberChars;
  m_pTable = nullptr;
  m_pNumberChars = nullptr;
}

WORD C_QPCISCM::GETSCMNUMBERMAXLEN() { return kNumberChars; }
WORD C_QPCISCM::GETSCMNAMEMAXLEN() { return kNameChars; }

// The count read from the phone is used only on an extended phone and once it is not 0; otherwise
// the answer is 125.
WORD C_QPCISCM::GETNUMBEROFENTRIES() {
  const RQ_PHONE_DATA* d = data();
  return d && rqcls::extended(*d) && m_nEntries != 0 ? m_nEntries : kDefaultEntries;
}

// Only the first of the seven counts is used, and a failed read keeps the earlier count.
BOOL C_QPCISCM::GETNUMBEROFENTRIESFROMPHONE() {
  BYTE counts[7] = {};
  if (!SETSTATUS(_KTX_ERROR_TO_PCI(rq_msg_loc_counts_read(counts)))) return FALSE;
  m_nEntries = counts[0];
  return TRUE;
}

void C_QPCISCM::CONVERTSCMCHARSTOMS(LPSTR text) {
  // The cast to BYTE keeps characters above 127 from becoming negative indexes.
  for (char* p = text; p && *p; ++p) *p = char(m_pTable[BYTE(*p)]);
}

void C_QPCISCM::CONVERTSCMCHARSFROMMS(LPSTR text) {
  for (char* p = text; p && *p; ++p) *p = char(rq_phone_code(BYTE(*p)));
}

// The text is changed in place and the loop goes on after a bad character, so one pass marks them
// all and the result tells whether there was one.
BOOL C_QPCISCM::CHECKNUMBERCHARS(LPSTR text) {
  BOOL ok = TRUE;
  for (char* p = text; p && *p; ++p) {
    if (std::strchr(kNumberCharacters, *p)) continue;
    *p = '?';
    ok = FALSE;
  }
  return ok;
}

BOOL C_QPCISCM::CHECKNAMECHARS(LPSTR text) {
  BOOL ok = TRUE;
  for (char* p = text; p && *p; ++p) {
    // Characters whose phone code is below 10 are not accepted in a name.
    if (rq_phone_code(BYTE(*p)) >= 10) continue;
    *p = '?';
    ok = FALSE;
  }
  return ok;
}

BOOL C_QPCISCM::GETDATAFROMPHONE() {
  if (m_nIndex >= GETNUMBEROFENTRIES()) return SETSTATUS(kInvalidParameter);
  char name[kNameChars + 1] = {}, number[kNumberChars + 1] = {};
  // The index counts from 0 and the entries from 1, so index 124 reads entry 125. The count is at
  // most 255, so the sum still fits a BYTE.
  const WORD s = rq_pci_memory_item_read(kScmItem, BYTE(m_nIndex + 1), name, kNameChars, number, kNumberChars);
  if (s != kOk) {
    // Both texts are emptied so that a failed read does not leave the previous entry on view.
    m_szName[0] = m_szNumber[0] = 0;
    return SETSTATUS(s);
  }
  CONVERTSCMCHARSTOMS(name);
  CONVERTSCMCHARSTOMS(number);
  fncore::copy_out(m_szName, sizeof m_szName, name);
  fncore::copy_out(m_szNumber, sizeof m_szNumber, number);
  return SETSTATUS(kOk);
}

BOOL C_QPCISCM::SETDATATOPHONE() {
  if (m_nIndex >= GETNUMBEROFENTRIES()) return SETSTATUS(kInvalidParameter);
  // The conversion works in place, so it runs on copies and the members keep their readable texts.
  char name[sizeof m_szName], number[sizeof m_szNumber];
  fncore::copy_out(name, sizeof name, m_szName);
  fncore::copy_out(number, sizeof number, m_szNumber);
  CONVERTSCMCHARSFROMMS(name);
  CONVERTSCMCHARSFROMMS(number);
  return SETSTATUS(rq_pci_memory_item_write(kScmItem, BYTE(m_nIndex + 1), name, number));
}

}  // inline namespace fncore_cb2
