#include "core/core.h"

#include "core/state.h"

#include "proc/phone_data.h"

#include <cstring>

namespace kp31x::core {

namespace {
LibraryState g_state;
}

LibraryState& state() { return g_state; }
void reset_state() { g_state = LibraryState{}; }

void copy_text(char* field, std::size_t limit, const char* text) {
  std::memset(field, 0, limit + 1);
  if (!text) return;
  std::strncpy(field, text, limit);
}

std::string safe_name(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    out.push_back(ok ? c : '_');
  }
  return out;
}

bool phone_data_ready(C_COREPCISTATUS& object) {
  if (phone_data) return true;
  object.SETSTATUS(PCI_GENERAL_ERROR);
  return false;
}

WORD status_index(WORD status) {
  struct Row {
    WORD status, id;
  };
  static constexpr Row kRows[] = {
      {PCI_OK, 11000},
      {PCI_NOT_SUPPORTED, 11001},
      {PCI_FILE_ERROR, 11002},
      {PCI_MEMORY_ERROR, 11003},
      {PCI_INVALID_DATA, 11004},
      {PCI_INVALID_PARAMETER, 11005},
      {PCI_GENERAL_ERROR, 11006},
      {PCI_MATH_ERROR, 11007},
      {PCI_NO_RESPONSE, 11008},
      {PCI_WRONG_RESPONSE, 11009},
      {PCI_TIME_OUT, 11010},
      {PCI_REGISTRATION_ERROR, 11011},
      {PCI_UNREGULATED, 11012},
      {PCI_TEMPERATURE_ERROR, 11013},
      {PCI_NO_PRODUCT_INFO, 11014},
      {PCI_WARRANTY_LOCKED, 11015},
      {PCI_WARRANTY_NOT_AVAILABLE, 11016},
      {PCI_NO_VERSION, 11017},
      {PCI_STRING_TOO_LONG, 11018},
      {PCI_INVALID_USE, 11019},
  };
  for (const Row& r : kRows)
    if (r.status == status) return r.id;
  return 11020;
}

}  // namespace kp31x::core

using kp31x::core::kSlots;
using kp31x::core::state;

