// TX I/Q tuning (the modulator's DC offsets, amplitude and phase difference,
// sent at every change) and AFC tuning (the AFC DAC value of zero frequency
// error and the AFC slope from three measured points).
#include "pcit/tune_util.h"

using namespace kp31x::tune;

namespace {

// Handles two tunings over the shared phone record. The I/Q part keeps four signed bytes:
// amplitude and phase go out in one message, the two DC offsets in another, packed into two bytes
// just as phone memory stores them. Its start sends both pairs, a change sends only the pair it
// touched, and saving writes all four. The AFC part measures three points at its start and
// interpolates through them in both directions, leaving results that the load call only reads. Its
// write function also serves the save of the RX tuning.
constexpr int kAfcSpan = 341;

// The element of tx_iq a value id names; -1 for none.
int iq_index(WORD id) {
  switch (id) {
    case PCI_TVAL_IQ_AMPLITUDE: return 0;
    case PCI_TVAL_IQ_PHASE: return 1;
    case PCI_TVAL_IQ_DC_I: return 2;
    case PCI_TVAL_IQ_DC_Q: return 3;
    default: return -1;
  }
}

// Bit 5 is the sign: 0x1F stays 31, 0x20 becomes -32 and 0x3F becomes -1. The mask drops anything
// above six bits.
signed char sign_extend6(unsigned v) {
  v &= 0x3F;
  return static_cast<signed char>(v & 0x20 ? v | 0xC0 : v);
}

}  // namespace

// ---------------------------------------------------------------------------
// TX I/Q

WORD pcic_tx_iq_values_read(BYTE memory_mode) {
  PHONE_DATA_STR& d = rec();
  BYTE b[4] = {};
  // A failed read returns before any of the four values in the record changes.
  if (WORD rc = pcic_mem_read(memory_mode, PCI_BLOCK_TX_IQ + d.tuning_memory_offset, sizeof b, b))
    return rc;
  d.tx_iq[0] = static_cast<signed char>(b[2]);
  d.tx_iq[1] = static_cast<signed char>(b[3]);
  d.tx_iq[2] = sign_extend6(((b[0] * 4u) & 0x3C) | (b[1] >> 6));
  d.tx_iq[3] = sign_extend6(b[1]);
  return PCI_OK;
}

WORD pcic_tx_iq_dc_offset_pack(BYTE* high, BYTE* low) {
  // The reverse of the unpacking in pcic_tx_iq_values_read: -5 and 5 give 0E C5. Only six bits of
  // each offset survive, so both must lie in -32 .. 31; 40 would read back as -24.
  const signed char i = rec().tx_iq[2], q = rec().tx_iq[3];
  *high = BYTE((i >> 2) & 0x0F);
  *low = BYTE(((i * 64) & 0xC0) | (q & 0x3F));
  pci_clear();
  return PCI_OK;
}

WORD pcic_tx_iq_values_write() {
  PHONE_DATA_STR& d = rec();
  BYTE b[4];
  // The result needs no check because packing always returns PCI_OK.
  pcic_tx_iq_dc_offset_pack(&b[0], &b[1]);
  b[2] = BYTE(d.tx_iq[0]);
  b[3] = BYTE(d.tx_iq[1]);
  return pcic_mem_write(1, PCI_BLOCK_TX_IQ + d.tuning_memory_offset, sizeof b, b);
}

WORD pcic_tx_iq_dc_offset_send() {
  BYTE high, low;
  pcic_tx_iq_dc_offset_pack(&high, &low);
  return pci_io(msg_mdi_modulator_dc_offset(high, low, nullptr));
}

WORD pcic_tx_iq_set_send() {
  return pci_io(msg_loc_tx_iq_set(BYTE(rec().tx_iq[0]), BYTE(rec().tx_iq[1])));
}

