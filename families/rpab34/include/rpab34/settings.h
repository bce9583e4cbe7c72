// RPAB34's settings classes: a settings dialog reads a group of phone
// settings with GETDATAFROMPHONE into the public fields, lets the user edit
// them and writes them back with SETDATATOPHONE.
//
// Unless a class says otherwise, a read goes on past an item that fails
// (its field left empty) and reports the first failure; no response from
// the phone (102) ends it at once.
//
// Texts between the phone and the PC go through the phone's character
// table: phone code n is PC character rq_phone_char(n).
#pragma once

#include <fncore/core.h>

// The phone's character table, both ways; a PC character the phone has no
// code for becomes '?'.
FNCORE_API BYTE rq_phone_char(BYTE code);
FNCORE_API BYTE rq_phone_code(BYTE character);

inline namespace fncore_cb2 {

class FNCORE_API C_RQPCIUSER : public C_COREPCIBASE {
 public:
  C_RQPCIUSER();
  ~C_RQPCIUSER() override;
  C_RQPCIUSER(const C_RQPCIUSER&) = delete;
  C_RQPCIUSER& operator=(const C_RQPCIUSER&) = delete;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;

  // True when every character may stand in a wake-up message; the allowed
  // ones are copied to `out` (as long as `text`, terminated) when given.
  BOOL CHECKWAKEUPMESSAGECHARS(LPCSTR text, LPSTR out = nullptr);
  // The checks SETDATATOPHONE makes before it sends anything, made alone:
  // false, status 52, when the phone would be refused the security code or
  // the wake-up message. A caller that writes other items first asks here.
  BOOL CHECKDATA();
  // Phone codes to PC characters (codes below 10 become blanks), and back.
  void CONVERTSCMCHARSTOMS(LPSTR text);
  void CONVERTSCMCHARSFROMMS(LPSTR text);

  // The phone security code is a secret: it is never traced, and where it
  // is kept is the user-interface library's concern.
  char m_szSecurityCode[6] = {};
  char m_szUiText[11] = {};
  char m_szWakeUp[53] = {};
  BYTE* m_pMenu = nullptr;  // menu settings, indexes 0 .. m_nMenuLast
  WORD m_nMenuLast = 38;

  // Which items hold a value to write. All are set until a read fails on
  // some: a read leaves set only the items it got, so a write after a
  // failed read never blanks what the phone keeps; a value given to an item
  // since (typed, or loaded from a file) sets its flag again. SETDATATOPHONE
  // checks and writes only the items whose flag is set.
  bool m_bSecurityCodeKnown = true;
  bool m_bUiTextKnown = true;  // read only: no write carries the text
  bool m_bWakeUpKnown = true;
  bool* m_pMenuKnown = nullptr;  // one flag per menu setting
};

// The user settings of the phones that also keep a wake-up graphic.
class FNCORE_API C_QPCIUSER : public C_RQPCIUSER {
 public:
  C_QPCIUSER();
  ~C_QPCIUSER() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;

  // Five bands of eight pixel rows, 83 columns each.
  BYTE m_abBlocks[426] = {};
  bool m_bGraphicKnown = true;  // as the other items' flags
};

class FNCORE_API C_RQPCIPPS : public C_COREPCIBASE {
 public:
  C_RQPCIPPS();
  ~C_RQPCIPPS() override;
  C_RQPCIPPS(const C_RQPCIPPS&) = delete;
  C_RQPCIPPS& operator=(const C_RQPCIPPS&) = delete;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  // The number of values option n takes (0 for an option beyond the table).
  virtual WORD GETOPTIONCOUNT(WORD n);
  virtual void CREATETABLES();

  // Option n's value in the profile word, and the word with it replaced.
  WORD GETVALUE(WORD n);
  void SETVALUE(WORD n, WORD value);
  // A value moved past the trailing zero bits of a mask, and back.
  WORD SHIFTRIGHT(WORD value, WORD mask);
  WORD SHIFTLEFT(WORD value, WORD mask);

  WORD* m_pnMasks = nullptr;
  WORD* m_pnCounts = nullptr;
  WORD m_nOptions = 0;
  BYTE* m_pProfile = nullptr;  // two bytes: the word, low byte first

 protected:
  WORD profile_word() const;
  void set_profile_word(WORD word);
  void set_tables(const WORD* masks, const WORD* counts, WORD options);
};

// The one hardware option the phone keeps in a byte of its memory.
class FNCORE_API C_RQPCIHWSETTINGS : public C_RQPCIPPS {
 public:
  C_RQPCIHWSETTINGS();
  ~C_RQPCIHWSETTINGS() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  void CREATETABLES() override;
};

class FNCORE_API C_QPCIPPS : public C_RQPCIPPS {
 public:
  C_QPCIPPS();
  ~C_QPCIPPS() override;
  void CREATETABLES() override;
};

class FNCORE_API C_RQPCIFACTORY : public C_COREPCIBASE {
 public:
  C_RQPCIFACTORY();
  ~C_RQPCIFACTORY() override;
  // Kind 0 the user-interface defaults, 1 the factory set, 2 the full set.
  BOOL SETDATATOPHONE() override;

  WORD m_nKind = 0;
};

class FNCORE_API C_RQPCISTUPSTS : public C_COREPCIBASE {
 public:
  C_RQPCISTUPSTS();
  ~C_RQPCISTUPSTS() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;

  WORD m_bTest315 = 0;  // the start-up tests run at power-on
  WORD m_bTest317 = 0;
};

class FNCORE_API C_RQPCIVIEWPHONEID : public C_COREPCIBASE {
 public:
  C_RQPCIVIEWPHONEID();
  ~C_RQPCIVIEWPHONEID() override;
  // Every text with its own status; always true.
  BOOL GETDATAFROMPHONE() override;

  char m_aszText[12][201] = {};
  WORD m_anStatus[12] = {};
};

class FNCORE_API C_RQPCINETWORK : public C_COREPCIBASE {
 public:
  C_RQPCINETWORK();
  ~C_RQPCINETWORK() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  // One part of an over-the-air message from the part buffer.
  virtual BOOL SETOTADATATOPHONE(BYTE group, BYTE message, BYTE part, BYTE parts, BYTE length, BYTE* result);

  WORD GETOPERATORNAMEMAXLEN();
  BOOL GETIMEIFROMPHONE();
  BOOL GETOTADATAFROMPHONE(BYTE group, BYTE message, BYTE part, BYTE* exists, BYTE* parts, BYTE* length);
  BOOL GETVASSETTINGFROMPHONE(BYTE type, BYTE index, BYTE* exists, BYTE* length);
  BOOL SETVASSETTINGTOPHONE(BYTE type, BYTE length, BYTE index, BYTE* result);
  BOOL GETSCMRINGINGTONEFROMPHONE(BYTE index, BYTE* exists, BYTE* tone);  // three bytes
  BOOL SETSCMRINGINGTONETOPHONE(BYTE index, const BYTE* tone, BYTE* result);
  BOOL GETCBTOPICFROMPHONE(BYTE index, BYTE* exists);
  BOOL SETCBTOPICTOPHONE(BYTE index, BYTE* result);
  // The operator codes as BCD words: "244" is 0x42F4, "01" is 0x1010.
  WORD STR2MCC(LPCSTR text);
  void MCC2STR(WORD code, LPSTR text);  // four bytes
  WORD STR2MNC(LPCSTR text);
  void MNC2STR(WORD code, LPSTR text);  // three bytes

  WORD m_nMinTime = 0;
  WORD m_nMaxTime = 0;
  WORD m_nControl = 260;  // 260 + the control's letter from 'a'
  char m_szNetworkCode[4] = {};
  char m_szCountryCode[4] = {};
  char m_szOperatorName[11] = {};
  char m_szImei[21] = {};
  BYTE m_abOtaPart[110] = {};
  BYTE m_abVasFirst[110] = {};
  BYTE m_abVasSecond[110] = {};
  char m_szVasName[21] = {};
  char m_szTopicFirst[111] = {};
  char m_szTopicSecond[111] = {};

 protected:
  // The message operations: extended phones of the extended range only.
  bool messages_allowed();
};

class FNCORE_API C_RQPCIWARRANTYSTATE : public C_COREPCIBASE {
 public:
  C_RQPCIWARRANTYSTATE();
  ~C_RQPCIWARRANTYSTATE() override;
  BOOL GETDATAFROMPHONE() override;
  // Only a defective phone is written, and then as exchanged.
  BOOL SETDATATOPHONE() override;

  char m_szCode[5] = {};
  char m_szState[10] = {};
};

class FNCORE_API C_RQPCISERVICENUMBERS : public C_COREPCIBASE {
 public:
  C_RQPCISERVICENUMBERS();
  ~C_RQPCISERVICENUMBERS() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;

  char m_aszName[3][17] = {};
  char m_aszNumber[3][4] = {};
};

class FNCORE_API C_QPCISCM : public C_COREPCIBASE {
 public:
  C_QPCISCM();
  ~C_QPCISCM() override;
  C_QPCISCM(const C_QPCISCM&) = delete;
  C_QPCISCM& operator=(const C_QPCISCM&) = delete;
  // The entry at the index: name and number.
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  // Characters a number cannot hold become '?' (false then).
  virtual BOOL CHECKNUMBERCHARS(LPSTR text);
  // Characters the phone cannot show become '?' (false then).
  virtual BOOL CHECKNAMECHARS(LPSTR text);
  virtual WORD GETNUMBEROFENTRIES();
  virtual WORD GETSCMNUMBERMAXLEN();
  virtual WORD GETSCMNAMEMAXLEN();
  virtual BOOL GETNUMBEROFENTRIESFROMPHONE();
  virtual void CONVERTSCMCHARSTOMS(LPSTR text);
  virtual void CONVERTSCMCHARSFROMMS(LPSTR text);

  BYTE* m_pTable = nullptr;    // the character table (256 entries)
  BYTE* m_pNumberChars = nullptr;  // the phone codes a number may hold, then 0
  char m_szNumber[31] = {};
  char m_szName[17] = {};
  WORD m_nIndex = 0;
  WORD m_nEntries = 0;  // 0 until the phone tells its count

 protected:
  void CREATEBUFFERS();
  void DELETEBUFFERS();
};

}  // inline namespace fncore_cb2
