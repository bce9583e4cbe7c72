#include "files/wakeup_graphic.h"

#include "files/file_io.h"

namespace rq::graphic {
namespace {

void put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = BYTE(v);
  b[at + 1] = BYTE(v >> 8);
}
void put32(Bytes& b, std::size_t at, DWORD v) {
  for (int k = 0; k < 4; ++k) b[at + k] = BYTE(v >> (8 * k));
}
DWORD get32(const Bytes& b, std::size_t at) {
  DWORD v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | b[at + k];
  return v;
}
unsigned get16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// Row i swapped with row 39 - i: bottom-up file order to top-down and back.
Bytes flip_rows(const Bytes& rows) {
  Bytes out(kRowsSize);
  for (int r = 0; r < kHeight; ++r)
    for (int i = 0; i < kRowBytes; ++i) out[r * kRowBytes + i] = rows[(kHeight - 1 - r) * kRowBytes + i];
  return out;
}

// The size of the colour table the information header announces: the colours
// used, or all the bit count allows (none above 8 bits a pixel).
DWORD colour_table_size(const Bytes& file) {
  const unsigned bits = get16(file, 28);
  const DWORD used = get32(file, 46);
  if (used != 0) return used * 4;
  if (bits > 8) return 0;
  return DWORD(4) << bits;
}

}  // namespace

Bytes rows_from_phone(const Bytes& phone) {
  Bytes rows(kRowsSize);
  for (int r = 0; r < kHeight; ++r) {
    for (int i = 0; i < kRowBytes; ++i) {
      BYTE dark = 0;
      for (int k = 0; k < 8; ++k) {
        const int c = i * 8 + k;
        const std::size_t at = std::size_t(r / 8) * kWidth + c;
        const bool bit = c >= kWidth || (at < phone.size() && (phone[at] >> (r % 8) & 1));
        if (bit) dark |= BYTE(0x80 >> k);
      }
      rows[r * kRowBytes + i] = BYTE(~dark);  // dark pixels and padding black
    }
  }
  return rows;
}

Bytes phone_from_rows(const Bytes& rows) {
  Bytes phone(kPhoneSize);
  for (int band = 0; band < kHeight / 8; ++band) {
    for (int c = 0; c < kWidth; ++c) {
      BYTE v = 0;
      for (int j = 0; j < 8; ++j) {
        const int r = band * 8 + j;
        const BYTE row_byte = BYTE(~rows[r * kRowBytes + c / 8]);
        if (row_byte >> (7 - c % 8) & 1) v |= BYTE(1 << j);
      }
      phone[band * kWidth + c] = v;
    }
  }
  return phone;
}

Bytes bmp_from_rows(const Bytes& rows) {
  Bytes file(kFileSize);
  file[0] = 'B';
  file[1] = 'M';
  put32(file, 2, kFileSize);
  put32(file, 10, kHeaderSize);
  put32(file, 14, 40);
  put32(file, 18, kWidth);
  put32(file, 22, kHeight);
  put16(file, 26, 1);
  put16(file, 28, 1);
  put32(file, 34, kRowsSize);
  // Palette entry 0 black (already zero), entry 1 white.
  file[58] = file[59] = file[60] = 255;
  const Bytes bottom_up = flip_rows(rows);
  std::copy(bottom_up.begin(), bottom_up.end(), file.begin() + kHeaderSize);
  return file;
}

std::optional<Bytes> rows_from_bmp(const Bytes& file) {
  // Anything shorter cannot hold the 480 row bytes behind the headers, and
  // nothing follows them in a picture of this size.
  if (file.size() != std::size_t(kFileSize)) return std::nullopt;
  if (file[0] != 'B' || file[1] != 'M') return std::nullopt;
  if (get16(file, 28) != 1 || colour_table_size(file) != 8) return std::nullopt;
  if (get32(file, 18) != DWORD(kWidth) || get32(file, 22) != DWORD(kHeight)) return std::nullopt;
  const Bytes bottom_up(file.begin() + kHeaderSize, file.begin() + kFileSize);
  return flip_rows(bottom_up);
}

bool save_bmp(const std::string& path, const Bytes& phone) {
  return files::write_whole(path, bmp_from_rows(rows_from_phone(phone)), false);
}

std::optional<Bytes> load_bmp(const std::string& path) {
  const auto file = files::read_whole(path, kFileSize);
  if (!file) return std::nullopt;
  const auto rows = rows_from_bmp(*file);
  if (!rows) return std::nullopt;
  return phone_from_rows(*rows);
}

std::string bmp_name_beside(const std::string& path) {
  const auto dot = path.rfind('.');
  const auto sep = path.find_last_of("\\/");
  const bool has_dot = dot != std::string::npos && (sep == std::string::npos || dot > sep);
  return (has_dot ? path.substr(0, dot) : path) + ".BMP";
}

}  // namespace rq::graphic
