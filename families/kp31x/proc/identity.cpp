// Identity, information, values, settings, presets, warranty data, user
// memories and SIM data by PCI identifier.
#include "proc/pci_identity.h"

#include "ddi/ddi.h"
#include "pcic/pcic.h"
#include "proc/pci_status.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

using namespace kp31x;

const char PCI_VER[] =
    "V 30.05\n30-01-98\nRTD-2,RTA_2,RTA-5,RTB-5,RTC-5\n44,47,48,49,46\nKP31X procedure layer";

namespace {

PHONE_DATA_STR& rec() { return *phone_data; }

bool lookup(std::initializer_list<std::pair<WORD, BYTE>> table, WORD id, BYTE* code) {
  for (const auto& [from, to] : table)
    if (from == id) {
      *code = to;
      return true;
    }
  return false;
}

// Copies a text into a caller's buffer: 22 with `text` when it does not fit
// (the buffer then holds its first len - 1 characters).
WORD give_text(const char* src, std::size_t n, char* buffer, WORD len, const char* text) {
  if (len == 0) return pci_fail(PCI_BUFFER_TOO_SMALL, text);
  if (n + 1 > len) {
    std::memcpy(buffer, src, len - 1u);
    buffer[len - 1] = 0;
    return pci_fail(PCI_BUFFER_TOO_SMALL, text);
  }
  std::memcpy(buffer, src, n);
  buffer[n] = 0;
  return PCI_OK;
}

}  // namespace

WORD pci_serial_number_read(char* buffer, WORD length) {
  pci_clear();
  if (length < 19) return pci_fail(PCI_INVALID_PARAMETER,
                                   "pci_serial_number_read: 'len >= LOC_SERIAL_NUMBER_LENGTH + 3'");
  char serial[LOC_SERIAL_NUMBER_LENGTH] = {};
  BYTE status = 0;
  buffer[0] = 0;
  if (WORD rc = msg_loc_serial_number_read(&status, serial, sizeof serial)) return pci_mapped(rc);
  if (status != 1) return pci_fail(PCI_INVALID_DATA,
                                   "pci_serial_number_read: 'status_field != OK'");
  std::snprintf(buffer, length, "%.6s/%.2s/%.6s/%.1s", serial, serial + 6, serial + 8, serial + 14);
  return PCI_OK;
}

WORD pci_product_profile_read(BYTE* buffer, WORD length) {
  pci_clear();
  if (length < 4) return pci_fail(PCI_INVALID_PARAMETER,
                                  "pci_product_profile_read: 'len < KP310_MAC_NUMBER_OF_PP_BYTES'");
  return pci_io(msg_loc_pp_read(buffer, BYTE(std::min<WORD>(length, 255))));
}

WORD pci_product_profile_write(const BYTE* profile) {
  pci_clear();
  return pci_io(msg_loc_pp_write(profile));
}

WORD pci_info_read(WORD id, char* buffer, WORD length) {
  pci_clear();
  BYTE code;
  if (id == 2106)
    return give_text(PCI_VER, std::strlen(PCI_VER), buffer, length,
                     "pci_info_read: 'strlen (PCI_VER) >= len'");
  // Not supported: no text, but the code is stored as every failure's is.
  if (id == 2105) return pci_fail(PCI_UNKNOWN_ID, "");
  if (!lookup({{2100, 1}, {2101, 9}, {2102, 3}, {2103, 2}, {2107, 11}, {2108, 12}, {2109, 13},
               {2110, 14}, {2111, 15}, {2201, 16}, {2202, 18}},
              id, &code))
    return pci_fail(PCI_UNKNOWN_ID, "pci_info_read: 'default:'");
  // The whole text first, so that one too long for the caller is seen.
  char info[256] = {};
  BYTE status = 0;
  if (WORD rc = msg_loc_info_read(code, reinterpret_cast<BYTE*>(info), sizeof info - 1, &status))
    return pci_mapped(rc);
  if (status == 1) return pci_fail(PCI_NO_PRODUCT_INFO,
                                   "pci_info_read: 'loc_status == LOC_ERROR_NO_VERSION'");
  if (WORD rc = give_text(info, strnlen(info, sizeof info - 1), buffer, length,
                          "pci_info_read: '(strlen(info)+1) > len'"))
    return rc;
  if (WORD rc = loc_status_to_pci(status)) return pci_fail(rc, "pci_info_read: 'unknown phone error!'");
  return PCI_OK;
}

