// The settings classes over the simulated phone: each group read, edited
// and written back, the checks that refuse a write before anything is
// sent, and the phone's character table.
#include "class_fixture.h"

#include <rpab34/settings.h>

#include <bit>
#include <cstring>
#include <functional>
#include <set>

namespace {

// Adds to the shared fixture a way to spell a stored text by its PC characters, for tests that
// compare with what the phone holds.
class SettingsClasses : public ClassTest {
 protected:
  // A text in the phone's codes.
  static std::string phone_text(const std::string& pc) {
    std::string out;
    // The cast to BYTE matters for characters above 127, which are negative where char is signed
    // and would not index the table properly. By the table, PC character 0xE4 (228) becomes code
    // 245.
    for (char c : pc) out += char(rq_phone_code(BYTE(c)));
    return out;
  }
};

// ---- Character table ------------------------------------------------------------------

TEST(PhoneCharacters, TableRoundTrip) {
  // Collects the decoded characters. 256 codes giving 256 different characters means that no two
  // codes share one, which is what lets rq_phone_code undo rq_phone_char without loss.
  std::set<BYTE> seen;
  for (int n = 0; n < 256; ++n) {
    const BYTE c = rq_phone_char(BYTE(n));
    seen.insert(c);
    EXPECT_EQ(rq_phone_code(c), n) << n;
  }
  EXPECT_EQ(seen.size(), 256u);  // every PC character has its code
  // The loop above would pass for any one-to-one table, even one that changes nothing. These fixed
  // pairs pin the actual contents, with codes that stay as they are (11, 64, 97) and codes that
  // move (10 to 169, 245 to 228).
  const struct {
    BYTE code, pc;
  } rows[] = {{0, 0}, {6, 7}, {10, 169}, {11, 11}, {16, 127}, {27, 245}, {64, 64}, {91, 254},
              {96, 176}, {97, 'a'}, {128, 219}, {245, 228}, {255, 152}};
  for (const auto& row : rows) {
    EXPECT_EQ(rq_phone_char(row.code), row.pc) << int(row.code);
    EXPECT_EQ(rq_phone_code(row.pc), row.code) << int(row.pc);
  }
}

TEST(PhoneCharacters, WakeUpMessageCharacters) {
  C_RQPCIUSER user;
  // Characters the message may not hold are dropped, not replaced: "at@home" becomes "athome" and
  // the result is FALSE. An empty text is accepted.
  const struct {
    const char* text;
    BOOL ok;
    const char* kept;
  } rows[] = {
      {"HELLO world 42", TRUE, "HELLO world 42"},
      {"Hi, you! (ok?) -:'\"$", TRUE, "Hi, you! (ok?) -:'\"$"},
      {"\xC5\xC4\xD6 \xE5\xE4\xF6 \xA3", TRUE, "\xC5\xC4\xD6 \xE5\xE4\xF6 \xA3"},
      {"at@home", FALSE, "athome"},
      {"a~b{c}", FALSE, "abc"},
      {"tab\there", FALSE, "tabhere"},
      {"", TRUE, ""},
  };
  for (const auto& row : rows) {
    char out[64];
    // The filler makes a missing terminator show, above all in the row with the empty text, where
    // the terminator is all that has to be written.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(user.CHECKWAKEUPMESSAGECHARS(row.text, out), row.ok) << row.text;
    EXPECT_STREQ(out, row.kept) << row.text;
    // The output buffer is optional. Without it the verdict must be the same.
    EXPECT_EQ(user.CHECKWAKEUPMESSAGECHARS(row.text), row.ok) << row.text;
  }
}

// ---- User settings --------------------------------------------------------------------

// The wake-up message as the phone keeps it (phone codes: 228 is a-umlaut)
// and as the class holds it for a dialog: the PC's OEM characters (0x84).
TEST_F(SettingsClasses, UserSettingsReadEditedAndWritten) {
  open();
  phone.st.ui_data[1] = "12345";
  phone.st.ui_data[0] = "Operator";
  phone.st.memory_items[{3, 0}] = {"Good morning \xE4", ""};
  // Each menu byte is its index plus one, so a value read into the wrong place shows up: index 38
  // must hold 39.
  for (BYTE i = 0; i <= 38; ++i) phone.st.graphics[{1, i}] = {BYTE(i + 1)};
  C_RQPCIUSER user;
  ASSERT_TRUE(user.GETDATAFROMPHONE());
  EXPECT_STREQ(user.m_szSecurityCode, "12345");
  EXPECT_STREQ(user.m_szUiText, "Operator");
  EXPECT_STREQ(user.m_szWakeUp, "Good morning \x84");
  // m_nMenuLast is the last index, not a count. Indices 0 to 38 make 39 menu bytes, and loops over
  // them must run with <=.
  EXPECT_EQ(user.m_nMenuLast, 38);
  EXPECT_EQ(user.m_pMenu[0], 1);
  EXPECT_EQ(user.m_pMenu[38], 39);

  std::strcpy(user.m_szSecurityCode, "54321");
  std::strcpy(user.m_szWakeUp, "Hyv\x84\x84 huomenta");
  user.m_pMenu[7] = 0x55;
  ASSERT_TRUE(user.SETDATATOPHONE());
  EXPECT_EQ(phone.st.ui_data[1], "54321");
  // The key is built with make_pair because the preprocessor splits macro arguments at commas
  // outside parentheses, so a braced key such as {3, 0} would break the EXPECT macro. Extra
  // parentheses around Bytes{...} serve the same end.
  EXPECT_EQ(phone.st.memory_items[std::make_pair(BYTE(3), BYTE(0))].first, "Hyv\xE4\xE4 huomenta");
  EXPECT_EQ(phone.st.graphics[std::make_pair(BYTE(1), BYTE(7))], (Bytes{0x55}));
  // Index 38 was not edited, so it must still hold the 39 it was read with. The write sends the
  // menus back and must not shift or blank them.
  EXPECT_EQ(phone.st.graphics[std::make_pair(BYTE(1), BYTE(38))], (Bytes{39}));
  // A fresh object can hold only what it read from the phone, so this comparison does not depend
  // on fields left over from the write.
  C_RQPCIUSER back;
  ASSERT_TRUE(back.GETDATAFROMPHONE());
  EXPECT_STREQ(back.m_szSecurityCode, "54321");
  EXPECT_STREQ(back.m_szWakeUp, "Hyv\x84\x84 huomenta");
}

TEST_F(SettingsClasses, AccentedWakeUpMessagesWrittenAndReadBack) {
  // The phone's message, what the technician types (OEM; null: the read
  // message kept, only the security code changed), and what the phone holds
  // after OK (phone codes).
  const struct {
    const char* name;
    const char* stored;
    const char* typed;
    const char* held;
  } rows[] = {
      {"only the code changed, an accented message kept", "Hyv\xE4\xE4 p\xE4iv\xE4\xE4", nullptr,
       "Hyv\xE4\xE4 p\xE4iv\xE4\xE4"},
      {"a-umlaut and o-umlaut typed", "Hello", "Hyv\x84\x84 y\x94t\x84", "Hyv\xE4\xE4 y\xF6t\xE4"},
      {"capital A-ring and a-grave", "Hello", "\x8F \x85", "\xC5 \xE0"},
      {"the pound sign (phone code 28)", "Hello", "\x9C 5", "\x1C 5"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open();
    phone.st.ui_data[1] = "12345";
    phone.st.memory_items[{3, 0}] = {row.stored, ""};
    C_RQPCIUSER user;
    // The result is not asserted because this test prepares just the security code and the
    // message. What it needs is the known flag checked next: without that flag the write would
    // leave the message out.
    user.GETDATAFROMPHONE();
    ASSERT_TRUE(user.m_bWakeUpKnown);
    std::strcpy(user.m_szSecurityCode, "24680");
    // In the row with null the text read from the phone goes out again unedited. It has been
    // converted to OEM on the way in, so the write must turn it back into exactly the codes that
    // were stored.
    if (row.typed) std::strcpy(user.m_szWakeUp, row.typed);
    ASSERT_TRUE(user.SETDATATOPHONE());
    EXPECT_EQ(phone.st.ui_data[1], "24680");
    EXPECT_EQ(phone.st.memory_items[std::make_pair(BYTE(3), BYTE(0))].first, row.held);
    C_RQPCIUSER back;
    back.GETDATAFROMPHONE();
    EXPECT_STREQ(back.m_szWakeUp, row.typed ? row.typed : user.m_szWakeUp);
  }
}

TEST_F(SettingsClasses, UserSettingsRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    const char* code;
    // In the sharp s row the literal is split before the "e" because a hex escape takes in the hex
    // digits that follow it, and \xE1e would be read as one character.
    const char* wake;
  } rows[] = {
      {"security code with a letter", "12a45", "Hello"},
      {"empty security code", "", "Hello"},
      {"wake-up message with an at sign", "12345", "me@home"},
      {"wake-up message with a sharp s (OEM 0xE1)", "12345", "Stra\xE1" "e"},
  };
  // Each row has one bad field and one good one, so the refusal can be traced to a single check.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open();
    C_RQPCIUSER user;
    std::strcpy(user.m_szSecurityCode, row.code);
    std::strcpy(user.m_szWakeUp, row.wake);
    // The request count is taken before the call. An unchanged count afterwards proves that the
    // fields are checked before the first write, so the phone is not left half updated.
    const std::size_t mark = requests();
    EXPECT_FALSE(user.SETDATATOPHONE());
    EXPECT_EQ(user.GETSTATUS(), 52);
    EXPECT_EQ(requests(), mark);
  }
}

