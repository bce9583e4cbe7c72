// AFC: the zero crossing of the frequency error; TX I/Q: the correction
// tables and the offsets.
#include "pcit/tuning.h"

#include <fncore/core.h>

#include <algorithm>
#include <cmath>

using namespace fncore::pci;

namespace {

// Turns three measured frequency errors into the AFC value, and turns the I/Q amplitude, phase and
// offsets into sample tables and packed bytes. The AFC part interpolates in both directions: value
// over error to find the zero, then error over value around it. The I/Q part distorts the fixed
// waveform below and scales it to signed bytes, while the block functions move the four settings
// to and from four bytes. Everything works on the data passed in and nothing is sent from here.
constexpr signed char kBase[64][2] = {
    {-91, -88},  {-118, -46}, {-127, 3},  {-116, 51},  {-92, -88},  {-119, -46}, {-126, 3},  {-114, 49},
    {-84, -89},  {-103, -64}, {-107, -54}, {-99, -64}, {-84, -89},  {-102, -64}, {-107, -54}, {-101, -65},
    {84, -82},   {100, -63},  {107, -54}, {101, -65},  {84, -82},   {101, -63},  {107, -55}, {100, -64},
    {91, -81},   {116, -45},  {126, 2},   {115, 49},   {91, -81},   {116, -45},  {127, 2},   {117, 50},
    {91, 81},    {116, 45},   {127, -2},  {117, -50},  {91, 81},    {116, 45},   {126, -2},  {115, -49},
    {84, 82},    {101, 63},   {107, 55},  {100, 64},   {84, 82},    {100, 63},   {107, 54},  {101, 65},
    {-84, 89},   {-102, 64},  {-107, 54}, {-101, 65},  {-84, 89},   {-103, 64},  {-107, 54}, {-99, 64},
    {-92, 88},   {-119, 46},  {-126, -3}, {-114, -49}, {-91, 88},   {-118, 46},  {-127, -3}, {-116, -51}};

// A 5-bit two's-complement field.
signed char five_bits(int v) { return static_cast<signed char>((v & 0x10) ? (v & 0x1F) - 32 : (v & 0x1F)); }

}  // namespace

// Lagrange interpolation through three points. The xs must differ from each other or a division by
// zero follows; points (0, 0), (1, 1), (2, 4) give 9 at 3.
double rq_pcit_quadratic(const double* xs, const double* ys, double at) {
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    double term = ys[k];
    for (int j = 0; j < 3; ++j)
      if (j != k) term *= (at - xs[j]) / (xs[k] - xs[j]);
    sum += term;
  }
  return sum;
}

// Both sets must be distinct because each serves once as the xs. Points -100, 0, 100 with errors
// -1, 1, 3 give the value -50, a centre error of 0, outer errors of -6.82 and 6.82 and a slope of
// 1.1.
WORD rq_pcit_afc_compute(RQ_PHONE_DATA& d, const float* x, const float* y) {
  const double X[3] = {x[0], x[1], x[2]}, Y[3] = {y[0], y[1], y[2]};
  if (X[0] == X[1] || X[1] == X[2] || X[0] == X[2]) return kMath;
  if (Y[0] == Y[1] || Y[1] == Y[2] || Y[0] == Y[2]) return kMath;
  // The AFC value is where the quadratic through (Y, X) meets Y = 0; one past
  // the signed word it is sent in is no result, and the data keep theirs.
  const double afc = std::trunc(rq_pcit_quadratic(Y, X, 0.0));
  if (!(afc >= -32768 && afc <= 32767)) return kMath;
  for (int k = 0; k < 3; ++k) d.afc_points[k] = WORD(short(X[k]));
  d.afc_value = WORD(short(afc));
  d.low_frequency_error = float(rq_pcit_quadratic(X, Y, afc - 341));
  d.centre_frequency_error = float(rq_pcit_quadratic(X, Y, afc));
  d.high_frequency_error = float(rq_pcit_quadratic(X, Y, afc + 341));
  d.afc_slope = float(55.0 * (Y[2] - Y[0]) / (X[2] - X[0]));
  return kOk;
}

void rq_pcit_iq_tables(RQ_PHONE_DATA& d) {
  // Amplitude counts in 0.1 dB and phase in half degrees: an amplitude of 20 gives a factor of
  // about 1.26, a phase of 2 gives 1 degree.
  const double g = std::pow(10.0, 0.005 * d.iq_amplitude);
  const double phi = d.iq_phase * 0.5 * M_PI / 180.0;
  double is[128], qs[128];
  double m = 0;
  // The second half repeats the base waveform (the same samples for every
  // variant); it gets the opposite sign of the phase correction.
  for (int k = 0; k < 128; ++k) {
    const double i = kBase[k % 64][0] / 127.0, q = kBase[k % 64][1] / 127.0;
    is[k] = (k < 64 ? i - std::tan(phi) * q : i + std::tan(phi) * q) / g;
    qs[k] = q / std::cos(phi);
    m = std::max({m, std::fabs(is[k]), std::fabs(qs[k])});
  }
  for (int k = 0; k < 128; ++k) {
    d.i_table[k] = static_cast<signed char>(std::floor(127.0 * is[k] / m + 0.5));
    d.q_table[k] = static_cast<signed char>(std::floor(127.0 * qs[k] / m + 0.5));
  }
}

// The first offset is split over both bytes: -3 and 5 are 11101 and 00101 in binary and give 7 and
// 0x45.
std::array<BYTE, 2> rq_pcit_iq_offset_bytes(const RQ_PHONE_DATA& d) {
  const int a = d.iq_offset_a & 0x1F, b = d.iq_offset_b & 0x1F;
  return {BYTE(a >> 2 & 0x07), BYTE((a & 0x03) << 6 | b)};
}

void rq_pcit_iq_from_block(RQ_PHONE_DATA& d, const BYTE* block) {
  d.iq_amplitude = static_cast<signed char>(block[0]);
  d.iq_phase = static_cast<signed char>(block[1]);
  d.iq_offset_a = five_bits((block[2] & 0x07) << 2 | block[3] >> 6);
  d.iq_offset_b = five_bits(block[3] & 0x1F);
}

void rq_pcit_iq_to_block(const RQ_PHONE_DATA& d, BYTE* block) {
  const auto offsets = rq_pcit_iq_offset_bytes(d);
  block[0] = BYTE(d.iq_amplitude);
  block[1] = BYTE(d.iq_phase);
  block[2] = offsets[0];
  block[3] = offsets[1];
}

signed char rq_pcit_iq_offset_step(signed char offset, int steps) {
  return static_cast<signed char>(std::clamp(offset + steps, -16, 15));
}
