// The flash sequence as the flash dialog runs it, against the stand-in flash
// programmer library and the simulated bus box and phone on COM1: this test
// links KP31X.so as the user-interface library does.
#include "library_env.h"

#include <kp31x/band_bus.h>
#include <kp31x/flash.h>
#include <kp31x/main.h>

#include <plat/fw.h>
#include <plat/profile.h>
#include <plat/window.h>

#include <cstring>
#include <sstream>

namespace {

using CreateFn = void* (*)(HWND, HWND);
using Word0 = WORD (*)();
using GetVersion = WORD (*)(LPSTR, WORD);

// The version line of the flash file separates its parts with bars; the phone reports the same
// parts on separate lines.
constexpr const char* kNewVersion = "V 06.00\n01-03-98\nRTA-5\nFLASHED";

class Flash : public LibraryEnv {
 protected:
  // Message boxes are recorded and answered with IDOK, so a case never waits for a user and can
  // check what was shown.
  Flash() {
    plat::win::set_message_box_hook([this](HWND, const std::string& text, const std::string& caption, UINT) {
      boxes.push_back(caption + "|" + text);
      return IDOK;
    });
  }
  // Runs before the base class frees the modules, so the handler can still be destroyed through
  // ordinal 4. When connect() never loaded the library, fn is null and the call is left out.
  ~Flash() override {
    delete ui;
    if (fn) entry<Word0>(fn, MAKEINTRESOURCE(4))();
    plat::win::set_message_box_hook(nullptr);
  }
  // The station with the phone connected and identified, as after a scan.
  void connect(const std::string& line = "sim:busbox,model=kp31x") {
    // The line must be there before the handler opens on it. A failed assertion here leaves only
    // connect(), not the test that called it.
    ASSERT_TRUE(plat::pc::connect_line(1, line));
    fn = load("KP31X.DLL");
    ui = new C_31XPCIMAIN;
    ui->SETCONNECTION(0, 6);
    ui->SETPORT(1, 0, 0, 0);
    // Ordinal 3 creates the handler, which opens the connection from the priority list, so slot 0
    // has to be configured first.
    ASSERT_NE(entry<CreateFn>(fn, MAKEINTRESOURCE(3))(nullptr, nullptr), nullptr);
    char b[256];
    // Ordinal 12 identifies the phone. The text is not needed here.
    entry<GetVersion>(fn, MAKEINTRESOURCE(12))(b, 255);
  }
  std::string flash_file(const std::string& version = "V 06.00|01-03-98|RTA-5|FLASHED") {
    return station_.write("PHONE.FLS", "QLX FLASH IMAGE\r\nVERSION=" + version + "\r\n");
  }
  void choose(const char* key, const char* value) { WritePrivateProfileString("QLX", key, value, ".\\QLX.INI"); }
  // Keeps the first word of each log line, the function name, and drops the arguments: "qlx_idle"
  // stays whole because it has no space to cut at.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    std::istringstream in(station_.read("QLX.LOG"));
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find(' ')));
    return out;
  }
  std::string version(C_31XPCIFLASH& f) {
    char b[201] = {};
    f.GETSWVERSION(b);
    return b;
  }

  HINSTANCE fn = nullptr;
  C_31XPCIMAIN* ui = nullptr;
  std::vector<std::string> boxes;
};

TEST_F(Flash, ProgramsTheFileAndFindsTheSamePhoneAgain) {
  connect();
  C_31XPCIFLASH f;
  const std::string old_version = version(f);
  ASSERT_FALSE(old_version.empty());
  f.SETFLASHFILENAME(flash_file().c_str());
  EXPECT_TRUE(f.SETTESTON());
  // From SETTESTON to SETTESTOFF the connection is closed, which leaves COM1 to the programmer.
  EXPECT_TRUE(f.ISKTXEXITDONE());
  EXPECT_EQ(f.m_nComPort, 1);
  EXPECT_TRUE(f.SETDATATOPHONE()) << f.flash_library()->GETERRORMSG();
  EXPECT_EQ(f.m_bFlashed, 1);
  EXPECT_TRUE(f.SETTESTOFF());
  EXPECT_FALSE(f.ISKTXEXITDONE());
  EXPECT_TRUE(f.ISTESTON());
  EXPECT_TRUE(f.CHECKCONNECTEDPHONE());
  EXPECT_EQ(version(f), kNewVersion);
  EXPECT_EQ(calls(), (std::vector<std::string>{"qlx_init", "qlx_define_phone_hw", "qlx_program", "qlx_idle"}));
  const std::string log = station_.read("QLX.LOG");
  // calls() compares names only, so the arguments are checked in the raw log.
  EXPECT_NE(log.find("qlx_init QLS8,COM1,LPT1,TRAVIX,VCC_INT 512\n"), std::string::npos) << log;
  EXPECT_NE(log.find("qlx_define_phone_hw 3 2097152 6291455\n"), std::string::npos) << log;
  EXPECT_NE(log.find("PHONE.FLS 2\n"), std::string::npos) << log;
  EXPECT_TRUE(boxes.empty());
}

