// A program directory holding the modules of the build that a case needs, a
// station directory of its own, COM1 for a simulated line, virtual time.
#pragma once

#include <gtest/gtest.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <vtest/env.h>

#include <filesystem>
#include <string>
#include <vector>

class LibraryEnv : public ::testing::Test {
 protected:
  LibraryEnv() : time_(100) {
    plat::path::set_program_dir(programs_.path());
    // The modules are linked into the temporary program directory, so a case can remove one
    // without touching the build.
    for (const char* m : {"KP31X.so", "KTX.so", "TV_MMT.so", "HLB_MMT.so", "libvardosim.so", "qlx.so"})
      link(std::string(VARDO_BIN_DIR) + "/" + m, m);
    for (const char* m : {"Kp31xUiProbe.so", "Kp31xOtherBase.so", "Kp31xSameBase.so"})
      link(std::string(VARDO_TEST_MODULE_DIR) + "/" + m, m);
    plat::pc::reset();
    plat::pc::set_com_port(1, 0x3F8, 4);
  }
  ~LibraryEnv() override {
    // The modules go first, while the simulated machine and the program directory they came from
    // still exist.
    for (HINSTANCE h : loaded_) FreeLibrary(h);
    plat::pc::reset();
    plat::path::set_program_dir("");
  }
  void link(const std::string& from, const std::string& name) {
    // A module that was not built is skipped here and shows up only when a case tries to load it.
    if (std::filesystem::exists(from)) std::filesystem::create_symlink(from, programs_.path() + "/" + name);
  }
  void unlink(const std::string& name) { std::filesystem::remove(programs_.path() + "/" + name); }
  HINSTANCE load(const char* name) {
    HINSTANCE h = LoadLibrary(name);
    EXPECT_FALSE(IsLoadError(h)) << name << " " << reinterpret_cast<std::uintptr_t>(h);
    // Newest first, so the destructor frees a module before the ones loaded earlier that it may
    // link.
    if (!IsLoadError(h)) loaded_.insert(loaded_.begin(), h);
    return h;
  }
  template <class F>
  F entry(HINSTANCE h, LPCSTR name) {
    void* p = GetProcAddress(h, name);
    // An ordinal is a small number in a pointer's place; printing it as text would read from that
    // address.
    EXPECT_NE(p, nullptr) << (IS_INTRESOURCE(name) ? "ordinal" : name);
    return reinterpret_cast<F>(p);
  }

  vtest::VirtualTime time_;
  vtest::TempDir programs_;
  vtest::Station station_;
  std::vector<HINSTANCE> loaded_;
};
