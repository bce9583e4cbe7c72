/*
 * Holds a phone's user settings in memory: GETDATAFROMPHONE fills the members and lists from the
 * phone, SETDATATOPHONE writes them back, and the list-settings pair saves and loads four of the
 * lists as a file. Both transfers pass statuses through note, which keeps the first failure and
 * asks for an early stop when the phone gives no response. They share m_aErrors, where a non-zero
 * entry marks an area that failed or was not reached. With m_bEdit set, both stop after the
 * welcome note.
 */
#include <kp31x/user.h>

#include "classes/scm.h"
#include "pci/pci_wrappers.h"
#include "proc/pci_identity.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/text.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// 504 bytes hold 48 by 84 pixels at one bit each (48 * 84 / 8), the dimensions SETDATATOPHONE
// hands over with the picture.
constexpr WORD kPictureSize = 504;
constexpr int kMaxMenuPasses = 256;
constexpr int kMaxCalendarItems = 255;

// Inverts kPhoneCharTable by search: the position of the byte is its code. If the table holds a
// byte twice, the lowest code wins; a byte it lacks gives '?'.
BYTE phone_code(BYTE pc) {
  for (int code = 0; code < 256; ++code)
    if (kp31x::classes::kPhoneCharTable[code] == pc) return BYTE(code);
  return '?';
}

// One pass of the menu-settings reading: the settings 0 .. count - 1 of the
// pass are appended until one fails; the first whose first value is 255 gives
// the next pass's count. Answers the status of the failed read, 0 when every
// setting answered.
WORD read_menu_pass(std::vector<C_MenuSetting>& settings, BYTE pass, WORD& count) {
  WORD next = count;
  WORD rc = 0;
  for (WORD i = 0; i < count; ++i) {
    C_MenuSetting s{BYTE(i), 0, 0};
    rc = pci_ddi_ui_settings_get(BYTE(i), pass, &s.first, &s.second);
    if (rc) break;
    settings.push_back(s);
    // next == count means no 255 has been seen yet, since i stays below count. With count 10 and
    // 255 in settings 3 and 7, next becomes 3 and stays, so the next pass asks for 0 to 2.
    if (s.first == 255 && next == count) next = i;
  }
  count = next;
  return rc;
}

}  // namespace

