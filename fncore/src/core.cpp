// The core classes and the library-wide core state.
#include <fncore/core.h>
#include <fncore/state.h>

#include <algorithm>
#include <cstring>

namespace fncore {

namespace {
// All the classes below share this one instance and keep pointers into it, so what one object
// writes, the others see at once.
CoreState g_core;
}

CoreState& core_state() { return g_core; }
// Assigns defaults in place instead of making a new instance, so the m_pCore and port pointers
// held by live objects stay valid while the values behind them start over.
void reset_core_state() { g_core = CoreState{}; }

// The limit excludes the terminator: field must hold limit + 1 bytes, and all of them are cleared
// first. That clearing supplies the final zero, which strncpy leaves out when text reaches the
// limit. A null text leaves the field empty. Text must not point into field, because it would be
// wiped before the copy.
void copy_text(char* field, std::size_t limit, const char* text) {
  std::memset(field, 0, limit + 1);
  if (text) std::strncpy(field, text, limit);
}

// Here size counts the terminator, unlike the limit of copy_text. The whole buffer is cleared, so
// the caller must own all size bytes, not just the length of the text.
void copy_out(LPSTR buffer, std::size_t size, const char* text) {
  if (!buffer || size == 0) return;
  std::memset(buffer, 0, size);
  // At most size - 1 characters are copied, so the last cleared byte stays zero: "3.30" with size
  // 3 gives "3.". The check for size 0 above keeps this subtraction from wrapping.
  if (text) std::memcpy(buffer, text, std::min(std::strlen(text), size - 1));
}

// Searches the table row by row, so statuses need not be contiguous or sorted. A status without a
// row, such as 4, falls through to 11020.
WORD status_index(WORD status) {
  struct Row {
    WORD status, id;
  };
  static constexpr Row kRows[] = {
      {pci::kOk, 11000},
      {pci::kNotSupported, 11001},
      {pci::kFileError, 11002},
      {pci::kMemory, 11003},
      {pci::kInvalidData, 11004},
      {pci::kInvalidParameter, 11005},
      {pci::kGeneral, 11006},
      {pci::kMath, 11007},
      {pci::kNoResponse, 11008},
      {pci::kWrongResponse, 11009},
      {pci::kTimeOut, 11010},
      {pci::kRegistration, 11011},
      {pci::kUnregulated, 11012},
      {pci::kTemperature, 11013},
      {pci::kNoProductInfo, 11014},
      {pci::kWarrantyLocked, 11015},
      {pci::kWarrantyNotAvailable, 11016},
      {pci::kNoVersion, 11017},
      {pci::kStringTooLong, 11018},
      {pci::kInvalidUse, 11019},
  };
  for (const Row& r : kRows)
    if (r.status == status) return r.id;
  return 11020;
}

}  // namespace fncore

using fncore::core_state;

