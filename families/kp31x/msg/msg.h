// The first family's message layer: the one message area of the library,
// the header builders, the status conversions, the last-error store and the
// local-mode requests (message type 0x40) to the phone's signal processor
// (msg_loc_dsp_*, msg_mdi_*), main processor (msg_loc_*) and SIM (msg_sim_*).
//
// Every builder makes one request/reply exchange through KTX_MSG_IO on the
// connection whose record sits in msg_buffer, and returns a KTX status (or its
// own 100, 112, 121 and 18). q[k] is request data byte k, r[k] reply data
// byte k; values of 16, 24 and 32 bits in message data are big-endian.
// Every output pointer may be null and is then skipped.
#pragma once

#include <ktx/ktx.h>
#include <kp31x/pci_status.h>

// The library's one message area.
struct MSG_BUFFER {
  KTX_MESSAGE req_ktx_msg;   // the request being built
  KTX_MESSAGE resp_ktx_msg;  // the expected reply, then the reply that matched
  KTX_CONNECTION connection; // its `connection` word is passed to every KTX call
};
extern MSG_BUFFER msg_buffer;

// Library-wide count of self tests; sizes the self-test bitmaps and results.
extern WORD pci_self_test_bytemap_size;

// Most bytes the user-memory write, the call and the UI settings write put
// into one request.
inline constexpr int LOC_DATA_LEN_IN_ONE_MSG = 112;
inline constexpr int LOC_SERIAL_NUMBER_LENGTH = 16;
// The longest text the last-error store keeps.
inline constexpr int PCI_LAST_ERROR_TEXT_MAX = 80;

// ---------------------------------------------------------------------------
// Headers, status maps, error stores

// cmd_set: 2 for the DSP commands, 1 for all others (the header ignores it).
// kind 0: local mode (0x40 both ways); kind 3: 0xD1, reply 0xD2.
WORD msg_header_create(BYTE cmd_set, BYTE kind, BYTE n, BYTE* req_start, BYTE* resp_start);
WORD ddi_msg_header_create(BYTE type, BYTE code, WORD n, BYTE reply_code, BYTE* req_start,
                           BYTE* resp_start);

WORD pci_last_error_set(WORD code, const char* text);
WORD pci_last_error_code_get();
const char* pci_last_error_text_get();

WORD ktx_status_to_pci(WORD ktx_status);
WORD loc_status_to_pci(BYTE phone_status);

// The bus box's registration request (bus type 6).
WORD msg_ktx_registration();

// A second error store (254 characters) and a text array; no caller yet.
WORD err_report_code_set(WORD code);
void err_report_text_set(const char* text);
WORD err_report_code_get();
const char* err_report_text_get();

struct TEXT_ARRAY {
  WORD count;
  char** texts;
  WORD* lengths;
  WORD index;
};
void text_array_create(WORD count, TEXT_ARRAY* array);
void text_array_free(TEXT_ARRAY* array);
void text_array_clear(TEXT_ARRAY* array);
const char* text_array_set(const char* text, WORD index, TEXT_ARRAY* array);
const char* text_array_get(WORD index, const TEXT_ARRAY* array);

// ---------------------------------------------------------------------------
// DSP commands (1 to 15)

WORD msg_loc_dsp_mem_read(BYTE mode, WORD address, BYTE byte_count, BYTE control, BYTE* status,
                          WORD* echo_address, WORD* returned_count, BYTE* r5, BYTE* buffer);
WORD msg_loc_dsp_mem_write(BYTE mode, WORD address, BYTE byte_count, const BYTE* data);
WORD msg_loc_dsp_bitmask_write(BYTE mode, WORD w1, WORD w2, WORD w3);
WORD msg_loc_data_flow_set(BYTE mode);
WORD msg_loc_rssi_calibration(BYTE selector, BYTE* status, WORD* values20);
WORD msg_loc_rx_calibration(BYTE selector, BYTE* status, WORD* values20, float* a, float* b,
                            float* c);
WORD msg_loc_frequency_error_read(BYTE* status, float* afc3, float* error3);
WORD msg_loc_frame_set(WORD a, WORD b, WORD c, BYTE x, BYTE y, WORD d);
WORD msg_loc_frame_stop();
WORD msg_loc_ext_audio_loop(WORD parameter, WORD* value);
// 150 samples each; ten reply messages of 15 I/Q pairs.
WORD msg_loc_read_rx_burst(BYTE selector, short* sample_i, short* sample_q);
WORD msg_loc_rssi_read(WORD* rssi);

