// The resources compiled into a module (TestRes.so, from two scripts), read
// through the resource functions.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/resource.h>
#include <vtest/env.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "res_ids.h"

namespace {

using namespace plat::res;

// Reads the resources compiled into TestRes through the look-up, string and version functions. The
// fixture loads the module before each test and frees it afterwards; the dialogs, menus and other
// items found are pointers into the module's own table, so they may be used only while it is
// loaded. The version tests work on a copied block instead: version_of asks for the size and then
// fetches the block, and query reads its translation to build the path of the wanted string.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::path::set_program_dir(VARDO_TEST_MODULE_DIR);
    module_ = LoadLibrary("TestRes.DLL");
    ASSERT_FALSE(IsLoadError(module_));
  }
  void TearDown() override {
    FreeLibrary(module_);
    plat::path::set_program_dir("");
  }
  vtest::Station station_;
  HINSTANCE module_ = nullptr;
};

// size is the buffer size told to LoadString, and result the number of characters copied, without
// the terminator.
struct StringCase {
  UINT id;
  int size;
  const char* text;
  int result;
};

class LoadStringTest : public ResourceTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(LoadStringTest, CopiesBoundedText) {
  const StringCase& c = GetParam();
  // The buffer is really 4 bytes longer than LoadString is told, so that a write just past the end
  // lands on an 'x' and is noticed.
  std::vector<char> buf(static_cast<std::size_t>(c.size) + 4, 'x');
  EXPECT_EQ(LoadString(module_, c.id, buf.data(), c.size), c.result);
  EXPECT_STREQ(buf.data(), c.text);
  EXPECT_EQ(buf[static_cast<std::size_t>(c.size)], 'x') << "wrote past the buffer";
}

// The sizes 11, 10 and 1 check the cut: 10 characters, 9, and none, each followed by a terminator.
// Ids 4 and 70000 are not in the table and give the same empty text as IDS_EMPTY.
INSTANTIATE_TEST_SUITE_P(
    Strings, LoadStringTest,
    ::testing::Values(StringCase{IDS_CAPTION, 256, "Vardo", 5}, StringCase{IDS_ACCENTED, 256, "Caf\xE9 \"ok\"", 9},
                      StringCase{IDS_EMPTY, 256, "", 0}, StringCase{IDS_LONG, 11, "0123456789", 10},
                      StringCase{IDS_LONG, 10, "012345678", 9}, StringCase{IDS_LONG, 1, "", 0},
                      StringCase{IDS_MORE, 256, "From the second script", 22},
                      StringCase{4, 256, "", 0}, StringCase{70000, 256, "", 0}));

TEST_F(ResourceTest, LoadStringWithoutRoomOrModule) {
  char buf[8] = "keep";
  EXPECT_EQ(LoadString(module_, IDS_CAPTION, buf, 0), 0);
  // With no room not even a terminator may be written, so the old text stays.
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(LoadString(module_, IDS_CAPTION, nullptr, 8), 0);
  EXPECT_EQ(LoadString(reinterpret_cast<HINSTANCE>(5), IDS_CAPTION, buf, sizeof buf), 0);
  // An unknown module still empties the buffer, so a caller that ignores the result does not show
  // old text.
  EXPECT_STREQ(buf, "");
}

TEST_F(ResourceTest, DialogTemplates) {
  const Dialog* d = find_dialog(module_, MAKEINTRESOURCE(IDD_MESSAGE));
  ASSERT_NE(d, nullptr);
  // The "#1300" form must reach the very same entry as the number.
  EXPECT_EQ(find_dialog(module_, "#1300"), d);
  EXPECT_STREQ(d->caption, "Vardo Application Message");
  EXPECT_STREQ(d->font_name, "MS Sans Serif");
  EXPECT_EQ(d->font_size, 8);
  EXPECT_EQ(d->x, 150);
  EXPECT_EQ(d->cy, 100);
  EXPECT_EQ(d->style, 0x80C00000u | 0x80u | 0x40u);  // WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT
  EXPECT_EQ(d->class_name, nullptr);
  EXPECT_EQ(d->menu, nullptr);
  ASSERT_EQ(d->count, 2);
  EXPECT_STREQ(d->items[0].class_name, "BUTTON");
  EXPECT_EQ(d->items[0].id, 1);
  EXPECT_STREQ(d->items[0].text, "OK");
  EXPECT_EQ(d->items[0].style, 0x50010001u);
  EXPECT_EQ(d->items[1].id, IDC_TEXT);
  EXPECT_EQ(d->items[1].cx, 110);

  const Dialog* about = find_dialog(module_, "ABOUT");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(find_dialog(module_, "about"), about);
  // A menu referred to by number is kept as text in the "#n" form, which find_menu accepts as it
  // stands.
  EXPECT_STREQ(about->menu, "#100");
  EXPECT_EQ(about->items[0].id, 0xFFFF);

  ASSERT_NE(find_dialog(module_, MAKEINTRESOURCE(IDD_EXTRA)), nullptr) << "from the second script";
  EXPECT_EQ(find_dialog(module_, MAKEINTRESOURCE(1301)), nullptr);
  EXPECT_EQ(find_dialog(module_, "Missing"), nullptr);
  // Without digits after the sign there is no number, so this must not be read as id 0.
  EXPECT_EQ(find_dialog(module_, "#"), nullptr);
  EXPECT_EQ(find_dialog(module_, nullptr), nullptr);
  EXPECT_EQ(find_dialog(nullptr, MAKEINTRESOURCE(IDD_MESSAGE)), nullptr) << "the program has none";
}

