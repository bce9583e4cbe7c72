// The user settings class and its list-settings file.
#include "classes_fixture.h"

#include "classes/user_settings.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using User = ClassTest;

// Lists of one caller group, two mode names and three speed dials.
void fill(C_31XPCIUSER& u) {
  // The counts made here are what the file sizes below rest on: one group record of 525 bytes, two
  // mode names of 44 each (88) and three speed dials of 19 each (57).
  auto g = std::make_unique<C_GroupId>();
  g->m_nIndex = 4;
  // No zero byte is stored, so the name has no end of its own. The round trip gives back 255
  // characters, with the last byte as the terminator.
  std::memset(g->m_szName, 'n', 256);  // the 256th byte is not kept
  g->m_nX = 1;
  g->m_nY = 2;
  g->m_nLogoLength = 3;
  g->m_abLogo[0] = 0xAA;
  // Byte 254 is the last of the logo field and lies far beyond the length of 3 set above. It must
  // survive the round trip, which shows that the whole field is stored and not just the used part.
  g->m_abLogo[254] = 0x55;
  u.m_GroupIds.AddTail(std::move(g));
  for (BYTE m : {1, 2}) {
    auto n = std::make_unique<C_ModeName>();
    n->m_nMode = m;
    std::strcpy(n->m_szName, m == 1 ? "Quiet" : "Loud");
    u.m_ModeNames.AddTail(std::move(n));
  }
  for (BYTE k : {2, 5, 9}) {
    auto s = std::make_unique<C_ScmSpeedDial>();
    s->m_nKey = k;
    s->m_nLocation = BYTE(k * 10);
    // Only the middle dial gets 2801, so a lost or reordered record shows up when the second one
    // is checked.
    s->m_nMemory = k == 5 ? 2801 : 2800;
    u.m_SpeedDials.AddTail(std::move(s));
  }
}

// Binary mode keeps every byte as it stands, which the size and offset checks need. A file that
// cannot be opened gives an empty string, not an error.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(User, ListFileSizesAndRoundTrip) {
  vtest::TempDir dir;
  const std::string empty = dir.path() + "/empty.bin", full = dir.path() + "/full.bin";
  C_31XPCIUSER u;
  EXPECT_TRUE(u.SAVELISTSETTINGS(empty.c_str()));
  // Even empty lists are written with their section titles: four sections of 34 bytes each make
  // 136.
  EXPECT_EQ(file_bytes(empty).size(), 136u);
  // The explicit length of 13 takes in the zero byte after the title; without it the literal would
  // end at 12 characters.
  EXPECT_EQ(file_bytes(empty).substr(0, 13), std::string("CLI GroupIds\0", 13));

  fill(u);
  EXPECT_TRUE(u.SAVELISTSETTINGS(full.c_str()));
  const std::string bytes = file_bytes(full);
  // Four titles (136), one group (525), two mode names (88) and three speed dials (57) add up to
  // 806. The check must stop the test on failure, because fixed offsets into the string are read
  // next.
  ASSERT_EQ(bytes.size(), 806u);
  EXPECT_EQ(bytes.substr(34, 10), std::string("C_GroupId\0", 10));
  // Offsets inside a record count from the end of the 34-byte section title, and the record begins
  // with its own class name as a tag. The length of 3 takes two bytes, 268 and 269.
  EXPECT_EQ(BYTE(bytes[34 + 268]), 3);  // logo length, little-endian
  EXPECT_EQ(BYTE(bytes[34 + 269]), 0);

  C_31XPCIUSER back;
  // One setting is put in before the load, so the count of 1 at the end shows that loading neither
  // clears nor adds to this list.
  back.SETMENUSETTING(0, 1, 2, 3);  // the menu settings are not in the file
  EXPECT_TRUE(back.LOADLISTSETTINGS(full.c_str()));
  ASSERT_EQ(back.m_GroupIds.GetCount(), 1);
  const C_GroupId& g = **back.m_GroupIds.begin();
  EXPECT_EQ(g.m_nIndex, 4);
  EXPECT_EQ(std::string(g.m_szName), std::string(255, 'n'));
  EXPECT_EQ(g.m_nLogoLength, 3);
  EXPECT_EQ(g.m_abLogo[254], 0x55);
  EXPECT_EQ(back.m_Calendar.GetCount(), 0);
  ASSERT_EQ(back.m_ModeNames.GetCount(), 2);
  EXPECT_STREQ((*std::next(back.m_ModeNames.begin()))->m_szName, "Loud");
  ASSERT_EQ(back.m_SpeedDials.GetCount(), 3);
  EXPECT_EQ((*std::next(back.m_SpeedDials.begin()))->m_nMemory, 2801);
  EXPECT_EQ(back.m_MenuSettings.GetCount(), 1);
}

