// What the user settings and short code memory classes write to the phone
// reads back through them as written: each row reads the phone as the
// station does, changes one item, writes everything back and reads it again.
#include "fn_fixture.h"

#include <kp31x/scm.h>
#include <kp31x/user.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using RoundTrip = FnTest;

using Settings = std::vector<std::tuple<int, int, int>>;
// Plain tuples can be compared and printed by the test macros as a whole, and they keep the order
// in which the settings were read.
Settings settings(const C_31XPCIUSER& u) {
  Settings s;
  for (const C_MenuSetting& m : u.m_MenuSettings) s.emplace_back(m.index, m.first, m.second);
  return s;
}

// The copy takes GETSIZE() bytes of the object, so a picture of another size also makes the
// comparison fail.
std::vector<BYTE> picture(C_31XPCIUSER& u) { return {u.m_pPicture, u.m_pPicture + u.GETSIZE()}; }

// One row of the test: change edits an object already filled from the phone, and compare gets that
// object together with a second one read after the write.
struct Item {
  const char* name;
  std::function<void(C_31XPCIUSER&)> change;
  std::function<void(C_31XPCIUSER& written, C_31XPCIUSER& read)> compare;
};

// The rows share one sequence: reset the phone, read, change one item, write everything, read into
// a new object and compare. A new item needs just a row with its change and its comparison.
TEST_F(RoundTrip, EveryUserDataItemReadsBackAsWritten) {
  const std::vector<Item> items = {
      {"menu settings",
       [](C_31XPCIUSER& u) {
         // A new value for every setting the phone answered.
         for (C_MenuSetting& m : u.m_MenuSettings)
           if (m.first != 255) m.second = BYTE(m.index + 10 * m.first + 5);
       },
       [](C_31XPCIUSER& w, C_31XPCIUSER& r) {
         EXPECT_EQ(settings(r), settings(w));
         EXPECT_EQ(r.m_aErrors[1], 0);
       }},
      {"calendar",
       [](C_31XPCIUSER& u) {
         // The fields get values that differ from one another, and 0x1234 and 0xFEDC have unequal
         // bytes, so swapped fields or a wrong byte order would be noticed. The 250 checks that a
         // byte above 127 survives.
         C_Calendar c;
         c.m_nField1 = 2;
         c.m_nField2 = 0x1234;
         const BYTE p[5] = {1, 2, 3, 4, 5}, s[5] = {9, 8, 7, 6, 250};
         std::memcpy(c.m_aFields3to7, p, 5);
         c.m_nField8 = 0xFEDC;
         std::memcpy(c.m_aFields9to13, s, 5);
         std::strcpy(c.m_szText, "Dentist");
         std::strcpy(c.m_szText2, "0401234");
         u.m_Calendar.push_back(c);
       },
       [](C_31XPCIUSER& w, C_31XPCIUSER& r) {
         // The sizes must match before the loop, which indexes both lists up to the length of the
         // written one.
         ASSERT_EQ(r.m_Calendar.size(), w.m_Calendar.size());
         for (std::size_t i = 0; i < w.m_Calendar.size(); ++i) {
           const C_Calendar &a = w.m_Calendar[i], &b = r.m_Calendar[i];
           EXPECT_EQ(b.m_nField1, a.m_nField1);
           EXPECT_EQ(b.m_nField2, a.m_nField2);
           EXPECT_EQ(0, std::memcmp(b.m_aFields3to7, a.m_aFields3to7, 5));
           EXPECT_EQ(b.m_nField8, a.m_nField8);
           EXPECT_EQ(0, std::memcmp(b.m_aFields9to13, a.m_aFields9to13, 5));
           EXPECT_STREQ(b.m_szText, a.m_szText);
           EXPECT_STREQ(b.m_szText2, a.m_szText2);
         }
       }},
      {"alarm", [](C_31XPCIUSER& u) { u.SETALARM(1, 6, 45); },
       [](C_31XPCIUSER&, C_31XPCIUSER& r) {
         // Both start at 0, so the 6 and 45 expected below must have been filled in by GETALARM().
         BYTE h = 0, m = 0;
         EXPECT_TRUE(r.GETALARM(h, m));
         EXPECT_EQ(h, 6);
         EXPECT_EQ(m, 45);
       }},
      {"mode names",
       [](C_31XPCIUSER& u) {
         // Modes 1 and 3 are not neighbours, so a name stored by its position in the list instead
         // of its mode number would come back wrong.
         C_ModeName a, b;
         a.m_nMode = 1;
         std::strcpy(a.m_szName, "Meeting");
         b.m_nMode = 3;
         std::strcpy(b.m_szName, "Outdoor");
         u.m_ModeNames = {a, b};
       },
       [](C_31XPCIUSER& w, C_31XPCIUSER& r) {
         ASSERT_EQ(r.m_ModeNames.size(), w.m_ModeNames.size());
         for (std::size_t i = 0; i < w.m_ModeNames.size(); ++i) {
           EXPECT_EQ(r.m_ModeNames[i].m_nMode, w.m_ModeNames[i].m_nMode);
           EXPECT_STREQ(r.m_ModeNames[i].m_szName, w.m_ModeNames[i].m_szName);
         }
       }},
      {"caller groups",
       [](C_31XPCIUSER& u) {
         for (const char* name : {"Family", "Work"}) {
           C_GroupId g;
           std::strcpy(g.m_szName, name);
           // The size is taken before the push, so Family gets index 0 and value 1, and Work gets
           // index 1 and value 2.
           g.m_nValue1 = BYTE(u.m_Groups.size() + 1);
           g.m_nValue2 = 7;
           g.m_nLogoLength = 3;
           // The middle byte of the first logo is 0, so a logo handled as text would be cut short
           // after one byte.
           g.m_aLogo[0] = 0xAA, g.m_aLogo[1] = BYTE(u.m_Groups.size()), g.m_aLogo[2] = 0x55;
           g.m_nIndex = BYTE(u.m_Groups.size());
           u.m_Groups.push_back(g);
         }
       },
       [](C_31XPCIUSER& w, C_31XPCIUSER& r) {
         ASSERT_EQ(r.m_Groups.size(), w.m_Groups.size());
         for (std::size_t i = 0; i < w.m_Groups.size(); ++i) {
           const C_GroupId &a = w.m_Groups[i], &b = r.m_Groups[i];
           // Groups must come back in index order, each at the position that equals its index.
           EXPECT_EQ(b.m_nIndex, i);
           EXPECT_STREQ(b.m_szName, a.m_szName);
           EXPECT_EQ(b.m_nValue1, a.m_nValue1);
           EXPECT_EQ(b.m_nValue2, a.m_nValue2);
           ASSERT_EQ(b.m_nLogoLength, a.m_nLogoLength);
           EXPECT_EQ(0, std::memcmp(b.m_aLogo, a.m_aLogo, a.m_nLogoLength));
         }
       }},
      {"speed keys",
       [](C_31XPCIUSER& u) {
         for (BYTE key : {2, 9}) {
           C_ScmSpeedDial d;
           d.m_nKey = key;
           // Each key gets its own memory and location: key 2 points to 2800 and 22, key 9 to 2801
           // and 29.
           d.m_nMemory = key == 2 ? 2800 : 2801;
           d.m_nLocation = BYTE(key + 20);
           u.m_SpeedDials.push_back(d);
         }
       },
       [](C_31XPCIUSER& w, C_31XPCIUSER& r) {
         ASSERT_EQ(r.m_SpeedDials.size(), w.m_SpeedDials.size());
         for (std::size_t i = 0; i < w.m_SpeedDials.size(); ++i) {
           EXPECT_EQ(r.m_SpeedDials[i].m_nKey, w.m_SpeedDials[i].m_nKey);
           EXPECT_EQ(r.m_SpeedDials[i].m_nMemory, w.m_SpeedDials[i].m_nMemory);
           EXPECT_EQ(r.m_SpeedDials[i].m_nLocation, w.m_SpeedDials[i].m_nLocation);
         }
       }},
      {"wake-up text with accented letters",
       // PC characters: a umlaut, o umlaut, e acute, A ring
       [](C_31XPCIUSER& u) { u.SETWAKEUPMESSAGE("Hyv\x84\x84 p\x84iv\x84\x84 \x94 \x82t\x8F!"); },
       [](C_31XPCIUSER& w, C_31XPCIUSER& r) {
         // Getting the same text back means that the accented letters survive being written and
         // read.
         EXPECT_STREQ(r.m_szWakeUpMessage, w.m_szWakeUpMessage);
         EXPECT_EQ(r.m_aErrors[0], 0);
       }},
      {"wake-up picture",
       [](C_31XPCIUSER& u) {
         // The pattern changes from byte to byte and repeats after 256, as 7 and 256 share no
         // factor. A picture that is shifted or partly written would therefore not compare equal.
         for (WORD i = 0; i < u.GETSIZE(); ++i) u.m_pPicture[i] = BYTE(i * 7 + 1);
       },
       [](C_31XPCIUSER& w, C_31XPCIUSER& r) { EXPECT_EQ(picture(r), picture(w)); }},
      {"security code", [](C_31XPCIUSER& u) { u.SETSECURITYID("24680"); },
       [](C_31XPCIUSER&, C_31XPCIUSER& r) { EXPECT_STREQ(r.m_szSecurityId, "24680"); }},
      {"voice box", [](C_31XPCIUSER& u) { u.SETVOICEBOX("Mailbox", "+358401", 1); },
       [](C_31XPCIUSER&, C_31XPCIUSER& r) {
         char name[51], number[51];
         BYTE flag = 0;
         r.GETVOICEBOX(name, number, flag);
         EXPECT_STREQ(name, "Mailbox");
         EXPECT_STREQ(number, "+358401");
         EXPECT_EQ(flag, 1);
       }},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    // The whole state is replaced by that of a new simulated phone, so nothing written by an
    // earlier row remains.
    phone.st = sim::Kp31xPhone().st;
    phone.st.scm[11][0] = {"", "", 0};  // an empty voice box
    ASSERT_TRUE(open_box());
    C_31XPCIUSER written;
    ASSERT_TRUE(written.GETDATAFROMPHONE()) << written.GETSTATUS();
    // Taken before the change, as the object itself is edited and then written with all its items.
    const Settings before = settings(written);
    item.change(written);
    ASSERT_TRUE(written.SETDATATOPHONE()) << written.GETSTATUS();
    // Reading into a second object makes the phone the one source of what is compared.
    C_31XPCIUSER read;
    ASSERT_TRUE(read.GETDATAFROMPHONE()) << read.GETSTATUS();
    item.compare(written, read);
    // Whatever the row did not change is as it was.
    if (std::string(item.name) != "menu settings") {
      // Writing one item also writes the settings again, so this catches a write that disturbs
      // them.
      EXPECT_EQ(settings(read), before);
    }
  }
}

