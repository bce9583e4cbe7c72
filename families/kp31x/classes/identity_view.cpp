/*
 * Fills twenty identity texts from the phone, driven by a table that names the read procedure and
 * id for each field. GETDATAFROMPHONE walks the table and stores text and status under the same
 * index, so one failed read does not stop the rest.
 */
#include "classes/identity_view.h"

#include "classes/guard.h"
#include "proc/pci_identity.h"
#include "proc/phone_data.h"

#include <cstring>

namespace {

enum class Read { info, serial, prod, warranty };
struct Field {
  Read read;
  WORD id;
  bool one_line;  // line feeds become blanks
};
// The position in this table is the index into m_szField and m_anStatus, so reordering the rows
// moves the texts for every user of those arrays.
constexpr Field kTable[C_31XPCIVIEWPHONEID::kFields] = {
    {Read::info, 2100, true},     {Read::info, 2103, false},     {Read::info, 2201, true},
    {Read::info, 2202, false},    {Read::info, 2101, false},     {Read::info, 2102, true},
    {Read::info, 2108, false},    {Read::info, 2109, false},     {Read::info, 2110, false},
    {Read::info, 2111, false},    {Read::serial, 0, false},      {Read::prod, 4903, false},
    {Read::warranty, 2700, false}, {Read::prod, 4902, false},    {Read::warranty, 2701, false},
    {Read::warranty, 2703, false}, {Read::prod, 4901, false},    {Read::prod, 4900, false},
    {Read::info, 2107, false},    {Read::prod, 4904, false},
};

WORD read(const Field& f, char* text, WORD length) {
  switch (f.read) {
    case Read::info: return pci_info_read(f.id, text, length);
    case Read::serial: return pci_serial_number_read(text, length);
    case Read::prod: return kp310_pci_prod_info_read(f.id, text, length);
    case Read::warranty: return pci_warr_info_read(f.id, text, length);
  }
  return PCI_STATUS_GENERAL;
}

}  // namespace

inline namespace kp31x_cb1 {

C_31XPCIVIEWPHONEID::C_31XPCIVIEWPHONEID() {
  std::memset(m_szField, 0, sizeof m_szField);
  std::memset(m_anStatus, 0, sizeof m_anStatus);
}
C_31XPCIVIEWPHONEID::~C_31XPCIVIEWPHONEID() = default;

BOOL C_31XPCIVIEWPHONEID::GETDATAFROMPHONE() {
  if (kp31x::classes::no_phone(*this)) {
    // Marks every field as failed; texts from an earlier read are left in place.
    for (WORD& s : m_anStatus) s = PCI_STATUS_GENERAL;
    return FALSE;
  }
  for (int i = 0; i < kFields; ++i) {
    char* text = m_szField[i];
    SETSTATUS(read(kTable[i], text, kFieldChars));
    // Closes the text even if the read filled all 200 characters.
    text[kFieldChars] = 0;
    m_anStatus[i] = GETSTATUS();
    if (kTable[i].one_line && ISSTATUSOK())
      for (int k = 0; k < kFieldChars; ++k)
        if (text[k] == '\n') text[k] = ' ';
  }
  // TRUE does not mean that the reads succeeded; m_anStatus tells that for each field.
  return TRUE;
}

}  // inline namespace kp31x_cb1
