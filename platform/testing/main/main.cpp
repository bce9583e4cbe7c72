// The entry of every test executable: each run gets a runtime directory of its
// own, so that windows published by one test program (the debug window, a
// running station) are never found by another running beside it. Programs a
// test starts inherit the directory and find each other.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string dir;
  if (!getenv("VARDO_TEST_RUNTIME_DIR")) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vardo-run-XXXXXX").string();
    if (mkdtemp(tmpl.data())) {
      dir = tmpl;
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
      setenv("VARDO_TEST_RUNTIME_DIR", dir.c_str(), 1);
    }
  }
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return rc;
}
