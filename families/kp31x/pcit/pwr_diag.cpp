// Power connection diagram tuning: 32 ascending 10-bit values the phone's
// transmitter uses, sent whole at start and after every accepted change.
// The tuning never writes them into phone memory.
#include "pcit/tune_util.h"

using namespace kp31x::tune;

namespace {

// Edits the table in the shared phone record by value id and passes it to the phone. The start
// call selects pulsed transmit, optionally refills the table from phone memory and sends it.
// Change and set both go through replace, which tries the value in place, checks the table and
// sends it. Store only writes the record, so its value reaches the phone with the next send. Exit
// returns to pulsed receive, and the save codes are refused.
constexpr int kEntries = 32;
constexpr int kMaxValue = 1023;

// The value ids in entry order, closed by 0.
constexpr WORD kIds[kEntries + 1] = {
    0xF0A0, 0xF0A1, 0xF0A2, 0xF0A3, 0xF0A4, 0xF0A5, 0xF0A6, 0xF0A7, 0xF0A8, 0xF0A9, 0xF0AA,
    0xF0AB, 0xF0AC, 0xF0AD, 0xF0AE, 0xF0AF, 0xF0B0, 0xF0B1, 0xF0B2, 0xF0B3, 0xF0B4, 0xF0B5,
    0xF0B6, 0xF0B7, 0xF0B8, 0xF0B9, 0xF0BA, 0xF0BB, 0xF0BC, 0xF0BD, 0xF0BE, 0xF0BF, 0};

// The scan stops at the closing 0, so id 0 is never found and gives -1 like an unknown id; 0xF0A5
// gives 5.
int entry_of(WORD id) {
  for (int k = 0; kIds[k] != 0; ++k)
    if (kIds[k] == id) return k;
  return -1;
}

// The frame is stopped before the table is written, and the frame set command comes last. A
// failing step returns at once, so the later ones are not tried.
WORD send_diagram() {
  PHONE_DATA_STR& d = rec();
  if (WORD rc = msg_loc_frame_stop()) return pci_mapped(rc);
  if (WORD rc = msg_loc_pwr_conn_diag_write(BYTE(d.tx_power_level), d.pwr_conn_diagram))
    return pci_mapped(rc);
  return pcic_frame_set_command_send();
}

// Puts a new value into entry k and sends the table when it is still in
// order; else the old value stays.
WORD replace(int k, WORD value) {
  // The check reads the record and takes no argument, so the new value must be in place before it
  // runs.
  WORD& entry = rec().pwr_conn_diagram[k];
  const WORD old = entry;
  entry = value;
  if (WORD rc = pcic_pwr_conn_diag_values_check()) {
    // Restored before returning, so a refused value is neither kept nor sent: with neighbours 100
    // and 120, a new 130 fails the check and the old value comes back.
    entry = old;
    return rc;
  }
  return send_diagram();
}

}  // namespace

WORD pcic_pwr_conn_diag_values_check() {
  const WORD* v = rec().pwr_conn_diagram;
  // Stops one short of the end because each pass also reads the next entry. Equal neighbours pass.
  for (int i = 0; i + 1 < kEntries; ++i)
    if (v[i] > v[i + 1])
      return pci_fail(PCI_INVALID_PARAMETER,
                      "pcic_pwr_conn_diag_values_check:'pwr diag values not in ascending order!'");
  // The loop has shown that the last entry is the largest, so this one comparison bounds the whole
  // table.
  if (v[kEntries - 1] > kMaxValue)
    return pci_fail(PCI_INVALID_PARAMETER,
                    "pcic_pwr_conn_diag_values_check:'pwr diag value > 1023!'");
  return PCI_OK;
}

