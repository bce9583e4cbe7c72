// The identity, information, mode and band procedures the control classes
// call, for as long as the procedure layer's own are not linked in: weak
// definitions that those replace.
#include "core/procs.h"

#include "pcic/pcic.h"
#include "proc/pci_status.h"
#include "proc/phone_data.h"

#include <cstdio>
#include <cstring>

using kp31x::pci_clear;
using kp31x::pci_fail;
using kp31x::pci_io;

namespace {

// A text read into a caller's buffer of `length`: cut to length - 1 with 22.
WORD deliver(const char* text, char* buffer, WORD length, const char* too_long) {
  const std::size_t n = std::strlen(text);
  if (length == 0) return pci_fail(22, too_long);
  if (n + 1 > length) {
    std::memcpy(buffer, text, length - 1u);
    buffer[length - 1] = 0;
    return pci_fail(22, too_long);
  }
  std::memcpy(buffer, text, n + 1);
  return 0;
}

}  // namespace

__attribute__((weak)) WORD pci_info_read(WORD id, char* buffer, WORD length) {
  pci_clear();
  struct Code {
    WORD id;
    BYTE code;
  };
  static constexpr Code kCodes[] = {{2100, 1},  {2101, 9},  {2102, 3},  {2103, 2},  {2107, 11},
                                    {2108, 12}, {2109, 13}, {2110, 14}, {2111, 15}, {2201, 16},
                                    {2202, 18}};
  if (id == 2106)
    return deliver("V 30.05\n30-01-98\nRTD-2,RTA_2,RTA-5,RTB-5,RTC-5\n44,47,48,49,46\nKP31X", buffer,
                   length, "pci_info_read: 'strlen (PCI_VER) >= len'");
  const Code* c = nullptr;
  for (const Code& k : kCodes)
    if (k.id == id) c = &k;
  if (!c) return pci_fail(16, "pci_info_read: 'default:'");
  BYTE text[KTX_MAX_DATA + 1] = {};
  BYTE status = 0;
  if (WORD rc = msg_loc_info_read(c->code, text, KTX_MAX_DATA, &status)) return kp31x::pci_mapped(rc);
  if (status == 1) return pci_fail(194, "pci_info_read: 'loc_status == LOC_ERROR_NO_VERSION'");
  if (WORD rc = loc_status_to_pci(status)) return pci_fail(rc, "pci_info_read: 'unknown phone error!'");
  return deliver(reinterpret_cast<const char*>(text), buffer, length,
                 "pci_info_read: '(strlen(info)+1) > len'");
}

__attribute__((weak)) WORD pci_serial_number_read(char* buffer, WORD length) {
  pci_clear();
  if (length < LOC_SERIAL_NUMBER_LENGTH + 3)
    return pci_fail(18, "pci_serial_number_read: 'len >= LOC_SERIAL_NUMBER_LENGTH + 3'");
  char serial[LOC_SERIAL_NUMBER_LENGTH + 1] = {};
  BYTE status = 0;
  buffer[0] = 0;
  if (WORD rc = msg_loc_serial_number_read(&status, serial, LOC_SERIAL_NUMBER_LENGTH))
    return kp31x::pci_mapped(rc);
  if (status != 1) return pci_fail(17, "pci_serial_number_read: 'status_field != OK'");
  // The area is zero-filled past the text, so every part reads inside it.
  std::snprintf(buffer, length, "%.6s/%.2s/%.6s/%.1s", serial, serial + 6, serial + 8, serial + 14);
  return 0;
}

__attribute__((weak)) WORD pci_warr_info_read(WORD id, char* buffer, WORD length) {
  pci_clear();
  if (length) buffer[0] = 0;
  BYTE code;
  WORD need;
  switch (id) {
    case 2700: code = 1; need = 16; break;
    case 2701: case 2702: case 2703: code = BYTE(id - 2699); need = 5; break;
    case 2704: code = 5; need = 6; break;
    case 2705: code = 6; need = 10; break;
    default: return pci_fail(18, "pci_warr_info_read: 'default:'");
  }
  if (length < need) return pci_fail(18, "pci_warr_info_read: 'length too small'");
  char text[64] = {};
  BYTE status = 0;
  if (WORD rc = msg_loc_warranty_read(code, text, sizeof text - 1, &status)) return kp31x::pci_mapped(rc);
  if (WORD rc = loc_status_to_pci(status)) return pci_fail(rc, "pci_warr_info_read: 'phone status'");
  if (code == 5) return deliver(text[0] ? "TRUE" : "FALSE", buffer, length, "");
  if (code == 6) {
    static const char* const kStates[] = {"USE", "DEFECTIVE", "EXCHANGE"};
    const BYTE s = BYTE(text[0]);
    if (s > 2) return pci_fail(18, "pci_warr_info_read: PCI_WARR_INFO_STATE: 'state not known!'");
    return deliver(kStates[s], buffer, length, "");
  }
  return deliver(text, buffer, length, "pci_warr_info_read: 'text too long'");
}

