// The control core of the second code base, shared by the functionality
// libraries of the second to fourth families: the status every control
// object keeps, the common operations every dialog drives, the phone main
// object the user-interface library builds, and the library's own
// connection and fault-log objects.
//
// Each library that links fncore has its own copy of the core state
// (fncore/state.h): an object built by the user-interface library sees the
// connection its functionality library opened, and never another library's.
// The classes sit in an inline namespace of this code base, so the first
// code base's classes of the same names never bind to them.
#pragma once

#include <plat/types.h>

#include <phonelib/fault_log_phone_data.h>

#define FNCORE_API VARDO_EXPORT

namespace fncore {

// PCI statuses of this code base (0 is success). A transfer result reaches
// them through the library's own conversion.
namespace pci {
inline constexpr WORD kOk = 0;
inline constexpr WORD kNotSupported = 0x4000;
inline constexpr WORD kFileError = 1;
inline constexpr WORD kMemory = 2;
inline constexpr WORD kInvalidData = 51;
inline constexpr WORD kInvalidParameter = 52;
inline constexpr WORD kGeneral = 53;
inline constexpr WORD kMath = 101;
inline constexpr WORD kNoResponse = 102;
inline constexpr WORD kWrongResponse = 103;
inline constexpr WORD kTimeOut = 104;
inline constexpr WORD kRegistration = 105;
inline constexpr WORD kUnregulated = 201;
inline constexpr WORD kTemperature = 202;
inline constexpr WORD kNoProductInfo = 301;
inline constexpr WORD kWarrantyLocked = 302;
inline constexpr WORD kWarrantyNotAvailable = 303;
inline constexpr WORD kNoVersion = 304;
inline constexpr WORD kStringTooLong = 305;
inline constexpr WORD kInvalidUse = 306;
}  // namespace pci

// The user-interface string id (11000..11020) that explains a status.
WORD status_index(WORD status);

struct CoreState;

}  // namespace fncore

inline namespace fncore_cb2 {

class FNCORE_API C_COREPCISTATUS {
 public:
  C_COREPCISTATUS();
  virtual WORD GETSTATUSINDEX();
  // Objects are deleted through the core types.
  virtual ~C_COREPCISTATUS();

  // Stores the status; true when it is 0.
  BOOL SETSTATUS(WORD status);
  WORD GETSTATUS() const { return m_nStatus; }
  BOOL ISSTATUSOK() const { return m_nStatus == 0; }

 protected:
  fncore::CoreState* m_pCore;
  WORD m_nStatus;
};

// The base of every control class a dialog drives. An operation a family
// class does not override answers false with 0x4000 ("- Not supported").
class FNCORE_API C_COREPCIBASE : public C_COREPCISTATUS {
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

  WORD ISTESTON() const { return m_bTest; }
  WORD ISTUNEON() const { return m_bTune; }
  void SETTESTFLAG(WORD flag) { m_bTest = flag; }
  void SETTUNEFLAG(WORD flag) { m_bTune = flag; }
  WORD GETTESTNAME() const { return m_nTestName; }
  WORD GETTUNENAME() const { return m_nTuneName; }
  WORD GETTUNESTART() const { return m_nTuneStart; }
  void SETTESTNAME(WORD name) { m_nTestName = name; }
  void SETTUNENAME(WORD name) { m_nTuneName = name; }
  void SETTUNESTART(WORD start) { m_nTuneStart = start; }

 protected:
  BOOL not_supported();
  WORD m_bTest = 0;
  WORD m_bTune = 0;
  WORD m_nTestName = 0;
  WORD m_nTuneName = 0;
  WORD m_nTuneStart = 0;
};

// The phone main object, built by the user-interface library before the
// main program has the connection opened: building it marks the port
// settings ready (and clears the connection-open flag).
class FNCORE_API C_COREPCIMAIN : public C_COREPCISTATUS {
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

  // Port 1..4 (else false, nothing changed). IRQ and base both 0 take the
  // port's standard values; otherwise both are stored as given.
  BOOL SETPORT(WORD port, WORD irq, WORD base);

 protected:
  WORD* m_pnPort;  // the port index (port - 1)
  WORD* m_pnIrq;
  WORD* m_pnBase;
};

// The library's connection object: opens the phone's bus, identifies the
// phone and keeps its identity texts in the core state.
class FNCORE_API C_COREPCIFNMAIN : public C_COREPCISTATUS {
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
  // Bounded copies: at most 200, 20, 15 and 20 characters.
  virtual void SETPHONEVERSION(LPCSTR text);
  virtual void SETPSN(LPCSTR text);
  virtual LPCSTR GETSERIALNUMBER();
  virtual void SETPHONEDESIGNATOR(LPCSTR text);
  virtual void SETSERIALNUMBER(LPCSTR text);

  // The connection-open flag of the core state.
  WORD ISCONNECTIONOPEN() const;

 protected:
  WORD* m_pnPort;
  WORD* m_pnIrq;
  WORD* m_pnBase;
  WORD* m_pnPortReady;
};

// The library's fault-log object: READFROMPHONE fills the record that
// READFAULTLOGDATA hands to the main program.
class FNCORE_API C_COREPCIFAULTLOG : public C_COREPCISTATUS {
 public:
  C_COREPCIFAULTLOG();
  ~C_COREPCIFAULTLOG() override;
  virtual BOOL READFROMPHONE() = 0;
  const FAULT_LOG_PHONE_DATA& record() const { return m_record; }

 protected:
  FAULT_LOG_PHONE_DATA m_record;
};

}  // inline namespace fncore_cb2
