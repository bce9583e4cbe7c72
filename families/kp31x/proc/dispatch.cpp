// The procedure dispatchers: start, end, status and values of the tunings
// and tests by procedure id, the user-interface key test with its display
// patterns, and the pictures loaded into the display.
#include "proc/pci_proc.h"

#include "pcic/pcic.h"
#include "proc/pci_status.h"
#include "pcit/pcit.h"

#include <plat/path.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

using namespace kp31x;

namespace {

PHONE_DATA_STR& rec() { return *phone_data; }

struct Procedure {
  WORD id;
  WORD (*start)(WORD);
  WORD (*end)(WORD);
  WORD (*load)(WORD, double*);
  WORD (*set)(WORD, double);
  WORD (*change)(WORD, short, BYTE*);
};

// In the order in which the end of all procedures ends them; the
// user-interface test is ended by the dispatcher itself.
constexpr Procedure kProcedures[] = {
    {PCI_TUNE_TX_POWER, pcit_power_level_tuning_start, pcit_power_level_tuning_end,
     pcit_power_level_value_load, pcit_power_level_value_set, pcit_power_level_value_change},
    {PCI_TUNE_PWR_CONN_DIAGRAM, pcit_pwr_conn_diag_start, pcit_pwr_conn_diag_tuning_end,
     pcit_pwr_conn_diag_value_load, pcit_pwr_conn_diag_value_set, pcit_pwr_conn_diag_value_change},
    {PCI_TUNE_AFC, pcit_afc_tuning_start, pcit_afc_tuning_end, pcit_afc_value_load, nullptr, nullptr},
    {PCI_TUNE_BATT_VOLTAGE, pcit_batt_voltage_tuning_start, pcit_batt_voltage_tuning_end,
     pcit_batt_voltage_value_load, pcit_batt_voltage_value_set, nullptr},
    {PCI_TUNE_BSI, pcit_bsi_tuning_start, pcit_bsi_tuning_end, nullptr, nullptr, nullptr},
    {PCI_TUNE_BATT_TEMP, pcit_batt_temp_tuning_start, pcit_batt_temp_tuning_end, nullptr, nullptr,
     nullptr},
    {PCI_TUNE_CHARGE_VOLTAGE, pcit_charge_voltage_tuning_start, pcit_charge_voltage_tuning_end,
     pcit_charge_voltage_value_load, nullptr, nullptr},
    {PCI_TUNE_CHARGE_CURRENT, pcit_charge_current_tuning_start, pcit_charge_current_tuning_end,
     pcit_charge_current_value_load, pcit_charge_current_value_set, nullptr},
    {PCI_TUNE_RX, pcit_rx_tuning_start, pcit_rx_tunig_end, pcit_rx_value_load, pcit_rx_value_set,
     nullptr},
    {PCI_TUNE_RSSI, pcit_rssi_tuning_start, pcit_rssi_tuning_end, pcit_rssi_value_load,
     pcit_rssi_value_set, nullptr},
    {PCI_TUNE_RX_SENS, pcit_rxsens_tuning_start, pcit_rxsens_tuning_end, nullptr,
     pcit_rxsens_value_set, nullptr},
    {PCI_TUNE_TX_IQ, pcit_tx_iq_tuning_start, pcit_tx_iq_tuning_end, pcit_tx_iq_value_load,
     nullptr, pcit_tx_iq_value_change},
    {PCI_TUNE_AD_CONVERTER, pcit_ad_converter_tuning_start, pcit_ad_converter_tuning_end,
     pcit_ad_converter_value_load, pcit_ad_converter_value_set, nullptr},
    {PCI_BUS_IR, pcit_ir_test_start, pcit_ir_test_end, nullptr, nullptr, nullptr},
};

const Procedure* procedure(WORD id) {
  for (const Procedure& p : kProcedures)
    if (p.id == id) return &p;
  return nullptr;
}

bool active(WORD id) {
  BYTE flag = 0;
  pcit_tuning_table_item_check(id, &flag);
  return flag != 0;
}

WORD ui_test(BYTE step, BYTE value) {
  return pci_io(msg_loc_ui_test(step, value, rec().tuning.ui_keys));
}

WORD ui_test_end() {
  if (rec().tuning.ui_mode != 1) return pci_fail(PCI_INVALID_USE,
                                                 "pci_proc_end: 'tuning is not active!'");
  rec().tuning.ui_pattern = 3;
  return ui_test(2, 3);
}

bool exits(WORD mode) { return mode == PCI_EXIT || mode == PCI_SAVE_EXIT || mode == PCI_PREPARE_SAVE_EXIT; }

// Ends one procedure; false when it was not active.
bool end_one(WORD id, WORD mode, WORD* rc) {
  if (!active(id)) return false;
  if (id == PCI_UI_KEYS) {
    *rc = ui_test_end();
    pcit_tuning_table_item_remove(id);
    return true;
  }
  *rc = procedure(id)->end(mode);
  if (exits(mode)) pcit_tuning_table_item_remove(id);
  return true;
}

}  // namespace

