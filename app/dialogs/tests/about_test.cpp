// The about box and the version information it lists.
#include "dialog_fixture.h"

#include <dialogs/about.h>

namespace {

using AboutTest = DialogTest;

// The name column is 16 characters wide: "TAGPRINT" is filled up with eight spaces, while
// "VERYLONGINTERNAL" fits exactly. A module that cannot be found gives an empty line.
TEST_F(AboutTest, ModuleLinesComeFromTheVersionInformation) {
  EXPECT_EQ(vardoAboutDlg::ModuleLine("TAGPRINT.DLL"), "TAGPRINT        \t1.20\tLabel printing");
  EXPECT_EQ(vardoAboutDlg::ModuleLine("NOSUCH.DLL"), "");
  plat::path::set_program_dir(VARDO_TEST_MODULE_DIR);
  EXPECT_EQ(vardoAboutDlg::ModuleLine("VERLONG.DLL"), "VERYLONGINTERNAL\t1.20\tLong name");
  EXPECT_EQ(vardoAboutDlg::ModuleLine("VERNOTR.DLL"), "") << "no translation table, no line";
  EXPECT_FALSE(C_VersionInfo("VERNOTR.DLL").HasInfo());
}

TEST_F(AboutTest, VersionInfoReadsTheFirstTranslation) {
  // The cast picks the constructor that takes a module handle; a plain nullptr could also mean a
  // file name.
  C_VersionInfo program(static_cast<HINSTANCE>(nullptr));
  EXPECT_EQ(program.GetTranslation(), 0x040904E4u);
  std::string value;
  EXPECT_TRUE(program.GetProductVersion(value));
  EXPECT_EQ(value, "1.00");
  EXPECT_FALSE(C_VersionInfo("NOSUCH.DLL").GetProductName(value));
}

// The language code goes just before the extension, but the last entry, QLX.DLL, carries none.
TEST_F(AboutTest, TableFilesTakeTheLanguageCode) {
  const std::vector<std::string> files = vardoAboutDlg::TableFiles("EN");
  ASSERT_EQ(files.size(), 13u);
  EXPECT_EQ(files[0], "FRMRESEN.DLL");
  EXPECT_EQ(files[6], "SWFTEN.DLL");
  EXPECT_EQ(files[8], "GPIBEN.DLL");
  EXPECT_EQ(files[10], "UIQLS8EN.DLL");
  EXPECT_EQ(files[12], "QLX.DLL");
}

TEST_F(AboutTest, ListsTheTableThePairAndTheModuleInfoFilesUpToTheFirstGap) {
  // Module2 is left out on purpose: reading stops there, so GPIBEN.DLL under Module3 must not add
  // a line.
  station_.write("vardo.ini", "[MODULEINFO]\r\nModule1=TAGPRINT.DLL\r\nModule3=GPIBEN.DLL\r\n");
  std::vector<std::string> table;
  // Files without version information give an empty line and are left out, so the expected table
  // depends on which modules are present.
  for (const std::string& f : vardoAboutDlg::TableFiles("EN")) {
    const std::string line = vardoAboutDlg::ModuleLine(f.c_str());
    if (!line.empty()) table.push_back(line);
  }
  ASSERT_GE(table.size(), 3u) << "the resource module and the two stand-ins at least";
  const std::string tagprint = vardoAboutDlg::ModuleLine("TAGPRINT.DLL");
  const std::string gpiben = vardoAboutDlg::ModuleLine("GPIBEN.DLL");

  // The first pass expects no lines for the interface and function modules although their handles
  // are set; the second, with phone_loaded true, expects both, in that order, between the table
  // and the Module1 line.
  for (bool loaded : {false, true}) {
    HINSTANCE ui = LoadLibrary("GPIBEN.DLL"), fn = LoadLibrary("TAGPRINT.DLL");
    host_.phone_loaded = loaded;
    host_.ui_module = ui;
    host_.fn_module = fn;
    std::vector<std::string> expected = table;
    if (loaded) {
      expected.push_back(gpiben);
      expected.push_back(tagprint);
    }
    expected.push_back(tagprint);
    vardoAboutDlg dlg(nullptr, IDD_ABOUT, "UI text", "FN text", module_, host_);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.text(IDC_ABOUT_TITLE), "WinVardo 1.00 (Feb  9 1998)");
      std::vector<std::string> lines;
      for (int i = 0; i < d.count(IDC_ABOUT_MODULES); ++i) lines.push_back(d.item_text(IDC_ABOUT_MODULES, i));
      EXPECT_EQ(lines, expected);
      if (loaded) Shot(d, "about_22000");
      d.click(IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    FreeLibrary(fn);
    FreeLibrary(ui);
  }
  EXPECT_TRUE(Traced("UI text"));
}

}  // namespace
