// The phone identity view, the warranty state and the service numbers.
#include <rpab34/settings.h>

#include "classes/classes.h"
#include "pci/items.h"
#include "pci/pci.h"

#include <fncore/state.h>

#include <algorithm>
#include <cstring>

using namespace fncore::pci;
using rqcls::data;

namespace {

// One text of the identity view: where it comes from.
enum class Source { ProductInfo, ProductText, Warranty, Serial };
struct IdentityText {
  Source source;
  WORD item;
  bool one_line;  // line breaks shown as blanks
};
constexpr IdentityText kIdentity[12] = {
    {Source::ProductInfo, 277, true},  {Source::ProductInfo, 278, false}, {Source::ProductInfo, 279, true},
    {Source::ProductInfo, 281, false}, {Source::Serial, 0, false},        {Source::ProductInfo, 256, false},
    {Source::Warranty, 256, false},    {Source::ProductText, 306, false}, {Source::Warranty, 257, false},
    {Source::Warranty, 259, false},    {Source::ProductText, 258, false}, {Source::ProductText, 257, false}};

WORD read_identity(const IdentityText& t, char* out, WORD size) {
  switch (t.source) {
    case Source::ProductInfo: return rq_pci_prod_info_read(t.item, out, size);
    case Source::ProductText: return rq_pci_prod_info_text_read(t.item, out, size);
    case Source::Warranty: return rq_pci_warranty_read(t.item, out, size);
    case Source::Serial: return rq_pci_serial_number_read(out, size);
  }
  return kInvalidParameter;
}

// Warranty items: the code, and the state the phone is in.
constexpr WORD kWarrantyCode = 258, kWarrantyState = 261;

// The service numbers are entries 0 to 2 of their memory item.
constexpr WORD kServiceItem = 268;
constexpr WORD kServiceNameChars = 16, kServiceNumberChars = 3;

}  // namespace

inline namespace fncore_cb2 {

// ---------------------------------------------------------------------------
// C_RQPCIVIEWPHONEID

C_RQPCIVIEWPHONEID::C_RQPCIVIEWPHONEID() = default;
C_RQPCIVIEWPHONEID::~C_RQPCIVIEWPHONEID() = default;

BOOL C_RQPCIVIEWPHONEID::GETDATAFROMPHONE() {
  bool silent = false;
  for (int i = 0; i < 12; ++i) {
    char* text = m_aszText[i];
    text[0] = 0;
    // A phone that stopped answering is not asked again for each text.
    if (silent) {
      m_anStatus[i] = kNoResponse;
      continue;
    }
    m_anStatus[i] = data() ? read_identity(kIdentity[i], text, sizeof m_aszText[i]) : WORD(kGeneral);
    if (m_anStatus[i] != kOk) text[0] = 0;
    if (kIdentity[i].one_line) std::replace_if(text, text + std::strlen(text), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    silent = m_anStatus[i] == kNoResponse;
  }
  SETSTATUS(kOk);
  return TRUE;
}

// ---------------------------------------------------------------------------
// C_RQPCIWARRANTYSTATE

C_RQPCIWARRANTYSTATE::C_RQPCIWARRANTYSTATE() = default;
C_RQPCIWARRANTYSTATE::~C_RQPCIWARRANTYSTATE() = default;

BOOL C_RQPCIWARRANTYSTATE::GETDATAFROMPHONE() {
  rqcls::ReadSteps steps;
  WORD s = rq_pci_warranty_read(kWarrantyCode, m_szCode, sizeof m_szCode);
  if (s != kOk) m_szCode[0] = 0;
  if (!steps.next(s)) return SETSTATUS(steps.result());
  s = rq_pci_warranty_read(kWarrantyState, m_szState, sizeof m_szState);
  if (s != kOk) m_szState[0] = 0;
  steps.next(s);
  return SETSTATUS(steps.result());
}

BOOL C_RQPCIWARRANTYSTATE::SETDATATOPHONE() {
  // Only a phone found defective is written: it becomes an exchanged one.
  // The object stays defective until the code is written too, so a write
  // that failed on the code can be retried.
  m_szState[sizeof m_szState - 1] = m_szCode[sizeof m_szCode - 1] = 0;
  if (std::strcmp(m_szState, "DEFECTIVE") != 0) return SETSTATUS(kInvalidParameter);
  if (!SETSTATUS(rq_pci_warranty_write(kWarrantyState, "EXCHANGE"))) return FALSE;
  if (!SETSTATUS(rq_pci_warranty_write(kWarrantyCode, m_szCode))) return FALSE;
  fncore::copy_out(m_szState, sizeof m_szState, "EXCHANGE");
  return TRUE;
}

// ---------------------------------------------------------------------------
// C_RQPCISERVICENUMBERS

C_RQPCISERVICENUMBERS::C_RQPCISERVICENUMBERS() = default;
C_RQPCISERVICENUMBERS::~C_RQPCISERVICENUMBERS() = default;

BOOL C_RQPCISERVICENUMBERS::GETDATAFROMPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  // The phone keeps service numbers only where its profile says so.
  BYTE profile[2] = {};
  if (!SETSTATUS(rq_pci_profile_read(profile, sizeof profile))) return FALSE;
  if (!(profile[1] & 0x02)) return SETSTATUS(kInvalidParameter);
  const WORD name_chars = rqcls::policy().service_number_names ? kServiceNameChars : 0;
  rqcls::ReadSteps steps;
  for (BYTE entry = 0; entry < 3; ++entry) {
    m_aszName[entry][0] = m_aszNumber[entry][0] = 0;
    const WORD s = rq_pci_memory_item_read(kServiceItem, entry, m_aszName[entry], name_chars, m_aszNumber[entry],
                                           kServiceNumberChars);
    if (s != kOk) m_aszName[entry][0] = m_aszNumber[entry][0] = 0;
    if (!steps.next(s)) break;
  }
  return SETSTATUS(steps.result());
}

BOOL C_RQPCISERVICENUMBERS::SETDATATOPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  for (BYTE entry = 0; entry < 3; ++entry) {
    m_aszName[entry][kServiceNameChars] = 0;
    m_aszNumber[entry][kServiceNumberChars] = 0;
    // Without names the first text goes empty, whatever the entry holds.
    const char* name = rqcls::policy().service_number_names ? m_aszName[entry] : "";
    if (!SETSTATUS(rq_pci_memory_item_write(kServiceItem, entry, name, m_aszNumber[entry]))) return FALSE;
  }
  return TRUE;
}

}  // inline namespace fncore_cb2
