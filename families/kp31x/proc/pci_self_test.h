// Self tests: selections, groups, the run, the walk over the results and
// the test names.
#pragma once

#include "proc/phone_data.h"

WORD pci_self_test_set(WORD selection, WORD id, WORD mode);
WORD pci_self_test_group_set(WORD group, const BYTE* bitmap, WORD count);
WORD pci_self_test_activation_get(WORD selection, WORD id, WORD* active);
WORD pci_self_test_run(WORD* first_failed);
WORD pci_self_test_result_get(WORD id, WORD* failed_id);
WORD pci_self_test_name_get(WORD id, char* buffer, WORD length);
WORD pci_startup_self_test_get();
WORD pci_startup_self_test_set();

// The library's table: id and name of each of the 29 test indexes.
struct PCI_SELF_TEST_ENTRY {
  WORD id;
  const char* name;
};
extern const PCI_SELF_TEST_ENTRY pci_self_test_table[PCI_SELF_TEST_TABLE_SIZE];
// The results of the last fetch, one byte per test index.
extern BYTE pci_self_test_results[PCI_SELF_TEST_SLOTS];
