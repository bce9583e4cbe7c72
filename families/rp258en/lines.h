// The texts RP258EN's dialogs show, made apart from the dialogs so that
// their tables need no window.
#pragma once

#include <plat/types.h>

#include <string>

namespace rp258en {

// One line of the TX power list: "BASE", "TEST" or the level ("%2d"), a
// TAB, then the coefficient (one column in a list with TAB stops).
std::string tx_power_line(WORD level, WORD base, WORD test, float coefficient);

// The AFC result: the three measured points (working value w, frequency
// error e in Hz), the AFC value found and the temperature; after a failed
// or missing measurement the failure lines.
struct AfcResult {
  bool ok;
  float working[3];
  float error[3];
  short afc;
  int temperature;
};
std::string afc_text(const AfcResult& r);

// An A/D calibration's value, or the failure text.
std::string ad_text(bool ok, WORD value);

// The seven ADC readings (battery voltage, charge voltage, battery and
// board temperature, junction box, battery size, hook), or the note that
// there are none.
std::string adc_readings_text(bool ok, const short values[7]);

// The noise sensitivity texts: the measured values judged against their
// limits (each shown only once its measurements are valid), and the limits.
struct NoiseResult {
  bool signal_valid, noise_valid;
  float clipping, snr, sensitivity, si_sq;
};
std::string noise_text(const NoiseResult& r);
std::string noise_ranges_text();

// The start-up self tests as the list shows them: index 0 to 3 (timer and
// IRQX, timer and NMI, audio codec, ASIC bus) with "On" or "Off"; the
// phone's flags come as ASIC bus, timer and IRQX, timer and NMI, audio
// codec. Outside 0 to 3: -1 and an empty line.
int startup_flag_of_line(int line);
std::string startup_line(int line, const WORD flags[4]);

}  // namespace rp258en
