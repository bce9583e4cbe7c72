// The tuning procedures: short conversations with a phone in local mode that
// measure or adjust one group of calibration values kept in the phone record.
//
// Every function returns a PCI status and leaves its text in the last-error
// store. Values cross as doubles and are kept as floats, signed bytes or
// words; a double becomes an integer by truncation toward zero.
//
// Shapes: start (start code), value load (id, out value), value store (id,
// value: the record only), value change (id, step, out limit flag: the new
// value is sent), value set (id, value: a request or measurement is made),
// end (end code).
//
// The command-layer steps that only the tunings take (pcic_*: one group's
// calibration values read from the phone and written back, the TX power
// calculation, the burst power) are declared here, beside the tunings that
// define and use them; the tuning data reload of the command layer reads the
// TX I/Q group through pcic_tx_iq_values_read.
#pragma once

#include "pcic/pcic.h"

// Handles of the calibration blocks in phone memory (memory mode 1, the
// diagram mode 3). `tuning_memory_offset` is added to the I/Q, power level
// and gain-code handles.
inline constexpr DWORD PCI_BLOCK_COEFFICIENT_WORD = 260;  // 2 bytes
inline constexpr DWORD PCI_BLOCK_AFC = 263;               // 6 bytes
inline constexpr DWORD PCI_BLOCK_PWR_CONN_DIAGRAM = 271;  // 64 bytes
inline constexpr DWORD PCI_BLOCK_TX_IQ = 272;             // 4 bytes
inline constexpr DWORD PCI_BLOCK_POWER_LEVELS = 273;      // 42 bytes
inline constexpr DWORD PCI_BLOCK_GAIN_CODES = 274;        // 40 bytes

// Value ids
inline constexpr WORD PCI_TVAL_POWER_LEVEL_0 = 4256;  // + 4n for level n, 0..20
inline constexpr WORD PCI_TVAL_POWER_LEVEL_BASE = 4336;
inline constexpr WORD PCI_TVAL_POWER_LEVEL_21 = 0xF07A;
inline constexpr WORD PCI_TVAL_IQ_DC_I = 4346;
inline constexpr WORD PCI_TVAL_IQ_DC_Q = 4347;
inline constexpr WORD PCI_TVAL_IQ_PHASE = 4348;
inline constexpr WORD PCI_TVAL_IQ_AMPLITUDE = 4349;
inline constexpr WORD PCI_TVAL_AFC_DAC = 4239;
inline constexpr WORD PCI_TVAL_AFC_ERROR_HIGH = 4240;
inline constexpr WORD PCI_TVAL_AFC_ERROR_MID = 4241;
inline constexpr WORD PCI_TVAL_AFC_ERROR_LOW = 4242;
inline constexpr WORD PCI_TVAL_AFC_SLOPE = 4243;
inline constexpr WORD PCI_TVAL_AFC_PSW_SLOPE = 4244;
inline constexpr WORD PCI_TVAL_GAIN_CODE_0 = 4205;   // 4205..4213: codes 0..8
inline constexpr WORD PCI_TVAL_GAIN_CODE_9 = 4215;   // 4215..4225: codes 9..19
inline constexpr WORD PCI_TVAL_AGC_MODE = 0xF087;
inline constexpr WORD PCI_TVAL_AGC_DAC = 0xF088;
inline constexpr WORD PCI_TVAL_AGC_FRONT_END = 0xF089;
inline constexpr WORD PCI_TVAL_AGC_GAIN = 0xF08A;
inline constexpr WORD PCI_TVAL_CHARGE_VOLTAGE = 4252;
inline constexpr WORD PCI_TVAL_BATT_VOLTAGE = 4253;
inline constexpr WORD PCI_TVAL_AD_AVERAGED = 4255;
inline constexpr WORD PCI_TVAL_BSI = 4355;
inline constexpr WORD PCI_TVAL_BATT_TEMP = 4356;
inline constexpr WORD PCI_TVAL_PWR_DIAG_0 = 0xF0A0;  // + k for entry k, 0..31

inline constexpr int MAC_PCI_MAX_RAMP = 16383;

// ---- The tuning table: one procedure at a time
WORD pcit_tuning_table_item_check(WORD id, BYTE* flag);
WORD pcit_tuning_table_item_add(WORD id);
WORD pcit_tuning_table_item_remove(WORD id);
// Value store by the running tuning (3307, 3308, 3309, 3321).
WORD pcit_tuning_value_store(WORD id, double value);

// ---- TX power levels (3308)
WORD pcit_power_level_tuning_start(WORD code);
WORD pcit_power_level_value_load(WORD id, double* value);
WORD pcit_power_level_value_store(WORD id, double value);
WORD pcit_power_level_value_change(WORD id, short step, BYTE* flag);
WORD pcit_power_level_value_set(WORD id, double value);
WORD pcit_power_level_tuning_end(WORD code);
WORD pcic_tx_power_factor_write();
WORD pcic_power_levels_read(BYTE memory_mode);
WORD pcic_power_levels_write();
// The untuned levels from the tuned ones (no request, except the
// coefficient word the 1800/1900 method writes), and the order check.
WORD pcic_tx_pwr_tuning_calculation();
WORD pcic_tx_pwr_levels_order_check();
// The two methods of the calculation on their own.
WORD pcic_tx_pwr_quadratic_fit();
WORD pcic_tx_pwr_reference_rescale();