TEST_F(ResourceTest, MenusAcceleratorsBitmapsIcons) {
  const Menu* m = find_menu(module_, MAKEINTRESOURCE(IDM_MAIN));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->count, 2);
  EXPECT_EQ(m->items[0].flags, kMenuPopup);
  ASSERT_EQ(m->items[0].child_count, 3);
  EXPECT_STREQ(m->items[0].children[0].text, "&Scan\tCtrl+R");
  EXPECT_EQ(m->items[0].children[0].id, 0xE001);
  EXPECT_EQ(m->items[0].children[1].flags, kMenuSeparator);
  EXPECT_EQ(m->items[0].children[2].flags, kMenuGrayed);
  EXPECT_EQ(m->items[1].flags, kMenuHelp);

  const AccelTable* a = find_accel(module_, MAKEINTRESOURCE(IDA_MAIN));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->count, 3);
  // A Ctrl key is stored as its control character: 'R' is 82 and '@' is 64, which gives 18 for
  // Ctrl+R.
  EXPECT_EQ(a->entries[0].key, 'R' - '@');
  EXPECT_EQ(a->entries[0].flags, 0);
  EXPECT_EQ(a->entries[1].key, 0x77);
  EXPECT_EQ(a->entries[1].flags, kAccelVirtKey);
  EXPECT_EQ(a->entries[2].flags, kAccelVirtKey | kAccelShift);
  EXPECT_EQ(a->entries[2].cmd, 0xE021);

  const Blob* b = find_bitmap(module_, MAKEINTRESOURCE(IDB_DOT));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->size, 58u);
  // The data begins with the signature of a bitmap file, so the file header is kept in the blob.
  EXPECT_EQ(std::memcmp(b->data, "BM", 2), 0);
  const Blob* i = find_icon(module_, MAKEINTRESOURCE(IDI_APP));
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->data[2], 1) << "an icon file";
  // Ids are separate for each kind: 2 is an icon here, and must not be found among the bitmaps or
  // the menus.
  EXPECT_EQ(find_bitmap(module_, MAKEINTRESOURCE(IDI_APP)), nullptr);
  EXPECT_EQ(find_menu(module_, MAKEINTRESOURCE(2)), nullptr);
}

// Reads the version block of a file, as the about box does.
std::vector<char> version_of(const char* file) {
  // Starts at a value other than 0, so the check below shows that the call really wrote to it.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSize(file, &handle);
  EXPECT_EQ(handle, 0u);
  // A size of 0 means there is no version to read; query must not be given this empty result.
  if (size == 0) return {};
  std::vector<char> block(size);
  EXPECT_TRUE(GetFileVersionInfo(file, handle, size, block.data()));
  return block;
}

// Uses the first translation in the block to find the string, and gives "(none)" when either step
// fails.
std::string query(const std::vector<char>& block, const char* key) {
  void* p = nullptr;
  UINT len = 0;
  if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &p, &len) || len < 4) return "(none)";
  DWORD t;
  std::memcpy(&t, p, sizeof t);
  // The two halves trade places: 0x04E40409 becomes 0x040904E4, which is printed as "040904e4" in
  // the path below.
  const DWORD lang_cp = (t << 16) | (t >> 16);  // language in the high word for the name
  char sub[80];
  std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(lang_cp), key);
  if (!VerQueryValue(block.data(), sub, &p, &len)) return "(none)";
  // Unlike LoadString's result, this length counts the terminator.
  EXPECT_EQ(len, std::strlen(static_cast<char*>(p)) + 1);
  // Returned as a string of its own, since p points into the caller's block.
  return static_cast<char*>(p);
}

TEST_F(ResourceTest, VersionOfOurModules) {
  for (const char* name : {"TestRes.DLL", "testres.dll", "TESTRES"}) {
    SCOPED_TRACE(name);
    const auto block = version_of(name);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(query(block, "ProductName"), "WinVardo Test");
    EXPECT_EQ(query(block, "fileversion"), "1.2");
    EXPECT_EQ(query(block, "FileDescription"), "Test resources");
    EXPECT_EQ(query(block, "InternalName"), "(none)");
  }
  // By the name GetModuleFileName gives.
  char path[1024];
  // A full path is accepted because its directory is the program directory.
  ASSERT_GT(GetModuleFileName(module_, path, sizeof path), 0);
  EXPECT_EQ(query(version_of(path), "ProductName"), "WinVardo Test");

  void* p = nullptr;
  UINT len = 0;
  const auto block = version_of("TestRes.DLL");
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &p, &len));
  ASSERT_EQ(len, 4u);
  DWORD t;
  std::memcpy(&t, p, sizeof t);
  EXPECT_EQ(t, 0x04E40409u);
  // The key exists, but under another translation, so it must not be returned. The failed call
  // also has to clear the pointer and length left by the successful one above.
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\04070000\\ProductName", &p, &len));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(len, 0u);
  // A translation without a key after it names no value.
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040904E4", &p, &len));
  EXPECT_FALSE(VerQueryValue(block.data(), "\\", &p, &len));
  // Prefix, hex digits and key are all accepted in either case.
  EXPECT_TRUE(VerQueryValue(block.data(), "\\stringfileinfo\\040904e4\\PRODUCTNAME", &p, &len));
}

