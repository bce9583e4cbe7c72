// Product data of the phone: its identity (serial number, hardware version),
// the production data edited together, the special factory set, the sleep
// test, the field test display, the warranty state and the default user files.
#pragma once

#include <kp31x/core.h>

#include <cstdint>

// Control objects that hold product data in public members and exchange it with the phone through
// the overridden GETDATAFROMPHONE and SETDATATOPHONE. Not every class goes both ways: the factory
// set and the sleep test override only the write, the field test display only the read. The
// production data class extends the identity class and so carries its texts and flags as well.
// Texts sit in fixed arrays inside the object, so whatever fills them has to leave room for the
// NUL.
inline namespace kp31x_cb1 {

// No enumerators, but a fixed WORD base, so it can hold any WORD value; an integer still needs an
// explicit cast such as MENU_TYPES(0).
enum MENU_TYPES : WORD {};

class KP31X_API C_31XPCIPHONEID : public C_COREPCIBASE {
 public:
  C_31XPCIPHONEID();
  ~C_31XPCIPHONEID() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  void SETHWVERSIONDIRTY(WORD flag);

  char m_szSerialNumber[201] = {};
  char m_szHwVersion[11] = {};
  WORD m_bHwVersionDirty = 0;  // the hardware version was not read

 private:
  bool m_bWriteFailed = false;  // the status is a failed write's, not a failed read's
};

class KP31X_API C_31XPCIPRODUCTIONDATAEDIT : public C_31XPCIPHONEID {
 public:
  C_31XPCIPRODUCTIONDATAEDIT();
  ~C_31XPCIPRODUCTIONDATAEDIT() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  WORD ISPRODEDITDIRTY() const;
  void SETPRODEDITDIRTY(WORD flag);
  MENU_TYPES GETSAVETYPE() const;

  char m_szManufactureMonth[201] = {};
  char m_szOrderNumber[201] = {};
  char m_szProductCode[201] = {};
  char m_szPsn[201] = {};
  // Separate from the inherited m_szHwVersion: this one takes 200 characters and a NUL, the
  // inherited one only 10, so a copy to the shorter must be bounded.
  char m_szHardwareVersion[201] = {};
  WORD m_bChanged = 0;
  MENU_TYPES m_eSaveType = MENU_TYPES(0);
};

class KP31X_API C_31XPCISPECIALFACTORYSET : public C_COREPCIBASE {
 public:
  C_31XPCISPECIALFACTORYSET();
  ~C_31XPCISPECIALFACTORYSET() override;
  BOOL SETDATATOPHONE() override;
  void SETACTION(WORD n);
  BOOL ISACTION(WORD n) const;

  // Eight bits wide although SETACTION and ISACTION take a WORD; a number above 255 cannot be kept
  // here whole.
  BYTE m_nActions = 0;
};

class KP31X_API C_31XPCISLEEPTEST : public C_COREPCIBASE {
 public:
  C_31XPCISLEEPTEST();
  ~C_31XPCISLEEPTEST() override;
  BOOL SETDATATOPHONE() override;
  long GETSLEEPTIME();
  void SETSLEEPTIME(long ms);

  // 32 bits even where long has 64: the largest time is 2147483647 ms, about 24.8 days.
  std::int32_t m_nSleepTime = 0;
};

class KP31X_API C_31XPCIFIELDTESTDISPLAY : public C_COREPCIBASE {
 public:
  C_31XPCIFIELDTESTDISPLAY();
  ~C_31XPCIFIELDTESTDISPLAY() override;
  BOOL GETDATAFROMPHONE() override;

  BYTE m_nDisplay = 255;
  BYTE m_nDisplayStatus = 255;
  BYTE m_nTextSize = 100;
  char m_szText[256] = {};
};

class KP31X_API C_31XPCIWARRANTYSTATE : public C_COREPCIBASE {
 public:
  C_31XPCIWARRANTYSTATE();
  ~C_31XPCIWARRANTYSTATE() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL ISUSE() const;
  BOOL ISDEFECTIVE() const;

  char m_szState[18] = {};
  char m_szRepairDate[18] = {};
  char m_szWarrantyDate[18] = {};
};

class KP31X_API C_31XPCIDEFAULTUSER : public C_COREPCIBASE {
 public:
  C_31XPCIDEFAULTUSER();
  ~C_31XPCIDEFAULTUSER() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  WORD ISWUGFILENAME() const;
  WORD ISCLIFILENAME() const;
  WORD ISPPFILENAME() const;
  WORD ISUIFILENAME() const;
  WORD ISOPERATORLOGOFILENAME() const;
  BOOL WRITEPPFROMFILE();
  // The result is unsigned, so a negative failure code would reach the caller as a huge size.
  DWORD FILESIZE(LPCSTR file_name);

  char m_szWugFile[256] = {};
  char m_szCliFile[256] = {};
  char m_szPpFile[256] = {};
  char m_szUiFile[256] = {};
  char m_szOperatorLogoFile[256] = {};
  char m_szSpare[256] = {};
  char m_szHwVersion[11] = {};
};

}  // inline namespace kp31x_cb1