// ---- TX I/Q (3307) and AFC (3305)
WORD pcit_tx_iq_tuning_start(WORD code);
WORD pcit_tx_iq_value_load(WORD id, double* value);
WORD pcit_tx_iq_value_store(WORD id, double value);
WORD pcit_tx_iq_value_change(WORD id, short step, BYTE* flag);
WORD pcit_tx_iq_tuning_end(WORD code);
WORD pcit_afc_tuning_start(WORD code);
WORD pcit_afc_value_load(WORD id, double* value);
WORD pcit_afc_tuning_end(WORD code);
// Reads the I/Q block into the record.
WORD pcic_tx_iq_values_read(BYTE memory_mode);
WORD pcic_tx_iq_values_write();
WORD pcic_tx_iq_dc_offset_pack(BYTE* high, BYTE* low);
WORD pcic_tx_iq_dc_offset_send();
WORD pcic_tx_iq_set_send();
WORD pcic_afc_values_write();

// ---- RSSI (3300), RX (3317), RX sensitivity (3301)
WORD pcit_rssi_tuning_start(WORD code);
WORD pcit_rssi_value_load(WORD id, double* value);
WORD pcit_rssi_value_set(WORD id, double value);
WORD pcit_rssi_tuning_end(WORD code);
WORD pcit_rx_tuning_start(WORD code);
WORD pcit_rx_value_load(WORD id, double* value);
WORD pcit_rx_value_set(WORD id, double value);
WORD pcit_rx_tunig_end(WORD code);
WORD pcit_rxsens_tuning_start(WORD code);
WORD pcit_rxsens_value_set(WORD id, double value);
WORD pcit_rxsens_tuning_end(WORD code);
WORD pcic_rssi_calc();
WORD pcic_gain_codes_write();
WORD pcic_rx_tuning_values_write();
inline constexpr int PCI_RX_BURST_SAMPLES = 150;
WORD pcic_rx_burst_power_calc(const short* sample_i, const short* sample_q, double* i_power,
                              double* q_power, double* power);
// The last burst measurements, in dB once measured; they outlive a tuning.
struct PCI_BURST_POWERS {
  double noise_i, noise_q, noise;
  double signal_i, signal_q, signal;
};
extern PCI_BURST_POWERS pci_burst_powers;

// ---- A/D calibrations and the IR test
inline constexpr int PCI_AD_SAMPLES_MAX = 20;
WORD pcit_calculate_ad_result(const WORD* samples, BYTE count, double* result);
WORD pcit_batt_voltage_tuning_start(WORD code);
WORD pcit_batt_voltage_value_load(WORD id, double* value);
WORD pcit_batt_voltage_value_set(WORD id, double value);
WORD pcit_batt_voltage_tuning_end(WORD code);
WORD pcit_charge_voltage_tuning_start(WORD code);
WORD pcit_charge_voltage_value_load(WORD id, double* value);
WORD pcit_charge_voltage_value_set(WORD id, double value);
WORD pcit_charge_voltage_tuning_end(WORD code);
WORD pcit_ad_converter_tuning_start(WORD code);
WORD pcit_ad_converter_value_load(WORD id, double* value);
WORD pcit_ad_converter_value_set(WORD id, double value);
WORD pcit_ad_converter_tuning_end(WORD code);
WORD pcit_charge_current_tuning_start(WORD code);
WORD pcit_charge_current_value_load(WORD id, double* value);
WORD pcit_charge_current_value_set(WORD id, double value);
WORD pcit_charge_current_value_store(WORD id, double value);
WORD pcit_charge_current_tuning_end(WORD code);
WORD pcit_bsi_tuning_start(WORD code);
WORD pcit_bsi_tuning_end(WORD code);
WORD pcit_batt_temp_tuning_start(WORD code);
WORD pcit_batt_temp_tuning_end(WORD code);
WORD pcit_ir_test_start(WORD code);
WORD pcit_ir_test_end(WORD code);

// ---- Power connection diagram (3309)
WORD pcit_pwr_conn_diag_start(WORD code);
WORD pcit_pwr_conn_diag_value_load(WORD id, double* value);
WORD pcit_pwr_conn_diag_value_store(WORD id, double value);
WORD pcit_pwr_conn_diag_value_change(WORD id, short step, BYTE* flag);
WORD pcit_pwr_conn_diag_value_set(WORD id, double value);
WORD pcit_pwr_conn_diag_tuning_end(WORD code);
WORD pcic_pwr_conn_diag_values_check();
