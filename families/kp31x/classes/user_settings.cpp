#include "classes/user_settings.h"

#include "classes/guard.h"
#include "classes/scm.h"
#include "pci/pci_wrappers.h"
#include "proc/pci_identity.h"

#include <plat/text.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

using kp31x::classes::no_phone;

namespace {

constexpr WORD kSecuritySetting = 2500;
// The wire counts calendar items and menu-setting passes in one byte; a
// phone that never says "no more" stops there.
constexpr int kCalendarItems = 255;
constexpr int kMenuPasses = 256;

// Remembers the first failure; true when the phone stopped responding, which
// ends the operation.
bool note(WORD& first, WORD rc) {
  if (rc && !first) first = rc;
  return rc == PCI_STATUS_NO_RESPONSE;
}

bool accepted(unsigned char c) {
  static const char kMarks[] = " -?!,.:\"'$()\xA3";
  static const unsigned char kLetters[] = {
      0xE5, 0xC5, 0xE4, 0xC4, 0xF6, 0xD6, 0xE0, 0xC0, 0xE1, 0xC1, 0xE3, 0xC3, 0xE2, 0xC2,
      0xE8, 0xC8, 0xE9, 0xC9, 0xEB, 0xCB, 0xEA, 0xCA, 0xEC, 0xCC, 0xED, 0xCD, 0xEE, 0xCE,
      0xF1, 0xD1, 0xFC, 0xDC, 0xF9, 0xD9, 0xFA, 0xDA, 0xFB, 0xDB, 0xF2, 0xD2, 0xF3, 0xD3,
      0xF4, 0xD4};
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (c && std::strchr(kMarks, c)) return true;
  return std::find(std::begin(kLetters), std::end(kLetters), c) != std::end(kLetters);
}

}  // namespace

