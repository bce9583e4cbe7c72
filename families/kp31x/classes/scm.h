// One entry of the phone's short code memory (the phone book): name, number
// and caller group of a location in the phone's memory or on the SIM card,
// the checks of typed numbers and names, and the phone's character table.
#pragma once

#include "core/core.h"

namespace kp31x::classes {
// Indexed by the phone's character code: the PC (OEM) character. A
// permutation of 0..255.
extern const BYTE kPhoneToPc[256];
// The reverse: the phone code of a PC character.
BYTE pc_to_phone(BYTE pc);
}  // namespace kp31x::classes

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCISCM : public C_COREPCIBASE {
 public:
  C_31XPCISCM();
  ~C_31XPCISCM() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  virtual BOOL CHECKNUMBERCHARS(LPSTR text);
  virtual BOOL CHECKNAMECHARS(LPSTR text);
  virtual int GETNUMBEROFENTRIES();
  virtual int GETSCMNUMBERMAXLEN();
  virtual int GETSCMNAMEMAXLEN();
  virtual BYTE GETGROUPID();
  virtual void SETGROUPID(BYTE group);
  virtual BOOL CONVERTSCMCHARSTOMS(LPCSTR source, LPSTR destination);
  virtual BOOL CONVERTSCMCHARSFROMMS(LPCSTR source, LPSTR destination);

  BOOL CREATEBUFFERS();
  BOOL DELETEBUFFERS();
  BOOL ISMS();
  BOOL READNUMBEROFENTRIES();
  LPCSTR GETNUMBER() const { return m_szNumber; }
  LPCSTR GETNAME() const { return m_szName; }

  BYTE* m_pbConversionTable;
  char* m_pszValidNumberChars;  // in phone codes
  char m_szNumber[31];
  char m_szName[21];
  BYTE m_nGroupId;
  WORD m_nLocation;  // from 0; the phone counts from 1
  WORD m_nMemory;    // 0: the phone's memory, else the SIM card
  WORD m_nNumberOfEntries;

 private:
  WORD memory_id();
};

}  // inline namespace kp31x_cb1
