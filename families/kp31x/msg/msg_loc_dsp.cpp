// Local-mode requests to the signal processor (commands 1 to 15) and the
// modulator and call-simulation settings under command 118.
#include "msg/exchange.h"

#include <algorithm>
#include <cstring>

using namespace kp31x;

namespace {
// Builds the requests for the signal processor and for command 118, and decodes their replies.
// Each builder checks its arguments where they have limits, lays out the bytes with Req, and
// passes them to loc_io with the least reply length it can decode. Output values are written only
// after that call succeeds, read through Rep from the shared reply area. msg_loc_read_rx_burst
// alone goes on to wait for further messages after the first reply.
constexpr BYTE kDsp = 2;
Loc dsp(const char* name, unsigned flags = kText) { return Loc{name, kDsp, flags}; }
// Unlike dsp, the default stores no text for a failed exchange; callers that want one pass kText.
Loc mdi(const char* name, unsigned flags = 0) { return Loc{name, 1, flags}; }
}  // namespace

WORD msg_loc_dsp_mem_read(BYTE mode, WORD address, BYTE byte_count, BYTE control, BYTE* status,
                          WORD* echo_address, WORD* returned_count, BYTE* r5, BYTE* buffer) {
  const char* name = "msg_loc_dsp_mem_read";
  // The request carries a count of 16-bit words, so an odd number of bytes can't be expressed.
  if (byte_count % 2) {
    store(KTX_INVALID_PARAMETER, "%s: 'data_len %% 2 != 0'", name);
    return KTX_INVALID_PARAMETER;
  }
  Req q;
  q.u8(1).u8(mode).u16(address).u8((byte_count / 2) & 0x7F).u8(control);
  if (WORD rc = loc_io(dsp(name), q, 6)) return rc;
  const Rep r;
  put(status, r.u8(1));
  put(echo_address, r.u16(2));
  // The echoed address is handed out before the comparison, so the caller can see which address
  // came back on a mismatch.
  if (r.u16(2) != address) {
    store(KTX_WRONG_RESPONSE, "%s: 'temp_address != address'", name);
    return KTX_WRONG_RESPONSE;
  }
  put(returned_count, 2 * r.u8(4));
  put(r5, r.u8(5));
  // Copies the smaller of the two counts, so the buffer needs only byte_count bytes. With 20 asked
  // and r[4] = 16, returned_count is 32 but at most 20 bytes are copied.
  r.copy(6, buffer, std::min<unsigned>(byte_count, 2u * r.u8(4)));
  return KTX_OK;
}

WORD msg_loc_dsp_mem_write(BYTE mode, WORD address, BYTE byte_count, const BYTE* data) {
  const char* name = "msg_loc_dsp_mem_write";
  if (byte_count % 2) {
    store(KTX_INVALID_PARAMETER, "%s: 'data_len %% 2 != 0'", name);
    return KTX_INVALID_PARAMETER;
  }
  Req q;
  // Six bytes precede the data and loc_io refuses requests over 255, so the largest count that
  // goes out is 248; 250 would make 256.
  q.u8(2).u8(mode).u16(address).u8((byte_count / 2) & 0x7F).u8(0).raw(data, byte_count);
  return loc_io(dsp(name, 0), q, 1);
}

WORD msg_loc_dsp_bitmask_write(BYTE mode, WORD w1, WORD w2, WORD w3) {
  Req q;
  q.u8(3).u8(mode).u16(w1).u16(w2).u16(w3);
  return loc_io(dsp("msg_loc_dsp_bitmask_write", 0), q, 1);
}

WORD msg_loc_data_flow_set(BYTE mode) {
  Req q;
  q.u8(4).u8(mode);
  return loc_io(dsp("msg_loc_data_flow_set", 0), q, 1);
}

namespace {
void gain_codes(const Rep& r, WORD* values20) {
  // The twenty words fill r[2] to r[41], so callers must require at least 42 reply bytes.
  if (values20)
    for (int i = 0; i < 20; ++i) values20[i] = r.u16(2 + 2 * i);
}
}  // namespace

WORD msg_loc_rssi_calibration(BYTE selector, BYTE* status, WORD* values20) {
  Req q;
  q.u8(5).u8(selector);
  if (WORD rc = loc_io(dsp("msg_loc_rssi_calibration"), q, 42)) return rc;
  const Rep r;
  put(status, r.u8(1));
  gain_codes(r, values20);
  return KTX_OK;
}

