// RSSI gain steps and the AGC value, receiver noise, and the values the
// A/D calibration items write.
#include "pcit/tuning.h"
#include "pci/family.h"

#include <fncore/core.h>

#include <cmath>

using namespace fncore::pci;

namespace {
double R(const RQ_PHONE_DATA& d, int i) { return static_cast<short>(d.rssi[i]); }
}  // namespace

void rq_pcit_rssi_compute(RQ_PHONE_DATA& d) {
  double s = 0;
  for (int i = 1; i <= 19; ++i) s += (R(d, i) - R(d, 0)) / (3.0 * i);
  s /= 19;
  if (s == 0) {
    for (float& g : d.gain_steps) g = -99.0f;
    return;
  }
  double t = 0;
  for (int i = 1; i <= 19; ++i) t += 3.0 * i * s + R(d, 0) - R(d, i);
  for (int i = 0; i < 20; ++i) d.gain_steps[i] = float((R(d, i) - (3.0 * i * s + R(d, 0) - t / 19)) / s);
}

WORD rq_pcit_agc_threshold(const RQ_PHONE_DATA& d) {
  if (d.band == RQ_BAND_PCN) return d.variant == ' ' ? 24 : 33;
  return d.variant == ' ' ? 36 : 48;
}

WORD rq_pcit_agc_db_max(const RQ_PHONE_DATA& d) { return d.band == RQ_BAND_PCN ? 93 : 81; }

WORD rq_pcit_agc_value(const RQ_PHONE_DATA& d, short* value) {
  // The value indexes the RSSI words by v div 3 only below 57, so every
  // unsigned value stays within them. The receiver AGC test runs at the
  // receiver level (93 on GSM), above the range a user may set (parameter
  // 394 and the RF class refuse that).
  int v = d.agc_db;
  if (v >= rq_pcit_agc_threshold(d)) v -= rq_pcit_agc_threshold(d);
  if (v < 57) {
    const int k = v / 3;
    *value = static_cast<short>(R(d, k) + (R(d, k + 1) - R(d, k)) * (v % 3) / 3.0);
  } else {
    *value = static_cast<short>(R(d, 19));
  }
  return kOk;
}

float rq_pcit_burst_power(const short* samples, int n) {
  double sum = 0;
  for (int k = 0; k < n; ++k) sum += double(samples[k]) * samples[k];
  return sum > 0 ? float(10.0 * std::log10(sum / n)) : float(sum);
}

RqBurstPower rq_pcit_burst_powers(const short* i_samples, const short* q_samples) {
  double si = 0, sq = 0;
  for (int k = 0; k < 150; ++k) {
    si += double(i_samples[k]) * i_samples[k];
    sq += double(q_samples[k]) * q_samples[k];
  }
  const double both = si / 150 + sq / 150;
  return {rq_pcit_burst_power(i_samples), rq_pcit_burst_power(q_samples),
          both > 0 ? float(10.0 * std::log10(both)) : float(both)};
}

void rq_pcit_noise_results(RQ_PHONE_DATA& d, float noise, float signal, float signal_i, float signal_q) {
  d.clipping_distance = 70.64f - signal;
  d.si_sq = signal_i - signal_q;
  d.snr = 4.64f - noise + signal;
  d.sensitivity = (d.band == RQ_BAND_PCN ? -79.73f : -81.73f) - d.snr;
}

WORD rq_pcit_ad_calibration_values(const RQ_PHONE_DATA& d, WORD item, WORD* channel, WORD* values) {
  const WORD* ad = d.ad;
  auto set = [&](WORD c, std::initializer_list<WORD> v) {
    *channel = c;
    int k = 0;
    for (WORD x : v) values[k++] = x;
    return WORD(kOk);
  };
  const bool battery_rises = d.first_battery_point < d.second_battery_point;
  switch (item) {
    case 518:
      // A one-point calibration ends with its own channel word and no order
      // to check.
      if (!rqfam::traits().battery_two_points) {
        return set(0x2100, {d.first_battery_point, d.second_battery_point, 0, 0, 0, ad[6], 0, 0});
      }
      if (!battery_rises) return kInvalidParameter;
      return set(0x2300, {d.first_battery_point, d.second_battery_point, 0, 0, 0, ad[6], 0, 0});
    case 517: return set(0x1000, {0, 0, 0, 0, ad[1], 0, 0, 0});
    case 540:
      if (!battery_rises) return kInvalidParameter;
      return set(rqfam::extended_variant(d.variant) ? 0xFF00 : 0x3F00,
                 {d.first_battery_point, d.second_battery_point, ad[3], ad[2], ad[1], ad[6], ad[7], d.lcd_ad});
    case 544: return set(0x0400, {0, 0, ad[3], 0, 0, 0, 0, 0});
    case 545: return set(0x0800, {0, 0, 0, ad[2], 0, 0, 0, 0});
    case 547: return set(0xC000, {0, 0, 0, 0, 0, 0, ad[7], d.lcd_ad});
    default: return kInvalidParameter;
  }
}
