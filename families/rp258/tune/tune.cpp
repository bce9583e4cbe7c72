/*
 * Carries out the tuning steps of the radio on a U_PHONE_DATA record: it sets the radio state,
 * turns readings into calibration values and moves them between the record, the DSP and the
 * EEPROM. A typical tuning saves mode and unit in saved_settings, switches the radio, waits for it
 * to settle, measures, calculates and stores, and its end step restores the saved state. Steps
 * that differ between projects are called through a RadioProject, for which kp381_radio supplies
 * the versions written here. Functions returning WORD give 0 for success, and a failing request
 * normally ends the sequence at once, with the earlier steps still in effect. The noise sums are
 * the one result kept outside the record.
 */
#include "tune/tune.h"

#include "items/items.h"
#include "msg/coding.h"
#include "msg/requests.h"

#include <fncore/core.h>

#include <plat/clock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace rp258 {

// The 64-bit factor keeps long waits from overflowing: 5000000 ms is more microseconds than 32
// bits hold.
void busy_wait_ms(unsigned ms) { plat::clk::wait_us(ms * 1000ull); }

using fncore::pci::kInvalidParameter;
using fncore::pci::kMath;
using fncore::pci::kWrongResponse;

namespace {

int trunc_int(double v) { return static_cast<int>(std::trunc(v)); }
// Goes through int so that a negative value keeps its two's-complement bits: -512 becomes 0xFE00.
WORD trunc_word(double v) { return static_cast<WORD>(trunc_int(v)); }


// The three adjusted power levels of a band and each level's abscissa.
struct Levels {
  // GSM adjusts levels 5, 13 and 15, the other band 0, 8 and 10; the levels between them are
  // interpolated.
  int first, middle, last;
  int x_offset;
};

// The four known pairs of each I/Q source table; the remaining pairs are
// not known and stay zero.
constexpr float kIqTableA[64][2] = {{-0.733f, -0.778f}, {-0.977f, -0.435f}, {-1.073f, -0.029f}, {-1.003f, 0.381f}};
constexpr float kIqTableB[64][2] = {{-1.063f, 0.143f}, {-0.947f, 0.537f}, {-0.673f, 0.87f}, {-0.28f, 1.062f}};

// Shared by all records. The average in a7 outlives the measurement that made it, because later
// single measurements are compared with it.
NoiseSums g_noise;

// The sixteen coded coefficients and the coded base, as the EEPROM table
// and the parameter block both begin; the test level starts as the base.
void decode_tx_table(U_PHONE_DATA& p, const BYTE* b);

}  // namespace

// Value at x of the parabola through three points; (0, 0), (1, 1) and (2, 4) give 9 at x = 3. Two
// equal abscissas would divide by zero, so callers with measured abscissas compare them first.
double lagrange(double x0, double y0, double x1, double y1, double x2, double y2, double x) {
  return y0 * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) + y1 * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
         y2 * (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
}

// --- memory -----------------------------------------------------------------

WORD w_eeprom_read(WORD item, WORD count, BYTE* buffer) { return w_msg_memory_read(1, 2, 0, 0, item, count, buffer); }
WORD w_eeprom_write(WORD item, WORD count, const BYTE* data) { return w_msg_memory_write(1, 2, 0, item, count, data); }

WORD w_dsp_word_write(WORD address, WORD value) {
  BYTE b[2];
  put_word(b, value);
  return w_msg_memory_write(2, 1, 0, address, 2, b);
}

// The caller's value is written only when the read succeeded.
WORD w_dsp_word_read(WORD address, WORD* value) {
  BYTE b[2] = {};
  if (WORD r = w_msg_memory_read(2, 1, 0, 0, address, 2, b)) return r;
  *value = get_word(b);
  return 0;
}

// --- radio state ------------------------------------------------------------

WORD w_tune_tx_control_apply(U_PHONE_DATA& p) {
  // The request and the pause come before the mode is looked at, so they take place even when the
  // combination is then refused.
  if (WORD r = w_msg_dsp_1e_request()) return r;
  busy_wait_ms(20);
  // Burst mode works with either unit and passes a flag for the transmitter. Continuous mode
  // exists for the receiver only; continuous transmission ends in kInvalidParameter.
  if (p.operation_mode == kBurst)
    return w_msg_tx_control_set(p.traffic_channel, p.traffic_channel, p.monitoring_channel, 1, 1, 1, 1,
                                p.active_unit == kTransmitter);
  if (p.active_unit == kReceiver)
    return w_msg_tx_control_set(p.continuous_channel, p.continuous_channel, p.monitoring_channel, 0, 1, 0, 0, 0);
  return kInvalidParameter;
}

// Data type 257 sends the bit pattern 0x55 throughout, 256 the eleven settings words of the
// current operation mode, and any other type zeros.
WORD w_tune_mode_settings_send(U_PHONE_DATA& p) {
  BYTE b[22] = {};
  if (p.tx_data_type == 257) {
    std::memset(b, 0x55, sizeof b);
  } else if (p.tx_data_type == 256) {
    const WORD* s = p.operation_mode == kBurst ? p.burst_settings : p.continuous_settings;
    for (int k = 0; k < 11; ++k) put_word(b + 2 * k, s[k]);
  }
  return w_msg_memory_write(2, 1, 0, kDspModeSettings, sizeof b, b);
}

// These callbacks work on the record alone, so no context is given. The table is built once and
// shared.
const RadioProject& kp381_radio() {
  static const RadioProject radio{
      [](U_PHONE_DATA& p, void*) { return w_tune_power_level_send(p); },
      [](U_PHONE_DATA& p, void*) { return w_tune_afc_send(p); },
      [](U_PHONE_DATA& p, void*) { return w_tune_agc_send(p); },
      [](U_PHONE_DATA& p, void*) { return w_dsp_parameters_read(p); },
      [](U_PHONE_DATA& p, void*) { return w_dsp_parameters_send(p); },
  };
  return radio;
}

