// The resource compiler: what it reads from scripts, and how it reports faults.
#include <gtest/gtest.h>
#include <vtest/env.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "vrc.h"

namespace {

// Feeds a literal script straight to vrc::parse under the name t.rc and returns the filled
// Resources, so tests using it skip the preprocessor. error_of builds on it to turn a thrown
// vrc::Error into text for the fault table. Tests that parse several scripts into one Resources,
// or inspect it after a throw, call vrc::parse themselves. VrcToolTest instead runs the built
// program on files in a temporary directory and checks its exit code, stderr and output files.
vrc::Resources parse(const std::string& text, const std::vector<std::string>& dirs = {}) {
  vrc::Resources res;
  vrc::parse(text, "t.rc", dirs, res);
  return res;
}

// Catches only vrc::Error, so another exception type escapes and fails the test. A script that
// parses gives "(no error)", which matches none of the expected prefixes.
std::string error_of(const std::string& text, const std::vector<std::string>& dirs = {}) {
  try {
    parse(text, dirs);
  } catch (const vrc::Error& e) {
    return e.what();
  }
  return "(no error)";
}

// script is the source that follows the id, quotes included; expected is the stored text. Both are
// C strings, so a case cannot hold a zero byte.
struct StringCase {
  const char* script;
  const char* expected;
};

class StringTextTest : public ::testing::TestWithParam<StringCase> {};

// Puts the fragment after id 7 in a one-entry table. The size is an ASSERT because the next lines
// index strings[0].
TEST_P(StringTextTest, ReadsTheText) {
  const auto res = parse(std::string("STRINGTABLE BEGIN 7 ") + GetParam().script + " END");
  ASSERT_EQ(res.strings.size(), 1u);
  EXPECT_EQ(res.strings[0].id, 7u);
  EXPECT_EQ(res.strings[0].text, GetParam().expected);
}

// Raw literals leave the backslashes for the script parser to decode. \101 is octal for 'A'; \x42C
// gives "BC", so a hexadecimal escape stops after two digits although C is a digit too. A doubled
// quote is one quote, adjacent texts join, and an unknown escape such as \q keeps its backslash.
INSTANTIATE_TEST_SUITE_P(
    Escapes, StringTextTest,
    ::testing::Values(StringCase{R"("plain")", "plain"}, StringCase{R"("a\tb\nc")", "a\tb\nc"},
                      StringCase{R"("say ""hi""")", "say \"hi\""}, StringCase{R"("back\\slash")", "back\\slash"},
                      StringCase{R"("\101\x42C")", "ABC"}, StringCase{R"("caf\351")", "caf\xE9"},
                      StringCase{"\"caf\xE9 \x80\"", "caf\xE9 \x80"},  // Windows-1252 bytes stay as they are
                      StringCase{R"("two" "parts")", "twoparts"}, StringCase{R"(, "after comma")", "after comma"},
                      StringCase{R"("keep \q")", "keep \\q"}, StringCase{R"("")", ""}));

TEST(VrcParse, StringTableIdsAndExpressions) {
  const auto res = parse(
      "STRINGTABLE DISCARDABLE\n"
      "BEGIN\n"
      "  1, \"one\"\n"
      "  (1000 + 20) | 1 \"bus\"\n"
      "  0xE001L \"hex\"\n"
      "END\n"
      "STRINGTABLE { 2 \"second table\" }\n");
  ASSERT_EQ(res.strings.size(), 4u);
  // 1000 + 20 is 1020, an even number, so OR with 1 gives 1021. The text follows the expression
  // without a comma.
  EXPECT_EQ(res.strings[1].id, 1021u);
  // The L suffix is accepted and does not change the value.
  EXPECT_EQ(res.strings[2].id, 0xE001u);
  EXPECT_EQ(res.strings[3].text, "second table");
  EXPECT_EQ(res.strings[0].loc.line, 3);
}

TEST(VrcParse, MenuWithPopupsAndOptions) {
  const auto res = parse(R"(
100 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "&Scan\tCtrl+R", 0xE001
    MENUITEM "&Options", 57348, GRAYED CHECKED
    MENUITEM SEPARATOR
    POPUP "&More", INACTIVE
    BEGIN
      MENUITEM "Deep", 5, MENUBREAK, MENUBARBREAK
    END
    MENUITEM "E&xit", 0xE000
  END
  MENUITEM "&Help", 0xE800, HELP
END
)");
  ASSERT_EQ(res.menus.size(), 1u);
  const auto& m = res.menus[0];
  EXPECT_EQ(m.id.number, 100);
  ASSERT_EQ(m.items.size(), 2u);
  const auto& file = m.items[0];
  EXPECT_EQ(file.text, "&File");
  EXPECT_EQ(file.flags, vrc::flag::kMenuPopup);
  // Scan, Options, the separator, More and Exit. "Deep" counts under More, not here.
  ASSERT_EQ(file.children.size(), 5u);
  EXPECT_EQ(file.children[0].text, "&Scan\tCtrl+R");
  EXPECT_EQ(file.children[0].id, 0xE001u);
  // The script separates these two options by a blank, and MENUBREAK from MENUBARBREAK by a comma:
  // both forms are read. The bits add up, here 0x1 | 0x8 = 0x9.
  EXPECT_EQ(file.children[1].flags, vrc::flag::kMenuGrayed | vrc::flag::kMenuChecked);
  EXPECT_EQ(file.children[2].flags, vrc::flag::kMenuSeparator);
  // INACTIVE maps to kMenuDisabled, while GRAYED above sets kMenuGrayed alone. A popup's own
  // options join the popup bit: 0x10 | 0x2 = 0x12.
  EXPECT_EQ(file.children[3].flags, vrc::flag::kMenuPopup | vrc::flag::kMenuDisabled);
  ASSERT_EQ(file.children[3].children.size(), 1u);
  EXPECT_EQ(file.children[3].children[0].flags, vrc::flag::kMenuBreak | vrc::flag::kMenuBarBreak);
  EXPECT_EQ(m.items[1].flags, vrc::flag::kMenuHelp);
  EXPECT_EQ(m.items[1].id, 0xE800u);
}

TEST(VrcParse, Accelerators) {
  const auto res = parse(R"(
100 ACCELERATORS
BEGIN
  "^R", 0xE001
  0x77, 0xE050, VIRTKEY
  0x74, 0xE021, VIRTKEY, SHIFT
  "a", 5
  "k", 6, VIRTKEY, CONTROL, ALT, NOINVERT
  "b", 7, ASCII
END
)");
  ASSERT_EQ(res.accels.size(), 1u);
  const auto& e = res.accels[0].entries;
  ASSERT_EQ(e.size(), 6u);
  using namespace vrc::flag;
  // A caret makes a control character: 'R' is 82, and 82 - 64 = 18. No control flag is set, since
  // the key value already carries it.
  EXPECT_EQ(e[0].key, 18u);  // Ctrl+R as a character
  EXPECT_EQ(e[0].flags, 0u);
  EXPECT_EQ(e[0].cmd, 0xE001u);
  EXPECT_EQ(e[1].key, 0x77u);
  EXPECT_EQ(e[1].flags, kAccelVirtKey);
  EXPECT_EQ(e[2].flags, kAccelVirtKey | kAccelShift);
  // Without VIRTKEY the letter keeps its case, unlike "k" in the next entry.
  EXPECT_EQ(e[3].key, unsigned('a'));
  EXPECT_EQ(e[4].key, unsigned('K')) << "a virtual key is the upper-case letter";
  EXPECT_EQ(e[4].flags, kAccelVirtKey | kAccelControl | kAccelAlt | kAccelNoInvert);
  // ASCII names the default kind, so the key is stored just as for "a".
  EXPECT_EQ(e[5].key, unsigned('b'));
}

TEST(VrcParse, DialogWithEveryControlStatement) {
  const auto res = parse(R"(
1300 DIALOG 150, 140, 150, 100
STYLE 0x80000000 | 0x00C00000
CAPTION "Vardo Application Message"
FONT 8, "MS Sans Serif"
CLASS "VardoDlg"
MENU 100
BEGIN
  CONTROL "OK", 1, "BUTTON", 0x1 | 0x10000, 50, 75, 50, 15
  CONTROL "", 5, edit, 0x80, 1, 2, 3, 4, 0x200
  LTEXT "Left", -1, 1, 2, 3, 4
  RTEXT "Right", 2, 1, 2, 3, 4
  CTEXT "Centre", 200, 20, 10, 110, 50, NOT 0x20000 | 0x80
  PUSHBUTTON "Push", 3, 1, 2, 3, 4
  DEFPUSHBUTTON "Default", 4, 1, 2, 3, 4
  CHECKBOX "Check", 6, 1, 2, 3, 4
  AUTOCHECKBOX "Auto", 7, 1, 2, 3, 4
  RADIOBUTTON "Radio", 8, 1, 2, 3, 4
  AUTORADIOBUTTON "&On", 9, 1, 2, 3, 4
  GROUPBOX "Group", 10, 1, 2, 3, 4
  EDITTEXT 11, 1, 2, 3, 4, 0x800
  LISTBOX 12, 1, 2, 3, 4
  COMBOBOX 13, 1, 2, 3, 4, 0x3 | NOT 0x10000000
  SCROLLBAR 14, 1, 2, 3, 4, 1
  ICON 2, 15, 5, 6
  ICON "Logo", 16, 5, 6, 32, 32
END
)");
  ASSERT_EQ(res.dialogs.size(), 1u);
  const auto& d = res.dialogs[0];
  EXPECT_EQ(d.id.number, 1300);
  EXPECT_EQ(d.x, 150);
  EXPECT_EQ(d.cy, 100);
  // The two STYLE values give 0x80C00000; the FONT statement then adds 0x40.
  EXPECT_EQ(d.style, 0x80C00040u) << "FONT adds DS_SETFONT";
  EXPECT_EQ(d.caption, "Vardo Application Message");
  EXPECT_EQ(d.font_name, "MS Sans Serif");
  EXPECT_EQ(d.font_size, 8u);
  EXPECT_EQ(d.class_name, "VardoDlg");
  // The menu field is a text, so a numeric id is stored as '#' and its decimal digits.
  EXPECT_EQ(d.menu, "#100");
  ASSERT_EQ(d.controls.size(), 18u);

  // One row per control, in script order. An id of -1 is kept as its low 16 bits, 0xFFFF, and the
  // unquoted class edit comes out as "EDIT". ICON has its image in text, with a number written as
  // "#2".
  struct Expect {
    const char* cls;
    unsigned id;
    const char* text;
    std::uint32_t style;
  };
  constexpr std::uint32_t CV = 0x50000000;  // WS_CHILD | WS_VISIBLE
  // Styles are the statement's defaults combined with the script's value. NOT clears a default
  // bit: CTEXT starts with 0x20001, loses 0x20000 and gains 0x80, giving 0x81. For COMBOBOX, NOT
  // 0x10000000 takes the visible bit out of CV, leaving 0x40000000, while the default 0x10000
  // stays beside the given 0x3. EDITTEXT likewise keeps its default 0x810000 and adds 0x800.
  const Expect expected[] = {
      {"BUTTON", 1, "OK", CV | 0x10001},
      {"EDIT", 5, "", CV | 0x80},
      {"STATIC", 0xFFFF, "Left", CV | 0x20000},
      {"STATIC", 2, "Right", CV | 0x20002},
      {"STATIC", 200, "Centre", CV | 0x81},
      {"BUTTON", 3, "Push", CV | 0x10000},
      {"BUTTON", 4, "Default", CV | 0x10001},
      {"BUTTON", 6, "Check", CV | 0x10002},
      {"BUTTON", 7, "Auto", CV | 0x10003},
      {"BUTTON", 8, "Radio", CV | 0x4},
      {"BUTTON", 9, "&On", CV | 0x9},
      {"BUTTON", 10, "Group", CV | 0x7},
      {"EDIT", 11, "", CV | 0x810800},
      {"LISTBOX", 12, "", CV | 0xA00001},
      {"COMBOBOX", 13, "", 0x40000000 | 0x10003},
      {"SCROLLBAR", 14, "", CV | 0x1},
      {"STATIC", 15, "#2", CV | 0x3},
      {"STATIC", 16, "Logo", CV | 0x3},
  };
  // The ASSERT on 18 controls above keeps i inside expected; a control added to the script needs a
  // row at the same position and a new count.
  for (std::size_t i = 0; i < d.controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.controls[i].class_name, expected[i].cls);
    EXPECT_EQ(d.controls[i].id, expected[i].id);
    EXPECT_EQ(d.controls[i].text, expected[i].text);
    EXPECT_EQ(d.controls[i].style, expected[i].style);
  }
  // The number after the four coordinates of CONTROL is the extended style, not part of style.
  EXPECT_EQ(d.controls[1].ex_style, 0x200u);
  EXPECT_EQ(d.controls[0].x, 50);
  EXPECT_EQ(d.controls[0].cy, 15);
  // ICON may leave out its size, which then stays 0; the next icon gives 32, 32.
  EXPECT_EQ(d.controls[16].cx, 0);
  EXPECT_EQ(d.controls[17].cx, 32);
}

TEST(VrcParse, DialogDefaultsAndNames) {
  const auto res = parse(R"(
About DIALOG DISCARDABLE 0, 0, 10, 10
BEGIN
END
Plain DIALOG 0, 0, 10, 10
CAPTION "Titled"
BEGIN
END
)");
  ASSERT_EQ(res.dialogs.size(), 2u);
  EXPECT_EQ(res.dialogs[0].id.name, "About");
  EXPECT_EQ(res.dialogs[0].style, 0x80880000u) << "WS_POPUP | WS_BORDER | WS_SYSMENU";
  EXPECT_FALSE(res.dialogs[0].font_name.has_value());
  // WS_CAPTION is 0x00C00000, which already contains the border bit 0x00800000, so the default
  // 0x80880000 gains only 0x00400000.
  EXPECT_EQ(res.dialogs[1].style, 0x80C80000u) << "a caption brings the title bar";
}

TEST(VrcParse, VersionInfo) {
  const auto res = parse(R"(
1 VERSIONINFO
FILEVERSION 1, 2, 3, 4
PRODUCTVERSION 5, 6
FILEFLAGSMASK 0x3F
FILEOS 0x1
FILETYPE 0x2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "ProductName", "WinVardo\0"
      VALUE "FileVersion", "1.2.3.4"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1252
  END
END
)");
  ASSERT_TRUE(res.version.has_value());
  const auto& v = *res.version;
  EXPECT_EQ(v.file_version[3], 4);
  EXPECT_EQ(v.product_version[1], 6);
  // PRODUCTVERSION gives two numbers; the parts left out stay 0.
  EXPECT_EQ(v.product_version[2], 0);
  ASSERT_EQ(v.translations.size(), 1u);
  // The script lists language, then code page: 1252 is 0x04E4 and goes into the high word, 0x409
  // into the low one.
  EXPECT_EQ(v.translations[0], 0x04E40409u) << "language low, code page high";
  ASSERT_EQ(v.blocks.size(), 1u);
  // The block name is read as one hexadecimal number, so here the language is in the high word,
  // the reverse of translations.
  EXPECT_EQ(v.blocks[0].translation, 0x040904E4u);
  ASSERT_EQ(v.blocks[0].values.size(), 2u);
  // The script ends this value with an escaped zero, which is not kept in the stored text.
  EXPECT_EQ(v.blocks[0].values[0].second, "WinVardo");
}

TEST(VrcParse, BitmapsAndIconsAreEmbedded) {
  vtest::TempDir dir;
  // The explicit length keeps the zero byte; built from the literal alone, the string would end
  // after "BM".
  dir.write("img/logo.bmp", std::string("BM\0\x01", 4));
  dir.write("app.ico", "ICO");
  // The bitmap is found through the include directory, the icon through the path in its own
  // statement.
  const auto res = parse("101 BITMAP \"logo.bmp\"\n2 ICON DISCARDABLE \"" + dir.path() + "/app.ico\"\n",
                         {dir.path() + "/img"});
  ASSERT_EQ(res.bitmaps.size(), 1u);
  EXPECT_EQ(res.bitmaps[0].data, (std::vector<unsigned char>{'B', 'M', 0, 1}));
  ASSERT_EQ(res.icons.size(), 1u);
  EXPECT_EQ(res.icons[0].data.size(), 3u);
  // Just the two images: the script came in as text without line markers, so t.rc is not listed.
  EXPECT_EQ(res.inputs.size(), 2u) << "images are inputs of the build";
}

TEST(VrcParse, LineMarkersGivePositions) {
  const std::string text =
      "# 1 \"main.rc\"\n"
      "STRINGTABLE BEGIN\n"
      "# 1 \"ids.h\" 1\n"
      "# 9 \"main.rc\" 2\n"
      "  1 \"x\"\n"
      "  BAD\n";
  vrc::Resources res;
  try {
    vrc::parse(text, "fallback.rc", {}, res);
    FAIL() << "no error";
  } catch (const vrc::Error& e) {
    EXPECT_EQ(e.loc().file, "main.rc");
    EXPECT_EQ(e.loc().line, 10);
  }
  // The inputs are recorded while parsing, so they are there even after the throw. main.rc has two
  // markers but one entry, and the fallback name is not used.
  EXPECT_EQ(res.inputs, (std::vector<std::string>{"main.rc", "ids.h"}));
}

struct BadCase {
  const char* script;
  const char* error;  // "t.rc:<line>: <message start>"
};

class BadScriptTest : public ::testing::TestWithParam<BadCase> {};

// Compares only as many characters as the case gives, so a case may stop before the variable end
// of a message. The full text is printed on failure.
TEST_P(BadScriptTest, ReportsFileLineAndCause) {
  const std::string err = error_of(GetParam().script);
  EXPECT_EQ(err.substr(0, std::string(GetParam().error).size()), GetParam().error) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadScriptTest,
    ::testing::Values(
        BadCase{"STRINGTABLE BEGIN\n 1 \"open\nEND", "t.rc:2: unterminated text"},
        BadCase{"STRINGTABLE BEGIN\n 1 \"a\"\n 1 \"b\"\nEND", "t.rc:3: duplicate string 1 (first at t.rc:2)"},
        BadCase{"STRINGTABLE BEGIN 70000 \"a\" END", "t.rc:1: string id out of range"},
        BadCase{"STRINGTABLE BEGIN 1 2 END", "t.rc:1: expected a text in double quotes"},
        BadCase{"100 MENU BEGIN\n MENUITEM \"x\", IDM_X\nEND", "t.rc:2: unknown name 'IDM_X' (not #defined)"},
        BadCase{"100 MENU BEGIN MENUITEM \"x\", 1", "t.rc:1: expected MENUITEM, POPUP or END, found end of file"},
        BadCase{"100 MENU BEGIN END\n100 MENU BEGIN END", "t.rc:2: duplicate menu 100 (first at t.rc:1)"},
        BadCase{"abc DIALOG 0,0,1,1 BEGIN END\nABC DIALOG 0,0,1,1 BEGIN END", "t.rc:2: duplicate dialog \"ABC\""},
        BadCase{"100 WIDGET BEGIN END", "t.rc:1: unknown resource type 'WIDGET'"},
        BadCase{"10 DIALOG 0, 0, 1, 1\nBEGIN\n SLIDER 1, 0, 0, 1, 1\nEND", "t.rc:3: unknown control statement 'SLIDER'"},
        BadCase{"10 DIALOG 0, 0, 40000, 1 BEGIN END", "t.rc:1: value out of range"},
        BadCase{"10 DIALOG 0, 0, 1 BEGIN END", "t.rc:1: expected ','"},
        BadCase{"10 DIALOG 0,0,1,1 BEGIN\n PUSHBUTTON \"a\", 1, 1, 1, 1, 1, 0x10 /\n 0 END", "t.rc:2: division by zero"},
        BadCase{"1 ACCELERATORS BEGIN \"ab\", 1 END", "t.rc:1: bad accelerator key \"ab\""},
        BadCase{"1 ACCELERATORS BEGIN \"a\", 1, VIRTKEY, ASCII END", "t.rc:1: an accelerator cannot be both"},
        BadCase{"1 ACCELERATORS BEGIN 0x70, 1, CTRL END", "t.rc:1: unknown accelerator option 'CTRL'"},
        BadCase{"1 BITMAP \"no-such-file.bmp\"", "t.rc:1: cannot find file \"no-such-file.bmp\""},
        BadCase{"1 VERSIONINFO BEGIN END\n2 VERSIONINFO BEGIN END", "t.rc:2: a second VERSIONINFO (first at t.rc:1)"},
        BadCase{"1 VERSIONINFO BEGIN BLOCK \"StringFileInfo\" BEGIN BLOCK \"0409\" BEGIN END END END",
                "t.rc:1: a string block is named by 8 hexadecimal digits"},
        BadCase{"1 VERSIONINFO BEGIN BLOCK \"Other\" BEGIN END END", "t.rc:1: unknown version block \"Other\""},
        BadCase{"1 VERSIONINFO BEGIN BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x409 END END",
                "t.rc:1: expected ','"},
        BadCase{"STRINGTABLE BEGIN 0x \"a\" END", "t.rc:1: bad hexadecimal number"},
        BadCase{"STRINGTABLE BEGIN 12ab \"a\" END", "t.rc:1: bad number"},
        BadCase{"/* open comment\nSTRINGTABLE", "t.rc:1: unterminated comment"},
        BadCase{"\"x\" ; more", "t.rc:1: expected a resource type after \"x\""}));

TEST(VrcParse, IdsCollideAcrossScripts) {
  vrc::Resources res;
  // Both calls fill the same Resources, which is what makes the ids collide. Strings 5 and 6
  // differ, so the fault must come from dialog 10.
  vrc::parse("STRINGTABLE BEGIN 5 \"a\" END\n10 DIALOG 0,0,1,1 BEGIN END", "a.rc", {}, res);
  try {
    vrc::parse("STRINGTABLE BEGIN 6 \"b\" END\n10 DIALOG 0,0,1,1 BEGIN END", "b.rc", {}, res);
    FAIL() << "no error";
  } catch (const vrc::Error& e) {
    EXPECT_STREQ(e.what(), "b.rc:2: duplicate dialog 10 (first at a.rc:2)");
  }
  // Starts afresh, since res already holds entries from both scripts.
  vrc::Resources res2;
  vrc::parse("STRINGTABLE BEGIN 5 \"a\" END", "a.rc", {}, res2);
  EXPECT_THROW(vrc::parse("STRINGTABLE BEGIN 5 \"b\" END", "b.rc", {}, res2), vrc::Error);
}

// The whole tool: preprocessor, parser and the generated file.
class VrcToolTest : public ::testing::Test {
 protected:
  // Runs the tool through the shell and returns its exit code. Its stderr goes to a file that each
  // run overwrites, so err() shows the latest run and needs one before it.
  int run(const std::string& args) {
    const std::string cmd = std::string(VRC_PATH) + " " + args + " 2>" + dir_.path() + "/err";
    return WEXITSTATUS(std::system(cmd.c_str()));
  }
  std::string err() const { return dir_.read("err"); }
  vtest::TempDir dir_;
  const std::string plat_include_ = std::string(VARDO_SOURCE_DIR) + "/platform/include";
};

TEST_F(VrcToolTest, PreprocessesAndWritesTheTable) {
  dir_.write("ids.h", "#define IDD_MSG 1300\n#define IDS_CAPTION 1\n");
  dir_.write("a.rc",
             "#include <plat/winuser.h>\n"
             "#include \"ids.h\"\n"
             "STRINGTABLE BEGIN IDS_CAPTION \"Vardo \xE9t\xE9\" END\n"
             "IDD_MSG DIALOG 150, 140, 150, 100\n"
             "STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME\n"
             "BEGIN\n"
             "  DEFPUSHBUTTON \"OK\", IDOK, 50, 75, 50, 15\n"
             "END\n");
  const std::string out = dir_.path() + "/out.cpp";
  // The header search path is needed for plat/winuser.h; ids.h is found beside the script.
  ASSERT_EQ(run(dir_.path() + "/a.rc -o " + out + " -I " + plat_include_ + " --depfile " + out + ".d"), 0)
      << err();
  const std::string cpp = dir_.read("out.cpp");
  EXPECT_NE(cpp.find("extern \"C\" const plat::res::Table vardo_resource_table"), std::string::npos);
  // The byte 0xE9 is written as an octal escape: 3 * 64 + 5 * 8 + 1 = 233.
  EXPECT_NE(cpp.find("{1, \"Vardo \\351t\\351\"}"), std::string::npos) << cpp;
  // WS_POPUP, WS_CAPTION and DS_MODALFRAME are 0x80000000, 0x00C00000 and 0x80. STYLE replaces the
  // default, so WS_SYSMENU is absent, and without FONT there is no 0x40.
  EXPECT_NE(cpp.find("{{1300, nullptr}, 0x80C00080u"), std::string::npos) << cpp;
  const std::string deps = dir_.read("out.cpp.d");
  // Headers pulled in by the preprocessor must be listed, or a changed header would not trigger a
  // rebuild.
  EXPECT_NE(deps.find("ids.h"), std::string::npos) << deps;
  EXPECT_NE(deps.find("winuser.h"), std::string::npos) << deps;
}

TEST_F(VrcToolTest, BadInputFailsWithFileAndLine) {
  dir_.write("bad.rc", "#define X 1\n\nSTRINGTABLE BEGIN\n  X \"ok\"\n  Y \"not defined\"\nEND\n");
  EXPECT_EQ(run(dir_.path() + "/bad.rc -o " + dir_.path() + "/out.cpp"), 1);
  EXPECT_EQ(err(), dir_.path() + "/bad.rc:5: error: unknown name 'Y' (not #defined)\n");
  EXPECT_FALSE(std::ifstream(dir_.path() + "/out.cpp").good()) << "no output on error";
}

TEST_F(VrcToolTest, DuplicateAcrossScriptsFails) {
  dir_.write("a.rc", "STRINGTABLE BEGIN 1 \"a\" END\n");
  dir_.write("b.rc", "\nSTRINGTABLE BEGIN 1 \"b\" END\n");
  EXPECT_EQ(run(dir_.path() + "/a.rc " + dir_.path() + "/b.rc -o " + dir_.path() + "/out.cpp"), 1);
  EXPECT_NE(err().find("b.rc:2: error: duplicate string 1 (first at " + dir_.path() + "/a.rc:1)"),
            std::string::npos)
      << err();
}

TEST_F(VrcToolTest, PreprocessorFaultsFail) {
  dir_.write("inc.rc", "#include \"missing.h\"\n");
  EXPECT_EQ(run(dir_.path() + "/inc.rc -o " + dir_.path() + "/out.cpp"), 1);
  // The wording is the preprocessor's own, so only the header's name is looked for.
  EXPECT_NE(err().find("missing.h"), std::string::npos) << err();
}

}  // namespace
