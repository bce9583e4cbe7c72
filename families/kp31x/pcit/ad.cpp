// A/D converter calibrations: the phone's raw conversions of a channel under
// a known external condition (battery voltage, battery size, battery
// temperature, charger voltage, charge current) are sent back to it as its
// calibration points; and the IR link test.
#include "pcit/tune_util.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace kp31x::tune;

namespace {

enum Channel : BYTE { kBattVoltage = 2, kBsi = 3, kBattTemp = 4, kChargeVoltage = 5, kChargeCurrent = 7 };
constexpr BYTE kAveragedMode = 7;
constexpr BYTE kStartSamples = 10;
constexpr BYTE kChargeOff = 0, kChargeOn = 1, kChargeNormal = 3;

// The sample count of a value: its low byte, between 3 and 20.
BYTE sample_count(double value) {
  const BYTE n = low_byte(value);
  return std::clamp<BYTE>(n, 3, PCI_AD_SAMPLES_MAX);
}

// An averaged measurement of channel c into its slot of ad_values.
WORD measure(BYTE channel, BYTE n) {
  WORD samples[PCI_AD_SAMPLES_MAX] = {};
  BYTE count = 0;
  if (WORD rc = msg_loc_ad_value_read(channel, kAveragedMode, n, nullptr, nullptr, &count, samples))
    return pci_mapped(rc);
  // Only the samples the phone sent take part.
  double result = 0;
  if (WORD rc = pcit_calculate_ad_result(samples, std::min(n, count), &result)) return rc;
  rec().ad_values[channel] = as_u16(result + 0.5);
  return PCI_OK;
}

// The phone's current conversions of all channels into `values`; a reply
// with fewer than eight updates only that many.
WORD conversions(WORD* values) {
  WORD ad[8] = {};
  BYTE count = 0;
  if (WORD rc = msg_loc_ad_conv_read(&count, ad, 8)) return pci_mapped(rc);
  std::copy(ad, ad + std::min<int>(count, 8), values);
  return PCI_OK;
}

WORD stop_and_charge(BYTE control) {
  if (WORD rc = msg_loc_frame_stop()) return pci_mapped(rc);
  return pci_io(msg_loc_charge_control(control));
}

// Sends the slots a mask marks.
WORD values_write(WORD mask) {
  WORD values[8] = {};
  for (int i = 0; i < 8; ++i)
    if (mask & (1u << (8 + i))) values[i] = rec().ad_values[i];
  return pci_io(msg_loc_tuning_values_write(mask, values));
}

WORD fail_named(WORD code, const char* function, const char* what) {
  char text[PCI_LAST_ERROR_TEXT_MAX + 1];
  std::snprintf(text, sizeof text, "%s: '%s'", function, what);
  return pci_fail(code, text);
}

// The end of the tunings that stop charging at start: save with the mask,
// then normal charging again.
WORD charging_end(WORD code, WORD mask, const char* function) {
  switch (code) {
    case PCI_SAVE:
    case PCI_SAVE_EXIT:
    case PCI_PREPARE_SAVE_EXIT:
      if (WORD rc = values_write(mask)) return rc;
      [[fallthrough]];
    case PCI_EXIT: return pci_io(msg_loc_charge_control(kChargeNormal));
    case PCI_PREPARE: return fail_named(16, function, "PCI_PREPARE:");
    default: return fail_named(18, function, "default:");
  }
}

// The end of the tunings that leave charging alone.
WORD plain_end(WORD code, WORD mask, const char* function) {
  switch (code) {
    case PCI_EXIT: {
      char text[PCI_LAST_ERROR_TEXT_MAX + 1];
      std::snprintf(text, sizeof text, "%s: 'PCI_EXIT'", function);
      pci_last_error_set(0, text);
      return PCI_OK;
    }
    case PCI_SAVE:
    case PCI_SAVE_EXIT:
    case PCI_PREPARE_SAVE_EXIT: return values_write(mask);
    case PCI_PREPARE: return fail_named(16, function, "PCI_PREPARE:");
    default: return fail_named(18, function, "default:");
  }
}

// The start of BSI and battery temperature: an averaged measurement of the
// channel, or the conversions of all channels.
WORD measured_start(WORD code, BYTE channel, const char* function) {
  switch (code) {
    case PCI_DEFAULT: return measure(channel, kStartSamples);
    case PCI_READ_PHONE: return conversions(rec().ad_values);
    default: return fail_named(16, function, "default:");
  }
}

WORD load_slot(int slot, double* value) {
  *value = rec().ad_values[slot];
  return PCI_OK;
}

// The tunings of one charging channel, one row each: the charge control
// they start with, the channel measured, its value id and its save mask.
struct ChargingTuning {
  const char* name;  // the functions' common prefix
  BYTE control, channel;
  WORD id, mask;
};
constexpr ChargingTuning kChargerVoltageTuning{"pcit_charge_voltage", kChargeOff, kChargeVoltage,
                                               PCI_TVAL_CHARGE_VOLTAGE, 8192};
constexpr ChargingTuning kChargeCurrentTuning{"pcit_charge_current", kChargeOn, kChargeCurrent,
                                              PCI_TVAL_CHARGE_CURRENT, 0x8000};

std::string function(const ChargingTuning& t, const char* what) { return std::string(t.name) + what; }

WORD charging_start(const ChargingTuning& t, WORD code) {
  if (code != PCI_DEFAULT && code != PCI_READ_PHONE)
    return fail_named(PCI_UNKNOWN_ID, function(t, "_tuning_start").c_str(), "default:");
  if (WORD rc = stop_and_charge(t.control)) return rc;
  return code == PCI_READ_PHONE ? conversions(rec().ad_values) : PCI_OK;
}

WORD charging_load(const ChargingTuning& t, WORD id, double* value) {
  if (id != t.id) return fail_named(PCI_UNKNOWN_ID, function(t, "_value_load").c_str(), "default:");
  return load_slot(t.channel, value);
}

WORD charging_set(const ChargingTuning& t, WORD id, double value) {
  if (id != t.id) return fail_named(PCI_UNKNOWN_ID, function(t, "_value_set").c_str(), "default:");
  return measure(t.channel, sample_count(value));
}

WORD charging_tuning_end(const ChargingTuning& t, WORD code) {
  return charging_end(code, t.mask, function(t, "_tuning_end").c_str());
}

}  // namespace

