// The TX power calculation: the untuned power levels from the tuned ones.
//
// Types 8 and 13 fit a quadratic in the log domain through three tuned
// levels and may extrapolate the base level from the two lowest levels.
// The other types rescale two reference amplifier curves (DAC value over
// output power) through four tuned levels.
#include "pcit/tune_util.h"

#include <algorithm>

using namespace kp31x::tune;

namespace {

const char* const kCalc = "pcic_tx_pwr_tuning_calculation";

// Output power of level n, dBm.
double power_of(int n) { return (pcic_is_gsm900_group() ? 43.0 : 30.0) - 2.0 * n; }

// Amplifier DAC values at the output powers 41, 39 .. 1 dBm, before halving.
constexpr double kLowRange[21] = {1717, 1283, 980, 745, 569, 448, 358, 270, 192, 145, 109,
                                  80,   56,   39,  27,  18,  12,  8,   5,   3,   2};
constexpr double kHighRange[21] = {5200, 4200, 3300, 2600, 1919, 1517, 1203,
                                   953,  742,  514,  395,  299,  220,  163,
                                   118,  85,   60,   40,   27,   17,   11};
constexpr int kPoints = 21;

// A curve over the output powers C, piecewise linear between neighbours.
struct Curve {
  double x[kPoints];
  double slope[kPoints] = {};
  double intercept[kPoints] = {};

  void segments(const double* c) {
    for (int k = 0; k + 1 < kPoints; ++k) {
      slope[k] = (x[k] - x[k + 1]) / (c[k] - c[k + 1]);
      intercept[k] = x[k] - slope[k] * c[k];
    }
  }
  // The curve at power t: the first segment with c[k] - 2 < t <= c[k].
  bool at(const double* c, double t, double* out) const {
    for (int k = 0; k < kPoints; ++k)
      if (c[k] - 2 < t && t <= c[k]) {
        *out = slope[k] * t + intercept[k];
        return true;
      }
    *out = 0;
    return false;
  }
  double at(const double* c, double t) const {
    double v;
    at(c, t, &v);
    return v;
  }
  // The power where the curve equals d; 0 when no segment holds it. A
  // matching segment falls strictly, so its slope is never 0.
  double power_where(double d) const {
    for (int k = 0; k + 1 < kPoints; ++k)
      if (x[k + 1] < d && d <= x[k]) return (d - intercept[k]) / slope[k];
    return 0;
  }
};

void store_table(float* table, const double* v) {
  for (int k = 0; k < kPoints; ++k) table[k] = float(v[k]);
}

}  // namespace

namespace kp31x::tune {

void fill_untuned_levels() {
  float* lv = rec().power_level_values;
  const int first = pcic_first_power_level(), last = pcic_last_power_level();
  for (int i = 0; i < first; ++i) lv[i] = lv[first];
  for (int i = last + 1; i <= 19; ++i) lv[i] = lv[last];
}

}  // namespace kp31x::tune

WORD pcic_tx_pwr_quadratic_fit() {
  PHONE_DATA_STR& d = rec();
  float* lv = d.power_level_values;
  const int first = pcic_first_power_level(), last = pcic_last_power_level();
  int ref[3];
  double x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    ref[k] = d.tx_pwr_ref_levels[k];
    if (ref[k] > 19) return pci_fail(PCI_INVALID_PARAMETER,
                                     "pcic_tx_pwr_tuning_calculation: 'reference level > 19!'");
    x[k] = power_of(ref[k]);
    y[k] = std::log10(double(lv[ref[k]])) + 1;
  }
  WORD status = PCI_OK;
  if (y[0] == y[1] || y[1] == y[2] || y[2] == y[0]) {
    status = pci_fail(PCI_MATH_ERROR,
                      "pcic_tx_pwr_tuning_calculation: 'y1 == y2 || y2 == y3 || y3 == y1'");
  } else {
    for (int level = first; level <= last; ++level) {
      if (level == ref[0] || level == ref[1] || level == ref[2]) continue;
      lv[level] = float(std::pow(10.0, lagrange3(x, y, power_of(level)) - 1));
    }
  }
  if (d.base_level_calculation) {
    // The straight line through the two lowest levels, base_offset dB below
    // the last one.
    const double xl = power_of(last), xp = xl + 2;
    const double s = (double(lv[last]) - lv[last - 1]) / (xl - xp);
    const double c = lv[last] - s * xl;
    double base = s * (xl - d.base_offset) + c;
    if (base > 1.0)
      base = 1.0;
    else if (base <= 0.0)
      base = 0.001;
    if (base >= 0 && base < lv[ref[0]])
      lv[20] = float(base);
    else
      status = pci_fail(PCI_MATH_ERROR,
                        "pcic_tx_pwr_tuning_calculation: 'base level calculation failed!'");
  }
  fill_untuned_levels();
  return status;
}