inline namespace kp31x_cb1 {

C_GroupId::C_GroupId() : m_szName{}, m_nLogoLength(0), m_aLogo{} {}
C_GroupId::~C_GroupId() = default;
C_Calendar::C_Calendar() : m_szText{}, m_szText2{} {}
C_Calendar::~C_Calendar() = default;
C_ModeName::C_ModeName() : m_szName{} {}
C_ModeName::~C_ModeName() = default;
C_ScmSpeedDial::C_ScmSpeedDial() = default;
C_ScmSpeedDial::~C_ScmSpeedDial() = default;

C_31XPCIUSER::C_31XPCIUSER() : m_pPicture(new BYTE[kPictureSize + 1]()) {}

C_31XPCIUSER::~C_31XPCIUSER() {
  FREELISTS(1);
  delete[] m_pPicture;
}

WORD C_31XPCIUSER::GETSIZE() { return kPictureSize; }

// A zero flag spares the menu settings. LOADLISTSETTINGS passes it because the file does not carry
// them.
void C_31XPCIUSER::FREELISTS(int flag) {
  m_Groups.clear();
  m_Calendar.clear();
  if (flag) m_MenuSettings.clear();
  m_ModeNames.clear();
  m_SpeedDials.clear();
}

BOOL C_31XPCIUSER::GETMENUSETTING(WORD n, BYTE& a, BYTE& b, BYTE& c) {
  if (n >= m_MenuSettings.size()) return FALSE;
  a = m_MenuSettings[n].second;
  b = m_MenuSettings[n].index;
  c = m_MenuSettings[n].first;
  return TRUE;
}

// n equal to the size appends and a larger n is refused: with three settings stored, 3 adds a
// fourth and 4 returns FALSE.
BOOL C_31XPCIUSER::SETMENUSETTING(WORD n, BYTE x, BYTE y, BYTE z) {
  if (n == m_MenuSettings.size()) m_MenuSettings.push_back({});
  if (n >= m_MenuSettings.size()) return FALSE;
  m_MenuSettings[n] = {x, y, z};
  return TRUE;
}

// While the alarm is off, hour and minute are left untouched, so a caller that reads them anyway
// must set them first.
BOOL C_31XPCIUSER::GETALARM(BYTE& hour, BYTE& minute) {
  if (m_bAlarm) {
    hour = m_nAlarmHour;
    minute = m_nAlarmMinute;
  }
  return m_bAlarm;
}

void C_31XPCIUSER::SETALARM(int flag, BYTE hour, BYTE minute) {
  m_bAlarm = flag ? BYTE(flag) : 0;
  if (flag) {
    m_nAlarmHour = hour;
    m_nAlarmMinute = minute;
  }
}

void C_31XPCIUSER::GETVOICEBOX(LPSTR name, LPSTR number, BYTE& flag) {
  std::snprintf(name, 51, "%.50s", m_szVoiceBoxName);
  std::snprintf(number, 51, "%.50s", m_szVoiceBoxNumber);
  flag = m_nVoiceBoxFlag;
}

// strncpy adds no terminator to a source of 50 or more characters, so zeroing the fields first is
// what ends the text. A null pointer stores an empty one.
void C_31XPCIUSER::SETVOICEBOX(LPCSTR name, LPCSTR number, BYTE flag) {
  std::memset(m_szVoiceBoxName, 0, sizeof m_szVoiceBoxName);
  std::memset(m_szVoiceBoxNumber, 0, sizeof m_szVoiceBoxNumber);
  std::strncpy(m_szVoiceBoxName, name ? name : "", 50);
  std::strncpy(m_szVoiceBoxNumber, number ? number : "", 50);
  m_nVoiceBoxFlag = flag;
}

// Both texts are kept within their fields with a terminator.
void C_31XPCIUSER::SETWAKEUPMESSAGE(LPCSTR text) {
  std::memset(m_szWakeUpMessage, 0, sizeof m_szWakeUpMessage);
  std::strncpy(m_szWakeUpMessage, text ? text : "", sizeof m_szWakeUpMessage - 1);
}

void C_31XPCIUSER::SETSECURITYID(LPCSTR text) {
  std::memset(m_szSecurityId, 0, sizeof m_szSecurityId);
  std::strncpy(m_szSecurityId, text ? text : "", sizeof m_szSecurityId - 1);
}

BOOL C_31XPCIUSER::ISEDITFLAG() const { return m_bEdit; }

// Index -1 sets the whole table, 0 to 3 one entry, and other indexes are ignored. Entry 0 belongs
// to the welcome note, 1 to the menu settings and 2 to the caller groups.
void C_31XPCIUSER::SETERRORTABLE(int flag, int index) {
  if (index == -1) {
    for (WORD& e : m_aErrors) e = WORD(flag);
  } else if (index >= 0 && index < 4) {
    m_aErrors[index] = WORD(flag);
  }
}

BOOL C_31XPCIUSER::CONVERTSCMCHARSTOMS(const char* source, char* destination) {
  std::size_t i = 0;
  for (; source[i]; ++i) {
    const BYTE code = phone_code(BYTE(source[i]));
    // Codes 0 to 9 become a space; a code 0 left in place would end the text early.
    destination[i] = char(code < 10 ? 32 : code);
  }
  destination[i] = 0;
  return TRUE;
}

BOOL C_31XPCIUSER::CONVERTSCMCHARSFROMMS(const char* source, char* destination) {
  std::size_t i = 0;
  do {
    destination[i] = char(kp31x::classes::kPhoneCharTable[BYTE(source[i])]);
  } while (source[i++]);
  return TRUE;
}

// Expects text already converted to ANSI, which is why SETDATATOPHONE converts a copy first. A
// refused character makes the result FALSE but the scan goes on, so output, which may be null,
// receives the accepted ones.
BOOL C_31XPCIUSER::CHECKWAKEUPMESSAGECHARS(LPCSTR text, LPSTR output) {
  static constexpr char kMarks[] = " -?!,.:\"'$\xA3()";
  static constexpr char kLetters[] =
      "\xE5\xC5\xE4\xC4\xF6\xD6\xE0\xC0\xE1\xC1\xE3\xC3\xE2\xC2\xE8\xC8\xE9\xC9\xEB\xCB\xEA\xCA\xEC\xCC\xED\xCD"
      "\xEE\xCE\xF1\xD1\xFC\xDC\xF9\xD9\xFA\xDA\xFB\xDB\xF2\xD2\xF3\xD3\xF4\xD4";
  BOOL all = TRUE;
  std::size_t out = 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::strchr(kMarks, c) || std::strchr(kLetters, c);
    if (!ok) {
      all = FALSE;
      continue;
    }
    if (output) output[out++] = c;
  }
  return all;
}

