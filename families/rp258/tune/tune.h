// The third family's tuning computations: the TX power coefficients and
// ramp, the AFC characteristic, the RSSI coefficients, the I/Q waveform and
// the noise figures, moved between the phone data, the phone's EEPROM and
// its signal processor. Each returns a PCI status: 0, the first failing
// request's, 101 for a computation whose input is unusable, 52 for an
// inconsistent table.
#pragma once

#include "data/phone_data.h"

#include <plat/types.h>

namespace rp258 {

// Signal-processor words and EEPROM items travel high byte first.
inline void put_word(BYTE* b, WORD w) {
  b[0] = static_cast<BYTE>(w >> 8);
  b[1] = static_cast<BYTE>(w);
}
inline WORD get_word(const BYTE* b) { return static_cast<WORD>(b[0] << 8 | b[1]); }
// The phone's settling times, waited on the platform clock.
void busy_wait_ms(unsigned ms);

// Signal-processor words.
inline constexpr WORD kDspModeSettings = 0x7F1D, kDspRamp = 0x7F1C, kDspCoefficients = 0x072C,
                      kDspIqControl = 0x7F13, kDspAgc1 = 0x7F20, kDspAgc2 = 0x7F21, kDspCommand = 0x7F23,
                      kDspParameter = 0x7F24;
// EEPROM items.
inline constexpr WORD kItemTxTable = 0, kItemRamp = 2, kItemAfc = 4, kItemDspBlock = 9, kItemBatteryAd = 22,
                      kItemChargerAd = 23, kItemWaveform = 25, kItemIq = 29, kItemRssi = 51;
// A frequency-error reading in hertz per unit.
inline constexpr double kHzPerUnit = 21552.276777602692;

WORD w_eeprom_read(WORD item, WORD count, BYTE* buffer);
WORD w_eeprom_write(WORD item, WORD count, const BYTE* data);
WORD w_dsp_word_write(WORD address, WORD value);
WORD w_dsp_word_read(WORD address, WORD* value);

// What differs between the hardware projects when the radio takes its
// settings: how the power level and ramp, the AFC value, the AGC and the
// signal-processor parameters go out, and how the parameters are read. The
// steps around them are the same.
struct RadioProject {
  using Step = WORD (*)(U_PHONE_DATA& p, void* context);
  Step send_level, send_afc, send_agc, read_parameters, send_parameters;
  void* context = nullptr;
};
// This project's own (the KP381 phones).
const RadioProject& kp381_radio();

// Radio state.
WORD w_tune_tx_control_apply(U_PHONE_DATA& p);
WORD w_tune_mode_settings_send(U_PHONE_DATA& p);
WORD w_tune_active_unit_apply(U_PHONE_DATA& p, const RadioProject& radio = kp381_radio());
WORD w_tune_operation_apply(U_PHONE_DATA& p, const RadioProject& radio = kp381_radio());
WORD w_tune_afc_send(U_PHONE_DATA& p);
WORD w_tune_agc_send(U_PHONE_DATA& p);
WORD w_tune_agc_switch(WORD x);
WORD w_tune_agc_threshold(const U_PHONE_DATA& p);
WORD w_tune_agc_word(const U_PHONE_DATA& p);
WORD w_tune_iq_range_init(U_PHONE_DATA& p);

// TX power.
void w_tune_tx_table_defaults(U_PHONE_DATA& p);
WORD w_tune_tx_table_read(U_PHONE_DATA& p);
WORD w_tune_tx_table_store(U_PHONE_DATA& p);
WORD w_tune_levels_in_order(const U_PHONE_DATA& p);
// The same on a table of coefficients by level: each of the band's levels
// 5..15 (GSM) or 0..10 (PCN) above the next.
WORD w_tune_levels_in_order(const float* c, bool gsm);
WORD w_tune_tx_power_calculate(U_PHONE_DATA& p);
// The interpolation through the band's three adjusted levels of a table of
// coefficients by level: 101 when they do not fall, and nothing changes.
WORD w_tune_tx_curve(float* c, bool gsm);
WORD w_tune_power_level_send(U_PHONE_DATA& p);
WORD w_tune_tx_power_start(U_PHONE_DATA& p);
WORD w_tune_power_step(U_PHONE_DATA& p, WORD item, int steps);
void w_tune_ramp_defaults(U_PHONE_DATA& p);
WORD w_tune_ramp_read(U_PHONE_DATA& p);
// The coefficient coding of the EEPROM table and of the coefficients the
// signal processor takes in normal mode. A coefficient codes only from
// base - 1/16.5 up to four above that, and the base only from 62/1023 on.
WORD w_tune_coefficient_word(float c, float base);
bool w_tune_coefficient_codable(float c, float base);
bool w_tune_base_codable(float base);
// 52 when a coefficient of levels 0..15 or the base would not code.
WORD w_tune_tx_table_codable(const U_PHONE_DATA& p);
float w_tune_coefficient_value(WORD word, float base);
WORD w_tune_base_word(float base);
float w_tune_base_value(WORD word);

// AFC.
WORD w_tune_afc_start(U_PHONE_DATA& p);
WORD w_tune_afc_calculate(U_PHONE_DATA& p);
WORD w_tune_afc_store(U_PHONE_DATA& p);
WORD w_tune_afc_end(U_PHONE_DATA& p, WORD op);
double w_tune_afc_target(int temperature);

// RSSI.
WORD w_tune_rssi_start(U_PHONE_DATA& p);
// The items of the RSSI references.
inline constexpr WORD kRssiLowReference = 354, kRssiHighReference = 355;
WORD w_tune_rssi_reference_set(U_PHONE_DATA& p, WORD item);
// The signal processor's version number (product data 279; 102 when it is
// not read) and the parameter of an RSSI reading by version, band and the
// reference item.
WORD w_tune_dsp_version(double* version);
BYTE w_tune_rssi_parameter(const U_PHONE_DATA& p, double version, WORD item);
WORD w_tune_rssi_calculate(U_PHONE_DATA& p);
WORD w_tune_rssi_store(U_PHONE_DATA& p);

// I/Q.
WORD w_tune_iq_read(U_PHONE_DATA& p);
WORD w_tune_iq_write(U_PHONE_DATA& p);
// The transmitter set up for the I/Q tuning.
WORD w_tune_iq_start(U_PHONE_DATA& p, const RadioProject& radio = kp381_radio());
WORD w_tune_iq_step(U_PHONE_DATA& p, WORD item, int steps);
WORD w_tune_iq_offsets_send(U_PHONE_DATA& p);
void w_tune_iq_waveform_compute(U_PHONE_DATA& p, BYTE fine, double a, double b, double phi);
WORD w_tune_iq_waveform_send(U_PHONE_DATA& p);
WORD w_tune_iq_waveform_store(U_PHONE_DATA& p);
WORD w_tune_iq_store(U_PHONE_DATA& p);

// A/D.
WORD w_tune_battery_ad_store(U_PHONE_DATA& p);
WORD w_tune_charger_ad_store(U_PHONE_DATA& p);

// Noise.
struct NoiseSums {
  double pf = 0, pq = 0, pt = 0;  // dB
  double a7 = 0;                  // the mean Pt of the last seven-reading measurement
};
NoiseSums& noise_sums();
WORD w_tune_noise_start(U_PHONE_DATA& p);
WORD w_tune_noise_measure(U_PHONE_DATA& p, WORD item);
WORD w_tune_noise_end(U_PHONE_DATA& p);
void w_tune_noise_sums(const short* first, const short* second);

// The signal-processor parameter block (EEPROM item 9) and the defaults.
WORD w_dsp_parameters_read(U_PHONE_DATA& p);
WORD w_dsp_parameters_send(U_PHONE_DATA& p);
void w_tune_defaults_set(U_PHONE_DATA& p);

// The quadratic through three points, at x.
double lagrange(double x0, double y0, double x1, double y1, double x2, double y2, double x);

}  // namespace rp258