TEST_F(SettingsClasses, UserSettingsReadGoesOnPastAFailedItem) {
  open();
  phone.st.ui_data[1] = "12345";
  // No wake-up message stored: its field stays empty, the menus are read.
  phone.st.memory_items.erase({3, 0});
  for (BYTE i = 0; i <= 38; ++i) phone.st.graphics[{1, i}] = {7};
  C_RQPCIUSER user;
  // The old text is there to show that a failed item clears its field. Otherwise a text from an
  // earlier read could pass for the phone's own.
  std::strcpy(user.m_szWakeUp, "old");
  EXPECT_FALSE(user.GETDATAFROMPHONE());
  // The status of the missing message, 51, survives the successful menu reads that come after it,
  // so the caller still learns that the read was incomplete.
  EXPECT_EQ(user.GETSTATUS(), 51);
  EXPECT_STREQ(user.m_szWakeUp, "");
  EXPECT_EQ(user.m_pMenu[38], 7);
  // A phone that stops answering ends the read at once.
  phone.stay_silent(0, 110);
  const std::size_t mark = requests();
  EXPECT_FALSE(user.GETDATAFROMPHONE());
  EXPECT_EQ(user.GETSTATUS(), 102);
  // A missing item lets the read go on, but 102 ends it after one request. Going on would mean
  // waiting for a silent phone once for each remaining item.
  EXPECT_EQ(requests(), mark + 1);
}

