// The flash class over the programmer stand-in QLS8.so, against the
// simulated phone: the binding, the start, the programming, the reconnection
// and the settings file name.
#include "class_fixture.h"

#include <rpab34/flash.h>

#include <fncore/state.h>
#include <plat/path.h>

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The program directory is set and the connection marked open before the test body loads the
// library. Most tests here then script or load QLS8 themselves, so the constructor leaves the
// loading to them.
class FlashTest : public ClassTest {
 protected:
  FlashTest() {
    plat::path::set_program_dir(VARDO_BIN_DIR);
    fncore::core_state().connection_open = 1;
  }
  // QLS8.INI's [QLS8] keys for this test, before the library is loaded.
  void script(const std::string& keys) { station.write("QLS8.INI", "[QLS8]\r\n" + keys); }
  std::unique_ptr<C_COREQLS8DLL> load() { return std::make_unique<C_COREQLS8DLL>("QLS8.DLL"); }
  // A flash object over the library as `keys` script it, the bus open.
  struct Run {
    // Declared before the flash object so that it is destroyed after it: the flash object holds a
    // plain pointer to this library.
    std::unique_ptr<C_COREQLS8DLL> q;
    std::unique_ptr<C_RQPCIFLASH> flash;
  };
  Run run(const std::string& keys) {
    // Set again for each run, because an earlier row's start has left the flag at 0.
    fncore::core_state().connection_open = 1;
    script(keys);
    // The library is loaded after its keys are written; keys written later would not belong to
    // this load.
    Run r{load(), nullptr};
    r.flash = std::make_unique<C_RQPCIFLASH>(r.q.get());
    return r;
  }
  std::string flash_file(const std::string& version) {
    return station.write("images/new.img", "VERSION=" + version + "\r\n");
  }

  vtest::Station station;
};

TEST_F(FlashTest, BindingNeedsTheLibraryAndAllItsEntries) {
  EXPECT_TRUE(load()->IsValid());
  EXPECT_FALSE(C_COREQLS8DLL("NOSUCH.DLL").IsValid());
  script("Missing=qlx_prog_target_bytes\r\n");
  EXPECT_FALSE(load()->IsValid());
}

TEST_F(FlashTest, ConstructorFillsTheSetupStructure) {
  auto q = load();
  C_RQPCIFLASH flash(q.get());
  const BYTE* setup = flash.GETSETUPSTRUCT();
  ASSERT_NE(setup, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(setup), "c:\\");
  EXPECT_STREQ(reinterpret_cast<const char*>(setup + 80), "flash.log");
  const BYTE bytes[8] = {0, 0, 1, 1, 1, 1, 0, 0};
  EXPECT_EQ(std::memcmp(setup + 160, bytes, 8), 0);
  EXPECT_EQ(flash.GETERRORLEVEL(), setup + 161);
  EXPECT_EQ(flash.GETPORT(), setup + 163);
  flash.SETLOGFILE(std::string(100, 'l').c_str());
  // 100 characters are cut to 79, which with the terminator fill bytes 80 to 159 and stop just
  // short of the flag bytes at 160.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(setup + 80)), 79u);
}

struct StartRow {
  const char* keys;
  WORD result;
  WORD status;
};

TEST_F(FlashTest, StartChecksTheProgrammer) {
  // A failed initialisation gives result 2, an unacceptable version 3. V1.50 passes and V1.49 does
  // not; "1.49", "?" and an empty text count as refused versions too.
  const StartRow rows[] = {
      {"", 0, 0},
      {"Version=V1.50\r\n", 0, 0},
      {"Init=1\r\n", 2, 53},
      {"Version=V1.49\r\n", 3, 53},
      {"Version=1.49\r\n", 3, 53},
      {"Version=?\r\n", 3, 53},
      {"Version=\r\n", 3, 53},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keys);
    Run r = run(row.keys);
    C_RQPCIFLASH& flash = *r.flash;
    EXPECT_EQ(flash.SETTESTON(), row.result == 0);
    EXPECT_EQ(flash.GETRESULTCODE(), row.result);
    EXPECT_EQ(flash.GETSTATUS(), row.status);
    // The bus connection is marked closed after a refused start as well as after a good one.
    EXPECT_EQ(fncore::core_state().connection_open, 0);
    flash.SETTESTOFF();
  }
}