// For the transmitter, level and settings are sent before TX control switches it on. For the
// receiver the order is reversed: the AGC word is sent once continuous reception is running.
WORD w_tune_active_unit_apply(U_PHONE_DATA& p, const RadioProject& radio) {
  if (p.active_unit == kTransmitter) {
    if (p.operation_mode == kBurst)
      if (WORD r = radio.send_level(p, radio.context)) return r;
    if (WORD r = w_tune_mode_settings_send(p)) return r;
    return w_tune_tx_control_apply(p);
  }
  if (WORD r = w_tune_tx_control_apply(p)) return r;
  return p.operation_mode == kContinuous ? radio.send_agc(p, radio.context) : 0;
}

// Sends the level whichever unit is active, so the change of operation mode finds a ramp or table
// that matches it.
WORD w_tune_operation_apply(U_PHONE_DATA& p, const RadioProject& radio) {
  if (WORD r = radio.send_level(p, radio.context)) return r;
  if (WORD r = w_tune_mode_settings_send(p)) return r;
  if (WORD r = w_tune_tx_control_apply(p)) return r;
  return both_continuous(p) ? radio.send_agc(p, radio.context) : 0;
}

// Sends the record's value in any operation mode; the parameter must be in place before command 4.
WORD w_tune_afc_send(U_PHONE_DATA& p) {
  if (WORD r = w_dsp_word_write(kDspParameter, p.afc_value)) return r;
  return w_dsp_word_write(kDspCommand, 4);
}

WORD w_tune_agc_threshold(const U_PHONE_DATA& p) { return p.band == 1 ? 36 : p.band == 3 ? 42 : 24; }

// The RSSI words lie 3 dB apart, and values between them are interpolated. With a threshold of 36
// and the default words, 82 dB leaves 46, which is word 15 and a remainder of 1: 321 + 15 / 3 =
// 326.
WORD w_tune_agc_word(const U_PHONE_DATA& p) {
  const int t = w_tune_agc_threshold(p);
  int v = p.agc_db;
  if (v >= t) v -= t;
  // Word 19 belongs to 57 dB and is the last one; without this line k + 1 would run past the
  // array.
  if (v >= 57) return p.rssi_words[19];
  const int k = v / 3;
  const double R0 = p.rssi_words[k], R1 = p.rssi_words[k + 1];
  return trunc_word((R1 - R0) * (v % 3) / 3 + R0);
}

// Sends the two fixed AGC cells, then the AGC word with command 3, and finally the switch. Each
// parameter has to be followed by its own command, since both commands take it from the same cell.
WORD w_tune_agc_send(U_PHONE_DATA& p) {
  if (!both_continuous(p)) return 0;
  if (WORD r = w_dsp_word_write(kDspAgc1, 192)) return r;
  if (WORD r = w_dsp_word_write(kDspAgc2, 192)) return r;
  if (WORD r = w_dsp_word_write(kDspParameter, p.agc_manual ? p.agc_word : w_tune_agc_word(p))) return r;
  if (WORD r = w_dsp_word_write(kDspCommand, 3)) return r;
  // The switch is on exactly when w_tune_agc_word has subtracted the threshold, so both must use
  // the same comparison.
  const WORD x = p.agc_manual ? (p.agc_flag_2 == 1) : (p.agc_db >= w_tune_agc_threshold(p));
  return w_tune_agc_switch(x);
}

WORD w_tune_agc_switch(WORD x) {
  if (WORD r = w_dsp_word_write(kDspParameter, x)) return r;
  return w_dsp_word_write(kDspCommand, 7);
}

// Asks the DSP which I/Q offset range applies. Bits 3 and 13 of the control word are cleared for
// the query and the old word is written back afterwards; the answer is bit 4 of the parameter
// cell. A failure before the answer leaves iq_fine at 0, the wide range.
WORD w_tune_iq_range_init(U_PHONE_DATA& p) {
  p.iq_fine = 0;
  WORD w = 0, answer = 0;
  if (WORD r = w_dsp_word_read(kDspIqControl, &w)) return r;
  if (WORD r = w_dsp_word_write(kDspIqControl, w & 0xDFF7)) return r;
  if (WORD r = w_dsp_word_write(kDspCommand, 16)) return r;
  if (WORD r = w_dsp_word_read(kDspParameter, &answer)) return r;
  p.iq_fine = (answer >> 4) & 1;
  return w_dsp_word_write(kDspIqControl, w);
}

// --- TX power ---------------------------------------------------------------

namespace {
// A coefficient is coded relative to the base less 1/16.5. With a base of 0.326, 0.7 becomes
// 0.4346 * 16384, sent as 7120.
double coefficient_code(float c, float base) { return 16384.0 * (c - (base - 1 / 16.5)); }
// A base of 0.326 gives 333.5 - 62, coded as 271, which reads back as 333 / 1023 or about 0.3255.
double base_code(float base) { return 1023.0 * base - 62; }
}  // namespace

WORD w_tune_coefficient_word(float c, float base) { return trunc_word(coefficient_code(c, base)); }
bool w_tune_coefficient_codable(float c, float base) {
  return fits_word(coefficient_code(c, base));
}
bool w_tune_base_codable(float base) {
  return fits_word(base_code(base));
}
// Returns 0 when everything fits, the reverse of the two bool checks above. The base comes first
// because each coefficient code depends on it.
WORD w_tune_tx_table_codable(const U_PHONE_DATA& p) {
  const float base = p.tx_power[kBaseLevel];
  if (!w_tune_base_codable(base)) return kInvalidParameter;
  for (int k = 0; k < 16; ++k)
    if (!w_tune_coefficient_codable(p.tx_power[k], base)) return kInvalidParameter;
  return 0;
}
// Undoes the coding only with the base that belongs to the word.
float w_tune_coefficient_value(WORD word, float base) {
  return static_cast<float>(word / 16384.0 + base - 1 / 16.5);
}
WORD w_tune_base_word(float base) { return trunc_word(base_code(base)); }
float w_tune_base_value(WORD word) { return static_cast<float>((word + 62) / 1023.0); }

