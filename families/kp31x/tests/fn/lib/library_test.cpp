// KP31X.so as the station loads it: from the program directory, its entry
// points bound by ordinal, beside a user-interface library that links it and
// libraries with the same class names, over the simulated bus box and phone
// on COM1, on virtual time.
#include "library_env.h"

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <vtest/env.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

using Configure = void (*)(WORD, WORD, WORD, WORD);
using Word0 = WORD (*)();
using Word1 = WORD (*)(WORD);
using Text = void (*)(int, char*, int);
using CreateFn = void* (*)(HWND, HWND);
using GetVersion = WORD (*)(LPSTR, WORD);

class Library : public LibraryEnv {
 protected:
  std::string text(HINSTANCE probe, int which) {
    char out[256] = {};
    entry<Text>(probe, "probe_text")(which, out, sizeof out);
    return out;
  }
};

TEST_F(Library, EveryEntryByOrdinalIsTheEntryByName) {
  HINSTANCE fn = load("KP31X.DLL");
  const struct {
    WORD ordinal;
    const char* name;
  } table[] = {{3, "CREATEFNHANDLER"},      {4, "DESTROYFNHANDLER"},  {5, "SETUIWINDOW"},
               {6, "READFNDLLDESCRIPTION"}, {7, "READFNDLLVERSION"},  {9, "READFAULTLOGDATA"},
               {10, "VALIDATEFAULTLOGDATA"}, {11, "PHONECHANGED"},    {12, "GETPHONEVERSION"},
               {414, "DLLINTERFACEVERSION"}};
  for (const auto& row : table) {
    void* by_ordinal = GetProcAddress(fn, MAKEINTRESOURCE(row.ordinal));
    EXPECT_NE(by_ordinal, nullptr) << row.ordinal;
    EXPECT_EQ(by_ordinal, GetProcAddress(fn, row.name)) << row.name;
  }
  EXPECT_EQ(GetProcAddress(fn, MAKEINTRESOURCE(8)), nullptr);
  EXPECT_EQ(entry<Word0>(fn, "DllInterfaceVersion")(), 63);
  char buffer[128];
  using Read = void (*)(LPSTR, WORD);
  entry<Read>(fn, MAKEINTRESOURCE(6))(buffer, 127);
  EXPECT_STREQ(buffer, "RTA/B-5 AS Functionality Interface DLL\nVersion 01.75.50 (Mar  9 1998)");
  entry<Read>(fn, MAKEINTRESOURCE(7))(buffer, 127);
  EXPECT_STREQ(buffer, "01.75.50");
}

