// The library's message buffer and the request builders: one request and
// one reply per exchange with the phone, over the transfer layer.
//
// Test requests (bus type 0x1F) carry a receiver, the value 4 and a
// sub-command; their replies (0xC9) echo the sub-command at byte 16 and
// carry values from byte 17. Parameter requests (0xE5) carry a message id
// and two selector bytes; their replies (0xE6) echo the id at byte 14 and
// carry values from byte 16. Byte numbers are offsets in the message record
// (the data starts at 14); 16-bit values go high byte first.
//
// Every builder returns a transfer result (0, or 100 to 119) and writes its
// outputs only on success. A reply too short for a value the builder reads
// is a wrong response (111), and texts are copied no further than the reply
// reaches, always terminated.
#pragma once

#include "ktx/rq_ktx.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

// The library-wide message buffer: request, reply (whose header holds the
// expected values for the match filter before a request), and the record of
// the open connection, whose index every request uses.
struct RQ_MSG_BUFFER {
  RQ_KTX_MESSAGE request;
  RQ_KTX_MESSAGE reply;
  RQ_KTX_CONNECTION connection;
};
extern RQ_MSG_BUFFER rq_msg_buffer;

// Receivers of test requests (both reach the phone through unit code 1).
inline constexpr BYTE RQ_MCU = 1;  // the phone's main controller
inline constexpr BYTE RQ_DSP = 2;  // its signal processor

// Type codes of the transfer layer's table.
inline constexpr BYTE RQ_TYPE_TEST = 0, RQ_TYPE_TEST_REPLY = 1, RQ_TYPE_PARAM = 3, RQ_TYPE_PARAM_REPLY = 4;

// Time-outs, seconds.
inline constexpr WORD RQ_TIMEOUT = 5, RQ_TIMEOUT_FACTORY = 15, RQ_TIMEOUT_SELF_TEST = 30;

void rq_msg_header_create(BYTE receiver, BYTE type_code, WORD n);

// A reply as it arrived, read no further than its data length.
class RqReply {
 public:
  explicit RqReply(const RQ_KTX_MESSAGE& m) : m_(m) {}
  // True when the reply holds the bytes [offset, offset + n) of the record.
  bool has(std::size_t offset, std::size_t n = 1) const { return offset + n <= kRqHeader + m_.length; }
  BYTE b(std::size_t offset) const { return m_.data[offset - kRqHeader]; }
  WORD w(std::size_t offset) const { return WORD(b(offset) << 8 | b(offset + 1)); }
  short s(std::size_t offset) const { return static_cast<short>(w(offset)); }
  const BYTE* at(std::size_t offset) const { return m_.data + (offset - kRqHeader); }
  // Copies a zero-terminated text from `offset` into `out` (size bytes): at
  // most size - 1 characters, none past the reply's end; returns the byte
  // after the text's terminator (or the reply's end).
  std::size_t text(std::size_t offset, char* out, std::size_t size) const;
  // The length of the text at `offset`, to its terminator or the reply's end.
  std::size_t text_length(std::size_t offset) const;
  std::size_t end() const { return kRqHeader + m_.length; }

 private:
  const RQ_KTX_MESSAGE& m_;
};

namespace rqmsg {

using Bytes = std::vector<BYTE>;

// One test request: sub-command and parameters to the receiver; the reply
// must reach byte `need` (exclusive), else 111.
WORD test(BYTE receiver, BYTE sub, const Bytes& params, std::size_t need, WORD timeout = RQ_TIMEOUT);
// The same, for a request whose replies also echo byte 17 (`echo17`).
WORD test_echo17(BYTE receiver, BYTE sub, const Bytes& params, BYTE echo17, std::size_t need);
// One parameter request (id, two selector bytes, parameters).
WORD param(BYTE id, BYTE s1, BYTE s2, const Bytes& params, std::size_t need);
// The reply of the last exchange.
RqReply reply();
// Waits for the next reply to the same filter (a request answered by
// several replies).
WORD next(std::size_t need, WORD timeout = RQ_TIMEOUT);
// Big-endian words appended to a parameter list.
void put16(Bytes& b, WORD v);
// A text appended with its terminator; the length of a text (0 for null).
void put_text0(Bytes& b, LPCSTR text);
std::size_t length_of(LPCSTR text);

}  // namespace rqmsg

// The phone state reply (sub-command 100).
struct RqPhoneState {
  BYTE mode, state2, variant, band, state5, extended_range, state7;
  WORD word;
  BYTE byte10;
};

