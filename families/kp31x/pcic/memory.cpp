// Memory, signal-processor memory and SIM queries that check the phone's
// reply.
#include "pcic/pcic.h"

#include "proc/pci_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace kp31x;

// Wraps phone memory, signal-processor memory and SIM requests, turning a failed exchange into a
// PCI status. Both memory calls and the signal-processor read also compare the mode and address
// echoed in the reply with those sent, so a reply to some other request is rejected. They reject a
// zero count too, unless zero bytes were asked for. The SIM queries open access with selector 1,
// read, and close with selector 2; once access is open, later failures leave through the shared
// close helper.
WORD pcic_mem_read(BYTE mode, DWORD address, BYTE length, BYTE* buffer) {
  BYTE mode_echo = 0, returned = 0;
  DWORD address_echo = 0;
  if (WORD rc = msg_loc_memory_read(mode, address, length, &mode_echo, &address_echo, &returned,
                                    buffer))
    return pci_mapped(rc);
  if (mode_echo != mode || address_echo != address)
    return pci_fail(PCI_INVALID_PARAMETER, "pcic_mem_read: 'Error in phone!'");
  if (length > 0 && returned == 0) return pci_fail(PCI_INVALID_PARAMETER,
                                                   "pcic_mem_read: 'len > 0 && len_res == 0'");
  return PCI_OK;
}

WORD pcic_mem_write(BYTE mode, DWORD address, BYTE length, const BYTE* data) {
  BYTE mode_echo = 0, returned = 0;
  DWORD address_echo = 0;
  if (WORD rc = msg_loc_memory_write(mode, address, length, data, &mode_echo, &address_echo,
                                     &returned))
    return pci_mapped(rc);
  if (mode_echo != mode || address_echo != address)
    return pci_fail(198, "pcic_mem_write: 'Error in phone!'");
  if (length > 0 && returned == 0) return pci_fail(198, "pcic_mem_write: 'data_length_res == 0'");
  return PCI_OK;
}

WORD pcic_dsp_read(BYTE mode, WORD address, BYTE byte_count, BYTE control, BYTE* buffer) {
  BYTE first = 0, fifth = 0;
  WORD address_echo = 0, returned = 0;
  if (WORD rc = msg_loc_dsp_mem_read(mode, address, byte_count, control, &first, &address_echo,
                                     &returned, &fifth, buffer))
    return pci_mapped(rc);
  if (fifth != control || address_echo != address || first != mode)
    return pci_fail(PCI_INVALID_PARAMETER, "pcic_dsp_read: 'Error in phone!'");
  if (byte_count > 0 && returned == 0)
    return pci_fail(PCI_INVALID_PARAMETER, "pcic_dsp_read: 'len > 0 && len_res == 0'");
  return PCI_OK;
}

WORD pcic_dsp_write(BYTE mode, WORD address, BYTE byte_count, const BYTE* data) {
  // Only the exchange status decides the result here; no echo or count is compared.
  return pci_io(msg_loc_dsp_mem_write(mode, address, byte_count, data));
}

namespace {

const char* const kCardTypes[8] = {"/UNKNOWN", "/NORMAL", "/phase1", "/phase2/type approval",
                                   "/test",    "/RENTAL", "/PREPAID", "/HML"};

// Appends at most what is left of the area, keeping room for the NUL.
void append(char* area, WORD length, const char* text) {
  // The scan stops at the area's size, so a length of 0 gives used = 0 and returns below without
  // touching the area. Text that does not fit is cut: with length 8 and "NORMAL" stored, one
  // character of room is left and "/phase1" adds just "/".
  const std::size_t used = strnlen(area, length);
  if (used + 1 >= length) return;
  const std::size_t n = std::min(std::strlen(text), length - 1 - used);
  std::memcpy(area + used, text, n);
  area[used + n] = 0;
}

// An index above the caller's bound falls back to entry 0: index 5 with bound 3 gives "/UNKNOWN".
const char* card_type_text(BYTE index, BYTE bound) { return kCardTypes[index > bound ? 0 : index]; }

}  // namespace

// With status 0 the result is that of the close itself. Otherwise the earlier failure wins: its
// text is copied before the close request, which could replace it, and then stored again with the
// status.
WORD pcic_sim_access_close(WORD status) {
  if (status == 0) return pci_io(msg_sim_access_set(2, nullptr));
  char kept[PCI_LAST_ERROR_TEXT_MAX + 1];
  std::snprintf(kept, sizeof kept, "%s", pci_last_error_text_get());
  msg_sim_access_set(2, nullptr);
  return pci_fail(status, kept);
}

WORD pcic_sim_card_type_read(char* area, WORD length, WORD* open_status) {
  pci_clear();
  BYTE access = 0;
  const WORD open = msg_sim_access_set(1, &access);
  const WORD mapped = open ? pci_mapped(open) : WORD(0);
  if (open_status) *open_status = mapped;
  if (open || access < 1)
    return pci_fail(PCI_GENERAL_ERROR,
                    "pcic_sim_card_type_read: '(status == PCI_OK) && (status_field >= 1)'");
  // The first append measures the text already in the area, so it must start as an empty string.
  if (length) area[0] = 0;
  BYTE status = 0, a = 0, b = 0, c = 0, d = 0;
  if (WORD rc = msg_sim_card_type_read(&status, &a, &b, &c, &d)) return pcic_sim_access_close(pci_mapped(rc));
  if (status == 0) {
    if (length) {
      std::memset(area, 0, length);
      // The zero fill supplies the NUL; a length of 4 gives "NO_".
      std::memcpy(area, "NO_SIM", std::min<std::size_t>(6, length - 1u));
    }
    return pcic_sim_access_close(PCI_OK);
  }
  if (length) {
    // Skipping one character drops the leading slash of the first part. For b=1, a=2, c=4, d=6 the
    // area reads "NORMAL/phase1/test/PREPAID".
    append(area, length, card_type_text(b, 5) + 1);
    append(area, length, card_type_text(a, 3));
    append(area, length, card_type_text(c, 7));
    append(area, length, card_type_text(d, 7));
  }
  return pci_io(msg_sim_access_set(2, nullptr));
}

WORD pcic_sim_id_read(char* area, WORD length) {
  pci_clear();
  // Twenty digits and their NUL must fit.
  if (length < 21) return PCI_INVALID_PARAMETER;
  if (WORD rc = msg_sim_access_set(1, nullptr)) return pci_mapped(rc);
  BYTE raw[20] = {};
  if (WORD rc = msg_sim_id_read(nullptr, nullptr, raw, sizeof raw)) return pcic_sim_access_close(pci_mapped(rc));
  for (int i = 0; i < 10; ++i) {
    // The low half of each byte comes first: 0x21 becomes "12".
    area[2 * i] = char(0x30 + (raw[i] & 0x0F));
    area[2 * i + 1] = char(0x30 + (raw[i] >> 4));
  }
  area[20] = 0;
  return pci_io(msg_sim_access_set(2, nullptr));
}
