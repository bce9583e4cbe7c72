/*
 * Builds the display lines and list texts for the phone's radio state and identity as plain
 * strings, from values the caller hands in. In the RF view a line is marked when its value applies
 * to the present unit and mode, for example the power level only while transmitting. Nothing here
 * keeps state or calls the phone.
 */
#include "quick_lines.h"

#include <cstdio>

namespace rp258en {

namespace {

std::string printf_text(const char* format, auto... values) {
  char text[64];
  // The text is cut at 63 characters, the buffer less its terminator.
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string channel_text(WORD channel, double mhz) {
  return printf_text("% -5d  ", static_cast<int>(channel)) + printf_text("% 4.6f ", mhz);
}

}  // namespace

std::vector<InfoLine> rf_information_lines(const RfInfo& rf) {
  std::string level = "( Off )";
  if (rf.tx) {
    // An empty base level never equals a level, so the test level is tried next; where base and
    // test are equal, BASE wins.
    if (rf.power_level == rf.level_base) {
      level = "  BASE";
    } else if (rf.power_level == rf.level_test) {
      level = "  TEST";
    } else {
      level = printf_text("  %d", static_cast<int>(rf.power_level));
    }
  }
  static constexpr const char* kDataTypes[] = {" Random ", " Cont0 ", " Cont1 "};
  // A data type of 3 or more has no name here and leaves the text empty.
  const std::string data_type = rf.data_type < 3 ? kDataTypes[rf.data_type] : "";
  std::vector<InfoLine> lines = {
      {std::string("Active Unit.........: ") + (rf.tx ? "  TX" : "  RX"), true},
      {"TX Power Level......: " + level, rf.tx},
      {std::string("Operation Mode......: ") + (rf.cont_mode ? "  Cont." : "  Burst"), true},
      {"TX Data Type........: " + data_type, rf.tx},
      {"Cont. Mode Channel..: " + channel_text(rf.cont_channel, rf.cont_frequency), rf.cont_mode},
      {"Channel.............: " + channel_text(rf.channel, rf.frequency), !rf.cont_mode},
      {"Monitoring Channel..: " + channel_text(rf.monitoring_channel, rf.monitoring_frequency), !rf.cont_mode},
      {"AGC.................: " + printf_text("% d dB ", static_cast<int>(rf.agc_db)), rf.cont_mode},
  };
  if (rf.afc) lines.push_back({"AFC.................: " + printf_text("% d ", static_cast<int>(*rf.afc)), rf.cont_mode});
  return lines;
}

std::vector<InfoLine> quick_info_lines(const std::string& version, const std::string& serial, int cellular_type) {
  const char* type = cellular_type == 1 ? "GSM" : cellular_type == 2 ? "PCN" : "Unknown";
  std::vector<InfoLine> lines;
  for (const std::string& text : {std::string("Phone Mode:"), std::string("NORMAL"), std::string("Phone Version:"),
                                  "   " + version, std::string("Serial Number:"), "   " + serial,
                                  std::string("Cellular Type:"), "   " + std::string(type)})
    lines.push_back({text, false});
  return lines;
}

std::string power_level_text(WORD level, std::optional<WORD> base, WORD test) {
  if (level == base) return "BASE";
  if (level == test) return "TEST";
  return printf_text("%2d", static_cast<int>(level));
}

short agc_in_steps(short db) {
  // For 7 the remainder is 1 and the result 7 + 3 - 1 = 9; 6 stays 6.
  const int rest = db % 3;
  return static_cast<short>(rest == 0 ? db : db + 3 - rest);
}

}  // namespace rp258en