// Loading reads the sections in file order and keeps the whole records read before the first bad
// one. The expected counts of each row therefore show how far the load came.
TEST_F(User, ForeignAndDamagedFiles) {
  vtest::TempDir dir;
  C_31XPCIUSER u;
  fill(u);
  auto cal = std::make_unique<C_Calendar>();
  std::strcpy(cal->m_szText, "Meeting");
  u.m_Calendar.AddTail(std::move(cal));
  // A second, blank entry gives the cut-off case a record to end in after one complete calendar
  // entry.
  u.m_Calendar.AddTail(std::make_unique<C_Calendar>());
  const std::string good = dir.path() + "/good.bin";
  ASSERT_TRUE(u.SAVELISTSETTINGS(good.c_str()));
  const std::string bytes = file_bytes(good);
  // The calendar section starts after the group title and the one group record, at byte 559. Its
  // first record, and so its tag, starts 34 bytes further on.
  const std::size_t calendar_at = 34 + 525;

  struct Row {
    const char* name;
    std::string bytes;
    bool ok;
    int groups, calendar, modes, speed;
  };
  std::string padded = bytes;
  padded[20] = 'x';  // after the title's zero byte
  std::string long_logo = bytes;
  // Little-endian 0 and 1 make 256, one more than the 255 bytes the logo field holds. The record
  // must be refused, or the copy would run past the field.
  long_logo[34 + 268] = 0;
  long_logo[34 + 269] = 1;  // 256 bytes of logo
  std::string wrong_tag = bytes;
  wrong_tag[calendar_at + 34] = 'X';
  // The cut row keeps the calendar title, one whole record of 313 bytes and 100 bytes of the next,
  // so one calendar entry is left and the later sections stay empty.
  const Row rows[] = {
      {"padded title", padded, true, 1, 2, 2, 3},
      {"cut in the second section", bytes.substr(0, calendar_at + 34 + 313 + 100), false, 1, 1, 0, 0},
      {"wrong tag", wrong_tag, false, 1, 0, 0, 0},
      {"logo longer than its field", long_logo, false, 0, 0, 0, 0},
      {"empty file", "", false, 0, 0, 0, 0},
      {"foreign title", "Something else" + std::string(200, '\0'), false, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    const std::string path = dir.write("f.bin", r.bytes);
    C_31XPCIUSER back;
    // The lists are filled first so that leftovers would show: a good load gives 1 group and not
    // 2, and a failed one does not keep the old entries.
    fill(back);  // emptied by the load
    EXPECT_EQ(back.LOADLISTSETTINGS(path.c_str()), r.ok) << r.name;
    EXPECT_EQ(back.m_GroupIds.GetCount(), r.groups) << r.name;
    EXPECT_EQ(back.m_Calendar.GetCount(), r.calendar) << r.name;
    EXPECT_EQ(back.m_ModeNames.GetCount(), r.modes) << r.name;
    EXPECT_EQ(back.m_SpeedDials.GetCount(), r.speed) << r.name;
  }
  C_31XPCIUSER none;
  // A file that does not exist also empties the lists, so a caller cannot count on keeping the
  // earlier ones after a failed load.
  fill(none);
  EXPECT_FALSE(none.LOADLISTSETTINGS((dir.path() + "/missing.bin").c_str()));
  EXPECT_EQ(none.m_GroupIds.GetCount(), 0);
}

TEST_F(User, AFailedSaveLeavesTheEarlierFile) {
  vtest::TempDir dir;
  const std::string path = dir.write("lists.bin", "earlier lists");
  // The save goes through a file named with .tmp at the end. A directory of that name blocks it,
  // and the target must then stay untouched.
  std::filesystem::create_directory(path + ".tmp");  // the temporary file cannot be made
  C_31XPCIUSER u;
  fill(u);
  EXPECT_FALSE(u.SAVELISTSETTINGS(path.c_str()));
  EXPECT_EQ(file_bytes(path), "earlier lists");
  std::filesystem::remove(path + ".tmp");
  EXPECT_TRUE(u.SAVELISTSETTINGS(path.c_str()));
  EXPECT_EQ(file_bytes(path).size(), 34u + 525 + 34 + 34 + 88 + 34 + 57);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_FALSE(u.SAVELISTSETTINGS((dir.path() + "/no/such/dir/x.bin").c_str()));
}

TEST_F(User, MenuSettingsAlarmAndTexts) {
  C_31XPCIUSER u;
  BYTE a = 0, b = 0, c = 0;
  // An unused index fails. Setting index 0 of an empty list appends, index 1 would leave a gap and
  // is refused, and an index in use replaces its entry.
  EXPECT_FALSE(u.GETMENUSETTING(0, a, b, c));
  EXPECT_FALSE(u.SETMENUSETTING(1, 5, 1, 2));  // beyond the end: nothing
  EXPECT_EQ(u.m_MenuSettings.GetCount(), 0);
  EXPECT_TRUE(u.SETMENUSETTING(0, 5, 1, 2));  // appends
  EXPECT_TRUE(u.GETMENUSETTING(0, a, b, c));
  // The values come back in another order than they went in: 5, 1, 2 are read as 2, 5, 1, the
  // third value first.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 1);
  EXPECT_TRUE(u.SETMENUSETTING(0, 7, 8, 9));  // replaces
  EXPECT_EQ(u.m_MenuSettings.GetCount(), 1);

  u.SETALARM(1, 7, 30);
  u.SETALARM(0, 9, 45);
  BYTE h = 99, m = 99;
  // With the alarm off the read fails and leaves the caller's variables alone, hence the start
  // value of 99.
  EXPECT_FALSE(u.GETALARM(h, m));
  EXPECT_EQ(h, 99);
  u.SETALARM(1, 0, 0);
  u.SETALARM(0, 9, 45);
  // Switching the alarm off does not store the time passed with it: the hour stays 0 and does not
  // become 9.
  EXPECT_EQ(u.m_nAlarmHour, 0);

  // Texts too long for their field are cut without an error: 5 characters for the security id, 52
  // for the wake-up message and 50 for the voice box name.
  u.SETSECURITYID("1234567");
  EXPECT_STREQ(u.m_szSecurityId, "12345");
  u.SETWAKEUPMESSAGE(std::string(80, 'w').c_str());
  EXPECT_EQ(std::strlen(u.m_szWakeUpMessage), 52u);
  u.SETVOICEBOX(std::string(60, 'v').c_str(), "123", 1);
  char name[51], number[51];
  BYTE flag = 0;
  u.GETVOICEBOX(name, number, flag);
  EXPECT_EQ(std::string(name), std::string(50, 'v'));
  EXPECT_STREQ(number, "123");
  EXPECT_EQ(flag, 1);

  // Index -1 marks the table as a whole, after which single entries can be cleared. Index 4 lies
  // past the last of the four entries and gives status 18.
  u.SETERRORTABLE(1, -1);
  u.SETERRORTABLE(0, 2);
  EXPECT_EQ(u.m_anErrorTable[0], 1);
  EXPECT_EQ(u.m_anErrorTable[2], 0);
  u.SETERRORTABLE(0, 4);
  EXPECT_EQ(u.GETSTATUS(), 18);
  EXPECT_EQ(u.GETSIZE(), 504);
}

// Puts known data in the simulated phone before each test, so every group a user object reads or
// writes can be checked against it.
class UserPhone : public User {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running on a phone that did not start.
    ASSERT_EQ(start(8), 0);
    phone.st.ui_codes[1] = "54321";
    phone.st.welcome_text = std::string("Hi") + char(148);  // phone code of '['
    phone.st.welcome_w = 48;
    phone.st.welcome_h = 84;
    // At one bit per dot, 48 dots take 6 bytes a row, and 84 rows make 504 bytes, the same number
    // GETSIZE returns.
    phone.st.welcome_bitmap.assign(6 * 84, 0x5A);
    phone.st.alarm_state = 0;  // an alarm is set
    phone.st.alarm_t1 = 6;
    phone.st.alarm_t2 = 15;
    phone.st.groups[0] = {"Family", 1, 2, {1, 2, 3}};
    phone.st.groups[1] = {"Work", 0, 0, {}};
    phone.st.speed_keys[3] = {3, 12};  // on the SIM card
    // Locations count from 1 and this table from 0, so location 12 of the key above is entry 11.
    phone.st.scm[11][0] = {"+35850", "Voice", 1};
    phone.st.speed_keys[4] = {3, 0};  // no location: left out
    // Menu settings: pass 0 of two settings, the second marks the end.
    phone.st.ui_settings[{0, 0}] = 7;
    phone.st.ui_settings[{0, 1}] = 255;
    phone.st.unsupported_settings.insert({1, 0});
  }
  // Counts the requests recorded since the last clear_requests, so a test that wants one operation
  // alone must clear them first.
  int requests_of(BYTE type) const {
    int n = 0;
    for (const auto& m : phone.requests()) n += m.type == type;
    return n;
  }
};

