// The dialogs' line texts.
#include "lines.h"

#include <cstdio>
#include <string>

namespace {

// One entry of the target power table. The band flag and the level together are the key, and a
// level without an entry gets no target column.
struct Target {
  bool gsm;
  WORD level;
  const char* text;
};

constexpr Target kTargets[] = {
    {true, 5, "32.8 dBm"},  {true, 13, "17.5 dBm"}, {true, 15, "14.0 dBm"},  {true, 17, "10.5 dBm"},
    {true, 19, "7.8 dBm"},  {false, 0, "30.0 dBm"}, {false, 8, "14.0 dBm"},  {false, 10, "10.0 dBm"},
};

constexpr WORD kFlagShort = 1;  // the line shows "(p)"
constexpr const char* kNotExecutable = "Not executable";
// Test 3 never runs on these phones; tests 1 and 4 not on revision 1.
constexpr WORD kNeverExecutable = 3;

// Formats into a fixed buffer, so a result longer than 95 characters is cut rather than overrun.
// Text of unknown length, such as labels, the version or the serial number, is therefore joined
// with + by the callers and not passed through here.
std::string format(const char* pattern, auto... values) {
  char line[96];
  std::snprintf(line, sizeof line, pattern, values...);
  return line;
}

}  // namespace

namespace rpab34en {

std::string tx_power_line(const UiTraits& t, const TxLineContext& c, WORD level, float coefficient,
                          bool adjustable) {
  // The level (BASE, TEST), the coefficient and the target each start at one
  // of the list's TAB stops, so the columns line up whatever the level.
  const double value = coefficient;
  // The two special levels are tested before the table lookup, so they show their names instead of
  // numbers and never pick up a target from kTargets. If both had the same number, BASE would win.
  if (level == c.base_level) {
    if (!t.tx_power_targets) return format("BASE\t%.3f", value);
    // The base level's target depends on the hardware (and its supply).
    const char* target = c.project == t.no_agc_project ? "9.0 dBm" : c.revision == 1 ? "5.0 dBm" : "0.0 dBm";
    return format("BASE\t%.3f\t%s", value, target);
  }
  if (level == c.test_level) return format("TEST\t%.3f", value);
  std::string line = format("%d\t%.3f", level, value);
  if (!t.tx_power_targets || !adjustable) return line;
  // The loop's t is a table entry and hides the traits of the same name. With gsm set, level 13
  // and coefficient 0.5, the line becomes "13", "0.500" and "17.5 dBm" with TABs between.
  for (const Target& t : kTargets) {
    if (t.gsm == c.gsm && t.level == level) line += std::string("\t") + t.text;
  }
  return line;
}

const char* tx_power_header(const UiTraits& t) {
  return t.tx_power_targets ? "Level     Coefficient   Target" : nullptr;
}

std::string self_test_line(const UiTraits& t, const std::string& label, WORD flags, WORD index, WORD revision,
                           const std::string& result) {
  const bool not_executable = t.tests_not_executable && (index == kNeverExecutable ||
                                                         (revision == 1 && (index == 1 || index == 4)));
  // A test that cannot run drops the result passed in, whatever it holds.
  return label + ((flags & kFlagShort) ? "(p):" : "...:") + (not_executable ? kNotExecutable : result);
}

std::string adc_text(const WORD (&ad)[8], const std::string (&labels)[8], bool lcd) {
  // The text's order differs from the object's: temperature before size.
  constexpr int kOrder[8] = {0, 1, 3, 2, 4, 5, 6, 7};
  constexpr int kLcdTemperature = 6;
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == kLcdTemperature && !lcd) continue;
    // Labels are already in display order, so only the reading is looked up through kOrder: the
    // third line pairs labels[2] with ad[3]. Indexing both the same way would put values under the
    // wrong labels.
    text += labels[i] + format("%u\r\n", static_cast<unsigned>(ad[kOrder[i]]));
  }
  return text;
}

constexpr WORD kChannelOffset = 511;

