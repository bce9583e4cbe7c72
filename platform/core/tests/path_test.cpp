/*
 * Checks the plat::path functions, which take DOS-style names with backslashes, mixed case and
 * wildcards and act on the host's files. Apart from the wildcard matcher, tested on plain strings,
 * the tests run on a station that SetUp fills again before each one. Relative names lead into the
 * station's directory, so a test can act through plat::path and then look at the exact bytes with
 * st.read. That is how the line-end translation done by plat::path::fopen becomes visible.
 */
#include <plat/path.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// A station with a few files in mixed case.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st.write("vardo.ini", "[CONFIGURATION]\r\n");
    st.write("Logs/FL01.log", "x");
    st.write("windows/SYSTEM.INI", "");
    st.write("pp/0100UK.pp", "");
    st.write("pp/0200uk.PP", "");
    st.write("pp/UK.pp", "");
    st.write("pp/readme.txt", "");
    // Makes sub.pp a directory, so a listing of *.PP meets a matching name that it has to leave
    // out.
    st.write("pp/sub.pp/inner", "");
  }
  vtest::Station st;
};

struct MapCase {
  const char* dos;
  const char* host;  // relative to the station directory
};

TEST_F(PathTest, MapsDosNamesToWhatExists) {
  const MapCase cases[] = {
      {"VARDO.INI", "vardo.ini"},
      {".\\Vardo.Ini", "vardo.ini"},
      {"vardo.ini", "vardo.ini"},
      {"LOGS\\fl01.LOG", "Logs/FL01.log"},
      {".\\logs\\", "Logs"},
      {"logs\\New.Txt", "Logs/New.Txt"},      // a new file keeps its case
      {"NoDir\\File.TXT", "NoDir/File.TXT"},  // so does everything after it
      {"Windows\\system.ini", "windows/SYSTEM.INI"},
      {"logs/./FL01.LOG", "Logs/FL01.log"},
      {"C:\\LOGS\\FL01.LOG", "C:/LOGS/FL01.LOG"},  // no drives on the host
  };
  // Parts that exist take their spelling from the disk, so LOGS\fl01.LOG gives Logs/FL01.log. From
  // the first part not found, the rest keeps the caller's case and only the slashes turn.
  for (const auto& c : cases) EXPECT_EQ(plat::path::to_host(c.dos), c.host) << c.dos;
}

TEST_F(PathTest, MapsAbsoluteHostPrefixes) {
  EXPECT_EQ(plat::path::to_host(st.dir().path() + "\\WINDOWS\\system.ini"),
            st.dir().path() + "/windows/SYSTEM.INI");
  EXPECT_EQ(plat::path::to_host(st.dir().path() + "/logs/fl01.log"),
            st.dir().path() + "/Logs/FL01.log");
}

TEST_F(PathTest, ExistenceAndKind) {
  struct Case {
    const char* dos;
    bool exists, dir;
  } cases[] = {
      {"VARDO.INI", true, false}, {".\\LOGS\\", true, true},   {"logs", true, true},
      {"LOGS\\FL02.LOG", false, false}, {"C:\\LOGS\\", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::path::exists(c.dos), c.exists) << c.dos;
    EXPECT_EQ(plat::path::is_directory(c.dos), c.dir) << c.dos;
  }
}

TEST_F(PathTest, WildcardListingIgnoresCaseAndDirectories) {
  using V = std::vector<std::string>;
  struct Case {
    const char* pattern;
    V names;
  } cases[] = {
      {"PP\\????UK.pp", {"0100UK.pp", "0200uk.PP"}},
      {"pp\\*.PP", {"0100UK.pp", "0200uk.PP", "UK.pp"}},
      {"pp\\*.*", {"0100UK.pp", "0200uk.PP", "UK.pp", "readme.txt"}},
      {"pp\\uk.pp", {"UK.pp"}},
      {"pp\\?UK.pp", {}},
      {"pp\\*", {"0100UK.pp", "0200uk.PP", "UK.pp", "readme.txt"}},
      {"nodir\\*.*", {}},
      {"*.INI", {"vardo.ini"}},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::path::list(c.pattern), c.names) << c.pattern;
}