WORD pci_info_write(WORD id) {
  pci_clear();
  if (id != 2107) return pci_fail(PCI_UNKNOWN_ID, "pci_info_write: 'default:'");
  return pci_io(msg_loc_info_write(11, "3005", nullptr));
}

namespace {

WORD raw_channel(int channel, DWORD* out) {
  BYTE count = 0;
  WORD values[8] = {};
  if (WORD rc = msg_loc_ad_conv_read(&count, values, 8)) return pci_mapped(rc);
  std::memcpy(rec().ad_values, values, sizeof values);
  *out = values[channel];
  return PCI_OK;
}

WORD scaled_channel(BYTE channel, DWORD* out, const char* text) {
  BYTE echo = 0;
  WORD value = 0;
  if (WORD rc = msg_loc_ad_scaled_value_read(channel, &echo, &value)) return pci_mapped(rc);
  if (echo != channel) return pci_fail(PCI_GENERAL_ERROR, text);
  *out = value;
  return PCI_OK;
}

WORD hook_byte(BYTE* byte) { return pcic_mem_read(2, 0x2000E, 1, byte); }

BYTE ad_ref_index = 0;

}  // namespace

WORD pci_value_read(WORD id, DWORD* out) {
  pci_clear();
  *out = 0;
  switch (id) {
    case 2300: {
      WORD raw = 0;
      if (WORD rc = msg_loc_rssi_read(&raw)) return pci_mapped(rc);
      *out = DWORD(raw / 64) * 10;
      return PCI_OK;
    }
    case 2303:
    case 2329: {
      BYTE b = 0;
      if (WORD rc = hook_byte(&b)) return rc;
      *out = (b & (id == 2303 ? 2 : 4)) ? 0 : 1;
      return PCI_OK;
    }
    case 2306: *out = rec().tx_power_level; return PCI_OK;
    case 2307: return scaled_channel(5, out, "pci_value_read: charge_voltage: 'INVALID CHANNEL!'");
    case 2308: return raw_channel(5, out);
    case 2309: {
      WORD v = 0;
      if (WORD rc = msg_loc_battery_voltage_get(&v)) return pci_mapped(rc);
      *out = v;
      return PCI_OK;
    }
    case 2310: return raw_channel(2, out);
    case 2311: return scaled_channel(4, out, "pci_value_read: btemp: 'INVALID CHANNEL!'");
    case 2312: return raw_channel(4, out);
    case 2313: return scaled_channel(3, out, "pci_value_read: bsi: 'INVALID CHANNEL!'");
    case 2314: return raw_channel(3, out);
    case 2315: {
      WORD refs[16] = {};
      if (WORD rc = msg_loc_ad_ref_read(4, nullptr, nullptr, refs)) return pci_mapped(rc);
      if (ad_ref_index >= 8) {
        ad_ref_index = 0;
        *out = 9999999;
      } else {
        *out = refs[ad_ref_index++];
      }
      return PCI_OK;
    }
    case 2330: {
      BYTE s = 0;
      WORD w1 = 0, w2 = 0;
      if (WORD rc = msg_loc_vibra_test(10, &s, &w1, &w2)) return pci_mapped(rc);
      if (s) {
        char text[PCI_LAST_ERROR_TEXT_MAX + 1];
        std::snprintf(text, sizeof text, "pci_value_read: vibrator: 'Error in phone: status_res=%u!'", s);
        return pci_fail(PCI_GENERAL_ERROR, text);
      }
      *out = DWORD(int(w1) - int(w2));
      return PCI_OK;
    }
    case 2345: {
      char type[59] = {};
      WORD open = 0;
      if (WORD rc = pcic_sim_card_type_read(type, sizeof type, &open)) {
        // A phone that does not answer is not a phone without a SIM card,
        // whether the SIM-access open or the type read went unanswered (the
        // read reports an unanswered open as a general error).
        if (rc == PCI_NO_RESPONSE) return rc;
        if (open == PCI_NO_RESPONSE) return pci_fail(PCI_NO_RESPONSE, pci_last_error_text_get());
        pci_clear();
        return PCI_OK;
      }
      *out = std::strcmp(type, "NO_SIM") == 0 ? 0 : 1;
      return PCI_OK;
    }
    case 2359: return raw_channel(0, out);
    case 2362: return scaled_channel(7, out, "pci_value_read: charge_current: 'INVALID CHANNEL!'");
    case 2363: return raw_channel(7, out);
    case 2366: {
      BYTE b[2] = {};
      if (WORD rc = pcic_mem_read(1, 257, 2, b)) return rc;
      *out = DWORD(b[0] << 8 | b[1]);
      return PCI_OK;
    }
    case 2368: *out = DWORD(rec().sleep_time); return PCI_OK;
    case 2369: return raw_channel(6, out);
    case 2370: return raw_channel(1, out);
    case 2383: {
      WORD ratio = 0;
      if (WORD rc = msg_loc_sleep_clock_ratio_get(&ratio)) return pci_mapped(rc);
      *out = ratio;
      return PCI_OK;
    }
    case 2384: *out = DWORD(static_cast<int>(rec().base_offset)); return PCI_OK;
    case 2385: *out = rec().base_level_calculation; return PCI_OK;
    default: return pci_fail(PCI_UNKNOWN_ID, "pci_value_read: 'default:'");
  }
}

