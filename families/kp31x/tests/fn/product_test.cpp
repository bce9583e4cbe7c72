// Identity, production data, factory set, sleep test, field test display,
// warranty state and default user files over the simulated phone.
#include "fn_fixture.h"

#include <kp31x/product.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Product = FnTest;

// The flag m_bHwVersionDirty guards the write: it is 0 after a good read, which lets
// SETDATATOPHONE() store the edited version, and 1 after a failed read, which blocks it.
TEST_F(Product, PhoneIdentityReadsSerialAndHardwareVersion) {
  ASSERT_TRUE(open_box());
  C_31XPCIPHONEID id;
  EXPECT_TRUE(id.GETDATAFROMPHONE());
  EXPECT_STREQ(id.m_szSerialNumber, "357001/23/456789/0");
  EXPECT_STREQ(id.m_szHwVersion, "0512");
  EXPECT_EQ(id.m_bHwVersionDirty, 0);
  std::strcpy(id.m_szHwVersion, "0600");
  EXPECT_TRUE(id.SETDATATOPHONE());
  EXPECT_EQ(phone.st.info[5], "0600");

  // With item 5 gone the simulated phone has no hardware version to give, so the read of the same
  // object now fails.
  phone.st.info.erase(5);
  EXPECT_FALSE(id.GETDATAFROMPHONE());
  EXPECT_EQ(id.m_bHwVersionDirty, 1);
  // The count is taken after the failed read, whose own sends must not be mistaken for a write.
  const int sends = fake_ktx::sends();
  EXPECT_FALSE(id.SETDATATOPHONE());  // nothing written after a failed read
  EXPECT_EQ(fake_ktx::sends(), sends);
}

// A failed item gets the text "Error" and the remaining items are still read. The result is FALSE
// and the data counts as changed, so a following write is not skipped.
TEST_F(Product, ProductionDataMarksFailedItemsAndSavesByType) {
  ASSERT_TRUE(open_box());
  phone.st.info.erase(5);  // only the hardware version fails
  C_31XPCIPRODUCTIONDATAEDIT p;
  EXPECT_FALSE(p.GETDATAFROMPHONE());
  EXPECT_STREQ(p.m_szHardwareVersion, "Error");
  EXPECT_STREQ(p.m_szManufactureMonth, "0199");
  EXPECT_STREQ(p.m_szOrderNumber, "0701234");
  EXPECT_STREQ(p.m_szProductCode, "0501234");
  EXPECT_STREQ(p.m_szPsn, "SN1234567");
  EXPECT_EQ(p.ISPRODEDITDIRTY(), 1);

  // Save types 0 and 1 write all the items, 3 leaves out the warranty write and two of the product
  // writes, and 2 writes the information item alone. Type 7 selects nothing, yet the call succeeds
  // and clears the changed flag.
  const struct {
    WORD save_type;
    std::vector<int> commands;  // 205 warranty writes, 203 product writes, 201 information writes
  } table[] = {{0, {205, 203, 203, 203, 201}}, {1, {205, 203, 203, 203, 201}}, {3, {203, 201}},
               {2, {201}},                     {7, {}}};
  for (const auto& row : table) {
    // The hardware version still holds "Error" from the failed read, so the texts to be written
    // are set anew before the save.
    std::strcpy(p.m_szPsn, "305419896");
    std::strcpy(p.m_szHardwareVersion, "0700");
    // A successful save clears this flag, so without setting it again the second row would send
    // nothing.
    p.SETPRODEDITDIRTY(1);
    p.m_eSaveType = MENU_TYPES(row.save_type);
    p.SETSTATUS(0);
    phone.clear_requests();
    EXPECT_TRUE(p.SETDATATOPHONE()) << row.save_type;
    EXPECT_EQ(commands(), row.commands) << row.save_type;
    EXPECT_EQ(p.ISPRODEDITDIRTY(), 0);
  }
  phone.clear_requests();
  // The last row left the flag at 0, and that alone makes the call succeed without a request.
  EXPECT_TRUE(p.SETDATATOPHONE());  // nothing changed: nothing sent
  EXPECT_TRUE(phone.requests().empty());
}

