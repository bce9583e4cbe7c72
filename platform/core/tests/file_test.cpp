// Whole-file writes and profile documents: what a save leaves behind when it
// finishes, and when it cannot.
#include <plat/file.h>
#include <plat/profile.h>
#include <vtest/env.h>
#include <vtest/file_size_limit.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Directory order is unspecified, so the names are sorted. Comparing the full list lets a test
// notice a leftover file whose name it does not know.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// stat follows symbolic links, so this is the inode of the file finally reached. A failed stat is
// reported but does not stop the test, and 0 is returned.
ino_t inode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_ino;
}

TEST(WholeFileWrite, ReplacesTheFileBesideItWithoutTouchingTheOld) {
  // The old bytes are never written into: a hard link to the old file still
  // holds them after the write, and the name points to a new file. (This holds
  // for root too, where an unwritable directory would not stop anything.)
  vtest::TempDir dir;
  const std::string path = dir.write("saved.usr", "old and longer than the new bytes");
  const std::string kept = dir.path() + "/kept";
  // Both names now share one inode, so bytes written in place would show through "kept" as well.
  ASSERT_EQ(::link(path.c_str(), kept.c_str()), 0);
  const ino_t before = inode_of(path);

  ASSERT_TRUE(plat::file::write_whole(path, "new"));

  EXPECT_EQ(dir.read("saved.usr"), "new");
  EXPECT_EQ(dir.read("kept"), "old and longer than the new bytes");
  // "kept" still holds the old inode, so the file system cannot reuse its number for the new file
  // and make this comparison fail by chance.
  EXPECT_NE(inode_of(path), before);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"kept", "saved.usr"}));
}

TEST(WholeFileWrite, AWriteThatCannotFinishLeavesTheFileAsItWas) {
  struct Row {
    const char* what;
    const char* before;  // nullptr: no file before
    std::size_t limit;   // bytes a file of this process may hold
  };
  const Row rows[] = {
      {"an earlier file, nothing fits", "the settings saved last week", 0},
      {"an earlier file, all but the last byte fits", "the settings saved last week", 4095},
      {"no file before", nullptr, 100},
  };
  // The payload is 4096 bytes, so a limit of 4095 lets all but the last one through; success must
  // depend on the final byte too.
  const std::string big(4096, 'Z');
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    vtest::TempDir dir;
    const std::string path = dir.path() + "/saved.suc";
    if (r.before) dir.write("saved.suc", r.before);
    // Starts as true, so the later check can pass only through what write_whole returned.
    bool written = true;
    {
      // The limit object lives in its own block and is gone before the checks below look at the
      // directory.
      FileSizeLimit limit(r.limit);
      written = plat::file::write_whole(path, big);
    }
    EXPECT_FALSE(written);
    if (r.before) {
      EXPECT_EQ(dir.read("saved.suc"), r.before);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"saved.suc"}) << "a temporary left behind";
    } else {
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{}) << "a part-written file left behind";
    }
  }
}

// Covers what becomes of the permission bits when a file is replaced or created, with and without
// owner_only.
TEST(WholeFileWrite, RightsOfTheNewFile) {
  struct Row {
    const char* what;
    bool existed;
    mode_t before;
    bool owner_only;
    mode_t after;
  };
  const Row rows[] = {
      {"an earlier file keeps its rights", true, 0640, false, 0640},
      {"an earlier file becomes owner-only", true, 0644, true, 0600},
      {"a new owner-only file", false, 0, true, 0600},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    vtest::TempDir dir;
    const std::string path = dir.path() + "/saved.usr";
    if (r.existed) {
      dir.write("saved.usr", "old");
      // chmod sets the bits exactly, whereas those of a newly created file depend on the umask.
      ASSERT_EQ(::chmod(path.c_str(), r.before), 0);
    }
    ASSERT_TRUE(plat::file::write_whole(path, "new", r.owner_only));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also holds the file type; the mask leaves the nine permission bits.
    EXPECT_EQ(st.st_mode & 0777, r.after);
  }
}

