// The user settings of the phone's owner: security code, wake-up note (text
// and picture), calendar items, alarm, menu settings, voice box, mode names,
// caller groups and speed-dial keys, read in one operation and written back
// in one; the lists also go to and from a list-settings file.
#pragma once

#include "classes/user_lists.h"
#include "core/core.h"

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIUSER : public C_COREPCIBASE {
 public:
  C_31XPCIUSER();
  ~C_31XPCIUSER() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  virtual WORD GETSIZE();  // the picture's bytes: 84 x 48 pixels, one bit each

  BOOL GETMENUSETTING(WORD n, BYTE& a, BYTE& b, BYTE& c);
  BOOL SETMENUSETTING(WORD n, BYTE x, BYTE y, BYTE z);
  BOOL SAVELISTSETTINGS(LPCSTR file_name);
  BOOL LOADLISTSETTINGS(LPCSTR file_name);
  BOOL GETALARM(BYTE& hour, BYTE& minute);
  void SETALARM(BOOL flag, BYTE hour, BYTE minute);
  // Each text at most 50 characters and a zero byte (51 bytes).
  void GETVOICEBOX(LPSTR name, LPSTR number, BYTE& flag);
  void SETVOICEBOX(LPCSTR name, LPCSTR number, BYTE flag);
  // Both texts are kept terminated: at most 52 and 5 characters.
  void SETWAKEUPMESSAGE(LPCSTR text);
  void SETSECURITYID(LPCSTR text);
  BOOL ISEDITFLAG();
  // Index -1 sets all four flags; 0..3 one of them.
  void SETERRORTABLE(BOOL flag, int index);

  char m_szSecurityId[6];
  BYTE* m_pbPicture;
  char m_szWakeUpMessage[53];  // PC (OEM) characters
  char m_szVoiceBoxName[50];   // padded with zero bytes
  char m_szVoiceBoxNumber[50];
  BYTE m_nVoiceBoxFlag = 0;
  WORD m_nMenuSettingCount = 38;
  BYTE m_nAlarmHour = 0, m_nAlarmMinute = 0, m_nAlarmFlag = 0;
  C_RecordList<C_ScmSpeedDial> m_SpeedDials;
  C_RecordList<C_MenuSetting> m_MenuSettings;
  C_RecordList<C_ModeName> m_ModeNames;
  C_RecordList<C_GroupId> m_GroupIds;
  C_RecordList<C_Calendar> m_Calendar;
  WORD m_nEditFlag = 0;  // non-zero: only the security code and the wake-up note
  WORD m_anErrorTable[4];  // 1: that group failed (wake-up note, menu settings, caller groups)

 protected:
  BOOL CHECKWAKEUPMESSAGECHARS(LPCSTR text, LPSTR output);
  BOOL CONVERTSCMCHARSTOMS(LPCSTR source, LPSTR destination);
  BOOL CONVERTSCMCHARSFROMMS(LPCSTR source, LPSTR destination);
  void FREELISTS(BOOL with_menu_settings);

 private:
  kp31x::classes::UserLists lists();
  // The groups of each operation.
  bool read_lists(WORD& first);
  bool write_lists(WORD& first);
};

}  // inline namespace kp31x_cb1