WORD pcit_tx_iq_tuning_start(WORD code) {
  PHONE_DATA_STR& d = rec();
  d.operation_mode = PCI_PULSED_TX;
  // Data type 0 is replaced by type 1 before the transmit command goes out.
  if (d.tx_data_type == PCI_DATA_TYPE_0) d.tx_data_type = PCI_DATA_TYPE_1;
  if (WORD rc = pcic_rf_tx_control_command_send()) return rc;
  switch (code) {
    case PCI_DEFAULT: break;
    case PCI_READ_PHONE_MODE3:
      if (WORD rc = pcic_tx_iq_values_read(3)) return rc;
      break;
    case PCI_READ_PHONE:
      if (WORD rc = pcic_tx_iq_values_read(1)) return rc;
      break;
    default: return pci_fail(PCI_INVALID_PARAMETER, "pcit_tx_iq_tuning_start: 'default:'");
  }
  // Sent after the optional read, so the phone gets the values just read, or with PCI_DEFAULT
  // those already in the record.
  if (WORD rc = pcic_tx_iq_dc_offset_send()) return rc;
  return pcic_tx_iq_set_send();
}

WORD pcit_tx_iq_value_load(WORD id, double* value) {
  const int k = iq_index(id);
  if (k < 0) return pci_fail(PCI_UNKNOWN_ID, "pcit_tx_iq_value_load: 'default:'");
  *value = rec().tx_iq[k];
  return PCI_OK;
}

WORD pcit_tx_iq_value_store(WORD id, double value) {
  // The limits apply before truncation, so 127.5 is refused. An accepted value goes only into the
  // record and is not sent.
  if (value > 127 || value < -128) return pci_fail(PCI_INVALID_PARAMETER,
                                                   "pcit_tx_iq_value_store: 'value out of range!'");
  const int k = iq_index(id);
  if (k < 0) return pci_fail(PCI_UNKNOWN_ID, "pcit_tx_iq_value_store: 'default:'");
  rec().tx_iq[k] = static_cast<signed char>(trunc_i32(value));
  return PCI_OK;
}

WORD pcit_tx_iq_value_change(WORD id, short step, BYTE* flag) {
  if (step > 127 || step < -128) return pci_fail(PCI_INVALID_PARAMETER,
                                                 "pcit_tx_iq_value_change: 'value out of range!'");
  const int k = iq_index(id);
  if (k < 0) return pci_fail(PCI_UNKNOWN_ID, "pcit_tx_iq_value_change: 'default:'");
  const bool offset = k >= 2;
  // The DC offsets are limited to what six signed bits hold, the other two to a signed byte. An
  // offset of 30 with step 5 gives 35, so 31 is kept and the flag is set.
  const int hi = offset ? 31 : 127, lo = offset ? -32 : -128;
  // Added as int, so 120 + 10 is seen as 130 and held to 127 instead of wrapping to a negative
  // value.
  const int v = rec().tx_iq[k] + step;
  *flag = v > hi || v < lo ? 1 : 0;
  rec().tx_iq[k] = static_cast<signed char>(v > hi ? hi : v < lo ? lo : v);
  return offset ? pcic_tx_iq_dc_offset_send() : pcic_tx_iq_set_send();
}

WORD pcit_tx_iq_tuning_end(WORD code) {
  switch (code) {
    case PCI_SAVE: return pcic_tx_iq_values_write();
    case PCI_SAVE_EXIT:
    case PCI_PREPARE_SAVE_EXIT:
      // A failed write returns before the mode changes, so the tuning stays in pulsed transmit.
      if (WORD rc = pcic_tx_iq_values_write()) return rc;
      [[fallthrough]];
    case PCI_EXIT:
      rec().operation_mode = PCI_PULSED_RX;
      return pcic_operation_mode_set();
    case PCI_PREPARE: return pci_fail(PCI_UNKNOWN_ID,
                                      "pcit_tx_iq_tuning_end: PCI_PREPARE: 'not supported!'");
    default: return pci_fail(PCI_INVALID_PARAMETER, "pcit_tx_iq_tuning_end: 'default:'");
  }
}

// ---------------------------------------------------------------------------
// AFC

