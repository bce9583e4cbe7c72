// The control core's classes inside the library: the connection object's
// view of the phone's identity and bus configuration, and the fault-log
// reader. What the user-interface library sees is <kp31x/core.h>.
#pragma once

#include <kp31x/core.h>

inline namespace kp31x_cb1 {

// The same, seen from the library's connection object.
class C_COREPCIFNMAIN : public C_COREPCISTATUS {
 public:
  C_COREPCIFNMAIN();
  ~C_COREPCIFNMAIN() override;
  virtual LPCSTR GETPHONEVERSION();
  virtual LPCSTR GETPSN();
  virtual WORD SETPHONEIDENTIFIED(WORD flag);
  virtual void RESERVED();
  virtual BOOL OPENCONNECTION() = 0;
  virtual BOOL CLOSECONNECTION() = 0;
  virtual WORD ISPHONEIDENTIFIED();
  virtual LPCSTR GETPHONEDESIGNATOR();
  virtual BOOL IDENTIFYPHONE() = 0;
  virtual void SETPHONEVERSION(LPCSTR text);
  virtual void SETPSN(LPCSTR text);
  virtual LPCSTR GETSERIALNUMBER();
  virtual void SETPHONEDESIGNATOR(LPCSTR text);
  virtual void SETSERIALNUMBER(LPCSTR text);

  BOOL SETPORT(WORD port, WORD irq, WORD base, WORD slot);
  void SETCONNECTION(WORD slot, WORD bus_type);
  WORD GETCONNECTION(WORD slot) const;
  void SETTRAVIXBUS(WORD slot, WORD bus);
  WORD GETTRAVIXBUS(WORD slot) const;
  WORD GETPORT(WORD slot) const;
  WORD GETIRQ(WORD slot) const;
  WORD GETBASE(WORD slot) const;

 protected:
  WORD* m_pnPort;
  WORD* m_pnIrq;
  WORD* m_pnBase;
  WORD* m_pnProductFound;
};

class C_COREPCIFAULTLOG : public C_COREPCISTATUS {
 public:
  ~C_COREPCIFAULTLOG() override;
  virtual BOOL READFROMPHONE() = 0;
};

}  // inline namespace kp31x_cb1