__attribute__((weak)) WORD pci_warr_info_write(WORD id, const char* text) {
  pci_clear();
  BYTE code;
  std::size_t most = 4;
  char one[2] = {};
  const char* send = text;
  switch (id) {
    case 2700: code = 1; most = 16; break;
    case 2701: case 2702: case 2703: code = BYTE(id - 2699); break;
    case 2706: code = 7; break;
    case 2704: code = 5; one[0] = std::strcmp(text, "TRUE") == 0 ? 1 : 0; send = one; break;
    case 2705:
      code = 6;
      if (!std::strcmp(text, "USE")) one[0] = 0;
      else if (!std::strcmp(text, "DEFECTIVE")) one[0] = 1;
      else if (!std::strcmp(text, "EXCHANGE")) one[0] = 2;
      else return pci_fail(18, "pci_warr_info_write: PCI_WARR_INFO_STATE: 'state not known!'");
      send = one;
      break;
    default: return pci_fail(18, "pci_warr_info_write: 'default:'");
  }
  if (send == text) {
    const std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < n && i < most; ++i)
      if (text[i] < '0' || text[i] > '9') return pci_fail(18, "pci_warr_info_write: 'isdigit(info[i]) == 0'");
    if (n > most) return pci_fail(18, "pci_warr_info_write: 'info[i] != '");
  }
  BYTE status = 0;
  if (WORD rc = msg_loc_warranty_write(code, send, &status)) return kp31x::pci_mapped(rc);
  return loc_status_to_pci(status) ? pci_fail(loc_status_to_pci(status), "pci_warr_info_write: 'phone status'") : 0;
}

__attribute__((weak)) WORD pci_sim_lock_get(WORD type, BYTE* flags5, char* text, WORD length,
                                            WORD* value1, WORD* value2, BYTE* last,
                                            WORD* counter_sum, WORD* locked) {
  pci_clear();
  BYTE b6[6] = {}, area[8] = {}, b5[5] = {};
  WORD w1 = 0, w2 = 0;
  if (WORD rc = msg_loc_sim_lock_read(BYTE(type), b6, area, &w1, &w2, b5)) return kp31x::pci_mapped(rc);
  if (b6[0] != 0)
    return pci_fail(17, "pci_sim_lock_get:                 '(status == PCI_OK) && (status_field != LOC_OK)'");
  if (flags5) std::memcpy(flags5, b6 + 1, 5);
  if (value1) *value1 = w1;
  if (value2) *value2 = w2;
  if (last) *last = b5[4];
  if (locked) *locked = (b6[3] || b5[4]) ? 1 : 0;
  if (counter_sum) *counter_sum = WORD(b5[0] + b5[1] + b5[2] + b5[3]);
  if (!text || !length) return 0;
  char digits[17] = {};
  for (int i = 0; i < 8; ++i) {
    digits[2 * i] = char(0x30 + (area[i] >> 4));
    digits[2 * i + 1] = char(0x30 + (area[i] & 15));
  }
  digits[15] = 0;
  if (length < 16) {
    std::memcpy(text, digits, length - 1u);
    text[length - 1] = 0;
    return pci_fail(22, "pci_sim_lock_get: 'buffer too short'");
  }
  std::memcpy(text, digits, 16);
  return 0;
}

__attribute__((weak)) WORD pci_ms_mode_set(DWORD flags) {
  pci_clear();
  if (!(flags & (0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x1000)))
    return pci_fail(16, "pci_ms_mode_set: 'mode not supported'");
  if (WORD rc = pci_phone_data_missing()) return rc;
  if (flags & (0x20 | 0x40)) {
    if (WORD rc = pci_ms_mode_request(3)) return kp31x::pci_mapped(rc);
    if (flags & 0x20) KTX_MSG_WAIT(msg_buffer.connection.connection, nullptr, nullptr, 5);
  }
  if (flags & (0x1 | 0x2 | 0x4 | 0x10))
    if (WORD rc = pci_ms_mode_request(2)) return kp31x::pci_mapped(rc);
  if (flags & (0x4 | 0x10))
    if (WORD rc = pcic_tuning_data_read()) return rc;
  if (flags & (0x8 | 0x10)) {
    phone_data->operation_mode = PCI_PULSED_RX;
    if (WORD rc = pcic_rf_rx_control_command_send()) return rc;
  }
  if (flags & 0x1000) {
    const std::int32_t t = phone_data->sleep_time;
    BYTE status = 0;
    if (WORD rc = msg_loc_sleep(DWORD(t < 0 ? -t : t), t < 0 ? 1 : 0, &status)) return kp31x::pci_mapped(rc);
    if (status) return pci_fail(19, "pci_ms_mode_set: 'unknown error in phone!'");
  }
  return 0;
}

__attribute__((weak)) WORD pci_mode_band_select(WORD band) {
  pci_clear();
  BYTE code;
  switch (band) {
    case PCI_BAND_GSM900: code = 0; break;
    case PCI_BAND_GSM1800: case PCI_BAND_GSM1900: code = 1; break;
    default: return pci_fail(16, "pci_mode_band_select: 'mode_band not supported!'");
  }
  if (WORD rc = pci_phone_data_missing()) return rc;
  BYTE phone_status = 0, status_byte = 0;
  if (WORD rc = msg_loc_band_select(code, &phone_status, &status_byte)) return kp31x::pci_mapped(rc);
  if (WORD rc = loc_status_to_pci(phone_status))
    return pci_fail(rc, "pci_mode_band_select: 'Error in phone, nothing is done!'");
  delete pciSystem;
  pciSystem = nullptr;
  *phone_data = PHONE_DATA_STR{};
  pci_self_test_ids_init(phone_data);
  if (WORD rc = pci_ms_mode_request(1)) return kp31x::pci_mapped(rc);
  if (WORD rc = pci_band_object_create(band)) return rc;
  phone_data->band_select_status = status_byte;
  return pcic_default_values_set();
}