WORD pci_value_write(WORD id, DWORD value) {
  pci_clear();
  // The values the phone takes as a byte or a word are refused past it,
  // never cut to another value.
  struct Limit {
    WORD id;
    DWORD max;
    const char* text;
  };
  static constexpr Limit kLimits[] = {
      {2329, 0xFF, "pci_value_write: auxout: 'invalid parameter!'"},
      {2366, 0xFFFF, "pci_value_write: memory word: 'invalid parameter!'"},
      {2382, 0xFF, "pci_value_write: display: 'invalid parameter!'"},
      {2386, 0xFF, "pci_value_write: asic: 'invalid parameter!'"},
  };
  for (const Limit& l : kLimits)
    if (id == l.id && value > l.max) return pci_fail(PCI_INVALID_PARAMETER, l.text);
  const BYTE v = BYTE(value);
  const std::int32_t s = std::int32_t(value);
  BYTE status = 0;
  switch (id) {
    case 2305:
      if (WORD rc = msg_loc_audcx_txc_compensation(rec().channel, &status)) return pci_mapped(rc);
      return status ? pci_fail(PCI_GENERAL_ERROR,
                               "pci_value_write: AUDCX_TXC: 'error in phone'") : 0;
    case 2323: {
      if (s < -255 || s > 255) return pci_fail(PCI_INVALID_DATA,
                                               "pci_value_write: pwm: 'invalid data in parameter value!'");
      if (WORD rc = msg_loc_charge_control(0)) return pci_mapped(rc);
      const BYTE magnitude = BYTE(s < 0 ? -s : s);
      if (WORD rc = msg_loc_pwm_write(magnitude, s < 0 ? 0 : 1, &status)) return pci_mapped(rc);
      return status ? pci_fail(PCI_GENERAL_ERROR, "pci_value_write: pwm: 'error in phone'") : 0;
    }
    case 2329:
      if (WORD rc = msg_loc_auxout_write(v, &status)) return pci_mapped(rc);
      return status != 1 ? pci_fail(PCI_GENERAL_ERROR,
                                    "pci_value_write: 'auxout write failed in hw driver!'") : 0;
    case 2365:
      if (value > 255) return pci_fail(PCI_INVALID_PARAMETER,
                                       "pci_value_write: charging: 'invalid parameter!'");
      return pci_io(msg_loc_charge_control(v));
    case 2366: {
      const BYTE b[2] = {BYTE(value >> 8), BYTE(value)};
      return pcic_mem_write(1, 257, 2, b);
    }
    case 2368: rec().sleep_time = s; return PCI_OK;
    case 2382: {
      char text[64];
      return pci_io(msg_loc_ft_display_read(v, nullptr, text, sizeof text));
    }
    case 2384: rec().base_offset = float(s); return PCI_OK;
    case 2385: rec().base_level_calculation = value ? 1 : 0; return PCI_OK;
    case 2386:
      if (WORD rc = msg_loc_ibi_write(v, &status)) return pci_mapped(rc);
      return status != 1 ? pci_fail(PCI_GENERAL_ERROR,
                                    "pci_value_write: 'asic write failed in hw driver!'") : 0;
    default: return pci_fail(PCI_UNKNOWN_ID, "pci_value_write: 'default:'");
  }
}