// ---- Test requests to the main controller -------------------------------
WORD rq_msg_loc_memory_read(BYTE area, BYTE high, WORD address, BYTE length, BYTE* data, BYTE* available);
WORD rq_msg_loc_memory_write(BYTE area, BYTE high, WORD address, BYTE length, const BYTE* data, BYTE* status);
WORD rq_msg_loc_phone_state(BYTE operation, RqPhoneState* state);
WORD rq_msg_loc_mode_param_set(BYTE code, BYTE flag);
WORD rq_msg_loc_serial_number_read(LPSTR buffer, WORD size, BYTE* flag);
WORD rq_msg_loc_ad_conv_read(BYTE max, WORD* values, BYTE* count);
WORD rq_msg_loc_user_memory_write(BYTE location, BYTE type, LPCSTR text, LPCSTR second, BYTE* status);
WORD rq_msg_loc_rx_control(WORD channel, WORD monitoring, WORD afc, WORD agc, BYTE flag, BYTE gain);
WORD rq_msg_loc_tx_control(WORD channel, BYTE level, BYTE path_high, BYTE path_low);
WORD rq_msg_loc_tx_power_factor_write(WORD high, WORD low);
WORD rq_msg_loc_ad_calibration_write(WORD channel, const WORD* values);  // eight values
WORD rq_msg_loc_power_connector_write(BYTE selector, const WORD* values);  // 32 values
WORD rq_msg_loc_internal_aud_loop(BYTE mode, BYTE* status);
WORD rq_msg_loc_antenna_path(BYTE path);
WORD rq_msg_loc_sim_lock_read(BYTE* first);
WORD rq_msg_loc_settings_block_read(BYTE* block);  // 16 bytes
WORD rq_msg_loc_prod_info_read(BYTE code, BYTE* status, BYTE* out, WORD size);
WORD rq_msg_loc_prod_info_text_read(BYTE code, BYTE* status, LPSTR out, WORD size);
WORD rq_msg_loc_warranty_read(BYTE item, BYTE* status, LPSTR out, WORD size);
WORD rq_msg_loc_warranty_write(BYTE item, LPCSTR text, BYTE* status);
WORD rq_msg_loc_self_test_run(BYTE count, const BYTE* map, BYTE* status);
// Signal-processor messages through the controller (sub-command 118).
WORD rq_msg_loc_dsp_iq_offsets(BYTE high, BYTE low);                   // id 14
WORD rq_msg_loc_dsp_iq_table(BYTE selector, const BYTE* samples);      // id 13: 64 bytes
WORD rq_msg_loc_dsp_channels(const WORD* channels);                    // id 15: six channels
WORD rq_msg_loc_dsp_flags(BYTE first, BYTE second);                    // id 56: two flags 0 or 1
WORD rq_msg_loc_dsp_three(BYTE a, BYTE b, BYTE c);                     // id 31
WORD rq_msg_loc_dsp_data(const BYTE* twenty);                          // id 21: 20 bytes

// ---- Test requests to the signal processor -------------------------------
WORD rq_msg_dsp_rssi_value_set(short value, BYTE* status, WORD* words);  // 20 words
WORD rq_msg_dsp_frequency_error(float* values);                         // six values
WORD rq_msg_dsp_frame_set(WORD a, WORD b, WORD c, BYTE f1, BYTE f2);
WORD rq_msg_dsp_frame_stop();
// Ten replies of 15 I/Q pairs each: 150 I and 150 Q samples.
WORD rq_msg_dsp_burst_read(BYTE level, short* i_samples, short* q_samples);
WORD rq_msg_loc_rssi_read(short* value);

// ---- Parameter requests ----------------------------------------------------
WORD rq_msg_param_byte(BYTE id, BYTE s1, BYTE s2, const rqmsg::Bytes& params, BYTE* value);
WORD rq_msg_param_word(BYTE id, BYTE s1, BYTE s2, WORD* value);
WORD rq_msg_param_set(BYTE id, BYTE s1, BYTE s2, const rqmsg::Bytes& params);
// Parameter request 8 (selectors 1, 3): a text of at most 111 characters.
WORD rq_msg_param_text(LPCSTR text);

// The status byte of the product and warranty information replies as a
// PCI status: 0 to 0, 2 to 305, 7 to 302, 8 to 303, any other to 53.
WORD rq_pci_reply_status_convert(BYTE status);