WORD pcit_calculate_ad_result(const WORD* samples, BYTE count, double* result) {
  pci_clear();
  if (count < 3) return pci_fail(PCI_INVALID_DATA,
                                 "pcit_calculate_ad_result: 'values_amount < 3!'");
  WORD largest = samples[0], smallest = samples[0];
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    largest = std::max(largest, samples[i]);
    smallest = std::min(smallest, samples[i]);
    sum += samples[i];
  }
  // The mean without one largest and one smallest sample.
  *result = (sum - (std::uint32_t(largest) + smallest)) / (count - 2);
  return PCI_OK;
}

// ---------------------------------------------------------------------------
// Battery voltage (3313)

WORD pcit_batt_voltage_tuning_start(WORD code) {
  if (code != PCI_DEFAULT && code != PCI_READ_PHONE)
    return pci_fail(PCI_UNKNOWN_ID, "pcit_batt_voltage_tuning_start: 'default:'");
  return stop_and_charge(kChargeOff);
}

WORD pcit_batt_voltage_value_load(WORD id, double* value) {
  if (id != PCI_TVAL_BATT_VOLTAGE && id != PCI_TVAL_AD_AVERAGED)
    return pci_fail(PCI_UNKNOWN_ID, "pcit_batt_voltage_value_load: 'default:'");
  return load_slot(kBattVoltage, value);
}

WORD pcit_batt_voltage_value_set(WORD id, double value) {
  switch (id) {
    case PCI_TVAL_BATT_VOLTAGE: {
      WORD ad[8];
      std::copy(rec().ad_values, rec().ad_values + 8, ad);
      if (WORD rc = conversions(ad)) return rc;
      rec().ad_values[kBattVoltage] = ad[kBattVoltage];
      return PCI_OK;
    }
    case PCI_TVAL_AD_AVERAGED: return measure(kBattVoltage, sample_count(value));
    default: return pci_fail(PCI_UNKNOWN_ID, "pcit_batt_voltage_value_set: 'default:'");
  }
}

WORD pcit_batt_voltage_tuning_end(WORD code) {
  return charging_end(code, 1024, "pcit_batt_voltage_tuning_end");
}

// ---------------------------------------------------------------------------
// Charger voltage (3312)

WORD pcit_charge_voltage_tuning_start(WORD code) { return charging_start(kChargerVoltageTuning, code); }
WORD pcit_charge_voltage_value_load(WORD id, double* value) {
  return charging_load(kChargerVoltageTuning, id, value);
}
WORD pcit_charge_voltage_value_set(WORD id, double value) { return charging_set(kChargerVoltageTuning, id, value); }
WORD pcit_charge_voltage_tuning_end(WORD code) { return charging_tuning_end(kChargerVoltageTuning, code); }

// ---------------------------------------------------------------------------
// The A/D converter as a whole (3311): battery voltage, size, temperature
// and charger voltage

WORD pcit_ad_converter_tuning_start(WORD code) {
  if (code != PCI_DEFAULT && code != PCI_READ_PHONE)
    return pci_fail(PCI_UNKNOWN_ID, "pcit_ad_converter_tuning_start: 'default:'");
  return stop_and_charge(kChargeOff);
}