WORD pcit_pwr_conn_diag_start(WORD code) {
  PHONE_DATA_STR& d = rec();
  d.operation_mode = PCI_PULSED_TX;
  switch (code) {
    case PCI_DEFAULT: pci_last_error_set(0, "pcit_pwr_conn_diag_start: 'PCI_DEFAULT:'"); break;
    case PCI_READ_PHONE_MODE3: {
      // Entries the phone does not send keep their values.
      BYTE block[2 * kEntries];
      // Two bytes per entry, high byte first: 1023 becomes 03 FF.
      for (int k = 0; k < kEntries; ++k) put_be_word(block, k, d.pwr_conn_diagram[k]);
      if (WORD rc = msg_loc_memory_read(3, PCI_BLOCK_PWR_CONN_DIAGRAM, sizeof block, nullptr,
                                        nullptr, nullptr, block))
        return pci_mapped(rc);
      for (int k = 0; k < kEntries; ++k) d.pwr_conn_diagram[k] = be_word(block, k);
      break;
    }
    default: return pci_fail(PCI_INVALID_PARAMETER, "pcit_pwr_conn_diag_start: 'default:'");
  }
  return send_diagram();
}

WORD pcit_pwr_conn_diag_value_load(WORD id, double* value) {
  const int k = entry_of(id);
  if (k < 0) return pci_fail(PCI_UNKNOWN_ID,
                             "pcit_pwr_conn_diag_value_load: 'Power diagram value not found!'");
  *value = rec().pwr_conn_diagram[k];
  return PCI_OK;
}

WORD pcit_pwr_conn_diag_value_store(WORD id, double value) {
  // The range is tested after truncation, so 1023.9 passes and is stored as 1023, while 1024 is
  // refused. The order of the entries is not checked here.
  if (!fits(value, 0, kMaxValue)) return pci_fail(PCI_INVALID_PARAMETER,
                                                  "pcit_pwr_conn_diag_value_store: 'value > 1023!'");
  const WORD v = as_u16(value);
  const int k = entry_of(id);
  if (k < 0) return pci_fail(PCI_UNKNOWN_ID,
                             "pcit_pwr_conn_diag_value_store: 'Power diagram value not found!'");
  rec().pwr_conn_diagram[k] = v;
  return PCI_OK;
}

WORD pcit_pwr_conn_diag_value_change(WORD id, short step, BYTE* flag) {
  const int k = entry_of(id);
  if (k < 0) return pci_fail(PCI_UNKNOWN_ID,
                             "pcit_pwr_conn_diag_value_change: 'Power diagram value not found!'");
  // In 32 bits, so that a large step cannot wrap to the other limit.
  const std::int32_t s = std::int32_t(rec().pwr_conn_diagram[k]) + step;
  *flag = s > kMaxValue || s < 0 ? 1 : 0;
  // A result past a limit is held there and flagged: 1020 with step 10 gives 1030, so 1023 is
  // tried and the flag is 1. The flag is set even when replace then refuses the value.
  return replace(k, WORD(s > kMaxValue ? kMaxValue : s < 0 ? 0 : s));
}

WORD pcit_pwr_conn_diag_value_set(WORD id, double value) {
  const int k = entry_of(id);
  if (k < 0) return pci_fail(PCI_UNKNOWN_ID,
                             "pcit_pwr_conn_diag_value_set: 'Power diagram value not found!'");
  // Compares the value before truncation, so 1023.5 is refused here although the store call
  // accepts it.
  if (value > 1023.0 || value < 0.0)
    return pci_fail(PCI_INVALID_PARAMETER,
                    "pcit_pwr_conn_diag_value_set: 'value > 1023 || value < 0'");
  return replace(k, as_u16(value));
}

WORD pcit_pwr_conn_diag_tuning_end(WORD code) {
  switch (code) {
    case PCI_EXIT:
      pci_last_error_set(0, "pcit_pwr_conn_diag_tuning_end: 'PCI_EXIT:'");
      // The mode goes into the record first because the call that applies it takes no argument.
      rec().operation_mode = PCI_PULSED_RX;
      return pcic_operation_mode_set();
    case PCI_SAVE:
    case PCI_SAVE_EXIT:
    case PCI_PREPARE_SAVE_EXIT: return pci_fail(PCI_UNKNOWN_ID,
                                                "pcit_pwr_conn_diag_tuning_end: 'default:'");
    default: return pci_fail(PCI_INVALID_PARAMETER, "pcit_pwr_conn_diag_tuning_end: 'default:'");
  }
}
