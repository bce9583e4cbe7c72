// One entry of the phone's short code memory (the phone book): name, number
// and caller group of a location in the phone or on the SIM, the checks of
// typed numbers and names, and the phone's character table.
#pragma once

#include <kp31x/core.h>

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCISCM : public C_COREPCIBASE {
 public:
  C_31XPCISCM();
  ~C_31XPCISCM() override;
  C_31XPCISCM(const C_31XPCISCM&) = delete;
  C_31XPCISCM& operator=(const C_31XPCISCM&) = delete;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  virtual BOOL CHECKNUMBERCHARS(char* text);
  virtual BOOL CHECKNAMECHARS(char* text);
  virtual int GETNUMBEROFENTRIES();
  virtual int GETSCMNUMBERMAXLEN();
  virtual int GETSCMNAMEMAXLEN();
  virtual BYTE GETGROUPID();
  virtual void SETGROUPID(BYTE group);
  virtual BOOL CONVERTSCMCHARSTOMS(const char* source, char* destination);
  virtual BOOL CONVERTSCMCHARSFROMMS(const char* source, char* destination);

  BOOL CREATEBUFFERS();
  BOOL DELETEBUFFERS();
  BOOL ISMS() const;
  BOOL READNUMBEROFENTRIES();
  LPCSTR GETNUMBER() const { return m_szNumber; }
  LPCSTR GETNAME() const { return m_szName; }

  BYTE* m_pTable = nullptr;
  char* m_pValidNumberChars = nullptr;
  char m_szNumber[31] = {};
  char m_szName[21] = {};
  BYTE m_nGroupId = 255;
  WORD m_nLocation = 0;
  WORD m_nMemory = 0;
  WORD m_nEntries = 125;

 private:
  bool location_ok();
};

}  // inline namespace kp31x_cb1