// The month is the item that fails, and it is checked before the first request. The changed flag
// stays 1 after the failure, so the data can be corrected and saved again.
TEST_F(Product, ProductionDataWritingStopsAtTheFirstFailure) {
  ASSERT_TRUE(open_box());
  C_31XPCIPRODUCTIONDATAEDIT p;
  ASSERT_TRUE(p.GETDATAFROMPHONE());
  // The text has four characters like the "0199" read elsewhere, so it is the letter and not the
  // length that is refused.
  std::strcpy(p.m_szManufactureMonth, "12x4");  // not digits: refused before sending
  p.SETPRODEDITDIRTY(1);
  phone.clear_requests();
  EXPECT_FALSE(p.SETDATATOPHONE());
  EXPECT_EQ(p.GETSTATUS(), 18);
  EXPECT_TRUE(phone.requests().empty());
  EXPECT_EQ(p.ISPRODEDITDIRTY(), 1);
}

// SETACTION(n) flips bit n of m_nActions, so the same action given twice cancels itself. Actions 0
// and 6 give 0x01 + 0x40 = 0x41, and action 7 leaves that mask as it is.
TEST_F(Product, SpecialFactorySetToggles) {
  ASSERT_TRUE(open_box());
  C_31XPCISPECIALFACTORYSET s;
  s.SETACTION(2);
  s.SETACTION(2);
  EXPECT_EQ(s.m_nActions, 0);
  s.SETACTION(0);
  s.SETACTION(6);
  s.SETACTION(7);  // beyond the actions: nothing
  EXPECT_EQ(s.m_nActions, 0x41);
  EXPECT_TRUE(s.ISACTION(0));
  EXPECT_FALSE(s.ISACTION(1));
  EXPECT_TRUE(s.ISACTION(8));
  EXPECT_TRUE(s.SETDATATOPHONE());
  EXPECT_EQ(phone.st.factory_sets[0x41], 0);
}

// The object keeps the time with its sign, and the phone gets the magnitude: -5000 is sent as 5000
// and still reads back from the object as -5000.
TEST_F(Product, SleepTimeGoesToThePhoneWithTheSleepRequest) {
  ASSERT_TRUE(open_box());
  C_31XPCISLEEPTEST s;
  EXPECT_TRUE(s.ISSTATUSOK());
  s.SETSLEEPTIME(-5000);
  EXPECT_EQ(s.m_nSleepTime, -5000);
  EXPECT_TRUE(s.SETDATATOPHONE());
  EXPECT_EQ(phone.st.sleep_time, 5000u);
  EXPECT_EQ(phone.st.sleep_mode, 1);
  EXPECT_EQ(s.GETSLEEPTIME(), -5000);
}

// open_box() is left out on purpose: the constructor must cope with missing phone data, and the
// write must fail instead of using it.
TEST_F(Product, SleepTestWithoutAPhoneFails) {
  C_31XPCISLEEPTEST s;  // no connection: no phone data
  EXPECT_FALSE(s.ISSTATUSOK());
  EXPECT_FALSE(s.SETDATATOPHONE());
}

TEST_F(Product, FieldTestDisplay) {
  ASSERT_TRUE(open_box());
  C_31XPCIFIELDTESTDISPLAY d;
  d.m_nDisplay = 1;
  EXPECT_TRUE(d.GETDATAFROMPHONE());
  EXPECT_STREQ(d.m_szText, "CH 0037 RX -67");
  // The silence starts after one good read, so the same object is seen going from success to
  // failure.
  phone.stay_silent(0x40);
  EXPECT_FALSE(d.GETDATAFROMPHONE());
  EXPECT_EQ(d.GETSTATUSINDEX(), 11008);
}

