// KTX.so as other modules load it: by file name, entries by ordinal and by name.
#include <ktx/ktx.h>

#include <plat/module.h>
#include <plat/path.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the built library through its exports alone: the ordinals 1 to 27 must lead to the same
// addresses as the listed names, in upper and in lower case. It then calls two entries through the
// pointers found, so the calls pass the export table and not the linker. The fixture points the
// program directory at the built binaries before LoadLibrary runs and empties it afterwards,
// because tests in one process share that setting.
class KtxModule : public ::testing::Test {
 protected:
  KtxModule() { plat::path::set_program_dir(VARDO_BIN_DIR); }
  ~KtxModule() override { plat::path::set_program_dir(""); }
};

TEST_F(KtxModule, EveryOrdinalIsItsNamedEntry) {
  HINSTANCE h = LoadLibrary("ktx.dll");
  ASSERT_FALSE(IsLoadError(h));
  const char* names[] = {"WEP",
                         "LIBMAIN",
                         "KTX_INIT",
                         "KTX_EXIT",
                         "KTX_REGISTRATION",
                         "KTX_MSG_SEND",
                         "KTX_MSG_RECEIVE",
                         "KTX_MSG_FORMAT_GET",
                         "KTX_SPY_FUNCTION_SET",
                         "KTX_SPY_FUNCTION_CLEAR",
                         "KTX_VERSION_GET",
                         "KTX_VERSION_CHECK",
                         "KTX_ERROR_NAME_GET",
                         "KTX_LOAD_GET",
                         "KTX_COMMAND",
                         "KTX_MSG_WAIT",
                         "KTX_MSG_IO",
                         "KTX_MIO_WAIT_FUNCTION_SET",
                         "KTX_MIO_TRACE_FUNCTION_SET",
                         "KTX_WAIT_CANCEL",
                         "KTX_MIO_STATE_GET",
                         "KTX_MSG_TYPE_CHECK",
                         "KTX_MSG_TYPE_DATA_1_CHECK",
                         "KTX_MSG_TYPE_DATA_12_CHECK",
                         "KTX_MSG_TYPE_DATA_3_CHECK",
                         "KTX_MSG_TYPE_DATA_34_CHECK",
                         "KTX_CONNECTION_GET"};
  // The table counts from 0 and ordinals from 1: ordinal 11 is names[10], KTX_VERSION_GET, which
  // is called below.
  for (WORD ordinal = 1; ordinal <= 27; ++ordinal) {
    void* by_ordinal = GetProcAddress(h, MAKEINTRESOURCE(ordinal));
    // Without this check a missing entry would pass, since both lookups would give null and
    // compare equal.
    ASSERT_NE(by_ordinal, nullptr) << ordinal;
    EXPECT_EQ(GetProcAddress(h, names[ordinal - 1]), by_ordinal) << names[ordinal - 1];
    std::string lower = names[ordinal - 1];
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(GetProcAddress(h, lower.c_str()), by_ordinal) << lower;
  }
  // One past the last ordinal, so an export added without extending the table fails here.
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(28)), nullptr);

  auto version = reinterpret_cast<LPCSTR (*)()>(GetProcAddress(h, MAKEINTRESOURCE(11)));
  EXPECT_STREQ(version(), "06.05.00");
  // Without the driver library in the program directory the bus box is not supported.
  auto init = reinterpret_cast<WORD (*)(KTX_CONNECTION*)>(GetProcAddress(h, "KTX_INIT"));
  KTX_CONNECTION c{};
  c.bus_type = KTX_BUS_TLINK;
  // The library is already loaded, so the move affects only where KTX_INIT looks for the bus
  // driver.
  plat::path::set_program_dir(VARDO_TEST_MODULE_DIR);
  // 0x400 belongs to this bus type, and 0x78 (120) is the failure.
  EXPECT_EQ(init(&c), 0x478);
  plat::path::set_program_dir(VARDO_BIN_DIR);
  FreeLibrary(h);
}

}  // namespace
