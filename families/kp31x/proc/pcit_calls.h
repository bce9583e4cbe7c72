// The tuning functions the procedure dispatchers route to, by the names
// the tunings define.
#pragma once

#include <plat/types.h>

// The tuning table: one active procedure at a time.
WORD pcit_tuning_table_item_check(WORD id, BYTE* flag);
// The answer comes back through `flag`: 1 when `id` is the procedure now in the table, 0 when it
// is not. The return value is a status and does not tell whether the procedure is active.
WORD pcit_tuning_table_item_add(WORD id);
// Frees the one place in the table, so the next pcit_tuning_table_item_add can succeed; the id
// must be the one that was added.
WORD pcit_tuning_table_item_remove(WORD id);
WORD pcit_tuning_value_store(WORD value_id, double value);

// The tunings below share one shape: a start and an end that take a code, and between them calls
// that pick a value by id. A load writes through its pointer, a set takes the new value itself,
// and the result is a status, so test it before using a loaded value.
WORD pcit_rssi_tuning_start(WORD start_code);
WORD pcit_rssi_tuning_end(WORD end_code);
WORD pcit_rssi_value_load(WORD value_id, double* value);
WORD pcit_rssi_value_set(WORD value_id, double value);
// This one has a set but no load; the AFC and TX IQ groups below have a load but no set.
WORD pcit_rxsens_tuning_start(WORD start_code);
WORD pcit_rxsens_tuning_end(WORD end_code);
WORD pcit_rxsens_value_set(WORD value_id, double value);
WORD pcit_afc_tuning_start(WORD start_code);
WORD pcit_afc_tuning_end(WORD end_code);
WORD pcit_afc_value_load(WORD value_id, double* value);
WORD pcit_tx_iq_tuning_start(WORD start_code);
WORD pcit_tx_iq_tuning_end(WORD end_code);
WORD pcit_tx_iq_value_load(WORD value_id, double* value);
// `step` is signed, so one call moves the value either way; `limit` is an output beside the
// status.
WORD pcit_tx_iq_value_change(WORD value_id, short step, BYTE* limit);
WORD pcit_power_level_tuning_start(WORD start_code);
WORD pcit_power_level_tuning_end(WORD end_code);
WORD pcit_power_level_value_load(WORD value_id, double* value);
WORD pcit_power_level_value_set(WORD value_id, double value);
WORD pcit_power_level_value_change(WORD value_id, short step, BYTE* limit);
WORD pcit_pwr_conn_diag_start(WORD start_code);
WORD pcit_pwr_conn_diag_tuning_end(WORD end_code);
WORD pcit_pwr_conn_diag_value_load(WORD value_id, double* value);
WORD pcit_pwr_conn_diag_value_set(WORD value_id, double value);
WORD pcit_pwr_conn_diag_value_change(WORD value_id, short step, BYTE* limit);
WORD pcit_ad_converter_tuning_start(WORD start_code);
WORD pcit_ad_converter_tuning_end(WORD end_code);
WORD pcit_ad_converter_value_load(WORD value_id, double* value);
WORD pcit_ad_converter_value_set(WORD value_id, double value);
WORD pcit_charge_voltage_tuning_start(WORD start_code);
WORD pcit_charge_voltage_tuning_end(WORD end_code);
WORD pcit_charge_voltage_value_load(WORD value_id, double* value);
WORD pcit_batt_voltage_tuning_start(WORD start_code);
WORD pcit_batt_voltage_tuning_end(WORD end_code);
WORD pcit_batt_voltage_value_load(WORD value_id, double* value);
WORD pcit_batt_voltage_value_set(WORD value_id, double value);
WORD pcit_rx_tuning_start(WORD start_code);
// The name must be spelled the same here, in the weak definition and in the tunings' own
// definition, because the linker matches them by name.
WORD pcit_rx_tunig_end(WORD end_code);
WORD pcit_rx_value_load(WORD value_id, double* value);
WORD pcit_rx_value_set(WORD value_id, double value);
WORD pcit_charge_current_tuning_start(WORD start_code);
WORD pcit_charge_current_tuning_end(WORD end_code);
WORD pcit_charge_current_value_load(WORD value_id, double* value);
WORD pcit_charge_current_value_set(WORD value_id, double value);
// From here on there are only start and end calls, with no value passed through these
// declarations.
WORD pcit_ir_test_start(WORD start_code);
WORD pcit_ir_test_end(WORD end_code);
WORD pcit_bsi_tuning_start(WORD start_code);
WORD pcit_bsi_tuning_end(WORD end_code);
WORD pcit_batt_temp_tuning_start(WORD start_code);
WORD pcit_batt_temp_tuning_end(WORD end_code);
