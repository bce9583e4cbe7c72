// Identity, information, values, settings, presets, warranty data, user
// memories and SIM data of the phone, by PCI identifier.
#pragma once

#include "proc/phone_data.h"

// The library's version text, five lines.
extern const char PCI_VER[];

WORD pci_serial_number_read(char* buffer, WORD length);
WORD pci_product_profile_read(BYTE* buffer, WORD length);
// The product profile is four bytes.
WORD pci_product_profile_write(const BYTE* profile);
WORD pci_info_read(WORD id, char* buffer, WORD length);
WORD pci_info_write(WORD id);
WORD pci_value_read(WORD id, DWORD* value);
WORD pci_value_write(WORD id, DWORD value);
WORD pci_settings_read(WORD id, char* buffer, WORD length);
WORD pci_settings_write(WORD id, const char* text);
WORD pci_preset(WORD id);
WORD pci_warr_info_read(WORD id, char* buffer, WORD length);
WORD pci_warr_info_write(WORD id, const char* text);
WORD pci_user_memory_read(WORD id, BYTE index, BYTE* r2, BYTE* r3, char* text1, WORD size1,
                          char* text2, WORD size2);
WORD pci_user_memory_write(WORD id, BYTE index, const char* text1, const char* text2);
WORD pci_sim_read(WORD id, char* buffer, WORD length);
WORD pci_sim_imsi_read(char* buffer, WORD length);
WORD pci_sim_lock_get(WORD type, BYTE* flags5, char* buffer, WORD length, WORD* w1, WORD* w2,
                      BYTE* last, WORD* counter_sum, BYTE* locked);
WORD pci_ui_settings_read(WORD id, BYTE a, BYTE b, BYTE* o1, BYTE* o2, BYTE* o3, BYTE* o4);
WORD pci_ui_settings_write(WORD id, BYTE a, BYTE b, BYTE value);
WORD pci_auto_tune(WORD id, double* value);