inline namespace kp31x_cb1 {

// ---------------------------------------------------------------------------
// C_COREPCISTATUS

C_COREPCISTATUS::C_COREPCISTATUS() : m_pnConnection(&state().connection), m_nStatus(0) {}
C_COREPCISTATUS::~C_COREPCISTATUS() = default;
WORD C_COREPCISTATUS::GETSTATUSINDEX() { return kp31x::core::status_index(m_nStatus); }
BOOL C_COREPCISTATUS::SETSTATUS(WORD status) {
  m_nStatus = status;
  return status == 0;
}
WORD C_COREPCISTATUS::GETSTATUS() const { return m_nStatus; }
BOOL C_COREPCISTATUS::ISSTATUSOK() const { return m_nStatus == 0; }
BOOL C_COREPCISTATUS::ISSTATUSNORESPONSE() const { return m_nStatus == PCI_NO_RESPONSE; }
WORD C_COREPCISTATUS::ISOK() const { return *m_pnConnection; }

// ---------------------------------------------------------------------------
// C_COREPCIBASE

C_COREPCIBASE::C_COREPCIBASE() = default;
C_COREPCIBASE::~C_COREPCIBASE() = default;
WORD C_COREPCIBASE::GETSTATUSINDEX() { return C_COREPCISTATUS::GETSTATUSINDEX(); }
BOOL C_COREPCIBASE::not_supported() { return SETSTATUS(PCI_NOT_SUPPORTED); }
BOOL C_COREPCIBASE::GETDATAFROMPHONE() { return not_supported(); }
BOOL C_COREPCIBASE::SETDATATOPHONE() { return not_supported(); }
BOOL C_COREPCIBASE::SETTESTON() { return not_supported(); }
BOOL C_COREPCIBASE::SETTESTOFF() { return not_supported(); }
BOOL C_COREPCIBASE::SETTUNEON() { return not_supported(); }
BOOL C_COREPCIBASE::SETTUNEOFF() { return not_supported(); }
BOOL C_COREPCIBASE::CHANGETUNE() { return not_supported(); }
WORD C_COREPCIBASE::ISTESTON() const { return m_bTest; }
WORD C_COREPCIBASE::ISTUNEON() const { return m_bTune; }
void C_COREPCIBASE::SETTESTFLAG(WORD flag) { m_bTest = flag; }
void C_COREPCIBASE::SETTUNEFLAG(WORD flag) { m_bTune = flag; }
WORD C_COREPCIBASE::GETTESTNAME() const { return m_nTestName; }
WORD C_COREPCIBASE::GETTUNENAME() const { return m_nTuneName; }
WORD C_COREPCIBASE::GETTUNESTART() const { return m_nTuneStart; }
void C_COREPCIBASE::SETTESTNAME(WORD name) { m_nTestName = name; }
void C_COREPCIBASE::SETTUNENAME(WORD name) { m_nTuneName = name; }
void C_COREPCIBASE::SETTUNESTART(WORD start) { m_nTuneStart = start; }

// ---------------------------------------------------------------------------
// The bus configuration, shared by both main classes.

namespace {

BOOL set_port(WORD port, WORD irq, WORD base, WORD slot) {
  if (port < 1 || port > 4 || slot >= kSlots) return FALSE;
  static constexpr WORD kIrq[] = {4, 3, 4, 3};
  static constexpr WORD kBase[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  auto& s = state();
  s.port[slot] = port;
  if (irq || base) {
    s.irq[slot] = irq;
    s.base[slot] = base;
  } else {
    s.irq[slot] = kIrq[port - 1];
    s.base[slot] = kBase[port - 1];
  }
  return TRUE;
}
void set_connection(WORD slot, WORD bus_type) {
  if (slot < kSlots) state().bus_type[slot] = bus_type;
}
WORD get_connection(WORD slot) { return slot < kSlots ? state().bus_type[slot] : 0; }
void set_box_bus(WORD slot, WORD bus) {
  if (slot < kSlots) state().box_bus[slot] = bus;
}
WORD get_box_bus(WORD slot) { return slot < kSlots ? state().box_bus[slot] : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// C_COREPCIMAIN

C_COREPCIMAIN::C_COREPCIMAIN()
    : m_pnPort(state().port),
      m_pnIrq(state().irq),
      m_pnBase(state().base),
      m_pnProductFound(&state().product_found) {
  state().connection = 0;
}
C_COREPCIMAIN::~C_COREPCIMAIN() = default;
LPCSTR C_COREPCIMAIN::GETPHONEVERSION() { return state().version; }
LPCSTR C_COREPCIMAIN::GETPSN() { return state().psn; }
LPCSTR C_COREPCIMAIN::GETPHONEDESIGNATOR() { return state().designator; }
LPCSTR C_COREPCIMAIN::GETSERIALNUMBER() { return state().serial; }
LPCSTR C_COREPCIMAIN::GETPHONEDESIGNATORNAME() { return state().designator_name; }
BOOL C_COREPCIMAIN::SETPORT(WORD port, WORD irq, WORD base, WORD slot) {
  return set_port(port, irq, base, slot);
}
void C_COREPCIMAIN::SETCONNECTION(WORD slot, WORD bus_type) { set_connection(slot, bus_type); }
WORD C_COREPCIMAIN::GETCONNECTION(WORD slot) const { return get_connection(slot); }
void C_COREPCIMAIN::SETTRAVIXBUS(WORD slot, WORD bus) { set_box_bus(slot, bus); }
WORD C_COREPCIMAIN::GETTRAVIXBUS(WORD slot) const { return get_box_bus(slot); }

// ---------------------------------------------------------------------------
// C_COREPCIFNMAIN

C_COREPCIFNMAIN::C_COREPCIFNMAIN()
    : m_pnPort(state().port),
      m_pnIrq(state().irq),
      m_pnBase(state().base),
      m_pnProductFound(&state().product_found) {
  state().connection = 0;
}
C_COREPCIFNMAIN::~C_COREPCIFNMAIN() = default;
LPCSTR C_COREPCIFNMAIN::GETPHONEVERSION() { return state().version; }
LPCSTR C_COREPCIFNMAIN::GETPSN() { return state().psn; }
WORD C_COREPCIFNMAIN::SETPHONEIDENTIFIED(WORD flag) { return state().identified = flag; }
void C_COREPCIFNMAIN::RESERVED() {}
WORD C_COREPCIFNMAIN::ISPHONEIDENTIFIED() { return state().identified; }
LPCSTR C_COREPCIFNMAIN::GETPHONEDESIGNATOR() { return state().designator; }
void C_COREPCIFNMAIN::SETPHONEVERSION(LPCSTR text) {
  kp31x::core::copy_text(state().version, kp31x::core::kVersionChars, text);
}
void C_COREPCIFNMAIN::SETPSN(LPCSTR text) {
  kp31x::core::copy_text(state().psn, kp31x::core::kPsnChars, text);
}
LPCSTR C_COREPCIFNMAIN::GETSERIALNUMBER() { return state().serial; }
void C_COREPCIFNMAIN::SETPHONEDESIGNATOR(LPCSTR text) {
  auto& s = state();
  kp31x::core::copy_text(s.designator, kp31x::core::kDesignatorChars, text);
  kp31x::core::copy_text(s.designator_name, kp31x::core::kDesignatorChars,
                         kp31x::core::safe_name(s.designator).c_str());
}
void C_COREPCIFNMAIN::SETSERIALNUMBER(LPCSTR text) {
  kp31x::core::copy_text(state().serial, kp31x::core::kSerialChars, text);
}
BOOL C_COREPCIFNMAIN::SETPORT(WORD port, WORD irq, WORD base, WORD slot) {
  return set_port(port, irq, base, slot);
}
void C_COREPCIFNMAIN::SETCONNECTION(WORD slot, WORD bus_type) { set_connection(slot, bus_type); }
WORD C_COREPCIFNMAIN::GETCONNECTION(WORD slot) const { return get_connection(slot); }
void C_COREPCIFNMAIN::SETTRAVIXBUS(WORD slot, WORD bus) { set_box_bus(slot, bus); }
WORD C_COREPCIFNMAIN::GETTRAVIXBUS(WORD slot) const { return get_box_bus(slot); }
WORD C_COREPCIFNMAIN::GETPORT(WORD slot) const { return slot < kSlots ? state().port[slot] : 0; }
WORD C_COREPCIFNMAIN::GETIRQ(WORD slot) const { return slot < kSlots ? state().irq[slot] : 0; }
WORD C_COREPCIFNMAIN::GETBASE(WORD slot) const { return slot < kSlots ? state().base[slot] : 0; }

C_COREPCIFAULTLOG::~C_COREPCIFAULTLOG() = default;

}  // inline namespace kp31x_cb1