WORD pci_proc_start(WORD id, WORD mode) {
  pci_clear();
  if (WORD rc = pcit_tuning_table_item_add(id)) return rc;
  WORD rc;
  if (id == PCI_UI_KEYS) {
    rec().tuning.ui_mode = 1;
    rc = ui_test(1, 3);
  } else if (const Procedure* p = procedure(id)) {
    rc = p->start(mode);
  } else if (id == PCI_PROC_RX_TX_SET) {
    rc = pci_fail(PCI_UNKNOWN_ID, "pci_proc_start: PCI_PROC_RX_TX_SET: 'not supported!'");
  } else if (id == PCI_PROC_UI_SET) {
    rc = pci_fail(PCI_UNKNOWN_ID, "pci_proc_start: PCI_PROC_UI_SET: 'not supported!'");
  } else {
    rc = pci_fail(PCI_UNKNOWN_ID, "pci_proc_start: 'default:'");
  }
  if (rc) {
    rec().tuning.current = 0;
    pcit_tuning_table_item_remove(id);
  } else {
    rec().tuning.current = id;
  }
  return rc;
}

WORD pci_proc_end(WORD id, WORD mode) {
  pci_clear();
  WORD rc = 0;
  if (id == PCI_PROC_ALL) {
    // With nothing active nothing is ended, and that is success.
    for (const Procedure& p : kProcedures) end_one(p.id, mode, &rc);
    end_one(PCI_UI_KEYS, mode, &rc);
  } else if (procedure(id) || id == PCI_UI_KEYS) {
    if (!end_one(id, mode, &rc)) return pci_fail(PCI_INVALID_USE,
                                                 "pci_proc_end: 'tuning is not active!'");
  } else if (id == PCI_PROC_RX_TX_SET) {
    return pci_fail(PCI_UNKNOWN_ID, "pci_proc_end: PCI_PROC_RX_TX_SET: 'not supported!'");
  } else if (id == PCI_PROC_UI_SET) {
    return pci_fail(PCI_UNKNOWN_ID, "pci_proc_end: PCI_PROC_UI_SET: 'not supported!'");
  } else {
    return pci_fail(PCI_UNKNOWN_ID, "pci_proc_end: 'default:'");
  }
  if (mode == PCI_EXIT && rc == 0) rec().tuning.current = 0;
  return rc;
}

WORD pci_proc_status_get(WORD id, WORD* status, WORD* detail) {
  pci_clear();
  if (active(id)) {
    *status = PCI_PROC_ACTIVE;
    return PCI_OK;
  }
  if (id == PCI_UI_KEYS) {
    if (rec().tuning.ui_mode != 1) return pci_fail(PCI_INVALID_USE,
                                                   "pci_proc_status_get: 'tuning not active!'");
    const BYTE* k = rec().tuning.ui_keys;
    const DWORD a = DWORD(k[0]) << 24 | DWORD(k[1]) << 16 | DWORD(k[2]) << 8 | k[3];
    const DWORD b = DWORD(k[4]) << 24 | DWORD(k[5]) << 16 | DWORD(k[6]) << 8 | k[7];
    for (int i = 0; i < 32; ++i) {
      const bool in_a = (a >> i) & 1, in_b = (b >> i) & 1;
      detail[i] = in_a && in_b ? PCI_KEY_BOTH
                  : in_a       ? PCI_KEY_ONLY_A
                  : in_b       ? PCI_KEY_ONLY_B
                               : PCI_KEY_NEITHER;
    }
    return PCI_OK;
  }
  if (id == PCI_BUS_IR) {
    detail[0] = rec().ir_test_result == 1 ? 0 : 1;
    return PCI_OK;
  }
  return pci_fail(PCI_INVALID_USE,
                  "pci_proc_status_get: '(name != PCI_UI_KEYS) && (name != PCI_BUS_IR)'");
}

WORD pci_tuning_value_get(WORD value_id, double* value, WORD side) {
  pci_clear();
  if (side == PCI_PHONE) return pci_fail(PCI_UNKNOWN_ID, "pci_tuning_value_get: 'not supported!'");
  if (side != PCI_PC) return pci_fail(PCI_INVALID_PARAMETER,
                                      "pci_tuning_value_get: 'default (!PC && !PHONE):'");
  const Procedure* p = procedure(rec().tuning.current);
  if (!p || !p->load) return pci_fail(PCI_UNKNOWN_ID, "pci_tuning_value_get: 'default:'");
  return p->load(value_id, value);
}