struct ProgramRow {
  const char* keys;
  bool file;
  WORD result;
  WORD status;
};

TEST_F(FlashTest, ProgrammingResults) {
  // Result 1 means programmed, 5 a failed load and 4 a failed programming step, so 0 is not the
  // success code at this stage.
  const ProgramRow rows[] = {
      {"", true, 1, 0},
      {"", false, 0, 53},  // the result stays as the start left it
      {"Load=0\r\n", true, 5, 53},
      {"Program=0\r\n", true, 4, 53},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keys);
    Run r = run(row.keys);
    C_RQPCIFLASH& flash = *r.flash;
    ASSERT_TRUE(flash.SETTESTON());
    flash.SETFILENAME(row.file ? flash_file("V 9.99").c_str() : "images/missing.img");
    // The return value goes with the status, not with the result code: the good row returns true
    // with result 1 and status 0.
    EXPECT_EQ(flash.SETDATATOPHONE(), row.status == 0);
    EXPECT_EQ(flash.GETRESULTCODE(), row.result);
    EXPECT_EQ(flash.GETSTATUS(), row.status);
    EXPECT_TRUE(flash.SETTESTOFF());
  }
  EXPECT_NE(station.read("QLS8.LOG").find("qlx_prog_target_mcu 1 25"), std::string::npos);
}

TEST_F(FlashTest, ReconnectionAfterTheFlash) {
  auto q = load();
  C_RQPCIFLASH flash(q.get());
  ASSERT_TRUE(flash.SETTESTON());
  EXPECT_TRUE(flash.SETTESTOFF());
  EXPECT_EQ(fncore::core_state().connection_open, 1);
  EXPECT_EQ(fncore::core_state().identified, 1);
  EXPECT_EQ(flash.ISTESTON(), 1);
  const std::string log = station.read("QLS8.LOG");
  // Compares the places of the two entries in the log, since the programmer has to go idle before
  // qlx_kwx2_enable is called.
  EXPECT_LT(log.find("qlx_prommer_idle"), log.find("qlx_kwx2_enable"));
}

TEST_F(FlashTest, PhoneThatDoesNotComeBackFailsTheFlash) {
  auto q = load();
  C_RQPCIFLASH flash(q.get());
  ASSERT_TRUE(flash.SETTESTON());
  // Silenced after the start has succeeded, so that what fails is the reconnection in SETTESTOFF.
  // It reports 4, the same result code as a failed programming step.
  phone.stay_silent();
  EXPECT_FALSE(flash.SETTESTOFF());
  EXPECT_EQ(flash.GETRESULTCODE(), 4);
  EXPECT_NE(flash.GETSTATUS(), 0);
  EXPECT_EQ(fncore::core_state().connection_open, 0);
  EXPECT_EQ(fncore::core_state().identified, 0);
}

TEST_F(FlashTest, SettingsFileNameFromTheSerialNumber) {
  open();
  auto q = load();
  C_RQPCIFLASH flash(q.get());
  char cwd[512];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // 123456 is 1E240 in hexadecimal, filled with zeros to eight digits.
  const std::string expected = std::string(cwd) + "\\0001E240.suc";  // 123456
  char name[300];
  ASSERT_TRUE(flash.CRETATESETTINGFILENAME(name, WORD(expected.size() + 1)));
  EXPECT_EQ(name, expected);
  // The size must include the terminator, so a buffer of exactly the text's length is refused.
  EXPECT_FALSE(flash.CRETATESETTINGFILENAME(name, WORD(expected.size())));
}

}  // namespace
