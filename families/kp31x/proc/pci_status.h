// How the procedures report: a status with its text in the last-error store.
#pragma once

#include "msg/msg.h"

namespace kp31x {

inline void pci_clear() { pci_last_error_set(0, ""); }

// A status with a fixed text.
inline WORD pci_fail(WORD code, const char* text) {
  pci_last_error_set(code, text);
  return code;
}

// A builder's failed exchange as a PCI status, the builder's text kept.
inline WORD pci_mapped(WORD ktx_status) {
  const WORD code = ktx_status_to_pci(ktx_status);
  pci_last_error_set(code, pci_last_error_text_get());
  return code;
}

// The builder's result as a PCI status: 0, or its mapped failure.
inline WORD pci_io(WORD ktx_status) { return ktx_status ? pci_mapped(ktx_status) : 0; }

}  // namespace kp31x
