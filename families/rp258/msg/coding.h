// Whether a value scaled for the phone fits the word or byte it is coded
// into: every coding truncates toward zero, and a value that does not fit
// is refused before anything is sent, never wrapped.
#pragma once

#include <cmath>

namespace rp258 {

// Whether v, truncated toward zero, lies within lo..hi; never for not a number.
inline bool truncates_within(double v, double lo, double hi) {
  if (std::isnan(v)) return false;
  const double t = std::trunc(v);
  return t >= lo && t <= hi;
}
// An unsigned word; a value a float's rounding puts a hair below zero still
// codes as 0.
inline bool fits_word(double v) { return truncates_within(v, 0, 0xFFFF); }
// A word read back signed.
inline bool fits_short(double v) { return truncates_within(v, -32768, 32767); }
// A word taken signed where it is measured and unsigned where it is read
// back: its sixteen bits are the same either way.
inline bool fits_word_bits(double v) { return truncates_within(v, -32768, 0xFFFF); }
// A byte read back signed.
inline bool fits_signed_char(double v) { return truncates_within(v, -128, 127); }

}  // namespace rp258
