// Local-mode requests to the main processor: information texts, self
// tests, the user-interface test and the measurements of local mode.
#include "msg/exchange.h"

#include <algorithm>

using namespace kp31x;

namespace {
Loc mcu(const char* name, unsigned flags = kText, BYTE timeout = 5) {
  return Loc{name, 1, flags, timeout};
}
WORD one_byte(const Loc& l, const Req& q, BYTE* r1) {
  if (WORD rc = loc_io(l, q, 2)) return rc;
  put(r1, Rep().u8(1));
  return KTX_OK;
}
// The information requests carry their status in r[2].
WORD info_status(const char* name, const Req& q, BYTE* status) {
  if (WORD rc = loc_io(mcu(name, 0), q, 3)) return rc;
  put(status, Rep().u8(2));
  return KTX_OK;
}
std::size_t bitmap_bytes() { return (pci_self_test_bytemap_size + 7u) / 8u; }
}  // namespace

// ---------------------------------------------------------------------------
// Information and warranty

WORD msg_loc_info_read(BYTE code, BYTE* buffer, WORD count, BYTE* status) {
  Req q;
  q.u8(200).u8(code);
  if (WORD rc = info_status("msg_loc_info_read", q, status)) return rc;
  Rep().copy(3, buffer, count);
  return KTX_OK;
}

WORD msg_loc_info_write(BYTE code, const char* text, BYTE* status) {
  Req q;
  q.u8(201).u8(code).text0(text);
  return info_status("msg_loc_info_write", q, status);
}

WORD msg_loc_prod_info_read(BYTE code, char* area, WORD size, BYTE* status) {
  Req q;
  q.u8(202).u8(code);
  if (WORD rc = info_status("msg_loc_prod_info_read", q, status)) return rc;
  Rep().fill_text_padded(3, area, size);
  return KTX_OK;
}

WORD msg_loc_prod_info_write(BYTE code, const char* text, BYTE* status) {
  Req q;
  q.u8(203).u8(code).text0(text);
  return info_status("msg_loc_prod_info_write", q, status);
}

WORD msg_loc_warranty_read(BYTE code, char* area, WORD size, BYTE* status) {
  Req q;
  q.u8(204).u8(code);
  if (WORD rc = info_status("msg_loc_warranty_read", q, status)) return rc;
  Rep().fill_text_padded(3, area, size);
  return KTX_OK;
}

WORD msg_loc_warranty_write(BYTE code, const char* text, BYTE* status) {
  Req q;
  q.u8(205).u8(code);
  if (code == 5 || code == 6)
    q.u8(text ? BYTE(text[0]) : 0);
  else
    q.text0(text);
  return info_status("msg_loc_warranty_write", q, status);
}

// ---------------------------------------------------------------------------
// Self tests and the user-interface test

WORD msg_loc_self_test_run(const BYTE* bitmap, BYTE* status) {
  Req q;
  q.u8(206).u8(BYTE(pci_self_test_bytemap_size)).raw(bitmap, bitmap_bytes());
  return one_byte(mcu("msg_loc_self_test_run", 0, 30), q, status);
}

WORD msg_loc_self_test_result_get(BYTE* results) {
  Req q;
  q.u8(207);
  // a result byte per test of the map
  if (WORD rc = loc_io(mcu("msg_loc_self_test_result_get", 0), q, 2 + std::size_t(pci_self_test_bytemap_size)))
    return rc;
  Rep().copy(2, results, pci_self_test_bytemap_size);
  return KTX_OK;
}