inline namespace fncore_cb2 {

// ---------------------------------------------------------------------------
// C_COREPCISTATUS

C_COREPCISTATUS::C_COREPCISTATUS() : m_pCore(&core_state()), m_nStatus(0) {}
C_COREPCISTATUS::~C_COREPCISTATUS() = default;
WORD C_COREPCISTATUS::GETSTATUSINDEX() { return fncore::status_index(m_nStatus); }
// Returns TRUE for status 0 alone, which lets an operation record its outcome and return success
// or failure in one statement.
BOOL C_COREPCISTATUS::SETSTATUS(WORD status) {
  m_nStatus = status;
  return status == 0;
}

// ---------------------------------------------------------------------------
// C_COREPCIBASE

C_COREPCIBASE::C_COREPCIBASE() = default;
C_COREPCIBASE::~C_COREPCIBASE() = default;
WORD C_COREPCIBASE::GETSTATUSINDEX() { return C_COREPCISTATUS::GETSTATUSINDEX(); }
// Stores the status and yields FALSE, since the status is not 0. The operations below use it as
// their default until a derived class overrides them.
BOOL C_COREPCIBASE::not_supported() { return SETSTATUS(fncore::pci::kNotSupported); }
BOOL C_COREPCIBASE::GETDATAFROMPHONE() { return not_supported(); }
BOOL C_COREPCIBASE::SETDATATOPHONE() { return not_supported(); }
BOOL C_COREPCIBASE::SETTESTON() { return not_supported(); }
BOOL C_COREPCIBASE::SETTESTOFF() { return not_supported(); }
BOOL C_COREPCIBASE::SETTUNEON() { return not_supported(); }
BOOL C_COREPCIBASE::SETTUNEOFF() { return not_supported(); }
BOOL C_COREPCIBASE::CHANGETUNE() { return not_supported(); }

// ---------------------------------------------------------------------------
// C_COREPCIMAIN

C_COREPCIMAIN::C_COREPCIMAIN()
    : m_pnPort(&core_state().port_index), m_pnIrq(&core_state().irq), m_pnBase(&core_state().base) {
  // This is the shared flag, so constructing a main object marks the connection as not open for
  // every object in the library.
  m_pCore->connection_open = 0;
  m_pCore->port_ready = 1;
}
C_COREPCIMAIN::~C_COREPCIMAIN() = default;
// Points into the shared state, not at a copy: the text changes with the next set call or state
// reset. Callers that need it longer must copy it.
LPCSTR C_COREPCIMAIN::GETPHONEVERSION() { return m_pCore->version; }
LPCSTR C_COREPCIMAIN::GETPSN() { return m_pCore->psn; }
LPCSTR C_COREPCIMAIN::GETPHONEDESIGNATOR() { return m_pCore->designator; }
LPCSTR C_COREPCIMAIN::GETSERIALNUMBER() { return m_pCore->serial; }

// The port is 1-based for the caller and stored 0-based. The range check comes before the first
// write, so a refused port leaves all three settings as they were.
BOOL C_COREPCIMAIN::SETPORT(WORD port, WORD irq, WORD base) {
  if (port < 1 || port > 4) return FALSE;
  static constexpr WORD kIrq[] = {4, 3, 4, 3};
  static constexpr WORD kBase[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  *m_pnPort = port - 1;
  // The standard values apply when both are 0: port 3 then gets IRQ 4 and base 0x3E8. If just one
  // is 0 it is stored as given, so IRQ 7 with base 0 stores 7 and 0.
  if (irq == 0 && base == 0) {
    *m_pnIrq = kIrq[port - 1];
    *m_pnBase = kBase[port - 1];
  } else {
    *m_pnIrq = irq;
    *m_pnBase = base;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// C_COREPCIFNMAIN

C_COREPCIFNMAIN::C_COREPCIFNMAIN()
    : m_pnPort(&core_state().port_index),
      m_pnIrq(&core_state().irq),
      m_pnBase(&core_state().base),
      m_pnPortReady(&core_state().port_ready) {
  // Clears the connection flag but leaves port_ready alone; the C_COREPCIMAIN constructor is what
  // sets that one.
  m_pCore->connection_open = 0;
}
C_COREPCIFNMAIN::~C_COREPCIFNMAIN() = default;
LPCSTR C_COREPCIFNMAIN::GETPHONEVERSION() { return m_pCore->version; }
LPCSTR C_COREPCIFNMAIN::GETPSN() { return m_pCore->psn; }
WORD C_COREPCIFNMAIN::SETPHONEIDENTIFIED(WORD flag) {
  m_pCore->identified = flag;
  return flag;
}
void C_COREPCIFNMAIN::RESERVED() {}
WORD C_COREPCIFNMAIN::ISPHONEIDENTIFIED() { return m_pCore->identified; }
LPCSTR C_COREPCIFNMAIN::GETPHONEDESIGNATOR() { return m_pCore->designator; }
void C_COREPCIFNMAIN::SETPHONEVERSION(LPCSTR text) {
  fncore::copy_text(m_pCore->version, fncore::kVersionChars, text);
}
void C_COREPCIFNMAIN::SETPSN(LPCSTR text) { fncore::copy_text(m_pCore->psn, fncore::kPsnChars, text); }
LPCSTR C_COREPCIFNMAIN::GETSERIALNUMBER() { return m_pCore->serial; }
void C_COREPCIFNMAIN::SETPHONEDESIGNATOR(LPCSTR text) {
  fncore::copy_text(m_pCore->designator, fncore::kDesignatorChars, text);
}
void C_COREPCIFNMAIN::SETSERIALNUMBER(LPCSTR text) {
  fncore::copy_text(m_pCore->serial, fncore::kSerialChars, text);
}
WORD C_COREPCIFNMAIN::ISCONNECTIONOPEN() const { return m_pCore->connection_open; }

// ---------------------------------------------------------------------------
// C_COREPCIFAULTLOG

C_COREPCIFAULTLOG::C_COREPCIFAULTLOG() : m_record{} {}
C_COREPCIFAULTLOG::~C_COREPCIFAULTLOG() = default;

}  // inline namespace fncore_cb2