// A write after a failed read sends only what the read got (or what was
// given since): nothing the phone keeps is blanked by a field left empty.
TEST_F(SettingsClasses, UserSettingsWriteAfterAFailedReadKeepsWhatWasNotRead) {
  // The request numbers of the three kinds of write. They are counted separately, so that a row
  // can tell which group was left out.
  constexpr BYTE kUiWrite = 111, kMemoryWrite = 108, kMenuWrite = 132;
  const struct {
    const char* name;
    std::function<void(sim::RpabPhone&)> fault;
    // The number of writes expected of each kind. A full write has 39 menu requests and a single
    // user-interface write, the one for the security code: when that code is missing the count
    // falls to 0, although the other text is still stored.
    std::size_t ui_writes, memory_writes, menu_writes;
  } rows[] = {
      {"all read", [](sim::RpabPhone&) {}, 1, 1, 39},
      {"no wake-up message", [](sim::RpabPhone& p) { p.st.memory_items.clear(); }, 1, 0, 39},
      {"menu 5 unreadable", [](sim::RpabPhone& p) { p.st.graphics.erase({1, 5}); }, 1, 1, 38},
      {"no security code", [](sim::RpabPhone& p) { p.st.ui_data.erase(1); }, 0, 1, 39},
      // The phone stops answering at the wake-up message: what came after
      // it was never read.
      {"silent from the wake-up message on", [](sim::RpabPhone& p) { p.stay_silent(0, 109); }, 1, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    phone.clear_faults();
    // The faults below erase parts of the phone's store, so the texts and menus are set up afresh
    // for each row.
    phone.st.ui_data = {{1, "12345"}, {0, "Me"}};
    phone.st.memory_items = {{{3, 0}, {"Hi", ""}}};
    for (BYTE i = 0; i <= 38; ++i) phone.st.graphics[{1, i}] = {BYTE(i + 1)};
    open();
    // The fault is set after the phone is opened and lifted again before the write. It thus
    // affects the read alone, and the write is decided by what the object knows. In the silent row
    // the security code comes in before the message, which gives one write, and neither the
    // message nor the menus are sent.
    row.fault(phone);
    C_RQPCIUSER user;
    user.GETDATAFROMPHONE();
    phone.clear_faults();
    const std::size_t mark = requests();
    // Leaving out what is not known does not count as a failure: the write still returns TRUE.
    EXPECT_TRUE(user.SETDATATOPHONE()) << user.GETSTATUS();
    EXPECT_EQ(requests_of(kUiWrite, mark).size(), row.ui_writes);
    EXPECT_EQ(requests_of(kMemoryWrite, mark).size(), row.memory_writes);
    EXPECT_EQ(requests_of(kMenuWrite, mark).size(), row.menu_writes);
  }
}

TEST_F(SettingsClasses, ValueGivenAfterAFailedReadIsWritten) {
  open();
  phone.st.ui_data[1] = "12345";
  phone.st.memory_items.erase({3, 0});
  for (BYTE i = 0; i <= 38; ++i) phone.st.graphics[{1, i}] = {0};
  C_RQPCIUSER user;
  EXPECT_FALSE(user.GETDATAFROMPHONE());  // no wake-up message
  // The failed read leaves the flag false. Filling in the text is not enough to have it sent: the
  // caller must set the flag too, as is done below.
  EXPECT_FALSE(user.m_bWakeUpKnown);
  std::strcpy(user.m_szWakeUp, "Typed");
  user.m_bWakeUpKnown = true;
  ASSERT_TRUE(user.SETDATATOPHONE());
  EXPECT_EQ(phone.st.memory_items[std::make_pair(BYTE(3), BYTE(0))].first, phone_text("Typed"));
}

TEST_F(SettingsClasses, UnreadGraphicIsNotWritten) {
  open();
  phone.st.ui_data = {{1, "12345"}, {0, "Me"}};
  phone.st.memory_items[{3, 0}] = {"Hi", ""};
  for (BYTE i = 0; i <= 38; ++i) phone.st.graphics[{1, i}] = {0};
  for (auto& band : phone.st.wakeup) band = Bytes(83, 0x5A);
  phone.refuse(135, 0, 1);  // the first band's read refused
  C_QPCIUSER user;
  EXPECT_FALSE(user.GETDATAFROMPHONE());
  // One refused band makes the whole graphic unknown, since the flag covers the five bands
  // together. No band is then written, not even those that could be read.
  EXPECT_FALSE(user.m_bGraphicKnown);
  const std::size_t mark = requests();
  // The rest of the settings is written as usual and the call succeeds, so an unread graphic does
  // not stop the user from changing the other fields.
  ASSERT_TRUE(user.SETDATATOPHONE());
  EXPECT_TRUE(requests_of(134, mark).empty());
  EXPECT_EQ(phone.st.wakeup[0], Bytes(83, 0x5A));
}

TEST_F(SettingsClasses, WakeUpGraphicBlocks) {
  open();
  phone.st.ui_data[1] = "12345";
  phone.st.ui_data[0] = "Me";
  phone.st.memory_items[{3, 0}] = {"Hi", ""};
  for (BYTE i = 0; i <= 38; ++i) phone.st.graphics[{1, i}] = {0};
  // Each band is filled with its own value. The object keeps the bands end to end, so byte i of
  // band b is at 83 * b + i. Index 83 * 4 + 82 is the last of 415 bytes and must come from band 4.
  for (int band = 0; band < 5; ++band) phone.st.wakeup[std::size_t(band)] = Bytes(83, BYTE(0x10 + band));
  C_QPCIUSER user;
  ASSERT_TRUE(user.GETDATAFROMPHONE()) << user.GETSTATUS();
  EXPECT_EQ(user.m_abBlocks[0], 0x10);
  EXPECT_EQ(user.m_abBlocks[83 * 4 + 82], 0x14);
  // 83 * 2 is the first byte of band 2, so the change must arrive at wakeup[2][0] and leave band 4
  // as it was.
  user.m_abBlocks[83 * 2] = 0xAA;
  ASSERT_TRUE(user.SETDATATOPHONE());
  EXPECT_EQ(phone.st.wakeup[2][0], 0xAA);
  EXPECT_EQ(phone.st.wakeup[4][82], 0x14);
}

// ---- Product profile and hardware settings ---------------------------------------

TEST_F(SettingsClasses, ProfileValuesUnderTheirMasks) {
  C_RQPCIPPS pps;
  ASSERT_EQ(pps.m_nOptions, 9);
  const struct {
    // The profile word before, the option, the value set and the word expected after. From 0xFFFF,
    // setting option 4 to 2 first clears the bits under 0x70, giving 0xFF8F, and then adds 0x20,
    // giving 0xFFAF. The value 9 shifts to 0x90, of which the mask leaves 0x10.
    WORD before, option, value, after;
  } rows[] = {
      {0x0000, 4, 2, 0x0020},  // value 2 under 0x70: bits 5 and 4 are 1 and 0
      {0xFFFF, 4, 2, 0xFFAF},  {0x0000, 0, 1, 0x0001}, {0x0001, 0, 0, 0x0000},
      {0x0000, 8, 1, 0x0400},  {0x0000, 4, 9, 0x0010},  // bits outside the mask are dropped
  };
  for (const auto& row : rows) {
    // The profile is kept as two bytes, low byte first, so option 8 with its bit 0x0400 lies in
    // the second byte.
    pps.m_pProfile[0] = BYTE(row.before);
    pps.m_pProfile[1] = BYTE(row.before >> 8);
    pps.SETVALUE(row.option, row.value);
    EXPECT_EQ(WORD(pps.m_pProfile[0] | pps.m_pProfile[1] << 8), row.after) << row.option << " " << row.value;
    // The expected value is worked out from the mask itself: the number of zero bits below the
    // mask is the shift, 4 for 0x70.
    EXPECT_EQ(pps.GETVALUE(row.option), (row.after & pps.m_pnMasks[row.option]) >> std::countr_zero(pps.m_pnMasks[row.option]));
  }
  // The mask 0x70 has room for 8 values but the option has 3, so the count cannot be worked out
  // from the mask. An index past the last option, 9 here, gives a count of 0.
  EXPECT_EQ(pps.GETOPTIONCOUNT(4), 3);
  EXPECT_EQ(pps.GETOPTIONCOUNT(0), 2);
  EXPECT_EQ(pps.GETOPTIONCOUNT(9), 0);
  // Both helpers take the shift from the mask's lowest set bit: 0x60 under 0x70 moves down by 4 to
  // 6, and 3 under 0x700 moves up by 8 to 0x300.
  EXPECT_EQ(pps.SHIFTRIGHT(0x60, 0x70), 6);
  EXPECT_EQ(pps.SHIFTLEFT(3, 0x700), 0x300);
}

TEST_F(SettingsClasses, ProfileReadAndWrittenBack) {
  open();
  phone.st.profile[0] = 0x21;
  phone.st.profile[1] = 0x03;
  C_RQPCIPPS pps;
  ASSERT_TRUE(pps.GETDATAFROMPHONE());
  EXPECT_EQ(pps.GETVALUE(0), 1);
  EXPECT_EQ(pps.GETVALUE(4), 2);
  EXPECT_EQ(pps.GETVALUE(6), 1);
  // Option 4 goes from 2 to 1, so 0x20 in the first byte becomes 0x10. Bit 0 belongs to option 0
  // and must survive, which makes 0x21 into 0x11, and the second byte must not change.
  pps.SETVALUE(4, 1);
  ASSERT_TRUE(pps.SETDATATOPHONE());
  EXPECT_EQ(phone.st.profile[0], 0x11);
  EXPECT_EQ(phone.st.profile[1], 0x03);
}

TEST_F(SettingsClasses, ExtendedProfileOptionsByBandAndRange) {
  const struct {
    BYTE band, extended;
    WORD options;
  } rows[] = {{8, 0, 8}, {8, 1, 9}, {9, 0, 9}, {9, 1, 9}};
  for (const auto& row : rows) {
    open('!', row.band, row.extended);
    // The object has to be made after open, because its option list is chosen on construction from
    // the phone that is open. Of the four combinations, band 8 without the extended flag is the
    // one with 8 options.
    C_QPCIPPS pps;
    EXPECT_EQ(pps.m_nOptions, row.options) << int(row.band) << " " << int(row.extended);
    EXPECT_EQ(pps.m_pnMasks[6], 0x700);
    EXPECT_EQ(pps.GETOPTIONCOUNT(6), 3);
  }
}

TEST_F(SettingsClasses, HardwareSettingsInTheirMemoryByte) {
  open(' ');
  // The setting lives in bank 1, block 13, offset 0. The byte 0x02 reads as value 1, so the
  // option's bit is bit 1 and not bit 0.
  phone.st.memory[{1, 13, 0}] = {0x02};
  C_RQPCIHWSETTINGS hw;
  ASSERT_EQ(hw.m_nOptions, 1);
  ASSERT_TRUE(hw.GETDATAFROMPHONE());
  EXPECT_EQ(hw.GETVALUE(0), 1);
  hw.SETVALUE(0, 0);
  ASSERT_TRUE(hw.SETDATATOPHONE());
  EXPECT_EQ(phone.st.memory[std::make_tuple(BYTE(1), BYTE(13), WORD(0))], (Bytes{0x00}));
  open('!');
  // A new object is made for the other variant, which has no hardware options at all.
  C_RQPCIHWSETTINGS none;
  EXPECT_EQ(none.m_nOptions, 0);
}

// ---- Factory defaults and start-up tests ----------------------------------------

TEST_F(SettingsClasses, FactoryDefaultsByKind) {
  const struct {
    WORD kind;
    WORD status;
    // The data of the requests expected, in order. Kind 0 needs two requests, {56, 0} and then {2,
    // 0}, while kinds 1 and 2 need one. A kind outside 0 to 2 is refused with 52 and sends
    // nothing.
    std::vector<Bytes> sent;
  } rows[] = {
      {0, 0, {{56, 0}, {2, 0}}}, {1, 0, {{127, 0}}}, {2, 0, {{255, 1}}}, {3, 52, {}}};
  for (const auto& row : rows) {
    open();
    C_RQPCIFACTORY factory;
    factory.m_nKind = row.kind;
    const std::size_t mark = requests();
    EXPECT_EQ(factory.SETDATATOPHONE(), row.status == 0) << row.kind;
    EXPECT_EQ(factory.GETSTATUS(), row.status);
    EXPECT_EQ(requests_of(101, mark), row.sent) << row.kind;
  }
}

TEST_F(SettingsClasses, StartUpTestsReadAndWritten) {
  open();
  // The library's list has 317 at bit 5 and 315 at bit 6.
  phone.st.startup_tests = {0x40, 0x00, 0x00};
  C_RQPCISTUPSTS stupsts;
  ASSERT_TRUE(stupsts.GETDATAFROMPHONE());
  // 0x40 is bit 6, so test 315 is on and 317 is off. Swapping the two must give bit 5, 0x20. The
  // tests' order in the byte does not follow their numbers.
  EXPECT_EQ(stupsts.m_bTest315, 1);
  EXPECT_EQ(stupsts.m_bTest317, 0);
  stupsts.m_bTest317 = 1;
  stupsts.m_bTest315 = 0;
  ASSERT_TRUE(stupsts.SETDATATOPHONE());
  // This stops the test before the first byte is looked at, should the write have left the list
  // empty.
  ASSERT_FALSE(phone.st.startup_tests.empty());
  EXPECT_EQ(phone.st.startup_tests[0], 0x20);
}

// ---- Phone identity, warranty, service numbers --------------------------------

TEST_F(SettingsClasses, PhoneIdentityEachTextWithItsStatus) {
  open();
  phone.set_version_text("V 03.30\n20-10-97\nRPA-3");
  phone.st.prod_info.erase(9);  // item 278: the phone has none
  C_RQPCIVIEWPHONEID id;
  // The call returns TRUE although one text is missing. Success is reported for each text in
  // m_anStatus, and a missing one has status 301 and an empty text.
  EXPECT_TRUE(id.GETDATAFROMPHONE());
  // The line breaks in the phone's version text are turned into spaces, so that it fits on one
  // line.
  EXPECT_STREQ(id.m_aszText[0], "V 03.30 20-10-97 RPA-3");
  EXPECT_EQ(id.m_anStatus[1], 301);
  EXPECT_STREQ(id.m_aszText[1], "");
  EXPECT_STREQ(id.m_aszText[4], "357001/23/456789/0");
  EXPECT_STREQ(id.m_aszText[5], "NHE-4");
  EXPECT_STREQ(id.m_aszText[6], "1234567890123456");
  EXPECT_STREQ(id.m_aszText[7], "123456");
  EXPECT_STREQ(id.m_aszText[11], "0510123");
  for (int i : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(id.m_anStatus[i], 0) << i;
  // A silent phone is asked once.
  phone.stay_silent();
  const std::size_t mark = requests();
  // Even with a silent phone the result is TRUE. After the first request goes unanswered the
  // remaining ones are not sent, and 102 is entered for each text, so a caller must look at the
  // statuses and not at the return value.
  EXPECT_TRUE(id.GETDATAFROMPHONE());
  EXPECT_EQ(requests(), mark + 1);
  for (WORD s : id.m_anStatus) EXPECT_EQ(s, 102);
}

TEST_F(SettingsClasses, WarrantyOnlyDefectiveIsWritten) {
  open();
  // Item 3 holds the repair date and item 6 the state, a single byte: 1 reads as DEFECTIVE, 2 as
  // EXCHANGE.
  phone.st.warranty[3] = "0298";
  phone.st.warranty[6] = std::string(1, '\x01');
  C_RQPCIWARRANTYSTATE warranty;
  ASSERT_TRUE(warranty.GETDATAFROMPHONE());
  EXPECT_STREQ(warranty.m_szCode, "0298");
  EXPECT_STREQ(warranty.m_szState, "DEFECTIVE");
  std::strcpy(warranty.m_szCode, "0399");
  // The write does more than store the date: it also moves the state from 1 to 2 and updates the
  // text in the object, so a second write with the same object would be refused.
  ASSERT_TRUE(warranty.SETDATATOPHONE());
  EXPECT_EQ(phone.st.warranty[6], std::string(1, '\x02'));
  EXPECT_EQ(phone.st.warranty[3], "0399");
  EXPECT_STREQ(warranty.m_szState, "EXCHANGE");
  // With any of these states the write is refused with 52 before a request goes out, so a date can
  // be entered once for a defective phone and not changed afterwards.
  for (const char* state : {"USE", "EXCHANGE", ""}) {
    std::strcpy(warranty.m_szState, state);
    const std::size_t mark = requests();
    EXPECT_FALSE(warranty.SETDATATOPHONE()) << state;
    EXPECT_EQ(warranty.GETSTATUS(), 52);
    EXPECT_EQ(requests(), mark);
  }
}

// A write whose code did not reach the phone leaves the object defective:
// the retry writes the state again and then the code, and the phone holds
// the code of the retry.
TEST_F(SettingsClasses, WarrantyWriteRetriedAfterAFailedCodeIsWritten) {
  open();
  phone.st.warranty[3] = "0298";
  phone.st.warranty[6] = std::string(1, '\x01');
  C_RQPCIWARRANTYSTATE warranty;
  ASSERT_TRUE(warranty.GETDATAFROMPHONE());
  std::strcpy(warranty.m_szCode, "03A9");  // refused before it is sent
  EXPECT_FALSE(warranty.SETDATATOPHONE());
  EXPECT_EQ(phone.st.warranty[3], "0298");
  // The object's state may change only once the code has been written as well. If it already said
  // EXCHANGE here, the retry below would be refused, since a write needs DEFECTIVE.
  EXPECT_STREQ(warranty.m_szState, "DEFECTIVE");
  std::strcpy(warranty.m_szCode, "0399");
  ASSERT_TRUE(warranty.SETDATATOPHONE()) << warranty.GETSTATUS();
  EXPECT_STREQ(warranty.m_szState, "EXCHANGE");
  C_RQPCIWARRANTYSTATE back;
  ASSERT_TRUE(back.GETDATAFROMPHONE());
  EXPECT_STREQ(back.m_szCode, "0399");
  EXPECT_STREQ(back.m_szState, "EXCHANGE");
}

TEST_F(SettingsClasses, ServiceNumbersWhereTheProfileHasThem) {
  open();
  // The same object is used for both profiles. The read succeeds once the profile has changed, so
  // the profile is asked for at each read and not remembered from construction.
  C_RQPCISERVICENUMBERS numbers;
  phone.st.profile[1] = 0x00;  // a profile without service numbers
  EXPECT_FALSE(numbers.GETDATAFROMPHONE());
  EXPECT_EQ(numbers.GETSTATUS(), 52);
  // The profile is checked first, so no memory item is requested from a phone without service
  // numbers.
  EXPECT_TRUE(requests_of(109).empty());
  phone.st.profile[1] = 0x02;
  phone.st.memory_items[{10, 0}] = {"Emergency", "112"};
  phone.st.memory_items[{10, 1}] = {"Service desk number", "1234"};
  phone.st.memory_items[{10, 2}] = {"Voice mail", "123"};
  ASSERT_TRUE(numbers.GETDATAFROMPHONE());
  EXPECT_STREQ(numbers.m_aszName[0], "Emergency");
  EXPECT_STREQ(numbers.m_aszNumber[0], "112");
  // The name has 19 characters and is cut to the 16 the field takes.
  EXPECT_STREQ(numbers.m_aszName[1], "Service desk num");  // 16 characters
  EXPECT_STREQ(numbers.m_aszNumber[1], "123");              // 3 characters
  std::strcpy(numbers.m_aszNumber[2], "999");
  ASSERT_TRUE(numbers.SETDATATOPHONE());
  // Changing the number must leave the name stored with it as it was, since the two travel in one
  // memory item.
  EXPECT_EQ(phone.st.memory_items[std::make_pair(BYTE(10), BYTE(2))],
            std::make_pair(std::string("Voice mail"), std::string("999")));
}

// ---- Network settings ------------------------------------------------------------

TEST_F(SettingsClasses, NetworkSettingsReadAndWritten) {
  open();
  phone.st.network = {30, 120, 'b', 0};
  C_RQPCINETWORK network;
  EXPECT_EQ(network.GETOPERATORNAMEMAXLEN(), 8);
  ASSERT_TRUE(network.GETDATAFROMPHONE());
  EXPECT_EQ(network.m_nMinTime, 30);
  EXPECT_EQ(network.m_nMaxTime, 120);
  // The phone keeps the control channel as a letter: 'b' reads as 261, and 263 is written below as
  // 'd'. One step in the number is one letter.
  EXPECT_EQ(network.m_nControl, 261);
  EXPECT_STREQ(network.m_szCountryCode, "244");
  EXPECT_STREQ(network.m_szNetworkCode, "1");
  EXPECT_STREQ(network.m_szOperatorName, "SIM NET");
  EXPECT_STREQ(network.m_szImei, "");  // not read on this phone

  network.m_nControl = 263;
  std::strcpy(network.m_szCountryCode, "358");
  std::strcpy(network.m_szNetworkCode, "5");
  std::strcpy(network.m_szOperatorName, "HOME");
  ASSERT_TRUE(network.SETDATATOPHONE());
  EXPECT_EQ(phone.st.network, (std::array<BYTE, 4>{30, 120, 'd', 0}));
  const Bytes op = requests_of(139).back();
  // The operator request carries the codes as swapped digits. 358 becomes 0x53 0xF8, and the
  // one-digit network code 5 is taken as 05 and sent as 0x50.
  EXPECT_EQ(Bytes(op.begin(), op.begin() + 4), (Bytes{0, 0x53, 0xF8, 0x50}));

  // Values the phone cannot take are refused before anything is sent.
  const struct {
    const char* name;
    WORD control;
    const char* country;
    const char* network_code;
    const char* operator_name;
  } refused[] = {{"control", 264, "358", "5", "HOME"},
                 {"country code with a letter", 261, "35x", "5", "HOME"},
                 {"name too long", 261, "358", "5", "HOME NET1"},
                 {"network code 100", 261, "358", "100", "HOME"}};
  // Each row breaks one rule and keeps the other fields good. "HOME NET1" has 9 characters where
  // this phone takes 8, and 100 does not fit in the two digits of a network code.
  for (const auto& row : refused) {
    network.m_nControl = row.control;
    std::strcpy(network.m_szCountryCode, row.country);
    std::strcpy(network.m_szNetworkCode, row.network_code);
    std::strcpy(network.m_szOperatorName, row.operator_name);
    const std::size_t mark = requests();
    EXPECT_FALSE(network.SETDATATOPHONE()) << row.name;
    EXPECT_EQ(network.GETSTATUS(), 52) << row.name;
    EXPECT_EQ(requests(), mark) << row.name;
  }
}

TEST_F(SettingsClasses, OperatorCodesAtTheirLimitsWrittenAndReadBack) {
  // The largest codes the phone's digits hold, and the smallest.
  const struct {
    const char* country;
    const char* network_code;
  } rows[] = {{"999", "99"}, {"0", "0"}, {"244", "1"}};
  // The texts come back without leading zeros: a network code of "1" is sent with two digits but
  // must read "1" again, and "0" must not turn into an empty text.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.country) + "/" + row.network_code);
    open();
    C_RQPCINETWORK network;
    ASSERT_TRUE(network.GETDATAFROMPHONE());
    std::strcpy(network.m_szCountryCode, row.country);
    std::strcpy(network.m_szNetworkCode, row.network_code);
    ASSERT_TRUE(network.SETDATATOPHONE());
    C_RQPCINETWORK back;
    ASSERT_TRUE(back.GETDATAFROMPHONE());
    EXPECT_STREQ(back.m_szCountryCode, row.country);
    EXPECT_STREQ(back.m_szNetworkCode, row.network_code);
  }
}

TEST_F(SettingsClasses, OverTheAirPartsUpToTheBuffer) {
  // A part fills at most 109 of the 110-byte buffer (the request carries
  // one byte more): 109 is written and read back, 110 refused unsent.
  const struct {
    BYTE length;
    WORD result;
  } rows[] = {{109, 0}, {110, 52}, {1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.length));
    open('!', 8, 1);
    C_RQPCINETWORK net;
    // Neighbouring bytes differ, so data that is shifted or cut short does not compare equal by
    // chance.
    for (int i = 0; i < 110; ++i) net.m_abOtaPart[i] = BYTE(i * 5 + 3);
    BYTE result = 0;
    const std::size_t mark = requests();
    EXPECT_EQ(net.SETOTADATATOPHONE(1, 2, 1, 1, row.length, &result), row.result == 0);
    EXPECT_EQ(net.GETSTATUS(), row.result);
    if (row.result) {
      // A refused part must not reach the phone at all, and there is then nothing to read back.
      EXPECT_EQ(requests(), mark);
      continue;
    }
    const auto stored = phone.st.ota[{1, 2, 1}].data;
    EXPECT_EQ(stored, Bytes(net.m_abOtaPart, net.m_abOtaPart + row.length));
    C_RQPCINETWORK back;
    BYTE exists = 0, parts = 0, length = 0;
    ASSERT_TRUE(back.GETOTADATAFROMPHONE(1, 2, 1, &exists, &parts, &length));
    EXPECT_EQ(length, row.length);
    EXPECT_EQ(std::memcmp(back.m_abOtaPart, net.m_abOtaPart, row.length), 0);
  }
}

