// The values and lines of the TX I/Q tuning and the RSSI calibration, made
// apart from the dialogs so that their tables need no window.
#pragma once

#include <plat/types.h>

#include <string>

namespace rp258en {

// The I or Q DC offset the phone holds (-32 to 31) in percent of its side
// of the range: 31 is 100, -32 is -100, in integer steps toward zero.
short iq_offset_percent(signed char raw);
// The amplitude difference in dB and the phase difference in degrees the
// phone's raw gain and phase words stand for.
float iq_amplitude_db(signed char raw);
float iq_phase_degrees(signed char raw);

// One line of the RSSI table: AGC step `step` (3 dB each), the DAC value
// of the phone's table word and its voltage.
std::string rssi_line(int step, short word);
inline constexpr const char* kRssiHeader = "    AGC      DAC     Voltage";

// Where the RSSI generator levels stand in VARDO.INI, and what they are
// when a key is missing: the phone type's section for the old signal
// processor software, or the one for 5.55 and later (`new_dsp`).
struct RssiLevels {
  std::string section;
  float low, high;  // dBm
};
RssiLevels rssi_levels(const char* phone_type, WORD cellular_type, bool new_dsp);

// The generator prompt of the low or high reference: its text, which warns
// of the new levels for the new software, and its help, which is the same
// for both softwares.
struct RssiPrompt {
  UINT text_id, help_id;
};
RssiPrompt rssi_prompt(bool high, bool new_dsp);

}  // namespace rp258en