// One pass of reading asks each setting of the pass once and stops at the
// pass the phone does not have.
TEST_F(RoundTrip, MenuSettingsAreReadPassByPass) {
  ASSERT_TRUE(open_box());
  phone.st.scm[11][0] = {"", "", 0};
  C_31XPCIUSER u;
  phone.clear_requests();
  ASSERT_TRUE(u.GETDATAFROMPHONE()) << u.GETSTATUS();
  // A setting the phone lacks still costs a request, so requests are counted here and not the
  // settings that were answered.
  int reads = 0;
  for (const sim::Message& m : phone.requests())
    if (m.type == 5 && m.data.size() > 1 && m.data[1] == 19) ++reads;
  // pass 0: 38 settings asked, 255 from index 6; pass 1: 6 asked, 255 from
  // index 3; pass 2: refused.
  EXPECT_EQ(reads, 38 + 6 + 1);
  // The passes follow one another in the list: pass 0 fills positions 0 to 37 and pass 1 positions
  // 38 to 43, 44 in all. The refused pass adds nothing.
  const Settings s = settings(u);
  ASSERT_EQ(s.size(), 44u);
  EXPECT_EQ(s[0], std::make_tuple(0, 0, 1));
  EXPECT_EQ(s[2], std::make_tuple(2, 0, 3));
  // The middle value is the pass, or 255 where the phone did not have the setting; the setting
  // keeps its place in the list either way.
  EXPECT_EQ(s[6], std::make_tuple(6, 255, 0));
  EXPECT_EQ(s[38], std::make_tuple(0, 1, 4));
  EXPECT_EQ(s[41], std::make_tuple(3, 255, 0));
}

