// The module loader: existence check, load and free, error classes and texts.
#include <app/module_loader.h>

#include <gtest/gtest.h>
#include <plat/module.h>
#include <plat/path.h>
#include <vtest/env.h>

#include <filesystem>
#include <string>

namespace {

TEST(ModuleLoaderErrors, ClassOfEachResult) {
  struct Row {
    std::uintptr_t result;
    int error_class;
    const char* text;
  };
  // A result with a text of its own is its own class, as 2 is. All the others here share class 1,
  // among them 4, 7 and 32, and also 0x7F0000, which is a handle-like value and not an error
  // number.
  const Row rows[] = {
      {0, 0, "Out of Memory, Corrupt File or Bad Relocations"},
      {2, 2, "File Not Found"},
      {3, 3, "Path Not Found"},
      {4, 1, "Unknown Error (not defined)"},
      {5, 5, "Can't Link To Task or Sharing/Network Protection Error"},
      {6, 6, "Lib Required Seperate Data for each Task"},
      {7, 1, "Unknown Error (not defined)"},
      {9, 1, "Unknown Error (not defined)"},
      {11, 11, "Error in EXE"},
      {16, 16, "2nd Instance Not Allowed"},
      {17, 1, "Unknown Error (not defined)"},
      {18, 1, "Unknown Error (not defined)"},
      {20, 20, "DLL Invalid/Corrupt"},
      {21, 21, "Requires 32-bit extensions"},
      {32, 1, "Unknown Error (not defined)"},
      {0x7F0000, 1, "Unknown Error (not defined)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.result);
    EXPECT_EQ(C_ModuleLoader::ErrorClassOf(row.result), row.error_class);
    EXPECT_STREQ(C_ModuleLoader::ErrorText(C_ModuleLoader::ErrorClassOf(row.result)), row.text);
  }
  // None of the values from 22 to 31 has its own text, so the whole run must fall into class 1.
  for (std::uintptr_t r = 22; r <= 31; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(C_ModuleLoader::ErrorClassOf(r), 1);
    EXPECT_STREQ(C_ModuleLoader::ErrorText(C_ModuleLoader::ErrorClassOf(r)), "Unknown Error (not defined)");
  }
}

// The library is stored as LIBONE.so in a private program directory, while the tests ask for it
// with the extension .dll and in either case. The directory setting is reset afterwards because it
// is shared by the whole process.
class ModuleLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(VARDO_TEST_MODULE_DIR) + "/AppTestLangModule.so",
                               programs_.path() + "/LIBONE.so");
    plat::path::set_program_dir(programs_.path());
  }
  void TearDown() override { plat::path::set_program_dir(""); }
  vtest::TempDir programs_;
};

TEST_F(ModuleLoaderTest, LoadsFromTheProgramDirectoryAndFrees) {
  {
    C_ModuleLoader loader("libone.dll", nullptr);
    ASSERT_TRUE(loader.IsLoaded()) << loader.GetResult();
    ASSERT_NE(loader.GetModule(), nullptr);
    EXPECT_EQ(GetModuleHandle("LIBONE.DLL"), loader.GetModule());
    // A successful load also answers class 1, the class of an unknown error. Callers must ask
    // IsLoaded first and use the code only after a failure.
    EXPECT_EQ(loader.GetErrorCode(), 1);
  }
  EXPECT_EQ(GetModuleHandle("LIBONE.DLL"), nullptr) << "the loader frees its library";
}

TEST_F(ModuleLoaderTest, MissingFileIsClassTwo) {
  C_ModuleLoader loader("frmresXX.dll", nullptr);
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(loader.GetModule(), nullptr);
  EXPECT_EQ(loader.GetResult(), 2u);
  EXPECT_STREQ(loader.GetErrorText(), "File Not Found");
}

TEST_F(ModuleLoaderTest, NamesWithAPathAreRefused) {
  // A backslash, a slash, a drive colon and a leading ".." are each enough for a refusal, even
  // where no separator follows the dots. Result 3, path not found, shows that the form of the name
  // was rejected, since a file that is merely missing gives 2.
  for (const char* name : {"..\\LIBONE.DLL", "sub/LIBONE.DLL", "C:LIBONE.DLL", "..LIBONE.DLL"}) {
    SCOPED_TRACE(name);
    C_ModuleLoader loader(name, nullptr);
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(loader.GetResult(), 3u);
  }
}

// 255 characters is the longest command line kept. One more and the whole line is dropped, not
// cut, so the library never sees half an argument. The load itself still succeeds.
TEST_F(ModuleLoaderTest, OverlongCommandLineIsNotUsed) {
  const std::string fits(255, 'c');
  const std::string too_long(256, 'c');
  C_ModuleLoader kept("LIBONE.DLL", fits.c_str());
  EXPECT_EQ(std::string(kept.GetCommandLine()), fits);
  C_ModuleLoader dropped("LIBONE.DLL", too_long.c_str());
  EXPECT_STREQ(dropped.GetCommandLine(), "");
  EXPECT_TRUE(dropped.IsLoaded());
}

}  // namespace