WORD pcic_afc_values_write() {
  const PCI_AFC_DATA& afc = rec().afc;
  // The slope is scaled by 8192 to keep its fraction in a whole word: 1.5 becomes 12288. With the
  // check below it must be at least -4 and less than 8.
  const double words[3] = {double(afc.slope) * 8192, afc.psw_slope, afc.init_value};
  BYTE b[6];
  // Each word goes out as its 16 bits, of either sign; a value beyond them
  // would reach the phone as another value.
  for (int i = 0; i < 3; ++i) {
    // All three words are checked before the single write after the loop, so one bad value means
    // nothing is written.
    if (!fits(words[i], -32768, 0xFFFF))
      return pci_fail(PCI_INVALID_PARAMETER, "pcic_afc_values_write: 'value out of range!'");
    put_be_word(b, i, as_u16(words[i]));
  }
  return pcic_mem_write(1, PCI_BLOCK_AFC, sizeof b, b);
}

WORD pcit_afc_tuning_start(WORD) {
  PHONE_DATA_STR& d = rec();
  d.operation_mode = PCI_CONTINUOUS_RX;
  // The receiver is switched to continuous receive before the frequency errors are read.
  if (WORD rc = pcic_rf_rx_control_command_send()) return rc;
  float a3[3], f3[3];
  if (WORD rc = msg_loc_frequency_error_read(nullptr, a3, f3)) return pci_mapped(rc);
  const double a[3] = {a3[0], a3[1], a3[2]}, f[3] = {f3[0], f3[1], f3[2]};
  // The interpolations divide by the differences between errors and between AFC values, so two
  // equal points would mean a division by zero.
  if (a[0] == a[1] || a[1] == a[2] || a[0] == a[2] || f[0] == f[1] || f[1] == f[2] || f[0] == f[2])
    return pci_fail(PCI_MATH_ERROR, "pcit_afc_tuning_start: 'measurement failed!'");
  // The AFC value of zero frequency error, and the errors around it. One
  // past the signed word the phone takes it in is no measurement: the record
  // keeps what it had.
  const double dac = lagrange3(f, a, 0.0);
  if (!fits(dac, -32768, 32767))
    return pci_fail(PCI_MATH_ERROR, "pcit_afc_tuning_start: 'measurement failed!'");
  for (int k = 0; k < 3; ++k) d.afc.points[k] = short(trunc_i32(a[k]));
  d.afc.dac = short(trunc_i32(dac));
  // Now the AFC values serve as x, giving the errors at dac - 341, dac and dac + 341, so dac must
  // be stored first. The middle error is near zero but seldom exactly zero, because dac was
  // truncated.
  for (int k = 0; k < 3; ++k)
    d.afc.errors[k] = float(lagrange3(a, f, d.afc.dac + (k - 1) * kAfcSpan));
  // Uses only the outer points: errors -90 and 110 over 682 steps give 200 * 55 / 682 / 2, about
  // 8.06. The check above rules out a zero divisor.
  d.afc.slope = float((f[2] - f[0]) * 55 / (a[2] - a[0]) / 2);
  return PCI_OK;
}

WORD pcit_afc_value_load(WORD id, double* value) {
  const PCI_AFC_DATA& afc = rec().afc;
  switch (id) {
    case PCI_TVAL_AFC_DAC: *value = afc.dac; break;
    case PCI_TVAL_AFC_ERROR_HIGH: *value = afc.errors[2]; break;
    case PCI_TVAL_AFC_ERROR_MID: *value = afc.errors[1]; break;
    case PCI_TVAL_AFC_ERROR_LOW: *value = afc.errors[0]; break;
    case PCI_TVAL_AFC_SLOPE: *value = afc.slope; break;
    default: return pci_fail(PCI_UNKNOWN_ID, "pcit_afc_value_load: 'default:'");
  }
  return PCI_OK;
}

WORD pcit_afc_tuning_end(WORD code) {
  switch (code) {
    case PCI_EXIT: return PCI_OK;
    case PCI_SAVE:
    case PCI_SAVE_EXIT:
    case PCI_PREPARE_SAVE_EXIT: return pcic_afc_values_write();
    case PCI_PREPARE: return pci_fail(PCI_UNKNOWN_ID,
                                      "pcit_afc_tuning_end: PCI_PREPARE: 'not supported!'");
    default: return pci_fail(PCI_INVALID_PARAMETER, "pcit_afc_tuning_end: 'default:'");
  }
}
