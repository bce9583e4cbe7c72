// Self tests by test index: bit i of byte i / 8 of a bitmap stands for
// test index i.
#include "proc/pci_self_test.h"

#include "proc/pci_status.h"

#include <cstring>

using namespace kp31x;

// The position is the test index used by the bitmaps and the results, so rows must not be moved or
// removed; the rows with id 0 keep the later tests in place. IMEI, for example, has to stay at
// index 27.
const PCI_SELF_TEST_ENTRY pci_self_test_table[PCI_SELF_TEST_TABLE_SIZE] = {
    {0, "INVALID_SELF_TEST"},
    {0xF052, "MCU_ROM_CHKSUM"},
    {0xF034, "MCU_RAM_INTERFACE"},
    {0xF035, "MCU_RAM_COMPONENT"},
    {0xF036, "MCU_EEPROM_INTERFACE"},
    {0xF037, "MCU_EEPROM_COMPONENT"},
    {0xF05A, "RTC_BATTERY"},
    {0xF05B, "PMUXA_INTERFACE"},
    {0xF05C, "AD_CONVERTER"},
    {0xF040, "SW_RESET"},
    {0xF042, "POWER_OFF"},
    {0xF05D, "SECURITY_DATA"},
    {0xF05E, "EEPROM_TUNE_CHKSUM"},
    {0xF063, "PPM_CHKSUM"},
    {0xF053, "MCU_DOWNLOAD_DSP"},
    {0xF059, "DSP_ALIVE"},
    {0xF061, "AUDCX_SERIAL"},
    {0xF062, "AUDCX_PARALLEL"},
    {0xF064, "EEPROM_SEC_CHKSUM"},
    {0xF065, "PPM_VALIDITY"},
    {0xF066, "WARRANTY_STATE"},
    {0, "NO_SELF_TEST_NAME"},
    {0, "NO_SELF_TEST_NAME"},
    {0, "NO_SELF_TEST_NAME"},
    {0, "NO_SELF_TEST_NAME"},
    {0, "NO_SELF_TEST_NAME"},
    {0, "NO_SELF_TEST_NAME"},
    {0xF05F, "IMEI"},
    {0xF060, "SIM_LOCK_CHKSUM"},
};

BYTE pci_self_test_results[PCI_SELF_TEST_SLOTS];

namespace {

// Rounds up to whole bytes: 29 test indexes need 36 / 8 = 4 bytes and the maximum of 40 needs 5,
// the size of the record's bitmaps.
std::size_t bitmap_bytes() { return (pci_self_test_bytemap_size + 7u) / 8u; }

// The test index of an id, or -1.
int test_index(WORD id) {
  // The range follows the current test count, so a smaller count makes later ids unknown. The
  // first match wins, which for id 0 is index 0.
  for (int i = 0; i < pci_self_test_bytemap_size && i < PCI_SELF_TEST_SLOTS; ++i)
    if (phone_data->self_test_ids[i] == id) return i;
  return -1;
}

// Index 20, for example, is bit 4 of byte 2.
bool bit(const BYTE* bitmap, int i) { return (bitmap[i / 8] >> (i % 8)) & 1; }

// Any value other than PCI_SELF_TEST_SELECTION means the start-up selection.
BYTE* selection_of(WORD selection) {
  return selection == PCI_SELF_TEST_SELECTION ? phone_data->self_test_selection
                                              : phone_data->startup_self_test_selection;
}

bool is_group(WORD id) { return id >= PCI_SELF_TEST_GROUP_1 && id <= PCI_SELF_TEST_GROUP_4; }
// Call this only after is_group has accepted the id, since the difference is used as an index
// without a check. Both rely on the four group ids being consecutive.
BYTE* group_of(WORD id) { return phone_data->self_test_groups[id - PCI_SELF_TEST_GROUP_1]; }

}  // namespace

