// What the phone-bus driver's module table and tests need beyond its entry points.
#pragma once

#include <zbus/hlb_mmt.h>

namespace zbus {

// The clean-up run at program end or unload when the driver is still initialised.
void hb_exit_cleanup();

struct HbProbe {
  int state;
  int format;
  int own_unit;
  bool initialised;
  bool fifo;
  int queued;    // data entries due
  bool waiting;  // a sent data frame waits for its acknowledgement
  int stored;    // frames stored and not yet read
};
HbProbe hb_probe();
// Forgets everything, as a fresh load of the library would (tests only).
void hb_forget_for_tests();

}  // namespace zbus