TEST_F(SettingsClasses, NetworkControlLetterOutOfRangeKeepsReading) {
  open();
  phone.st.network = {1, 2, 'x', 0};
  C_RQPCINETWORK network;
  EXPECT_FALSE(network.GETDATAFROMPHONE());
  // The letter 'x' matches no control channel, which gives 51, but the operator name is read all
  // the same. The status tells that one value is missing, not that the object is empty.
  EXPECT_EQ(network.GETSTATUS(), 51);
  EXPECT_STREQ(network.m_szOperatorName, "SIM NET");
}

TEST_F(SettingsClasses, OperatorCodesAsBcdWords) {
  C_RQPCINETWORK network;
  const struct {
    const char* mcc;
    WORD code;
  } mccs[] = {{"244", 0x42F4}, {"310", 0x13F0}, {"001", 0x00F1}, {"999", 0x99F9}};
  for (const auto& row : mccs) {
    // The digits are stored as second, first, F, third: 244 gives 4, 2, F, 4, that is 0x42F4, and
    // 310 gives 0x13F0. The way back must restore leading zeros, as in "001".
    EXPECT_EQ(network.STR2MCC(row.mcc), row.code) << row.mcc;
    char text[4];
    network.MCC2STR(row.code, text);
    EXPECT_STREQ(text, row.mcc);
  }
  const struct {
    const char* mnc;
    WORD code;
  } mncs[] = {{"01", 0x1010}, {"91", 0x1019}, {"05", 0x1050}};
  for (const auto& row : mncs) {
    // The high byte is 0x10 in these rows and the low byte holds the two digits swapped: "91"
    // gives 0x19 and "05" gives 0x50.
    EXPECT_EQ(network.STR2MNC(row.mnc), row.code) << row.mnc;
    char text[3];
    network.MNC2STR(row.code, text);
    EXPECT_STREQ(text, row.mnc);
  }
}