// A phone in use takes the repair date, a defective one is put back in use
// and takes the warranty date; neither date is written over the other.
TEST_F(Product, WarrantyStateReadAndWrittenByState) {
  // The state byte decides what is written, not which fields were edited. State 0 writes the
  // repair date, code 7. State 1 first writes the state, code 6, and then the warranty date, code
  // 3. State 2 writes nothing and still succeeds. In the locked row both dates read as LOCKED, but
  // the repair date can still be written.
  const struct {
    const char* state;  // the phone's state byte
    bool locked;
    const char* date;
    const char* repair;
    std::vector<int> writes;  // warranty codes written
    const char* warranty_after;
    const char* repair_after;
  } table[] = {{"\0", false, "0299", "0198", {7}, "0299", "0598"},
               {"\1", false, "0299", "0198", {6, 3}, "0698", "0198"},
               {"\2", false, "0299", "0198", {}, "0299", "0198"},
               {"\0", true, "LOCKED", "LOCKED", {7}, "0299", "0598"}};
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << int(row.state[0]) << (row.locked ? " locked" : ""));
    ASSERT_TRUE(open_box());
    // The length is given because "\0" taken as a plain C string would make an empty string
    // instead of one zero byte.
    phone.st.warranty[6] = std::string(row.state, 1);
    phone.st.warranty[3] = "0299";
    phone.st.warranty[7] = "0198";
    // Faults outlive a row unless they are cleared, and a leftover one would change the answers
    // here.
    phone.clear_faults();
    // This alters the answer to the read of code 3, the warranty date, and the class then reports
    // both dates as LOCKED.
    if (row.locked) phone.answer_wrongly(0x40, 204, 3, [](std::vector<BYTE>& r) { r[2] = 7; });
    C_31XPCIWARRANTYSTATE w;
    EXPECT_TRUE(w.GETDATAFROMPHONE()) << row.date;
    EXPECT_STREQ(w.m_szWarrantyDate, row.date);
    EXPECT_STREQ(w.m_szRepairDate, row.repair);
    // Both dates are edited in each row, so a date that must not be written would show up in the
    // phone as 0598 or 0698.
    std::strcpy(w.m_szRepairDate, "0598");
    std::strcpy(w.m_szWarrantyDate, "0698");
    phone.clear_requests();
    EXPECT_TRUE(w.SETDATATOPHONE());
    std::vector<int> writes;
    // Requests other than warranty writes are skipped; the order of those kept matters, as state 1
    // expects 6 before 3.
    for (const auto& q : phone.requests())
      if (q.data[0] == 205) writes.push_back(q.data[1]);
    EXPECT_EQ(writes, row.writes);
    EXPECT_EQ(phone.st.warranty[3], row.warranty_after);
    EXPECT_EQ(phone.st.warranty[7], row.repair_after);
    // The locked answer must be gone before reading again, or it would hide the dates the phone
    // now holds.
    phone.clear_faults();
    // A new object has none of the texts copied in above, so what it shows was read from the
    // phone.
    C_31XPCIWARRANTYSTATE again;
    EXPECT_TRUE(again.GETDATAFROMPHONE());
    EXPECT_STREQ(again.m_szWarrantyDate, row.warranty_after);
    EXPECT_STREQ(again.m_szRepairDate, row.repair_after);
  }
}

// The silence covers code 7 alone. The read fails as a whole, but the warranty date that was
// answered stays available and the repair date is left empty.
TEST_F(Product, ARepairDateThatCannotBeReadFailsTheRead) {
  ASSERT_TRUE(open_box());
  phone.stay_silent(0x40, 204, 7);
  C_31XPCIWARRANTYSTATE w;
  EXPECT_FALSE(w.GETDATAFROMPHONE());
  EXPECT_STREQ(w.m_szRepairDate, "");
  EXPECT_STREQ(w.m_szWarrantyDate, "0299");
}