// Keeps the first non-zero status for the final SETSTATUS, so a later failure cannot hide it. True
// means PCI_NO_RESPONSE and tells the caller to give up; after other failures the transfer can go
// on.
bool C_31XPCIUSER::note(WORD status) {
  if (status && !m_nFirstError) m_nFirstError = status;
  return status == PCI_NO_RESPONSE;
}

BOOL C_31XPCIUSER::GETDATAFROMPHONE() {
  m_nFirstError = 0;
  // Entries start as failed and are cleared further down, so an early return leaves the areas not
  // reached marked.
  SETERRORTABLE(1, -1);
  m_aErrors[3] = 0;
  // Emptied before the first read, so a transfer that stops early does not leave records of a
  // previous reading in the lists.
  FREELISTS(1);
  auto end = [this] { return SETSTATUS(m_nFirstError); };

  char buffer[201] = {};
  WORD rc = pci_settings_read(2500, buffer, 200);
  if (rc == 0) SETSECURITYID(buffer);
  else SETSECURITYID("");
  if (note(rc)) return end();

  char text[201] = {};
  BYTE w = 0, h = 0;
  rc = pci_ddi_welcome_notes_read(53, text, GETSIZE(), &w, &h, m_pPicture);
  if (rc == 0) {
    text[52] = 0;
    CONVERTSCMCHARSFROMMS(text, text);
    SETWAKEUPMESSAGE(text);
    m_aErrors[0] = 0;
  } else {
    std::memset(m_pPicture, 0, kPictureSize + 1);
    SETWAKEUPMESSAGE("");
    if (note(rc)) return end();
  }
  if (m_bEdit) return end();

  for (int i = 1; i <= kMaxCalendarItems; ++i) {
    C_Calendar c;
    DDI_CALENDAR_FIELDS f{};
    rc = pci_ddi_calendar_item_query(BYTE(i), &f, 255, c.m_szText, 32, c.m_szText2);
    if (rc) break;
    c.m_nField1 = f.a;
    c.m_nField2 = f.b;
    std::memcpy(c.m_aFields3to7, f.p, 5);
    c.m_nField8 = f.c;
    std::memcpy(c.m_aFields9to13, f.s, 5);
    m_Calendar.push_back(c);
  }
  // PCI_INVALID_PARAMETER is taken as the ordinary end of the list, the answer to an item number
  // past the last, and is not recorded.
  if (rc != PCI_INVALID_PARAMETER && note(rc)) return end();

  if (note(pci_ddi_alarm_time_query(&m_bAlarm, &m_nAlarmHour, &m_nAlarmMinute))) return end();

  m_aErrors[1] = 0;
  WORD count = m_nMenuSettingCount;
  for (int pass = 0; pass < kMaxMenuPasses; ++pass) {
    rc = read_menu_pass(m_MenuSettings, BYTE(pass), count);
    // The first pass may end with PCI_INVALID_PARAMETER, when count exceeds what the phone
    // accepts, and the next pass is still tried. From pass 1 on, the same status ends the reading
    // without marking an error.
    if (rc == 0 || (rc == PCI_INVALID_PARAMETER && pass == 0)) continue;
    if (rc != PCI_INVALID_PARAMETER) {
      m_aErrors[1] = 1;
      if (note(rc)) return end();
    }
    break;
  }

  rc = pci_ddi_scm_entry_read(PCI_SCM_VOICE_BOX, 0, ScmNameArea{m_szVoiceBoxName, 50},
                              ScmNumberArea{m_szVoiceBoxNumber, 50}, &m_nVoiceBoxFlag);
  // Terminates both texts even when fifty characters filled the field or the read failed.
  m_szVoiceBoxName[50] = m_szVoiceBoxNumber[50] = 0;
  if (note(rc)) return end();

  for (int i = 0; i <= 255; ++i) {
    C_ModeName m;
    rc = pci_ddi_mode_name_read(BYTE(i), 32, m.m_szName, &m.m_nMode);
    if (rc) break;
    m.m_szName[32] = 0;
    if (m.m_szName[0]) m_ModeNames.push_back(m);
  }
  if (rc != PCI_INVALID_PARAMETER && note(rc)) return end();

  m_aErrors[2] = 0;
  for (int i = 0; i <= 255; ++i) {
    C_GroupId g;
    rc = pci_ddi_scm_cli_group_read(BYTE(i), 255, g.m_szName, &g.m_nValue1, &g.m_nValue2, 255, &g.m_nLogoLength,
                                    g.m_aLogo);
    if (rc) {
      if (rc != PCI_INVALID_PARAMETER) {
        m_aErrors[2] = 1;
        // The result can be dropped here because the PCI_NO_RESPONSE test after the loop does the
        // stopping.
        note(rc);
      }
      break;
    }
    g.m_nIndex = BYTE(i);
    m_Groups.push_back(g);
  }
  if (rc == PCI_NO_RESPONSE) return end();

  // These reads bypass note: a key that fails is skipped without touching the first error, and so
  // is a key whose location is 0.
  for (BYTE key = 2; key <= 9; ++key) {
    C_ScmSpeedDial d;
    d.m_nKey = key;
    if (pci_ddi_scm_speed_key_read(key, &d.m_nMemory, &d.m_nLocation) == 0 && d.m_nLocation != 0)
      m_SpeedDials.push_back(d);
  }
  return end();
}