// Seventeen values per band: the sixteen levels and the base. The test level has no default of its
// own and starts from the base.
void w_tune_tx_table_defaults(U_PHONE_DATA& p) {
  static constexpr float kGsm[17] = {0.7f,   0.7f,   0.7f,   0.7f,   0.7f,  0.7f,   0.66f,  0.628f, 0.569f,
                                     0.52f,  0.481f, 0.449f, 0.423f, 0.403f, 0.388f, 0.377f, 0.326f};
  static constexpr float kPcn[17] = {0.804f, 0.705f, 0.624f, 0.558f, 0.504f, 0.46f,  0.424f, 0.394f, 0.37f,
                                     0.351f, 0.337f, 0.337f, 0.337f, 0.337f, 0.337f, 0.337f, 0.292f};
  std::copy(std::begin(is_gsm(p) ? kGsm : kPcn), std::end(is_gsm(p) ? kGsm : kPcn), p.tx_power);
  p.tx_power[kTestLevel] = p.tx_power[kBaseLevel];
}

namespace {
void decode_tx_table(U_PHONE_DATA& p, const BYTE* b) {
  // The base stands behind the coefficients but must be decoded first, as it is needed for each of
  // them.
  const float base = w_tune_base_value(get_word(b + 32));
  for (int k = 0; k < 16; ++k) p.tx_power[k] = w_tune_coefficient_value(get_word(b + 2 * k), base);
  p.tx_power[kBaseLevel] = base;
  p.tx_power[kTestLevel] = base;
}
}  // namespace

WORD w_tune_tx_table_read(U_PHONE_DATA& p) {
  BYTE b[34];
  if (WORD r = w_eeprom_read(kItemTxTable, sizeof b, b)) return r;
  decode_tx_table(p, b);
  return 0;
}

// The words are coded with the exact base but decoded with the truncated one, so a coefficient can
// come back slightly lower: 0.7 with a base of 0.326 returns as about 0.6995.
WORD w_tune_tx_table_store(U_PHONE_DATA& p) {
  if (WORD r = w_tune_tx_table_codable(p)) return r;
  BYTE b[34];
  const float base = p.tx_power[kBaseLevel];
  for (int k = 0; k < 16; ++k) put_word(b + 2 * k, w_tune_coefficient_word(p.tx_power[k], base));
  put_word(b + 32, w_tune_base_word(base));
  return w_eeprom_write(kItemTxTable, sizeof b, b);
}

WORD w_tune_levels_in_order(const U_PHONE_DATA& p) { return w_tune_levels_in_order(p.tx_power, is_gsm(p)); }

// Compares levels 5 to 15 on GSM and 0 to 10 otherwise. Returns 0 only when each is greater than
// the next; equal neighbours or a NaN count as out of order.
WORD w_tune_levels_in_order(const float* c, bool gsm) {
  const int first = gsm ? 5 : 0;
  for (int l = first; l < first + 10; ++l)
    if (!(c[l] > c[l + 1])) return kInvalidParameter;
  return 0;
}

// Lays a parabola through the logarithms of the three adjusted levels and replaces the levels
// between them. The adjusted ones are not changed.
WORD w_tune_tx_curve(float* c, bool gsm) {
  const Levels lv = gsm ? Levels{5, 13, 15, 43} : Levels{0, 8, 10, 30};
  // The logarithm needs positive values. As first >= middle >= last is required too, testing the
  // last one for zero covers all three. Nothing has been changed when this returns.
  if (!(c[lv.middle] <= c[lv.first] && c[lv.middle] >= c[lv.last]) || c[lv.last] <= 0) return kMath;
  auto x = [&lv](int level) { return 2.0 * level - lv.x_offset; };
  // The added 1 shifts all three points alike and is taken off again before the power of ten.
  auto y = [c](int level) { return std::log10(static_cast<double>(c[level])) + 1; };
  for (int l = lv.first; l <= lv.last; ++l) {
    // The adjusted levels are the support points for each further pass, so they must not be
    // overwritten.
    if (l == lv.first || l == lv.middle || l == lv.last) continue;
    const double v = lagrange(x(lv.first), y(lv.first), x(lv.middle), y(lv.middle), x(lv.last), y(lv.last), x(l));
    c[l] = static_cast<float>(std::pow(10.0, v - 1));
  }
  return 0;
}

WORD w_tune_tx_power_calculate(U_PHONE_DATA& p) {
  float* c = p.tx_power;
  // An error is still returned at the end, but the fills below run in any case. The base and test
  // entries are not touched.
  const WORD result = w_tune_tx_curve(c, is_gsm(p));
  // Levels outside the adjusted range take the nearest adjusted one.
  if (is_gsm(p)) {
    std::fill(c, c + 5, c[5]);
  } else {
    std::fill(c + 11, c + 16, c[10]);
  }
  return result;
}

