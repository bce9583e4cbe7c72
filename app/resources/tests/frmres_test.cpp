// The resource module as the station directory holds it.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/resource.h>
#include <vtest/env.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class FrmresTest : public ::testing::Test {
 protected:
  // The program directory is a process-wide setting, so TearDown clears it again for the tests
  // that follow.
  void SetUp() override { plat::path::set_program_dir(VARDO_BIN_DIR); }
  void TearDown() override { plat::path::set_program_dir(""); }
  vtest::Station station_;
};

TEST_F(FrmresTest, LoadsAsTheSystemNamesIt) {
  HINSTANCE h = LoadLibrary("frmresEN.dll");
  // A failed load returns an error code in the handle, not just null, so the failure message
  // prints it as a number.
  ASSERT_FALSE(IsLoadError(h)) << reinterpret_cast<std::uintptr_t>(h);
  char caption[256];
  EXPECT_GT(LoadString(h, 1, caption, sizeof caption), 0) << "string 1 is the caption of start-up errors";
  FreeLibrary(h);
}

TEST_F(FrmresTest, CarriesTheVersionTheAboutBoxLists) {
  const DWORD size = GetFileVersionInfoSize("FRMRESEN.DLL", nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfo("FRMRESEN.DLL", 0, size, block.data()));
  void* p = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &p, &len));
  DWORD t;
  // The low word is the language 0x0409 and the high word the code page 0x04E4, which is 1252. The
  // string block's key below writes them the other way round, as 040904e4.
  std::memcpy(&t, p, sizeof t);
  EXPECT_EQ(t, 0x04E40409u) << "English, code page 1252";
  for (const char* key : {"InternalName", "FileVersion", "FileDescription", "ProductName", "ProductVersion"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(VerQueryValue(block.data(), (std::string("\\StringFileInfo\\040904e4\\") + key).c_str(), &p, &len));
    // The length counts the terminating zero, so a value above 1 means the text is not empty.
    EXPECT_GT(len, 1u);
  }
}

}  // namespace
