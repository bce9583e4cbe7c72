// Loading, binding and freeing modules of the program directory.
#include <gtest/gtest.h>
#include <plat/module.h>
#include <plat/path.h>
#include <vtest/env.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Loads small test modules by name and checks the handles, error codes, entry points and order of
// start-up and exit. The fixture points the program directory at the built modules and names a log
// file in a temporary directory. Modules append a line to it as they start and exit, and the tests
// compare its whole text, so a missing, repeated or misplaced event fails. Tests give back the
// references they take, directly or through unload_all.
std::uintptr_t code(HINSTANCE h) { return reinterpret_cast<std::uintptr_t>(h); }

using IntFn = int (*)();

class ModuleTest : public ::testing::Test {
 protected:
  // The log variable must be set before a test loads anything, since a module's start-up already
  // writes to the file.
  void SetUp() override {
    ::setenv("VARDO_TEST_MODULE_LOG", (log_dir_.path() + "/log").c_str(), 1);
    plat::path::set_program_dir(VARDO_TEST_MODULE_DIR);
  }
  // A module left loaded would carry its counter into the next test and would not log a new
  // start-up there, so a leak is reported in the test that caused it.
  void TearDown() override {
    EXPECT_EQ(GetModuleHandle("TestModA"), nullptr) << "a test left TestModA loaded";
    EXPECT_EQ(GetModuleHandle("TestModB"), nullptr) << "a test left TestModB loaded";
    plat::path::set_program_dir("");
    ::unsetenv("VARDO_TEST_MODULE_LOG");
  }
  // The start-up and exit events noted so far, one a line.
  std::string log() const {
    // No file exists until the first event, which counts as an empty log.
    return std::filesystem::exists(log_dir_.path() + "/log") ? log_dir_.read("log") : "";
  }
  // Gives -1 for an entry that cannot be bound; the module functions called here return positive
  // numbers, so the two cannot be confused.
  static int call(HINSTANCE h, LPCSTR entry) {
    auto fn = reinterpret_cast<IntFn>(GetProcAddress(h, entry));
    return fn ? fn() : -1;
  }

  vtest::Station station_;
  vtest::TempDir log_dir_;
};

TEST_F(ModuleTest, NamesMapToOneModuleWithoutRegardToCase) {
  HINSTANCE h = LoadLibrary("TestModA.DLL");
  ASSERT_FALSE(IsLoadError(h)) << code(h);
  for (const char* name : {"testmoda.dll", "TESTMODA.DLL", "TestModA", "TestModA.so", "testMODA.Dll"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetModuleHandle(name), h);
    HINSTANCE again = LoadLibrary(name);
    EXPECT_EQ(again, h);
    // Gives back the reference this round took, so that the single FreeLibrary after the loop is
    // the last one and runs the exit.
    FreeLibrary(again);
  }
  // Six loads under different spellings ran one start-up.
  EXPECT_EQ(log(), "A:init\n");
  FreeLibrary(h);
  EXPECT_EQ(log(), "A:init\nA:exit\n");
  // The existence check finds the same file without loading it.
  EXPECT_EQ(plat::mod::find_module_file("testmoda.DLL"), std::string(VARDO_TEST_MODULE_DIR) + "/TestModA.so");
  // The existence check refuses a directory part just as loading does, although such a file may
  // exist.
  EXPECT_EQ(plat::mod::find_module_file("..\\TestModA.DLL"), "");
  EXPECT_EQ(plat::mod::find_module_file("Missing.DLL"), "");
  EXPECT_EQ(log(), "A:init\nA:exit\n");
}

// A name to load and the small number LoadLibrary must return in place of a handle.
struct Refused {
  const char* name;
  std::uintptr_t error;
};

// Builds on ModuleTest so that each refused name also passes through its check for modules left
// loaded.
class RefusedNameTest : public ModuleTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedNameTest, GivesTheErrorCode) {
  HINSTANCE h = LoadLibrary(GetParam().name);
  EXPECT_EQ(code(h), GetParam().error);
  EXPECT_TRUE(IsLoadError(h));
}

// 2 is for an empty, null or missing name, 3 for a name with a directory, a drive or "..", 11 for
// a file that is not one of our modules, and 20 for a start-up that returned FALSE.
// "TestModA..DLL" gets 3 because ".." is refused anywhere in the name, even where it leads to no
// other directory.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNameTest,
    ::testing::Values(Refused{"Missing.DLL", 2}, Refused{"", 2}, Refused{nullptr, 2},
                      Refused{"..\\modules\\TestModA.DLL", 3}, Refused{"modules/TestModA.dll", 3},
                      Refused{".\\TestModA.DLL", 3}, Refused{"/TestModA.so", 3},
                      Refused{"C:TestModA.DLL", 3}, Refused{"..", 3}, Refused{"TestModA..DLL", 3},
                      Refused{"TestPlain.DLL", 11}, Refused{"TestWrongMagic.dll", 11},
                      Refused{"TestRefuse.DLL", 20}));

