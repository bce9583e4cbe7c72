// What this layer calls of the tunings, for as long as they are not linked
// in: weak definitions that the tunings' own replace. The tuning table
// behaves as the tunings' does; every tuning answers "not supported".
#include "pcic/pcic.h"
#include "proc/pcit_calls.h"
#include "proc/pci_status.h"

// A weak definition gives way to an ordinary one of the same name and parameters at link time,
// without a duplicate-symbol error. A definition with other parameter types is another symbol in
// C++, and the weak one would then stay in use.
#define VARDO_PENDING __attribute__((weak))


// Reads four packed bytes and spreads them over the four signed entries of tx_iq. The record is
// written after the read has succeeded, so a failed read keeps the old values.
VARDO_PENDING WORD pcic_tx_iq_values_read(BYTE memory_mode) {
  PHONE_DATA_STR& d = *phone_data;
  BYTE b[4] = {};
  if (WORD rc = pcic_mem_read(memory_mode, 272u + d.tuning_memory_offset, sizeof b, b)) return rc;
  // Widens a 6-bit two's complement number to 8 bits by copying its sign, bit 5, into bits 6 and
  // 7: 0x1F stays 31, 0x20 becomes 0xE0 or -32, and 0x3F becomes 0xFF or -1.
  auto sign6 = [](unsigned v) { return static_cast<signed char>(v & 0x20 ? v | 0xC0 : v); };
  d.tx_iq[0] = static_cast<signed char>(b[2]);
  d.tx_iq[1] = static_cast<signed char>(b[3]);
  // This value straddles two bytes: the low four bits of b[0] are its upper part and the top two
  // bits of b[1] its lower part. With b[0] = 0x09 and b[1] = 0x45 it is 0x24 | 0x01 = 0x25, which
  // sign6 turns into -27; the low six bits of b[1] then give 5 for the next entry.
  d.tx_iq[2] = sign6(((b[0] * 4u) & 0x3C) | (b[1] >> 6));
  d.tx_iq[3] = sign6(b[1] & 0x3F);
  return 0;
}


// The count is tested before the slot, because an empty table holds 0 in its slot and would
// otherwise match an id of 0.
VARDO_PENDING WORD pcit_tuning_table_item_check(WORD id, BYTE* flag) {
  const PCI_TUNING_DATA& t = phone_data->tuning;
  *flag = t.count >= 1 && t.table[0] == id ? 1 : 0;
  return 0;
}

// Refuses whenever a procedure is in the table, even when it is the same id, so a caller that may
// already be active has to ask pcit_tuning_table_item_check first.
VARDO_PENDING WORD pcit_tuning_table_item_add(WORD id) {
  PCI_TUNING_DATA& t = phone_data->tuning;
  // The table has a single element and `count` is its index below, so a count of 1 must not get
  // past this line.
  if (t.count >= 1) return kp31x::pci_fail(139, "pcit_tuning_table_item_add: 'tuning table full!'");
  t.table[t.count++] = id;
  return 0;
}

VARDO_PENDING WORD pcit_tuning_table_item_remove(WORD id) {
  PCI_TUNING_DATA& t = phone_data->tuning;
  // Without this test an id of 0 would match the cleared slot, and the decrement below would take
  // the count below zero.
  if (t.count == 0)
    return kp31x::pci_fail(20, "pcit_tuning_table_item_remove: 'tuning table is empty!'");
  if (t.table[0] != id)
    return kp31x::pci_fail(20, "pcit_tuning_table_item_remove: 'tuning is not active!'");
  // Lowers the count first, so that it is the index of the slot to clear: 1 becomes 0 and table[0]
  // is emptied.
  t.table[--t.count] = 0;
  return 0;
}

// Refuses every value id; unlike the plain answers below, it also leaves its status and a text in
// the last-error store.
VARDO_PENDING WORD pcit_tuning_value_store(WORD, double) {
  return kp31x::pci_fail(16, "pcit_tuning_value_store: 'default:'");
}

// These answers touch neither the last-error store nor the tuning table. A caller that wants a
// text for the failure has to store one itself.
VARDO_PENDING WORD pcit_rssi_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rssi_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
// The output is not written here or in the other loads below, so the caller's variable keeps what
// it held before the call.
VARDO_PENDING WORD pcit_rssi_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rssi_value_set(WORD, double) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rxsens_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rxsens_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rxsens_value_set(WORD, double) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_afc_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_afc_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_afc_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_tx_iq_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_tx_iq_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_tx_iq_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
// `limit` is left unwritten as well, here and in the other value changes.
VARDO_PENDING WORD pcit_tx_iq_value_change(WORD, short, BYTE*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_power_level_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_power_level_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_power_level_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_power_level_value_set(WORD, double) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_power_level_value_change(WORD, short, BYTE*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_pwr_conn_diag_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_pwr_conn_diag_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_pwr_conn_diag_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_pwr_conn_diag_value_set(WORD, double) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_pwr_conn_diag_value_change(WORD, short, BYTE*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_ad_converter_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_ad_converter_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_ad_converter_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_ad_converter_value_set(WORD, double) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_charge_voltage_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_charge_voltage_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_charge_voltage_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_batt_voltage_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_batt_voltage_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_batt_voltage_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_batt_voltage_value_set(WORD, double) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rx_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rx_tunig_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rx_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_rx_value_set(WORD, double) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_charge_current_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_charge_current_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_charge_current_value_load(WORD, double*) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_charge_current_value_set(WORD, double) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_ir_test_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_ir_test_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_bsi_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_bsi_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_batt_temp_tuning_start(WORD) { return PCI_NOT_SUPPORTED; }
VARDO_PENDING WORD pcit_batt_temp_tuning_end(WORD) { return PCI_NOT_SUPPORTED; }
