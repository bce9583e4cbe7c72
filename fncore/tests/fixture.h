// A small family on the core: a connection object whose open and
// identification answer as a test says, a fault-log object with a fixed
// record, and the frame started with them as a library's start-up would.
#pragma once

#include <fncore/frame.h>
#include <fncore/state.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace fncore_test {

// What the test phone answers.
struct Script {
  bool answers = true;  // the phone answers at open and identification
  WORD identify_status = 0;
  std::string version = "V 03.30\n20-10-97\nRPA-3\n";
  std::string psn = "123456";
  bool fault_log_reads = true;
  int opens = 0, closes = 0, identifies = 0;
};

Script& script();

class TestConnection : public C_COREPCIFNMAIN {
 public:
  BOOL OPENCONNECTION() override;
  BOOL CLOSECONNECTION() override;
  BOOL IDENTIFYPHONE() override;
};

class TestFaultLog : public C_COREPCIFAULTLOG {
 public:
  BOOL READFROMPHONE() override;
};

class TestMain : public C_COREPCIMAIN {
 public:
  BOOL SETLOCALMODETOPHONE() override { return SETSTATUS(0); }
  BOOL SETNORMALMODETOPHONE() override { return SETSTATUS(0); }
  BOOL ISLOCALMODE() override { return FALSE; }
  WORD GETCELLULARTYPE() override { return 8; }
};

class TestApp : public C_CoreFnDllApp {
 public:
  TestApp(bool with_objects = true);
};

inline constexpr fncore::LibraryTexts kTexts = {"3.30", "RPA/B-3/4", "Service", "TEST.DLL", "Oct 20 1997"};

class FrameTest : public ::testing::Test {
 protected:
  FrameTest();
  ~FrameTest() override;
  fncore::CoreState& core() { return fncore::core_state(); }
  C_COREPCIFNMAIN& fn() { return *GetFnApp()->connection(); }
};

}  // namespace fncore_test
