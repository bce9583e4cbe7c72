// The settings files' formats: SCM entries as the files and the entry list
// keep them, the wake-up graphic between the phone's layout and .BMP files,
// and the names of the companion files.
#include "files/file_names.h"
#include "files/phone_graphic.h"
#include "files/scm_entry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kp31xen::ScmEntry;

struct ScmValueRow {
  const char* value;
  bool valid;
  ScmEntry entry;
};

TEST(ScmFileEntry, ReadsNameNumberAndGroup) {
  // The last ',' splits name from number, so "Bob,55;5,6" leaves "6" as the number, and with no
  // ';' after it the group is 255. "Eve,123;2557" reads as 255 with the fourth digit dropped,
  // while "Eve,123;256" is refused whole. Overlong texts are cut, not refused: the name keeps 20
  // characters, here with its trailing blank, and the number 30.
  const ScmValueRow rows[] = {
      {"Anna,0401234567;7", true, {"Anna", "0401234567", 7}},
      {"Anna,0401234567", true, {"Anna", "0401234567", 255}},
      {"Anna,;1", true, {"Anna", "", 1}},
      {",", true, {"", "", 255}},  // a missing key reads as the default ","
      {"Smith, John,555;3", true, {"Smith, John", "555", 3}},  // the split is at the last ','
      {"Bob,55;5,6", true, {"Bob,55;5", "6", 255}},            // a ';' before the last ',' is the number's
      {"Eve,123;255", true, {"Eve", "123", 255}},
      {"Eve,123;2557", true, {"Eve", "123", 255}},  // at most three digits
      {"Eve,123;256", false, {}},                   // no location holds a group above 255
      {"Eve,123;999", false, {}},
      {"no comma at all", false, {}},
      {"", false, {}},
      {"A very long name of thirty,1;1", true, {"A very long name of ", "1", 1}},
      {"N,1234567890123456789012345678901234;0", true, {"N", "123456789012345678901234567890", 0}},
  };
  for (const ScmValueRow& r : rows) {
    // The entry starts filled because a refused row expects {}: the parser must clear the caller's
    // entry even when it returns false.
    ScmEntry entry{"x", "y", 1};
    EXPECT_EQ(kp31xen::parse_scm_value(r.value, 20, 30, &entry), r.valid) << r.value;
    EXPECT_EQ(entry.name, r.entry.name) << r.value;
    EXPECT_EQ(entry.number, r.entry.number) << r.value;
    EXPECT_EQ(entry.group, r.entry.group) << r.value;
  }
}

TEST(ScmFileEntry, AWrittenEntryReadsBack) {
  // The texts stay within the limits of 20 and 30, as longer ones would be cut and not read back.
  // Groups 0 and 255 are both here because they must stay distinct.
  const ScmEntry rows[] = {{"Anna", "+358401234567", 7}, {"Smith, John", "555", 255}, {"", "", 255}, {"x", "", 0}};
  for (const ScmEntry& e : rows) {
    ScmEntry back;
    ASSERT_TRUE(kp31xen::parse_scm_value(kp31xen::format_scm_value(e), 20, 30, &back)) << e.name;
    EXPECT_EQ(back.name, e.name);
    EXPECT_EQ(back.number, e.number);
    EXPECT_EQ(back.group, e.group);
  }
}

