// The bus-box driver's entry points (exported by TV_MMT.so through its
// module table) and what its tests look at.
#pragma once

#include <travix/tv_mmt.h>

namespace travix {

WORD tv_wep(WORD exit_code);
WORD tv_exit(WORD keep_dtr);
WORD tv_init(tv_init_structure* init);
WORD tv_registration();
WORD tv_msg_send(const BYTE* frame, WORD ack);
WORD tv_return_version_id();
WORD tv_uart_16550a_in_use_check();
WORD tv_msg_receive(BYTE* buffer);

// The clean-up run at program end or unload when the driver is still initialised.
void tv_exit_cleanup();

// For the tests: the protocol state, queued slots and the notification counter.
struct TvProbe {
  int state;
  int queued;         // slots not free
  int in_transit;     // slot number, 0: none
  int resends_left;   // of the frame in transit
  int stored;         // frames stored and not yet read
  WORD notify_count;
  bool initialised;
};
TvProbe tv_probe();
// Forgets everything, as a fresh load of the library would (tests only).
void tv_forget_for_tests();

}  // namespace travix
