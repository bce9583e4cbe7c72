// The command layer: RF control requests built from the phone record, the
// receiver gain conversions, the defaults of each phone type and band, the
// reload of the tuning data, the memory, signal-processor memory and SIM
// queries, and the files written to the phone. Each function returns a PCI
// status and leaves its text in the last-error store.
#pragma once

#include "proc/phone_data.h"

// ---- RF control and defaults
WORD pcic_frame_set_command_send();
WORD pcic_rf_rx_control_command_send();
WORD pcic_rf_tx_control_command_send();
WORD pcic_operation_mode_set();
WORD pcic_agc_to_agc_dac(short* dac);
WORD pcic_agc_dac_to_agc(short* gain);
WORD pcic_default_values_set();
WORD pcic_default_power_levels_set();
WORD pcic_default_self_test_groups_set();
WORD pcic_self_test_index_get(WORD self_test_id);
WORD pcic_tuning_data_read();

// Band rules of the record's phone type and band.
bool pcic_is_gsm900_group();
WORD pcic_first_power_level();  // highest power
WORD pcic_last_power_level();   // lowest power
// The receiver front-end threshold in dB.
short pcic_front_end_threshold();
// The DSP word 12 control of the 1800/1900 phones (types 9 and 12) for
// `tx_power_level`; nothing is sent for other types.
WORD pcic_dsp_word12_for_power_level();
WORD pcic_dsp_word12_set(WORD mask, WORD value);

// ---- Memory, signal-processor memory and SIM
WORD pcic_mem_read(BYTE mode, DWORD address, BYTE length, BYTE* buffer);
WORD pcic_mem_write(BYTE mode, DWORD address, BYTE length, const BYTE* data);
WORD pcic_dsp_read(BYTE mode, WORD address, BYTE byte_count, BYTE control, BYTE* buffer);
WORD pcic_dsp_write(BYTE mode, WORD address, BYTE byte_count, const BYTE* data);
// `open_status`, when given, receives the PCI status of the SIM-access open
// exchange (0 when the phone answered it), which the result reports as 19.
WORD pcic_sim_card_type_read(char* area, WORD length, WORD* open_status = nullptr);
WORD pcic_sim_id_read(char* area, WORD length);
// Closes SIM access after a request that opened it: with `status` 0 the close's
// own result; otherwise `status` and its error text, whatever the close gives.
WORD pcic_sim_access_close(WORD status);

// ---- Files written to the phone
// Each reads its file whole first; with `send` false it stops there, so a
// set of files can be checked before any of it goes out.
WORD pcic_ui_settings_write(const char* file_name, BYTE* status, bool send = true);
WORD pcic_graph_disp_msg_write(const char* text, DWORD length, bool send = true);
WORD pcic_cli_logo_write(const char* text, DWORD length, bool send = true);
WORD pcic_operator_logo_write(const char* text, DWORD length, bool send = true);
// One hexadecimal field at text[position], never reading at or beyond
// text[end]. Formats "%02X%c", "%02X%n" and "%04X%n"; the result is -1 at
// the end of the text, 0 without digits, 1 with digits, 2 with digits and a
// separator ("%02X%c" only, which then writes *extra).
int pcic_field_scan(const char* text, DWORD position, DWORD end, const char* format,
                    WORD* value, int* extra);
