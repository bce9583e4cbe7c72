// The version a stand-in flash file names.
#include <flash_file.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Feeds whole file contents to version_of through a string stream and compares the complete text
// it returns, naming the row on failure.
TEST(FlashFile, VersionOfTheFile) {
  const std::string longest(flashfile::kMaxFlashVersion, 'v');
  struct Row {
    const char* what;
    std::string file;
    std::string version;
  };
  // The explicit length 27 keeps the bytes after the embedded NUL, which would otherwise end the
  // string at "FLASH\r\n". The cut row drops "tail" and keeps the 254 characters before it.
  const Row rows[] = {
      {"lines become lines", "VERSION=V 06.20|12-03-99|RPA-8\r\n", "V 06.20\n12-03-99\nRPA-8"},
      {"among binary lines", std::string("FLASH\r\n\x00\x01\x02\r\nVERSION=V 1\r\n\xff\xfe", 27), "V 1"},
      {"the last line decides", "VERSION=A\nVERSION=B\n", "B"},
      {"without a line end", "x\nVERSION=C", "C"},
      {"none", "FLASH\r\nversion=lower case\r\n", ""},
      {"the longest version", "VERSION=" + longest + "\r\n", longest},
      {"a longer one is cut", "VERSION=" + longest + "tail\r\n", longest},
      {"after a line of a megabyte", std::string(1 << 20, 'x') + "\nVERSION=D\n", "D"},
  };
  for (const Row& row : rows) {
    std::istringstream in(row.file);
    EXPECT_EQ(flashfile::version_of(in), row.version) << row.what;
  }
}

}  // namespace
