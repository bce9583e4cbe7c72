// The product profile, hardware settings, factory default and start-up
// self-test classes.
#include <rpab34/settings.h>

#include "classes/classes.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/items.h"
#include "pci/pci.h"

#include <algorithm>
#include <bit>

using namespace fncore::pci;
using rqcls::data;

namespace {

// Options of the product profile: the bits of each under the word, and the
// number of values it takes.
constexpr WORD kProfileMasks[] = {1, 2, 4, 8, 0x70, 0x80, 0x100, 0x200, 0x400};
constexpr WORD kProfileCounts[] = {2, 2, 2, 2, 3, 2, 2, 2, 2};
constexpr WORD kExtendedMasks[] = {1, 2, 4, 8, 16, 32, 0x700, 0x800, 0x1000};
constexpr WORD kExtendedCounts[] = {2, 2, 2, 2, 2, 2, 3, 2, 2};
constexpr WORD kHardwareMasks[] = {2};
constexpr WORD kHardwareCounts[] = {2};

// The hardware settings byte: bank 1, block 13.
constexpr BYTE kHardwareBank = 1, kHardwareBlock = 13;

WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }

// The start-up map's bit of a self-test id; -1 for an id not in the list.
int startup_bit(WORD id) {
  for (std::size_t i = 0; i < rq_self_tests.count && i < RQ_SELF_TEST_IDS; ++i)
    if (rq_self_tests.ids[i] == id) return int(i);
  return -1;
}

bool startup_marked(WORD id) {
  const int bit = startup_bit(id);
  return bit >= 0 && bit < 64 && (rq_self_tests.startup[bit / 8] >> (bit % 8) & 1);
}

void startup_mark(WORD id, bool on) {
  const int bit = startup_bit(id);
  if (bit < 0 || bit >= 64) return;
  BYTE& b = rq_self_tests.startup[bit / 8];
  b = on ? BYTE(b | 1 << (bit % 8)) : BYTE(b & ~(1 << (bit % 8)));
}

}  // namespace

inline namespace fncore_cb2 {

// ---------------------------------------------------------------------------
// C_RQPCIPPS

C_RQPCIPPS::C_RQPCIPPS() : m_pProfile(new BYTE[2]()) { C_RQPCIPPS::CREATETABLES(); }

C_RQPCIPPS::~C_RQPCIPPS() {
  delete[] m_pnMasks;
  delete[] m_pnCounts;
  delete[] m_pProfile;
}

void C_RQPCIPPS::set_tables(const WORD* masks, const WORD* counts, WORD options) {
  delete[] m_pnMasks;
  delete[] m_pnCounts;
  m_nOptions = options;
  m_pnMasks = new WORD[std::max<WORD>(options, 1)]();
  m_pnCounts = new WORD[std::max<WORD>(options, 1)]();
  std::copy(masks, masks + options, m_pnMasks);
  std::copy(counts, counts + options, m_pnCounts);
}

void C_RQPCIPPS::CREATETABLES() { set_tables(kProfileMasks, kProfileCounts, WORD(std::size(kProfileMasks))); }

WORD C_RQPCIPPS::GETOPTIONCOUNT(WORD n) { return n < m_nOptions ? m_pnCounts[n] : 0; }

// The profile bytes as the phone keeps them; the word takes the first byte
// as its low half.
WORD C_RQPCIPPS::profile_word() const { return WORD(m_pProfile[0] | m_pProfile[1] << 8); }
void C_RQPCIPPS::set_profile_word(WORD word) {
  m_pProfile[0] = BYTE(word);
  m_pProfile[1] = BYTE(word >> 8);
}

WORD C_RQPCIPPS::SHIFTRIGHT(WORD value, WORD mask) { return mask ? WORD(value >> std::countr_zero(mask)) : value; }
WORD C_RQPCIPPS::SHIFTLEFT(WORD value, WORD mask) { return mask ? WORD(value << std::countr_zero(mask)) : value; }

WORD C_RQPCIPPS::GETVALUE(WORD n) {
  if (n >= m_nOptions) return 0;
  return SHIFTRIGHT(profile_word() & m_pnMasks[n], m_pnMasks[n]);
}

void C_RQPCIPPS::SETVALUE(WORD n, WORD value) {
  if (n >= m_nOptions) return;
  const WORD mask = m_pnMasks[n];
  set_profile_word(WORD((profile_word() & ~mask) | (SHIFTLEFT(value, mask) & mask)));
}

BOOL C_RQPCIPPS::GETDATAFROMPHONE() {
  BYTE profile[2] = {};
  if (!SETSTATUS(rq_pci_profile_read(profile, sizeof profile))) return FALSE;
  std::copy(profile, profile + 2, m_pProfile);
  return TRUE;
}

BOOL C_RQPCIPPS::SETDATATOPHONE() { return SETSTATUS(rq_pci_profile_write(m_pProfile[0], m_pProfile[1])); }

// ---------------------------------------------------------------------------
// C_RQPCIHWSETTINGS

C_RQPCIHWSETTINGS::C_RQPCIHWSETTINGS() { C_RQPCIHWSETTINGS::CREATETABLES(); }
C_RQPCIHWSETTINGS::~C_RQPCIHWSETTINGS() = default;

void C_RQPCIHWSETTINGS::CREATETABLES() {
  // An extended phone keeps no hardware option.
  const RQ_PHONE_DATA* d = data();
  set_tables(kHardwareMasks, kHardwareCounts, d && rqcls::extended(*d) ? 0 : 1);
}

BOOL C_RQPCIHWSETTINGS::GETDATAFROMPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  BYTE value = 0;
  if (!SETSTATUS(pci(rq_msg_loc_memory_read(kHardwareBank, kHardwareBlock, 0, 1, &value, nullptr)))) return FALSE;
  m_pProfile[0] = value;
  m_pProfile[1] = 0;
  return TRUE;
}

