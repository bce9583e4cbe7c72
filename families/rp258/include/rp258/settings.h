// The third family's settings classes: user settings, product profile
// options, default values, start-up self-test selection, the phone identity
// view and the short code memory.
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

class FNCORE_API C_WPCIUSER : public C_COREPCIBASE {
 public:
  C_WPCIUSER();
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL CHECKSECURITYID(LPCSTR text, LPSTR out);
  BOOL CHECKWAKEUPMESSAGECHARS(LPCSTR text, LPSTR out);
  BOOL CONVERTSCMCHARSTOMS(LPCSTR text, LPSTR out);
  BOOL CONVERTSCMCHARSFROMMS(LPCSTR text, LPSTR out);
  // The wake-up message holds a value to write: set until a read fails to
  // get it, and again by whoever gives it one (typed, or loaded from a
  // file). SETDATATOPHONE checks and writes it only while set, so a write
  // after a read that did not get it never blanks the phone's message.
  bool m_bWakeUpKnown = true;
  char m_szSecurityId[6];
  char m_szMasterCode[11];
  char m_szWakeUpMessage[31];

 protected:
  // The wake-up message from the phone, and a text in the PC's characters
  // to it.
  BOOL READWAKEUPMESSAGE();
  BOOL SENDWAKEUPMESSAGE(LPCSTR text);
};

class FNCORE_API C_WPCIPPS : public C_COREPCIBASE {
 public:
  C_WPCIPPS();
  ~C_WPCIPPS() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  WORD GETVALUE(WORD option);
  BOOL SETVALUE(WORD option, WORD value);
  WORD GETOPTIONCOUNT(WORD option);
  WORD SHIFTRIGHT(WORD value, WORD mask);
  WORD SHIFTLEFT(WORD value, WORD mask);
  WORD m_nOptions = 7;
  WORD* m_pnMasks = nullptr;
  WORD* m_pnSettings = nullptr;
};

class FNCORE_API C_WPCIFACTORY : public C_COREPCIBASE {
 public:
  BOOL SETDATATOPHONE() override;
  WORD m_nMode = 1;  // 1 full defaults, 0 short defaults
};

class FNCORE_API C_WPCISTUPSTS : public C_COREPCIBASE {
 public:
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL TESTBITON(WORD bit, const BYTE* set);
  void SETTESTBIT(WORD bit, BYTE* set, BOOL on);
  WORD m_nFlags[4] = {};  // tests 5, 6, 7, 8
  BYTE m_bits[3] = {};
};

class FNCORE_API C_WPCIVIEWPHONEID : public C_COREPCIBASE {
 public:
  C_WPCIVIEWPHONEID();
  BOOL GETDATAFROMPHONE() override;
  // Fields 1..14 as the identity window numbers them.
  LPCSTR FIELD(WORD n) const;
  char m_szVersion[201], m_szIdentity[201], m_szItem278[201], m_szItem279[201], m_szItem281[201];
  char m_szProductCode[201], m_szSerial[201], m_szField8[201];
  char m_szFactoryDigits[5];
  char m_szField10[201], m_szCode258[201], m_szCode257[201], m_szPsn[200], m_szField14[201];

 protected:
  bool m_bReadFactoryDigits = true;  // the KP270 phones have none to show
};

class FNCORE_API C_WPCISCM : public C_COREPCIBASE {
 public:
  C_WPCISCM();
  ~C_WPCISCM() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  virtual BOOL CHECKNUMBERCHARS(LPSTR text);
  virtual BOOL CHECKNAMECHARS(LPSTR text);
  virtual WORD GETNUMBEROFENTRIES();
  virtual WORD GETSCMNUMBERMAXLEN();
  virtual WORD GETSCMNAMEMAXLEN();
  virtual BOOL CONVERTSCMCHARSTOMS(LPCSTR text, LPSTR out);
  virtual BOOL CONVERTSCMCHARSFROMMS(LPCSTR text, LPSTR out);
  char m_szNumber[31] = {};
  char m_szName[21] = {};
  WORD m_nIndex = 0;

 private:
  BYTE* m_pTable = nullptr;
  BYTE* m_pNumberChars = nullptr;
};

}  // inline namespace fncore_cb2
