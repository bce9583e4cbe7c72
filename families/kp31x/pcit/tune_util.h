// What the tunings share: the record, the conversions of doubles to the
// integers the phone keeps, big-endian blocks and the quadratic through three
// points.
#pragma once

#include "pcit/pcit.h"
#include "proc/pci_status.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kp31x::tune {

inline PHONE_DATA_STR& rec() { return *phone_data; }

// Types 8 and 13 keep absolute power levels; 9 and 12 relative ones and the
// DSP word 12 control.
inline bool absolute_levels() {
  const BYTE t = rec().cellular_type;
  return t == PCI_TYPE_GSM900 || t == PCI_TYPE_DUAL;
}
inline bool dsp_word12_type() {
  const BYTE t = rec().cellular_type;
  return t == PCI_TYPE_GSM1800 || t == PCI_TYPE_GSM1900;
}

// Truncation toward zero into 32 bits; a value out of range or not a number
// ends at the nearest bound (0 for not a number).
inline std::int32_t trunc_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}
// A double kept as an unsigned 16-bit word: truncated, then its low 16 bits.
inline WORD as_u16(double v) { return WORD(static_cast<std::uint32_t>(trunc_i32(v))); }
// Whether a double truncated toward zero lies between lo and hi.
inline bool fits(double v, double lo, double hi) {
  if (std::isnan(v)) return false;
  const double t = std::trunc(v);
  return t >= lo && t <= hi;
}
// A double kept as an unsigned 16-bit word, truncated and held to 0 .. 65535.
inline WORD clamped_u16(double v) {
  const std::int32_t t = trunc_i32(v);
  return WORD(t < 0 ? 0 : t > 0xFFFF ? 0xFFFF : t);
}
// A double kept as a byte: truncated, then its low 8 bits.
inline BYTE low_byte(double v) { return BYTE(static_cast<std::uint32_t>(trunc_i32(v))); }

inline WORD be_word(const BYTE* b, int i) { return WORD(b[2 * i] << 8 | b[2 * i + 1]); }
inline void put_be_word(BYTE* b, int i, WORD w) {
  b[2 * i] = BYTE(w >> 8);
  b[2 * i + 1] = BYTE(w);
}

// The quadratic through (x[k], y[k]) at t; the x must be distinct.
inline double lagrange3(const double* x, const double* y, double t) {
  return y[0] * (t - x[1]) * (t - x[2]) / ((x[0] - x[1]) * (x[0] - x[2])) +
         y[1] * (t - x[0]) * (t - x[2]) / ((x[1] - x[0]) * (x[1] - x[2])) +
         y[2] * (t - x[0]) * (t - x[1]) / ((x[2] - x[0]) * (x[2] - x[1]));
}

// The builder's failed exchange as a PCI status with the builder's text.
using kp31x::pci_clear;
using kp31x::pci_fail;
using kp31x::pci_io;
using kp31x::pci_mapped;

// Levels below the first level of the band take its value, levels after the
// last one the last one's.
void fill_untuned_levels();

}  // namespace kp31x::tune