// Changes only the record; a start-up selection reaches the phone through
// pci_startup_self_test_set. Any mode other than 1 switches off.
WORD pci_self_test_set(WORD selection, WORD id, WORD mode) {
  pci_clear();
  const bool on = mode == 1;
  // A cursor of 0 makes the next pci_self_test_result_get fetch the results anew.
  phone_data->self_test_cursor = 0;
  BYTE* sel = selection_of(selection);
  if (id == PCI_SELF_TEST_ALL) {
    std::memset(sel, on ? 0xFF : 0, bitmap_bytes());
  } else if (is_group(id)) {
    // A group replaces the selection instead of being added to it: tests chosen earlier are lost
    // unless the group holds them too.
    if (on)
      std::memcpy(sel, group_of(id), bitmap_bytes());
    else
      std::memset(sel, 0, bitmap_bytes());
  } else {
    const int i = test_index(id);
    if (i < 0) return pci_fail(PCI_INVALID_PARAMETER,
                               "pci_self_test_set: 'mcu_test > pci_self_test_bytemap_size'");
    if (on)
      sel[i / 8] |= BYTE(1u << (i % 8));
    else
      sel[i / 8] &= BYTE(~(1u << (i % 8)));
  }
  return PCI_OK;
}

WORD pci_self_test_group_set(WORD group, const BYTE* bitmap, WORD count) {
  pci_clear();
  // Bit 0 is test index 0, the table's invalid test, so a bitmap containing it is refused before
  // anything is changed.
  if (bitmap[0] & 1) return pci_fail(PCI_INVALID_PARAMETER,
                                     "pci_self_test_group_set: 'INVALID SELF-TEST!'");
  // The bitmaps and the results hold at most this many test indexes.
  if (count > PCI_SELF_TEST_MAX_COUNT)
    return pci_fail(PCI_INVALID_PARAMETER,
                    "pci_self_test_group_set: 'count > PCI_SELF_TEST_MAX_COUNT'");
  // This count is library-wide: it sets the range of test_index, the bytes used in every bitmap
  // and the end of the result walk, not just the size of this group.
  pci_self_test_bytemap_size = count;
  phone_data->self_test_cursor = 0;
  if (!is_group(group)) return pci_fail(PCI_INVALID_PARAMETER,
                                        "pci_self_test_group_set: 'default:'");
  std::memcpy(group_of(group), bitmap, (count + 7u) / 8u);
  return PCI_OK;
}

WORD pci_self_test_activation_get(WORD selection, WORD id, WORD* active) {
  pci_clear();
  const int i = test_index(id);
  if (i < 0) {
    *active = 0;
    return pci_fail(PCI_INVALID_PARAMETER, "pci_self_test_activation_get: 'invalid test'");
  }
  *active = bit(selection_of(selection), i) ? 1 : 0;
  return PCI_OK;
}

WORD pci_self_test_run(WORD* first_failed) {
  pci_clear();
  const BYTE* sel = phone_data->self_test_selection;
  bool any = false;
  // Looks at whole bytes, so one set bit anywhere in the bytes in use is enough to go on.
  for (std::size_t i = 0; i < bitmap_bytes(); ++i) any = any || sel[i];
  if (!any) return pci_fail(PCI_INVALID_USE, "pci_self_test_run: 'no tests defined!'");
  BYTE c = 0;
  const WORD rc = msg_loc_self_test_run(sel, &c);
  // Reset even when the exchange failed, so that results fetched before this run are not walked
  // any further.
  phone_data->self_test_cursor = 0;
  if (rc) return pci_mapped(rc);
  *first_failed = c == 0 ? 0 : c < PCI_SELF_TEST_SLOTS ? phone_data->self_test_ids[c] : c;
  return PCI_OK;
}