TEST_F(SettingsClasses, MessageSettingsOnlyOnExtendedPhonesOfTheExtendedRange) {
  // Neither condition is enough alone: '!' without the extended flag is refused, and so are ' '
  // and ')' with it. The tests that follow use '!' with the flag, where the calls go through.
  const struct {
    char variant;
    BYTE extended;
  } rows[] = {{' ', 0}, {' ', 1}, {'!', 0}, {')', 1}};
  for (const auto& row : rows) {
    open(row.variant, 8, row.extended);
    C_RQPCINETWORK network;
    const std::size_t mark = requests();
    BYTE exists = 9, tone[3] = {};
    EXPECT_FALSE(network.GETSCMRINGINGTONEFROMPHONE(0, &exists, tone));
    EXPECT_EQ(network.GETSTATUS(), 52);
    EXPECT_FALSE(network.GETOTADATAFROMPHONE(0, 0, 1, &exists, nullptr, nullptr));
    EXPECT_FALSE(network.GETCBTOPICFROMPHONE(0, &exists));
    EXPECT_FALSE(network.SETVASSETTINGTOPHONE(1, 2, 0, &exists));
    EXPECT_EQ(requests(), mark);
  }
}

TEST_F(SettingsClasses, MessageSettingsSavedAndRestored) {
  open('!', 8, 1);
  phone.st.counts = {40, 3, 10, 12, 0, 0, 0};
  phone.st.network = {1, 2, 'a', 0};
  C_RQPCINETWORK network;
  ASSERT_TRUE(network.GETIMEIFROMPHONE());
  EXPECT_STREQ(network.m_szImei, "357001234567890");
  ASSERT_TRUE(network.GETDATAFROMPHONE());
  EXPECT_EQ(network.GETOPERATORNAMEMAXLEN(), 10);

  // An over-the-air part written, then read back.
  BYTE result = 0, exists = 0, parts = 0, length = 0;
  std::memcpy(network.m_abOtaPart, "PART-DATA", 10);
  ASSERT_TRUE(network.SETOTADATATOPHONE(2, 0, 1, 3, 9, &result));
  EXPECT_EQ(result, 1);
  // The buffer is cleared so that the text compared below can only have come from the phone. 9
  // bytes are read into it, and the zero left after them ends the string.
  std::memset(network.m_abOtaPart, 0, sizeof network.m_abOtaPart);
  ASSERT_TRUE(network.GETOTADATAFROMPHONE(2, 0, 1, &exists, &parts, &length));
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(parts, 3);
  EXPECT_EQ(length, 9);
  EXPECT_STREQ(reinterpret_cast<char*>(network.m_abOtaPart), "PART-DATA");
  // Nothing was written under these selectors. The call still succeeds, and the absence is told by
  // exists being 0, so a caller has to check both.
  ASSERT_TRUE(network.GETOTADATAFROMPHONE(2, 1, 1, &exists, &parts, &length));
  EXPECT_EQ(exists, 0);

  // A ringing tone.
  const BYTE tone[3] = {5, 6, 7};
  ASSERT_TRUE(network.SETSCMRINGINGTONETOPHONE(4, tone, &result));
  BYTE back[3] = {};
  ASSERT_TRUE(network.GETSCMRINGINGTONEFROMPHONE(4, &exists, back));
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(Bytes(back, back + 3), (Bytes{5, 6, 7}));

  // A cell broadcast topic, its texts as long as the phone's counts allow.
  std::strcpy(network.m_szTopicFirst, "Local news today");
  std::strcpy(network.m_szTopicSecond, "Weather");
  ASSERT_TRUE(network.SETCBTOPICTOPHONE(1, &result));
  // The text given has 16 characters and the phone keeps 10. It is shortened without an error, so
  // reading back is the way to see what was kept.
  EXPECT_EQ(phone.st.topics[1].first, "Local news");
  ASSERT_TRUE(network.GETCBTOPICFROMPHONE(1, &exists));
  EXPECT_EQ(exists, 1);
  EXPECT_STREQ(network.m_szTopicFirst, "Local news");
  EXPECT_STREQ(network.m_szTopicSecond, "Weather");

  // A value-added service of the second type, with its name.
  ASSERT_TRUE(network.GETVASSETTINGFROMPHONE(2, 1, &exists, &length));
  EXPECT_EQ(length, 2);
  EXPECT_EQ(network.m_abVasFirst[1], 0x12);
  EXPECT_STREQ(network.m_szVasName, "SERVICE NAME........");
  // Sends back the arrays and the name just read, with the length of 2 that the read reported.
  // That length sets how much of each array goes out.
  ASSERT_TRUE(network.SETVASSETTINGTOPHONE(2, length, 1, &result));
  EXPECT_EQ(result, 1);
  // The request holds the three numbers 2, 2 and 1, then two bytes of each array with nothing
  // between them, and last the name with its terminator.
  EXPECT_EQ(phone.st.vas_writes.back(), (Bytes{2, 2, 1, 0x11, 0x12, 0x21, 0x22, 'S', 'E', 'R', 'V', 'I', 'C', 'E', ' ',
                                               'N', 'A', 'M', 'E', '.', '.', '.', '.', '.', '.', '.', '.', 0}));
}