// Renaming a new file over the link's own name would turn the link into a plain file and leave the
// real one old, so both ends are checked.
TEST(WholeFileWrite, ALinkStaysALink) {
  vtest::TempDir dir;
  const std::string real = dir.write("real.pps", "old");
  const std::string link = dir.path() + "/link.pps";
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(plat::file::write_whole(link, "new"));
  EXPECT_EQ(dir.read("real.pps"), "new");
  // is_symlink examines the name itself and does not follow it.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST(WholeFileRollback, PutsBackWhatASaveOfSeveralFilesReplaced) {
  struct Row {
    const char* what;
    bool keep;
  };
  const Row rows[] = {{"a save that did not finish", false}, {"a save that finished", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    vtest::TempDir dir;
    const std::string suc = dir.write("cust.suc", "[UserSettings]\r\nSecurityId=12345\r\n");
    // The explicit length of 10 keeps the bytes after the embedded zero; without it the string
    // would end at "BM". The same form is needed for the comparison below.
    const std::string bmp = dir.write("cust.BMP", std::string("BM\0earlier", 10));
    const std::string bin = dir.path() + "/cust.BIN";  // none before
    {
      // Made before the first write, while the earlier contents are still on disk. It acts when
      // the block ends, unless keep() was called.
      plat::file::Rollback rollback({suc, bmp, bin});
      ASSERT_TRUE(plat::file::write_whole(bmp, "BM new picture"));
      ASSERT_TRUE(plat::file::write_whole(bin, "new lists"));
      ASSERT_TRUE(plat::file::write_whole(suc, "[UserSettings]\r\nSecurityId=99999\r\n"));
      if (r.keep) rollback.keep();
    }
    if (r.keep) {
      EXPECT_EQ(dir.read("cust.suc"), "[UserSettings]\r\nSecurityId=99999\r\n");
      EXPECT_EQ(dir.read("cust.BMP"), "BM new picture");
      EXPECT_EQ(dir.read("cust.BIN"), "new lists");
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"cust.BIN", "cust.BMP", "cust.suc"}));
    } else {
      EXPECT_EQ(dir.read("cust.suc"), "[UserSettings]\r\nSecurityId=12345\r\n");
      EXPECT_EQ(dir.read("cust.BMP"), std::string("BM\0earlier", 10));
      // cust.BIN did not exist before, so undoing its write means removing it, not leaving an
      // empty file.
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"cust.BMP", "cust.suc"}));
    }
  }
}

// The limit is inclusive: 542 bytes pass a limit of 542, and 543 give no value at all instead of a
// shortened one.
TEST(WholeFileRead, ReadsNoMoreThanItsLimit) {
  struct Row {
    std::size_t size, limit;
    bool read;
  };
  // The first row separates an empty file, which yields an empty value, from a failed read, which
  // yields none.
  const Row rows[] = {{0, 0, true}, {542, 542, true}, {543, 542, false}, {9000, 8192, false}, {9000, 9000, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.size) + " bytes, limit " + std::to_string(r.limit));
    vtest::TempDir dir;
    const std::string bytes(r.size, '\x5A');
    const std::string path = dir.write("picture.bmp", bytes);
    auto got = plat::file::read_whole(path, r.limit);
    // Must be an ASSERT, since the code below dereferences got when a value is expected.
    ASSERT_EQ(got.has_value(), r.read);
    if (r.read) {
      EXPECT_EQ(*got, bytes);
    }
  }
  EXPECT_FALSE(plat::file::read_whole("/nonexistent/picture.bmp", 100).has_value());
}