// ---- Settings and service requests of the main controller ---------------------
// Each returns its reply bytes from byte 17 (`status` is byte 17 where one is
// named) and copies texts and blocks no further than the reply reaches.
WORD rq_msg_loc_sd_request(BYTE value, BYTE* status);                          // 4 (to the DSP)
WORD rq_msg_loc_data_write(BYTE length, const BYTE* data, BYTE* status);     // 103
WORD rq_msg_loc_profile_read(BYTE* out, BYTE count);                         // 106
WORD rq_msg_loc_profile_write(BYTE b1, BYTE b2);                             // 107
// 109: bytes 17..19 into `head`; when byte 19 is 1 or 2, the two texts.
WORD rq_msg_loc_user_memory_read(BYTE location, BYTE type, BYTE* head, LPSTR text, WORD text_max, LPSTR second,
                                 WORD second_max);
WORD rq_msg_loc_ui_data_read(BYTE which, BYTE* head, BYTE* out, BYTE count);  // 110
WORD rq_msg_loc_ui_data_write(BYTE which, LPCSTR text, BYTE* head);            // 111
// 114: selectors 29 (with a byte), 19 (four bytes), 27 (a counted block).
WORD rq_msg_loc_sim_request(BYTE selector, BYTE value, BYTE* status, BYTE* out, BYTE max, BYTE* count);
WORD rq_msg_loc_call(BYTE mode, LPCSTR number, BYTE* status);                  // 124
WORD rq_msg_loc_graphics_write(BYTE b1, BYTE b2, BYTE length, const BYTE* data, BYTE* head);  // 132
WORD rq_msg_loc_graphics_read(BYTE b1, BYTE b2, BYTE max, BYTE* head, BYTE* out, BYTE* count);  // 133
WORD rq_msg_loc_wakeup_block_write(BYTE block, const BYTE* columns, BYTE* status);  // 134: 83 bytes
WORD rq_msg_loc_wakeup_block_read(BYTE block, BYTE* status, BYTE* columns);         // 135: 83 bytes
WORD rq_msg_loc_network_read(BYTE* three);                                          // 136
WORD rq_msg_loc_network_write(const BYTE* four);                                    // 137
WORD rq_msg_loc_operator_name_write(BYTE b1, WORD w, BYTE b2, LPCSTR name, BYTE* head);  // 139
// 140: bytes 17, 18, the word 19-20, byte 21 into `head` (5 bytes), the text from 22.
WORD rq_msg_loc_operator_read(BYTE which, BYTE* head, LPSTR name, WORD max);
WORD rq_msg_loc_topic_write(BYTE topic, LPCSTR text, WORD text_max, LPCSTR second, WORD second_max, BYTE* head);  // 141
WORD rq_msg_loc_topic_read(BYTE topic, BYTE* head, LPSTR text, WORD text_max, LPSTR second, WORD second_max);   // 142
WORD rq_msg_loc_ringing_write(const BYTE* four, BYTE* head);               // 143
WORD rq_msg_loc_ringing_read(BYTE group, BYTE* five);                      // 144
WORD rq_msg_loc_settings_block_write(const BYTE* block36, BYTE* status);  // 146
WORD rq_msg_loc_ota_read(const BYTE* three, BYTE* head6, BYTE* part110);   // 148
WORD rq_msg_loc_ota_write(const BYTE* four, BYTE length, const BYTE* data, BYTE* head4);  // 149: length + 1 bytes
// 150: bytes 17..20 into `head`; two arrays of byte 20's length (each at
// most `max` bytes) and, for a type other than 1, a name of 20 characters.
WORD rq_msg_loc_vas_read(BYTE type, BYTE index, BYTE* head, BYTE* first, BYTE* second, BYTE max, LPSTR name,
                         WORD name_size);
// 151: type, count n, a byte, two arrays of n bytes and a name; bytes 17..19 back.
WORD rq_msg_loc_vas_write(BYTE type, BYTE count, BYTE b, const BYTE* first, const BYTE* second, LPCSTR name,
                          BYTE* head);
WORD rq_msg_loc_counts_read(BYTE* seven);                                  // 152
WORD rq_msg_loc_prod_info_write(BYTE code, LPCSTR text, BYTE* status);     // 201
WORD rq_msg_loc_prod_info_text_write(BYTE code, LPCSTR text, BYTE* status);  // 203
WORD rq_msg_loc_self_test_results(BYTE count, BYTE* results);              // 207
WORD rq_msg_loc_startup_tests_read(BYTE* status, BYTE* map, BYTE map_bytes);   // 209
WORD rq_msg_loc_startup_tests_write(BYTE count, const BYTE* map, BYTE* status);  // 210
WORD rq_msg_loc_display_test(BYTE operation, BYTE value, BYTE* eight);    // 211