TEST_F(ModuleTest, RefusingStartUpUnloadsWithoutExit) {
  EXPECT_EQ(code(LoadLibrary("TestRefuse.DLL")), 20u);
  EXPECT_EQ(GetModuleHandle("TestRefuse.DLL"), nullptr);
  // The second attempt runs the start-up again, which shows that the refused module was not kept;
  // R:exit must not appear for either attempt.
  EXPECT_EQ(code(LoadLibrary("TestRefuse.DLL")), 20u);
  EXPECT_EQ(log(), "R:init\nR:init\n");
}

TEST_F(ModuleTest, LooksOnlyInTheProgramDirectory) {
  vtest::TempDir empty_program_dir;
  // The working directory holds a module of the name; it must not be found.
  std::filesystem::copy_file(std::string(VARDO_TEST_MODULE_DIR) + "/TestModA.so",
                             station_.dir().path() + "/TestModA.so");
  // A file that exists but cannot be opened as a shared object gives 11, not 2.
  empty_program_dir.write("Junk.so", "not a shared object");
  // A directory with a fitting name does not count as a module file, so it gives 2 like a missing
  // one.
  std::filesystem::create_directory(empty_program_dir.path() + "/Folder.so");
  plat::path::set_program_dir(empty_program_dir.path());
  EXPECT_EQ(code(LoadLibrary("TestModA.DLL")), 2u);
  EXPECT_EQ(code(LoadLibrary("JUNK.DLL")), 11u);
  EXPECT_EQ(code(LoadLibrary("Folder.dll")), 2u);
}

TEST_F(ModuleTest, BindsByNameAndOrdinal) {
  HINSTANCE h = LoadLibrary("TestModA.DLL");
  ASSERT_FALSE(IsLoadError(h));
  // Callers ask in any case for names exported in capitals (and the reverse).
  EXPECT_EQ(GetProcAddress(h, "getcount"), GetProcAddress(h, MAKEINTRESOURCE(1)));
  EXPECT_NE(GetProcAddress(h, "GetCount"), nullptr);
  // The module exports this as "AddTwo", so the match must ignore case on both sides.
  auto add = reinterpret_cast<int (*)(int)>(GetProcAddress(h, "ADDTWO"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(40), 42);
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(2)), reinterpret_cast<void*>(add));
  EXPECT_EQ(call(h, "nameonly"), 11);
  // This entry has an ordinal but a null name, which the searches by name have to pass over.
  EXPECT_EQ(call(h, MAKEINTRESOURCE(9)), 7);
  // Missing entries.
  EXPECT_EQ(GetProcAddress(h, "NOPE"), nullptr);
  // The start of an exported name is not a match.
  EXPECT_EQ(GetProcAddress(h, "GETCOUN"), nullptr);
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(3)), nullptr);
  // NAMEONLY is listed with ordinal 0, meaning it has none, so asking for 0 must not find it.
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(0)), nullptr);
  EXPECT_EQ(GetProcAddress(h, nullptr), nullptr);
  // Unknown handles.
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HINSTANCE>(2), "GETCOUNT"), nullptr);
  FreeLibrary(h);
  // The stale handle has to be recognised as unknown, because the object behind it may be gone.
  EXPECT_EQ(GetProcAddress(h, "GETCOUNT"), nullptr) << "a freed handle binds nothing";
}

TEST_F(ModuleTest, CountsReferencesAndRunsStartUpAndExitOnce) {
  HINSTANCE first = LoadLibrary("TestModA.DLL");
  HINSTANCE second = LoadLibrary("testmoda.dll");
  ASSERT_FALSE(IsLoadError(first));
  EXPECT_EQ(first, second);
  EXPECT_EQ(call(first, "GETCOUNT"), 1);
  FreeLibrary(first);
  EXPECT_EQ(GetModuleHandle("TestModA.DLL"), first);
  // The counter goes on from 1 to 2; a module loaded afresh would begin at 1 again.
  EXPECT_EQ(call(first, "GETCOUNT"), 2) << "still the same instance";
  EXPECT_EQ(log(), "A:init\n");
  FreeLibrary(second);
  EXPECT_EQ(log(), "A:init\nA:exit\n");
  FreeLibrary(second);  // once too often: nothing happens
  EXPECT_EQ(log(), "A:init\nA:exit\n");
  // Loaded again, it starts again.
  HINSTANCE third = LoadLibrary("TestModA.DLL");
  ASSERT_FALSE(IsLoadError(third));
  FreeLibrary(third);
  EXPECT_EQ(log(), "A:init\nA:exit\nA:init\nA:exit\n");
}