// Whichever step fails, the error text is fetched before qlx_idle ends the session. The PPM file
// goes in by a second qlx_program, so a failure there leaves the new flash version in the phone,
// while the earlier failures leave the old one.
TEST_F(Flash, AFailedProgrammingReportsTheErrorAndReconnects) {
  const struct {
    const char* step;
    std::vector<std::string> calls;
    bool programmed;  // the flash file went in before the failure
  } table[] = {
      {"init", {"qlx_init", "qlx_error_msg_get", "qlx_idle"}, false},
      {"define", {"qlx_init", "qlx_define_phone_hw", "qlx_error_msg_get", "qlx_idle"}, false},
      {"program", {"qlx_init", "qlx_define_phone_hw", "qlx_program", "qlx_error_msg_get", "qlx_idle"}, false},
      {"ppm",
       {"qlx_init", "qlx_define_phone_hw", "qlx_program", "qlx_program", "qlx_error_msg_get", "qlx_idle"}, true},
  };
  connect();
  for (const auto& row : table) {
    SCOPED_TRACE(row.step);
    // The log is read whole, so lines of the previous row would otherwise be counted again.
    std::remove(plat::path::to_host(".\\QLX.LOG").c_str());
    choose("Fail", row.step);
    choose("Error", (std::string("adapter says no at ") + row.step).c_str());
    C_31XPCIFLASH f;
    // Read anew for each row, before anything is programmed, as the value to expect when the flash
    // file did not go in.
    const std::string old_version = version(f);
    f.SETFLASHFILENAME(flash_file().c_str());
    f.SETPPMFILENAME(station_.write("PHONE.PPM", "PPM").c_str());
    ASSERT_TRUE(f.SETTESTON());
    EXPECT_FALSE(f.SETDATATOPHONE());
    EXPECT_EQ(f.GETSTATUS(), 19);
    EXPECT_EQ(f.GETSTATUSINDEX(), 11006);
    EXPECT_EQ(f.m_bFlashed, 0);
    EXPECT_EQ(std::string(f.flash_library()->GETERRORMSG()), std::string("adapter says no at ") + row.step);
    EXPECT_EQ(calls(), row.calls);
    EXPECT_TRUE(f.SETTESTOFF());  // the phone answers again
    EXPECT_TRUE(f.CHECKCONNECTEDPHONE());
    EXPECT_EQ(version(f), row.programmed ? kNewVersion : old_version);
  }
}

// A missing PPM file stops the sequence before the first programmer call, although the flash file
// exists. Clearing the name makes the PPM optional, and the same preparation then serves for a
// second try.
TEST_F(Flash, FilesAreCheckedBeforeTheLibraryIsCalled) {
  connect();
  C_31XPCIFLASH f;
  f.SETFLASHFILENAME(flash_file().c_str());
  f.SETPPMFILENAME(".\\MISSING.PPM");
  ASSERT_TRUE(f.SETTESTON());
  EXPECT_FALSE(f.SETDATATOPHONE());
  EXPECT_EQ(f.GETSTATUS(), 64);
  EXPECT_EQ(f.GETSTATUSINDEX(), 11002);
  EXPECT_TRUE(calls().empty());
  f.SETPPMFILENAME("");
  EXPECT_TRUE(f.SETDATATOPHONE());  // only the flash file
  EXPECT_EQ(calls(), (std::vector<std::string>{"qlx_init", "qlx_define_phone_hw", "qlx_program", "qlx_idle"}));
  EXPECT_TRUE(f.SETTESTOFF());
}