namespace {
// The ramp words of local mode for the record's power level; a ramp word is
// read signed, and one that does not fit refuses the level.
WORD local_ramp_words(const U_PHONE_DATA& p, WORD words[32]) {
  const WORD level = std::min<WORD>(p.tx_power_level, kTestLevel);
  const double c = p.tx_power[level], base = p.tx_power[kBaseLevel];
  // The floor the ramp starts from. A base below 62 / 1023, about 0.06, would make it negative, so
  // it is held at 0.
  const double b = std::max(0.0, 1023 * base - 62);
  const bool ramped = p.operation_mode == kBurst && level != kBaseLevel;
  // A blank ramp or a zero coefficient has no ramp scale.
  const double divisor = c * p.ramp[31];
  // Kept apart from kInvalidParameter, because w_tune_power_step treats the two differently.
  if (ramped && divisor == 0) return kMath;
  // Scales the ramp so that floor and rise together end at c * ramp[31]. With base 0.326, c 0.7
  // and a last ramp value of 1023 the floor is 271.5 and k about 0.621; the words run from -240 at
  // ramp value 0 to 204 at the end.
  const double k = ramped ? 1 - b / divisor : 0;
  for (int i = 0; i < 32; ++i) {
    if (p.operation_mode != kBurst) {
      words[i] = 0xFE00;
      continue;
    }
    // The base level has no rise: all 32 words are the same, -178 for a base of 0.326.
    const double v = level == kBaseLevel ? 1023 * base - 512 : b + c * k * p.ramp[i] - 512;
    if (!fits_short(v)) return kInvalidParameter;
    words[i] = trunc_word(v);
  }
  return 0;
}
}  // namespace

WORD w_tune_power_level_send(U_PHONE_DATA& p) {
  const WORD level = std::min<WORD>(p.tx_power_level, kTestLevel);
  if (p.phone_mode == kLocalMode) {
    WORD words[32];
    // All words are worked out before the first byte is sent, so a refused level leaves the
    // phone's ramp alone.
    if (WORD r = local_ramp_words(p, words)) return r;
    BYTE bytes[64];
    for (int i = 0; i < 32; ++i) put_word(bytes + 2 * i, words[i]);
    return w_msg_memory_write(2, 1, 0, kDspRamp, sizeof bytes, bytes);
  }
  if (WORD r = w_tune_tx_table_codable(p)) return r;
  BYTE bytes[32];
  for (int i = 0; i < 16; ++i) put_word(bytes + 2 * i, w_tune_coefficient_word(p.tx_power[i], p.tx_power[kBaseLevel]));
  if (WORD r = w_msg_memory_write(2, 1, 0, kDspCoefficients, sizeof bytes, bytes)) return r;
  const WORD last = is_gsm(p) ? 15 : 10;
  // A neighbouring level goes first so that the wanted one arrives as a change. The last level of
  // the band has to use the one below.
  if (WORD r = w_msg_tx_power_level_set(1, 0, 1, 0, level == last ? level - 1 : level + 1)) return r;
  return w_msg_tx_power_level_set(1, 0, 1, 0, level);
}

// Opens at the base level, and the level is sent before the transmitter is switched on.
WORD w_tune_tx_power_start(U_PHONE_DATA& p) {
  p.operation_mode = kBurst;
  p.tx_power_level = kBaseLevel;
  p.active_unit = kTransmitter;
  if (WORD r = w_tune_power_level_send(p)) return r;
  return w_tune_tx_control_apply(p);
}

// Items 293 to 338 in steps of three are levels 0 to 15, 377 is the base and 378 the test level.
WORD w_tune_power_step(U_PHONE_DATA& p, WORD item, int steps) {
  int index = -1;
  if (item >= 293 && item <= 338 && (item - 293) % 3 == 0) index = (item - 293) / 3;
  if (item == 377) index = kBaseLevel;
  if (item == 378) index = kTestLevel;
  if (index < 0) return kInvalidParameter;
  float& c = p.tx_power[index];
  const float before = c;
  // Held at 1 after each step, so further steps up have no effect there.
  for (int n = 0; n < steps; ++n) c = std::min(1.0f, c * 1.0073f);
  for (int n = 0; n < -steps; ++n) c /= 1.0073f;
  // A coefficient that has reached zero could not be scaled up again, so it restarts at 0.001.
  if (steps < 0 && c <= 0) c = 0.001f;
  const WORD level_before = p.tx_power_level;
  // local_ramp_words takes its level from the record, so this has to be set before the check.
  p.tx_power_level = static_cast<WORD>(index);
  // A step past what the table or the ramp can code is refused and sends
  // nothing.
  WORD words[32];
  // The whole table is tested, since a change of the base shifts the codes of all sixteen levels.
  WORD r = w_tune_tx_table_codable(p);
  // A ramp without a scale, reported as kMath, does not undo the step: the table keeps the new
  // value and w_tune_power_level_send returns the error.
  if (r == 0 && p.phone_mode == kLocalMode && local_ramp_words(p, words) == kInvalidParameter) r = kInvalidParameter;
  if (r) {
    c = before;
    p.tx_power_level = level_before;
    return r;
  }
  return w_tune_power_level_send(p);
}

void w_tune_ramp_defaults(U_PHONE_DATA& p) {
  static constexpr WORD kRise[21] = {1,   4,   10,  20,  38,  62,  96,  140, 192, 254, 326,
                                     404, 496, 574, 660, 756, 820, 888, 944, 986, 1012};
  const int zeros = is_gsm(p) ? 7 : 4;
  // The order matters: full scale everywhere, then the leading zeros, then the 21 rising values
  // over it. GSM ends with four words of 1023, the other band with seven.
  std::fill(p.ramp, p.ramp + 32, WORD(1023));
  std::fill(p.ramp, p.ramp + zeros, WORD(0));
  std::copy(kRise, kRise + 21, p.ramp + zeros);
}

WORD w_tune_ramp_read(U_PHONE_DATA& p) {
  BYTE b[64];
  if (WORD r = w_eeprom_read(kItemRamp, sizeof b, b)) return r;
  for (int i = 0; i < 32; ++i) p.ramp[i] = get_word(b + 2 * i);
  return 0;
}

// --- AFC --------------------------------------------------------------------

double w_tune_afc_target(int t) { return 0.084 * t * t * t - 6.7 * t * t - 7.6 * t + 3065; }

