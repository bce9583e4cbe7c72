// The 83 x 40 wake-up graphic: phone bytes, picture rows and .BMP files.
#include "files/wakeup_graphic.h"

#include <gtest/gtest.h>
#include <vtest/env.h>

#include <filesystem>
#include <string>

namespace {

using namespace rq::graphic;

// Takes the graphic from phone bytes to picture rows, to a .BMP file and back, and checks the
// layout at each stage. The phone keeps bands of 83 bytes, one byte for 8 pixels of a column,
// while the rows run from the top and the file stores them from the bottom. The refusal tests
// start from a good file and change one property. In the sample, 37 is odd, so the values repeat
// only after 256 bytes, and no two bands are alike.
Bytes sample_phone() {
  Bytes phone(kPhoneSize);
  for (int i = 0; i < kPhoneSize; ++i) phone[i] = BYTE(i * 37 + 11);
  return phone;
}

// Little-endian, as the BMP header fields are: 84 goes in as 84, 0, 0, 0.
void set32(Bytes& b, std::size_t at, DWORD v) {
  for (int k = 0; k < 4; ++k) b[at + k] = BYTE(v >> (8 * k));
}

TEST(WakeupGraphic, AllClearPhoneBytesGiveWhiteRowsWithBlackPadding) {
  const Bytes file = bmp_from_rows(rows_from_phone(Bytes(kPhoneSize, 0)));
  // 14 + 40 bytes of headers, 8 of palette and 40 rows of 12 bytes: 542, which is the 0x021E in
  // the header.
  ASSERT_EQ(file.size(), 542u);
  const Bytes header_start = {'B', 'M', 0x1E, 0x02, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0,
                              83, 0, 0, 0, 40, 0, 0, 0, 1, 0, 1, 0};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 30), header_start);
  EXPECT_EQ(file[34], 0xE0);  // 480 bytes of rows
  EXPECT_EQ(file[35], 0x01);
  EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 62), (Bytes{0, 0, 0, 0, 255, 255, 255, 0}));
  // 83 pixels fill ten bytes and the top three bits of the next (0xE0). The other bits and the
  // twelfth byte, which rounds the row up to a multiple of four, stay 0.
  Bytes row(10, 0xFF);
  row.push_back(0xE0);
  row.push_back(0x00);
  for (int r = 0; r < kHeight; ++r)
    EXPECT_EQ(Bytes(file.begin() + 62 + r * 12, file.begin() + 74 + r * 12), row) << "row " << r;
}

TEST(WakeupGraphic, OneDarkPixelLandsInItsRowAndColumn) {
  // Band 1, column 9, bit 2: row 10 from the top, which is file row 29.
  Bytes phone(kPhoneSize, 0);
  phone[83 + 9] = 0x04;
  const Bytes rows = rows_from_phone(phone);
  // Column 9 is the second pixel of byte 1, mask 0x80 >> 1 = 0x40. A dark pixel is a cleared bit,
  // the reverse of the phone's byte.
  EXPECT_EQ(rows[10 * 12 + 1], BYTE(~0x40));
  const Bytes file = bmp_from_rows(rows);
  EXPECT_EQ(file[62 + 29 * 12 + 1], BYTE(~0x40));
}

TEST(WakeupGraphic, PhoneBytesSurviveTheFileBothWays) {
  const Bytes phone = sample_phone();
  const auto rows = rows_from_bmp(bmp_from_rows(rows_from_phone(phone)));
  ASSERT_TRUE(rows);
  EXPECT_EQ(phone_from_rows(*rows), phone);

  vtest::TempDir dir;
  const std::string path = dir.path() + "/PHONE1.BMP";
  ASSERT_TRUE(save_bmp(path, phone));
  const auto loaded = load_bmp(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, phone);
}

struct Refused {
  const char* what;
  void (*spoil)(Bytes&);
};

TEST(WakeupGraphic, RefusesFilesThatAreNotThisPicture) {
  // Offsets in the header: 18 is the width, 22 the height, 28 the bits a pixel and 46 the number
  // of colours used. A changed header leaves the file at 542 bytes, so its size alone would not
  // give it away.
  const Refused rows[] = {
      {"the first family's 84 x 48 picture",
       [](Bytes& f) { set32(f, 18, 84); set32(f, 22, 48); }},
      {"4 bits a pixel", [](Bytes& f) { f[28] = 4; }},
      {"a 16-colour table on 1 bit", [](Bytes& f) { set32(f, 46, 16); }},
      {"one byte short", [](Bytes& f) { f.pop_back(); }},
      {"one byte longer", [](Bytes& f) { f.push_back(0); }},
      {"headers only", [](Bytes& f) { f.resize(62); }},
      {"not a bitmap", [](Bytes& f) { f[0] = 'M'; f[1] = 'B'; }},
      {"83 wide but 41 high", [](Bytes& f) { set32(f, 22, 41); }},
      {"a negative (top-down) height", [](Bytes& f) { set32(f, 22, DWORD(-40)); }},
      {"empty", [](Bytes& f) { f.clear(); }},
  };
  for (const auto& row : rows) {
    Bytes file = bmp_from_rows(rows_from_phone(sample_phone()));
    row.spoil(file);
    EXPECT_FALSE(rows_from_bmp(file)) << row.what;
  }
}

TEST(WakeupGraphic, PaletteIsNotConsulted) {
  Bytes file = bmp_from_rows(rows_from_phone(sample_phone()));
  // Swaps the black and white entries. The pixels must come back unchanged and not inverted,
  // because the bits are taken as they stand.
  std::swap_ranges(file.begin() + 54, file.begin() + 58, file.begin() + 58);
  const auto rows = rows_from_bmp(file);
  ASSERT_TRUE(rows);
  EXPECT_EQ(phone_from_rows(*rows), sample_phone());
}

TEST(WakeupGraphic, LargerFileLoadsNothing) {
  vtest::TempDir dir;
  const std::string path = dir.path() + "/LARGE.BMP";
  ASSERT_TRUE(save_bmp(path, sample_phone()));
  // Shows that the file is good before it grows, so the refusal below is due to its size alone.
  ASSERT_TRUE(load_bmp(path));
  std::filesystem::resize_file(path, 512 * 1024);  // the valid header, then zeros
  EXPECT_FALSE(load_bmp(path));
}

TEST(WakeupGraphic, MissingFileLoadsNothing) {
  vtest::TempDir dir;
  EXPECT_FALSE(load_bmp(dir.path() + "/none.bmp"));
  EXPECT_FALSE(save_bmp(dir.path() + "/no/such/dir/x.bmp", sample_phone()));
}

TEST(WakeupGraphic, PictureNameBesideTheSettingsFile) {
  // The new ending replaces what follows the last dot of the file name, or is added when there is
  // none. The dot in the directory `a.b` must not count as one.
  const std::pair<const char*, const char*> rows[] = {
      {"C:\\DATA\\PHONE1.USR", "C:\\DATA\\PHONE1.BMP"},
      {"/tmp/a.b/settings.suc", "/tmp/a.b/settings.BMP"},
      {"/tmp/a.b/settings", "/tmp/a.b/settings.BMP"},
      {"0A1B2C3D.suc", "0A1B2C3D.BMP"},
  };
  for (const auto& [settings, picture] : rows) EXPECT_EQ(bmp_name_beside(settings), picture);
}

}  // namespace
