// What the KP270 dialogs show and choose, made apart from the dialogs so
// each rule can be checked on its own: the class set per command, the texts
// of the phone's values, the level lists and the stored defaults.
//
// A KP270 phone differs from a KP381 phone of the same family in that its
// RF object has no base TX power level of its own (the base level is the
// test level) and no adjustable AFC in the RF tests; its RSSI calibration
// shows compensation terms and its AFC diagram only the three frequency
// errors.
#pragma once

#include <plat/types.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rp258en::kp270 {

// One command's KP270 dialog: its template and whether the window keeps it
// open (modeless) rather than running it.
struct Kp270Dialog {
  UINT command;
  UINT template_id;
  const char* dialog_class;
  bool modeless;
};

// Every command that takes a KP270 dialog when ISKP381 answers false. Menu
// command 32835 has two rows: the power-up and the MCU self tests.
std::span<const Kp270Dialog> dialogs();
// The rows of `command`, in table order (none for a command the KP270
// phones share unchanged).
std::vector<Kp270Dialog> dialogs_for(UINT command);

// ---- product profile ----

// The options a KP270 product profile shows: one flag per option, only the
// brand (option 4) set.
inline constexpr std::array<WORD, 7> kProfileVisibility = {0, 0, 0, 0, 1, 0, 0};
// The visible options in option order.
std::vector<WORD> visible_options(std::span<const WORD> visibility);
// The option the n-th line of the option list stands for; the first visible
// option when no line is selected (`line` < 0) or the line is past the end.
WORD option_of_line(std::span<const WORD> visibility, int line);

// ---- identity and A/D readings ----

// The ten identity texts in the order the window shows them.
inline constexpr std::size_t kIdentityLines = 10;
std::string identity_text(const std::array<std::string, kIdentityLines>& values);

// The six readings of a successful read, or "No measuring results".
inline constexpr std::size_t kAdcValues = 6;
std::string adc_text(const std::optional<std::array<int, kAdcValues>>& values);

// ---- TX power levels ----

// A level of the Quick Testing list: "TEST" for the test level, else "%2d".
std::string level_text(WORD level, WORD test_level);
// The TX power tuning line of `level`: the level, a TAB, its coefficient;
// the test level reads "TEST" only when it is adjustable.
std::string tx_power_line(WORD level, float coefficient, bool adjustable, WORD test_level);


// ---- RF generator prompts ----

// The level the RF generator is set to (dBm) when VARDO.INI names none,
// by the band.
enum class Generator { kRssi, kAfc };
double default_generator_level(Generator use, bool gsm);
// The generator frequency (MHz) for a channel with receive frequency `rx`:
// just off the channel's centre, where the phone measures.
double generator_frequency(double rx);

// ---- RSSI calibration and AFC diagram ----

std::string rssi_offset_text(float offset_db);
// The compensation list: the NIF gain line, then the terms of 3 to 45 dB.
inline constexpr std::size_t kRssiTerms = 15;
std::vector<std::string> rssi_compensation_lines(float nif_db, std::span<const float, kRssiTerms> terms_db);
// The diagram: the three frequency errors (Hz) at low, middle and high AFC,
// or the failure lines when there are no results.
std::string afc_diagram_text(const std::optional<std::array<float, 3>>& errors_hz);

}  // namespace rp258en::kp270
