// The user settings a customer keeps in the phone (security code, wake-up
// note, calendar, alarm, menu settings, voice box, mode names, caller groups,
// speed dials), read and written in one go, and the list-settings file that
// keeps the lists across a repair.
#pragma once

#include <kp31x/core.h>

#include <string>
#include <vector>

inline namespace kp31x_cb1 {

struct KP31X_API C_GroupId {
  C_GroupId();
  ~C_GroupId();
  BYTE m_nIndex = 0;
  char m_szName[256];
  BYTE m_nValue1 = 0, m_nValue2 = 0;
  WORD m_nLogoLength;
  BYTE m_aLogo[256];
};

struct KP31X_API C_Calendar {
  C_Calendar();
  ~C_Calendar();
  BYTE m_nField1 = 0;
  WORD m_nField2 = 0;
  BYTE m_aFields3to7[5] = {};
  WORD m_nField8 = 0;
  BYTE m_aFields9to13[5] = {};
  char m_szText[256];
  char m_szText2[33];
};

struct KP31X_API C_ModeName {
  C_ModeName();
  ~C_ModeName();
  BYTE m_nMode = 0;
  char m_szName[33];
};

struct KP31X_API C_ScmSpeedDial {
  C_ScmSpeedDial();
  ~C_ScmSpeedDial();
  BYTE m_nKey = 0;
  BYTE m_nLocation = 0;
  WORD m_nMemory = 0;
};

struct C_MenuSetting {
  BYTE index, first, second;
};

class KP31X_API C_31XPCIUSER : public C_COREPCIBASE {
 public:
  C_31XPCIUSER();
  ~C_31XPCIUSER() override;
  C_31XPCIUSER(const C_31XPCIUSER&) = delete;
  C_31XPCIUSER& operator=(const C_31XPCIUSER&) = delete;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  virtual WORD GETSIZE();

  BOOL GETMENUSETTING(WORD n, BYTE& a, BYTE& b, BYTE& c);
  BOOL SETMENUSETTING(WORD n, BYTE x, BYTE y, BYTE z);
  BOOL SAVELISTSETTINGS(LPCSTR file_name);
  BOOL LOADLISTSETTINGS(LPCSTR file_name);
  BOOL GETALARM(BYTE& hour, BYTE& minute);
  void SETALARM(int flag, BYTE hour, BYTE minute);
  void GETVOICEBOX(LPSTR name, LPSTR number, BYTE& flag);
  void SETVOICEBOX(LPCSTR name, LPCSTR number, BYTE flag);
  void SETWAKEUPMESSAGE(LPCSTR text);
  void SETSECURITYID(LPCSTR text);
  BOOL ISEDITFLAG() const;
  void SETERRORTABLE(int flag, int index);

  char m_szSecurityId[6] = {};
  BYTE* m_pPicture = nullptr;
  char m_szWakeUpMessage[53] = {};
  char m_szVoiceBoxName[51] = {};
  char m_szVoiceBoxNumber[51] = {};
  BYTE m_nVoiceBoxFlag = 0;
  WORD m_nMenuSettingCount = 38;
  BYTE m_nAlarmHour = 0, m_nAlarmMinute = 0, m_bAlarm = 0;
  std::vector<C_ScmSpeedDial> m_SpeedDials;
  std::vector<C_MenuSetting> m_MenuSettings;
  std::vector<C_ModeName> m_ModeNames;
  std::vector<C_GroupId> m_Groups;
  std::vector<C_Calendar> m_Calendar;
  WORD m_bEdit = 0;
  WORD m_aErrors[4] = {};

 protected:
  BOOL CHECKWAKEUPMESSAGECHARS(LPCSTR text, LPSTR output);
  BOOL CONVERTSCMCHARSTOMS(const char* source, char* destination);
  BOOL CONVERTSCMCHARSFROMMS(const char* source, char* destination);
  void FREELISTS(int flag);

 private:
  // The operation's first failure; true when it is 129 (the phone is gone).
  bool note(WORD status);
  WORD m_nFirstError = 0;
};

}  // inline namespace kp31x_cb1