TEST(ScmListLine, HasFixedColumnsAndParsesBack) {
  // The index counts from 0 and is shown from 1, so 4 prints as 5. Group 7 is padded to three
  // characters, which leaves two blanks at the end.
  const std::string line = kp31xen::format_scm_line(4, {"Anna", "0401234567", 7}, 20, 30);
  EXPECT_EQ(line, "  5: Anna                 0401234567                     7  ");
  // Parsing a line has no failure result: without a colon it gives an empty entry in group 255,
  // and a line that ends after the name gives that name with no number and group 255.
  const struct {
    std::string line;
    ScmEntry entry;
  } rows[] = {
      {line, {"Anna", "0401234567", 7}},
      {kp31xen::format_scm_line(99, {}, 20, 30), {"", "", 255}},
      {kp31xen::format_scm_line(0, {"Smith, John", "1", 0}, 20, 30), {"Smith, John", "1", 0}},
      {"no colon", {"", "", 255}},
      {"  1: Ann", {"Ann", "", 255}},  // a short line
      // Blanks a name starts with are the name's, not the padding's.
      {kp31xen::format_scm_line(2, {"  Ann", "1", 4}, 20, 30), {"  Ann", "1", 4}},
  };
  for (const auto& r : rows) {
    const ScmEntry e = kp31xen::parse_scm_line(r.line, 20, 30);
    EXPECT_EQ(e.name, r.entry.name) << r.line;
    EXPECT_EQ(e.number, r.entry.number) << r.line;
    EXPECT_EQ(e.group, r.entry.group) << r.line;
  }
}

// ---- The wake-up graphic ----

constexpr int kWidth = 84, kHeight = 48;

// As 37 is odd, the bytes (11, 48, 85 and so on) do not repeat within 256 steps, so a conversion
// that swaps neighbouring bytes or bands cannot pass unnoticed.
std::vector<BYTE> sample_graphic() {
  std::vector<BYTE> phone(kp31xen::phone_graphic_size(kWidth, kHeight));
  for (std::size_t i = 0; i < phone.size(); ++i) phone[i] = static_cast<BYTE>(i * 37 + 11);
  return phone;
}

// Stores the lowest byte first, as BMP headers do: 96 becomes 0x60, 0, 0, 0. Nothing checks the
// range, so at + 3 must lie inside the file.
void put32(std::vector<BYTE>& file, std::size_t at, unsigned value) {
  for (int k = 0; k < 4; ++k) file[at + k] = static_cast<BYTE>(value >> (8 * k));
}

TEST(PhoneGraphic, SavesTheBmpLayout) {
  // 84 columns by 48 rows at one bit a pixel make 504 bytes: six bands of 84, each byte holding
  // eight pixels of one column with the lowest bit on top.
  std::vector<BYTE> phone(504, 0);
  phone[0] = 0x01;  // the top left pixel is dark
  const std::vector<BYTE> file = kp31xen::bmp_from_phone(phone.data(), kWidth, kHeight);
  // The headers take 14 + 40 bytes and the palette 8, which makes 62. A row of 84 bits needs 11
  // bytes and is padded to 12, as BMP rows are multiples of four. The total, 638, is the 0x027E in
  // the header.
  ASSERT_EQ(file.size(), 62u + 12 * 48);
  const BYTE header[] = {'B', 'M', 0x7E, 0x02, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 84, 0, 0, 0, 48, 0, 0, 0,
                         1, 0, 1, 0, 0, 0, 0, 0, 0x40, 0x02, 0, 0};
  EXPECT_EQ(std::memcmp(file.data(), header, sizeof header), 0);
  // Colour 0 is black and colour 1 white, so the file's bits are the opposite of the phone's,
  // where a set bit is dark.
  const BYTE palette[] = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(std::memcmp(file.data() + 54, palette, sizeof palette), 0);
  // The top row is stored last; its first pixel is black (0).
  EXPECT_EQ(file[62 + 47 * 12], 0x7F);
  EXPECT_EQ(file[62], 0xFF) << "the bottom row is all white";
}

TEST(PhoneGraphic, ARoundTripGivesTheSame504Bytes) {
  const std::vector<BYTE> phone = sample_graphic();
  const std::vector<BYTE> file = kp31xen::bmp_from_phone(phone.data(), kWidth, kHeight);
  std::string why;
  // A refused file gives an empty vector, so it fails here as a mismatch and why holds the reason.
  EXPECT_EQ(kp31xen::phone_from_bmp(file, kWidth, kHeight, phone.size(), &why), phone) << why;
}