// A walk over several calls, with the place kept in self_test_cursor. If only results 4 and 12
// show failures, the first call for all tests gives 0xF036 and leaves the cursor at 5, the second
// gives 0xF05E and leaves it at 13, and the third gives 0, the end. Walks for all tests and for a
// group share this cursor.
WORD pci_self_test_result_get(WORD id, WORD* failed_id) {
  pci_clear();
  const bool all = id == PCI_SELF_TEST_ALL, group = is_group(id);
  // Refuses index 0 along with unknown ids, for which test_index gives -1.
  if (!all && !group && test_index(id) <= 0)
    return pci_fail(PCI_INVALID_PARAMETER, "pci_self_test_result_get: 'mcu_test == 0'");
  PHONE_DATA_STR& d = *phone_data;
  // Fetches once per walk. The cursor moves to 1 only after a good fetch, so a failed one is tried
  // again on the next call, and index 0 is left out.
  if (d.self_test_cursor == 0) {
    if (WORD rc = msg_loc_self_test_result_get(pci_self_test_results)) return pci_mapped(rc);
    d.self_test_cursor = 1;
  }
  *failed_id = 0;
  // A finished walk stays finished and keeps answering 0 until a run or a change of selection or
  // group resets the cursor.
  if (d.self_test_cursor >= pci_self_test_bytemap_size) return PCI_OK;
  if (!all && !group) {
    *failed_id = id;
    return PCI_OK;
  }
  while (d.self_test_cursor < pci_self_test_bytemap_size) {
    // Moves on before the result is judged, so the next call starts behind the failure reported
    // now.
    const int i = d.self_test_cursor++;
    if (group && !bit(group_of(id), i)) continue;
    const BYTE result = pci_self_test_results[i];
    // Both 0 and 0xFF are passed over; any other value counts as a failure.
    if (result != 0 && result != 0xFF) {
      *failed_id = d.self_test_ids[i];
      break;
    }
  }
  return PCI_OK;
}

WORD pci_self_test_name_get(WORD id, char* buffer, WORD length) {
  pci_clear();
  if (length == 0) return pci_fail(PCI_BUFFER_TOO_SMALL,
                                   "pci_self_test_name_get: 'strlen(test_name) >= max_length - 1'");
  // An id without a name leaves no old text behind.
  buffer[0] = 0;
  for (const PCI_SELF_TEST_ENTRY& e : pci_self_test_table) {
    if (e.id != id) continue;
    const std::size_t n = std::strlen(e.name), room = length - 1u;
    // The buffer needs one byte more than the name and its terminator: "IMEI" has 4 characters, so
    // a length of 5 gives room 4 and is reported as too small, while 6 succeeds. The text that
    // fits is copied in either case.
    if (n >= room) {
      std::memcpy(buffer, e.name, room);
      buffer[room] = 0;
      if (room) return pci_fail(PCI_BUFFER_TOO_SMALL,
                                "pci_self_test_name_get: 'strlen(test_name) >= max_length - 1'");
    } else {
      std::memcpy(buffer, e.name, n + 1);
    }
    break;
  }
  // Still empty means that no row had this id.
  if (buffer[0] == 0) return pci_fail(PCI_UNKNOWN_ID,
                                      "pci_self_test_name_get: 'strlen(test_name)==0'");
  return PCI_OK;
}

namespace {
// The start-up selection read or written: the exchange, then the phone's
// status byte.
WORD startup_exchange(WORD (*request)(BYTE*, BYTE*), const char* text) {
  pci_clear();
  BYTE status = 0;
  // The record's own bitmap is the buffer in both directions: a read overwrites it, a write sends
  // it.
  if (WORD rc = request(phone_data->startup_self_test_selection, &status)) return pci_mapped(rc);
  if (WORD code = loc_status_to_pci(status)) return pci_fail(code, text);
  return PCI_OK;
}
// Brings the write request into the form that startup_exchange takes as its function pointer.
WORD startup_write(BYTE* bitmap, BYTE* status) { return msg_loc_startup_self_test_write(bitmap, status); }
}  // namespace

// Call this before pci_self_test_activation_get when the phone's start-up selection is wanted, as
// that function looks only at the record.
WORD pci_startup_self_test_get() {
  return startup_exchange(msg_loc_startup_self_test_read, "pci_startup_self_test_get: 'status_field != OK'");
}

WORD pci_startup_self_test_set() {
  return startup_exchange(startup_write, "pci_startup_self_test_set: 'status_field != OK'");
}