TEST_F(ResourceTest, VersionOfAModuleNotLoaded) {
  // With the last reference gone, the version has to be read by opening the file for a moment.
  FreeLibrary(module_);
  EXPECT_EQ(GetModuleHandle("TestRes.DLL"), nullptr);
  EXPECT_EQ(query(version_of("TestRes.DLL"), "ProductName"), "WinVardo Test");
  EXPECT_EQ(GetModuleHandle("TestRes.DLL"), nullptr) << "reading the version loads nothing";
  // Loads the module again so that TearDown has a reference to free.
  module_ = LoadLibrary("TestRes.DLL");
}

TEST_F(ResourceTest, OtherFilesHaveNoVersion) {
  station_.write("Other.so", "x");
  // Covers a module without a version, a shared object that is not a module, a missing file, paths
  // into other directories, and empty and null names. TestRes itself has a version, so its three
  // entries fail only because of the directory given.
  for (const char* name : {"TestModA.DLL", "TestPlain.DLL", "Missing.DLL", "..\\modules\\TestRes.DLL",
                           "C:\\WINDOWS\\SYSTEM\\TestRes.DLL", ".\\TestRes.DLL", "Other.DLL", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name ? name : "(null)");
    DWORD handle = 1;
    EXPECT_EQ(GetFileVersionInfoSize(name, &handle), 0u);
    char buf[64];
    EXPECT_FALSE(GetFileVersionInfo(name, 0, sizeof buf, buf));
  }
}

TEST_F(ResourceTest, ShortCopyNeverReadsPastIt) {
  const DWORD size = GetFileVersionInfoSize("TestRes.DLL", nullptr);
  // The smallest cut, 12, is the bare header, so a full block must be well above it for the cuts
  // to mean anything.
  ASSERT_GT(size, 30u);
  // Copy only part of the block into a buffer of exactly that size.
  for (DWORD cut : {DWORD{12}, DWORD{16}, DWORD{20}, size - 1}) {
    SCOPED_TRACE(cut);
    std::vector<char> block(cut);
    // A partial copy succeeds and records how many bytes are present. With 12 bytes only the
    // header is there, 16 adds the one translation, 20 adds the string block's translation but not
    // its count, and size - 1 loses just the last terminator.
    ASSERT_TRUE(GetFileVersionInfo("TestRes.DLL", 0, cut, block.data()));
    void* p = nullptr;
    UINT len = 0;
    // Even with one byte missing the value is refused, because a text without its terminator would
    // send the caller past the buffer.
    EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\FileDescription", &p, &len));
  }
  char tiny[8];
  // Less than the 12-byte header is refused outright, since the block could not even say how much
  // of it is present.
  EXPECT_FALSE(GetFileVersionInfo("TestRes.DLL", 0, sizeof tiny, tiny));
  void* p = nullptr;
  UINT len = 0;
  const char junk[16] = "not a block";
  // The first four bytes are not the block's mark, so its counts are never used.
  EXPECT_FALSE(VerQueryValue(junk, "\\VarFileInfo\\Translation", &p, &len));
}

TEST_F(ResourceTest, TheProgramsOwnResources) {
  // The program registers its description; here it borrows the test module's table.
  const plat::mod::ModuleInfo borrowed{plat::mod::kModuleMagic, nullptr, 0, nullptr, nullptr,
                                       plat::mod::info_of(module_)->resources};
  plat::mod::register_program(&borrowed);
  char buf[32];
  // A null module means the program, so the borrowed table answers here with the 5 characters of
  // "Vardo".
  EXPECT_EQ(LoadString(nullptr, IDS_CAPTION, buf, sizeof buf), 5);
  EXPECT_EQ(LoadString(plat::mod::program_instance(), IDS_CAPTION, buf, sizeof buf), 5);
  EXPECT_NE(find_accel(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDA_MAIN)), nullptr);
  char exe[1024];
  ASSERT_GT(GetModuleFileName(nullptr, exe, sizeof exe), 0);
  EXPECT_EQ(query(version_of(exe), "ProductName"), "WinVardo Test");
  // The running file has no extension on the host, yet its name with ".EXE" in any case must stand
  // for the program.
  EXPECT_EQ(query(version_of("PLAT_MODULE_TESTS.EXE"), "ProductName"), "WinVardo Test");
  // Withdraws the description before the local object and the module whose table it borrows go
  // away.
  plat::mod::register_program(nullptr);
  EXPECT_EQ(LoadString(nullptr, IDS_CAPTION, buf, sizeof buf), 0);
}

}  // namespace