WORD pci_settings_read(WORD id, char* buffer, WORD length) {
  pci_clear();
  if (id != 2500) return pci_fail(PCI_UNKNOWN_ID, "pci_settings_read: 'default:'");
  if (length <= 5)
    return pci_fail(PCI_BUFFER_TOO_SMALL,
                    "pci_settings_read: PCI_SET_SECURITY_CODE: '(len < LOC_SECURITY_CODE_DIGIT_COUNT + 1)'");
  BYTE r1 = 0, status = 0;
  if (WORD rc = msg_loc_ui_code_read(1, &r1, &status, buffer, 6)) return pci_mapped(rc);
  if (status != 1) {
    buffer[0] = 0;
    return pci_fail(PCI_INVALID_DATA, "pci_settings_read: 'status_field != 1 && status == PCI_OK'");
  }
  buffer[5] = 0;
  return PCI_OK;
}

WORD pci_settings_write(WORD id, const char* text) {
  pci_clear();
  BYTE code;
  if (id == 2503) return pcic_ui_settings_write(text, nullptr);
  if (!lookup({{2500, 1}, {2504, 10}}, id, &code)) return pci_fail(PCI_UNKNOWN_ID,
                                                                   "pci_settings_write: 'default'");
  BYTE r1 = 0, status = 0;
  if (WORD rc = msg_loc_ui_code_write(code, text, &r1, &status)) return pci_mapped(rc);
  return status != 1 ? pci_fail(PCI_INVALID_DATA, "pci_settings_write: 'status_field != 1'") : 0;
}

WORD pci_preset(WORD id) {
  pci_clear();
  BYTE code;
  if (!lookup({{2600, 127}, {2601, 8}, {2605, 16}, {2607, 56}, {2610, 2}}, id, &code))
    return pci_fail(PCI_UNKNOWN_ID, "pci_preset: 'default:");
  return pci_io(msg_loc_factory_set(code, 0, nullptr));
}

WORD pci_warr_info_read(WORD id, char* buffer, WORD length) {
  pci_clear();
  struct Row {
    WORD id;
    BYTE code;
    WORD min;
    const char* text;
  };
  static constexpr Row kRows[] = {
      {2700, 1, 16, "pci_warr_info_read: 'length < WARR_SER_NUMBER_LENGTH'"},
      {2701, 2, 5, "pci_warr_info_read: 'length < LOC_WARR_MONTH_DIGITS + 1'"},
      {2702, 3, 5, "pci_warr_info_read: 'length < LOC_WARR_MONTH_DIGITS + 1'"},
      {2703, 4, 5, "pci_warr_info_read: 'length < LOC_WARR_MONTH_DIGITS + 1'"},
      {2704, 5, 6, "pci_warr_info_read: 'length <= strlen(PCI_FALSE_TXT)'"},
      {2705, 6, 10, "pci_warr_info_read: 'length <= strlen(PCI_WARR_DEFECTIVE_TXT)'"},
      {2706, 7, 5, "pci_warr_info_read: 'length < LOC_WARR_MONTH_DIGITS + 1'"},
  };
  if (length) buffer[0] = 0;
  const Row* row = nullptr;
  for (const Row& r : kRows)
    if (r.id == id) row = &r;
  if (!row) return pci_fail(PCI_INVALID_PARAMETER, "pci_warr_info_read: 'default:'");
  if (length < row->min) return pci_fail(PCI_INVALID_PARAMETER, row->text);
  BYTE status = 0;
  if (WORD rc = msg_loc_warranty_read(row->code, buffer, length, &status)) return pci_mapped(rc);
  if (WORD rc = loc_status_to_pci(status)) {
    buffer[0] = 0;
    return pci_fail(rc, "pci_warr_info_read: 'status_field != OK'");
  }
  if (row->code == 5) {
    std::snprintf(buffer, length, "%s", buffer[0] ? "TRUE" : "FALSE");
  } else if (row->code == 6) {
    static const char* const kStates[] = {"USE", "DEFECTIVE", "EXCHANGE"};
    const BYTE state = BYTE(buffer[0]);
    if (state > 2) {
      char text[PCI_LAST_ERROR_TEXT_MAX + 1];
      std::snprintf(text, sizeof text, "pci_warr_info_read: PCI_WARR_INFO_STATE: 'state (%u) not known!'", state);
      buffer[0] = 0;
      return pci_fail(PCI_INVALID_PARAMETER, text);
    }
    std::snprintf(buffer, length, "%s", kStates[state]);
  }
  return PCI_OK;
}