namespace {

// Frequency swing taken for 2047 AFC words. On GSM an error of 5800 therefore corresponds to about
// 204.7 words.
double afc_range(const U_PHONE_DATA& p) { return is_gsm(p) ? 58000 : 116000; }

// Sets the AFC word and reads the frequency error 100 ms later.
WORD afc_reading(U_PHONE_DATA& p, int dac, double* reading) {
  // The cast keeps the bits of a negative word.
  p.afc_value = static_cast<WORD>(dac);
  if (WORD r = w_tune_afc_send(p)) return r;
  busy_wait_ms(100);
  return w_msg_frequency_error_read(reading);
}

}  // namespace

// Finds the AFC word at which the frequency error meets the target for the present temperature. It
// estimates the word from one reading, measures there and 341 words to either side, and
// interpolates. The continuous receiver mode stays on until w_tune_afc_end restores the saved one.
WORD w_tune_afc_start(U_PHONE_DATA& p) {
  p.saved_settings[0] = p.operation_mode;
  p.saved_settings[1] = p.active_unit;
  p.operation_mode = p.active_unit = kContinuous;
  if (WORD r = w_tune_tx_control_apply(p)) return r;
  busy_wait_ms(500);
  if (WORD r = w_msg_dsp_1e_request()) return r;
  busy_wait_ms(100);
  double e0 = 0;
  if (WORD r = afc_reading(p, 0, &e0)) return r;
  const double B = afc_range(p);
  // The word that should cancel the error just read, assuming the nominal swing.
  const double d0 = -(e0 * kHzPerUnit) * 2047 / B;
  // These limits keep all three points inside the word range: 682 + 341 = 1023 and -683 - 341 =
  // -1024.
  if (d0 > 682) return kMath;
  if (d0 < -683) return kWrongResponse;
  // Order is centre, low, high; for d0 = -204.7 the words are -204, -545 and 136.
  const int dac[3] = {trunc_int(d0 + 0.5), trunc_int(d0 - 341 + 0.5), trunc_int(d0 + 341 + 0.5)};
  double reading[3];
  for (int k = 0; k < 3; ++k)
    if (WORD r = afc_reading(p, dac[k], &reading[k])) return r;
  // F1 is the centre, F0 the low and F2 the high point.
  const double F1 = reading[0] * kHzPerUnit, F0 = reading[1] * kHzPerUnit, F2 = reading[2] * kHzPerUnit;
  signed char t = 0;
  if (WORD r = w_msg_temperature_read(&t)) return r;
  p.temperature = t;
  // The target is a cubic in the temperature; a reading of 25 gives exactly 0.
  const double P = w_tune_afc_target(t);
  // The frequencies serve as abscissas next, and equal ones would divide by zero.
  if (F0 == F1 || F1 == F2 || F0 == F2) return kMath;
  // Interpolates the word as a function of frequency and so gets the word for the target directly.
  // The lambda below goes the other way, from word to frequency, to predict the errors around A.
  const double A = lagrange(F1, dac[0], F0, dac[1], F2, dac[2], P);
  auto f = [&](double x) { return lagrange(dac[2], F2, dac[0], F1, dac[1], F0, x); };
  const double coefficients[3] = {f(A - 341) - P, f(A) - P, f(A + 341) - P};
  for (int k = 0; k < 3; ++k) {
    // The same three values in two units: scaled by kHzPerUnit here, and below in the unit of the
    // raw reading, which is the one stored and sent to the DSP.
    p.afc_coefficients[k] = static_cast<float>(coefficients[k]);
    p.afc_working_coefficients[k] = static_cast<float>(coefficients[k] / kHzPerUnit);
  }
  p.afc_slope = static_cast<float>((reading[2] - reading[1]) / 682 * 55);
  // Sorted here as low, centre, high, unlike the dac array.
  p.afc_working_values[0] = static_cast<float>(dac[1]);
  p.afc_working_values[1] = static_cast<float>(dac[0]);
  p.afc_working_values[2] = static_cast<float>(dac[2]);
  p.afc_value = static_cast<WORD>(trunc_int(A + 0.5));
  return 0;
}

// Corrects the AFC value without measuring the curve again. The stored coefficients are turned
// into word offsets by the nominal swing and interpolated at the target, and the result is added
// to the present value. The temperature is the one the start step recorded.
WORD w_tune_afc_calculate(U_PHONE_DATA& p) {
  const double B = afc_range(p);
  double g[3], y[3];
  for (int k = 0; k < 3; ++k) {
    g[k] = p.afc_working_coefficients[k] * kHzPerUnit;
    y[k] = -g[k] * 2047 / B;
  }
  const double P = w_tune_afc_target(p.temperature);
  if (g[0] == g[1] || g[1] == g[2] || g[0] == g[2]) return kMath;
  // A new value past what the AFC word holds is no tuning result.
  const double value = std::trunc(lagrange(g[0], y[0], g[1], y[1], g[2], y[2], P)) + static_cast<short>(p.afc_value);
  if (!fits_short(value)) return kMath;
  if (WORD r = w_afc_value_set(p, 261, static_cast<WORD>(static_cast<int>(value)))) return r;
  // The new word needs time to act before the remaining error is read.
  busy_wait_ms(100);
  double e = 0;
  if (WORD r = w_msg_frequency_error_read(&e)) return r;
  p.afc_frequency_error = static_cast<float>(e * kHzPerUnit);
  return 0;
}

WORD w_tune_afc_store(U_PHONE_DATA& p) {
  // The slope and the coefficients are read back signed.
  if (!fits_short(p.afc_slope * 8192.0)) return kInvalidParameter;
  for (float c : p.afc_working_coefficients)
    if (!fits_short(c * 2048.0)) return kInvalidParameter;
  // Slope, three coefficients and the AFC value. The value is a word already and is stored with
  // its bits unchanged.
  BYTE b[10];
  put_word(b, trunc_word(p.afc_slope * 8192.0));
  for (int k = 0; k < 3; ++k) put_word(b + 2 + 2 * k, trunc_word(p.afc_working_coefficients[k] * 2048.0));
  put_word(b + 8, p.afc_value);
  return w_eeprom_write(kItemAfc, sizeof b, b);
}