// Command 118 (MDI)
WORD msg_mdi_modulator_dc_offset(BYTE x, BYTE y, BYTE* status);
WORD msg_mdi_modulator_table(BYTE part, const WORD* values32, BYTE* status);
WORD msg_mdi_type_loop_back(BYTE tch_hs, BYTE tch, BYTE s);
WORD msg_mdi_call_power_level_set(BYTE a, BYTE b, BYTE c);
// Channels 1..512 go into the bitmap; others are left out.
WORD msg_mdi_call_channel_list_set(const WORD* channels6);
WORD msg_mdi_call_data_set(const BYTE* block20);
WORD msg_mdi_setting_30_write(BYTE value);
WORD msg_mdi_setting_08_write(BYTE value);

// ---------------------------------------------------------------------------
// Main processor: modes, memory and settings

WORD msg_loc_ms_mode(BYTE mode, BYTE* bytes7, WORD* word);
WORD msg_loc_factory_set(BYTE code, BYTE value, BYTE* status);
WORD msg_loc_serial_number_read(BYTE* status, char* area, WORD size);
WORD msg_loc_ad_conv_read(BYTE* count, WORD* values, WORD size);
WORD msg_loc_memory_read(BYTE mode, DWORD address, BYTE length, BYTE* mode_echo,
                         DWORD* address_echo, BYTE* returned_length, BYTE* buffer);
WORD msg_loc_memory_write(BYTE mode, DWORD address, BYTE length, const BYTE* data,
                          BYTE* mode_echo, DWORD* address_echo, BYTE* returned_length);
WORD msg_loc_user_memory_read(BYTE selector, BYTE index, BYTE* r1, BYTE* r2, BYTE* r3,
                              char* text1, WORD size1, char* text2, WORD size2);
WORD msg_loc_user_memory_write(BYTE selector, BYTE index, const char* text1, const char* text2,
                               BYTE* r1, BYTE* r2, BYTE* r3);
WORD msg_loc_ui_code_read(BYTE selector, BYTE* r1, BYTE* r2, char* area, WORD size);
WORD msg_loc_ui_code_write(BYTE selector, const char* code, BYTE* r1, BYTE* r2);
WORD msg_loc_ui_settings_write(BYTE a, BYTE b, BYTE amount, const BYTE* data, BYTE* r1,
                               BYTE* r2);
WORD msg_loc_ui_settings_read(BYTE a, BYTE b, BYTE amount, BYTE* r1, BYTE* r2, BYTE* r3,
                              BYTE* buffer);
WORD msg_loc_ui_graph_disp_msg_write(BYTE index, BYTE length, const BYTE* data, BYTE* r1,
                                     BYTE* r2);
// The buffer holds `size` bytes; at most that many are copied.
WORD msg_loc_ui_graph_disp_msg_read(BYTE index, BYTE* r1, BYTE* r2, BYTE* length, BYTE* buffer,
                                    WORD size);
WORD msg_loc_ft_display_read(BYTE number, BYTE* status, char* area, WORD size);
WORD msg_loc_nsps_read(BYTE* r1, BYTE* r2, BYTE* r3, BYTE* r4);
WORD msg_loc_nsps_write(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e);
WORD msg_loc_event_trace_activate(const BYTE* mask64, BYTE* status);
WORD msg_loc_event_trace_stop();
WORD msg_loc_counter_read(BYTE a, BYTE b, BYTE c, BYTE* r1, BYTE* r2, BYTE* count, WORD* values,
                          WORD size);
WORD msg_loc_sleep_clock_ratio_get(WORD* ratio);
WORD msg_loc_internal_aud_loop(BYTE code, BYTE* status);
WORD msg_loc_call(BYTE mode, const char* number, BYTE* status);
WORD msg_loc_rx_control(WORD a, WORD b, WORD c, WORD d, BYTE x, BYTE y);
WORD msg_loc_tx_control(WORD a, BYTE x, BYTE y, BYTE z);
WORD msg_loc_tx_power_factor_write(WORD a, WORD b);
WORD msg_loc_tuning_values_write(WORD mask, const WORD* values8);
WORD msg_loc_pp_read(BYTE* buffer, BYTE count);
WORD msg_loc_pp_write(const BYTE* bytes4);
WORD msg_loc_pwr_conn_diag_write(BYTE selector, const WORD* values32);

// ---------------------------------------------------------------------------
// Main processor: information, self tests and measurements

