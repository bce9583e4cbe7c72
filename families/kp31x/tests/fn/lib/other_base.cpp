// A library whose control core has the same class names, with state and
// answers of its own: built once as another code base that keeps its classes
// in no namespace, and once as another library of this code base (the same
// namespace, so the very same symbol names). Loaded beside KP31X.so, neither
// may bind to the other's classes.
#include <plat/module.h>

#define EXPORTED __attribute__((visibility("default")))

#ifdef SAME_CODE_BASE
inline namespace kp31x_cb1 {
#endif

namespace {
WORD other_connection = 7;
}

class EXPORTED C_COREPCISTATUS {
 public:
  C_COREPCISTATUS();
  virtual WORD GETSTATUSINDEX();
  virtual ~C_COREPCISTATUS();
  BOOL SETSTATUS(WORD status);
  WORD ISOK() const;

 protected:
  WORD* m_pnConnection;
  WORD m_nStatus;
};

class EXPORTED C_COREPCIMAIN : public C_COREPCISTATUS {
 public:
  C_COREPCIMAIN();
  void SETCONNECTION(WORD slot, WORD bus_type);
  WORD GETCONNECTION(WORD slot) const;
};

C_COREPCISTATUS::C_COREPCISTATUS() : m_pnConnection(&other_connection), m_nStatus(0) {}
C_COREPCISTATUS::~C_COREPCISTATUS() = default;
WORD C_COREPCISTATUS::GETSTATUSINDEX() { return WORD(12000 + m_nStatus); }
BOOL C_COREPCISTATUS::SETSTATUS(WORD status) {
  m_nStatus = status;
  return status == 0;
}
WORD C_COREPCISTATUS::ISOK() const { return *m_pnConnection; }

namespace {
WORD other_table[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
}
C_COREPCIMAIN::C_COREPCIMAIN() { other_connection = 7; }
void C_COREPCIMAIN::SETCONNECTION(WORD slot, WORD bus_type) {
  if (slot < 10) other_table[slot] = bus_type;
}
WORD C_COREPCIMAIN::GETCONNECTION(WORD slot) const { return slot < 10 ? other_table[slot] : 0; }
#ifdef SAME_CODE_BASE
}  // inline namespace kp31x_cb1
#endif

namespace {

WORD other_isok() {
  C_COREPCIMAIN m;
  return m.ISOK();
}
WORD other_status_index(WORD status) {
  C_COREPCISTATUS s;
  s.SETSTATUS(status);
  return s.GETSTATUSINDEX();
}
WORD other_connection_of(WORD slot) {
  C_COREPCIMAIN m;
  return m.GETCONNECTION(slot);
}

const plat::mod::Export kExports[] = {
    {0, "other_isok", reinterpret_cast<void*>(other_isok)},
    {0, "other_status_index", reinterpret_cast<void*>(other_status_index)},
    {0, "other_connection_of", reinterpret_cast<void*>(other_connection_of)},
};

}  // namespace

VARDO_MODULE(kExports, nullptr, nullptr)