// Every class the library exports is one of its code base's: no global class
// of a control-class name, which another library's could meet.
TEST_F(Library, ItsClassesExportOnlyInItsCodeBase) {
  load("KP31X.DLL");
  void* fn = dlopen((programs_.path() + "/KP31X.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(fn, nullptr);
  const struct {
    const char* symbol;
    bool exported;
  } table[] = {
      {"_ZTV13C_COREPCIBASE", false},              // a global base's vtable
      {"_ZTI13C_COREPCIBASE", false},              // and its type
      {"_ZN11C_31XPCIPPMC1Ev", false},             // the PPM reader, global
      {"_ZN9kp31x_cb111C_31XPCIPPMC1Ev", true},    // the PPM reader of the code base
      {"_ZTIN9kp31x_cb113C_COREPCIBASEE", true},   // the code base's base class
      {"_ZTIN9kp31x_cb110C_PPMENTRYE", true},      // a PPM entry of the code base
      {"_ZTI10C_PPMENTRY", false},                 // and none global
  };
  for (const auto& row : table) EXPECT_EQ(dlsym(fn, row.symbol) != nullptr, row.exported) << row.symbol;
  dlclose(fn);
}

// The user-interface side fills the tables; the library's connection object
// opens on them; the user-interface side's objects see what it found.
TEST_F(Library, TheUserInterfaceSideSeesTheConnectionTheLibraryOpened) {
  ASSERT_TRUE(plat::pc::connect_line(1, "sim:busbox,model=kp31x,type=RTB-5"));
  HINSTANCE fn = load("KP31X.DLL");
  HINSTANCE ui = load("Kp31xUiProbe.DLL");
  entry<Configure>(ui, "probe_configure")(0, 6, 1, 0);
  EXPECT_EQ(entry<Word0>(ui, "probe_isok")(), 0);
  ASSERT_NE(entry<CreateFn>(fn, MAKEINTRESOURCE(3))(nullptr, nullptr), nullptr);
  EXPECT_EQ(entry<Word0>(ui, "probe_isok")(), 1);
  EXPECT_EQ(entry<Word0>(ui, "probe_object_isok")(), 1);
  EXPECT_EQ(entry<Word0>(ui, "probe_flash_only")(), 0);
  EXPECT_EQ(entry<Word0>(ui, "probe_bus")(), 6);
  EXPECT_EQ(entry<Word0>(ui, "probe_cellular_type")(), 8);
  EXPECT_EQ(entry<Word0>(ui, "probe_band")(), 2000);
  EXPECT_EQ(text(ui, 0), "");  // identified by the version entry, next

  char version[256] = {};
  EXPECT_EQ(entry<GetVersion>(fn, MAKEINTRESOURCE(12))(version, 255), 0);
  EXPECT_EQ(std::string(version), text(ui, 0));
  EXPECT_NE(text(ui, 0).find("RTB-5"), std::string::npos) << text(ui, 0);
  EXPECT_EQ(text(ui, 2), "RTB-5");
  EXPECT_EQ(text(ui, 3), "357001/23/456789/0");
  EXPECT_EQ(entry<Word0>(fn, MAKEINTRESOURCE(4))(), 1);
  EXPECT_EQ(entry<Word0>(ui, "probe_isok")(), 0);
}

TEST_F(Library, ABusBoxWithoutAPhoneLeavesOnlyFlashing) {
  ASSERT_TRUE(plat::pc::connect_line(1, "sim:busbox,present=0,model=kp31x"));
  HINSTANCE fn = load("KP31X.DLL");
  HINSTANCE ui = load("Kp31xUiProbe.DLL");
  entry<Configure>(ui, "probe_configure")(0, 6, 1, 0);
  ASSERT_NE(entry<CreateFn>(fn, MAKEINTRESOURCE(3))(nullptr, nullptr), nullptr);
  EXPECT_EQ(entry<Word0>(ui, "probe_isok")(), 1);
  EXPECT_EQ(entry<Word0>(ui, "probe_flash_only")(), 1);
  EXPECT_EQ(entry<Word0>(ui, "probe_local_mode")(), 0);  // no phone data: answers false
}

TEST_F(Library, NoBusAnswersAndTheHandlerFails) {
  HINSTANCE fn = load("KP31X.DLL");
  HINSTANCE ui = load("Kp31xUiProbe.DLL");
  entry<Configure>(ui, "probe_configure")(0, 6, 1, 0);
  EXPECT_EQ(entry<CreateFn>(fn, MAKEINTRESOURCE(3))(nullptr, nullptr), nullptr);
  EXPECT_EQ(entry<Word0>(ui, "probe_isok")(), 0);
}

// Another library with the same class names, loaded first, even made global:
// the user-interface side binds to KP31X's classes and KP31X's to its own,
// and the other library keeps its own state and answers.
TEST_F(Library, SameClassNamesOfAnotherLibraryNeverBind) {
  for (const char* other : {"Kp31xOtherBase.DLL", "Kp31xSameBase.DLL"}) {
    SCOPED_TRACE(other);
    plat::pc::reset();
    plat::pc::set_com_port(1, 0x3F8, 4);
    ASSERT_TRUE(plat::pc::connect_line(1, "sim:busbox,model=kp31x"));
    HINSTANCE o = load(other);
    if (std::string(other) == "Kp31xOtherBase.DLL") {
      // In the global scope, where every later library looks first.
      ASSERT_NE(dlopen((programs_.path() + "/Kp31xOtherBase.so").c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL),
                nullptr);
    }
    HINSTANCE fn = load("KP31X.DLL");
    HINSTANCE ui = load("Kp31xUiProbe.DLL");
    entry<Configure>(ui, "probe_configure")(0, 6, 1, 0);
    ASSERT_NE(entry<CreateFn>(fn, MAKEINTRESOURCE(3))(nullptr, nullptr), nullptr);
    EXPECT_EQ(entry<Word0>(ui, "probe_isok")(), 1);
    EXPECT_EQ(entry<Word1>(ui, "probe_status_index")(0x4000), 11001);
    EXPECT_EQ(entry<Word1>(ui, "probe_status_index")(1000), 11020);
    EXPECT_EQ(entry<Word0>(o, "other_isok")(), 7);
    EXPECT_EQ(entry<Word1>(o, "other_status_index")(5), 12005);
    EXPECT_EQ(entry<Word1>(o, "other_connection_of")(0), 9);
    entry<Word0>(fn, MAKEINTRESOURCE(4))();
    for (HINSTANCE h : loaded_) FreeLibrary(h);
    loaded_.clear();
  }
}

}  // namespace