TEST(ProfileDocument, ComposedLikeKeyByKeyWritesAndCommittedOnce) {
  // A document started fresh over an older, longer file of another form
  // replaces it: nothing of the old file survives.
  vtest::Station st;
  const char* const kOld = "SCM PHONE\r\n[SCM]\r\nEntry1=old,1\r\nEntry99=other phone,99\r\n";
  st.write("backup.scm", kOld);
  // This file is built from empty by separate profile calls and serves as the model for the bytes
  // the document must produce.
  st.write("expected.scm", "");
  for (const char* key : {"Entry1", "Entry2"})
    ASSERT_TRUE(WritePrivateProfileString("SCM", key, "new,2", "./expected.scm"));
  ASSERT_TRUE(WritePrivateProfileString("OTHER", "Menu0", "7", "./expected.scm"));

  plat::ProfileDocument doc("./backup.scm", /*fresh=*/true);
  EXPECT_TRUE(doc.set("SCM", "Entry1", "new,2"));
  EXPECT_TRUE(doc.set("SCM", "Entry2", "new,2"));
  // Passes a number where the model was given the text "7"; both must come out the same.
  EXPECT_TRUE(doc.set("OTHER", "Menu0", 7L));
  EXPECT_EQ(st.read("backup.scm"), kOld) << "nothing is written before the commit";
  ASSERT_TRUE(doc.commit());
  EXPECT_EQ(st.read("backup.scm"), st.read("expected.scm"));
}

TEST(ProfileDocument, KeepsWhatItDoesNotChange) {
  vtest::Station st;
  st.write("vardo.ini", "; comment\r\n[A]\r\nx=1\r\ny = \"two\"\r\n[B]\r\nz=3\r\n");
  plat::ProfileDocument doc("./vardo.ini");
  ASSERT_TRUE(doc.ok());
  // Section and key are found whatever their case, and the quotes around the value are dropped on
  // reading.
  EXPECT_EQ(doc.get("a", "Y"), "two");
  EXPECT_EQ(doc.get("A", "missing"), std::nullopt);
  EXPECT_EQ(doc.sections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(doc.keys("A"), (std::vector<std::string>{"x", "y"}));
  doc.set("A", "x", "10");
  // A null key with a null value removes the whole section, header included.
  doc.set("B", nullptr, nullptr);
  ASSERT_TRUE(doc.commit());
  // The comment, the spaces around '=' and the quotes of y survive, so untouched lines are written
  // back as they were, not composed anew.
  EXPECT_EQ(st.read("vardo.ini"), "; comment\r\n[A]\r\nx=10\r\ny = \"two\"\r\n");
}

// One refused entry must fail the whole commit. In the first row the text is acceptable and the
// size limit stops it; in the others the limit of 1 << 20 is far out of reach, so the refusal
// comes from the text.
TEST(ProfileDocument, ACommitThatCannotFinishOrARefusedKeyLeavesTheFile) {
  struct Row {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    std::size_t limit;
  };
  const std::string long_value(300, 'v');
  const Row rows[] = {
      {"a write cut short", "USER", "SecurityCode", long_value.c_str(), 60},
      {"a value with a line break", "USER", "WakeUp", "two\r\nlines", 1 << 20},
      {"a section name with ']'", "US]ER", "Menu1", "1", 1 << 20},
      {"a key with '='", "USER", "Menu=1", "1", 1 << 20},
  };
  const char* const kOld = "[USER]\r\nSecurityCode=12345\r\nMenu0=3\r\n";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    vtest::Station st;
    st.write("phone.usr", kOld);
    plat::ProfileDocument doc("./phone.usr", true);
    // An acceptable change comes first, so a commit that skipped the bad entry and saved the rest
    // would be caught.
    doc.set("USER", "Menu0", "4");
    doc.set(r.section, r.key, r.value);
    bool committed = true;
    {
      FileSizeLimit limit(r.limit);
      committed = doc.commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(st.read("phone.usr"), kOld);
    // The station's directory is the current one and also holds an entry named "windows", which
    // belongs in the expected list.
    EXPECT_EQ(names_in(std::filesystem::current_path().string()),
              (std::vector<std::string>{"phone.usr", "windows"}))
        << "a temporary left behind";
  }
}

TEST(ProfileDocument, AFileThatCannotBeReadIsNeverReplaced) {
  vtest::Station st;
  std::filesystem::create_directory("dir.ini");  // exists, cannot be read as a file
  plat::ProfileDocument doc("./dir.ini");
  EXPECT_FALSE(doc.ok());
  // The change gives the commit something to write, so its refusal comes from the failed read and
  // not from having nothing to do.
  doc.set("A", "x", "1");
  EXPECT_FALSE(doc.commit());
  EXPECT_TRUE(std::filesystem::is_directory("dir.ini"));
}

}  // namespace
