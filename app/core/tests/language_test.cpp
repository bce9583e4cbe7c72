// The language table, the resource module with its English fallback, the
// check for a language's files and the help file names.
#include <app/language.h>

#include <gtest/gtest.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/text.h>
#include <vtest/env.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One library is copied under different names to play every language, so its strings are the same
// each time and only the file name shows which module was loaded.
const std::string kLangModule = std::string(VARDO_TEST_MODULE_DIR) + "/AppTestLangModule.so";

// Gives the part after the last backslash. Without a backslash the search gives npos, and adding 1
// wraps to 0, so the whole name is returned.
std::string FileOf(HINSTANCE module) {
  char name[512];
  GetModuleFileName(module, name, sizeof name);
  const std::string s = name;
  return s.substr(s.find_last_of('\\') + 1);
}

// The program directory is an empty temporary one, so a test can load only the modules it has
// provided. TearDown resets the setting because it outlives the fixture, and the next test must
// not search a directory that is gone.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::path::set_program_dir(programs_.path()); }
  void TearDown() override { plat::path::set_program_dir(""); }
  // copy_file throws when the target exists, so a test can provide a given name only once.
  void Provide(const std::string& so_name) {
    std::filesystem::copy_file(kLangModule, programs_.path() + "/" + so_name);
  }
  CommonModule Common(const char* code) {
    CommonModule common;
    lstrcpy(common.language_code, code);
    // The handler keeps a pointer to the fixture, so the CommonModule must not outlive the test.
    // It collects each message as text and caption in errors.
    common.show_error = [this](const char* text, const char* caption) { errors.push_back({text, caption}); };
    return common;
  }

  vtest::Station station_;
  vtest::TempDir programs_;
  std::vector<std::pair<std::string, std::string>> errors;
};

// Only the module falls back. The code, the selected table row and the language name stay French,
// and the fallback is not reported as an error.
TEST_F(LanguageTest, FallsBackToEnglishKeepingTheCode) {
  Provide("frmresEN.so");
  CommonModule common = Common("FR");
  ASSERT_TRUE(LoadCommonModule(common));
  EXPECT_EQ(FileOf(common.Get()), "frmresEN.so");
  EXPECT_STREQ(common.language_code, "FR") << "the station still asks for French libraries";
  EXPECT_STREQ(common.languages->GetCode(), "FR");
  EXPECT_STREQ(common.language_name, "Francais");
  EXPECT_TRUE(errors.empty());
}

// Both modules are present, so this shows that the asked language is tried before English. The two
// files spell the prefix in different case and both are found.
TEST_F(LanguageTest, LanguageModuleWhenItExists) {
  Provide("frmresEN.so");
  Provide("FRMRESSV.so");
  CommonModule common = Common("SV");
  ASSERT_TRUE(LoadCommonModule(common));
  EXPECT_EQ(FileOf(common.Get()), "FRMRESSV.so");
  EXPECT_STREQ(common.language_name, "Svenska");
}

