// The request builders: one function per request, each writing its
// parameters, exchanging, and reading the reply bytes it uses.
#include "msg/rq_msg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using rqmsg::Bytes;
using rqmsg::put16;
using rqmsg::length_of;
using rqmsg::put_text0;
using rqmsg::reply;

namespace {

WORD dsp_via_mcu(BYTE id, const Bytes& params) {
  Bytes p = {2, static_cast<BYTE>(params.size() + 1), id};
  p.insert(p.end(), params.begin(), params.end());
  return rqmsg::test(RQ_MCU, 118, p, 18);
}

// A text reply of the product and warranty information requests: status at
// byte 18, the text from 19.
WORD text_reply(BYTE sub, BYTE code, BYTE* status, LPSTR out, WORD size) {
  const WORD r = rqmsg::test(RQ_MCU, sub, {code}, 19);
  if (r) return r;
  if (status) *status = reply().b(18);
  if (out) reply().text(19, out, size);
  return 0;
}

}  // namespace

WORD rq_msg_loc_memory_read(BYTE area, BYTE high, WORD address, BYTE length, BYTE* data, BYTE* available) {
  Bytes p = {area, high};
  put16(p, address);
  p.push_back(length);
  WORD r = rqmsg::test(RQ_MCU, 1, p, 22);
  if (r) return r;
  const RqReply rep = reply();
  if (rep.b(17) != area || rep.b(18) != high || rep.w(19) != address) return RQ_KTX_WRONG_RESPONSE;
  const BYTE n = std::min(length, rep.b(21));
  if (!rep.has(22, n)) return RQ_KTX_WRONG_RESPONSE;
  if (data) std::memcpy(data, rep.at(22), n);
  if (available) *available = rep.b(21);
  return 0;
}

WORD rq_msg_loc_memory_write(BYTE area, BYTE high, WORD address, BYTE length, const BYTE* data, BYTE* status) {
  if (length > kRqMaxSend - 8) return RQ_KTX_INVALID_PARAMETER;
  Bytes p = {area, high};
  put16(p, address);
  p.push_back(length);
  if (data) p.insert(p.end(), data, data + length);
  else p.resize(p.size() + length);
  WORD r = rqmsg::test(RQ_MCU, 2, p, 22);
  if (r) return r;
  const RqReply rep = reply();
  if (rep.b(17) != area || rep.b(18) != high || rep.w(19) != address) return RQ_KTX_WRONG_RESPONSE;
  if (status) *status = rep.b(21);
  return 0;
}

WORD rq_msg_loc_phone_state(BYTE operation, RqPhoneState* state) {
  WORD r = rqmsg::test(RQ_MCU, 100, {operation}, 26);
  if (r) return r;
  const RqReply rep = reply();
  if (state) {
    *state = RqPhoneState{rep.b(17), rep.b(18), rep.b(19), rep.b(20), rep.b(21), rep.b(22), rep.b(23), rep.w(24),
                          rep.has(26) ? rep.b(26) : BYTE(0)};
  }
  return 0;
}

WORD rq_msg_loc_mode_param_set(BYTE code, BYTE flag) {
  return rqmsg::test(RQ_MCU, 101, {code, flag}, 17, RQ_TIMEOUT_FACTORY);
}

WORD rq_msg_loc_serial_number_read(LPSTR buffer, WORD size, BYTE* flag) {
  if (!buffer || size < 16) return RQ_KTX_INVALID_PARAMETER;
  WORD r = rqmsg::test(RQ_MCU, 102, {}, 18);
  if (r) return r;
  if (flag) *flag = reply().b(17);
  buffer[0] = 0;
  if (reply().b(17) == 1) reply().text(18, buffer, 16);
  return 0;
}

WORD rq_msg_loc_ad_conv_read(BYTE max, WORD* values, BYTE* count) {
  WORD r = rqmsg::test(RQ_MCU, 104, {}, 18);
  if (r) return r;
  const RqReply rep = reply();
  const BYTE n = std::min(max, rep.b(17));
  if (!rep.has(18, 2 * std::size_t(n))) return RQ_KTX_WRONG_RESPONSE;
  for (BYTE i = 0; values && i < n; ++i) values[i] = rep.w(18 + 2 * i);
  if (count) *count = rep.b(17);
  return 0;
}

WORD rq_msg_loc_user_memory_write(BYTE location, BYTE type, LPCSTR text, LPCSTR second, BYTE* status) {
  if (length_of(text) + length_of(second) > 107) return RQ_KTX_INVALID_PARAMETER;
  Bytes p = {location, type};
  put_text0(p, text);
  put_text0(p, second);
  WORD r = rqmsg::test(RQ_MCU, 108, p, 20);
  if (r) return r;
  if (status) std::memcpy(status, reply().at(17), 3);
  return 0;
}