BOOL C_31XPCIUSER::SETDATATOPHONE() {
  m_nFirstError = 0;
  SETERRORTABLE(1, -1);
  m_aErrors[3] = 0;
  auto end = [this] { return SETSTATUS(m_nFirstError); };

  // An empty id or one with a non-digit is not written; PCI_INVALID_PARAMETER is noted instead and
  // the transfer goes on. "12A4" turns digits false at the A, and the && keeps it false at the 4.
  bool digits = m_szSecurityId[0] != 0;
  for (const char* p = m_szSecurityId; *p; ++p) digits = digits && *p >= '0' && *p <= '9';
  if (note(digits ? pci_settings_write(2500, m_szSecurityId) : PCI_INVALID_PARAMETER)) return end();

  char ansi[53] = {};
  for (std::size_t i = 0; i < sizeof ansi - 1 && m_szWakeUpMessage[i]; ++i)
    ansi[i] = plat::text::oem_to_ansi(m_szWakeUpMessage[i]);
  WORD rc;
  if (CHECKWAKEUPMESSAGECHARS(ansi, nullptr)) {
    char codes[256] = {};
    CONVERTSCMCHARSTOMS(m_szWakeUpMessage, codes);
    rc = pci_ddi_welcome_note_text_store(codes);
  } else {
    rc = PCI_INVALID_PARAMETER;
  }
  if (note(rc)) return end();
  rc = pci_ddi_welcome_note_bitmap_store(m_pPicture, 48, 84);
  if (rc == 0) m_aErrors[0] = 0;
  if (note(rc)) return end();
  if (m_bEdit) return end();

  BYTE hour = 0, minute = 0;
  if (GETALARM(hour, minute) && note(pci_ddi_alarm_time_set(hour, minute))) return end();

  m_aErrors[1] = 0;
  for (const C_MenuSetting& s : m_MenuSettings) {
    rc = pci_ddi_ui_settings_set(s.index, s.first, s.second);
    // A setting refused with PCI_INVALID_PARAMETER is passed over unrecorded; other failures mark
    // entry 1, and only a missing response ends the transfer.
    if (rc && rc != PCI_INVALID_PARAMETER) {
      m_aErrors[1] = 1;
      if (note(rc)) return end();
    }
  }

  if (note(pci_ddi_scm_entry_write(PCI_SCM_VOICE_BOX, 0, ScmName{m_szVoiceBoxName}, ScmNumber{m_szVoiceBoxNumber},
                                   m_nVoiceBoxFlag)))
    return end();

  for (const C_ModeName& m : m_ModeNames) {
    rc = pci_ddi_mode_name_write(m.m_nMode, m.m_szName);
    if (rc != PCI_WRONG_RESPONSE && note(rc)) return end();
  }

  m_aErrors[2] = 0;
  // A group is stored under its position in the list, not its m_nIndex. The limit of 256 keeps
  // BYTE(i) from wrapping round to 0 and overwriting the first group.
  for (std::size_t i = 0; i < m_Groups.size() && i < 256; ++i) {
    const C_GroupId& g = m_Groups[i];
    rc = pci_ddi_scm_cli_group_store(BYTE(i), g.m_szName, g.m_nValue1, g.m_nValue2,
                                     std::min<WORD>(g.m_nLogoLength, sizeof g.m_aLogo), g.m_aLogo);
    if (rc) m_aErrors[2] = 1;
    if (note(rc)) return end();
  }

  for (const C_ScmSpeedDial& d : m_SpeedDials)
    if (note(pci_ddi_scm_speed_key_assign(d.m_nKey, d.m_nMemory, d.m_nLocation))) return end();

  for (const C_Calendar& c : m_Calendar) {
    DDI_CALENDAR_FIELDS f{};
    f.a = c.m_nField1;
    f.b = c.m_nField2;
    std::memcpy(f.p, c.m_aFields3to7, 5);
    f.c = c.m_nField8;
    std::memcpy(f.s, c.m_aFields9to13, 5);
    BYTE r3 = 0;
    if (note(pci_ddi_calendar_item_set(&f, c.m_szText, c.m_szText2, &r3))) return end();
  }
  return end();
}

