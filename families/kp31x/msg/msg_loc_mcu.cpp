// Local-mode requests to the main processor: modes, identity, memory,
// user-interface codes and settings, traces, RF control and tuning values.
#include "msg/exchange.h"

#include <algorithm>

using namespace kp31x;

namespace {
Loc mcu(const char* name, unsigned flags = kText, BYTE timeout = 5) {
  return Loc{name, 1, flags, timeout};
}
WORD refuse(const char* text) {
  pci_last_error_set(KTX_INVALID_PARAMETER, text);
  return KTX_INVALID_PARAMETER;
}
// r[1] and r[2] to two outputs, after an exchange that needs at least 3 bytes.
WORD two_bytes(const Loc& l, const Req& q, BYTE* r1, BYTE* r2) {
  if (WORD rc = loc_io(l, q, 3)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  return KTX_OK;
}
WORD one_byte(const Loc& l, const Req& q, BYTE* r1) {
  if (WORD rc = loc_io(l, q, 2)) return rc;
  put(r1, Rep().u8(1));
  return KTX_OK;
}
void words(const Rep& r, std::size_t k, WORD* values, unsigned n) {
  if (values)
    for (unsigned i = 0; i < n && r.has(k + 2 * i + 2); ++i) values[i] = r.u16(k + 2 * i);
}
}  // namespace

// ---------------------------------------------------------------------------
// Modes, identity, A/D

WORD msg_loc_ms_mode(BYTE mode, BYTE* bytes7, WORD* word) {
  Req q;
  q.u8(100).u8(mode);
  if (WORD rc = loc_io(mcu("msg_loc_ms_mode", kText | kTextOn121), q, 10)) return rc;
  const Rep r;
  if (bytes7)
    for (int i = 0; i < 7; ++i) bytes7[i] = r.u8(1 + i);
  put(word, r.u16(8));
  return KTX_OK;
}

WORD msg_loc_factory_set(BYTE code, BYTE value, BYTE* status) {
  Req q;
  q.u8(101).u8(code).u8(value);
  return one_byte(mcu("msg_loc_factory_set", 0, 10), q, status);
}

WORD msg_loc_serial_number_read(BYTE* status, char* area, WORD size) {
  const char* name = "msg_loc_serial_number_read";
  if (size < LOC_SERIAL_NUMBER_LENGTH)
    return refuse("msg_loc_serial_number_read: 'max_len < LOC_SERIAL_NUMBER_LENGTH'");
  Req q;
  q.u8(102);
  if (WORD rc = loc_io(mcu(name), q, 2)) return rc;
  const Rep r;
  put(status, r.u8(1));
  if (r.u8(1) != 1) {
    pci_last_error_set(0,
        "msg_loc_serial_number_read: 'resp_ktx_msg.data [resp_start + 1] != OK'");
    return KTX_OK;
  }
  r.fill_text(2, area, LOC_SERIAL_NUMBER_LENGTH);
  return KTX_OK;
}

WORD msg_loc_ad_conv_read(BYTE* count, WORD* values, WORD size) {
  Req q;
  q.u8(104);
  if (WORD rc = loc_io(mcu("msg_loc_ad_conv_read"), q, 2)) return rc;
  const Rep r;
  put(count, r.u8(1));
  words(r, 2, values, std::min<unsigned>(r.u8(1), size));
  return KTX_OK;
}

// ---------------------------------------------------------------------------
// Memory and user memory

WORD msg_loc_memory_read(BYTE mode, DWORD address, BYTE length, BYTE* mode_echo,
                         DWORD* address_echo, BYTE* returned_length, BYTE* buffer) {
  const char* name = "msg_loc_memory_read";
  Req q;
  q.u8(212).u8(mode).u32(address).u8(length);
  if (WORD rc = loc_io(mcu(name), q, 7)) return rc;
  const Rep r;
  put(mode_echo, r.u8(1));
  put(address_echo, r.u32(2));
  put(returned_length, r.u8(6));
  if (r.u32(2) != address || r.u8(1) != mode) {
    store(PCI_INVALID_PARAMETER, "%s: 'response address or mode wrong!'", name);
    return PCI_INVALID_PARAMETER;
  }
  r.copy(7, buffer, std::min(length, r.u8(6)));
  return KTX_OK;
}

WORD msg_loc_memory_write(BYTE mode, DWORD address, BYTE length, const BYTE* data,
                          BYTE* mode_echo, DWORD* address_echo, BYTE* returned_length) {
  const char* name = "msg_loc_memory_write";
  Req q;
  q.u8(213).u8(mode).u32(address).u8(length).raw(data, length);
  if (WORD rc = loc_io(mcu(name), q, 7)) return rc;
  const Rep r;
  put(mode_echo, r.u8(1));
  put(address_echo, r.u32(2));
  put(returned_length, r.u8(6));
  if (r.u32(2) != address || r.u8(1) != mode) {
    store(KTX_WRONG_RESPONSE,
          "%s: 'address!=temp_address_res || mode!=resp_ktx_msg.data[resp_start+1]'", name);
    return KTX_WRONG_RESPONSE;
  }
  return KTX_OK;
}

WORD msg_loc_user_memory_read(BYTE selector, BYTE index, BYTE* r1, BYTE* r2, BYTE* r3,
                              char* text1, WORD size1, char* text2, WORD size2) {
  Req q;
  q.u8(109).u8(selector).u8(index);
  if (WORD rc = loc_io(mcu("msg_loc_user_memory_read"), q, 4)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  put(r3, r.u8(3));
  if ((r.u8(3) == 1 || r.u8(3) == 2) && size1 != 0) {
    r.fill_text(4, text1, size1);
    const std::size_t first = r.text_at(4);
    if (r.avail(4) > first) r.fill_text(4 + first + 1, text2, size2);
  }
  return KTX_OK;
}

WORD msg_loc_user_memory_write(BYTE selector, BYTE index, const char* text1, const char* text2,
                               BYTE* r1, BYTE* r2, BYTE* r3) {
  Req q;
  q.u8(108).u8(selector).u8(index).text0(text1).text0(text2);
  if (q.size() > LOC_DATA_LEN_IN_ONE_MSG)
    return refuse("msg_loc_user_memory_write: 'len > LOC_DATA_LEN_IN_ONE_MSG'");
  if (WORD rc = loc_io(mcu("msg_loc_user_memory_write"), q, 4)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  put(r3, r.u8(3));
  return KTX_OK;
}

// ---------------------------------------------------------------------------
// User-interface codes, settings and texts

WORD msg_loc_ui_code_read(BYTE selector, BYTE* r1, BYTE* r2, char* area, WORD size) {
  Req q;
  q.u8(110).u8(selector);
  if (WORD rc = two_bytes(mcu("msg_loc_ui_code_read", kText | kTextOn121), q, r1, r2)) return rc;
  const Rep r;
  if (r.u8(2) == 1) r.fill_text(3, area, size);
  return KTX_OK;
}

WORD msg_loc_ui_code_write(BYTE selector, const char* code, BYTE* r1, BYTE* r2) {
  Req q;
  q.u8(111).u8(selector).text0(code);
  return two_bytes(mcu("msg_loc_ui_code_write", kText | kTextOn121), q, r1, r2);
}

WORD msg_loc_ui_settings_write(BYTE a, BYTE b, BYTE amount, const BYTE* data, BYTE* r1,
                               BYTE* r2) {
  if (amount + 2 > LOC_DATA_LEN_IN_ONE_MSG)
    return refuse("msg_loc_ui_settings_write: 'amount+2 > LOC_DATA_LEN_IN_ONE_MSG'");
  Req q;
  q.u8(132).u8(a).u8(b).u8(amount).raw(data, amount);
  return two_bytes(mcu("msg_loc_ui_settings_write"), q, r1, r2);
}

WORD msg_loc_ui_settings_read(BYTE a, BYTE b, BYTE amount, BYTE* r1, BYTE* r2, BYTE* r3,
                              BYTE* buffer) {
  Req q;
  q.u8(133).u8(a).u8(b).u8(amount);
  if (WORD rc = loc_io(mcu("msg_loc_ui_settings_read"), q, 4)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  put(r3, r.u8(3));
  r.copy(4, buffer, std::min(amount, r.u8(5)));
  return KTX_OK;
}

WORD msg_loc_ui_graph_disp_msg_write(BYTE index, BYTE length, const BYTE* data, BYTE* r1,
                                     BYTE* r2) {
  Req q;
  q.u8(134).u8(index).u8(length).raw(data, length);
  return two_bytes(mcu("msg_loc_ui_graph_disp_msg_write"), q, r1, r2);
}

WORD msg_loc_ui_graph_disp_msg_read(BYTE index, BYTE* r1, BYTE* r2, BYTE* length, BYTE* buffer,
                                    WORD size) {
  Req q;
  q.u8(135).u8(index);
  if (WORD rc = loc_io(mcu("msg_loc_ui_graph_disp_msg_read"), q, 4)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  put(length, r.u8(3));
  if (r.u8(2) == 1) r.copy(4, buffer, std::min<unsigned>(r.u8(3), size));
  return KTX_OK;
}

WORD msg_loc_ft_display_read(BYTE number, BYTE* status, char* area, WORD size) {
  Req q;
  q.u8(126).u8(number);
  if (WORD rc = one_byte(mcu("msg_loc_ft_display_read"), q, status)) return rc;
  Rep().fill_text(2, area, size);
  return KTX_OK;
}

WORD msg_loc_nsps_read(BYTE* r1, BYTE* r2, BYTE* r3, BYTE* r4) {
  Req q;
  q.u8(136);
  if (WORD rc = loc_io(mcu("msg_loc_nsps_read"), q, 5)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  put(r3, r.u8(3));
  put(r4, r.u8(4));
  return KTX_OK;
}

WORD msg_loc_nsps_write(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) {
  Req q;
  q.u8(137).u8(a).u8(b).u8(c).u8(d).u8(e);
  return loc_io(mcu("msg_loc_nsps_write", 0), q, 1);
}

// ---------------------------------------------------------------------------
// Event trace, counters, sleep clock, audio loop, call

WORD msg_loc_event_trace_activate(const BYTE* mask64, BYTE* status) {
  Req q;
  q.u8(112);
  if (mask64) q.raw(mask64, 64); else q.zeros(64);
  return one_byte(mcu("msg_loc_event_trace_activate"), q, status);
}

WORD msg_loc_event_trace_stop() {
  Req q;
  q.u8(113);
  return loc_io(mcu("msg_loc_event_trace_stop", 0), q, 1);
}

WORD msg_loc_counter_read(BYTE a, BYTE b, BYTE c, BYTE* r1, BYTE* r2, BYTE* count, WORD* values,
                          WORD size) {
  Req q;
  q.u8(115).u8(a).u8(b).u8(c);
  if (WORD rc = loc_io(mcu("msg_loc_counter_read"), q, 4)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  put(count, r.u8(3));
  words(r, 4, values, std::min<unsigned>(r.u8(3), size));
  return KTX_OK;
}

WORD msg_loc_sleep_clock_ratio_get(WORD* ratio) {
  Req q;
  q.u8(162);
  if (WORD rc = loc_io(mcu("msg_loc_sleep_clock_ratio_get"), q, 3)) return rc;
  put(ratio, Rep().u16(1));
  return KTX_OK;
}

WORD msg_loc_internal_aud_loop(BYTE code, BYTE* status) {
  Req q;
  q.u8(128).u8(code);
  return one_byte(mcu("msg_loc_internal_aud_loop"), q, status);
}

WORD msg_loc_call(BYTE mode, const char* number, BYTE* status) {
  Req q;
  q.u8(124).u8(mode);
  if (mode == 1) {
    if (text_len(number) >= LOC_DATA_LEN_IN_ONE_MSG)
      return refuse("msg_loc_call: 'len > LOC_DATA_LEN_IN_ONE_MSG'");
    q.text0(number);
  }
  return one_byte(mcu("msg_loc_call"), q, status);
}

// ---------------------------------------------------------------------------
// RF control, tuning values, product profile, power-connector diagram

WORD msg_loc_rx_control(WORD a, WORD b, WORD c, WORD d, BYTE x, BYTE y) {
  Req q;
  q.u8(119).u16(a).u16(b).u16(c).u16(d).u8(x).u8(y);
  return loc_io(mcu("msg_loc_rx_control", 0), q, 1);
}

WORD msg_loc_tx_control(WORD a, BYTE x, BYTE y, BYTE z) {
  Req q;
  q.u8(120).u16(a).u8(x).u8(y).u8(z);
  return loc_io(mcu("msg_loc_tx_control", 0), q, 1);
}

WORD msg_loc_tx_power_factor_write(WORD a, WORD b) {
  Req q;
  q.u8(121).u16(a).u16(b);
  return loc_io(mcu("msg_loc_tx_power_factor_write", 0), q, 1);
}

WORD msg_loc_tuning_values_write(WORD mask, const WORD* values8) {
  Req q;
  q.u8(122).u16(mask);
  for (int i = 0; i < 8; ++i) q.u16(values8 ? values8[i] : 0);
  return loc_io(mcu("msg_loc_tuning_values_write", 0), q, 1);
}

WORD msg_loc_pp_read(BYTE* buffer, BYTE count) {
  Req q;
  q.u8(106);
  if (WORD rc = loc_io(mcu("msg_loc_pp_read"), q, 1)) return rc;
  Rep().copy(1, buffer, count);
  return KTX_OK;
}

WORD msg_loc_pp_write(const BYTE* bytes4) {
  Req q;
  q.u8(107);
  if (bytes4) q.raw(bytes4, 4); else q.zeros(4);
  return loc_io(mcu("msg_loc_pp_write", 0), q, 1);
}

WORD msg_loc_pwr_conn_diag_write(BYTE selector, const WORD* values32) {
  Req q;
  q.u8(127).u8(selector);
  for (int i = 0; i < 32; ++i) q.u16(values32 ? values32[i] : 0);
  return loc_io(mcu("msg_loc_pwr_conn_diag_write", 0), q, 1);
}
