// The frame's entry points over the test family.
#include "fixture.h"

#include <plat/fw.h>
#include <plat/window.h>

#include <cstring>
#include <memory>

namespace fncore_test {
namespace {

using Frame = FrameTest;

// Walks through the conditions for creating the handler: first without a main object, then with
// one, then with an application that lacks the connection and fault-log objects.
TEST_F(Frame, CreateNeedsBothObjectsAndThePhoneMainObject) {
  EXPECT_EQ(CREATEFNHANDLER(nullptr, nullptr), nullptr);  // no phone main object yet
  // 53 comes from the scripted open, which refuses while port_ready is still 0.
  EXPECT_EQ(fn().GETSTATUS(), 53);
  TestMain main;
  EXPECT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  EXPECT_EQ(core().connection_open, 1);
  EXPECT_EQ(DESTROYFNHANDLER(), 1);
  EXPECT_EQ(script().closes, 1);
  EXPECT_EQ(DESTROYFNHANDLER(), 1);  // not open: nothing closed
  EXPECT_EQ(script().closes, 1);

  fncore::stop_frame();
  fncore::start_frame(nullptr, std::make_unique<TestApp>(false));
  // Restarting the frame reset the shared state, including the port_ready mark made by the first
  // main object. This one sets it again, so the null result below is due to the missing objects
  // alone.
  TestMain again;
  EXPECT_EQ(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  EXPECT_EQ(DESTROYFNHANDLER(), 1);
}

// Opening returns TRUE for a silent phone but leaves connection_open at 0. GETPHONEVERSION then
// stops with 53 before identifying, hence the zero identification count and the untouched buffer,
// and there is nothing to close.
TEST_F(Frame, CreateSucceedsWithoutAPhoneAndTheVersionThenFails) {
  TestMain main;
  script().answers = false;
  EXPECT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  EXPECT_EQ(core().connection_open, 0);
  char b[32] = "untouched";
  EXPECT_EQ(GETPHONEVERSION(b, sizeof b), 53);
  EXPECT_STREQ(b, "untouched");
  EXPECT_EQ(script().identifies, 0);
  EXPECT_EQ(DESTROYFNHANDLER(), 1);
  EXPECT_EQ(script().closes, 0);
}

// The size includes the terminator: 8 leaves room for the seven characters of "V 03.30", and 1 for
// the zero alone.
TEST_F(Frame, VersionCopiesAreBoundedAndTerminated) {
  TestMain main;
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  const struct {
    WORD size;
    const char* expected;
  } table[] = {{64, "V 03.30\n20-10-97\nRPA-3\n"}, {8, "V 03.30"}, {1, ""}};
  for (const auto& row : table) {
    char b[80];
    // The fill makes a write past the size visible, and the array is larger than the biggest size
    // so that b[row.size] can be read.
    std::memset(b, 'x', sizeof b);
    EXPECT_EQ(GETPHONEVERSION(b, row.size), 0);
    EXPECT_STREQ(b, row.expected) << row.size;
    EXPECT_EQ(b[row.size], 'x') << row.size;  // nothing written past the size
  }
  char b[8] = "keep";
  // Size 0 is not an error: the buffer is left alone, but the phone is still identified and marked
  // so.
  EXPECT_EQ(GETPHONEVERSION(b, 0), 0);
  EXPECT_STREQ(b, "keep");
  EXPECT_EQ(core().identified, 1);
}

// The scripted connection stores its version and psn even for status 103. The buffer and last_psn
// stay as they were because GetPhoneVersion returns before it reaches them.
TEST_F(Frame, AFailedIdentificationReturnsItsStatusAndLeavesThePhoneUnidentified) {
  TestMain main;
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  script().identify_status = 103;
  char b[16] = "untouched";
  EXPECT_EQ(GETPHONEVERSION(b, sizeof b), 103);
  EXPECT_STREQ(b, "untouched");
  EXPECT_EQ(core().identified, 0);
  EXPECT_EQ(core().last_psn, "");
}

// Size 10 cuts the description after the nine characters of "RPA/B-3/4", and size 3 cuts the
// version to "3.".
TEST_F(Frame, DescriptionAndVersionTexts) {
  const struct {
    void (*entry)(LPSTR, WORD);
    WORD size;
    const char* expected;
  } table[] = {
      {READFNDLLDESCRIPTION, 100, "RPA/B-3/4 Service Functionality Interface DLL\nVersion 3.30 (Oct 20 1997)"},
      {READFNDLLDESCRIPTION, 10, "RPA/B-3/4"},
      {READFNDLLVERSION, 10, "3.30"},
      {READFNDLLVERSION, 3, "3."},
  };
  for (const auto& row : table) {
    char b[120];
    std::memset(b, 'x', sizeof b);
    row.entry(b, row.size);
    EXPECT_STREQ(b, row.expected);
    EXPECT_EQ(b[row.size], 'x');
  }
}

// The record starts zeroed and at most one byte less than the field is copied, so the serial
// number stays terminated even when the given text is longer.
FAULT_LOG_PHONE_DATA with_serial(const char* serial) {
  FAULT_LOG_PHONE_DATA r{};
  std::memcpy(r.serial_number, serial, std::min<std::size_t>(std::strlen(serial), sizeof r.serial_number - 1));
  return r;
}

// Seventeen digits pass because the check stops after fifteen; fourteen fail on the zero that
// follows them. A leading space fails at the first character.
TEST_F(Frame, ValidateWantsFifteenDigitsAtTheSerialNumber) {
  const struct {
    const char* serial;
    WORD result;
  } table[] = {{"357001234567890", 0}, {"35700123456789012", 0}, {"35700123456789", 3},
               {"35700123456789A", 3}, {"", 3},                  {" 57001234567890", 3}};
  for (const auto& row : table) {
    FAULT_LOG_PHONE_DATA r = with_serial(row.serial);
    EXPECT_EQ(VALIDATEFAULTLOGDATA(&r), row.result) << row.serial;
  }
}

// 123456 is 0x0001E240, so just that spelling in capitals counts as the same phone. 4294967295 is
// the largest value that fits in 32 bits, and an empty psn reads as 0. In the last row the status
// is not OK, so the result is 0 although the texts differ.
TEST_F(Frame, PhoneChangedComparesTheHexadecimalPsn) {
  const struct {
    const char* psn;
    const char* caller;
    WORD status;
    BYTE changed;
  } table[] = {{"123456", "0001E240", 0, 0},     {"123456", "0001E241", 0, 1},
               {"123456", "0001e240", 0, 1},     {"123456", "", 0, 1},
               {"4294967295", "FFFFFFFF", 0, 0}, {"", "00000000", 0, 0},
               {"123456", "anything", 102, 0}};
  for (const auto& row : table) {
    fn().SETPSN(row.psn);
    fn().SETSTATUS(row.status);
    EXPECT_EQ(PHONECHANGED(row.caller), row.changed) << row.psn << " " << row.caller;
  }
}

// Filling with 'x' tells copied bytes from untouched ones: the zero in unused[13] shows that the
// copy reaches beyond the two texts.
TEST_F(Frame, FaultLogRecordIsCopiedOnlyWhenRead) {
  FAULT_LOG_PHONE_DATA r;
  std::memset(&r, 'x', sizeof r);
  EXPECT_EQ(READFAULTLOGDATA(&r), 0);
  EXPECT_STREQ(r.product_code, "NSE-3");
  EXPECT_STREQ(r.serial_number, "357001234567890");
  EXPECT_EQ(r.unused[13], 0);
  std::memset(&r, 'x', sizeof r);
  script().fault_log_reads = false;
  EXPECT_EQ(READFAULTLOGDATA(&r), 1);
  EXPECT_EQ(r.product_code[0], 'x');  // untouched
  EXPECT_EQ(READFAULTLOGDATA(nullptr), 1);
}

TEST_F(Frame, ProfileFileIsInTheLibraryDirectory) {
  const std::string& path = GetFnApp()->profile_file();
  // Ten is the length of "\VARDO.INI". Stopping here on a shorter path keeps the subtraction below
  // from wrapping.
  ASSERT_GE(path.size(), 10u);
  EXPECT_EQ(path.substr(path.size() - 10), "\\VARDO.INI");
}

// The phone-changed notice goes to the user-interface window, posted once
// per change of phone, never at the first identification.
class Notice : public FrameTest {
 protected:
  // Counts notices in the window's command handler, so a notice shows up only after its message
  // has been dispatched.
  Notice() {
    window.OnCommand(fncore::kIdPhoneChanged, [this] { ++notices; });
    window.Create("STATIC", "ui", 0, 0, 0, 10, 10, nullptr);
  }
  // Delivers the waiting messages, then returns the count and clears it, so each call reports just
  // the notices since the last one.
  int pump() {
    plat::win::pump_waiting();
    const int n = notices;
    notices = 0;
    return n;
  }
  // Constructed after the base class has started the frame, so its port_ready mark is not lost to
  // the state reset and opening succeeds.
  TestMain main;
  plat::fw::Window window;
  int notices = 0;
};

// The rows build on each other through last_psn. "3333" is first seen with size 0, which stores it
// without a notice, so the same phone with size 63 in the next row is no longer a change.
TEST_F(Notice, PostedOnlyOnARealChangeOfPhone) {
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  SETUIWINDOW(&window);
  char b[64];
  const struct {
    const char* psn;
    WORD size;
    int notices;
    const char* last;
  } table[] = {
      {"1111", 63, 0, "1111"},  // the first identification after loading
      {"1111", 63, 0, "1111"},  // the same phone
      {"2222", 63, 1, "2222"},  // another phone
      {"3333", 0, 0, "3333"},   // size 0: identifies, stores, posts nothing
      {"3333", 63, 0, "3333"},
  };
  for (const auto& row : table) {
    script().psn = row.psn;
    EXPECT_EQ(GETPHONEVERSION(b, row.size), 0);
    // Zero before pumping proves that the notice waits in the queue; a sent message would already
    // have run the handler.
    EXPECT_EQ(notices, 0);  // posted, not sent
    EXPECT_EQ(pump(), row.notices) << row.psn;
    EXPECT_EQ(core().last_psn, row.last);
  }
}

// Null is ignored, and a second window is refused while the first one lives. After the first is
// destroyed, the next one handed over is accepted.
TEST_F(Notice, TheFirstLiveWindowStaysAndADeadOneIsReplaced) {
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  EXPECT_EQ(SETUIWINDOW(nullptr), 0);
  EXPECT_EQ(GetFnApp()->ui_window(), nullptr);
  EXPECT_EQ(SETUIWINDOW(&window), 0);
  plat::fw::Window second;
  second.Create("STATIC", "ui2", 0, 0, 0, 10, 10, nullptr);
  EXPECT_EQ(SETUIWINDOW(&second), 0);
  EXPECT_EQ(GetFnApp()->ui_window(), window.GetHandle());
  window.Destroy();
  char b[64];
  // Going from "1" to "2" is a real change of phone, so the dead window is the one thing that
  // holds the notice back.
  script().psn = "1";
  GETPHONEVERSION(b, 63);
  script().psn = "2";
  GETPHONEVERSION(b, 63);  // nothing posted to the dead window
  EXPECT_EQ(pump(), 0);
  SETUIWINDOW(&second);
  EXPECT_EQ(GetFnApp()->ui_window(), second.GetHandle());
}

}  // namespace
}  // namespace fncore_test