WORD rq_msg_loc_rx_control(WORD channel, WORD monitoring, WORD afc, WORD agc, BYTE flag, BYTE gain) {
  Bytes p;
  for (WORD v : {channel, monitoring, afc, agc}) put16(p, v);
  p.push_back(flag);
  p.push_back(gain);
  return rqmsg::test(RQ_MCU, 119, p, 17);
}

WORD rq_msg_loc_tx_control(WORD channel, BYTE level, BYTE path_high, BYTE path_low) {
  if (path_low == 0) return RQ_KTX_INVALID_PARAMETER;
  Bytes p;
  put16(p, channel);
  p.insert(p.end(), {level, path_high, path_low});
  return rqmsg::test(RQ_MCU, 120, p, 17);
}

WORD rq_msg_loc_tx_power_factor_write(WORD high, WORD low) {
  Bytes p;
  put16(p, high);
  put16(p, low);
  return rqmsg::test(RQ_MCU, 121, p, 17);
}

WORD rq_msg_loc_ad_calibration_write(WORD channel, const WORD* values) {
  Bytes p;
  put16(p, channel);
  for (int i = 0; i < 8; ++i) put16(p, values[i]);
  return rqmsg::test(RQ_MCU, 122, p, 17);
}

WORD rq_msg_loc_power_connector_write(BYTE selector, const WORD* values) {
  Bytes p = {0, selector};
  for (int i = 0; i < 32; ++i) put16(p, values[i]);
  return rqmsg::test(RQ_MCU, 127, p, 17);
}

WORD rq_msg_loc_internal_aud_loop(BYTE mode, BYTE* status) {
  WORD r = rqmsg::test(RQ_MCU, 128, {mode}, 18);
  if (!r && status) *status = reply().b(17);
  return r;
}

WORD rq_msg_loc_antenna_path(BYTE path) { return rqmsg::test(RQ_MCU, 131, {path}, 17); }

WORD rq_msg_loc_sim_lock_read(BYTE* bytes) {
  WORD r = rqmsg::test(RQ_MCU, 138, {}, 37);
  if (!r && bytes) std::memcpy(bytes, reply().at(17), 20);
  return r;
}

WORD rq_msg_loc_settings_block_read(BYTE* block) {
  WORD r = rqmsg::test(RQ_MCU, 145, {}, 33);
  if (!r && block) std::memcpy(block, reply().at(17), 16);
  return r;
}

WORD rq_msg_loc_prod_info_read(BYTE code, BYTE* status, BYTE* out, WORD size) {
  return text_reply(200, code, status, reinterpret_cast<LPSTR>(out), size);
}

WORD rq_msg_loc_prod_info_text_read(BYTE code, BYTE* status, LPSTR out, WORD size) {
  return text_reply(202, code, status, out, size);
}

WORD rq_msg_loc_warranty_read(BYTE item, BYTE* status, LPSTR out, WORD size) {
  return text_reply(204, item, status, out, size);
}

WORD rq_msg_loc_warranty_write(BYTE item, LPCSTR text, BYTE* status) {
  Bytes p = {item};
  if (item == 5 || item == 6) p.push_back(text ? static_cast<BYTE>(text[0]) : 0);
  else {
    if (length_of(text) > 111) return RQ_KTX_INVALID_PARAMETER;
    put_text0(p, text);
  }
  WORD r = rqmsg::test(RQ_MCU, 205, p, 19);
  if (!r && status) *status = reply().b(18);
  return r;
}

WORD rq_msg_loc_self_test_run(BYTE count, const BYTE* map, BYTE* status) {
  Bytes p = {count};
  p.insert(p.end(), map, map + (count + 7) / 8);
  WORD r = rqmsg::test(RQ_MCU, 206, p, 18, RQ_TIMEOUT_SELF_TEST);
  if (!r && status) *status = reply().b(17);
  return r;
}

WORD rq_msg_loc_dsp_iq_offsets(BYTE high, BYTE low) { return dsp_via_mcu(14, {high, low}); }

WORD rq_msg_loc_dsp_iq_table(BYTE selector, const BYTE* samples) {
  if (selector > 3) return RQ_KTX_INVALID_PARAMETER;
  Bytes p = {selector};
  p.insert(p.end(), samples, samples + 64);
  return dsp_via_mcu(13, p);
}