WORD msg_loc_self_test_info(BYTE test, BYTE* r1, BYTE* r2, BYTE* buffer, WORD length) {
  Req q;
  q.u8(208).u8(test);
  if (WORD rc = loc_io(mcu("msg_loc_self_test_info"), q, 3)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  r.copy(3, buffer, length);
  return KTX_OK;
}

WORD msg_loc_startup_self_test_read(BYTE* bitmap, BYTE* status) {
  Req q;
  q.u8(209);
  if (WORD rc = one_byte(mcu("msg_loc_startup_self_test_read", 0), q, status)) return rc;
  Rep().copy(3, bitmap, bitmap_bytes());
  return KTX_OK;
}

WORD msg_loc_startup_self_test_write(const BYTE* bitmap, BYTE* status) {
  Req q;
  q.u8(210).u8(BYTE(pci_self_test_bytemap_size)).raw(bitmap, bitmap_bytes());
  return one_byte(mcu("msg_loc_startup_self_test_write", 0), q, status);
}

WORD msg_loc_ui_test(BYTE step, BYTE value, BYTE* area8) {
  Req q;
  q.u8(211).u8(step).u8(value);
  if (WORD rc = loc_io(mcu("msg_loc_ui_test", 0), q, 12)) return rc;
  Rep().copy(4, area8, 8);
  return KTX_OK;
}

// ---------------------------------------------------------------------------
// Measurements and hardware settings

WORD msg_loc_cs_status_get(BYTE* status) {
  Req q;
  q.u8(141);
  return one_byte(mcu("msg_loc_cs_status_get"), q, status);
}

WORD msg_loc_charge_control(BYTE control) {
  Req q;
  q.u8(142).u8(control);
  return loc_io(mcu("msg_loc_charge_control", 0), q, 1);
}

WORD msg_loc_tone_set(WORD frequency, BYTE on_off) {
  Req q;
  q.u8(143).u8(on_off).u16(frequency);
  return loc_io(mcu("msg_loc_tone_set", 0), q, 1);
}

WORD msg_loc_ear_volume_set(WORD volume) {
  Req q;
  q.u8(144).u8(0).u16(volume);
  return loc_io(mcu("msg_loc_ear_volume_set"), q, 1);
}

WORD msg_loc_battery_voltage_get(WORD* voltage) {
  Req q;
  q.u8(145).u8(2);
  Loc l = mcu("msg_loc_battery_voltage_get");
  l.io_text = "msg_loc_battery_voltage_get: ktx_msg_io: ad_scaled_value 'status != KTX_OK'";
  if (WORD rc = loc_io(l, q, 4)) return rc;
  put(voltage, Rep().u16(2));
  return KTX_OK;
}

WORD msg_loc_ad_scaled_value_read(BYTE channel, BYTE* status, WORD* value) {
  Req q;
  q.u8(145).u8(channel);
  if (WORD rc = loc_io(mcu("msg_loc_ad_scaled_value_read"), q, 4)) return rc;
  const Rep r;
  put(status, r.u8(1));
  put(value, r.u16(2));
  return KTX_OK;
}

WORD msg_loc_sleep(DWORD time, BYTE mode, BYTE* status) {
  Req q;
  q.u8(146).u32(time).u8(mode);
  return one_byte(mcu("msg_loc_sleep"), q, status);
}

WORD msg_loc_ad_ref_read(BYTE selector, BYTE* r1, BYTE* r2, WORD* values16) {
  Req q;
  q.u8(147);
  if (WORD rc = loc_io(mcu("msg_loc_ad_ref_read"), q, 3)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  const unsigned n = selector < 9 ? 2u * selector : 16u;
  if (values16)
    for (unsigned i = 0; i < n && r.has(5 + 2 * i); ++i) values16[i] = r.u16(3 + 2 * i);
  return KTX_OK;
}

WORD msg_loc_ir_test(BYTE selector, BYTE* result) {
  const bool ir = selector == 1;
  Req q;
  q.u8(148).u8(selector);
  Loc l = mcu("msg_loc_ir_test", kText, 30);
  l.frame_id = ir ? 28 : 31;
  l.io_text = ir ? "msg_loc_ir_test: ktx_msg_io: IR: 'status != KTX_OK'"
                 : "msg_loc_ir_test: ktx_msg_io: ZBUS: 'status != KTX_OK'";
  if (WORD rc = loc_io(l, q, 3)) return rc;
  put(result, Rep().u8(2));
  return KTX_OK;
}

WORD msg_loc_pwm_write(BYTE selector, BYTE value, BYTE* status) {
  Req q;
  q.u8(149).u8(selector).u8(value);
  return one_byte(mcu("msg_loc_pwm_write", 0), q, status);
}

WORD msg_loc_tx_iq_set(BYTE selector, BYTE value) {
  Req q;
  q.u8(150).u8(selector).u8(value);
  return loc_io(mcu("msg_loc_tx_iq_set"), q, 1);
}

WORD msg_loc_ad_value_read(BYTE channel, BYTE mode, BYTE samples, BYTE* r1, BYTE* r2,
                           BYTE* count, WORD* values) {
  Req q;
  q.u8(151).u8(channel).u8(mode).u8(samples);
  if (WORD rc = loc_io(mcu("msg_loc_ad_value_read", kText, 30), q, 4)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  put(count, r.u8(3));
  const unsigned n = std::min(r.u8(3), samples);
  if (values)
    for (unsigned i = 0; i < n && r.has(6 + 2 * i); ++i) values[i] = r.u16(4 + 2 * i);
  return KTX_OK;
}

WORD msg_loc_band_select(BYTE band, BYTE* r1, BYTE* r2) {
  Req q;
  q.u8(152).u8(band);
  if (WORD rc = loc_io(mcu("msg_loc_band_select"), q, 3)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  return KTX_OK;
}

WORD msg_loc_auxout_write(BYTE value, BYTE* status) {
  Req q;
  q.u8(154).u8(value);
  return one_byte(mcu("msg_loc_auxout_write"), q, status);
}

WORD msg_loc_audcx_txc_compensation(WORD compensation, BYTE* status) {
  Req q;
  q.u8(156).u16(compensation);
  return one_byte(mcu("msg_loc_audcx_txc_compensation"), q, status);
}

WORD msg_loc_vibra_test(BYTE selector, BYTE* status, WORD* w1, WORD* w2) {
  Req q;
  q.u8(161).u8(selector);
  if (WORD rc = loc_io(mcu("msg_loc_vibra_test"), q, 6)) return rc;
  const Rep r;
  put(status, r.u8(1));
  put(w1, r.u16(2));
  put(w2, r.u16(4));
  return KTX_OK;
}

WORD msg_loc_ibi_write(BYTE value, BYTE* status) {
  Req q;
  q.u8(170).u8(value);
  return one_byte(mcu("msg_loc_ibi_write"), q, status);
}