TEST(Wildcard, Matches) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "", true},          {"?", "", false},           {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false}, {"*.log", "FLP_001.LOG", true}, {"fl?_*.log", "flp_S01.log", true},
      {"fl?_*.log", "fl_S01.log", false}, {"*.*", "NOEXT", true}, {"A?C", "abc", true},
  };
  // A star may match nothing, a ? may not. In fl?_*.log the ? uses up the underscore of
  // fl_S01.log, so the underscore wanted next meets S and the match fails.
  for (const auto& c : cases)
    EXPECT_EQ(plat::path::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

std::string read_all(std::FILE* f) {
  std::string s;
  char buf[333];  // an odd size, so a CR LF falls across a read
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

TEST_F(PathTest, TextModeTranslatesLineEndsBinaryDoesNot) {
  struct Case {
    const char* mode;
    std::string written, on_disk;
  } writes[] = {
      {"w", "a\nb\n", "a\r\nb\r\n"},
      {"wt", "a\n\nb", "a\r\n\r\nb"},
      {"wb", "a\nb\n", "a\nb\n"},
      {"w+", "x\r\n", "x\r\r\n"},
  };
  // Each LF gains a CR in text mode, even behind a CR already there: x\r\n is stored as x\r\r\n.
  for (const auto& c : writes) {
    std::FILE* f = plat::path::fopen("Out.TXT", c.mode);
    ASSERT_NE(f, nullptr) << c.mode;
    std::fwrite(c.written.data(), 1, c.written.size(), f);
    // The stream may hold buffered text until it is closed, so the file is read back only
    // afterwards.
    std::fclose(f);
    EXPECT_EQ(st.read("Out.TXT"), c.on_disk) << c.mode;
  }
  struct ReadCase {
    const char* mode;
    std::string on_disk, read;
  } reads[] = {
      {"r", "a\r\nb\r\n", "a\nb\n"},
      {"rt", "a\rb\n\r", "a\rb\n\r"},  // a lone CR stays
      {"r", "\r\n\r\n", "\n\n"},
      {"rb", "a\r\nb", "a\r\nb"},
  };
  for (const auto& c : reads) {
    st.write("in.txt", c.on_disk);
    std::FILE* f = plat::path::fopen("IN.TXT", c.mode);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), c.read) << c.mode;
    std::fclose(f);
  }
}

TEST_F(PathTest, TextModeLargeFileAndLines) {
  std::string disk, want;
  // Builds 31890 bytes for the disk and 28890 as text, one CR less for each of the 3000 lines, so
  // read_all needs many reads.
  for (int i = 0; i < 3000; ++i) {
    disk += "line " + std::to_string(i) + "\r\n";
    want += "line " + std::to_string(i) + "\n";
  }
  st.write("big.txt", disk);
  std::FILE* f = plat::path::fopen("BIG.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_all(f), want);
  // The stream stands at its end here; after the seek, translation has to start afresh with the
  // first line.
  std::fseek(f, 0, SEEK_SET);
  char line[64];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "line 0\n");
  std::fclose(f);

  // Appending translates the new text only and leaves the lines already there byte for byte.
  f = plat::path::fopen("big.txt", "a");
  std::fputs("tail\n", f);
  std::fclose(f);
  EXPECT_EQ(st.read("big.txt"), disk + "tail\r\n");
}

TEST_F(PathTest, OpenFailures) {
  EXPECT_EQ(plat::path::fopen("missing.txt", "r"), nullptr);
  EXPECT_EQ(plat::path::fopen("nodir\\x.txt", "w"), nullptr);
  // The file exists, so only the unknown mode letter can make this fail.
  EXPECT_EQ(plat::path::fopen("vardo.ini", "q"), nullptr);
}

TEST_F(PathTest, RemoveAndRename) {
  EXPECT_TRUE(plat::path::rename_file("LOGS\\FL01.LOG", "logs\\Fl02.Log"));
  EXPECT_EQ(st.read("Logs/Fl02.Log"), "x");
  EXPECT_FALSE(plat::path::exists("logs\\fl01.log"));
  // An existing target (in any case) is never replaced.
  st.write("Logs/other.log", "o");
  EXPECT_FALSE(plat::path::rename_file("logs\\fl02.log", "LOGS\\OTHER.LOG"));
  EXPECT_EQ(st.read("Logs/other.log"), "o");
  EXPECT_EQ(st.read("Logs/Fl02.Log"), "x");
  // Only the case changes.
  EXPECT_TRUE(plat::path::rename_file("logs\\fl02.log", "logs\\FL02.LOG"));
  // The target matched the source file itself, so the rule against existing targets needs an
  // exception, and the new spelling must reach the disk.
  EXPECT_EQ(st.read("Logs/FL02.LOG"), "x");
  EXPECT_FALSE(plat::path::rename_file("logs\\none.log", "logs\\x.log"));

  EXPECT_TRUE(plat::path::remove_file("LOGS\\fl02.log"));
  EXPECT_FALSE(plat::path::exists("logs\\FL02.LOG"));
  EXPECT_FALSE(plat::path::remove_file("LOGS\\fl02.log"));
  EXPECT_FALSE(plat::path::remove_file("LOGS"));  // not a file
}

TEST_F(PathTest, CreateUniqueNeverTakesAnExistingName) {
  st.write("Logs/TMP1.$$$", "keep");
  // TMP1 is taken, so this call gets 2 and creates that file, which pushes the next call on to 3.
  // A missing separator or extension dot is added, and the caller's spelling of the directory
  // stays.
  std::string a = plat::path::create_unique(".\\LOGS\\", "TMP", ".$$$");
  std::string b = plat::path::create_unique(".\\logs", "TMP", "$$$");
  EXPECT_EQ(a, ".\\LOGS\\TMP2.$$$");
  EXPECT_EQ(b, ".\\logs\\TMP3.$$$");
  EXPECT_EQ(st.read("Logs/TMP1.$$$"), "keep");
  EXPECT_TRUE(plat::path::exists(a));
  struct stat s;
  ASSERT_EQ(::stat(plat::path::to_host(b).c_str(), &s), 0);
  EXPECT_EQ(s.st_size, 0);
  // An empty result reports failure, here for a missing directory.
  EXPECT_EQ(plat::path::create_unique("nodir", "TMP", ""), "");
  EXPECT_EQ(plat::path::create_unique("", "T", ""), "T1");
}

}  // namespace
