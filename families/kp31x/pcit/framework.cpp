// The tuning table (one procedure at a time) and the value store by the
// running tuning.
#include "pcit/tune_util.h"

using namespace kp31x::tune;

namespace {
// The table's capacity, taken from the array itself. The loops test it beside count, so a count
// beyond the array cannot lead them outside it.
constexpr WORD kSlots = sizeof(PCI_TUNING_DATA::table) / sizeof(WORD);
}

// The answer is in *flag, written on every call; the status is PCI_OK whether or not the id is
// found.
WORD pcit_tuning_table_item_check(WORD id, BYTE* flag) {
  const PCI_TUNING_DATA& t = rec().tuning;
  *flag = 0;
  for (WORD i = 0; i < t.count && i < kSlots; ++i)
    if (t.table[i] == id) {
      *flag = 1;
      break;
    }
  return PCI_OK;
}

WORD pcit_tuning_table_item_add(WORD id) {
  PCI_TUNING_DATA& t = rec().tuning;
  BYTE active = 0;
  pcit_tuning_table_item_check(id, &active);
  // One entry already fills the table, whatever its capacity, so adding the active id again gives
  // the same error as adding another.
  if (t.count >= 1 || active) return pci_fail(PCI_TABLE_FULL,
                                              "pcit_tuning_table_item_add: 'tuning table full!'");
  t.table[t.count++] = id;
  return PCI_OK;
}

WORD pcit_tuning_table_item_remove(WORD id) {
  PCI_TUNING_DATA& t = rec().tuning;
  if (t.count == 0) return pci_fail(PCI_INVALID_USE,
                                    "pcit_tuning_table_item_remove: 'tuning table is empty!'");
  WORD at = 0;
  while (at < t.count && at < kSlots && t.table[at] != id) ++at;
  if (at >= t.count || at >= kSlots)
    return pci_fail(PCI_INVALID_USE, "pcit_tuning_table_item_remove: 'tuning is not active!'");
  // Closes the gap and keeps the order: removing the first of three moves the other two down, and
  // the freed last slot is then cleared.
  for (WORD i = at; i + 1 < t.count && i + 1 < kSlots; ++i) t.table[i] = t.table[i + 1];
  --t.count;
  if (t.count < kSlots) t.table[t.count] = 0;
  return PCI_OK;
}

WORD pcit_tuning_value_store(WORD id, double value) {
  pci_clear();
  // The choice follows tuning.current, not the table entries; the chosen function then checks the
  // value id itself.
  switch (rec().tuning.current) {
    case PCI_TUNE_TX_IQ: return pcit_tx_iq_value_store(id, value);
    case PCI_TUNE_TX_POWER: return pcit_power_level_value_store(id, value);
    case PCI_TUNE_PWR_CONN_DIAGRAM: return pcit_pwr_conn_diag_value_store(id, value);
    case PCI_TUNE_CHARGE_CURRENT: return pcit_charge_current_value_store(id, value);
    default: return pci_fail(PCI_UNKNOWN_ID, "pcit_tuning_value_store: 'default:'");
  }
}
