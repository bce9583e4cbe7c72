/*
 * Converts a monochrome picture between the phone's layout, a .BMP file image and display rows,
 * pixel by pixel. The sense flips on the way: a set phone bit is dark, a set bit in the other two
 * is white. bmp_from_phone and phone_from_bmp mirror each other over the same size helpers, so a
 * change to the layout must suit both.
 */
#include "files/phone_graphic.h"

namespace kp31xen {

namespace {

// Low byte first whatever the machine, as .BMP headers need it: 0x1234 is stored as 34 12.
void put16(std::vector<BYTE>& out, std::size_t at, unsigned value) {
  out[at] = static_cast<BYTE>(value);
  out[at + 1] = static_cast<BYTE>(value >> 8);
}
void put32(std::vector<BYTE>& out, std::size_t at, unsigned long value) {
  put16(out, at, static_cast<unsigned>(value & 0xFFFF));
  put16(out, at + 2, static_cast<unsigned>(value >> 16));
}
unsigned get16(const std::vector<BYTE>& in, std::size_t at) { return in[at] | (in[at + 1] << 8); }
unsigned long get32(const std::vector<BYTE>& in, std::size_t at) {
  return get16(in, at) | (static_cast<unsigned long>(get16(in, at + 2)) << 16);
}

// With width 84, row 10 and column 5 the byte is 1 * 84 + 5 = 89 and the bit is 2.
bool dark(const BYTE* phone, int width, int row, int column) {
  return (phone[(row / 8) * width + column] >> (row % 8)) & 1;
}

bool refuse(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

bool acceptable(const std::vector<BYTE>& file, int width, int height, std::string* why) {
  // Has to come first: the header reads below index the file without a check of their own.
  if (file.size() < kBmpHeaderSize) return refuse(why, "shorter than its header");
  if (file[0] != 'B' || file[1] != 'M') return refuse(why, "not a bitmap file");
  if (get32(file, 14) != 40) return refuse(why, "not a 40-byte info header");
  // A top-down bitmap carries a negative height and is refused here, so the reader can count on
  // bottom-up rows.
  if (static_cast<long>(get32(file, 18)) != width || static_cast<long>(get32(file, 22)) != height) {
    return refuse(why, "another picture size");
  }
  if (get16(file, 26) != 1 || get16(file, 28) != 1) return refuse(why, "not one plane of 1 bit per pixel");
  if (get32(file, 30) != 0) return refuse(why, "compressed");
  // Two colours of 4 bytes: a used-colour count of 0 means all of them.
  const unsigned long used = get32(file, 46);
  if (used != 0 && used != 2) return refuse(why, "not a two-colour table");
  if (file.size() < bmp_file_size(width, height)) return refuse(why, "truncated pixel rows");
  if (file.size() > bmp_file_size(width, height)) return refuse(why, "larger than its picture");
  return true;
}

}  // namespace

// Rounds up to whole 32-bit words: 84 pixels give 115 / 32 = 3 words, 12 bytes.
std::size_t bmp_row_bytes(int width) { return static_cast<std::size_t>((width + 31) / 32) * 4; }

std::size_t bmp_file_size(int width, int height) {
  return kBmpHeaderSize + bmp_row_bytes(width) * static_cast<std::size_t>(height);
}

// Exact for a height in whole bands of 8: 84 x 48 gives 504 bytes, six bands of 84.
std::size_t phone_graphic_size(int width, int height) { return static_cast<std::size_t>(width) * height / 8; }

std::vector<BYTE> bmp_from_phone(const BYTE* phone, int width, int height) {
  const std::size_t row_bytes = bmp_row_bytes(width);
  const std::size_t pixels = row_bytes * height;
  std::vector<BYTE> file(bmp_file_size(width, height), 0);
  file[0] = 'B';
  file[1] = 'M';
  // Header fields not written here stay 0 from the fill, among them compression and the
  // used-colour count, and acceptable takes both as 0.
  put32(file, 2, file.size());
  put32(file, 10, kBmpHeaderSize);
  put32(file, 14, 40);
  put32(file, 18, width);
  put32(file, 22, height);
  put16(file, 26, 1);
  put16(file, 28, 1);
  put32(file, 34, pixels);
  // Palette: entry 0 black (all zero), entry 1 white.
  file[58] = file[59] = file[60] = 255;
  for (int r = 0; r < height; ++r) {
    BYTE* row = &file[kBmpHeaderSize + (height - 1 - r) * row_bytes];
    for (std::size_t b = 0; b < row_bytes; ++b) row[b] = 0xFF;  // padding white, as the inverted rows give it
    for (int c = 0; c < width; ++c) {
      // The row starts all white, so only dark pixels need their bit cleared.
      if (dark(phone, width, r, c)) row[c / 8] &= static_cast<BYTE>(~(0x80 >> (c % 8)));
    }
  }
  return file;
}

std::vector<BYTE> phone_from_bmp(const std::vector<BYTE>& file, int width, int height, std::size_t size,
                                 std::string* why) {
  if (!acceptable(file, width, height, why)) return {};
  const std::size_t row_bytes = bmp_row_bytes(width);
  std::vector<BYTE> phone(size, 0);
  for (int r = 0; r < height; ++r) {
    // Rows are stored bottom-up from the fixed offset the header size gives.
    const BYTE* row = &file[kBmpHeaderSize + (height - 1 - r) * row_bytes];
    for (int c = 0; c < width; ++c) {
      const std::size_t at = static_cast<std::size_t>(r / 8) * width + c;
      // `size` is the caller's: pixels beyond it are dropped, and bytes beyond the picture stay 0.
      if (at >= size) continue;
      if (!((row[c / 8] >> (7 - c % 8)) & 1)) phone[at] |= static_cast<BYTE>(1 << (r % 8));
    }
  }
  return phone;
}

std::vector<BYTE> display_rows(const BYTE* phone, int width, int height) {
  // Rows are padded to 16 bits, not 32: a width of 70 takes 10 bytes here and 12 in the .BMP.
  const std::size_t row_bytes = static_cast<std::size_t>((width + 15) / 16) * 2;
  std::vector<BYTE> rows(row_bytes * height, 0xFF);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (dark(phone, width, r, c)) rows[r * row_bytes + c / 8] &= static_cast<BYTE>(~(0x80 >> (c % 8)));
    }
  }
  return rows;
}

}  // namespace kp31xen