WORD pci_warr_info_write(WORD id, const char* text) {
  pci_clear();
  BYTE code;
  char byte[2] = {};
  if (lookup({{2700, 1}, {2701, 2}, {2702, 3}, {2703, 4}, {2706, 7}}, id, &code)) {
    const std::size_t max = id == 2700 ? 16 : 4;
    std::size_t i = 0;
    for (; i < max && text[i]; ++i)
      if (text[i] < '0' || text[i] > '9') return pci_fail(PCI_INVALID_PARAMETER,
                                                          "pci_warr_info_write: 'isdigit(info[i]) == 0'");
    if (text[i]) return pci_fail(PCI_INVALID_PARAMETER, "pci_warr_info_write: 'info[i] != '");
  } else if (id == 2704) {
    code = 5;
    byte[0] = std::strcmp(text, "TRUE") == 0 ? 1 : 0;
    text = byte;
  } else if (id == 2705) {
    code = 6;
    if (std::strcmp(text, "USE") == 0) {
      byte[0] = 0;
    } else if (std::strcmp(text, "DEFECTIVE") == 0) {
      byte[0] = 1;
    } else if (std::strcmp(text, "EXCHANGE") == 0) {
      byte[0] = 2;
    } else {
      char message[PCI_LAST_ERROR_TEXT_MAX + 1];
      std::snprintf(message, sizeof message,
                    "pci_warr_info_write: PCI_WARR_INFO_STATE: 'state \"%s\" not known!'", text);
      return pci_fail(PCI_INVALID_PARAMETER, message);
    }
    text = byte;
  } else {
    return pci_fail(PCI_INVALID_PARAMETER, "pci_warr_info_write: 'default:'");
  }
  BYTE status = 0;
  if (WORD rc = msg_loc_warranty_write(code, text, &status)) return pci_mapped(rc);
  if (WORD rc = loc_status_to_pci(status)) return pci_fail(rc, "pci_warr_info_write: 'status_field != OK'");
  return PCI_OK;
}

namespace {
bool user_memory_code(WORD id, BYTE* code) {
  return lookup({{2800, 1}, {2801, 2}, {2802, 6}, {2803, 7}, {2804, 8}, {2805, 9}, {2808, 5},
                 {2810, 3}, {2811, 4}, {0xF08C, 10}},
                id, code);
}
}  // namespace

WORD pci_user_memory_read(WORD id, BYTE index, BYTE* r2, BYTE* r3, char* text1, WORD size1,
                          char* text2, WORD size2) {
  pci_clear();
  BYTE code, status = 0;
  if (!user_memory_code(id, &code)) return pci_fail(PCI_INVALID_PARAMETER,
                                                    "pci_user_memory_read: 'default:'");
  if (WORD rc = msg_loc_user_memory_read(code, index, &status, r2, r3, text1, size1, text2, size2))
    return pci_mapped(rc);
  return status != 1 ? pci_fail(PCI_INVALID_DATA,
                                "pci_user_memory_read: 'status == PCI_OK && status_field != OK'") : 0;
}

WORD pci_user_memory_write(WORD id, BYTE index, const char* text1, const char* text2) {
  pci_clear();
  BYTE code, status = 0;
  if (!user_memory_code(id, &code)) return pci_fail(PCI_INVALID_PARAMETER,
                                                    "pci_user_memory_write: 'default:'");
  if (WORD rc = msg_loc_user_memory_write(code, index, text1, text2, &status, nullptr, nullptr))
    return pci_mapped(rc);
  return status != 1 ? pci_fail(PCI_INVALID_DATA,
                                "pci_user_memory_write: 'status == PCI_OK && status_field != OK'") : 0;
}

