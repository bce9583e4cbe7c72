// Windows of other processes: FindWindow reads the runtime directory again
// only when something in it changed.
#include "../src/internal.h"

#include <plat/window.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A runtime directory of the test's own, so that other programs' windows do not count.
class RemoteFind : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    saved_ = old ? old : "";
    char tmpl[] = "/tmp/vardo-remote-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    ::setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    dir_ = plat::win::runtime_dir();
    ASSERT_EQ(dir_, base_ + "/vardo");
  }
  void TearDown() override {
    if (saved_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    std::remove(entry().c_str());
    ::rmdir(dir_.c_str());
    ::rmdir(base_.c_str());
  }
 public:
  // The entry another (living) process writes for its window: beside, then renamed.
  std::string entry() const { return dir_ + "/" + std::to_string(::getppid()) + "-77.win"; }
  void publish(const std::string& cls) const {
    const std::string tmp = entry() + ".tmp";
    std::ofstream(tmp) << cls << "\nTitle\n";
    std::rename(tmp.c_str(), entry().c_str());
  }
  unsigned scans() const { return plat::win::detail::remote_directory_scans(); }

  std::string saved_, base_, dir_;
};

TEST_F(RemoteFind, TheDirectoryIsReadAgainOnlyWhenItChanged) {
  const unsigned start = scans();
  struct Step {
    const char* what;
    void (*change)(const RemoteFind&);
    const char* cls;
    bool found;
    unsigned scans;  // directory reads so far
  };
  const Step steps[] = {
      {"no window anywhere", nullptr, "Remote Test Window", false, 1},
      {"asked again", nullptr, "Remote Test Window", false, 1},
      {"the same class in other letters", nullptr, "REMOTE test window", false, 1},
      {"another class", nullptr, "Other Class", false, 2},
      {"a window published", [](const RemoteFind& t) { t.publish("Remote Test Window"); }, "Remote Test Window",
       true, 3},
      {"found again", nullptr, "Remote Test Window", true, 3},
      {"the window gone", [](const RemoteFind& t) { std::remove(t.entry().c_str()); }, "Remote Test Window", false,
       4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.change) s.change(*this);
    HWND h = FindWindow(s.cls, nullptr);
    EXPECT_EQ(h != nullptr, s.found);
    if (h) EXPECT_TRUE(plat::win::is_remote(h));
    EXPECT_EQ(scans() - start, s.scans);
  }
}

}  // namespace