inline namespace kp31x_cb1 {

C_31XPCIUSER::C_31XPCIUSER()
    : m_szSecurityId{}, m_pbPicture(nullptr), m_szWakeUpMessage{}, m_szVoiceBoxName{},
      m_szVoiceBoxNumber{}, m_anErrorTable{} {
  m_pbPicture = new (std::nothrow) BYTE[GETSIZE() + 1];
  if (m_pbPicture) std::memset(m_pbPicture, 0, GETSIZE() + 1);
}

C_31XPCIUSER::~C_31XPCIUSER() {
  FREELISTS(TRUE);
  delete[] m_pbPicture;
}

WORD C_31XPCIUSER::GETSIZE() { return 504; }

kp31x::classes::UserLists C_31XPCIUSER::lists() {
  return {m_GroupIds, m_Calendar, m_ModeNames, m_SpeedDials};
}

void C_31XPCIUSER::FREELISTS(BOOL with_menu_settings) {
  m_GroupIds.RemoveAll();
  m_Calendar.RemoveAll();
  if (with_menu_settings) m_MenuSettings.RemoveAll();
  m_ModeNames.RemoveAll();
  m_SpeedDials.RemoveAll();
}

BOOL C_31XPCIUSER::GETMENUSETTING(WORD n, BYTE& a, BYTE& b, BYTE& c) {
  if (n >= m_MenuSettings.GetCount()) return FALSE;
  const C_MenuSetting& r = **std::next(m_MenuSettings.begin(), n);
  a = r.m_nSecond;
  b = r.m_nIndex;
  c = r.m_nFirst;
  return TRUE;
}

BOOL C_31XPCIUSER::SETMENUSETTING(WORD n, BYTE x, BYTE y, BYTE z) {
  const int count = m_MenuSettings.GetCount();
  if (n > count) return FALSE;
  if (n == count) m_MenuSettings.AddTail(std::make_unique<C_MenuSetting>());
  C_MenuSetting& r = **std::next(m_MenuSettings.begin(), n);
  r.m_nIndex = x;
  r.m_nFirst = y;
  r.m_nSecond = z;
  return TRUE;
}

BOOL C_31XPCIUSER::SAVELISTSETTINGS(LPCSTR file_name) {
  return kp31x::classes::save_lists(file_name, lists());
}
BOOL C_31XPCIUSER::LOADLISTSETTINGS(LPCSTR file_name) {
  return kp31x::classes::load_lists(file_name, lists());
}

BOOL C_31XPCIUSER::GETALARM(BYTE& hour, BYTE& minute) {
  if (m_nAlarmFlag) {
    hour = m_nAlarmHour;
    minute = m_nAlarmMinute;
  }
  return m_nAlarmFlag;
}

void C_31XPCIUSER::SETALARM(BOOL flag, BYTE hour, BYTE minute) {
  m_nAlarmFlag = flag ? 1 : 0;
  if (flag) {
    m_nAlarmHour = hour;
    m_nAlarmMinute = minute;
  }
}

void C_31XPCIUSER::GETVOICEBOX(LPSTR name, LPSTR number, BYTE& flag) {
  if (name) {
    std::memcpy(name, m_szVoiceBoxName, sizeof m_szVoiceBoxName);
    name[sizeof m_szVoiceBoxName] = 0;
  }
  if (number) {
    std::memcpy(number, m_szVoiceBoxNumber, sizeof m_szVoiceBoxNumber);
    number[sizeof m_szVoiceBoxNumber] = 0;
  }
  flag = m_nVoiceBoxFlag;
}

void C_31XPCIUSER::SETVOICEBOX(LPCSTR name, LPCSTR number, BYTE flag) {
  std::memset(m_szVoiceBoxName, 0, sizeof m_szVoiceBoxName);
  std::memset(m_szVoiceBoxNumber, 0, sizeof m_szVoiceBoxNumber);
  // Fields of 50 characters without a terminator of their own.
  if (name) std::memcpy(m_szVoiceBoxName, name, strnlen(name, sizeof m_szVoiceBoxName));
  if (number) std::memcpy(m_szVoiceBoxNumber, number, strnlen(number, sizeof m_szVoiceBoxNumber));
  m_nVoiceBoxFlag = flag;
}

void C_31XPCIUSER::SETWAKEUPMESSAGE(LPCSTR text) {
  std::memset(m_szWakeUpMessage, 0, sizeof m_szWakeUpMessage);
  if (text) std::strncpy(m_szWakeUpMessage, text, sizeof m_szWakeUpMessage - 1);
}

void C_31XPCIUSER::SETSECURITYID(LPCSTR text) {
  std::memset(m_szSecurityId, 0, sizeof m_szSecurityId);
  if (text) std::strncpy(m_szSecurityId, text, sizeof m_szSecurityId - 1);
}

BOOL C_31XPCIUSER::ISEDITFLAG() { return m_nEditFlag; }

void C_31XPCIUSER::SETERRORTABLE(BOOL flag, int index) {
  if (index == -1) {
    for (WORD& e : m_anErrorTable) e = WORD(flag);
  } else if (index >= 0 && index < 4) {
    m_anErrorTable[index] = WORD(flag);
  } else {
    SETSTATUS(PCI_STATUS_INVALID_PARAMETER);
  }
}

BOOL C_31XPCIUSER::CHECKWAKEUPMESSAGECHARS(LPCSTR text, LPSTR output) {
  BOOL all = TRUE;
  for (const char* p = text; *p; ++p) {
    if (!accepted(static_cast<unsigned char>(*p))) {
      all = FALSE;
      continue;
    }
    if (output) *output++ = *p;
  }
  return all;
}

// The phone's codes below 10 are control codes: a blank goes in their place.
BOOL C_31XPCIUSER::CONVERTSCMCHARSTOMS(LPCSTR source, LPSTR destination) {
  std::size_t i = 0;
  for (; source[i]; ++i) {
    const BYTE code = kp31x::classes::pc_to_phone(BYTE(source[i]));
    destination[i] = char(code < 10 ? ' ' : code);
  }
  destination[i] = 0;
  return TRUE;
}

BOOL C_31XPCIUSER::CONVERTSCMCHARSFROMMS(LPCSTR source, LPSTR destination) {
  std::size_t i = 0;
  do {
    destination[i] = char(kp31x::classes::kPhoneToPc[BYTE(source[i])]);
  } while (source[i++]);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Reading

BOOL C_31XPCIUSER::GETDATAFROMPHONE() {
  if (no_phone(*this)) return FALSE;
  SETERRORTABLE(TRUE, -1);
  m_anErrorTable[3] = 0;
  FREELISTS(TRUE);
  WORD first = 0;
  auto end = [&](WORD status) { return SETSTATUS(status); };

  // The security code: kept only in the object, never traced.
  char code[200] = {};
  WORD rc = pci_settings_read(kSecuritySetting, code, sizeof code);
  SETSECURITYID(rc ? "" : code);
  std::memset(code, 0, sizeof code);
  if (note(first, rc)) return end(rc);

  char text[200] = {};
  BYTE width = 0, height = 0;
  rc = m_pbPicture ? pci_ddi_welcome_notes_read(53, text, GETSIZE(), &width, &height, m_pbPicture)
                   : 65;
  if (!rc) {
    text[sizeof text - 1] = 0;
    CONVERTSCMCHARSFROMMS(text, text);
    SETWAKEUPMESSAGE(text);
    m_anErrorTable[0] = 0;
  } else {
    if (m_pbPicture) std::memset(m_pbPicture, 0, GETSIZE() + 1);
    SETWAKEUPMESSAGE("");
  }
  if (note(first, rc)) return end(rc);
  if (m_nEditFlag) return end(first);

  if (read_lists(first)) return end(PCI_STATUS_NO_RESPONSE);
  return end(first);
}

// The groups after the wake-up note; true when the phone stopped responding.
bool C_31XPCIUSER::read_lists(WORD& first) {
  WORD rc = 0;
  // Calendar items, from 1 until the phone has no more.
  for (int item = 1; item <= kCalendarItems; ++item) {
    auto c = std::make_unique<C_Calendar>();
    rc = pci_ddi_calendar_item_query(BYTE(item), &c->m_Fields, 255, c->m_szText, 32, c->m_szText2);
    if (rc) {
      if (rc != PCI_STATUS_INVALID_PARAMETER) note(first, rc);
      break;
    }
    c->m_szText[255] = c->m_szText2[32] = 0;
    m_Calendar.AddTail(std::move(c));
  }
  if (rc == PCI_STATUS_NO_RESPONSE) return true;

  if (note(first, pci_ddi_alarm_time_query(&m_nAlarmFlag, &m_nAlarmHour, &m_nAlarmMinute)))
    return true;

  // Menu settings in passes: a setting whose first value is 255 gives the
  // count of the next pass; "not supported" ends a pass (the first) or the
  // reading (a later one).
  m_anErrorTable[1] = 0;
  WORD count = m_nMenuSettingCount;
  bool done = false;
  for (int pass = 0; pass < kMenuPasses && !done; ++pass) {
    WORD next = count;
    bool marked = false;
    for (WORD i = 0; i < count; ++i) {
      auto r = std::make_unique<C_MenuSetting>();
      r->m_nIndex = BYTE(i);
      rc = pci_ddi_ui_settings_get(BYTE(i), BYTE(pass), &r->m_nFirst, &r->m_nSecond);
      if (rc) {
        if (rc != PCI_STATUS_INVALID_PARAMETER) {
          m_anErrorTable[1] = 1;
          note(first, rc);
          done = true;
        } else if (pass > 0) {
          done = true;
        }
        break;
      }
      if (!marked && r->m_nFirst == 255) {
        next = i;
        marked = true;
      }
      m_MenuSettings.AddTail(std::move(r));
    }
    if (rc == PCI_STATUS_NO_RESPONSE) return true;
    count = next;
  }

  rc = pci_ddi_scm_entry_read(PCI_SCM_VOICE_BOX, 0, ScmNameArea{m_szVoiceBoxName, 50},
                              ScmNumberArea{m_szVoiceBoxNumber, 50}, &m_nVoiceBoxFlag);
  if (note(first, rc)) return true;

  for (int mode = 0; mode < 256; ++mode) {
    auto m = std::make_unique<C_ModeName>();
    rc = pci_ddi_mode_name_read(BYTE(mode), 32, m->m_szName, &m->m_nMode);
    if (rc) {
      if (rc != PCI_STATUS_INVALID_PARAMETER) note(first, rc);
      break;
    }
    m->m_szName[32] = 0;
    if (m->m_szName[0]) m_ModeNames.AddTail(std::move(m));
  }
  if (rc == PCI_STATUS_NO_RESPONSE) return true;

  m_anErrorTable[2] = 0;
  for (int index = 0; index < 256; ++index) {
    auto g = std::make_unique<C_GroupId>();
    rc = pci_ddi_scm_cli_group_read(BYTE(index), 255, g->m_szName, &g->m_nX, &g->m_nY, 255,
                                    &g->m_nLogoLength, g->m_abLogo);
    if (rc) {
      if (rc != PCI_STATUS_INVALID_PARAMETER) {
        m_anErrorTable[2] = 1;
        note(first, rc);
      }
      break;
    }
    g->m_szName[255] = 0;
    if (g->m_nLogoLength > 255) g->m_nLogoLength = 255;
    g->m_nIndex = BYTE(index);
    m_GroupIds.AddTail(std::move(g));
  }
  if (rc == PCI_STATUS_NO_RESPONSE) return true;

  for (BYTE key = 2; key <= 9; ++key) {
    auto s = std::make_unique<C_ScmSpeedDial>();
    s->m_nKey = key;
    rc = pci_ddi_scm_speed_key_read(key, &s->m_nMemory, &s->m_nLocation);
    if (rc == PCI_STATUS_NO_RESPONSE) return true;
    if (!rc && s->m_nLocation) m_SpeedDials.AddTail(std::move(s));
  }
  return false;
}

// ---------------------------------------------------------------------------
// Writing

BOOL C_31XPCIUSER::SETDATATOPHONE() {
  if (no_phone(*this)) return FALSE;
  SETERRORTABLE(TRUE, -1);
  m_anErrorTable[3] = 0;
  WORD first = 0;
  auto end = [&](WORD status) { return SETSTATUS(status); };

  // The security code goes back only as digits.
  const std::size_t n = strnlen(m_szSecurityId, sizeof m_szSecurityId - 1);
  bool digits = n > 0;
  for (std::size_t i = 0; i < n; ++i) digits = digits && m_szSecurityId[i] >= '0' && m_szSecurityId[i] <= '9';
  WORD rc = digits ? pci_settings_write(kSecuritySetting, std::string(m_szSecurityId, n).c_str())
                   : PCI_STATUS_INVALID_PARAMETER;
  if (note(first, rc)) return end(rc);

  // The wake-up text is checked in the ANSI set (on a copy: the object's
  // text stays as it is) and sent in phone codes.
  const std::string oem(m_szWakeUpMessage, strnlen(m_szWakeUpMessage, sizeof m_szWakeUpMessage - 1));
  std::string ansi(oem);
  for (char& c : ansi) c = plat::text::oem_to_ansi(c);
  if (CHECKWAKEUPMESSAGECHARS(ansi.c_str(), nullptr)) {
    char phone[256] = {};
    CONVERTSCMCHARSTOMS(oem.c_str(), phone);
    rc = pci_ddi_welcome_note_text_store(phone);
  } else {
    rc = PCI_STATUS_INVALID_PARAMETER;
  }
  if (note(first, rc)) return end(rc);

  rc = m_pbPicture ? pci_ddi_welcome_note_bitmap_store(m_pbPicture, 48, 84) : 65;
  if (!rc) m_anErrorTable[0] = 0;
  if (note(first, rc)) return end(rc);
  if (m_nEditFlag) return end(first);

  if (write_lists(first)) return end(PCI_STATUS_NO_RESPONSE);
  return end(first);
}

bool C_31XPCIUSER::write_lists(WORD& first) {
  BYTE hour = 0, minute = 0;
  if (GETALARM(hour, minute) && note(first, pci_ddi_alarm_time_set(hour, minute))) return true;

  m_anErrorTable[1] = 0;
  for (const auto& r : m_MenuSettings) {
    const WORD rc = pci_ddi_ui_settings_set(r->m_nIndex, r->m_nFirst, r->m_nSecond);
    if (rc == PCI_STATUS_INVALID_PARAMETER) continue;
    if (rc) m_anErrorTable[1] = 1;
    if (note(first, rc)) return true;
  }

  const std::string name(m_szVoiceBoxName, strnlen(m_szVoiceBoxName, sizeof m_szVoiceBoxName));
  const std::string number(m_szVoiceBoxNumber, strnlen(m_szVoiceBoxNumber, sizeof m_szVoiceBoxNumber));
  if (note(first, pci_ddi_scm_entry_write(PCI_SCM_VOICE_BOX, 0, ScmName{name.c_str()},
                                          ScmNumber{number.c_str()}, m_nVoiceBoxFlag)))
    return true;

  for (const auto& m : m_ModeNames) {
    m->m_szName[32] = 0;
    const WORD rc = pci_ddi_mode_name_write(m->m_nMode, m->m_szName);
    if (rc != 130 && note(first, rc)) return true;
  }

  m_anErrorTable[2] = 0;
  int position = 0;
  for (const auto& g : m_GroupIds) {
    if (position > 255) break;
    g->m_szName[255] = 0;
    const WORD length = g->m_nLogoLength > 256 ? 256 : g->m_nLogoLength;
    const WORD rc = pci_ddi_scm_cli_group_store(BYTE(position++), g->m_szName, g->m_nX, g->m_nY,
                                                length, g->m_abLogo);
    if (rc) m_anErrorTable[2] = 1;
    if (note(first, rc)) return true;
  }

  for (const auto& s : m_SpeedDials)
    if (note(first, pci_ddi_scm_speed_key_assign(s->m_nKey, s->m_nMemory, s->m_nLocation)))
      return true;

  for (const auto& c : m_Calendar) {
    c->m_szText[255] = c->m_szText2[32] = 0;
    BYTE r3 = 0;
    if (note(first, pci_ddi_calendar_item_set(&c->m_Fields, c->m_szText, c->m_szText2, &r3)))
      return true;
  }
  return false;
}

}  // inline namespace kp31x_cb1
