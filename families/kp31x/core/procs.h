// The procedures of the phone's identity, information, mode and band that
// the control classes call.
#pragma once

#include <plat/types.h>

WORD pci_info_read(WORD id, char* buffer, WORD length);
WORD pci_serial_number_read(char* buffer, WORD length);
WORD pci_warr_info_read(WORD id, char* buffer, WORD length);
WORD pci_warr_info_write(WORD id, const char* text);
// flags5, text, value1, value2 and last may be null.
WORD pci_sim_lock_get(WORD type, BYTE* flags5, char* text, WORD length, WORD* value1,
                      WORD* value2, BYTE* last, WORD* counter_sum, WORD* locked);
WORD pci_ms_mode_set(DWORD flags);
WORD pci_mode_band_select(WORD band);