// The mask undoes the 16-bit wrap of low channels: channel 1 is held as 65026, and 65026 + 511 =
// 65537 comes back as 1. With a nonzero flag the held value is the channel itself.
unsigned shown_channel(WORD held, WORD flag) {
  return flag == 0 ? static_cast<unsigned>(held + kChannelOffset) & 0xFFFF : held;
}

// Inverse of shown_channel. A channel below 511 wraps when the offset is taken off, and the cast
// keeps the low 16 bits, so 1 becomes 65026.
WORD held_channel(unsigned shown, WORD flag) {
  return static_cast<WORD>(flag == 0 ? shown - kChannelOffset : shown);
}

// Each sign has its own divisor because the range is lopsided: 15 gives 100 and -16 gives -100. In
// between, 5 gives 33 and -5 gives -31.
int iq_percent(int offset) { return offset > 0 ? offset * 100 / 15 : offset * 100 / 16; }

std::string afc_text(bool measured, const short (&dac)[3], const float (&error)[3]) {
  std::string text = "Value  DAC    Voltage  Frequency\nType                   Error\n";
  // After a failed measurement neither array is read.
  if (!measured) return text + "Low    \nMiddle Measurement failed!\nHigh   \n";
  // One DAC step of the AFC and one unit of the error, in kHz.
  constexpr double kKhzPerError = 21552.276777602692 * 0.001;
  const char* patterns[3] = {"Low    %+5d  %1.2f V   %+1.2f kHz\n", "Middle %+5d  %1.2f V   %+1.2f kHz\n",
                             "High   %+5d  %1.2f V   %+1.2f kHz"};
  for (int i = 0; i < 3; ++i) {
    // The signed DAC value is shifted to start at zero before scaling: -1023 gives 0.30 V, 0 gives
    // about 2.10 V and 1023 about 3.90 V.
    const double volts = (dac[i] + 1023) * 1.8 / 1024 + 0.3;
    text += format(patterns[i], dac[i], volts, error[i] * kKhzPerError);
  }
  return text;
}

// The caller's arrays must fit the mode: four entries in values, with differences left unread, or
// else 20 entries in both.
std::vector<std::string> rssi_lines(const UiTraits& t, bool four_values, const short* values,
                                    const float* differences) {
  std::vector<std::string> lines;
  if (four_values) {
    for (int i = 0; i < 4; ++i) {
      const double db = values[i] * 0.015625;
      // The converter's reading: the value over its offset, 1024 steps in 3.6 V.
      const unsigned reading = static_cast<WORD>(values[i] + 512);
      // A voltage is shown only for a reading the converter can give. Value 128 is 2.0 dB and
      // reads 640, hence 2.55 V; 640 is 10.0 dB but reads 1152, so its voltage is left out. A
      // value below -512 wraps to a large WORD and fails the same test.
      if (t.rssi_voltage && reading < 1024) {
        lines.push_back(format("  %3d    %4.1f   %4.2f V", i, db, reading * 0.003515625 + 0.3));
      } else {
        lines.push_back(format("  %3d    %4.1f", i, db));
      }
    }
    return lines;
  }
  for (int i = 0; i < 20; ++i) {
    // The same offset of 512 applies here: value 0 shows as DAC 512, which is 1.8 V plus 0.3, or
    // 2.10 V.
    const unsigned dac = static_cast<unsigned>(values[i] + 512);
    lines.push_back(format("%3d dB %5u   %1.2f V   %-+6.2f", i * 3, dac, dac * 3.6 / 1024 + 0.3,
                           static_cast<double>(differences[i])));
  }
  return lines;
}

const char* rssi_four_values_header(const UiTraits& t) {
  return t.rssi_voltage ? "   AGC   dB     Voltage" : "   AGC   dB";
}

float afc_default_level(const UiTraits& t, WORD project) {
  return project == t.no_agc_project ? t.no_agc_afc_level : -55.0f;
}

std::string battery_ad_text(bool measured, WORD low, WORD high) {
  if (!measured) return "Measurement failed!\n";
  return format("Low Value.: %u\r\nHigh Value: %u", static_cast<unsigned>(low), static_cast<unsigned>(high));
}