WORD pci_sim_imsi_read(char* buffer, WORD length) {
  pci_clear();
  if (length < 10) return pci_fail(PCI_INVALID_PARAMETER, "pci_sim_imsi_read 'len < 10'");
  if (WORD rc = msg_sim_access_set(1, nullptr)) return pci_mapped(rc);
  return pcic_sim_access_close(pci_io(msg_sim_imsi_read(nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), length)));
}

WORD pci_sim_read(WORD id, char* buffer, WORD length) {
  pci_clear();
  switch (id) {
    case 2811: return pci_sim_imsi_read(buffer, length);
    case 2812: return pcic_sim_id_read(buffer, length);
    case 2813:
    case 2814: {
      if (length < 11) return pci_fail(PCI_INVALID_PARAMETER, "pci_sim_read: 'len < 11'");
      if (WORD rc = msg_sim_access_set(1, nullptr)) return pci_mapped(rc);
      if (WORD rc = msg_sim_data_read(id == 2813 ? 0 : 1, reinterpret_cast<BYTE*>(buffer)))
        return pcic_sim_access_close(pci_mapped(rc));
      return pci_io(msg_sim_access_set(2, nullptr));
    }
    default: return pci_fail(PCI_UNKNOWN_ID, "pci_sim_read: 'default:");
  }
}

WORD pci_sim_lock_get(WORD type, BYTE* flags5, char* buffer, WORD length, WORD* w1, WORD* w2,
                      BYTE* last, WORD* counter_sum, BYTE* locked) {
  pci_clear();
  BYTE head[6] = {}, data[8] = {}, tail[5] = {};
  WORD a = 0, b = 0;
  if (WORD rc = msg_loc_sim_lock_read(BYTE(type), head, data, &a, &b, tail)) return pci_mapped(rc);
  if (head[0] != 0)
    return pci_fail(PCI_INVALID_DATA,
                    "pci_sim_lock_get:                 '(status == PCI_OK) && (status_field != LOC_OK)'");
  std::memcpy(flags5, head + 1, 5);
  *w1 = a;
  *w2 = b;
  *last = tail[4];
  *locked = head[3] || tail[4] ? 1 : 0;
  *counter_sum = WORD(tail[0] + tail[1] + tail[2] + tail[3]);
  char digits[17];
  for (int i = 0; i < 8; ++i) {
    digits[2 * i] = char(0x30 + (data[i] >> 4));
    digits[2 * i + 1] = char(0x30 + (data[i] & 0x0F));
  }
  return give_text(digits, 15, buffer, length, "pci_sim_lock_get: 'len < 16'");
}

WORD pci_ui_settings_read(WORD id, BYTE a, BYTE b, BYTE* o1, BYTE* o2, BYTE* o3, BYTE* o4) {
  pci_clear();
  if (id != 5000) return pci_fail(PCI_INVALID_PARAMETER, "pci_ui_settings_read: 'default:'");
  BYTE status = 0;
  if (WORD rc = ddi_ui_settings_get(a, b, o1, o2, o3, o4, nullptr, &status)) return pci_mapped(rc);
  return status != 1 ? pci_fail(PCI_INVALID_DATA,
                                "pci_ui_settings_read: 'status == PCI_OK && status_field != OK'") : 0;
}

WORD pci_ui_settings_write(WORD id, BYTE a, BYTE b, BYTE value) {
  pci_clear();
  if (id != 5000) return pci_fail(PCI_INVALID_PARAMETER, "pci_ui_settings_write: 'default:'");
  BYTE status = 0;
  if (WORD rc = ddi_ui_settings_set(a, b, value, &status)) return pci_mapped(rc);
  return status != 1 ? pci_fail(PCI_WRONG_RESPONSE,
                                "pcic_ui_settings_write: 'status_field!= OK'") : 0;
}

WORD pci_auto_tune(WORD id, double* out) {
  pci_clear();
  *out = 0.0;
  if (id != 4251) return pci_fail(PCI_INVALID_PARAMETER, "pci_auto_tune: 'default:'");
  BYTE status = 0;
  if (WORD rc = msg_loc_audcx_txc_compensation(rec().channel, &status)) return pci_mapped(rc);
  return status ? pci_fail(PCI_GENERAL_ERROR, "pci_auto_tune: AUDCX_TXC: 'error in phone'") : 0;
}
