// The KP270 dialogs' texts and choices.
#include "kp270_texts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace rp258en::kp270 {
namespace {

// Row order matters: dialogs_for keeps it, so 32835 yields template 305 before 302. Neither the
// command nor the template identifies a row, since 122 serves both 32833 and 32834; the class name
// does.
constexpr Kp270Dialog kDialogs[] = {
    {32840, 300, "C_270UserSettingsDialog", false},
    {32844, 303, "C_270ProductProfileDialog", false},
    {32839, 109, "C_270StartUpSelfTestsDialog", false},
    {32799, 131, "C_270PhoneIdInfoDialog", true},
    {32837, 111, "C_270CallSimDialog", false},
    {32818, 301, "C_270AudioTestsDialog", false},
    {32817, 113, "C_270AdcReadingsDialog", false},
    {32838, 115, "C_270NoiseSensDialog", false},
    {32835, 305, "C_270PowerUpSelfTestsDialog", false},
    {32835, 302, "C_270McuSelfTestsDialog", false},
    {32819, 116, "C_270DisplayTestsDialog", false},
    {32845, 110, "C_270QuickTestingDialog", false},
    {32848, 132, "C_270QuickInfoDialog", true},
    {32830, 118, "C_270TxPowerTuningDialog", false},
    {32832, 119, "C_270TxIqTuningDialog", false},
    {32829, 401, "C_270RssiCalibrationDialog", false},
    {32828, 121, "C_270AfcDialog", false},
    {32833, 122, "C_270BatteryAdDialog", false},
    {32834, 122, "C_270ChargerAdDialog", false},
    {32821, 134, "C_270ScmDialog", false},
};

// Labels pair with the values by position, so both must change order together. Each is padded to
// 29 characters to line the values up. A missing label would still compile but leave a null
// pointer for identity_text to append.
constexpr const char* kIdentityLabels[kIdentityLines] = {
    "MCU INT SW.................: ", "MCU EXT SW.................: ", "DSP Internal SW............: ",
    "DSP External SW............: ", "ASIC.......................: ", "HW.........................: ",
    "IMEI.......................: ", "Order Number...............: ", "Product Code...............: ",
    "Production Serial Number...: ",
};

// Same pairing by position, here padded to 26 characters.
constexpr const char* kAdcLabels[kAdcValues] = {
    "Battery Voltage.........: ", "Charge Voltage..........: ", "Battery Temperature.....: ",
    "Junction Box Connected..: ", "Battery Size............: ", "HOOK Information........: ",
};

// The default generator levels (dBm), GSM first: the RSSI reference sits
// two dB above the AFC one.
constexpr double kRssiLevel[2] = {-55.0, -45.0};
constexpr double kAfcLevel[2] = {-57.0, -47.0};
// The phone measures a little above the channel's centre frequency (MHz).
constexpr double kGeneratorOffset = 0.06771;

constexpr int kNifLevel = 12;  // dB, the NIF line of the compensation list

// Text beyond 127 characters is cut off. The pattern is a run-time argument, so each caller must
// match its values to it: a WORD arrives as int for %d, and a float as double for %f.
std::string format(const char* pattern, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run.
std::span<const Kp270Dialog> dialogs() { return kDialogs; }

std::vector<Kp270Dialog> dialogs_for(UINT command) {
  std::vector<Kp270Dialog> rows;
  std::copy_if(std::begin(kDialogs), std::end(kDialogs), std::back_inserter(rows),
               [command](const Kp270Dialog& d) { return d.command == command; });
  return rows;
}

// An option is its flag's position, and any nonzero flag shows it: {0, 1, 0, 1, 0, 0, 0} gives
// options 1 and 3.
std::vector<WORD> visible_options(std::span<const WORD> visibility) {
  std::vector<WORD> options;
  for (WORD i = 0; i < visibility.size(); ++i) {
    if (visibility[i]) options.push_back(i);
  }
  return options;
}

WORD option_of_line(std::span<const WORD> visibility, int line) {
  const std::vector<WORD> options = visible_options(visibility);
  // Without a visible option there is no front() to fall back on. The 0 returned here looks the
  // same as option 0 being chosen, so a caller that must tell them apart has to check the flags.
  if (options.empty()) return 0;
  if (line < 0 || static_cast<std::size_t>(line) >= options.size()) return options.front();
  return options[static_cast<std::size_t>(line)];
}

// The last line ends in CR LF too, so text appended by a caller starts on a new line.
std::string identity_text(const std::array<std::string, kIdentityLines>& values) {
  std::string text;
  for (std::size_t i = 0; i < kIdentityLines; ++i) text += kIdentityLabels[i] + values[i] + "\r\n";
  return text;
}

std::string adc_text(const std::optional<std::array<int, kAdcValues>>& values) {
  // An empty optional means a failed read; six zeros are still results and are listed. This text
  // carries no line end.
  if (!values) return "No measuring results";
  std::string text;
  for (std::size_t i = 0; i < kAdcValues; ++i) text += kAdcLabels[i] + format("%d\r\n", (*values)[i]);
  return text;
}

std::string level_text(WORD level, WORD test_level) {
  // The width of 2 puts a space before one-digit levels, so " 5" lines up with "15".
  return level == test_level ? "TEST" : format("%2d", level);
}

std::string tx_power_line(WORD level, float coefficient, bool adjustable, WORD test_level) {
  const double c = coefficient;
  // One column of coefficients at the list's TAB stop, whatever the level;
  // a test level the tuning cannot adjust reads by its number.
  if (adjustable && level == test_level) return format("TEST\t%.3f", c);
  return format("%2d\t%.3f", level, c);
}

double default_generator_level(Generator use, bool gsm) {
  // Any use other than kRssi takes the AFC levels, so a new Generator value needs its own branch
  // here.
  const double* defaults = use == Generator::kRssi ? kRssiLevel : kAfcLevel;
  return defaults[gsm ? 0 : 1];
}

// Both terms are in MHz: channel frequency 947.4 gives 947.46771.
double generator_frequency(double rx) { return rx + kGeneratorOffset; }

std::string rssi_offset_text(float offset_db) { return format("RSSI Offset Value = %2.1f dB", double{offset_db}); }

std::vector<std::string> rssi_compensation_lines(float nif_db, std::span<const float, kRssiTerms> terms_db) {
  std::vector<std::string> lines{format("    %3i dB/NIF   %2.1f dB", kNifLevel, double{nif_db})};
  // Counting from 1 makes the label three times n: term 0 is the 3 dB line and term 14 the 45 dB
  // line. With the NIF line in front, the list has sixteen lines.
  for (unsigned n = 1; n <= kRssiTerms; ++n) {
    lines.push_back(format("    %3u dB       %2.1f dB", n * 3, double{terms_db[n - 1]}));
  }
  return lines;
}

std::string afc_diagram_text(const std::optional<std::array<float, 3>>& errors_hz) {
  std::string text = "Voltage  Frequency Error\n";
  // The failure text keeps the heading and three rows, so the diagram has the same number of lines
  // either way.
  if (!errors_hz) return text + "Low    \nMiddle Measurement failed!\nHigh   \n";
  const auto& e = *errors_hz;
  // The factor turns Hz into kHz, and the plus flag prints a sign on positive errors as well:
  // -12340 Hz reads -12.3 kHz and 55 Hz reads +0.1 kHz.
  text += format("Low      %+1.1f kHz\n", e[0] * 0.001);
  text += format("Middle   %+1.1f kHz\n", e[1] * 0.001);
  text += format("High     %+1.1f kHz\n", e[2] * 0.001);
  return text;
}

}  // namespace rp258en::kp270
