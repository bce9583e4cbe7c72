// The control core of the first code base as a user-interface library sees
// it: the status every control object keeps, the common operations every
// dialog drives, and the user interface's main object (the phone's identity
// and bus configuration). All of them share one block of library-wide state
// inside the library, so an object built by the user-interface library sees
// the connection the library opened.
//
// The classes live in an inline namespace of this code base: code names them
// plainly, while their symbols never meet those of another code base's
// classes of the same names in the same process.
#pragma once

#include <plat/types.h>

#include <kp31x/pci_status.h>

#include <functional>

#define KP31X_API VARDO_EXPORT

inline namespace kp31x_cb1 {

class KP31X_API C_COREPCISTATUS {
 public:
  C_COREPCISTATUS();
  virtual WORD GETSTATUSINDEX();
  // Objects are deleted through the core types.
  virtual ~C_COREPCISTATUS();

  BOOL SETSTATUS(WORD status);
  WORD GETSTATUS() const;
  BOOL ISSTATUSOK() const;
  BOOL ISSTATUSNORESPONSE() const;
  WORD ISOK() const;  // the library-wide connection flag

 protected:
  WORD* m_pnConnection;
  WORD m_nStatus;
};

class KP31X_API C_COREPCIBASE : public C_COREPCISTATUS {
 public:
  C_COREPCIBASE();
  ~C_COREPCIBASE() override;
  WORD GETSTATUSINDEX() override;
  virtual BOOL GETDATAFROMPHONE();
  virtual BOOL SETDATATOPHONE();
  virtual BOOL SETTESTON();
  virtual BOOL SETTESTOFF();
  virtual BOOL SETTUNEON();
  virtual BOOL SETTUNEOFF();
  virtual BOOL CHANGETUNE();

  WORD ISTESTON() const;
  WORD ISTUNEON() const;
  void SETTESTFLAG(WORD flag);
  void SETTUNEFLAG(WORD flag);
  WORD GETTESTNAME() const;
  WORD GETTUNENAME() const;
  WORD GETTUNESTART() const;
  void SETTESTNAME(WORD name);
  void SETTUNENAME(WORD name);
  void SETTUNESTART(WORD start);

 protected:
  BOOL not_supported();
  WORD m_bTest = 0;
  WORD m_bTune = 0;
  WORD m_nTestName = 0;
  WORD m_nTuneName = 0;
  WORD m_nTuneStart = 0;
};

// The identity texts and the bus configuration as the user-interface
// library sees them. Slots of 10 or more are refused by every accessor.
class KP31X_API C_COREPCIMAIN : public C_COREPCISTATUS {
 public:
  C_COREPCIMAIN();
  ~C_COREPCIMAIN() override;
  virtual LPCSTR GETPHONEVERSION();
  virtual LPCSTR GETPSN();
  virtual BOOL SETLOCALMODETOPHONE() = 0;
  virtual BOOL SETNORMALMODETOPHONE() = 0;
  virtual BOOL ISLOCALMODE() = 0;
  virtual WORD GETCELLULARTYPE() = 0;
  virtual LPCSTR GETPHONEDESIGNATOR();
  virtual LPCSTR GETSERIALNUMBER();

  // The model code with only [A-Za-z0-9_-] kept (others '_'): the form to
  // use where it names a file, a directory or a profile section.
  LPCSTR GETPHONEDESIGNATORNAME();

  BOOL SETPORT(WORD port, WORD irq, WORD base, WORD slot);
  void SETCONNECTION(WORD slot, WORD bus_type);
  WORD GETCONNECTION(WORD slot) const;
  void SETTRAVIXBUS(WORD slot, WORD bus);
  WORD GETTRAVIXBUS(WORD slot) const;

  // The library's tables and its ProductFound word.
  WORD* m_pnPort;
  WORD* m_pnIrq;
  WORD* m_pnBase;
  WORD* m_pnProductFound;
};

// A check the library makes before each request it sends to the phone. While
// it answers true nothing more is sent: each request fails unanswered
// (PCI_NO_RESPONSE), so a long transfer ends at its next request. A dialog
// with a Cancel sets it for the length of its transfer (its progress
// window's CheckCancel, which also keeps the windows painted) and clears it
// with an empty check.
KP31X_API void PCISETSTOPCHECK(std::function<bool()> check);
// True when the check stopped a request since the check was set.
KP31X_API bool PCISTOPPED();

}  // inline namespace kp31x_cb1