BOOL C_RQPCIHWSETTINGS::SETDATATOPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  return SETSTATUS(pci(rq_msg_loc_memory_write(kHardwareBank, kHardwareBlock, 0, 1, m_pProfile, nullptr)));
}

// ---------------------------------------------------------------------------
// C_QPCIPPS

C_QPCIPPS::C_QPCIPPS() { C_QPCIPPS::CREATETABLES(); }
C_QPCIPPS::~C_QPCIPPS() = default;

void C_QPCIPPS::CREATETABLES() {
  WORD options = WORD(std::size(kExtendedMasks));
  const RQ_PHONE_DATA* d = data();
  const bool all = rqcls::policy().profile_option_by_range && d &&
                   !(d->band == RQ_BAND_GSM && d->extended_range == 0);
  if (!all) --options;
  set_tables(kExtendedMasks, kExtendedCounts, options);
}

// ---------------------------------------------------------------------------
// C_RQPCIFACTORY

C_RQPCIFACTORY::C_RQPCIFACTORY() = default;
C_RQPCIFACTORY::~C_RQPCIFACTORY() = default;

BOOL C_RQPCIFACTORY::SETDATATOPHONE() {
  switch (m_nKind) {
    case 0:
      if (!SETSTATUS(rq_pci_factory_set(260))) return FALSE;
      return SETSTATUS(rq_pci_factory_set(263));
    case 1: return SETSTATUS(rq_pci_factory_set(256));
    case 2: return SETSTATUS(rq_pci_factory_set(264));
    default: return SETSTATUS(kInvalidParameter);
  }
}

// ---------------------------------------------------------------------------
// C_RQPCISTUPSTS

C_RQPCISTUPSTS::C_RQPCISTUPSTS() = default;
C_RQPCISTUPSTS::~C_RQPCISTUPSTS() = default;

BOOL C_RQPCISTUPSTS::GETDATAFROMPHONE() {
  if (!SETSTATUS(rq_pci_startup_tests_read())) return FALSE;
  m_bTest315 = startup_marked(315);
  m_bTest317 = startup_marked(317);
  return TRUE;
}

BOOL C_RQPCISTUPSTS::SETDATATOPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  startup_mark(315, m_bTest315 != 0);
  startup_mark(317, m_bTest317 != 0);
  return SETSTATUS(rq_pci_startup_tests_write());
}

}  // inline namespace fncore_cb2
