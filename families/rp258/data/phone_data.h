// The library-wide phone data of the third family: made and zeroed when the
// connection opens, freed when it closes, null in between. Every control
// object reaches it through phone_data() at each call, never through a
// pointer kept from an earlier connection.
#pragma once

#include <plat/types.h>

namespace rp258 {

// Mode words.
inline constexpr WORD kBurst = 256, kContinuous = 257;         // operation mode
inline constexpr WORD kTransmitter = 256, kReceiver = 257;     // active unit
inline constexpr WORD kNormalMode = 256, kLocalMode = 257;     // phone mode
inline constexpr WORD kGsm = 1, kPcn = 2;                      // band
// The power levels past the sixteen of the table: the base and the test level.
inline constexpr WORD kBaseLevel = 16, kTestLevel = 17;

struct U_PHONE_DATA {
  WORD operation_mode;
  WORD active_unit;
  WORD traffic_channel;     // channels in stored form: PCN channels minus 511
  WORD monitoring_channel;
  WORD continuous_channel;
  WORD tx_power_level;
  WORD tx_data_type;        // 256, 257 or 258
  WORD saved_settings[7];   // the seven words above, kept while a tuning runs
  WORD burst_settings[11];
  WORD continuous_settings[11];
  // Entries 0..15 the power-level coefficients, 16 the base coefficient and
  // 17 the test level's, which lives only here: it is never stored in the
  // EEPROM table or the signal-processor block.
  float tx_power[18];
  WORD ramp[32];
  WORD display_cell;
  BYTE parameter_byte;
  BYTE iq_fine;
  signed char iq_gain;
  signed char iq_phase;
  signed char iq_offset_i;
  signed char iq_offset_q;
  signed char iq_i[128];
  signed char iq_q[128];
  WORD test_selection;
  BYTE test_mask[3];
  WORD dsp_test_result;
  BYTE self_test_results[24];
  float afc_slope;
  float afc_coefficients[3];
  float afc_working_values[3];
  float afc_working_coefficients[3];
  float afc_frequency_error;
  signed char temperature;
  WORD afc_value;
  BYTE agc_manual;
  BYTE saved_agc_manual;
  WORD agc_word;
  BYTE agc_flag_2;
  WORD agc_db;
  WORD saved_agc_db;
  float rssi_coefficients[20];
  WORD rssi_words[20];
  // Readings of items 264, 266 (charger), 267 (battery), 263, a word no
  // reading fills, 261/271 and 268.
  WORD ad[7];
  float noise[5];  // values 1..5; value 3 is the reference
  WORD band;
  WORD active_tuning;
  WORD phone_mode;
};

// Indexes of the A/D words.
enum AdWord { kAd264 = 0, kAdCharger = 1, kAdBattery = 2, kAd263 = 3, kAdUnused = 4, kAd261 = 5, kAd268 = 6 };
// Indexes of the noise values (value n at n - 1).
enum NoiseValue { kNoise1 = 0, kNoise2 = 1, kNoiseReference = 2, kNoise4 = 3, kNoise5 = 4 };

// The current record, or null while no connection is open.
U_PHONE_DATA* phone_data();
// Makes a zeroed record (false when there is no memory for it), or frees it.
bool make_phone_data();
void free_phone_data();

// Channel numbering: the user's (GSM 1..124, PCN 512..885) and the stored.
inline bool is_gsm(const U_PHONE_DATA& p) { return p.band == kGsm; }
inline WORD stored_channel(const U_PHONE_DATA& p, WORD user) { return is_gsm(p) ? user : WORD(user - 511); }
inline WORD user_channel(const U_PHONE_DATA& p, WORD stored) { return is_gsm(p) ? stored : WORD(stored + 511); }
// A channel of the phone's band in the user's numbering (GSM 1..124, PCN
// 512..885).
inline bool in_band(const U_PHONE_DATA& p, WORD channel) {
  return is_gsm(p) ? channel >= 1 && channel <= 124 : channel >= 512 && channel <= 885;
}
// The receiver in continuous mode, where the AGC applies.
inline bool both_continuous(const U_PHONE_DATA& p) {
  return p.operation_mode == kContinuous && p.active_unit == kReceiver;
}

// The identity text of the last identification (the phone type is read
// from it) and the model text the main object gives out.
char* identity_text();  // 201 bytes
char* model_text();     // 21 bytes

// The library-wide results of the identification: the type of the first
// phone identified (0 until then) and whether its power-up tests passed.
WORD& first_phone_type();
bool& self_tests_ok();

// Back to the state at load: no phone data, no phone identified yet. The
// module's start-up calls it, so each load of the library starts afresh
// even where the file stayed mapped.
void reset_library_state();

}  // namespace rp258
