// The texts of the Quick Info window and the rules of Quick Testing's
// values, made apart from the windows so that their tables need no window.
#pragma once

#include <plat/types.h>

#include <optional>
#include <string>
#include <vector>

namespace rp258en {

// One line of the Quick Info list; a marked line shows selected.
struct InfoLine {
  std::string text;
  bool marked;
  bool operator==(const InfoLine&) const = default;
};

// The RF object's state as the RF Information view shows it. Each
// frequency is the one of the active unit (TX or RX) for its channel. The
// KP270 phones have no base level of their own (theirs is the test level)
// and no AFC in their RF tests: without a base level the test level reads
// "TEST", and without an AFC there is no AFC line.
struct RfInfo {
  bool tx;
  WORD power_level;
  std::optional<WORD> level_base;
  WORD level_test;
  bool cont_mode;
  WORD data_type;
  WORD cont_channel, channel, monitoring_channel;
  double cont_frequency, frequency, monitoring_frequency;
  short agc_db;
  std::optional<short> afc;
};
std::vector<InfoLine> rf_information_lines(const RfInfo& rf);

// The summary of a phone in normal mode; cellular type 1 is GSM, 2 PCN.
std::vector<InfoLine> quick_info_lines(const std::string& version, const std::string& serial, int cellular_type);

// One entry of Quick Testing's TX power list: "BASE", "TEST" or "%2d" (no
// "BASE" for a phone without a base level of its own).
std::string power_level_text(WORD level, std::optional<WORD> base, WORD test);

// The AGC goes to the phone in steps of 3 dB, so a value between two
// steps is raised to the next one.
short agc_in_steps(short db);

}  // namespace rp258en
