// The entry of every test executable: each run gets a runtime directory of its
// own, so that windows published by one test program (the debug window, a
// running station) are never found by another running beside it. Programs a
// test starts inherit the directory and find each other.
//
// Every test leaves the process as it found it, so that the tests of one
// program pass in any order and all in one run: what a test leaves of the
// process-wide state (the cursor, which the station reads as "busy") is put
// back before the next test starts.
#include <gtest/gtest.h>
#include <plat/window.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class ProcessStateKeeper : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { cursor_ = GetCursor(); }
  void OnTestEnd(const testing::TestInfo&) override {
    if (GetCursor() != cursor_) SetCursor(cursor_);
  }
  HCURSOR cursor_ = nullptr;
};

}  // namespace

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
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateKeeper);
  int rc = RUN_ALL_TESTS();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return rc;
}
