// The phone's monochrome wake-up graphic and its .BMP file.
//
// The phone keeps the picture in bands of 8 rows from the top, one byte per
// column from the left, bit j being the pixel in row j of its band, 1 a dark
// pixel. The .BMP is the 1-bit form every paint program reads: 62 bytes of
// header and palette (black, white), then rows of 4-byte multiples, bottom
// row first, leftmost pixel in the most significant bit, 1 a white pixel.
#pragma once

#include <plat/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kp31xen {

inline constexpr std::size_t kBmpHeaderSize = 62;

std::size_t bmp_row_bytes(int width);
// The whole .BMP file's size: the header and palette, then the rows.
std::size_t bmp_file_size(int width, int height);
// The phone bytes' size for a picture (width x height / 8).
std::size_t phone_graphic_size(int width, int height);

// The whole .BMP file of a picture given in the phone's layout (`phone`
// holds at least phone_graphic_size bytes).
std::vector<BYTE> bmp_from_phone(const BYTE* phone, int width, int height);

// The phone bytes of a .BMP file image, `size` of them. Empty, with the
// reason in *why, for anything but a whole 1-bit uncompressed picture of
// exactly width x height with a two-colour table behind a 40-byte header,
// of exactly bmp_file_size bytes.
// The palette is not looked at: bit value 0 is a dark pixel.
std::vector<BYTE> phone_from_bmp(const std::vector<BYTE>& file, int width, int height, std::size_t size,
                                 std::string* why = nullptr);

// Top-down rows of the displayed picture (1 white), each padded to 16 bits
// as the platform's monochrome bitmaps take them.
std::vector<BYTE> display_rows(const BYTE* phone, int width, int height);

}  // namespace kp31xen