WORD msg_loc_info_read(BYTE code, BYTE* buffer, WORD count, BYTE* status);
WORD msg_loc_info_write(BYTE code, const char* text, BYTE* status);
WORD msg_loc_prod_info_read(BYTE code, char* area, WORD size, BYTE* status);
WORD msg_loc_prod_info_write(BYTE code, const char* text, BYTE* status);
WORD msg_loc_warranty_read(BYTE code, char* area, WORD size, BYTE* status);
WORD msg_loc_warranty_write(BYTE code, const char* text, BYTE* status);
WORD msg_loc_self_test_run(const BYTE* bitmap, BYTE* status);
WORD msg_loc_self_test_result_get(BYTE* results);
WORD msg_loc_self_test_info(BYTE test, BYTE* r1, BYTE* r2, BYTE* buffer, WORD length);
WORD msg_loc_startup_self_test_read(BYTE* bitmap, BYTE* status);
WORD msg_loc_startup_self_test_write(const BYTE* bitmap, BYTE* status);
WORD msg_loc_ui_test(BYTE step, BYTE value, BYTE* area8);
WORD msg_loc_cs_status_get(BYTE* status);
WORD msg_loc_charge_control(BYTE control);
WORD msg_loc_tone_set(WORD frequency, BYTE on_off);
WORD msg_loc_ear_volume_set(WORD volume);
WORD msg_loc_battery_voltage_get(WORD* voltage);
WORD msg_loc_ad_scaled_value_read(BYTE channel, BYTE* status, WORD* value);
WORD msg_loc_sleep(DWORD time, BYTE mode, BYTE* status);
WORD msg_loc_ad_ref_read(BYTE selector, BYTE* r1, BYTE* r2, WORD* values16);
WORD msg_loc_ir_test(BYTE selector, BYTE* result);
WORD msg_loc_pwm_write(BYTE selector, BYTE value, BYTE* status);
WORD msg_loc_tx_iq_set(BYTE selector, BYTE value);
WORD msg_loc_ad_value_read(BYTE channel, BYTE mode, BYTE samples, BYTE* r1, BYTE* r2,
                           BYTE* count, WORD* values);
WORD msg_loc_band_select(BYTE band, BYTE* r1, BYTE* r2);
WORD msg_loc_auxout_write(BYTE value, BYTE* status);
WORD msg_loc_audcx_txc_compensation(WORD compensation, BYTE* status);
WORD msg_loc_vibra_test(BYTE selector, BYTE* status, WORD* w1, WORD* w2);
WORD msg_loc_ibi_write(BYTE value, BYTE* status);

// ---------------------------------------------------------------------------
// SIM (command 114) and SIM lock (138)

WORD msg_sim_access_set(BYTE access, BYTE* status);
WORD msg_sim_req_17(BYTE* status, DWORD* value);
WORD msg_sim_req_9(DWORD value, BYTE* status);
WORD msg_sim_req_18(BYTE selector, BYTE* r2, BYTE* r3, DWORD* value);
WORD msg_sim_req_8(BYTE mode, DWORD value, BYTE* r2, BYTE* r3);
WORD msg_sim_req_10(DWORD value24, WORD value16, BYTE byte, BYTE* status);
WORD msg_sim_card_type_read(BYTE* status, BYTE* a, BYTE* b, BYTE* c, BYTE* d);
WORD msg_sim_req_20(BYTE* area4);
WORD msg_sim_req_21(BYTE* status, BYTE* buffer, WORD count);
WORD msg_sim_req_22(BYTE* status, BYTE* byte);
WORD msg_sim_req_25(BYTE* status, DWORD* value24, WORD* value16, BYTE* byte);
WORD msg_sim_req_26(BYTE* byte);
WORD msg_sim_imsi_read(BYTE* status, BYTE* length, BYTE* buffer, WORD size);
WORD msg_sim_id_read(BYTE* status, BYTE* length, BYTE* buffer, WORD size);
WORD msg_sim_data_read(BYTE selector, BYTE* area11);
WORD msg_sim_code_req(BYTE sub_code, BYTE* r1, BYTE* r2);
WORD msg_sim_state_req(BYTE sub_code, BYTE* r1, BYTE* r2, BYTE* r3);
WORD msg_sim_text_req_a(BYTE sub_code, const char* text, BYTE* r1, BYTE* r2);
WORD msg_sim_text_req_b(BYTE sub_code, const char* text, BYTE* r1, BYTE* r2);
WORD msg_sim_two_texts_req(BYTE sub_code, const char* text1, const char* text2, BYTE* r1,
                           BYTE* r2);
WORD msg_loc_sim_lock_read(BYTE selector, BYTE* bytes6, BYTE* area8, WORD* w1, WORD* w2,
                           BYTE* bytes5);