// Op 7 restores the mode and unit from before the tuning; other ops send the present state again.
// The AFC word goes out in either case, with the value the record now holds.
WORD w_tune_afc_end(U_PHONE_DATA& p, WORD op) {
  if (op == 7) {
    p.operation_mode = p.saved_settings[0];
    p.active_unit = p.saved_settings[1];
  }
  if (WORD r = w_tune_tx_control_apply(p)) return r;
  if (both_continuous(p))
    if (WORD r = w_tune_agc_send(p)) return r;
  if (WORD r = w_tune_afc_send(p)) return r;
  return w_dsp_parameters_send(p);
}

// --- RSSI -------------------------------------------------------------------

WORD w_tune_rssi_start(U_PHONE_DATA& p) {
  p.saved_settings[0] = p.operation_mode;
  p.saved_settings[1] = p.active_unit;
  p.operation_mode = p.active_unit = kContinuous;
  if (WORD r = w_tune_tx_control_apply(p)) return r;
  // Set here only after the radio has switched.
  p.active_tuning = 512;
  return 0;
}

WORD w_tune_dsp_version(double* version) {
  // The zero fill lets an empty text be read as version 0, and leaves room to take four characters
  // from it.
  char text[81] = {};
  if (w_product_data_read(279, text, sizeof text)) return fncore::pci::kNoResponse;
  // The version is the number in characters 1..4 ("5.55").
  *version = std::atof(std::string(text + (text[0] ? 1 : 0), 4).c_str());
  return 0;
}

// From version 5.55 on, GSM uses 80 for the low and 50 for the high reference; all other cases use
// 75 and 45. The small tolerance keeps a parsed 5.55 from failing the comparison through rounding.
BYTE w_tune_rssi_parameter(const U_PHONE_DATA& p, double version, WORD item) {
  const bool low = item == kRssiLowReference;
  return version >= 5.55 - 1e-9 && is_gsm(p) ? (low ? 80 : 50) : (low ? 75 : 45);
}

WORD w_tune_rssi_reference_set(U_PHONE_DATA& p, WORD item) {
  double version = 0;
  if (WORD r = w_tune_dsp_version(&version)) return r;
  // Without a readable version there is no way to choose the parameter: the old samples stay and
  // the step counts as done.
  if (version == 0) return 0;
  return w_msg_rssi_samples_read(w_tune_rssi_parameter(p, version, item), p.rssi_words);
}

// Expresses each sample as its distance in dB from a straight line. s is the mean rise per dB,
// taken from word 0 over distances of 3 dB per index, and t / 19 shifts the line by the mean
// deviation. The default words 96, 111, 126 and so on give s = 5 and coefficients of 0.
WORD w_tune_rssi_calculate(U_PHONE_DATA& p) {
  const WORD* R = p.rssi_words;
  double s = 0;
  for (int i = 1; i < 20; ++i) s += (static_cast<double>(R[i]) - R[0]) / (3.0 * i);
  s /= 19;
  // Without a rise the division by s is impossible; -99 in all places marks that.
  if (s == 0) {
    std::fill(p.rssi_coefficients, p.rssi_coefficients + 20, -99.0f);
    return 0;
  }
  double t = 0;
  for (int i = 1; i < 20; ++i) t += 3 * i * s + R[0] - R[i];
  for (int i = 0; i < 20; ++i) p.rssi_coefficients[i] = static_cast<float>((R[i] - (3 * i * s + R[0] - t / 19)) / s);
  return 0;
}

WORD w_tune_rssi_store(U_PHONE_DATA& p) {
  BYTE b[40];
  for (int i = 0; i < 20; ++i) put_word(b + 2 * i, p.rssi_words[i]);
  return w_eeprom_write(kItemRssi, sizeof b, b);
}

// --- I/Q --------------------------------------------------------------------

WORD w_tune_iq_read(U_PHONE_DATA& p) {
  BYTE b[4];
  if (WORD r = w_eeprom_read(kItemIq, sizeof b, b)) return r;
  // The bytes are signed, in the order gain, phase, offset I, offset Q; w_tune_iq_write must keep
  // the same order.
  p.iq_gain = static_cast<signed char>(b[0]);
  p.iq_phase = static_cast<signed char>(b[1]);
  p.iq_offset_i = static_cast<signed char>(b[2]);
  p.iq_offset_q = static_cast<signed char>(b[3]);
  return 0;
}

WORD w_tune_iq_write(U_PHONE_DATA& p) {
  const BYTE b[4] = {static_cast<BYTE>(p.iq_gain), static_cast<BYTE>(p.iq_phase), static_cast<BYTE>(p.iq_offset_i),
                     static_cast<BYTE>(p.iq_offset_q)};
  return w_eeprom_write(kItemIq, sizeof b, b);
}

WORD w_tune_iq_offsets_send(U_PHONE_DATA& p) { return w_msg_iq_offset_set(p.iq_offset_i, p.iq_offset_q); }

// Puts the transmitter into burst mode at a fixed middle level and channel, then loads offsets and
// waveform. Level, mode, unit and channel in the record are overwritten and not saved here.
WORD w_tune_iq_start(U_PHONE_DATA& p, const RadioProject& radio) {
  p.active_unit = kTransmitter;
  p.tx_power_level = is_gsm(p) ? 10 : 5;
  p.operation_mode = kBurst;
  p.traffic_channel = is_gsm(p) ? 60 : 187;
  if (WORD r = radio.send_level(p, radio.context)) return r;
  if (p.tx_data_type == 256) {
    p.tx_data_type = 257;
    if (WORD r = w_tune_mode_settings_send(p)) return r;
  }
  if (WORD r = w_tune_tx_control_apply(p)) return r;
  if (WORD r = w_tune_iq_offsets_send(p)) return r;
  return w_tune_iq_waveform_send(p);
}