TEST_F(ModuleTest, LinkedModuleBindsTheInstanceLoadedByName) {
  HINSTANCE a = LoadLibrary("TestModA.DLL");
  ASSERT_FALSE(IsLoadError(a));
  EXPECT_EQ(call(a, "GETCOUNT"), 1);
  HINSTANCE b = LoadLibrary("TestModB.DLL");
  ASSERT_FALSE(IsLoadError(b)) << code(b);
  // TestModB calls the counter through its link. The calls give 1, 2, 3 and 4 in turn from either
  // side, which is possible only if both reach the same instance.
  EXPECT_EQ(call(b, "COUNTVIAA"), 2);
  EXPECT_EQ(call(a, "GETCOUNT"), 3);
  EXPECT_EQ(log(), "A:init\nB:init\n");
  // A stays while B links it; its exit runs after B's.
  FreeLibrary(a);
  EXPECT_EQ(GetModuleHandle("TestModA.DLL"), a);
  EXPECT_EQ(call(b, "COUNTVIAA"), 4);
  // B held the last reference to A, so freeing B ends both, B first because its exit may still
  // call into A.
  FreeLibrary(b);
  EXPECT_EQ(log(), "A:init\nB:init\nB:exit\nA:exit\n");
}

TEST_F(ModuleTest, ModuleLoadedThroughALinkStartsFirstAndIsShared) {
  HINSTANCE b = LoadLibrary("TestModB.DLL");
  ASSERT_FALSE(IsLoadError(b)) << code(b);
  EXPECT_EQ(log(), "A:init\nB:init\n");
  HINSTANCE a = GetModuleHandle("TestModA.DLL");
  ASSERT_NE(a, nullptr);
  // Takes a reference of the test's own; without it, freeing B would unload A too.
  EXPECT_EQ(LoadLibrary("TESTMODA.DLL"), a);
  EXPECT_EQ(call(b, "COUNTVIAA"), 1);
  EXPECT_EQ(call(a, "GETCOUNT"), 2);
  FreeLibrary(b);
  EXPECT_EQ(log(), "A:init\nB:init\nB:exit\n");
  EXPECT_EQ(call(a, "GETCOUNT"), 3);
  FreeLibrary(a);
  EXPECT_EQ(log(), "A:init\nB:init\nB:exit\nA:exit\n");
}

TEST_F(ModuleTest, FileNamesInTheSystemsForm) {
  HINSTANCE a = LoadLibrary("testmoda.dll");
  ASSERT_FALSE(IsLoadError(a));
  std::string expected = std::string(VARDO_TEST_MODULE_DIR) + "/TestModA.so";
  for (char& c : expected)
    if (c == '/') c = '\\';
  char buf[1024];
  // The returned length leaves out the terminator.
  EXPECT_EQ(GetModuleFileName(a, buf, sizeof buf), static_cast<int>(expected.size()));
  EXPECT_EQ(std::string(buf), expected);
  char small[5];
  // A buffer of 5 holds 4 characters and the terminator, and the result is the length copied, not
  // the length needed.
  EXPECT_EQ(GetModuleFileName(a, small, sizeof small), 4);
  EXPECT_EQ(std::string(small), expected.substr(0, 4));
  FreeLibrary(a);
  EXPECT_EQ(GetModuleFileName(a, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
}

TEST_F(ModuleTest, TheProgramIsAModuleToo) {
  EXPECT_EQ(GetModuleHandle(nullptr), plat::mod::program_instance());
  EXPECT_FALSE(IsLoadError(plat::mod::program_instance()));
  char buf[1024];
  ASSERT_GT(GetModuleFileName(nullptr, buf, sizeof buf), 0);
  // Only the file name is checked, since the directory depends on where the tests were built.
  EXPECT_NE(std::string(buf).find("\\plat_module_tests"), std::string::npos) << buf;
  FreeLibrary(plat::mod::program_instance());  // never unloads the program
  EXPECT_GT(GetModuleFileName(plat::mod::program_instance(), buf, sizeof buf), 0);
}

TEST_F(ModuleTest, UnloadAllRunsEachExitOnceNewestFirst) {
  ASSERT_FALSE(IsLoadError(LoadLibrary("TestModA.DLL")));
  // A now has two references from here and gains a third from B's link, yet unload_all must run
  // its exit just once.
  ASSERT_FALSE(IsLoadError(LoadLibrary("TestModA.DLL")));
  ASSERT_FALSE(IsLoadError(LoadLibrary("TestModB.DLL")));
  plat::mod::unload_all();
  EXPECT_EQ(log(), "A:init\nB:init\nB:exit\nA:exit\n");
}

}  // namespace