TEST_F(Flash, WithoutPreparationThereIsNoProgrammer) {
  connect();
  C_31XPCIFLASH f;
  f.SETFLASHFILENAME(flash_file().c_str());
  // SETTESTON is what makes the programmer object, so without it the transfer fails with a general
  // error.
  EXPECT_FALSE(f.SETDATATOPHONE());
  EXPECT_EQ(f.GETSTATUS(), 19);
  EXPECT_TRUE(f.SETTESTOFF());  // nothing to reopen
  EXPECT_EQ(f.GETSTATUS(), 0);
}

TEST_F(Flash, AMissingOrIncompleteLibraryIsReportedAndNeverCalled) {
  connect();
  choose("Missing", "qlx_idle");
  {
    // The block ends this object before the library is removed for the second half.
    C_31XPCIFLASH f;
    f.SETFLASHFILENAME(flash_file().c_str());
    ASSERT_TRUE(f.SETTESTON());
    EXPECT_EQ(boxes, (std::vector<std::string>{"error|qlx_idle"}));
    EXPECT_STREQ(f.flash_library()->GETERRORMSG(), "Couldn't load QLX.DLL");
    EXPECT_FALSE(f.SETDATATOPHONE());
    EXPECT_EQ(f.GETSTATUS(), 19);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(f.SETTESTOFF());
  }
  // Otherwise the box of the first half would still be in the list.
  boxes.clear();
  unlink("qlx.so");
  C_31XPCIFLASH f;
  ASSERT_TRUE(f.SETTESTON());
  EXPECT_EQ(boxes, (std::vector<std::string>{"error|Open fails"}));
  EXPECT_STREQ(f.flash_library()->GETERRORMSG(), "Couldn't load QLX.DLL");
  EXPECT_TRUE(f.SETTESTOFF());
}

TEST_F(Flash, ASecondPreparationReplacesTheFirstProgrammer) {
  connect();
  C_31XPCIFLASH f;
  ASSERT_TRUE(f.SETTESTON());
  ASSERT_NE(f.flash_library(), nullptr);
  ASSERT_TRUE(f.SETTESTON());  // the first object is freed (the leak checker watches)
  ASSERT_NE(f.flash_library(), nullptr);
  EXPECT_TRUE(f.SETTESTOFF());
}

TEST_F(Flash, ProgressReachesTheStatusWindow) {
  connect();
  choose("Steps", "4");
  std::vector<WPARAM> progress;
  plat::fw::Window window;
  // The message number is the one handed to SETSTATUSWND below, and its WPARAM is the percentage
  // done.
  window.OnMessage(0x80DC, [&](WPARAM w, LPARAM) -> LRESULT {
    progress.push_back(w);
    return 0;
  });
  window.Create("STATIC", "status", 0, 0, 0, 10, 10, nullptr);
  C_31XPCIFLASH f;
  f.SETFLASHFILENAME(flash_file().c_str());
  ASSERT_TRUE(f.SETTESTON());
  f.flash_library()->SETSTATUSWND(window.GetHandle(), 0x80DC);
  EXPECT_TRUE(f.SETDATATOPHONE());
  // Runs the messages still waiting in the queue before the list is compared.
  plat::win::pump_waiting();
  // Four steps of 100 / 4 percent each.
  EXPECT_EQ(progress, (std::vector<WPARAM>{25, 50, 75, 100}));
  char status[64];
  f.flash_library()->GETSTATUSMSG(status, sizeof status);
  EXPECT_STREQ(status, "Programmed");
  EXPECT_TRUE(f.SETTESTOFF());
}

TEST_F(Flash, InitString) {
  const struct {
    WORD com, lpt, trace;
    const char* text;
  } table[] = {{1, 1, 0, "QLS8,COM1,LPT1,TRAVIX,VCC_INT"},
               {2, 1, 1, "QLS8,COM2,LPT1,TRAVIX,VCC_INT,TRACE_ON"},
               {4, 3, 0, "QLS8,COM4,LPT3,TRAVIX,VCC_INT"},
               {12, 2, 0, "QLS8,COM1,LPT2,TRAVIX,VCC_INT"}};
  // COM port 12 gives COM1 while its LPT2 is kept, so an unsupported COM number falls back to the
  // first port. The trace flag only appends TRACE_ON.
  for (const auto& row : table) {
    C_COREFLASH q(row.com, row.lpt, row.trace);
    char b[64];
    q.CREATEINITSTRING(b);
    EXPECT_STREQ(b, row.text);
  }
}

