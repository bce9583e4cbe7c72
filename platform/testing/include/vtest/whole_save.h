// What a save leaves behind, for the tests of the files a technician saves:
// one table of the ways a save goes, each compared byte for byte.
#pragma once

#include <vtest/file_size_limit.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace vtest {

struct WholeSave {
  std::string dir;       // the directory the file is saved in (host path)
  std::string name;      // the file's name in it
  std::string expected;  // the bytes a save over nothing writes
  // An earlier file longer than the new one, and one of another form (nullptr:
  // none); a save over either gives `expected` exactly.
  std::string longer;
  std::string other_form;
  // The save; answers whether it said it saved. `cut` is true on the run whose
  // writes fail part-way (a file-size limit), for a save that must answer a
  // box then.
  std::function<bool(bool cut)> save;
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Over nothing, over a longer file, over a file of the other form: the new
// bytes exactly, written beside the old file (a hard link to it keeps the old
// bytes, which holds for root too). Cut short by a file-size limit: the save
// says so, the old file is as it was and no temporary is left.
inline void expect_whole_save(const WholeSave& s) {
  const std::string path = s.dir + "/" + s.name;
  const std::string link = s.dir + "/hard.link";
  std::remove(path.c_str());
  {
    SCOPED_TRACE("a save over nothing");
    EXPECT_TRUE(s.save(false));
    EXPECT_EQ(read_bytes(path), s.expected);
  }
  const std::string* earlier[] = {&s.longer, &s.other_form};
  for (const std::string* old : earlier) {
    if (old->empty()) continue;
    SCOPED_TRACE("a save over " + *old);
    write_bytes(path, *old);
    std::remove(link.c_str());
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    EXPECT_TRUE(s.save(false));
    EXPECT_EQ(read_bytes(path), s.expected);
    EXPECT_EQ(read_bytes(link), *old) << "written into the old file";
    std::remove(link.c_str());
  }
  {
    SCOPED_TRACE("a save cut short");
    // A short earlier file, and room for all but the last byte of the new
    // one: a save made a piece at a time gets part of the way.
    const std::string old = "; the earlier file\r\n";
    write_bytes(path, old);
    const auto names = names_in(s.dir);
    bool saved = true;
    {
      FileSizeLimit limit(s.expected.size() - 1);
      saved = s.save(true);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_bytes(path), old);
    EXPECT_EQ(names_in(s.dir), names) << "a temporary left behind";
  }
}

}  // namespace vtest