// ---------------------------------------------------------------------------
// The list-settings file

namespace {

class Writer {
 public:
  void raw(const void* p, std::size_t n) { bytes_.append(static_cast<const char*>(p), n); }
  void u8(BYTE v) { raw(&v, 1); }
  // Low byte first whatever the host's byte order: 2800 (0x0AF0) becomes F0 0A.
  void u16(WORD v) {
    const BYTE b[2] = {BYTE(v), BYTE(v >> 8)};
    raw(b, 2);
  }
  void tag(const char* t) { raw(t, std::strlen(t) + 1); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// After one short read or text mismatch ok_ stays false, and later reads fail without touching the
// file. The FILE is borrowed; LOADLISTSETTINGS closes it.
class Reader {
 public:
  explicit Reader(std::FILE* f) : f_(f) {}
  bool raw(void* p, std::size_t n) { return ok_ = ok_ && std::fread(p, 1, n, f_) == n; }
  bool u8(BYTE& v) { return raw(&v, 1); }
  bool u16(WORD& v) {
    BYTE b[2] = {};
    if (!raw(b, 2)) return false;
    v = WORD(b[0] | b[1] << 8);
    return true;
  }
  // A text of n bytes equal, up to its NUL, to the expected text.
  bool text(std::size_t n, const char* expected) {
    // The string keeps a zero behind its n characters, so strcmp stops even when the field itself
    // has none.
    std::string s(n, '\0');
    if (!raw(s.data(), n)) return false;
    return ok_ = std::strcmp(s.c_str(), expected) == 0;
  }
  bool ok() const { return ok_; }

 private:
  std::FILE* f_;
  bool ok_ = true;
};

constexpr const char* kTitles[4] = {"CLI GroupIds", "Calendar Items", "Mode Names", "Speed Dials"};

void write_title(Writer& w, const char* title, std::size_t count) {
  char t[32] = {};
  std::strncpy(t, title, sizeof t - 1);
  w.raw(t, sizeof t);
  w.u16(WORD(count));
}

}  // namespace

// LOADLISTSETTINGS reads the same widths in the same order, so a change here must be made there
// too. A group record, for example, takes 525 bytes: 10 for the tag with its zero, 1 index, 255
// name, 2 values, 2 length and 255 logo.
BOOL C_31XPCIUSER::SAVELISTSETTINGS(LPCSTR file_name) {
  // Composed whole and put in the earlier file's place at once, so a failed
  // save leaves that file as it was.
  Writer w;
  write_title(w, kTitles[0], m_Groups.size());
  for (const C_GroupId& g : m_Groups) {
    w.tag("C_GroupId");
    w.u8(g.m_nIndex);
    w.raw(g.m_szName, 255);
    w.u8(g.m_nValue1);
    w.u8(g.m_nValue2);
    w.u16(g.m_nLogoLength);
    w.raw(g.m_aLogo, 255);
  }
  write_title(w, kTitles[1], m_Calendar.size());
  for (const C_Calendar& c : m_Calendar) {
    w.tag("C_Calendar");
    w.u8(c.m_nField1);
    w.u16(c.m_nField2);
    w.raw(c.m_aFields3to7, 5);
    w.u16(c.m_nField8);
    w.raw(c.m_aFields9to13, 5);
    w.raw(c.m_szText, 255);
    w.raw(c.m_szText2, 32);
  }
  write_title(w, kTitles[2], m_ModeNames.size());
  for (const C_ModeName& m : m_ModeNames) {
    w.tag("C_ModeName");
    w.u8(m.m_nMode);
    w.raw(m.m_szName, 32);
  }
  write_title(w, kTitles[3], m_SpeedDials.size());
  for (const C_ScmSpeedDial& d : m_SpeedDials) {
    w.tag("C_ScmSpeedDial");
    w.u8(d.m_nKey);
    w.u8(d.m_nLocation);
    w.u16(d.m_nMemory);
  }
  return plat::file::write_whole(file_name ? file_name : "", w.bytes()) ? TRUE : FALSE;
}

// The lists are emptied before the file is opened, so a failed open leaves them empty, while a bad
// record leaves those read before it. Bytes after the fourth section are ignored.
BOOL C_31XPCIUSER::LOADLISTSETTINGS(LPCSTR file_name) {
  FREELISTS(0);
  std::FILE* f = plat::path::fopen(file_name ? file_name : "", "rb");
  if (!f) return FALSE;
  Reader r(f);
  WORD n = 0;
  bool ok = r.text(32, kTitles[0]) && r.u16(n);
  for (WORD i = 0; ok && i < n; ++i) {
    C_GroupId g;
    ok = r.text(10, "C_GroupId") && r.u8(g.m_nIndex) && r.raw(g.m_szName, 255) && r.u8(g.m_nValue1) &&
         r.u8(g.m_nValue2) && r.u16(g.m_nLogoLength) && r.raw(g.m_aLogo, 255);
    // A logo longer than its field is not a record of ours.
    ok = ok && g.m_nLogoLength <= 255;
    if (ok) m_Groups.push_back(g);
  }
  // If the title does not match, n still holds the previous section's count; the ok test in the
  // loop keeps it from being used.
  ok = ok && r.text(32, kTitles[1]) && r.u16(n);
  for (WORD i = 0; ok && i < n; ++i) {
    C_Calendar c;
    ok = r.text(11, "C_Calendar") && r.u8(c.m_nField1) && r.u16(c.m_nField2) && r.raw(c.m_aFields3to7, 5) &&
         r.u16(c.m_nField8) && r.raw(c.m_aFields9to13, 5) && r.raw(c.m_szText, 255) && r.raw(c.m_szText2, 32);
    if (ok) m_Calendar.push_back(c);
  }
  ok = ok && r.text(32, kTitles[2]) && r.u16(n);
  for (WORD i = 0; ok && i < n; ++i) {
    C_ModeName m;
    ok = r.text(11, "C_ModeName") && r.u8(m.m_nMode) && r.raw(m.m_szName, 32);
    if (ok) m_ModeNames.push_back(m);
  }
  ok = ok && r.text(32, kTitles[3]) && r.u16(n);
  for (WORD i = 0; ok && i < n; ++i) {
    C_ScmSpeedDial d;
    ok = r.text(15, "C_ScmSpeedDial") && r.u8(d.m_nKey) && r.u8(d.m_nLocation) && r.u16(d.m_nMemory);
    if (ok) m_SpeedDials.push_back(d);
  }
  std::fclose(f);
  return ok;
}

}  // inline namespace kp31x_cb1
