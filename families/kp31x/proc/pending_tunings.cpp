// What this layer calls of the tunings, for as long as they are not linked
// in: weak definitions that the tunings' own replace.
#include "pcic/pcic.h"

__attribute__((weak)) WORD pcic_tx_iq_values_read(BYTE memory_mode) {
  PHONE_DATA_STR& d = *phone_data;
  BYTE b[4] = {};
  if (WORD rc = pcic_mem_read(memory_mode, 272u + d.tuning_memory_offset, sizeof b, b)) return rc;
  auto sign6 = [](unsigned v) { return static_cast<signed char>(v & 0x20 ? v | 0xC0 : v); };
  d.tx_iq[0] = static_cast<signed char>(b[2]);
  d.tx_iq[1] = static_cast<signed char>(b[3]);
  d.tx_iq[2] = sign6(((b[0] * 4u) & 0x3C) | (b[1] >> 6));
  d.tx_iq[3] = sign6(b[1] & 0x3F);
  return 0;
}
