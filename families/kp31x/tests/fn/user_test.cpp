// The user settings class and the list-settings file.
#include "fn_fixture.h"

#include <kp31x/user.h>
#include <vtest/whole_save.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using User = FnTest;

TEST_F(User, MenuSettingsAlarmAndTexts) {
  C_31XPCIUSER u;
  // The setter takes the three values in another order than the getter returns them: 5, 1, 2 come
  // back as 2, 5, 1, so the last value set is the first one read.
  EXPECT_TRUE(u.SETMENUSETTING(0, 5, 1, 2));
  BYTE a = 0, b = 0, c = 0;
  EXPECT_TRUE(u.GETMENUSETTING(0, a, b, c));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 1);
  // Index 0 on the empty list added an entry. With one entry held, index 2 would leave a gap at 1,
  // so it is refused and the list keeps its size.
  EXPECT_FALSE(u.SETMENUSETTING(2, 1, 1, 1));  // beyond the end
  EXPECT_EQ(u.m_MenuSettings.size(), 1u);
  EXPECT_FALSE(u.GETMENUSETTING(1, a, b, c));

  u.SETALARM(1, 7, 30);
  // Switching the alarm off makes GETALARM return FALSE and leave the caller's variables alone,
  // which is why they start at 99, no valid hour or minute.
  u.SETALARM(0, 9, 45);
  BYTE h = 99, m = 99;
  EXPECT_FALSE(u.GETALARM(h, m));
  EXPECT_EQ(h, 99);
  u.SETALARM(1, 6, 0);
  EXPECT_TRUE(u.GETALARM(h, m));
  EXPECT_EQ(h, 6);

  // Texts that are too long are cut and not refused: the code to 5 characters, the message to 52
  // and the voice box name to 50. The 51-byte buffers below hold 50 characters and the NUL.
  u.SETSECURITYID("1234567");
  EXPECT_STREQ(u.m_szSecurityId, "12345");
  u.SETWAKEUPMESSAGE(std::string(80, 'W').c_str());
  EXPECT_EQ(std::strlen(u.m_szWakeUpMessage), 52u);
  char name[51], number[51];
  BYTE flag = 0;
  u.SETVOICEBOX(std::string(60, 'n').c_str(), "123", 1);
  u.GETVOICEBOX(name, number, flag);
  EXPECT_EQ(std::strlen(name), 50u);
  EXPECT_STREQ(number, "123");
  EXPECT_EQ(flag, 1);
}

TEST_F(User, ReadAndWriteBackOverThePhone) {
  ASSERT_TRUE(open_box());
  phone.st.groups[0] = {"Family", 1, 2, {0xAA, 0xBB}};
  phone.st.speed_keys[3] = {2, 7};
  phone.st.welcome_text = "HELLO";
  phone.st.scm[11][0] = {"5551234", "Voice", 0};  // the voice box
  C_31XPCIUSER u;
  EXPECT_TRUE(u.GETDATAFROMPHONE()) << u.GETSTATUS();
  EXPECT_STREQ(u.m_szSecurityId, "12345");
  EXPECT_STREQ(u.m_szWakeUpMessage, "HELLO");
  ASSERT_EQ(u.m_Groups.size(), 1u);
  EXPECT_STREQ(u.m_Groups[0].m_szName, "Family");
  EXPECT_EQ(u.m_Groups[0].m_nLogoLength, 2);
  ASSERT_EQ(u.m_SpeedDials.size(), 1u);
  EXPECT_EQ(u.m_SpeedDials[0].m_nKey, 3);
  // There is one error entry for each group of settings; 0 means the group was read.
  EXPECT_EQ(u.m_aErrors[0], 0);
  EXPECT_EQ(u.m_aErrors[2], 0);
  EXPECT_STREQ(u.m_szVoiceBoxNumber, "5551234");

  u.SETSECURITYID("12A45");  // not sent; the other groups still are
  u.SETWAKEUPMESSAGE("BYE");
  // One refused group makes the whole write return FALSE with status 18, yet the new message has
  // reached the phone and the old code is still there. A caller must not take FALSE to mean that
  // nothing was written.
  EXPECT_FALSE(u.SETDATATOPHONE());
  EXPECT_EQ(u.GETSTATUS(), 18);
  EXPECT_EQ(phone.st.welcome_text, "BYE");
  EXPECT_EQ(phone.st.ui_codes[1], "12345");
}

TEST_F(User, AWakeUpMessageWithATildeIsNotSent) {
  ASSERT_TRUE(open_box());
  C_31XPCIUSER u;
  u.m_bEdit = 1;
  u.SETSECURITYID("54321");
  u.SETWAKEUPMESSAGE("A~B");
  phone.st.welcome_text = "OLD";
  // This is the reverse case: the code is sent and the message held back. The refused text stays
  // in the object as it was entered.
  EXPECT_FALSE(u.SETDATATOPHONE());
  EXPECT_EQ(u.GETSTATUS(), 18);
  EXPECT_STREQ(u.m_szWakeUpMessage, "A~B");
  EXPECT_EQ(phone.st.welcome_text, "OLD");
  EXPECT_EQ(phone.st.ui_codes[1], "54321");
}

