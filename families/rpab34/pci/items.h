// The item procedures of the RF, audio, test and settings classes: each
// acts on a numbered item, returns a PCI status and stores it in the phone
// data block (52 for an item it does not know).
#pragma once

#include <plat/types.h>

WORD rq_pci_tx_set(WORD item);  // 256 on, 257 off
WORD rq_pci_continuous_mode_set(WORD channel, WORD monitoring, WORD mode);
WORD rq_pci_audio_loop(WORD item);  // 256..260
WORD rq_pci_audio_switch(WORD item, WORD value);  // 259
WORD rq_pci_audio_setting(WORD item, WORD value);  // 280, 301, 317, 318
// 258 the AGC value, 261 and 262 the receiver gain flag 0 or 1; only while
// neither transmitting nor in continuous mode.
WORD rq_pci_receiver_control(WORD item, short value);
WORD rq_pci_antenna_path(WORD item);  // 0, 256, 257
// A number read by item (A/D values, radio state, phone state, RSSI).
WORD rq_pci_item_read(WORD item, DWORD* value);

// User-interface data (256, 258, 259), product profile, memory items
// (257 to 264, 267, 268), graphics and the wake-up graphic.
WORD rq_pci_ui_data_read(WORD item, LPSTR buffer, WORD size);
WORD rq_pci_ui_data_write(WORD item, LPCSTR text);
WORD rq_pci_profile_read(BYTE* buffer, WORD size);
WORD rq_pci_profile_write(BYTE b1, BYTE b2);
WORD rq_pci_memory_item_read(WORD item, BYTE type, LPSTR text, WORD text_max, LPSTR second, WORD second_max);
WORD rq_pci_memory_item_write(WORD item, BYTE type, LPCSTR text, LPCSTR second);
// Graphics (257) and notes (any other item): sub-commands 133 and 132.
WORD rq_pci_graphics_read(WORD item, BYTE* buffer, BYTE max, BYTE* count);
WORD rq_pci_graphics_write(WORD item, const BYTE* data, BYTE length);
WORD rq_pci_wakeup_read(BYTE* buffer, WORD size);  // five bands of 83 bytes
WORD rq_pci_wakeup_write(const BYTE* bands);
// The operator's country and network codes packed as BCD digits.
WORD rq_pci_operator_name_write(WORD country, WORD network, LPCSTR name);
WORD rq_pci_operator_read(BYTE which, WORD* country, WORD* network, LPSTR name, WORD size);

// Self-test selections: a stored set (259 to 262) into the run map, one
// test's bit set or cleared (52 for an id not in the list), a bit read.
WORD rq_pci_self_test_use_set(WORD set);
WORD rq_pci_self_test_mark(WORD id, bool on);
WORD rq_pci_self_test_marked(WORD id, bool* on);
// The start-up self-test selection (item 476's map) read from the phone
// (sub-command 209) and written to it (210).
WORD rq_pci_startup_tests_read();
WORD rq_pci_startup_tests_write();
// The display test: 256 start or end, 261 and 262 the two patterns.
WORD rq_pci_display_test(WORD item);
