// Tuning computations on the phone data block: TX power values and DAC
// values, the AFC zero crossing, the I/Q correction tables, AGC gain steps
// and the AGC value, receiver noise and the A/D calibration checks.
//
// They change only the block, send nothing, and answer a PCI status where
// a computation can fail.
#pragma once

#include "pci/phone_data.h"

#include <array>
#include <cstddef>

// ---- Parameters ---------------------------------------------------------------
// The parameters of the tuning items, one table per item, in the order of
// the values they stand for.
//
// TX power (515): levels 0 to 19, the base (20) and the second reference (21).
inline constexpr WORD kTxPowerParameters[22] = {293, 296, 299, 302, 305, 308, 311, 314, 317, 320, 323,
                                                326, 329, 332, 335, 338, 447, 448, 449, 450, 377, 378};
// RSSI (512): the 20 gain steps, and the 20 RSSI words (the variant with four
// readings: its four words, in 1/64 dB).
inline constexpr WORD kGainStepParameters[20] = {370, 265, 266, 267, 268, 269, 270, 271, 272, 273,
                                                 274, 275, 276, 277, 278, 279, 371, 372, 373, 374};
inline constexpr WORD kRssiParameters[20] = {395, 396, 397, 398, 399, 400, 401, 402, 403, 404,
                                             405, 406, 407, 408, 409, 410, 411, 412, 413, 414};
inline constexpr WORD kFourReadingParameters[4] = {395, 415, 416, 396};
// A/D calibrations: the A/D value (index) each parameter answers; the
// battery points 453 and 454 are measured.
struct RqAdAnswer {
  WORD parameter;
  int ad;
};
inline constexpr RqAdAnswer kChargerAnswers[] = {{291, 1}};                                            // 517
inline constexpr RqAdAnswer kAd540Answers[] = {{291, 1}, {292, 0}, {451, 2}, {452, 3}, {455, 6}, {456, 7}};  // 540

// The place of a parameter in its table, or -1.
template <std::size_t N>
constexpr int rq_pcit_parameter_index(const WORD (&table)[N], WORD parameter) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == parameter) return int(i);
  return -1;
}

// The quadratic through three points (xs[k], ys[k]), evaluated at `at`.
double rq_pcit_quadratic(const double* xs, const double* ys, double at);

// ---- TX power ----------------------------------------------------------------
// The default TX power table of the block's band, its base and second reference.
void rq_pcit_tx_power_defaults(RQ_PHONE_DATA& d);
// The variant offset d of the TX power conversions: 85, 62 or 30.
int rq_pcit_variant_offset(char variant);
// Block 0 (42 bytes) into the values and back; back gives 52, and leaves
// the block, when a value's word falls outside 0..65535.
void rq_pcit_tx_power_from_block(RQ_PHONE_DATA& d, const BYTE* block);
WORD rq_pcit_tx_power_to_block(const RQ_PHONE_DATA& d, BYTE* block);
// The DAC value of the current level: 52 when it reaches 1024.
WORD rq_pcit_tx_power_dac(const RQ_PHONE_DATA& d, WORD* high, WORD* low);
// A value clamped to (0, 1.0]: above 1.0 gives 1.0, not above 0 gives 0.001.
float rq_pcit_tx_power_clamp(float value);
// A step change: multiplied or divided by 1.0073 per step, then clamped.
float rq_pcit_tx_power_step(float value, int steps);
// The quadratic interpolation through the three anchor levels: 101 when the
// anchors do not strictly decrease or are not pairwise different; the
// table is then left as it was.
WORD rq_pcit_tx_power_compute(RQ_PHONE_DATA& d);
// The check before writing: values strictly decrease from the first to the
// top level (else 52).
WORD rq_pcit_tx_power_check(const RQ_PHONE_DATA& d);

// The combined tuning block (bank 1 block 3, 93 bytes) read at the start of
// normal mode into the TX power values, the AFC values and the RSSI words.
WORD rq_pcit_parameter_block_read();
void rq_pcit_parameter_block_from(RQ_PHONE_DATA& d, const BYTE* block);

// ---- AFC ---------------------------------------------------------------------
// From three AFC points and their frequency errors: the AFC value at error
// 0, the three errors around it and the slope; 101 when two points or two
// errors are equal.
WORD rq_pcit_afc_compute(RQ_PHONE_DATA& d, const float* x, const float* y);

// ---- TX I/Q ------------------------------------------------------------------
// The I and Q tables from the block's amplitude and phase.
void rq_pcit_iq_tables(RQ_PHONE_DATA& d);
// The two bytes of the offsets message: offset A bits 4-2; offset A bits 1-0
// in bits 7-6 with offset B bits 4-0.
std::array<BYTE, 2> rq_pcit_iq_offset_bytes(const RQ_PHONE_DATA& d);
// Block 8's four bytes into amplitude, phase and the 5-bit offsets.
void rq_pcit_iq_from_block(RQ_PHONE_DATA& d, const BYTE* block);
void rq_pcit_iq_to_block(const RQ_PHONE_DATA& d, BYTE* block);
// An offset changed by steps, kept within -16..15.
signed char rq_pcit_iq_offset_step(signed char offset, int steps);

// ---- RSSI and AGC --------------------------------------------------------------
// The gain steps from the 20 RSSI words (-99.0 each when the slope is 0).
void rq_pcit_rssi_compute(RQ_PHONE_DATA& d);
// The threshold at which the receiver gain flag turns on.
WORD rq_pcit_agc_threshold(const RQ_PHONE_DATA& d);
// The largest AGC dB value of the band: 81 GSM, 93 PCN.
WORD rq_pcit_agc_db_max(const RQ_PHONE_DATA& d);
// The AGC value from the AGC dB value, interpolated in the RSSI words (the
// last word from 57 dB above the threshold on).
WORD rq_pcit_agc_value(const RQ_PHONE_DATA& d, short* value);

// ---- Receiver noise ------------------------------------------------------------
// The power in dB of 150 samples (10 log10 of the mean square; a sum not
// above 0 is left unconverted).
float rq_pcit_burst_power(const short* samples, int n = 150);
// The powers of one burst: of the I samples, of the Q samples, and of
// both (10 log10 of the sum of the two mean squares).
struct RqBurstPower {
  float i, q, both;
};
RqBurstPower rq_pcit_burst_powers(const short* i_samples, const short* q_samples);
// The noise results from the noise N and the signal S with its I and Q powers.
void rq_pcit_noise_results(RQ_PHONE_DATA& d, float noise, float signal, float signal_i, float signal_q);

// ---- A/D calibration -----------------------------------------------------------
// The channel word and eight values an A/D calibration item writes; 52 when
// the battery points do not rise.
WORD rq_pcit_ad_calibration_values(const RQ_PHONE_DATA& d, WORD item, WORD* channel, WORD* values);