std::string charger_ad_text(bool measured, WORD value) {
  return measured ? format("%u", static_cast<unsigned>(value)) : "Measurement failed!\n";
}

// Lines that do not apply to the current mode are still produced, just unmarked, so the layout
// stays steady as the radio changes state. The AGC line is the exception: without has_agc it is
// absent and the lines after it move up by one.
std::vector<InfoLine> rf_info_lines(const RfView& v) {
  std::vector<InfoLine> lines;
  lines.push_back({std::string("Active Unit.........: ") + (v.tx ? " TX" : " RX"), true});
  std::string level = "( Off )";
  // The level is worked out for the transmitter only; a receiving unit keeps "( Off )". As in the
  // TX power list, BASE is tested before TEST.
  if (v.tx) {
    level = v.level == v.base_level   ? " BASE"
            : v.level == v.test_level ? " TEST"
                                      : format(" %d", v.level);
  }
  lines.push_back({"TX Power Level......: " + level, v.tx});
  lines.push_back({std::string("Operation Mode......: ") + (v.cont ? " Cont." : " Burst"), true});
  const char* types[] = {" Random ", " Cont0 ", " Cont1 "};
  // The bound keeps an unknown data type from indexing past the three names; it shows as blank.
  lines.push_back({std::string("TX Data Type........: ") + (v.data_type < 3 ? types[v.data_type] : ""), v.tx});
  // The space flag reserves a column for the sign and the minus aligns left, so channel 62 takes
  // five columns, " 62  ", before the two separating blanks.
  const auto channel = [](WORD ch, double mhz) { return format("% -5d  ", ch) + format("% 4.6f ", mhz); };
  lines.push_back({"Cont. Mode Channel..: " + channel(v.cont_channel, v.cont_mhz), v.cont});
  lines.push_back({"Channel.............: " + channel(v.channel, v.channel_mhz), !v.cont});
  lines.push_back({"Monitoring Channel..: " + channel(v.monitoring_channel, v.monitoring_mhz), !v.cont});
  if (v.has_agc) lines.push_back({"AGC.................: " + format("% d dB ", v.agc_db), v.cont});
  lines.push_back({"AFC.................: " + format("% d ", v.afc), v.cont});
  const char* path = v.antenna_path == 1 ? " INTERNAL" : v.antenna_path == 2 ? " EXTERNAL" : " ( Off )";
  lines.push_back({std::string("Antenna Path........: ") + path, v.antenna_path != 0});
  return lines;
}

std::vector<InfoLine> quick_info_lines(const std::string& version, const std::string& serial, WORD cellular,
                                       bool sim_locks) {
  // Any other cellular type leaves the line blank after its indent.
  const char* type = cellular == 8 ? "GSM" : cellular == 9 ? "PCN" : "";
  std::vector<InfoLine> lines = {{"Phone Mode:", false},     {"    NORMAL", false},
                                 {"Phone Version:", false},  {"   " + version, false},
                                 {"Serial Number:", false},  {"   " + serial, false},
                                 {"Cellular Type:", false},  {std::string("   ") + type, false}};
  // This is the one marked line of the view, and it is added last so the lines above keep their
  // places.
  if (sim_locks) lines.push_back({"*** SIM LOCKS ACTIVE ***", true});
  return lines;
}

namespace {
// Looks at the first count characters only, so callers that need an exact length compare the size
// themselves. Signs and blanks are refused.
bool digits(const std::string& text, std::size_t count) {
  if (text.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}
}  // namespace

bool valid_repair_date(const std::string& text) { return text.size() == 4 && digits(text, 4); }

// Both parts are padded to two digits: month 3 of 2004 gives "0304", which valid_repair_date
// accepts.
std::string repair_date(int month, int year) { return format("%02d%02d", month, year % 100); }

bool valid_service_number(const std::string& text) { return text.size() == 3 && digits(text, 3); }

}  // namespace rpab34en
