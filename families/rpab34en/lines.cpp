// The dialogs' line texts.
#include "lines.h"

#include "traits.h"

#include <cstdio>
#include <string>

namespace {

struct Target {
  bool gsm;
  WORD level;
  const char* text;
};

constexpr Target kTargets[] = {
    {true, 5, "       32.8 dBm"},   {true, 13, "       17.5 dBm"},  {true, 15, "       14.0 dBm"},
    {true, 17, "       10.5 dBm"},  {true, 19, "        7.8 dBm"},  {false, 0, "       30.0 dBm"},
    {false, 8, "       14.0 dBm"},  {false, 10, "       10.0 dBm"},
};

constexpr WORD kFlagShort = 1;  // the line shows "(p)"
constexpr const char* kNotExecutable = "Not executable";
// Test 3 never runs on these phones; tests 1 and 4 not on revision 1.
constexpr WORD kNeverExecutable = 3;

std::string format(const char* pattern, auto... values) {
  char line[96];
  std::snprintf(line, sizeof line, pattern, values...);
  return line;
}

}  // namespace

namespace rpab34en {

std::string tx_power_line(const TxLineContext& c, WORD level, float coefficient, bool adjustable) {
  const double value = coefficient;
  if (level == c.base_level) {
    // The base level's target depends on the hardware (and its supply).
    if (c.project == kTraits.no_agc_project) return format("BASE     %.3f       9.0 dBm", value);
    return format(c.revision == 1 ? "BASE     %.3f        5.0 dBm" : "BASE     %.3f        0.0 dBm", value);
  }
  if (level == c.test_level) return format("TEST         %.3f", value);
  if (!adjustable) return format("%-2d           %.3f", level, value);
  std::string line = format("%-2d       %.3f", level, value);
  for (const Target& t : kTargets) {
    if (t.gsm == c.gsm && t.level == level) line += t.text;
  }
  return line;
}

std::string self_test_line(const std::string& label, WORD flags, WORD index, WORD revision,
                           const std::string& result) {
  const bool not_executable = index == kNeverExecutable || (revision == 1 && (index == 1 || index == 4));
  return label + ((flags & kFlagShort) ? "(p):" : "...:") + (not_executable ? kNotExecutable : result);
}

}  // namespace rpab34en
