// The third family's requests: one builder per request, each filling the
// shared transmit frame, naming the reply it waits for, sending and
// unpacking the reply. Results are PCI statuses: 0; 102 no reply in time;
// 103 a reply whose content is not the expected one, or one too short for
// the bytes the builder reads; 51 and 52 arguments refused before sending.
#pragma once

#include <plat/types.h>

#include <array>

namespace rp258 {

// Controller requests, type 0x1F, replies 0xC9.
WORD w_msg_band_select(WORD band);
WORD w_msg_product_data_read(WORD kind, LPSTR buffer, WORD size);
WORD w_msg_self_test_run(WORD bit_count, const BYTE* mask, WORD* result, WORD timeout);
// Kind 1 from the controller, kind 2 from the signal processor; count and
// buffer may be null.
WORD w_msg_self_test_details_read(WORD kind, WORD* code, WORD* count, BYTE* buffer, WORD size);
WORD w_msg_minimum_mode_set(WORD* result);
WORD w_msg_self_test_results_read(WORD* count, BYTE* buffer, WORD size);
WORD w_msg_local_mode_enter();
WORD w_msg_mcu_10_request();
WORD w_msg_mcu_16_request();
WORD w_msg_mcu_26_request(WORD kind, const WORD* pairs);  // pairs: 16 words for kinds 0 and 2
WORD w_msg_temperature_read(signed char* value);
// text1 receives at most size1 characters and its terminator (size1 + 1
// bytes), text2 likewise; either may be null.
WORD w_msg_user_data_read(WORD kind, WORD index, WORD* code, LPSTR text1, WORD size1, LPSTR text2,
                          WORD size2);
WORD w_msg_user_data_write(WORD kind, WORD index, WORD* code, LPCSTR text1, LPCSTR text2);
WORD w_msg_defaults_13();
WORD w_msg_defaults_14();
WORD w_msg_defaults_15();
WORD w_msg_user_setting_read(WORD item, BYTE* buffer, WORD size);
WORD w_msg_user_setting_write(WORD item, LPCSTR text);
// Type 0x21, reply 0xC7.
WORD w_msg_mcu_21_request(WORD first, WORD last);

// Memory: kind 1 EEPROM items (area 2, 0, 0), kind 2 signal-processor words
// (area 1, 0); counts in bytes.
WORD w_msg_memory_read(WORD kind, BYTE area1, BYTE area2, BYTE area3, WORD address, WORD count, BYTE* buffer);
WORD w_msg_memory_write(WORD kind, BYTE area1, BYTE area2, WORD address, WORD count, const BYTE* data);

// Signal-processor requests, type 0x29, replies 0xC4.
WORD w_msg_dsp_04_read(double* value);
WORD w_msg_frequency_error_read(double* value);
WORD w_msg_audio_level_read(WORD frequency, WORD* level);
WORD w_msg_dsp_0a_request();
WORD w_msg_tx_control_set(WORD channel1, WORD channel2, WORD channel3, BYTE value, WORD f3, WORD f2, WORD f1,
                          WORD f0);
WORD w_msg_dsp_1e_request();
WORD w_msg_dsp_0c_set(BYTE value);
WORD w_msg_rssi_samples_read(BYTE value, WORD* samples);              // 20 words
WORD w_msg_noise_samples_read(BYTE value, short* first, short* second);  // 150 each
WORD w_msg_dsp_local_mode_set(WORD mode);
WORD w_msg_iq_offset_set(signed char i, signed char q);
WORD w_msg_iq_table_block_set(WORD block, const WORD* words);  // 32 words
WORD w_msg_dsp_38_set(WORD a, WORD b);
WORD w_msg_tx_power_level_set(WORD b0, WORD b1, WORD b2, WORD b3, WORD level);
WORD w_msg_channel_list_set(const WORD* channels);  // 6 channels
// The call parameters a1..a21 as a[0]..a[20].
using W_CALL_PARAMETERS = std::array<WORD, 21>;
WORD w_msg_call_parameters_set(const W_CALL_PARAMETERS& a);
WORD w_msg_ramp_table_set(const WORD* words);  // 32 words
WORD w_msg_dsp_parameters_set(BYTE mode, const float* table, float slope, float c1, float c2, float c3, WORD afc,
                              const WORD* rssi, BYTE extra);
WORD w_msg_audio_loop_end();

// The 0xE5 requests, replies 0xE6 with data 0 the request's id.
WORD w_msg_phone_restart();
WORD w_msg_cell_read(WORD address, BYTE* value);
WORD w_msg_cell_write(WORD address, BYTE value);
WORD w_msg_display_pattern_set(BYTE pattern);
WORD w_msg_display_test_end();
WORD w_msg_block_write(WORD address, const BYTE* bytes, WORD count);
WORD w_msg_block_read(WORD address, BYTE* buffer, WORD count);
WORD w_msg_buzzer_set(WORD tone, BYTE volume);
WORD w_msg_ad_read(WORD channel, WORD* value);
WORD w_msg_cell_write_23(WORD address, BYTE value);
WORD w_msg_text_send(LPCSTR text);
WORD w_msg_display_cell_write(WORD address, BYTE value);
WORD w_msg_check_32();
WORD w_msg_phone_state_read(BYTE* code);
WORD w_msg_request_4b();
WORD w_msg_request_4c();
WORD w_msg_request_4d(BYTE value);
WORD w_msg_request_4e();
WORD w_msg_request_4f();
WORD w_msg_phone_state_get(WORD* state);

}  // namespace rp258
