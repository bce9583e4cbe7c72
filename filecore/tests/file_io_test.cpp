// Whole-file writes of the files a technician saves: a write that cannot
// finish (a full disk) must not cost the file that was there before.
#include "files/file_io.h"
#include <vtest/file_size_limit.h>

#include <gtest/gtest.h>
#include <vtest/env.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Lists a directory so that the tests can tell a finished or failed write from one that leaves
// extra files. Each row gets its own temporary directory, calls write_whole there and then checks
// the result, the file's bytes and the directory's names. The order of the names is unspecified,
// which does not matter while at most one is expected.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(WholeFile, AWriteThatCannotFinishKeepsWhatWasThere) {
  struct Row {
    const char* what;
    const char* before;  // the file's bytes before the write, or nullptr for none
    bool owner_only;
  };
  const Row rows[] = {
      {"an earlier file", "the messages saved last week", false},
      {"an earlier owner-only file", "12345", true},
      {"no file yet", nullptr, false},
  };
  const std::vector<BYTE> big(4096, 0x5A);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    vtest::TempDir dir;
    const std::string path = dir.path() + "/saved.bkm";
    if (r.before) dir.write("saved.bkm", r.before);
    bool written = true;
    {
      // 4096 bytes cannot fit under a limit of 64, so the write fails after the file could be
      // opened. The limit is confined to this block, and the result is carried out of it for the
      // checks.
      FileSizeLimit limit(64);
      written = rq::files::write_whole(path, big, r.owner_only);
    }
    EXPECT_FALSE(written);
    if (r.before) {
      EXPECT_EQ(dir.read("saved.bkm"), r.before);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"saved.bkm"}) << "a temporary left behind";
    } else {
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{}) << "a part-written file left behind";
    }
  }
}

TEST(WholeFile, AFinishedWriteReplacesTheFileAndKeepsItsRights) {
  struct Row {
    const char* what;
    bool existed;
    mode_t before;  // the earlier file's rights
    bool owner_only;
    mode_t after;
  };
  const Row rows[] = {
      {"an earlier file keeps its rights", true, 0644, false, 0644},
      {"an earlier file becomes owner-only", true, 0644, true, 0600},
      {"a new owner-only file", false, 0, true, 0600},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    vtest::TempDir dir;
    const std::string path = dir.path() + "/saved.usr";
    if (r.existed) {
      // The old text is longer than the new bytes, so a write over it without truncation would
      // leave its tail behind.
      dir.write("saved.usr", "old and longer than the new bytes");
      // Sets the starting rights explicitly, since those of a newly created file depend on the
      // process's umask.
      ASSERT_EQ(::chmod(path.c_str(), r.before), 0);
    }
    ASSERT_TRUE(rq::files::write_whole(path, {'n', 'e', 'w'}, r.owner_only));
    EXPECT_EQ(dir.read("saved.usr"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also carries the file type, which the mask takes off before the rights are compared.
    EXPECT_EQ(st.st_mode & 0777, r.after);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"saved.usr"});
  }
}

}  // namespace