TEST(PhoneGraphic, RefusesAnythingButAWhole1BitPictureOfItsSize) {
  const std::vector<BYTE> good = kp31xen::bmp_from_phone(sample_graphic().data(), kWidth, kHeight);
  struct Row {
    const char* name;
    std::vector<BYTE> file;
  };
  auto changed = [&good](std::size_t at, unsigned value) {
    std::vector<BYTE> f = good;
    put32(f, at, value);
    return f;
  };
  // Sets the low byte of a 16-bit field whose high byte is already 0. Using put32 at 26 would also
  // wipe the bit count at 28, and the row would spoil two fields at once.
  auto changed16 = [&good](std::size_t at, BYTE value) {
    std::vector<BYTE> f = good;
    f[at] = value;
    return f;
  };
  std::vector<BYTE> truncated = good;
  truncated.pop_back();
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  std::vector<BYTE> not_bm = good;
  not_bm[0] = 'X';
  const Row rows[] = {
      {"96x48", changed(18, 96)},
      {"84x40", changed(22, 40)},
      {"4-bit", changed16(28, 4)},
      {"8-bit", changed16(28, 8)},
      {"two planes", changed16(26, 2)},
      {"compressed", changed(30, 1)},
      {"12-byte header", changed(14, 12)},
      {"16 colours used", changed(46, 16)},
      {"truncated rows", truncated},
      {"a byte longer", longer},
      {"header only", std::vector<BYTE>(good.begin(), good.begin() + 62)},
      {"shorter than a header", std::vector<BYTE>(good.begin(), good.begin() + 30)},
      {"empty", {}},
      {"not BM", not_bm},
  };
  for (const Row& r : rows) {
    std::string why;
    EXPECT_TRUE(kp31xen::phone_from_bmp(r.file, kWidth, kHeight, 504, &why).empty()) << r.name;
    EXPECT_FALSE(why.empty()) << r.name;
  }
}

TEST(PhoneGraphic, AnInvertedPaletteLoadsInverted) {
  const std::vector<BYTE> phone = sample_graphic();
  std::vector<BYTE> file = kp31xen::bmp_from_phone(phone.data(), kWidth, kHeight);
  // White first, then black: the bits stay, only the colours they mean change.
  for (int k = 0; k < 3; ++k) std::swap(file[54 + k], file[58 + k]);
  std::vector<BYTE> inverted = kp31xen::phone_from_bmp(file, kWidth, kHeight, phone.size());
  ASSERT_EQ(inverted.size(), phone.size());
  EXPECT_EQ(inverted, phone) << "the palette is not consulted";
}

TEST(PhoneGraphic, DisplayRowsAreTopDownWithDarkAsZero) {
  std::vector<BYTE> phone(504, 0);
  phone[kWidth * 5 + 83] = 0x80;  // band 5, last column, row 7 of the band: row 47
  // These rows have the file's 12-byte width and inverted bits but run from the top down, so row
  // 47 is last here and first in the file.
  const std::vector<BYTE> rows = kp31xen::display_rows(phone.data(), kWidth, kHeight);
  ASSERT_EQ(rows.size(), 12u * 48);
  EXPECT_EQ(rows[47 * 12 + 10], 0xEF);  // column 83 is bit 4 of byte 10
  EXPECT_EQ(rows[0], 0xFF);
}

// ---- Companion files ----

TEST(CompanionName, ReplacesTheExtensionOfTheFileNameOnly) {
  // A dot counts only in the last part of the path: "C:\V1.2\CUST" has one in a directory, so .BMP
  // is appended. With several dots in the name only the last extension goes, as "a.b.suc" shows.
  const struct {
    const char* path;
    const char* bmp;
  } rows[] = {
      {"C:\\CUST\\A.USR", "C:\\CUST\\A.BMP"},
      {"C:\\V1.2\\CUST", "C:\\V1.2\\CUST.BMP"},
      {"/tmp/v1.2/cust", "/tmp/v1.2/cust.BMP"},
      {"flash.suc", "flash.BMP"},
      {"flash", "flash.BMP"},
      {"a.b.suc", "a.b.BMP"},
      {"C:FILE", "C:FILE.BMP"},
  };
  for (const auto& r : rows) EXPECT_EQ(kp31xen::companion_name(r.path, ".BMP"), r.bmp) << r.path;
}

}  // namespace