TEST_F(User, TheEditFlagReadsOnlyTheCodeAndTheNote) {
  ASSERT_TRUE(open_box());
  // The phone does hold a group, so an empty list after the read shows that the edit flag kept it
  // from being fetched.
  phone.st.groups[0] = {"Family", 1, 2, {}};
  C_31XPCIUSER u;
  u.m_bEdit = 1;
  EXPECT_TRUE(u.GETDATAFROMPHONE());
  EXPECT_TRUE(u.m_Groups.empty());
  EXPECT_TRUE(u.m_MenuSettings.empty());
}

TEST_F(User, APhoneThatStopsAnsweringEndsTheReading) {
  ASSERT_TRUE(open_box());
  // The phone is silenced for each of these request types so that no group of settings can still
  // be read by another kind of request.
  phone.stay_silent(0x40);
  phone.stay_silent(3);
  phone.stay_silent(5);
  phone.stay_silent(17);
  phone.stay_silent(19);
  C_31XPCIUSER u;
  EXPECT_FALSE(u.GETDATAFROMPHONE());
  EXPECT_EQ(u.GETSTATUS(), 129);
  EXPECT_EQ(u.m_aErrors[0], 1);
}

class ListFile : public FnTest {
 protected:
  // Fills the object with one group, two mode names and three speed dials. The file sizes and
  // offsets in the tests below depend on exactly these records.
  void fill(C_31XPCIUSER& u) {
    C_GroupId g;
    std::memset(g.m_szName, 'n', 256);  // the 256th byte is not stored
    g.m_nLogoLength = 3;
    g.m_aLogo[0] = 9;
    u.m_Groups.push_back(g);
    C_ModeName m1, m2;
    std::strcpy(m1.m_szName, "Quiet");
    m2.m_nMode = 2;
    std::strcpy(m2.m_szName, "Loud");
    u.m_ModeNames = {m1, m2};
    for (BYTE k = 2; k <= 4; ++k) {
      C_ScmSpeedDial d;
      d.m_nKey = k;
      d.m_nLocation = BYTE(k * 2);
      d.m_nMemory = 2801;
      u.m_SpeedDials.push_back(d);
    }
  }
  std::string path(const char* name) { return dir.path() + "/" + name; }
  vtest::TempDir dir;
};

TEST_F(ListFile, SizesAndARoundTrip) {
  C_31XPCIUSER empty;
  ASSERT_TRUE(empty.SAVELISTSETTINGS(path("empty.bin").c_str()));
  // An empty save still writes its section headers: 136 bytes is four times the 34 that stand
  // before the first record.
  EXPECT_EQ(std::filesystem::file_size(path("empty.bin")), 136u);
  C_31XPCIUSER u;
  fill(u);
  ASSERT_TRUE(u.SAVELISTSETTINGS(path("lists.bin").c_str()));
  // That is 670 bytes more than the empty file, and the one group record takes 525 of them.
  EXPECT_EQ(std::filesystem::file_size(path("lists.bin")), 806u);
  EXPECT_FALSE(std::filesystem::exists(path("lists.bin.tmp")));
  C_31XPCIUSER back;
  back.SETMENUSETTING(0, 1, 2, 3);
  ASSERT_TRUE(back.LOADLISTSETTINGS(path("lists.bin").c_str()));
  ASSERT_EQ(back.m_Groups.size(), 1u);
  // The name was filled without a NUL. After the round trip 255 characters are left and the last
  // byte is the terminator.
  EXPECT_EQ(back.m_Groups[0].m_szName[254], 'n');
  EXPECT_EQ(back.m_Groups[0].m_szName[255], 0);
  EXPECT_EQ(back.m_Groups[0].m_nLogoLength, 3);
  ASSERT_EQ(back.m_ModeNames.size(), 2u);
  EXPECT_STREQ(back.m_ModeNames[1].m_szName, "Loud");
  ASSERT_EQ(back.m_SpeedDials.size(), 3u);
  EXPECT_EQ(back.m_SpeedDials[2].m_nMemory, 2801);
  EXPECT_EQ(back.m_MenuSettings.size(), 1u);  // kept by a load
}