// A backup read from one phone and written to a fresh one leaves the two
// phones holding the same user data.
TEST_F(RoundTrip, ABackupWrittenToAnotherPhoneLeavesBothEqual) {
  ASSERT_TRUE(open_box());
  // This is a reference to the phone's state, so it follows when the state is replaced further
  // down; the first phone's data has to be copied before that.
  auto& a = phone.st;
  // The value is built from the key, so settings that trade places are noticed: {5, 2} gets 5 * 16
  // + 2 + 1 = 83.
  for (auto& [key, value] : a.ui_settings) value = BYTE(key.first * 16 + key.second + 1);
  a.welcome_text = "Hei";
  a.welcome_w = 48, a.welcome_h = 84;
  // A picture of 48 by 84 dots at one bit each takes 48 * 84 / 8 = 504 bytes.
  a.welcome_bitmap.assign(504, 0x3C);
  a.groups[0] = {"Family", 1, 2, {0xAA, 0xBB}};
  a.speed_keys[4] = {3, 12};
  a.scm[11][0] = {"5551234", "Voice", 1};
  a.ui_codes[1] = "13579";
  a.alarm_state = 0, a.alarm_t1 = 7, a.alarm_t2 = 15;
  C_31XPCIUSER u;
  ASSERT_TRUE(u.GETDATAFROMPHONE()) << u.GETSTATUS();
  // The calendar entry and the mode name are added through the class, so they reach phone A by the
  // write below and not by setting its state directly.
  C_Calendar c;
  c.m_nField1 = 1;
  std::strcpy(c.m_szText, "Meeting");
  u.m_Calendar.push_back(c);
  C_ModeName m;
  m.m_nMode = 2;
  std::strcpy(m.m_szName, "Car");
  u.m_ModeNames.push_back(m);
  ASSERT_TRUE(u.SETDATATOPHONE()) << u.GETSTATUS();  // phone A holds the items added too
  // The backup is read into a new object, so it holds what phone A answered and not what was left
  // in u.
  C_31XPCIUSER backup;
  ASSERT_TRUE(backup.GETDATAFROMPHONE()) << backup.GETSTATUS();
  // A full copy is needed here, because the next step overwrites phone.st with a fresh phone.
  const sim::Kp31xPhone::State first = phone.st;

  phone.st = sim::Kp31xPhone().st;
  ASSERT_TRUE(backup.SETDATATOPHONE()) << backup.GETSTATUS();
  const sim::Kp31xPhone::State& second = phone.st;
  EXPECT_EQ(second.ui_settings, first.ui_settings);
  EXPECT_EQ(second.welcome_text, first.welcome_text);
  EXPECT_EQ(second.welcome_bitmap, first.welcome_bitmap);
  EXPECT_EQ(second.groups.size(), first.groups.size());
  // The state is const here, and at() also fails loudly if the group is missing instead of adding
  // an empty one.
  EXPECT_EQ(second.groups.at(0).name, "Family");
  EXPECT_EQ(second.groups.at(0).logo, first.groups.at(0).logo);
  EXPECT_EQ(second.speed_keys, first.speed_keys);
  EXPECT_EQ(second.scm.at(11), first.scm.at(11));
  EXPECT_EQ(second.ui_codes.at(1), "13579");
  EXPECT_EQ(second.mode_names, first.mode_names);
  EXPECT_EQ(second.calendar, first.calendar);
  EXPECT_EQ(std::make_tuple(second.alarm_state, second.alarm_t1, second.alarm_t2),
            std::make_tuple(first.alarm_state, first.alarm_t1, first.alarm_t2));
}