TEST_F(UserPhone, ReadsEveryGroup) {
  C_31XPCIUSER u;
  u.m_nMenuSettingCount = 2;
  EXPECT_TRUE(u.GETDATAFROMPHONE()) << text();
  EXPECT_STREQ(u.m_szSecurityId, "54321");
  EXPECT_STREQ(u.m_szWakeUpMessage, "Hi[");
  EXPECT_EQ(u.m_pbPicture[0], 0x5A);
  // The phone's state 0 means that an alarm is set, and the object turns it into flag 1.
  EXPECT_EQ(u.m_nAlarmFlag, 1);
  EXPECT_EQ(u.m_nAlarmHour, 6);
  char name[51], number[51];
  BYTE flag = 0;
  u.GETVOICEBOX(name, number, flag);
  EXPECT_STREQ(name, "Voice");
  EXPECT_STREQ(number, "+35850");
  EXPECT_EQ(u.m_MenuSettings.GetCount(), 2);  // pass 0; pass 1 (count 1) answers 18 at once
  EXPECT_EQ(u.m_GroupIds.GetCount(), 2);
  EXPECT_STREQ((*u.m_GroupIds.begin())->m_szName, "Family");
  EXPECT_EQ((*u.m_GroupIds.begin())->m_nLogoLength, 3);
  ASSERT_EQ(u.m_SpeedDials.GetCount(), 1);
  EXPECT_EQ((*u.m_SpeedDials.begin())->m_nKey, 3);
  EXPECT_EQ((*u.m_SpeedDials.begin())->m_nMemory, 2801);
  EXPECT_EQ(u.m_Calendar.GetCount(), 0);  // the phone has none: no error
  for (int i = 0; i < 4; ++i) EXPECT_EQ(u.m_anErrorTable[i], 0) << i;
}