WORD w_tune_iq_step(U_PHONE_DATA& p, WORD item, int steps) {
  // The sum is formed in int and clamped before the cast, so a large step stops at the limit and
  // does not wrap.
  auto step = [steps](signed char& v, int lo, int hi) { v = static_cast<signed char>(std::clamp(v + steps, lo, hi)); };
  const int lo = p.iq_fine == 1 ? -8 : -32, hi = p.iq_fine == 1 ? 7 : 31;
  switch (item) {
    case 348: step(p.iq_offset_i, lo, hi); return w_tune_iq_offsets_send(p);
    case 349: step(p.iq_offset_q, lo, hi); return w_tune_iq_offsets_send(p);
    // Phase and gain are built into the waveform, so a change means computing and sending all four
    // blocks; the offsets have a message of their own.
    case 350: step(p.iq_phase, -128, 127); return w_tune_iq_waveform_send(p);
    case 351: step(p.iq_gain, -128, 127); return w_tune_iq_waveform_send(p);
    default: return kInvalidParameter;
  }
}

// Predistorts 128 I/Q pairs by gain and phase and scales them to signed bytes. phi must stay away
// from 90 degrees because of tan and cos; the sender keeps it within 64 degrees.
void w_tune_iq_waveform_compute(U_PHONE_DATA& p, BYTE fine, double a, double b, double phi) {
  const auto& table = fine == 1 ? kIqTableA : kIqTableB;
  double i_out[128], q_out[128];
  for (int n = 0; n < 128; ++n) {
    // Pairs 64..127 are pairs 0..63 with I and Q exchanged.
    const double I = n < 64 ? table[n][0] : table[n - 64][1];
    const double Q = n < 64 ? table[n][1] : table[n - 64][0];
    const double sign = n < 64 ? -1 : 1;
    i_out[n] = (I + sign * std::tan(phi) * Q) / a;
    q_out[n] = Q / (b * std::cos(phi));
  }
  double m = 0;
  for (int n = 0; n < 128; ++n) m = std::max({m, std::fabs(i_out[n]), std::fabs(q_out[n])});
  const double S = fine == 1 ? 80 : 127;
  for (int n = 0; n < 128; ++n) {
    // Adding 0.5 before floor rounds to the nearest value, and the results stay within plus or
    // minus S. A waveform of zeros has no peak to divide by and stays zero.
    p.iq_i[n] = static_cast<signed char>(m > 0 ? std::floor(S * i_out[n] / m + 0.5) : 0);
    p.iq_q[n] = static_cast<signed char>(m > 0 ? std::floor(S * q_out[n] / m + 0.5) : 0);
  }
}

WORD w_tune_iq_waveform_send(U_PHONE_DATA& p) {
  // A gain step is 0.1 dB and a phase step half a degree: a gain of 20 gives a factor of 1.259, a
  // phase of 10 gives 5 degrees.
  w_tune_iq_waveform_compute(p, p.iq_fine, std::pow(10.0, p.iq_gain * 0.005), 1.0, p.iq_phase * 0.5 * M_PI / 180);
  for (int b = 0; b < 4; ++b) {
    WORD words[32];
    for (int k = 0; k < 32; ++k)
      words[k] = static_cast<WORD>(static_cast<BYTE>(p.iq_i[32 * b + k]) << 8 | static_cast<BYTE>(p.iq_q[32 * b + k]));
    if (WORD r = w_msg_iq_table_block_set(b, words)) return r;
  }
  return 0;
}

WORD w_tune_iq_waveform_store(U_PHONE_DATA& p) {
  for (int b = 0; b < 4; ++b) {
    BYTE bytes[64];
    for (int k = 0; k < 32; ++k) {
      bytes[2 * k] = static_cast<BYTE>(p.iq_i[32 * b + k]);
      bytes[2 * k + 1] = static_cast<BYTE>(p.iq_q[32 * b + k]);
    }
    if (WORD r = w_eeprom_write(kItemWaveform + b, sizeof bytes, bytes)) return r;
  }
  return 0;
}

// If the waveform fails to store, the four setting bytes have already been written.
WORD w_tune_iq_store(U_PHONE_DATA& p) {
  if (WORD r = w_tune_iq_write(p)) return r;
  return w_tune_iq_waveform_store(p);
}

// --- A/D --------------------------------------------------------------------

WORD w_tune_battery_ad_store(U_PHONE_DATA& p) {
  BYTE b[2];
  put_word(b, p.ad[kAdBattery]);
  return w_eeprom_write(kItemBatteryAd, 2, b);
}

WORD w_tune_charger_ad_store(U_PHONE_DATA& p) {
  BYTE b[2];
  put_word(b, p.ad[kAdCharger]);
  return w_eeprom_write(kItemChargerAd, 2, b);
}

// --- noise ------------------------------------------------------------------

NoiseSums& noise_sums() { return g_noise; }

// Saves the AGC settings as well as mode and unit, because the measurement runs with automatic AGC
// at the noise reference level.
WORD w_tune_noise_start(U_PHONE_DATA& p) {
  p.saved_settings[0] = p.operation_mode;
  p.saved_settings[1] = p.active_unit;
  p.saved_agc_db = p.agc_db;
  p.saved_agc_manual = p.agc_manual;
  p.agc_manual = 0;
  p.operation_mode = p.active_unit = kContinuous;
  // The reference may be held with either sign; -93 and 93 both give 93 dB.
  p.agc_db = static_cast<WORD>(std::abs(trunc_int(p.noise[kNoiseReference])));
  if (WORD r = w_tune_tx_control_apply(p)) return r;
  busy_wait_ms(500);
  if (WORD r = w_msg_dsp_1e_request()) return r;
  // Sent last, since w_tune_agc_send does nothing until mode and unit are continuous.
  return w_tune_agc_send(p);
}