// The bus box's version text and self-test state: its version reply carries
// the text from data byte 2, character positions counted from 0.
TEST_F(Flash, BusBoxVersionAndSelfTest) {
  const struct {
    const char* line;
    double number;
    const char* adapter;
    int request_bytes;  // of the self-test request
    BYTE flag;
    WORD result;
  } table[] = {
      {"sim:busbox,model=kp31x", 3.01, "TVA-1", 3, 0, 0},
      {"sim:busbox,model=kp31x,selftest=0x78", 3.01, "TVA-1", 3, 0, 1},  // flag 0
      {"sim:busbox,model=kp31x,selftest=0xF0", 3.01, "TVA-1", 3, 0, 1},  // flag 4
      {"sim:busbox,model=kp31x,selftest=0xF0", 3.01, "TVA-1", 3, 1, 0},  // flag 4 not asked
      {"sim:busbox,model=kp31x,boxversion=TV 3.00 BUS BOX  JKY-8", 3.00, "JKY-8", 1, 0, 0},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.line);
    // Every row needs a fresh station with another box. The handler is destroyed while its module
    // is still loaded, and both pointers are cleared so that the destructor does not use them
    // again if connect() stops early.
    delete ui;
    ui = nullptr;
    if (fn) entry<Word0>(fn, MAKEINTRESOURCE(4))();
    for (HINSTANCE h : loaded_) FreeLibrary(h);
    loaded_.clear();
    fn = nullptr;
    plat::pc::reset();
    // Set again after the reset, since connect() attaches the simulated line to COM1.
    plat::pc::set_com_port(1, 0x3F8, 4);
    connect(row.line);
    C_31XPCIFLASH f;
    LPCSTR text = f.TVSWVERSIONGET();
    ASSERT_NE(text, nullptr);
    // 3.005 lies halfway between the two versions, so the expected text is chosen without
    // comparing floating-point values for equality.
    EXPECT_EQ(std::string(text).substr(0, 7), std::string("TV ") + (row.number > 3.005 ? "3.01" : "3.00"));
    EXPECT_DOUBLE_EQ(f.UPDATETVSWVERSTRING(text), row.number);
    // Adapter name and version text are read from the info block after UPDATETVSWVERSTRING has
    // parsed the text.
    EXPECT_STREQ(reinterpret_cast<const char*>(f.info_block() + kInfoAdapter), row.adapter);
    EXPECT_STREQ(reinterpret_cast<const char*>(f.info_block() + kInfoVersionText), text);
    EXPECT_EQ(f.SELFTESTCHK(row.flag), row.result);
  }
}

TEST_F(Flash, AFlashOnlyPhoneIsCheckedAsItIs) {
  // Creating the handler succeeds even without a phone, because the box answers; only flashing is
  // then possible.
  connect("sim:busbox,present=0,model=kp31x");
  ASSERT_TRUE(C_31XPCIMAIN::ISFLASHONLY());
  C_31XPCIFLASH f;
  EXPECT_EQ(f.UPDATETVSWVERSTRING(nullptr), 0.0);
  EXPECT_EQ(f.SELFTESTCHK(0), 2);  // no connection is held to ask the box
  f.SETFLASHFILENAME(flash_file().c_str());
  ASSERT_TRUE(f.SETTESTON());
  EXPECT_FALSE(f.SETDATATOPHONE());  // no phone to program
  // Reopening finds no phone, so the exit stays marked as done. CHECKCONNECTEDPHONE still answers
  // true, as there is no earlier phone to compare with.
  EXPECT_FALSE(f.SETTESTOFF());
  EXPECT_EQ(f.GETSTATUS(), 132);
  EXPECT_TRUE(f.ISKTXEXITDONE());
  EXPECT_TRUE(f.CHECKCONNECTEDPHONE());
}

}  // namespace