WORD msg_loc_rx_calibration(BYTE selector, BYTE* status, WORD* values20, float* a, float* b,
                            float* c) {
  Req q;
  // The same request as in msg_loc_rssi_calibration; here the reply must also hold the values up
  // to r[49].
  q.u8(5).u8(selector);
  if (WORD rc = loc_io(dsp("msg_loc_rx_calibration"), q, 50)) return rc;
  const Rep r;
  put(status, r.u8(1));
  gain_codes(r, values20);
  put(a, float(r.s16(42)));
  // Signed values in steps of 1/2048: 1024 gives 0.5 and -2048 gives -1.0.
  put(b, float(r.s16(46)) / 2048.0f);
  put(c, float(r.s16(48)) / 2048.0f);
  return KTX_OK;
}

WORD msg_loc_frequency_error_read(BYTE* status, float* afc3, float* error3) {
  const char* name = "msg_loc_frequency_error_read";
  Req q;
  q.u8(6).u8(0);
  if (WORD rc = loc_io(dsp(name), q, 14)) return rc;
  const Rep r;
  put(status, r.u8(1));
  // A nonzero phone status still reaches the caller through `status`, but the two arrays stay
  // untouched.
  if (r.u8(1) != 0) {
    store(KTX_WRONG_RESPONSE, "%s: 'resp status not OK'", name);
    return KTX_WRONG_RESPONSE;
  }
  for (int i = 0; i < 3; ++i) {
    // The three afc3 values come first, at r[2], r[4] and r[6], then the three error3 values at
    // r[8], r[10] and r[12], which makes the 14 bytes required above.
    if (afc3) afc3[i] = float(r.s16(2 + 2 * i));
    if (error3) error3[i] = float(r.s16(8 + 2 * i)) / 2048.0f;
  }
  return KTX_OK;
}

WORD msg_loc_frame_set(WORD a, WORD b, WORD c, BYTE x, BYTE y, WORD d) {
  Req q;
  q.u8(7).u8(0).u16(a).u16(b).u16(c).u8(x).u8(y).u16(d);
  return loc_io(dsp("msg_loc_frame_set", 0), q, 1);
}

WORD msg_loc_frame_stop() {
  Req q;
  q.u8(8).u8(0);
  return loc_io(dsp("msg_loc_frame_stop", 0), q, 1);
}

WORD msg_loc_ext_audio_loop(WORD parameter, WORD* value) {
  Req q;
  q.u8(9).u8(0).u16(parameter);
  if (WORD rc = loc_io(dsp("msg_loc_ext_audio_loop"), q, 4)) return rc;
  put(value, Rep().u16(2));
  return KTX_OK;
}

WORD msg_loc_read_rx_burst(BYTE selector, short* sample_i, short* sample_q) {
  const char* name = "msg_loc_read_rx_burst";
  // Checked before anything is sent, so that no burst is left on the line.
  if (!sample_i || !sample_q) {
    store(KTX_INVALID_PARAMETER, "%s: 'Null check: (sample_i)&&(sample_q)'", name);
    return KTX_INVALID_PARAMETER;
  }
  Req q;
  q.u8(12).u8(selector);
  if (WORD rc = loc_io(dsp(name), q, 62)) return rc;
  for (int i = 1; i <= 10; ++i) {
    // Made anew for each message, because a Rep takes the received length when it is constructed.
    const Rep r;
    if (!r.has(62)) return short_reply(name);
    // Messages must arrive numbered 1 to 10 in order; a missing or repeated one ends the read with
    // the arrays only partly filled.
    if (r.u8(1) != i) {
      store(KTX_WRONG_RESPONSE, "%s: 'illegal sample number'", name);
      return KTX_WRONG_RESPONSE;
    }
    for (int k = 0; k < 15; ++k) {
      sample_i[15 * (i - 1) + k] = r.s16(2 + 4 * k);
      sample_q[15 * (i - 1) + k] = r.s16(4 + 4 * k);
    }
    // No message follows the tenth, so waiting again would only run into the timeout.
    if (i < 10) {
      // The reply record still expects type 0x40 with r[0] = 12.
      const WORD rc = KTX_MSG_WAIT(msg_buffer.connection.connection, &msg_buffer.resp_ktx_msg,
                                   KTX_MSG_TYPE_DATA_1_CHECK, 5);
      if (rc != KTX_OK) return rc;
    }
  }
  return KTX_OK;
}

WORD msg_loc_rssi_read(WORD* rssi) {
  Req q;
  q.u8(15).u8(0);
  if (WORD rc = loc_io(dsp("msg_loc_rssi_read"), q, 4)) return rc;
  put(rssi, Rep().u16(2));
  return KTX_OK;
}