TEST_F(Product, DefaultUserSendsOnlyTheFilesSet) {
  ASSERT_TRUE(open_box());
  vtest::TempDir dir;
  C_31XPCIDEFAULTUSER u;
  EXPECT_TRUE(u.GETDATAFROMPHONE());
  EXPECT_STREQ(u.m_szHwVersion, "0512");
  // The first line of the file is the profile: 0A0B0C0D gives the four bytes compared below, and
  // the line after it is ignored.
  std::strcpy(u.m_szPpFile, dir.write("pp.txt", "0A0B0C0D\r\nrest").c_str());
  std::strcpy(u.m_szOperatorLogoFile, dir.write("op.txt", "00").c_str());  // never sent
  phone.clear_requests();
  EXPECT_TRUE(u.SETDATATOPHONE());
  EXPECT_EQ(commands(), (std::vector<int>{107}));
  EXPECT_EQ(phone.st.product_profile, (std::array<BYTE, 4>{0x0A, 0x0B, 0x0C, 0x0D}));

  // A name is set but there is no such file, which is an error; a name left empty means that file
  // is not wanted.
  std::strcpy(u.m_szPpFile, (dir.path() + "/missing.txt").c_str());
  EXPECT_FALSE(u.SETDATATOPHONE());
  EXPECT_EQ(u.GETSTATUS(), 64);
  // FILESIZE() gives 0 for a missing file as well as for an empty one, so its result does not tell
  // the two apart.
  EXPECT_EQ(u.FILESIZE(u.m_szPpFile), 0u);
  EXPECT_EQ(u.FILESIZE(u.m_szOperatorLogoFile), 2u);
  // A file that exists but is empty ends with the same status 64 as a missing one.
  std::strcpy(u.m_szPpFile, dir.write("empty.txt", "").c_str());
  EXPECT_FALSE(u.WRITEPPFROMFILE());
  EXPECT_EQ(u.GETSTATUS(), 64);
}

