// The PPM file reader over small files.
#include "fixture.h"
#include <kp31x/ppm.h>

#include <string>

namespace {

// Builds small PPM files in memory, writes them to a temporary directory and checks what the
// reader makes of them. The helpers stack up in layers: entry produces one record, stream puts the
// file header in front of the records, and blocks cuts the result into framed pieces, so that a
// cut can fall at any byte of a header or record. A last test, on its own fixture, reads the
// version text from a simulated phone. Numbers are stored high byte first, which this helper takes
// care of.
std::string be32(DWORD v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The record header is 20 bytes: two numbers, 4 bytes of text and 8 of name. The length is written
// as given and includes those 20 bytes, so a caller passes 1044 for 1024 data bytes, or a wrong
// value on purpose.
std::string entry(DWORD start, DWORD length, const std::string& text, const std::string& name,
                  std::size_t data = 0) {
  std::string name8 = name, text4 = text;
  name8.resize(8, '\0');
  text4.resize(4, ' ');
  return be32(start) + be32(length) + text4 + name8 + std::string(data, 'd');
}

// The header takes 44 bytes: 4 of magic, 36 of description and 4 of version. The explicit length
// for the magic keeps its NUL, which a plain literal would lose.
std::string stream(const std::string& description, const std::string& version,
                   const std::string& entries, const std::string& magic = std::string("PPM\0", 4)) {
  std::string d = description, v = version;
  d.resize(36, '\0');
  v.resize(4, '\0');
  return magic + d + v + entries;
}

// The stream in blocks of at most `size` data bytes.
std::string blocks(const std::string& s, std::size_t size) {
  std::string out;
  // The size must not be 0, or the loop would never advance. With 84 bytes and a size of 30 the
  // blocks hold 30, 30 and 24.
  for (std::size_t at = 0; at < s.size(); at += size) {
    const std::size_t n = std::min(size, s.size() - at);
    out += std::string("\x11\x22\x33\x44\x55", 5) + char(n >> 16) + char(n >> 8) + char(n) + '\x66';
    out += s.substr(at, n);
  }
  return out;
}

struct Want {
  std::vector<std::string> names;
  std::vector<DWORD> lengths;
};

class PpmTest : public ::testing::Test {
 protected:
  BOOL load(const std::string& file) {
    const std::string path = dir.write("flash.ppm", file);
    return ppm.LOADDATAFROMFILE(path.c_str());
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : *ppm.entries) out.push_back(e->name);
    return out;
  }
  vtest::TempDir dir;
  C_31XPCIPPM ppm;
};

// DUMFILE is the end marker. It ends the list and is not listed itself.
const std::string kTwo = entry(0x100, 20, "ABCD", "MCU") + entry(0, 20, "XXXX", "DUMFILE");

TEST_F(PpmTest, Files) {
  const std::string one = stream("Flash file", "V12", kTwo);
  ASSERT_EQ(one.size(), 84u);
  const std::string skip = stream("d", "v", entry(1, 1044, "TEXT", "BIG", 1024) + entry(0, 20, "", "DUMFILE") +
                                                entry(0, 20, "", "AFTER"));
  struct Row {
    const char* name;
    std::string file;
    BOOL rc;
    std::vector<std::string> names;
  };
  // A fault in the file header fails the load, but a fault among the entries only ends the list
  // and keeps what was read. An entry that claims 19 bytes is shorter than its own header and is
  // dropped, while one that runs past the end of the file is still listed, because its header was
  // complete. The entry AFTER behind the end marker must not appear.
  const Row rows[] = {
      {"one block", blocks(one, 84), 1, {"MCU"}},
      {"blocks of 30", blocks(one, 30), 1, {"MCU"}},
      {"blocks of 1", blocks(one, 1), 1, {"MCU"}},
      {"blocks ending at the header's end", blocks(one, 44), 1, {"MCU"}},
      {"long skip across blocks", blocks(skip, 100), 1, {"BIG"}},
      {"bad magic", blocks(stream("d", "v", kTwo, std::string("PPX\0", 4)), 84), 0, {}},
      {"no end marker", blocks(stream("d", "v", entry(0, 20, "A", "ONE") + entry(0, 22, "B", "TWO", 2)), 30),
       1, {"ONE", "TWO"}},
      {"entry shorter than its header", blocks(stream("d", "v", entry(0, 20, "A", "ONE") +
                                                                  entry(0, 19, "B", "SHORT") + kTwo), 50),
       1, {"ONE"}},
      {"entry running past the file", blocks(stream("d", "v", entry(0, 20, "A", "ONE") +
                                                                 entry(0, 5000, "B", "LONG", 10)), 70),
       1, {"ONE", "LONG"}},
      {"truncated entry header", blocks(stream("d", "v", entry(0, 20, "A", "ONE")).append("\0\0\0", 3), 90), 1,
       {"ONE"}},
      {"truncated header", blocks(one.substr(0, 40), 40), 0, {}},
      {"block header cut short", one.substr(0, 0) + std::string("\x11\x22\x33", 3), 0, {}},
      {"empty file", "", 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(load(r.file), r.rc);
    // All rows use the same reader, so an empty list after a failed load also shows that the names
    // from the row before are gone.
    EXPECT_EQ(names(), r.names);
  }
  EXPECT_EQ(ppm.LOADDATAFROMFILE((dir.path() + "/none.ppm").c_str()), 0);
}

TEST_F(PpmTest, HeaderAndEntryFields) {
  ASSERT_EQ(load(blocks(stream(std::string(36, 'D'), "V123", kTwo), 30)), 1);
  // The last byte of the field is given up for the closing NUL, so 36 characters come back as 35
  // and V123 as V12.
  EXPECT_EQ(std::string(ppm.description), std::string(35, 'D'));
  EXPECT_EQ(std::string(ppm.version), "V12");
  ASSERT_EQ(ppm.entries->size(), 1u);
  const C_PPMENTRY& e = *ppm.entries->front();
  EXPECT_EQ(e.start, 0x100u);
  EXPECT_EQ(e.length, 20u);
  EXPECT_EQ(std::string(e.text), "ABCD");
  EXPECT_EQ(std::string(e.name), "MCU");
  EXPECT_NE(std::string(ppm.file_name).find("flash.ppm"), std::string::npos);
  // A second file replaces the entries of the first.
  ASSERT_EQ(load(blocks(stream("x", "y", entry(0, 20, "A", "NEW1") + entry(0, 20, "B", "NEW2")), 84)), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"NEW1", "NEW2"}));
  EXPECT_EQ(load(blocks(stream("d", "v", kTwo, std::string("XPM\0", 4)), 84)), 0);
  EXPECT_TRUE(ppm.entries->empty());
}

