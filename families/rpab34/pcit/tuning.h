// Tuning computations on the phone data block: TX power values and DAC
// values, the AFC zero crossing, the I/Q correction tables, AGC gain steps
// and the AGC value, receiver noise and the A/D calibration checks.
//
// They change only the block, send nothing, and answer a PCI status where
// a computation can fail.
#pragma once

#include "pci/phone_data.h"

#include <array>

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