// Every file of the set is checked before anything is sent: one that cannot
// be read or is damaged sends nothing of the others, and its status is the
// answer. A set of good files all reach the phone.
TEST_F(Product, DefaultUserChecksEveryFileBeforeSendingAny) {
  // A settings file starts with a count, followed by three lines for each setting. "01 05 02 07"
  // is one setting, and it puts 7 under key {5, 2}. The row cut short announces two but holds one.
  // Profile trouble gives status 64, the other faults here give 19.
  const struct {
    const char* name;
    bool graphic, logo;  // a missing file named
    const char* pp;
    const char* ui;
    WORD status;
  } rows[] = {
      {"graphic file missing", true, false, "0A0B0C0D", "01\r\n05\r\n02\r\n07\r\n", 19},
      {"logo file missing", false, true, "0A0B0C0D", "01\r\n05\r\n02\r\n07\r\n", 19},
      {"profile file damaged", false, false, "0A0B0C", "01\r\n05\r\n02\r\n07\r\n", 64},
      {"settings file cut short", false, false, "0A0B0C0D", "02\r\n05\r\n02\r\n07\r\n", 19},
      {"all good", false, false, "0A0B0C0D", "01\r\n05\r\n02\r\n07\r\n", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(open_box());
    vtest::TempDir dir;
    C_31XPCIDEFAULTUSER u;
    const std::string missing = dir.path() + "/missing.bmp";
    // The name stays empty in the rows without this fault, so a missing picture does not affect
    // them.
    if (row.graphic) std::strcpy(u.m_szWugFile, missing.c_str());
    if (row.logo) std::strcpy(u.m_szCliFile, missing.c_str());
    std::strcpy(u.m_szPpFile, dir.write("pp.txt", row.pp).c_str());
    // The start values differ from what the files hold, so a write that should not have happened
    // is visible in the phone as well as in the list of commands.
    phone.st.product_profile = {0x11, 0x22, 0x33, 0x44};
    phone.st.ui_settings[{5, 2}] = 0;
    std::strcpy(u.m_szUiFile, dir.write("ui.txt", row.ui).c_str());
    phone.clear_requests();
    EXPECT_EQ(u.SETDATATOPHONE(), row.status == 0 ? TRUE : FALSE);
    EXPECT_EQ(u.GETSTATUS(), row.status);
    if (row.status) {
      EXPECT_EQ(commands(), std::vector<int>{}) << "nothing sent";
      EXPECT_EQ(phone.st.product_profile, (std::array<BYTE, 4>{0x11, 0x22, 0x33, 0x44}));
      EXPECT_EQ((phone.st.ui_settings[{5, 2}]), 0);
    } else {
      EXPECT_EQ(phone.st.product_profile, (std::array<BYTE, 4>{0x0A, 0x0B, 0x0C, 0x0D}));
      EXPECT_EQ((phone.st.ui_settings[{5, 2}]), 7);
    }
  }
}

// The product profile file's first line is the profile as exactly eight
// hexadecimal digits; any other first line sends nothing.
TEST_F(Product, DefaultUserProfileFileIsEightHexDigits) {
  struct Row {
    const char* what;
    std::string file;
    bool sent;
    std::array<BYTE, 4> profile;  // the phone's afterwards
  };
  // No row's file contains these bytes, so finding them afterwards proves that the profile was not
  // touched.
  const std::array<BYTE, 4> kOld{0x11, 0x22, 0x33, 0x44};
  const Row rows[] = {
      {"eight digits and CR LF", "0A0B0C0D\r\nrest", true, {0x0A, 0x0B, 0x0C, 0x0D}},
      {"lower case and LF", "a0b0c0d0\n", true, {0xA0, 0xB0, 0xC0, 0xD0}},
      {"eight digits at the end of the file", "FFFFFFFF", true, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"an empty line", "\r\n0A0B0C0D\r\n", false, kOld},
      {"no hexadecimal digits", "ZZZZ\r\n", false, kOld},
      {"a sign", "-1\r\n", false, kOld},
      {"seven digits", "0A0B0C0\r\n", false, kOld},
      {"nine digits", "0A0B0C0D0\r\n", false, kOld},
      {"ten digits", "0A0B0C0D0E\r\n", false, kOld},
      {"a 0x prefix", "0x0A0B0C0D\r\n", false, kOld},
      {"a blank before", " 0A0B0C0D\r\n", false, kOld},
      {"more text on the line", "0A0B0C0D profile\r\n", false, kOld},
  };
  ASSERT_TRUE(open_box());
  vtest::TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    phone.st.product_profile = kOld;
    // A new object starts with status 0, so the failure of one row cannot reach the next.
    C_31XPCIDEFAULTUSER u;
    std::strcpy(u.m_szPpFile, dir.write("pp.txt", row.file).c_str());
    phone.clear_requests();
    // WRITEPPFROMFILE() is called directly, so the line is checked and sent without the other
    // files of the set taking part.
    EXPECT_EQ(u.WRITEPPFROMFILE(), row.sent ? TRUE : FALSE);
    EXPECT_EQ(u.GETSTATUS(), row.sent ? 0 : 64);
    EXPECT_EQ(commands(), row.sent ? std::vector<int>{107} : std::vector<int>{});
    EXPECT_EQ(phone.st.product_profile, row.profile);
  }
}

// Both files are good, so the check passes and sending starts. When the profile write gets no
// answer, the call ends with status 129 and the settings file is not sent.
TEST_F(Product, DefaultUserStopsWhenThePhoneStopsAnswering) {
  ASSERT_TRUE(open_box());
  vtest::TempDir dir;
  C_31XPCIDEFAULTUSER u;
  std::strcpy(u.m_szPpFile, dir.write("pp.txt", "01020304").c_str());
  std::strcpy(u.m_szUiFile, dir.write("ui.txt", "00\r\n").c_str());
  phone.stay_silent(0x40, 107);
  EXPECT_FALSE(u.SETDATATOPHONE());
  EXPECT_EQ(u.GETSTATUS(), 129);
  // Requests of other types are counted as 107 and pass; among those of type 0x40 the profile
  // write is the one command allowed.
  for (const auto& q : phone.requests()) EXPECT_EQ(q.type == 0x40 ? q.data[0] : 107, 107);  // no settings write
}

}  // namespace
