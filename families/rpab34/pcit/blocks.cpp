// The combined tuning block read at the start of normal mode.
#include "pcit/tuning.h"

#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"

#include <fncore/core.h>

using namespace fncore::pci;

namespace {
// Unpacks the 93-byte block, read from bank 1 in one piece, into the phone data block: big-endian
// words for TX power and AFC, then the RSSI readings and a last byte.
WORD be16(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }
}  // namespace

void rq_pcit_parameter_block_from(RQ_PHONE_DATA& d, const BYTE* block) {
  // Words 0..20 are laid out as the TX power block.
  rq_pcit_tx_power_from_block(d, block);
  d.afc_slope = float(be16(block + 42)) / 8192.0f;
  d.low_frequency_error = float(short(be16(block + 44))) / 2048.0f;
  d.centre_frequency_error = float(short(be16(block + 46))) / 2048.0f;
  d.high_frequency_error = float(short(be16(block + 48))) / 2048.0f;
  d.afc_value = be16(block + 50);
  // An RSSI part of zeros throughout leaves the present readings alone; one nonzero word makes all
  // twenty be taken, zeros included.
  bool any = false;
  for (int i = 0; i < 20; ++i) any = any || be16(block + 52 + 2 * i) != 0;
  if (any)
    for (int i = 0; i < 20; ++i) d.rssi[i] = be16(block + 52 + 2 * i);
  d.parameter_block_last = block[92];
}

WORD rq_pcit_parameter_block_read() {
  if (!rq_phone_data) return kGeneral;
  BYTE block[93];
  // Nothing is unpacked unless the read succeeds.
  const WORD r = rq_msg_loc_memory_read(1, 3, 0, sizeof block, block, nullptr);
  if (r) return _KTX_ERROR_TO_PCI(r);
  rq_pcit_parameter_block_from(*rq_phone_data, block);
  return kOk;
}
