// The tuning dispatchers: start and end a tuning item, read or set a value
// by parameter number, and change the active item's value by steps. Each
// returns a PCI status and stores it in the phone data block.
#pragma once

#include <plat/types.h>

// Start modes: 2 the values in the phone data, 3 read from bank 1, 11 from bank 3.
inline constexpr WORD RQ_START_DATA = 2, RQ_START_BANK1 = 3, RQ_START_BANK3 = 11;
// End operations.
inline constexpr WORD RQ_END_COMPUTE = 4, RQ_END_WRITE = 5, RQ_END_COMPUTE_WRITE = 6, RQ_END_CANCEL = 7;

WORD rq_pci_tune_on(WORD item, WORD start_mode);
WORD rq_pci_tune_off(WORD item, WORD operation);
// A measurement or value by parameter number (RSSI steps 354 and 355, noise
// 375 and 376, A/D points 453, 454 and 458, LCD contrast 457, and the
// tuning values of the TX power, AFC, RSSI and I/Q items).
WORD rq_pci_tuning_value_get(WORD parameter, float* value);
// The value operation: a value set by parameter number, sent where the
// item sends it.
WORD rq_pci_tuning_value_set(WORD parameter, float value);
// The active item's value changed by steps (items 514, 515, 546 and 547).
WORD rq_pci_tuning_change(WORD parameter, int steps);
