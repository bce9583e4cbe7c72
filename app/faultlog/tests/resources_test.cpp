// The fault log's strings in the resource script: complete, and safe for the
// TAB-separated, fixed-width log files.
#include <faultlog/log_format.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

// Reads the numbered strings out of the resource script by pattern, one per line, into a map by
// id, which the test then checks for presence, plain characters and accepted header and format
// texts.
std::map<int, std::string> Strings() {
  std::ifstream in(std::string(VARDO_SOURCE_DIR) + "/app/resources/frmres_faultlog.rc", std::ios::binary);
  std::map<int, std::string> out;
  std::string line;
  // The greedy group runs to the last quote on the line and escapes stay as written: 7, "a b"
  // gives id 7 and text a b.
  const std::regex entry(R"re(^\s*(\d+)\s*,\s*"(.*)"\s*$)re");
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (std::regex_match(line, m, entry)) {
      int id = std::stoi(m[1]);
      EXPECT_EQ(out.count(id), 0u) << id;
      out[id] = m[2];
    }
  }
  return out;
}

TEST(FaultLogResources, EveryStringIsThereAndFitsTheFiles) {
  auto s = Strings();
  // Indexing adds an empty string for an absent id, so missing and empty both fail here.
  for (int id : {36, 37, 38, 40, 41, 42, 85}) EXPECT_FALSE(s[id].empty()) << id;
  for (int id = 30000; id <= 30093; ++id) {
    ASSERT_EQ(s.count(id), 1u) << id;
    for (unsigned char c : s[id]) {
      EXPECT_TRUE(c >= ' ' && c < 0x80) << id;  // ANSI text, no TAB or line end
    }
  }
  // Either header text followed by V02.00 must read back as version 200.
  for (int id : {30087, 30088}) EXPECT_EQ(faultlog::HeaderVersion(s[id] + "V02.00"), 200) << id;
  EXPECT_NE(s[30087], s[30088]);
  EXPECT_EQ(faultlog::CheckedFormat(s[30089], 3, ""), s[30089]);
  EXPECT_EQ(faultlog::CheckedFormat(s[30090], 2, ""), s[30090]);
}

}  // namespace