TEST_F(SettingsClasses, MessageReplyForAnotherSelectorIsAWrongResponse) {
  open('!', 8, 1);
  C_RQPCINETWORK network;
  // The tone asked for is 4 but the reply names 9. Taking it would show one tone's data as
  // another's, so the class reports 103.
  phone.answer_wrongly(0, 144, [](std::vector<sim::Message>& r) { r[0].data[3] = 9; });
  BYTE exists = 0, tone[3] = {};
  EXPECT_FALSE(network.GETSCMRINGINGTONEFROMPHONE(4, &exists, tone));
  EXPECT_EQ(network.GETSTATUS(), 103);
  // The call asks for 0, 0 and 1, and the reply has 2 in byte 5. A reply that differs in the last
  // of its selectors must be refused as well.
  phone.answer_wrongly(0, 148, [](std::vector<sim::Message>& r) { r[0].data[5] = 2; });
  EXPECT_FALSE(network.GETOTADATAFROMPHONE(0, 0, 1, &exists, nullptr, nullptr));
  EXPECT_EQ(network.GETSTATUS(), 103);
}

// ---- Short code memory ---------------------------------------------------------

TEST_F(SettingsClasses, ShortCodeMemoryEntryThroughTheCharacterTable) {
  open();
  C_QPCISCM scm;
  EXPECT_EQ(scm.GETNUMBEROFENTRIES(), 125);
  EXPECT_EQ(scm.GETSCMNUMBERMAXLEN(), 30);
  EXPECT_EQ(scm.GETSCMNAMEMAXLEN(), 16);
  phone.st.memory_items[{1, 5}] = {phone_text("J\xE4rvinen"), "+35840123"};
  // m_nIndex counts from 0 while the phone's entries count from 1, so index 4 is entry 5.
  scm.m_nIndex = 4;
  ASSERT_TRUE(scm.GETDATAFROMPHONE());
  EXPECT_STREQ(scm.m_szName, "J\xE4rvinen");
  EXPECT_STREQ(scm.m_szNumber, "+35840123");
  std::strcpy(scm.m_szName, "\xD6hman");
  ASSERT_TRUE(scm.SETDATATOPHONE());
  EXPECT_EQ(phone.st.memory_items[std::make_pair(BYTE(1), BYTE(5))].first, phone_text("\xD6hman"));
  // An empty entry leaves both texts empty.
  scm.m_nIndex = 9;
  // Index 9 is entry 10, which has nothing stored. The name written just before must not stay in
  // the object and look like this entry's.
  EXPECT_FALSE(scm.GETDATAFROMPHONE());
  EXPECT_STREQ(scm.m_szName, "");
  EXPECT_STREQ(scm.m_szNumber, "");
  // With 125 entries the last valid index is 124, so 125 is refused with 52.
  scm.m_nIndex = 125;
  EXPECT_FALSE(scm.SETDATATOPHONE());
  EXPECT_EQ(scm.GETSTATUS(), 52);
}

