// The entry points and the application object.
#include "fn_fixture.h"

#include <plat/fw.h>

#include <cstring>

namespace {

using Frame = FnTest;

// The record starts zeroed and at most one byte less than the field is copied, so the serial
// number stays terminated even when the text is too long.
FAULT_LOG_PHONE_DATA with_serial(const char* serial) {
  FAULT_LOG_PHONE_DATA r{};
  std::memcpy(r.serial_number, serial, std::min<std::size_t>(std::strlen(serial), sizeof r.serial_number - 1));
  return r;
}

TEST_F(Frame, ValidateLooksAtTheFifteenSerialDigits) {
  const struct {
    const char* serial;
    WORD result;
  } table[] = {{"357001234567890", 0}, {"35700123456789012", 0}, {"35700123456789A", 3},
               {"3570012345678", 3},    {"", 3},                  {"A57001234567890", 3}};
  // Seventeen digits pass as fifteen do. A letter in the first or the fifteenth place, thirteen
  // digits or an empty field give 3.
  for (const auto& row : table) {
    FAULT_LOG_PHONE_DATA r = with_serial(row.serial);
    EXPECT_EQ(VALIDATEFAULTLOGDATA(&r), row.result) << row.serial;
  }
}

TEST_F(Frame, PhoneChangedComparesTheHexadecimalPsn) {
  ASSERT_TRUE(open_box());
  // The PSN is set in decimal and the caller passes hexadecimal: 305419896 is 0x12345678. A
  // caller's text one digit short counts as another phone.
  fn().SETPSN("305419896");
  const struct {
    const char* caller;
    BYTE changed;
  } table[] = {{"12345678", 0}, {"12345679", 1}, {"", 1}, {"1234567", 1}};
  for (const auto& row : table) EXPECT_EQ(PHONECHANGED(row.caller), row.changed) << row.caller;
  // 3735928559 is 0xDEADBEEF, above the largest signed 32-bit value, so the conversion has to be
  // unsigned.
  fn().SETPSN("3735928559");
  EXPECT_EQ(PHONECHANGED("DEADBEEF"), 0);
  EXPECT_EQ(PHONECHANGED("deadbeef"), 1);  // lower-case digits never match
  fn().SETSTATUS(129);
  EXPECT_EQ(PHONECHANGED("anything"), 0);  // the last operation failed
}

TEST_F(Frame, PsnHexStopsAtTheFirstNonDigitAndUsesUpperCase) {
  EXPECT_EQ(kp31x::frame::psn_hex("305419896"), "12345678");
  EXPECT_EQ(kp31x::frame::psn_hex("3735928559x12"), "DEADBEEF");
  // With no leading digit the value is 0, still written as eight digits.
  EXPECT_EQ(kp31x::frame::psn_hex("SN1234"), "00000000");
}

TEST_F(Frame, InterfaceVersionDescriptionAndVersion) {
  EXPECT_EQ(DLLINTERFACEVERSION(), 63);
  char b[128];
  std::memset(b, 'x', sizeof b);
  READFNDLLVERSION(b, 127);
  EXPECT_STREQ(b, "01.75.50");
  EXPECT_EQ(b[126], 0);  // padded with zero bytes
  std::memset(b, 'x', sizeof b);
  // 0x100 + 10 has the low byte 10, so ten characters are written and b[10] keeps its fill. Taken
  // whole, the length of 266 would overrun the 128-byte buffer.
  READFNDLLDESCRIPTION(b, 0x100 + 10);  // only the low byte of the length counts
  EXPECT_EQ(std::string(b, 10), "RTA/B-5 AS");
  EXPECT_EQ(b[10], 'x');
}

TEST_F(Frame, CreateFailsWithoutAnAnsweringBusAndDestroyAlwaysAnswersOne) {
  slot(0, KTX_BUS_TRAVIX);
  // The slot is configured, but the fake has no answer for its bus type, so KTX_INIT fails and no
  // handler is made.
  EXPECT_EQ(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  EXPECT_EQ(DESTROYFNHANDLER(), 1);
  fake_open::bus_answers(KTX_BUS_TRAVIX, 0);
  EXPECT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  // Drops the calls made while opening, so the exit found last below comes from the destroy.
  fake_open::clear_calls();
  EXPECT_EQ(DESTROYFNHANDLER(), 1);
  ASSERT_FALSE(fake_open::calls().empty());
  EXPECT_EQ(fake_open::calls().back().what, "exit");
  EXPECT_EQ(st().connection, 0);
}

TEST_F(Frame, GetPhoneVersionWithoutAConnectionIsAGeneralError) {
  char b[64] = "untouched";
  EXPECT_EQ(GETPHONEVERSION(b, 63), 19);
  EXPECT_STREQ(b, "untouched");
  EXPECT_EQ(st().identified, 0);
}

// The phone-changed notice goes to the user-interface window, posted once
// per change of phone, never at the first identification.
class Notice : public FnTest {
 protected:
  // Counts command 40005, the phone-changed notice. Posted messages wait in the queue until pump()
  // runs them.
  Notice() {
    window.OnCommand(40005, [this] { ++notices; });
    window.Create("STATIC", "ui", 0, 0, 0, 10, 10, nullptr);
  }
  // Returns the notices since the previous pump() and sets the count back to 0, so each check
  // stands for one step of the test.
  int pump() {
    plat::win::pump_waiting();
    const int n = notices;
    notices = 0;
    return n;
  }
  plat::fw::Window window;
  int notices = 0;
};

TEST_F(Notice, PostedOnceWhenAnotherPhoneAnswers) {
  ASSERT_TRUE(open_box());
  SETUIWINDOW(&window);
  // Entry 3 of the product information is what the library keeps as the last PSN, as the final
  // check of this test shows.
  phone.st.prod_info[3] = "1111";
  char b[256];
  EXPECT_EQ(GETPHONEVERSION(b, 255), 0);
  EXPECT_EQ(std::string(b), phone.version_text());
  EXPECT_EQ(pump(), 0);  // the first identification
  EXPECT_EQ(GETPHONEVERSION(b, 255), 0);
  EXPECT_EQ(pump(), 0);  // the same phone
  phone.st.prod_info[3] = "2222";
  EXPECT_EQ(GETPHONEVERSION(b, 255), 0);
  // Read before pumping: a sent message would already have raised the count.
  EXPECT_EQ(notices, 0);  // posted, not sent
  EXPECT_EQ(pump(), 1);
  phone.st.prod_info[3] = "3333";
  EXPECT_EQ(GETPHONEVERSION(b, 0), 0);  // length 0: re-identifies, copies and posts nothing
  EXPECT_EQ(pump(), 0);
  EXPECT_EQ(st().last_psn, "3333");
}

TEST_F(Notice, KeepsTheFirstLiveWindowAndTakesANewOneWhenItIsGone) {
  ASSERT_TRUE(open_box());
  EXPECT_EQ(SETUIWINDOW(nullptr), 0);
  EXPECT_EQ(app().ui_window(), nullptr);
  SETUIWINDOW(&window);
  plat::fw::Window second;
  second.Create("STATIC", "ui2", 0, 0, 0, 10, 10, nullptr);
  SETUIWINDOW(&second);
  // The second window is ignored as long as the first one exists.
  EXPECT_EQ(app().ui_window(), window.GetHandle());
  window.Destroy();
  // The old library's window is gone: the next one counts, and nothing is
  // posted to the dead handle.
  phone.st.prod_info[3] = "1";
  char b[256];
  GETPHONEVERSION(b, 255);
  phone.st.prod_info[3] = "2";
  // The PSN went from 1 to 2, which would post a notice if the window still lived.
  GETPHONEVERSION(b, 255);
  EXPECT_EQ(pump(), 0);
  SETUIWINDOW(&second);
  EXPECT_EQ(app().ui_window(), second.GetHandle());
}

TEST_F(Frame, TheProfileFileIsBesideTheLibrary) {
  const std::string& p = app().profile_file();
  ASSERT_GE(p.size(), 10u);
  // The compared tail is ten characters long, backslash included, which is why the path must have
  // at least ten.
  EXPECT_EQ(p.substr(p.size() - 10), "\\VARDO.INI");
}

}  // namespace