WORD pcic_tx_pwr_reference_rescale() {
  PHONE_DATA_STR& d = rec();
  float* lv = d.power_level_values;
  double c[kPoints];
  Curve a, b;
  for (int k = 0; k < kPoints; ++k) {
    a.x[k] = kLowRange[k] * 0.5;
    b.x[k] = kHighRange[k] * 0.5;
    c[k] = 41 - 2 * k;
  }
  store_table(d.tx_pwr_tables[0], a.x);
  store_table(d.tx_pwr_tables[1], b.x);
  store_table(d.tx_pwr_tables[4], c);
  a.segments(c);
  b.segments(c);

  const double d1 = lv[0] * 1023.0, d2 = lv[7] * 1023.0, d3 = lv[8] * 1023.0,
               d4 = lv[15] * 1023.0;
  const double* coef = d.tuning.coefficients;
  d.tuning.dac_points[0] = d1;
  d.tuning.dac_points[1] = d2;
  d.tuning.dac_points[2] = d3;
  d.tuning.dac_points[3] = d4;

  // High range: the curve B moved to the first tuned level, stretched to
  // the second.
  const double e1 = coef[0] - b.power_where(d1);
  const double v = b.at(c, coef[1] - e1);
  // Low range: the curve A moved to the third, stretched to the fourth.
  const double e2 = coef[2] - a.power_where(d3);
  const double u = a.at(c, coef[2] - e2);
  const double w = a.at(c, coef[3] - e2);
  if (v - d1 == 0 || w - u == 0)
    return pci_fail(PCI_MATH_ERROR, "pcic_tx_pwr_tuning_calculation: 'division by zero!'");
  Curve high, low;
  for (int k = 0; k < kPoints; ++k) {
    high.x[k] = d1 + (b.x[k] - d1) * (d2 - d1) / (v - d1);
    low.x[k] = d3 + (a.x[k] - u) * (d4 - d3) / (w - u);
  }
  store_table(d.tx_pwr_tables[2], high.x);
  store_table(d.tx_pwr_tables[3], low.x);
  high.segments(c);
  low.segments(c);

  // DAC values of levels 0..15; a level without a segment keeps its value.
  double dac[16];
  for (int n = 0; n < 16; ++n) {
    dac[n] = lv[n];
    double t;
    if (n < 8 ? high.at(c, 30 - 2 * n - e1, &t) : low.at(c, 14 - 2 * (n - 8) - e2, &t))
      dac[n] = t;
  }
  // As fractions of full scale relative to the base level.
  const double base = lv[20];
  bool over = false;
  for (int n = 0; n < 16; ++n) {
    if (dac[n] + base * 1023 > 1023) {
      lv[n] = float(1 - base - (over ? 0.002 : 0.0));
      over = true;
    } else {
      lv[n] = float(dac[n] / 1023);
    }
  }
  BYTE word[2];
  put_be_word(word, 0, d.tuning.coefficient_word);
  return pcic_mem_write(1, PCI_BLOCK_COEFFICIENT_WORD, sizeof word, word);
}

WORD pcic_tx_pwr_tuning_calculation() {
  pci_clear();
  return absolute_levels() ? pcic_tx_pwr_quadratic_fit() : pcic_tx_pwr_reference_rescale();
}

WORD pcic_tx_pwr_levels_order_check() {
  const float* lv = rec().power_level_values;
  const int first = pcic_first_power_level(), last = pcic_last_power_level();
  // Power falls with the level number. The 1800/1900 phones drive levels
  // 0..7 and 8.. in two amplifier ranges (the DSP word 12 control switches
  // at level 8), whose values do not compare across the switch.
  const int switch_level = dsp_word12_type() ? 8 : -1;
  for (int i = first; i < last; ++i)
    if (i + 1 != switch_level && lv[i] <= lv[i + 1]) return PCI_INVALID_PARAMETER;
  return PCI_OK;
}
