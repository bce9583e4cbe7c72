// The texts of the self-test and audio test dialogs, made apart from the
// dialogs so that their tables need no window.
#pragma once

#include <plat/types.h>

#include <string>
#include <vector>

namespace rp258en {

// The labels of the power-up results (0 to 11 the controller's tests, 12
// the signal processor's line) and of the MCU self tests (0 to 15, the last
// the power-off test); any other index has an empty label.
std::string power_up_label(int index);
std::string mcu_test_label(int index);

// The two kinds of self test the technician chooses between.
inline constexpr const char* kPowerUpResults = "Power up self-test results";
inline constexpr const char* kMinimumModeTests = "Run Self-test in minimum mode";

// The selected tests one Run runs, in order, up to the first one that may
// not run alone (bit 1 of its flag byte clear): that one stops the run.
struct RunPlan {
  std::vector<WORD> tests;
  bool refused = false;  // a selected test may not run alone
};
inline constexpr unsigned char kMayRunAlone = 2;
RunPlan run_plan(const std::vector<WORD>& selected, const unsigned char* flags, WORD count);

// The BUS window: the failed bus test's title line and the table of the
// bus errors the phone reported (each word also bit by bit, low byte first).
struct BusError {
  WORD address, written, read;
};
std::string bus_test_title(WORD test);
std::string bus_error_table(const std::vector<BusError>& errors);

// The audio measurement table: the frequencies, and the levels received at
// them when a measurement is there.
std::string audio_measurement_text(const WORD* levels);

}  // namespace rp258en
