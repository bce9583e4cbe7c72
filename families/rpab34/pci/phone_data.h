// The phone data block: the library's one working copy of the phone's
// tuning and test values, and the procedures that open and close it.
//
// Procedures named rq_pci_* return a PCI status (fncore::pci) and store it
// in the block's status field.
#pragma once

#include <plat/types.h>

#include <cstddef>

struct RQ_PHONE_DATA {
  WORD continuous_mode;  // 256 off, 257 on
  WORD transmitter;      // 256 on, 257 off
  WORD channel;
  WORD monitoring_channel;
  WORD power_level;  // 0..19, 20 the base level
  WORD data_type;    // 256, 257 or 258
  float tx_power[20];
  float base_tx_power;
  float second_reference;
  WORD power_connector[32];
  signed char iq_amplitude, iq_phase, iq_offset_a, iq_offset_b;
  signed char i_table[128], q_table[128];
  WORD audio_loop_item;
  WORD audio_path_first, audio_path_second;
  float afc_slope;
  WORD afc_points[3];
  float low_frequency_error, centre_frequency_error, high_frequency_error;
  WORD afc_value;
  BYTE manual_agc, saved_manual_agc;
  short agc_value;  // -512..511
  WORD receiver_gain;
  WORD agc_db, saved_agc_db;
  float gain_steps[20];
  WORD rssi[20];
  WORD ad[8];
  WORD second_battery_point, first_battery_point;
  float snr, sensitivity, receiver_level, clipping_distance, si_sq;
  BYTE lcd_contrast;
  WORD lcd_ad;
  BYTE parameter_block_last;
  BYTE phone_mode;
  BYTE phone_state2;
  char variant;  // ' ', '!' or ')'
  BYTE band;     // 8 GSM, 9 PCN
  BYTE phone_state5;
  BYTE extended_range;
  BYTE phone_state7;
  WORD phone_state_word;
  BYTE phone_state10;
  BYTE high_power;
  WORD active_item;
  WORD status;
};
// The TX power values of levels 0 to 19, the base (level 20) and the second
// reference (level 21) are one table of 22 values, as the tuning classes
// hand them to the dialogs.
static_assert(offsetof(RQ_PHONE_DATA, base_tx_power) == offsetof(RQ_PHONE_DATA, tx_power) + 20 * sizeof(float) &&
              offsetof(RQ_PHONE_DATA, second_reference) == offsetof(RQ_PHONE_DATA, base_tx_power) + sizeof(float));

inline constexpr BYTE RQ_BAND_GSM = 8, RQ_BAND_PCN = 9;
inline constexpr WORD RQ_ON = 256, RQ_OFF = 257;  // the words' values
inline constexpr BYTE RQ_PHONE_MODE_LOCAL = 2;       // the phone mode byte in local mode

// The block; null while absent.
extern RQ_PHONE_DATA* rq_phone_data;

WORD rq_pci_phone_data_open();
WORD rq_pci_phone_data_close();
// Opens the block when absent and refreshes the phone state; its status,
// or 53 without a block.
WORD rq_pci_phone_data_status();
// Frees the block without a word to the phone.
void rq_pci_phone_data_free();

// Stores a status in the block (when there is one) and returns it.
WORD rq_pci_store(WORD status);

// The RF defaults (after open and in normal mode).
void rq_pci_rf_defaults();
// The top TX power level and the first tunable one.
WORD rq_pci_top_tx_level(const RQ_PHONE_DATA& d);
WORD rq_pci_first_tx_level(const RQ_PHONE_DATA& d);

// Receiver and transmitter control from the block's values.
WORD rq_pcic_rf_rx_control_command_send();
WORD rq_pcic_rf_tx_control_command_send();
WORD rq_pcic_rf_control_set();

// ---- Self-test tables ------------------------------------------------------
inline constexpr std::size_t RQ_SELF_TEST_IDS = 50;
struct RqSelfTests {
  WORD ids[RQ_SELF_TEST_IDS];
  WORD count;
  BYTE stored[4][8];  // sets 259 to 262
  BYTE startup[8], run[8];
};
extern RqSelfTests rq_self_tests;
void rq_pci_self_test_table_init();
void rq_pci_self_test_default_groups();