TEST_F(UserPhone, WritesEveryGroupAndReadsItBack) {
  C_31XPCIUSER u;
  u.m_nMenuSettingCount = 2;
  // Reading first fills the object with the phone's own groups, so the write sends them back and
  // "Work" is still there afterwards.
  ASSERT_TRUE(u.GETDATAFROMPHONE());
  auto cal = std::make_unique<C_Calendar>();
  cal->m_Fields.a = 3;
  cal->m_Fields.b = 0x1234;
  std::strcpy(cal->m_szText, "Dentist");
  std::strcpy(cal->m_szText2, "12345");
  u.m_Calendar.AddTail(std::move(cal));
  u.SETSECURITYID("11111");
  u.SETWAKEUPMESSAGE("Hello (1)");
  u.SETALARM(1, 8, 0);
  EXPECT_TRUE(u.SETDATATOPHONE()) << text();
  EXPECT_EQ(phone.st.ui_codes[1], "11111");
  EXPECT_EQ(phone.st.welcome_text, "Hello (1)");
  EXPECT_EQ(phone.st.alarm_t1, 8);
  EXPECT_EQ(phone.st.calendar.size(), 1u);
  EXPECT_EQ(phone.st.groups[1].name, "Work");

  C_31XPCIUSER again;
  again.m_nMenuSettingCount = 2;
  EXPECT_TRUE(again.GETDATAFROMPHONE()) << text();
  ASSERT_EQ(again.m_Calendar.GetCount(), 1);
  EXPECT_STREQ((*again.m_Calendar.begin())->m_szText, "Dentist");
  EXPECT_EQ((*again.m_Calendar.begin())->m_Fields.b, 0x1234);
}

// A refused text gives status 18 for the whole call, but the remaining groups are still sent.
TEST_F(UserPhone, RefusedTextsCountButTheOtherGroupsAreWritten) {
  const struct {
    const char* id;
    const char* message;
  } rows[] = {{"12a45", "Hello"}, {"", "Hello"}, {"12345", "a~b"}};
  for (const auto& r : rows) {
    // Cleared for each row so that the 21 found later can only come from that row's write.
    phone.st.alarm_t1 = 0;
    C_31XPCIUSER u;
    u.SETSECURITYID(r.id);
    u.SETWAKEUPMESSAGE(r.message);
    u.SETALARM(1, 21, 0);
    EXPECT_FALSE(u.SETDATATOPHONE()) << r.id << r.message;
    EXPECT_EQ(u.GETSTATUS(), 18);
    EXPECT_EQ(u.GETSTATUSINDEX(), 11005);
    EXPECT_EQ(phone.st.alarm_t1, 21) << "the alarm still went";
    EXPECT_STREQ(u.m_szWakeUpMessage, r.message);  // unchanged by the check
  }
  // The id comes from the third row, where only the message was refused. The message comes from
  // the earlier rows, where only the id was refused, so neither text holds back the other.
  EXPECT_EQ(phone.st.ui_codes[1], "12345");
  EXPECT_EQ(phone.st.welcome_text, "Hello");
}

