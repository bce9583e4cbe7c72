// The RF generator the AFC and RSSI measurements need: the technician is
// asked to set it, and the phone is put on the channel it feeds.
#pragma once

#include "kp270_texts.h"

#include <uicore/dialog.h>

#include <rp258/rf.h>

namespace rp258en {

// Asks for the generator on the RF object's continuous-mode channel, at the
// level `key` of the phone type's "LEVELS" section in VARDO.INI (the band's
// default level of the measurement `use` when there is none), in a box of
// string `text_id` (a format of the frequency and the level) with OK and
// Cancel; true on OK. Both hardware projects measure the AFC at one level.
bool ask_generator(C_CoreDialog& dialog, C_WPCIRF& rf, UINT text_id, const char* key, kp270::Generator use);
// The box itself: string `text_id` formatted with the frequency (MHz) and
// the level (dBm), with help `help_id`; true on OK. The RSSI calibration
// asks for two levels.
bool show_generator_prompt(C_CoreDialog& dialog, UINT text_id, UINT help_id, double frequency, double level);

// The RF object's continuous-mode channel to the phone under its status
// text; a failure is shown with the RF object's status.
BOOL set_continuous_channel(C_CoreDialog& dialog, C_WPCIRF& rf);

}  // namespace rp258en