// This test needs the simulated phone, and GoogleTest requires all tests of a suite to share one
// fixture class, so it has its own.
class PpmPhoneTest : public PhoneTest {};

TEST_F(PpmPhoneTest, PhoneVersion) {
  phone.st.info[1] = "V 05.10\n12-03-98\nRTA-5";
  C_31XPCIPPM ppm;
  EXPECT_TRUE(ppm.GETDATAFROMPHONE());
  EXPECT_EQ(std::string(ppm.phone_version), "V 05.10\n12-03-98\nRTA-5");
  phone.stay_silent(0x40, 200);
  EXPECT_FALSE(ppm.GETDATAFROMPHONE());
  EXPECT_EQ(ppm.GETSTATUS(), 129);
  // The user-interface library shows the text whose id the index answers.
  EXPECT_EQ(ppm.GETSTATUSINDEX(), 11008);
  // A failed query clears the version read before, so no stale text is left to show.
  EXPECT_EQ(std::string(ppm.phone_version), "");
  EXPECT_FALSE(ppm.SETTESTON());
  EXPECT_EQ(ppm.GETSTATUSINDEX(), 11001);
  // It is a control object of the code base: its dialogs take it as one.
  C_COREPCIBASE* as_base = &ppm;
  EXPECT_EQ(as_base->GETSTATUS(), 0x4000);
}

}  // namespace