WORD pcit_ad_converter_value_load(WORD id, double* value) {
  switch (id) {
    case PCI_TVAL_CHARGE_VOLTAGE: return load_slot(kChargeVoltage, value);
    case PCI_TVAL_BATT_VOLTAGE: return load_slot(kBattVoltage, value);
    case PCI_TVAL_BSI: return load_slot(kBsi, value);
    case PCI_TVAL_BATT_TEMP: return load_slot(kBattTemp, value);
    default: return pci_fail(PCI_UNKNOWN_ID, "pcit_ad_converter_value_load: 'default:'");
  }
}

WORD pcit_ad_converter_value_set(WORD id, double value) {
  switch (id) {
    case PCI_TVAL_BATT_VOLTAGE: return conversions(rec().ad_values);
    case PCI_TVAL_AD_AVERAGED: {
      const BYTE n = sample_count(value);
      for (BYTE channel : {kBattVoltage, kBsi, kBattTemp, kChargeVoltage})
        if (WORD rc = measure(channel, n)) return rc;
      return PCI_OK;
    }
    default: return pci_fail(PCI_UNKNOWN_ID, "pcit_ad_converter_value_set: 'default:'");
  }
}

WORD pcit_ad_converter_tuning_end(WORD code) {
  return charging_end(code, 15360, "pcit_ad_converter_tuning_end");
}

// ---------------------------------------------------------------------------
// Charge current (3321)

WORD pcit_charge_current_tuning_start(WORD code) { return charging_start(kChargeCurrentTuning, code); }
WORD pcit_charge_current_value_load(WORD id, double* value) {
  return charging_load(kChargeCurrentTuning, id, value);
}
WORD pcit_charge_current_value_set(WORD id, double value) { return charging_set(kChargeCurrentTuning, id, value); }

WORD pcit_charge_current_value_store(WORD id, double value) {
  if (id != PCI_TVAL_CHARGE_CURRENT) return pci_fail(PCI_UNKNOWN_ID,
                                                     "pcit_charge_current_value_store: 'default:'");
  if (!fits(value, 0, 0xFFFF))
    return pci_fail(PCI_INVALID_PARAMETER, "pcit_charge_current_value_store: 'value out of range!'");
  rec().ad_values[kChargeCurrent] = as_u16(value);
  return PCI_OK;
}

WORD pcit_charge_current_tuning_end(WORD code) { return charging_tuning_end(kChargeCurrentTuning, code); }

// ---------------------------------------------------------------------------
// Battery size indicator and battery temperature

WORD pcit_bsi_tuning_start(WORD code) { return measured_start(code, kBsi, "pcit_bsi_tuning_start"); }
WORD pcit_bsi_tuning_end(WORD code) { return plain_end(code, 2048, "pcit_bsi_tuning_end"); }

WORD pcit_batt_temp_tuning_start(WORD code) {
  return measured_start(code, kBattTemp, "pcit_batt_temp_tuning_start");
}
WORD pcit_batt_temp_tuning_end(WORD code) { return plain_end(code, 4096, "pcit_batt_temp_tuning_end"); }

// ---------------------------------------------------------------------------
// IR test: armed over the phone bus, the message over the IR link, the
// result over the phone bus again.

WORD pcit_ir_test_start(WORD code) {
  if (code != PCI_READ_PHONE) return pci_fail(PCI_UNKNOWN_ID, "pcit_ir_test_start: 'default:'");
  if (WORD rc = msg_loc_ir_test(0, nullptr)) return pci_mapped(rc);
  if (msg_loc_ir_test(1, nullptr) == KTX_OK) return PCI_OK;
  BYTE result = 0;
  if (WORD rc = msg_loc_ir_test(2, &result)) return pci_mapped(rc);
  rec().ir_test_result = 0;
  return pci_fail(PCI_GENERAL_ERROR,
                  result == 1 ? "pcit_ir_test_start: 'phone sent but travix didn't receive IR msg'"
                                  : "pcit_ir_test_start: 'phone did not receive IR msg'");
}

WORD pcit_ir_test_end(WORD code) {
  switch (code) {
    case PCI_EXIT: {
      BYTE result = 0;
      if (WORD rc = msg_loc_ir_test(2, &result)) return pci_mapped(rc);
      rec().ir_test_result = result;
      return PCI_OK;
    }
    case PCI_SAVE: return pci_fail(PCI_UNKNOWN_ID, "pcit_ir_test_end: 'PCI_SAVE:'");
    case PCI_SAVE_EXIT: return pci_fail(PCI_UNKNOWN_ID, "pcit_ir_test_end: 'PCI_SAVE_EXIT:'");
    case PCI_PREPARE: return pci_fail(PCI_UNKNOWN_ID, "pcit_ir_test_end: 'PCI_PREPARE:'");
    case PCI_PREPARE_SAVE_EXIT: return pci_fail(PCI_UNKNOWN_ID,
                                                "pcit_ir_test_end: 'PCI_PREPARE_SAVE_EXIT:'");
    default: return pci_fail(PCI_INVALID_PARAMETER, "pcit_ir_test_end: 'default:'");
  }
}