// ---------------------------------------------------------------------------
// Command 118

namespace {
WORD mdi_status(const Loc& l, const Req& q, BYTE* status) {
  if (WORD rc = loc_io(l, q, 2)) return rc;
  put(status, Rep().u8(1));
  return KTX_OK;
}
}  // namespace

WORD msg_mdi_modulator_dc_offset(BYTE x, BYTE y, BYTE* status) {
  Req q;
  q.u8(118).u8(2).u8(2).u8(14).u8(x).u8(y);
  return mdi_status(mdi("msg_mdi_modulator_dc_offset", kText), q, status);
}

WORD msg_mdi_modulator_table(BYTE part, const WORD* values32, BYTE* status) {
  const char* name = "msg_mdi_modulator_table";
  if (part > 3) {
    store(KTX_INVALID_PARAMETER, "%s: 'part > 3'", name);
    return KTX_INVALID_PARAMETER;
  }
  Req q;
  // q[2] equals the number of bytes after q[3]: the zero, the part and 32 words make 66.
  q.u8(118).u8(2).u8(66).u8(13).u8(0).u8(part);
  for (int i = 0; i < 32; ++i) q.u16(values32 ? values32[i] : 0);
  return mdi_status(mdi(name, kText), q, status);
}

WORD msg_mdi_type_loop_back(BYTE tch_hs, BYTE tch, BYTE s) {
  const char* name = "msg_mdi_type_loop_back";
  if (tch > 2 || s > 1 || tch_hs > 3) {
    store(KTX_INVALID_PARAMETER, "%s: 'tch > 2 || s > 1 || tch_hs > 3'", name);
    return KTX_INVALID_PARAMETER;
  }
  Req q;
  // `s` takes bit 0, `tch` bits 1 and 2, `tch_hs` bits 3 and 4; the limits above keep them from
  // overlapping. The largest values, 1, 2 and 3, give 1 + 4 + 24 = 29.
  q.u8(118).u8(3).u8(s | tch << 1 | tch_hs << 3).u8(0x38);
  return loc_io(mdi(name), q, 1);
}

WORD msg_mdi_call_power_level_set(BYTE a, BYTE b, BYTE c) {
  Req q;
  q.u8(118).u8(2).u8(4).u8(31).u8(0).u8(a).u8(b).u8(c);
  return loc_io(mdi("msg_mdi_call_power_level_set"), q, 1);
}

WORD msg_mdi_call_channel_list_set(const WORD* channels6) {
  Req q;
  q.u8(118).u8(2).u8(66).u8(15).u8(4).zeros(64);
  // Points at the 64 zero bytes just appended, behind the five leading ones; the bits must be set
  // before loc_io sends the area.
  BYTE* bitmap = msg_buffer.req_ktx_msg.data + 5;
  if (channels6)
    for (int i = 0; i < 6; ++i) {
      const unsigned c = channels6[i];
      if (c < 1 || c > 512) continue;  // the bitmap holds channels 1..512 only
      // The bitmap runs backwards, with the lowest channels in the last byte. Channel 1 is bit 0
      // of byte 63, channel 10 bit 1 of byte 62, and channel 512 bit 7 of byte 0. A repeated
      // channel sets the same bit again.
      bitmap[63 - (c - 1) / 8] |= BYTE(1u << ((c - 1) % 8));
    }
  return loc_io(mdi("msg_mdi_call_channel_list_set"), q, 1);
}

WORD msg_mdi_call_data_set(const BYTE* block20) {
  Req q;
  q.u8(118).u8(2).u8(20).u8(2);
  // A null block is sent as zeros, since raw() with a null pointer would leave earlier request
  // bytes in place.
  if (block20) q.raw(block20, 20); else q.zeros(20);
  return loc_io(mdi("msg_mdi_call_data_set"), q, 1);
}

WORD msg_mdi_setting_30_write(BYTE value) {
  Req q;
  // The value goes before the fixed byte 0x30, which is all that separates this request from the
  // 0x08 one below.
  q.u8(118).u8(3).u8(value).u8(0x30);
  return loc_io(mdi("msg_mdi_setting_30_write"), q, 1);
}

WORD msg_mdi_setting_08_write(BYTE value) {
  Req q;
  q.u8(118).u8(3).u8(value).u8(0x08);
  return loc_io(mdi("msg_mdi_setting_08_write"), q, 1);
}
