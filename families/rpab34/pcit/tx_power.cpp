// TX power: the default table, the tuning block, DAC values, steps and the
// quadratic interpolation between three anchor levels.
#include "pcit/tuning.h"

#include "pci/family.h"

#include <fncore/core.h>

#include <cmath>

using namespace fncore::pci;

namespace {

WORD be16(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }
void put_be16(BYTE* p, WORD v) {
  p[0] = BYTE(v >> 8);
  p[1] = BYTE(v);
}

// The value a level word adds to: the base without the variant offset.
float level_origin(const RQ_PHONE_DATA& d) {
  return d.base_tx_power - float(rq_pcit_variant_offset(d.variant)) / 1023.0f;
}

}  // namespace

int rq_pcit_variant_offset(char variant) {
  if (rqfam::extended_variant(variant)) return 62;
  switch (variant) {
    case ')': return 30;
    default: return 85;
  }
}

void rq_pcit_tx_power_defaults(RQ_PHONE_DATA& d) {
  const rqfam::Traits& t = rqfam::traits();
  const float* table = d.band == RQ_BAND_PCN ? t.pcn_tx_defaults : t.gsm_tx_defaults;
  for (int i = 0; i < 20; ++i) d.tx_power[i] = table[i];
  d.base_tx_power = 0.151f;
  d.second_reference = 0.166f;
}

void rq_pcit_tx_power_from_block(RQ_PHONE_DATA& d, const BYTE* block) {
  d.base_tx_power = float(be16(block + 40) + rq_pcit_variant_offset(d.variant)) / 1023.0f;
  for (int i = 0; i < 20; ++i) d.tx_power[i] = float(be16(block + 2 * i)) / 16384.0f + level_origin(d);
}

// The words are rounded to the nearest step: the 32-bit values cannot hold
// every word exactly, and truncating would lower a block that is read and
// written back unchanged by one step each time. The level words count from
// the origin of the base word as the phone keeps it, so that a base moved
// off the word's grid by tuning leaves the levels reading back as written.
// A value that gives a word outside 0..65535 (a level below the origin, a
// base below the variant offset) cannot be stored: 52, and the block is
// left as it was.
WORD rq_pcit_tx_power_to_block(const RQ_PHONE_DATA& d, BYTE* block) {
  long words[21];
  words[20] = std::lround(double(d.base_tx_power) * 1023.0 - rq_pcit_variant_offset(d.variant));
  const double origin = double(words[20]) / 1023.0;
  for (int i = 0; i < 20; ++i) words[i] = std::lround((double(d.tx_power[i]) - origin) * 16384.0);
  for (long w : words)
    if (w < 0 || w > 0xFFFF) return kInvalidParameter;
  for (int i = 0; i < 21; ++i) put_be16(block + 2 * i, WORD(words[i]));
  return kOk;
}

WORD rq_pcit_tx_power_dac(const RQ_PHONE_DATA& d, WORD* high, WORD* low) {
  double h, l;
  if (d.power_level >= 20) {
    h = std::trunc(double(d.base_tx_power) * 1023.0);
    l = 0;
  } else {
    h = std::trunc(double(d.base_tx_power) * 1023.0 - rq_pcit_variant_offset(d.variant));
    l = std::trunc((double(d.tx_power[d.power_level]) - double(level_origin(d))) * 16384.0);
  }
  if (h + l / 16384.0 >= 1024.0 || h < 0 || l < 0) return kInvalidParameter;
  *high = WORD(h);
  *low = WORD(l);
  return kOk;
}

float rq_pcit_tx_power_clamp(float value) {
  if (value > 1.0f) return 1.0f;
  if (value <= 0.0f) return 0.001f;
  return value;
}

float rq_pcit_tx_power_step(float value, int steps) {
  for (int i = 0; i < steps; ++i) value *= 1.0073f;
  for (int i = 0; i > steps; --i) value /= 1.0073f;
  return rq_pcit_tx_power_clamp(value);
}

WORD rq_pcit_tx_power_compute(RQ_PHONE_DATA& d) {
  const int first = rq_pci_first_tx_level(d), top = rq_pci_top_tx_level(d);
  const int anchors[3] = {first, top - 2, top};
  const float* v = d.tx_power;
  if (!(v[first] > v[top - 2] && v[top - 2] > v[top])) return kMath;
  auto x = [&](int level) { return d.band == RQ_BAND_PCN ? 2.0 * level - 30 : 2.0 * level - 43; };
  double xs[3], ys[3];
  for (int k = 0; k < 3; ++k) {
    xs[k] = x(anchors[k]);
    ys[k] = std::log10(double(v[anchors[k]])) + 1;
  }
  if (ys[0] == ys[1] || ys[1] == ys[2] || ys[0] == ys[2]) return kMath;
  for (int level = first; level <= top; ++level)
    if (level != anchors[0] && level != anchors[1] && level != anchors[2])
      d.tx_power[level] = float(std::pow(10.0, rq_pcit_quadratic(xs, ys, x(level)) - 1));
  for (int level = 0; level < first; ++level) d.tx_power[level] = d.tx_power[first];
  for (int level = top + 1; level < 20; ++level) d.tx_power[level] = d.tx_power[top];
  return kOk;
}

WORD rq_pcit_tx_power_check(const RQ_PHONE_DATA& d) {
  const int first = rq_pci_first_tx_level(d), top = rq_pci_top_tx_level(d);
  for (int level = first; level < top; ++level)
    if (!(d.tx_power[level] > d.tx_power[level + 1])) return kInvalidParameter;
  return kOk;
}