WORD w_tune_noise_end(U_PHONE_DATA& p) {
  p.operation_mode = p.saved_settings[0];
  p.active_unit = p.saved_settings[1];
  p.agc_db = p.saved_agc_db;
  p.agc_manual = p.saved_agc_manual;
  // The record has its old values back before the radio is switched, because this call and the AGC
  // below read them from there.
  if (WORD r = w_tune_tx_control_apply(p)) return r;
  busy_wait_ms(500);
  if (WORD r = w_msg_dsp_1e_request()) return r;
  return both_continuous(p) ? w_tune_agc_send(p) : 0;
}

// Mean square of 150 samples for each channel, in dB. The total adds the powers before taking the
// logarithm, so two channels of 20 dB each give about 23 dB and not 40.
void w_tune_noise_sums(const short* first, const short* second) {
  double pf = 0, pq = 0;
  for (int i = 0; i < 150; ++i) {
    pf += static_cast<double>(first[i]) * first[i];
    pq += static_cast<double>(second[i]) * second[i];
  }
  pf /= 150;
  pq /= 150;
  double pt = pf + pq;
  // A power of zero has no logarithm and stays 0.
  auto db = [](double v) { return v > 0 ? 10 * std::log10(v) : v; };
  g_noise.pf = db(pf);
  g_noise.pq = db(pq);
  g_noise.pt = db(pt);
}

WORD w_tune_noise_measure(U_PHONE_DATA& p, WORD item) {
  short first[150], second[150];
  const BYTE value = static_cast<BYTE>(trunc_int(p.noise[kNoiseReference]));
  // Item 375 averages the totals of seven measurements, in dB, as the reference for later ones.
  // Other items measure once and leave a7 alone. A failed read returns before the record's results
  // change.
  if (item == 375) {
    double sum = 0;
    for (int n = 0; n < 7; ++n) {
      if (WORD r = w_msg_noise_samples_read(value, first, second)) return r;
      w_tune_noise_sums(first, second);
      sum += g_noise.pt;
    }
    g_noise.a7 = sum / 7;
  } else {
    if (WORD r = w_msg_noise_samples_read(value, first, second)) return r;
    w_tune_noise_sums(first, second);
  }
  p.noise[kNoise4] = static_cast<float>(70.64 - g_noise.pt);
  p.noise[kNoise5] = static_cast<float>(g_noise.pf - g_noise.pq);
  // Compares the latest total with the average: equal values give 4.64. The next line builds on
  // this result, so the order of the two must stay.
  p.noise[kNoise1] = static_cast<float>(4.64 - g_noise.a7 + g_noise.pt);
  p.noise[kNoise2] = static_cast<float>((is_gsm(p) ? -81.73 : -79.73) - p.noise[kNoise1]);
  return 0;
}

// --- parameters and defaults ------------------------------------------------

WORD w_dsp_parameters_read(U_PHONE_DATA& p) {
  // Layout: table and base in the first 34 bytes, slope at 34, three coefficients at 36, AFC value
  // at 42, twenty RSSI words at 44 and the parameter byte at 84. Slope and coefficients are read
  // as signed.
  BYTE b[85];
  if (WORD r = w_eeprom_read(kItemDspBlock, sizeof b, b)) return r;
  decode_tx_table(p, b);
  p.afc_slope = static_cast<short>(get_word(b + 34)) / 8192.0f;
  for (int k = 0; k < 3; ++k) p.afc_working_coefficients[k] = static_cast<short>(get_word(b + 36 + 2 * k)) / 2048.0f;
  p.afc_value = get_word(b + 42);
  // RSSI words that are all zero count as never measured, and the record keeps its own.
  if (std::any_of(b + 44, b + 84, [](BYTE v) { return v != 0; }))
    for (int i = 0; i < 20; ++i) p.rssi_words[i] = get_word(b + 44 + 2 * i);
  p.parameter_byte = b[84];
  return 0;
}

WORD w_dsp_parameters_send(U_PHONE_DATA& p) {
  return w_msg_dsp_parameters_set(0, p.tx_power, p.afc_slope, p.afc_working_coefficients[0],
                                  p.afc_working_coefficients[1], p.afc_working_coefficients[2], p.afc_value,
                                  p.rssi_words, p.parameter_byte);
}

// Fills the record only; nothing is sent to the phone. The band must be set beforehand, as levels,
// channels, ramp and power table depend on it.
void w_tune_defaults_set(U_PHONE_DATA& p) {
  static constexpr WORD kBurstSettings[11] = {47996, 51521, 8769, 17376, 17466, 19386, 29489, 15966, 22482, 65528, 65535};
  static constexpr WORD kContinuousSettings[11] = {47996, 51521, 8769, 17376, 17466, 19386,
                                                   29489, 15966, 22482, 42184, 13770};
  const bool gsm = is_gsm(p);
  p.active_unit = kReceiver;
  p.tx_power_level = gsm ? 15 : 10;
  p.operation_mode = kBurst;
  p.tx_data_type = 257;
  p.traffic_channel = p.continuous_channel = gsm ? 60 : 189;
  p.monitoring_channel = 1;
  p.agc_db = 81;
  p.noise[kNoiseReference] = gsm ? 93 : 81;
  std::copy(std::begin(kBurstSettings), std::end(kBurstSettings), p.burst_settings);
  std::copy(std::begin(kContinuousSettings), std::end(kContinuousSettings), p.continuous_settings);
  // Runs from 96 to 381 in steps of 15, a straight line of 5 units per dB.
  for (int k = 0; k < 20; ++k) p.rssi_words[k] = static_cast<WORD>(96 + 15 * k);
  p.display_cell = 94;
  w_tune_ramp_defaults(p);
  w_tune_tx_table_defaults(p);
  p.phone_mode = kNormalMode;
}

}  // namespace rp258