TEST_F(SettingsClasses, ShortCodeMemoryCharacterChecks) {
  C_QPCISCM scm;
  const struct {
    const char* text;
    BOOL ok;
    const char* after;
  } numbers[] = {{"+358401234", TRUE, "+358401234"}, {"*#31#p1w2P3W", TRUE, "*#31#p1w2P3W"}, {"040 123-45", FALSE, "040?123?45"}};
  for (const auto& row : numbers) {
    // The check changes the text in place, so it needs a writable copy. A bad character is
    // replaced by '?', which keeps the length, unlike the wake-up message check, which drops it.
    char text[32];
    std::strcpy(text, row.text);
    EXPECT_EQ(scm.CHECKNUMBERCHARS(text), row.ok) << row.text;
    EXPECT_STREQ(text, row.after);
  }
  // An array and not a pointer, because the check writes into it. The literal is split so that the
  // "e" is not taken as part of the escape \x0D.
  char name[] = "Ann\x07\x0D" "e";
  EXPECT_FALSE(scm.CHECKNAMECHARS(name));
  EXPECT_STREQ(name, "Ann??e");
  char fine[] = "\xC5sa @ home";
  // The at sign is allowed in a name here, although the wake-up message refuses it.
  EXPECT_TRUE(scm.CHECKNAMECHARS(fine));
}

TEST_F(SettingsClasses, ShortCodeMemoryEntriesFromAnExtendedPhone) {
  open('!');
  phone.st.counts = {200, 0, 0, 0, 0, 0, 0};
  C_QPCISCM scm;
  // Until the phone has been asked, the count falls back to 125, even where the phone has more
  // entries.
  EXPECT_EQ(scm.GETNUMBEROFENTRIES(), 125);  // no count known yet
  ASSERT_TRUE(scm.GETNUMBEROFENTRIESFROMPHONE());
  EXPECT_EQ(scm.GETNUMBEROFENTRIES(), 200);
  open(' ');
  // The object still exists from the extended phone, yet it must not keep that phone's 200 once a
  // phone of the other variant is open.
  EXPECT_EQ(scm.GETNUMBEROFENTRIES(), 125);
}

}  // namespace
