// The 83 x 40 wake-up graphic of the phones that keep one: between the
// phone's column layout (415 bytes), the rows of the picture shown on the
// preview button and a Windows .BMP file.
//
// Phone layout: five bands of eight pixel rows from the top, 83 bytes a band,
// one per column; bit j of byte (band * 83 + column) is the pixel in row
// band * 8 + j, 1 = dark.
// Picture rows: 12 bytes a row, top row first, leftmost pixel in the most
// significant bit; 1 = white, 0 = black; columns 83 to 95 are padding and
// black.
#pragma once

#include <plat/types.h>

#include <optional>
#include <string>
#include <vector>

namespace rq::graphic {

inline constexpr int kWidth = 83;
inline constexpr int kHeight = 40;
inline constexpr int kRowBytes = 12;
inline constexpr int kRowsSize = kRowBytes * kHeight;  // 480
inline constexpr int kPhoneSize = kWidth * (kHeight / 8);  // 415
inline constexpr int kHeaderSize = 62;                // file + info header + 2 colours
inline constexpr int kFileSize = kHeaderSize + kRowsSize;  // 542

using Bytes = std::vector<BYTE>;

// Picture rows (top-down) from phone bytes; `phone` holds kPhoneSize bytes,
// fewer are taken as 0.
Bytes rows_from_phone(const Bytes& phone);
// Phone bytes (kPhoneSize) from top-down picture rows (kRowsSize bytes).
Bytes phone_from_rows(const Bytes& rows);

// The .BMP file of top-down picture rows: headers, the palette black then
// white, the rows bottom-up.
Bytes bmp_from_rows(const Bytes& rows);
// The top-down rows of a .BMP file image, or nothing when it is not a
// two-colour 83 x 40 bitmap of exactly kFileSize bytes. The palette is not
// consulted: a white-then-black file loads inverted.
std::optional<Bytes> rows_from_bmp(const Bytes& file);

// File helpers over the station's file names. save answers false when the
// file cannot be written whole; load gives nothing for a missing, short or
// refused file.
bool save_bmp(const std::string& path, const Bytes& phone);
std::optional<Bytes> load_bmp(const std::string& path);

// The picture's name beside a settings file: everything from the last '.'
// of `path` replaced by ".BMP" (appended when the name has no '.').
std::string bmp_name_beside(const std::string& path);

}  // namespace rq::graphic