TEST_F(RoundTrip, ShortCodeMemoryEntriesReadBackAsWritten) {
  ASSERT_TRUE(open_box());
  struct Entry {
    WORD memory, location;
    const char* name;
    const char* number;
    BYTE group;
  };
  // The first two entries use locations 0 and 99 of memory 0, and the third is in memory 1 and
  // carries group 255. The long number has 31 digits, one more than is kept.
  const Entry entries[] = {
      {0, 0, "Ann", "+358401234", 1},
      {0, 99, "J\x94rg \x82", "0123456789012345678901234567890", 4},  // PC letters; 30 digits kept
      {1, 4, "SIM B", "112", 255},
  };
  for (const Entry& e : entries) {
    C_31XPCISCM w;
    w.m_nMemory = e.memory;
    w.m_nLocation = e.location;
    std::strncpy(w.m_szName, e.name, sizeof w.m_szName - 1);
    std::strncpy(w.m_szNumber, e.number, sizeof w.m_szNumber - 1);
    w.SETGROUPID(e.group);
    ASSERT_TRUE(w.SETDATATOPHONE()) << e.name << " " << w.GETSTATUS();
  }
  // Reading starts after all the entries are written, so an entry that overwrote another would be
  // found.
  for (const Entry& e : entries) {
    C_31XPCISCM r;
    r.m_nMemory = e.memory;
    r.m_nLocation = e.location;
    ASSERT_TRUE(r.GETDATAFROMPHONE()) << e.name << " " << r.GETSTATUS();
    EXPECT_STREQ(r.GETNAME(), e.name);
    // The expected number is cut to 30 digits like the stored one; shorter numbers pass through
    // substr() whole.
    EXPECT_EQ(std::string(r.GETNUMBER()), std::string(e.number).substr(0, 30));
    EXPECT_EQ(r.GETGROUPID(), e.group);
  }
}

}  // namespace