WORD pci_tuning_value_set(WORD value_id, double value, WORD side) {
  pci_clear();
  WORD rc = 0;
  if (side == PCI_PC || side == PCI_BOTH) {
    rc = pcit_tuning_value_store(value_id, value);
    if (side == PCI_PC || rc) return rc;
  } else if (side != PCI_PHONE) {
    return pci_fail(PCI_INVALID_USE,
                    "pci_tuning_value_set: 'default: (NOT PCI_PC, PCI_PHONE OR PCI_BOTH'");
  }
  const WORD current = rec().tuning.current;
  if (current == PCI_TUNE_TX_POWER || current == PCI_TUNE_PWR_CONN_DIAGRAM)
    return procedure(current)->set(value_id, value);
  if (value_id == PCI_TVAL_RX_1 || value_id == PCI_TVAL_RX_2) {
    if (current == PCI_TUNE_RSSI || current == PCI_TUNE_RX || current == PCI_TUNE_RX_SENS)
      return procedure(current)->set(value_id, value);
    return pci_fail(PCI_INVALID_USE,
                    "pci_tuning_value_set: phone_data->tuning.current != RSSI || RX_1");
  }
  if (value_id >= PCI_TVAL_AD_FIRST && value_id <= PCI_TVAL_AD_LAST)
    return current == PCI_TUNE_AD_CONVERTER ? pcit_ad_converter_value_set(value_id, value)
                                            : pcit_batt_voltage_value_set(value_id, value);
  if (value_id == PCI_TVAL_CHARGE_CURRENT) {
    if (current == PCI_TUNE_CHARGE_CURRENT) return pcit_charge_current_value_set(value_id, value);
    return pci_fail(PCI_INVALID_USE,
                    "pci_tuning_value_set: PCI_TVAL_CHARGE_CURRENT: 'tuning not active!'");
  }
  return pci_fail(PCI_UNKNOWN_ID, "pci_tuning_value_set: default");
}

WORD pci_tuning_value_change(WORD value_id, short step, BYTE* limit) {
  pci_clear();
  const Procedure* p = procedure(rec().tuning.current);
  if (!p || !p->change) return pci_fail(PCI_UNKNOWN_ID, "pci_tuning_value_change: 'default:'");
  return p->change(value_id, step, limit);
}

WORD pci_tuning_coefficients_set(WORD id, WORD count, const double* values) {
  pci_clear();
  PCI_TUNING_DATA& t = rec().tuning;
  if (t.current != PCI_TUNE_TX_POWER) return PCI_INVALID_PARAMETER;
  int doubles;
  if (id == PCI_COEFFICIENTS_5)
    doubles = 4;
  else if (id == PCI_COEFFICIENTS_4)
    doubles = 3;
  else
    return PCI_UNKNOWN_ID;
  if (count > doubles + 1) return PCI_BAD_LENGTH;
  // Only the values given are taken.
  if (count >= 1) t.coefficient_word = WORD(static_cast<int>(values[0]));
  for (int i = 0; i < doubles && i + 1 < count; ++i) t.coefficients[i] = values[i + 1];
  return PCI_OK;
}

WORD pci_disp_pattern_set(WORD pattern) {
  pci_clear();
  if (!active(PCI_UI_KEYS)) return pci_fail(PCI_INVALID_USE,
                                            "pci_disp_pattern_set: 'test not active!'");
  PCI_TUNING_DATA& t = rec().tuning;
  if (pattern == PCI_DISP_PATTERN_1)
    t.ui_pattern = 1;
  else if (pattern == PCI_DISP_PATTERN_2)
    t.ui_pattern = 2;
  else
    return pci_fail(PCI_UNKNOWN_ID, "pci_disp_pattern_set: 'default'");
  if (t.ui_mode != 1)
    return pci_fail(PCI_INVALID_USE,
                    "pci_disp_pattern_set: 'phone_data->tuning.ui_mode != LOC_UI_TEST_START'");
  return ui_test(3, t.ui_pattern);
}

WORD pci_disp_picture_load(WORD id, const char* file_name, DWORD length, bool send) {
  pci_clear();
  std::FILE* f = plat::path::fopen(file_name ? file_name : "", "rb");
  if (!f) return pci_fail(PCI_GENERAL_ERROR, "pci_disp_picture_load: 'Cannot open picture file!'");
  if (length > 65535) {
    std::fclose(f);
    return pci_fail(PCI_GENERAL_ERROR, "pci_disp_picture_load: 'Wrong length picture file!'");
  }
  std::unique_ptr<char[]> text(new (std::nothrow) char[length ? length : 1]);
  if (!text) {
    std::fclose(f);
    return pci_fail(PCI_GENERAL_ERROR, "pci_disp_picture_load: 'OUT OF MEMORY!!!'");
  }
  const std::size_t got = std::fread(text.get(), 1, length, f);
  std::fclose(f);
  if (got < length) return pci_fail(PCI_GENERAL_ERROR,
                                    "pci_disp_picture_load: 'Wrong length picture file!'");
  switch (id) {
    case PCI_PICTURE_GRAPH_MSG: return pcic_graph_disp_msg_write(text.get(), length, send);
    case PCI_PICTURE_CLI_LOGO: return pcic_cli_logo_write(text.get(), length, send);
    case PCI_PICTURE_OPERATOR_LOGO: return pcic_operator_logo_write(text.get(), length, send);
    default: return pci_fail(PCI_UNKNOWN_ID, "pci_disp_picture_load: 'default'");
  }
}
