// The binding of an instrument module, over the stand-in GPIBEN and its
// test variants.
#include <gpibif/gpibif.h>

#include <plat/module.h>
#include <plat/path.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using LogFn = const char* (*)();

class GpibIfTest : public ::testing::Test {
 protected:
  // Each test picks its own module directory through process-wide state, so the setting is undone
  // here before the next test runs.
  void TearDown() override { plat::path::set_program_dir(""); }
  // The module's call log, read through a reference of our own.
  static std::string Log(const char* module) {
    HINSTANCE h = LoadLibrary(module);
    // The two markers keep a failed load and a missing export apart from an empty log, which one
    // test expects.
    if (IsLoadError(h)) return "<not loaded>";
    auto log = reinterpret_cast<LogFn>(GetProcAddress(h, "GPIBEN_LOG"));
    // The text is copied into a string first, since the pointer may lead into the module that
    // FreeLibrary is about to release.
    std::string text = log ? log() : "<no log>";
    FreeLibrary(h);
    return text;
  }
  vtest::Station station_;
};

TEST_F(GpibIfTest, BindsTheStandInOnceAndRefreshesItBeforeItIsFreed) {
  plat::path::set_program_dir(VARDO_BIN_DIR);
  // This extra reference keeps the module and its log in memory after gpib is destroyed; without
  // it the last check would read a freshly loaded module.
  HINSTANCE keep = LoadLibrary("GPIBEN.DLL");
  ASSERT_FALSE(IsLoadError(keep));
  reinterpret_cast<void (*)()>(GetProcAddress(keep, "GPIBEN_CLEARLOG"))();
  {
    C_GpibModule gpib("EN");
    EXPECT_STREQ(gpib.GetFileName(), "GPIBEN.DLL");
    ASSERT_TRUE(gpib.IsLoaded());
    EXPECT_EQ(gpib.TypeCount(), 0) << "nothing is called before the binding";
    EXPECT_EQ(gpib.Bind(), 1);
    // The repeated call must succeed without initialising again; the log below holds a single
    // "init" for both.
    EXPECT_EQ(gpib.Bind(), 1);
    EXPECT_EQ(gpib.InterfaceVersion(), 0x0100);
    ASSERT_EQ(gpib.TypeCount(), 3);
    EXPECT_EQ(gpib.TypeIndex(gpib.TypeName(2)), 2);
    EXPECT_EQ(gpib.TypeIndex("no such instrument"), -1);
    EXPECT_EQ(gpib.Create("no such instrument"), nullptr);
    gpib::Handle set = gpib.Create("RTS 20");
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(gpib.IsSubUnit(set));
    gpib::Handle companion = gpib.Companion(set);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(gpib.Name(companion), "RTS 20 SWITCH");
    EXPECT_TRUE(gpib.IsSubUnit(companion));
    gpib.Release(set);
    // Read while gpib still exists: the "refresh" line may appear only after the closing brace has
    // destroyed it.
    EXPECT_EQ(Log("GPIBEN.DLL"), "init\n");
  }
  EXPECT_EQ(Log("GPIBEN.DLL"), "init\nrefresh\n");
  FreeLibrary(keep);
}

TEST_F(GpibIfTest, InterfaceVersionIsOptional) {
  plat::path::set_program_dir(VARDO_TEST_MODULE_DIR);
  C_GpibModule gpib("NV");
  EXPECT_EQ(gpib.Bind(), 1);
  EXPECT_EQ(gpib.InterfaceVersion(), -1);
}

TEST_F(GpibIfTest, AMissingEntryLeavesTheModuleUnboundForGood) {
  plat::path::set_program_dir(VARDO_TEST_MODULE_DIR);
  C_GpibModule gpib("XX");
  ASSERT_TRUE(gpib.IsLoaded());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(gpib.Bind(), 0);
  // The second attempt must fail like the first. The capture spans both calls, and the search
  // needs the message only once.
  EXPECT_EQ(gpib.Bind(), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Assertion failed: result == true, file GPIBIF, line 555"), std::string::npos) << err;
  EXPECT_FALSE(gpib.IsBound());
  EXPECT_EQ(Log("GPIBXX.DLL"), "") << "the module is not initialised";
}

TEST_F(GpibIfTest, AMissingModuleDoesNotBind) {
  plat::path::set_program_dir(VARDO_BIN_DIR);
  C_GpibModule gpib("ZZ");
  EXPECT_FALSE(gpib.IsLoaded());
  EXPECT_EQ(gpib.Bind(), 0);
}

}  // namespace