TEST_F(ListFile, DamagedFilesLoadUpToTheFirstBadRecord) {
  C_31XPCIUSER u;
  fill(u);
  ASSERT_TRUE(u.SAVELISTSETTINGS(path("lists.bin").c_str()));
  const std::string bytes = dir.read("lists.bin");

  // Cut in the second section: the caller groups load, the rest stay empty.
  dir.write("cut.bin", bytes.substr(0, 34 + 525 + 20));
  // The cut falls after the first header (34), the group record (525) and 20 bytes of the next
  // header. The load returns FALSE but keeps what it had read, so a caller can be left with a
  // partly filled object.
  C_31XPCIUSER cut;
  EXPECT_FALSE(cut.LOADLISTSETTINGS(path("cut.bin").c_str()));
  EXPECT_EQ(cut.m_Groups.size(), 1u);
  EXPECT_TRUE(cut.m_ModeNames.empty());
  EXPECT_TRUE(cut.m_SpeedDials.empty());

  // A title padded with other bytes after its NUL still matches.
  std::string padded = bytes;
  padded[20] = 'x';
  dir.write("padded.bin", padded);
  C_31XPCIUSER p;
  EXPECT_TRUE(p.LOADLISTSETTINGS(path("padded.bin").c_str()));

  // A logo longer than its field is refused.
  std::string logo = bytes;
  // The logo length is stored low byte first at offset 268 of the record, so the bytes 0x00 and
  // 0x01 read as 256. The refused record must not be added to the list.
  logo[34 + 268] = char(0x00);
  logo[34 + 269] = char(0x01);  // 256
  dir.write("logo.bin", logo);
  C_31XPCIUSER l;
  EXPECT_FALSE(l.LOADLISTSETTINGS(path("logo.bin").c_str()));
  EXPECT_TRUE(l.m_Groups.empty());

  C_31XPCIUSER none;
  EXPECT_FALSE(none.LOADLISTSETTINGS(path("missing.bin").c_str()));
}

// A save, whole or cut short, touches no file but its own: a file of the
// technician's named like a temporary beside it stays as it was.
TEST_F(ListFile, ASaveTouchesNoOtherFileBesideIt) {
  C_31XPCIUSER u;
  fill(u);
  ASSERT_TRUE(u.SAVELISTSETTINGS(path("lists.bin").c_str()));
  const std::string before = dir.read("lists.bin");
  struct Row {
    const char* name;
    bool cut;
  };
  for (const Row& row : {Row{"lists.bin.tmp", false}, Row{"lists.bin.tmp", true}, Row{"lists.tmp", false}}) {
    SCOPED_TRACE(std::string(row.name) + (row.cut ? " (cut short)" : ""));
    dir.write(row.name, "the technician's notes");
    // Saving an empty object makes the outcome visible in the size: a finished save shrinks the
    // file to 136 bytes, a failed one leaves it as it was.
    C_31XPCIUSER empty;
    {
      // A limit of 100 bytes is below the 136 an empty save needs, so the write fails midway. The
      // block ends the limit before the next save.
      FileSizeLimit limit(row.cut ? 100 : 1 << 20);
      EXPECT_EQ(empty.SAVELISTSETTINGS(path("lists.bin").c_str()), row.cut ? FALSE : TRUE);
    }
    EXPECT_EQ(dir.read(row.name), "the technician's notes");
    EXPECT_EQ(std::filesystem::file_size(path("lists.bin")), row.cut ? before.size() : 136u);
    // Brings the file back to its full content, so the next row again starts from the size kept in
    // before.
    ASSERT_TRUE(u.SAVELISTSETTINGS(path("lists.bin").c_str()));
    std::filesystem::remove(path(row.name));
  }
}

// A save cut short (a full disk) leaves the earlier file byte for byte and no
// temporary beside it; one that finishes replaces it without writing into it.
TEST_F(ListFile, ASaveCutShortLeavesTheEarlierFileAndNoTemporary) {
  C_31XPCIUSER empty;
  ASSERT_TRUE(empty.SAVELISTSETTINGS(path("lists.bin").c_str()));
  const std::string before = dir.read("lists.bin");
  C_31XPCIUSER u;
  fill(u);
  {
    // The limit is 236 bytes and the save needs 806, so it fails after part of the data has been
    // written.
    FileSizeLimit limit(before.size() + 100);
    EXPECT_FALSE(u.SAVELISTSETTINGS(path("lists.bin").c_str()));
  }
  EXPECT_EQ(dir.read("lists.bin"), before);
  // Listing the whole directory catches a leftover temporary under whatever name it was made.
  EXPECT_EQ(vtest::names_in(dir.path()), std::vector<std::string>{"lists.bin"});

  // The hard link shares its data with the earlier file. Writing into lists.bin in place would
  // change "kept" as well, while replacing the file leaves the link with the old bytes.
  ASSERT_EQ(::link(path("lists.bin").c_str(), path("kept").c_str()), 0);
  ASSERT_TRUE(u.SAVELISTSETTINGS(path("lists.bin").c_str()));
  EXPECT_EQ(dir.read("kept"), before) << "written into the earlier file";
  EXPECT_EQ(std::filesystem::file_size(path("lists.bin")), 806u);
}

}  // namespace