WORD rq_msg_loc_dsp_channels(const WORD* channels) {
  // Channel c is bit (c - 1) mod 8 of map byte 46 - (c - 1) div 8; a channel
  // outside the map's 376 is refused rather than written outside it.
  BYTE map[47] = {};
  for (int i = 0; i < 6; ++i) {
    const WORD c = channels[i];
    if (c < 1 || c > 376) return RQ_KTX_INVALID_PARAMETER;
    map[46 - (c - 1) / 8] |= static_cast<BYTE>(1 << ((c - 1) % 8));
  }
  Bytes p = {0, 4};
  p.insert(p.end(), map, map + sizeof map);
  p.push_back(0);  // the length byte counts 50 parameter bytes
  return dsp_via_mcu(15, p);
}

WORD rq_msg_loc_dsp_flags(BYTE first, BYTE second) {
  if (first > 1 || second > 1) return RQ_KTX_INVALID_PARAMETER;
  return dsp_via_mcu(56, {first, second});
}

WORD rq_msg_loc_dsp_three(BYTE a, BYTE b, BYTE c) { return dsp_via_mcu(31, {a, b, c}); }

WORD rq_msg_loc_dsp_data(const BYTE* twenty) { return dsp_via_mcu(21, Bytes(twenty, twenty + 20)); }

WORD rq_msg_dsp_rssi_value_set(short value, BYTE* status, WORD* words) {
  WORD r = rqmsg::test(RQ_DSP, 5, {static_cast<BYTE>(std::abs(value))}, 58);
  if (r) return r;
  if (status) *status = reply().b(17);
  for (int i = 0; words && i < 20; ++i) words[i] = reply().w(18 + 2 * i);
  return 0;
}

WORD rq_msg_dsp_frequency_error(float* values) {
  WORD r = rqmsg::test(RQ_DSP, 6, {}, 30);
  if (r) return r;
  if (reply().b(17) != 0) return RQ_KTX_WRONG_RESPONSE;
  for (int i = 0; i < 6; ++i) {
    const float v = reply().s(18 + 2 * i);
    values[i] = i < 3 ? v : v * 0.00048828125f;
  }
  return 0;
}

WORD rq_msg_dsp_frame_set(WORD a, WORD b, WORD c, BYTE f1, BYTE f2) {
  Bytes p;
  for (WORD v : {a, b, c}) put16(p, v);
  p.push_back(f1);
  p.push_back(f2);
  return rqmsg::test(RQ_DSP, 7, p, 17);
}

WORD rq_msg_dsp_frame_stop() { return rqmsg::test(RQ_DSP, 8, {}, 17); }

WORD rq_msg_dsp_burst_read(BYTE level, short* i_samples, short* q_samples) {
  constexpr std::size_t kNeed = 18 + 15 * 4;
  WORD r = rqmsg::test(RQ_DSP, 12, {level}, kNeed);
  for (int seq = 1; seq <= 10; ++seq) {
    if (seq > 1) r = rqmsg::next(kNeed);
    if (r) return r;
    const RqReply rep = reply();
    if (rep.b(17) != seq) return RQ_KTX_WRONG_RESPONSE;
    for (int k = 0; k < 15; ++k) {
      i_samples[(seq - 1) * 15 + k] = rep.s(18 + 4 * k);
      q_samples[(seq - 1) * 15 + k] = rep.s(20 + 4 * k);
    }
  }
  return 0;
}

WORD rq_msg_loc_rssi_read(short* value) {
  WORD r = rqmsg::test(RQ_DSP, 15, {}, 19);
  if (!r && value) *value = reply().s(17);
  return r;
}

WORD rq_msg_param_byte(BYTE id, BYTE s1, BYTE s2, const Bytes& params, BYTE* value) {
  WORD r = rqmsg::param(id, s1, s2, params, 17);
  if (!r && value) *value = reply().b(16);
  return r;
}

WORD rq_msg_param_word(BYTE id, BYTE s1, BYTE s2, WORD* value) {
  WORD r = rqmsg::param(id, s1, s2, {}, 18);
  if (!r && value) *value = reply().w(16);
  return r;
}

WORD rq_msg_param_set(BYTE id, BYTE s1, BYTE s2, const Bytes& params) {
  return rqmsg::param(id, s1, s2, params, 15);
}

WORD rq_msg_param_text(LPCSTR text) {
  if (length_of(text) > 111) return RQ_KTX_INVALID_PARAMETER;
  Bytes p;
  put_text0(p, text);
  return rqmsg::param(8, 1, 3, p, 15);
}