TEST_F(UserPhone, TheEditFlagLimitsBothOperations) {
  C_31XPCIUSER u;
  u.m_nEditFlag = 1;
  phone.clear_requests();
  EXPECT_TRUE(u.GETDATAFROMPHONE());
  EXPECT_STREQ(u.m_szSecurityId, "54321");
  EXPECT_EQ(u.m_GroupIds.GetCount() + u.m_MenuSettings.GetCount() + u.m_SpeedDials.GetCount(), 0);
  EXPECT_EQ(requests_of(3) + requests_of(17) + requests_of(19), 0);
  // Entries start at 1 and drop to 0 once their group is done, so 1 here means that the group was
  // left out.
  EXPECT_EQ(u.m_anErrorTable[1], 1);  // not read
  u.SETALARM(1, 9, 9);
  u.SETWAKEUPMESSAGE("Hi");
  EXPECT_TRUE(u.SETDATATOPHONE()) << text();
  EXPECT_EQ(phone.st.alarm_t1, 6);  // not written
}

// No response, status 129, ends the operation at once, unlike a refusal, after which the next
// groups are still handled.
TEST_F(UserPhone, APhoneThatStopsRespondingEndsTheOperation) {
  phone.stay_silent(17);  // the alarm request
  C_31XPCIUSER u;
  u.m_nMenuSettingCount = 2;
  EXPECT_FALSE(u.GETDATAFROMPHONE());
  EXPECT_EQ(u.GETSTATUS(), 129);
  EXPECT_EQ(u.m_anErrorTable[0], 0);
  EXPECT_EQ(u.m_anErrorTable[1], 1);
  EXPECT_EQ(u.m_anErrorTable[2], 1);
  EXPECT_EQ(requests_of(3), 0);  // nothing after the alarm

  phone.clear_requests();
  u.SETSECURITYID("11111");
  u.SETWAKEUPMESSAGE("Hi");
  u.SETALARM(1, 1, 1);
  EXPECT_FALSE(u.SETDATATOPHONE());
  EXPECT_EQ(u.GETSTATUS(), 129);
  EXPECT_EQ(requests_of(5) + requests_of(3), 2);  // the text and the picture, then the alarm
}

TEST_F(UserPhone, OtherFailuresKeepTheFirstAndGoOn) {
  phone.refuse(3, 1, 99);  // the voice box read
  C_31XPCIUSER u;
  u.m_nMenuSettingCount = 2;
  EXPECT_FALSE(u.GETDATAFROMPHONE());
  EXPECT_EQ(u.GETSTATUS(), 17);
  EXPECT_EQ(u.m_GroupIds.GetCount(), 2);  // read after the failure
  // Entry 2 is cleared although the voice box read was refused; when the phone falls silent at the
  // alarm it stays 1.
  EXPECT_EQ(u.m_anErrorTable[2], 0);
}

TEST_F(UserPhone, ThePhoneCannotKeepTheMenuReadingGoing) {
  phone.st.unsupported_settings.clear();  // never "no more"
  // With both end marks gone, the reader's own limit has to stop it: 256 settings in each of two
  // passes, 512 in all.
  phone.st.ui_settings[{0, 1}] = 0;
  C_31XPCIUSER u;
  u.m_nMenuSettingCount = 2;
  EXPECT_TRUE(u.GETDATAFROMPHONE());
  EXPECT_EQ(u.m_MenuSettings.GetCount(), 2 * 256);
}

// Uses the plain fixture on purpose, as UserPhone would start the phone and so create the phone
// data.
TEST_F(User, WithoutPhoneDataNothingIsSent) {
  phone.clear_requests();
  C_31XPCIUSER u;
  EXPECT_FALSE(u.GETDATAFROMPHONE());
  EXPECT_EQ(u.GETSTATUS(), 19);
  EXPECT_FALSE(u.SETDATATOPHONE());
  EXPECT_EQ(u.GETSTATUS(), 19);
  EXPECT_EQ(sent_count(), 0);
}

}  // namespace