TEST_F(LanguageTest, NoModuleAtAllShowsTheLoaderText) {
  CommonModule common = Common("FR");
  EXPECT_FALSE(LoadCommonModule(common));
  EXPECT_EQ(common.Get(), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  // The message names the English file, the last one tried. No module is loaded to take strings
  // from, so text and caption are the built-in ones.
  EXPECT_EQ(errors[0].first, "frmresEN.dll\nFile Not Found");
  EXPECT_EQ(errors[0].second, "DLL Load Error");
}

TEST_F(LanguageTest, FailedChangeKeepsThePreviousModuleAndUsesItsTexts) {
  Provide("frmresEN.so");
  CommonModule common = Common("EN");
  ASSERT_TRUE(LoadCommonModule(common));
  const HINSTANCE before = common.Get();
  // Removing the file makes the English fallback fail as well, while the module loaded from it
  // stays in memory and can still supply strings.
  std::filesystem::remove(programs_.path() + "/frmresEN.so");
  lstrcpy(common.language_code, "DK");
  int replaced = 0;
  common.before_replace = [&] { ++replaced; };
  EXPECT_FALSE(LoadCommonModule(common));
  // The callback runs even though the load then fails, so it must not be taken as a sign that the
  // module was replaced.
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(common.Get(), before);
  ASSERT_EQ(errors.size(), 1u);
  // A missing file is error class 2, and 1101 + 2 = 1103 picks this string from the module that is
  // still loaded.
  EXPECT_EQ(errors[0].first, "frmresEN.dll\nFile missing text") << "string 1101 + class 2";
  EXPECT_EQ(errors[0].second, "Load error") << "string 1100";
}

TEST_F(LanguageTest, TableLookups) {
  Provide("frmresEN.so");
  CommonModule common = Common("EN");
  ASSERT_TRUE(LoadCommonModule(common));
  C_LanguageTable& table = *common.languages;
  EXPECT_STREQ(table.GetCode(), "EN");
  EXPECT_STREQ(table.GetName(), "English");
  EXPECT_TRUE(table.SelectByCode("fr"));
  EXPECT_STREQ(table.GetCode(), "FR");
  EXPECT_FALSE(table.SelectByCode("XX"));
  EXPECT_FALSE(table.SelectByCode("F"));
  EXPECT_STREQ(table.GetCode(), "FR") << "an unknown code leaves the row";
  // SelectByName answers 1 only when the row changes. Asking again for the selected name gives 0,
  // the same as an unknown name, so 0 alone does not mean failure.
  EXPECT_EQ(table.SelectByName("Suomi"), 1);
  EXPECT_STREQ(table.GetCode(), "SU");
  EXPECT_EQ(table.SelectByName("Suomi"), 0);
  EXPECT_EQ(table.SelectByName("Klingon"), 0);
  EXPECT_STREQ(table.GetNameByCode("gr"), "Deutsch");
  EXPECT_EQ(table.GetNameByCode("XX"), nullptr);
}

TEST(LanguageRows, OfferedCodes) {
  using V = std::vector<std::string>;
  auto offered = [](int country) {
    V out;
    for (const char* c : C_LanguageTable::GetOfferedCodes(country)) out.push_back(c);
    return out;
  };
  EXPECT_EQ(offered(45), (V{"EN", "DK", "SV", "NO", "SU"}));
  EXPECT_EQ(offered(81), (V{"EN", "JP"}));
  EXPECT_EQ(offered(82), (V{"EN", "KO"}));
  // 44 offers the general list, and it is also the country GetDefaultCountry falls back to.
  // Country 1 has no list and gives an empty one, not an error.
  EXPECT_EQ(offered(44), (V{"NL", "FR", "SP", "IT", "EN", "GR", "PO", "SU"}));
  EXPECT_EQ(offered(1), V{});
  ASSERT_EQ(LanguageRows().size(), 15u);
  // The row order matters: the test module numbers its names 5000 to 5014 with Portugues at 5013
  // and Suomi at 5014, in step with rows 13 and 14 here.
  EXPECT_STREQ(LanguageRows()[14].code, "SU");
  EXPECT_EQ(LanguageRows()[13].country, 351);
}

TEST(LanguageRows, DefaultCountryFromWinIni) {
  // A country is taken from win.ini only if it is supported: 358 and 49 are kept, while 1 and a
  // missing key both give 44.
  const std::vector<std::pair<std::string, int>> rows = {{"", 44}, {"iCountry=1\n", 44}, {"iCountry=358\n", 358}, {"iCountry=49\n", 49}};
  for (const auto& [line, country] : rows) {
    SCOPED_TRACE(line);
    vtest::Station station;
    station.write("windows/win.ini", "[intl]\n" + line);
    EXPECT_EQ(C_LanguageTable::GetDefaultCountry(), country);
  }
}

TEST_F(LanguageTest, FilesOfALanguage) {
  station_.write("vardo.ini", "[RTA-5]\nUserInterface=KP31X\nFunctionality=KP31X\n[BAD]\nUserInterface=..\\KP31X\n");
  Provide("frmresDK.so");
  EXPECT_TRUE(DLLsAvailable("DK", 0, "RTA-5")) << "flag 0 checks only the resource module";
  // With flag 1 the product's own libraries are needed too. The prefix KP31X and the code DK make
  // KP31XDK, which is not provided until the next line.
  EXPECT_FALSE(DLLsAvailable("DK", 1, "RTA-5"));
  Provide("KP31XDK.so");
  EXPECT_TRUE(DLLsAvailable("DK", 1, "RTA-5"));
  EXPECT_FALSE(DLLsAvailable("DK", 1, "NONE"));
  // The prefix from vardo.ini and the language code both become part of a file name, so a prefix
  // with a path in it, or a code such as "../" below, counts as not available.
  EXPECT_FALSE(DLLsAvailable("DK", 1, "BAD"));
  EXPECT_FALSE(DLLsAvailable("SV", 0, "RTA-5"));
  EXPECT_FALSE(DLLsAvailable("../", 0, "RTA-5"));
}

TEST(HelpFiles, NamesAndChoice) {
  EXPECT_EQ(MainHelpFile("EN"), ".\\WVHLPEN.HLP");
  EXPECT_EQ(FamilyHelpFile("KP31X", "FR"), "KP31XFR.HLP");
  EXPECT_EQ(SwiftarHelpFile("SV"), ".\\SWFTSV.HLP");
  // The context is compared as a signed long and not cut to 16 bits: -1 is a family context but
  // 0xFFFF is not, and 0x10000 is not although its low word is 0. The rows sit on the range edges:
  // up to 0x7FFF, 0xB000 to 0xDFFF, and the pair 0xE020 and 0xE021 above them.
  const std::vector<std::pair<long, bool>> rows = {
      {0, true},       {4, true},       {0x7FFF, true},  {-1, true},      {0x8000, false}, {0xAFFF, false},
      {0xB000, true},  {0xB010, true},  {0xDFFF, true},  {0xE000, false}, {0xE002, false}, {0xE020, true},
      {0xE021, true},  {0xE022, false}, {0xFFFF, false}, {0x10000, false}};
  for (const auto& [context, family] : rows) {
    SCOPED_TRACE(context);
    EXPECT_EQ(IsFamilyHelpContext(context), family);
  }
}

}  // namespace
