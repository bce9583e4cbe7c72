/*
 * Holds the form checks, the product profile choice and the Quick Info texts as functions of their
 * arguments, with no window or phone access. The form checks are built from a few character tests,
 * and production_form_error runs them over a whole record and reports the first failure. Quick
 * Info picks between radio lines and identity lines by one flag, which also picks the title.
 */
#include "info_rules.h"

#include "info_ids.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace kp31xen {

namespace {

// True for empty text, so callers that need content test for it themselves. The cast keeps bytes
// above 127 from reaching the test as negative numbers.
bool all_of(const std::string& text, int (*accept)(int)) {
  return std::all_of(text.begin(), text.end(), [&](char c) { return accept(static_cast<unsigned char>(c)) != 0; });
}

// These ranges are spelled out so that the result does not depend on the locale; accented letters
// are refused.
int is_digit(int c) { return c >= '0' && c <= '9'; }
int is_digit_or_capital(int c) { return is_digit(c) || (c >= 'A' && c <= 'Z'); }
int is_name_char(int c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'; }

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  // The sizes must be compared first, because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool valid_month_year(const std::string& text, int last_month) {
  // The digit check comes first, so stoi sees exactly two digits and cannot throw. With last_month
  // 12, "1203" passes and "1303" fails.
  return exactly_digits(text, 4) && std::stoi(text.substr(0, 2)) <= last_month;
}

// Empty text passes, so a field checked this way may be left blank.
bool digits_at_most(const std::string& text, std::size_t max) { return text.size() <= max && all_of(text, is_digit); }

bool digits_capitals_at_most(const std::string& text, std::size_t max) {
  return text.size() <= max && all_of(text, is_digit_or_capital);
}

bool exactly_digits(const std::string& text, std::size_t count) {
  return text.size() == count && all_of(text, is_digit);
}

// Dots, blanks and path separators are refused, so an accepted name cannot add a directory or an
// extension.
bool safe_name(const std::string& text) { return !text.empty() && all_of(text, is_name_char); }

bool safe_number(const std::string& text) { return !text.empty() && all_of(text, is_digit); }

// Picks the candidate with the highest four-digit prefix not above the product number. For market
// "EU" and number 1234, "1000EU.pp", "1200eu.pp" and "1300EU.pp" give 1200. Without a match the
// market's plain profile is returned, and whether that file exists is not checked here.
std::string find_product_profile(const std::string& directory, const std::string& market,
                                 const std::string& product_number, const std::vector<std::string>& candidates) {
  const std::string fallback = directory + market + ".pp";
  // Long digit strings would not fit a number; nine digits are plenty for a product number.
  if (!safe_number(product_number) || product_number.size() > 9) return fallback;
  const long limit = std::atol(product_number.c_str());
  // Below every possible prefix, so "0000" can still win.
  long best = -1;
  std::string best_digits;
  for (const std::string& name : candidates) {
    // Four digits, the market and ".pp"; the exact length also keeps both substr calls within the
    // name.
    if (name.size() != 4 + market.size() + 3) continue;
    const std::string digits = name.substr(0, 4);
    if (!exactly_digits(digits, 4) || !equal_ignoring_case(name.substr(4), market + ".pp")) continue;
    const long v = std::atol(digits.c_str());
    if (v <= limit && v > best) {
      best = v;
      best_digits = digits;
    }
  }
  // The name is rebuilt with the market as passed in, so the example returns "1200EU.pp" and not
  // the candidate's own spelling.
  return best < 0 ? fallback : directory + best_digits + market + ".pp";
}

namespace {
constexpr int kLastMonth = 12;
constexpr std::size_t kOrderDigits = 7, kCodeDigits = 7, kSerialChars = 9, kHwDigits = 4;
}  // namespace

// The table's order decides which error is reported when several fields are wrong. A return of 0
// means that all passed, and *field is then left as it was; field may be null.
unsigned production_form_error(const ProductionRecords& r, int* field) {
  const struct {
    bool valid;
    int control;
    unsigned prompt;
  } checks[] = {
      {valid_month_year(r.month, kLastMonth), IDC_PROD_MONTH, IDS_PROD_MONTH_INVALID},
      {digits_at_most(r.order, kOrderDigits), IDC_PROD_ORDER, IDS_PROD_ORDER_INVALID},
      {digits_capitals_at_most(r.serial, kSerialChars), IDC_PROD_SERIAL, IDS_PROD_SERIAL_INVALID},
      {digits_at_most(r.code, kCodeDigits), IDC_PROD_CODE, IDS_PROD_CODE_INVALID},
      {exactly_digits(r.hw, kHwDigits), IDC_PROD_HW, IDS_PROD_HW_INVALID},
  };
  for (const auto& c : checks) {
    if (!c.valid) {
      if (field) *field = c.control;
      return c.prompt;
    }
  }
  return 0;
}

// ---- Quick Info

namespace {

const char* band_name(unsigned band) {
  switch (band) {
    case 2000: return "GSM";
    case 2001: return "PCN";
    case 2002: return "PCS";
    // An unknown band leaves the label with no value after it.
    default: return "";
  }
}

std::string channel_text(unsigned channel, double mhz) {
  char text[64];
  // The blank flag keeps a place for the sign, so positive and negative values line up; the
  // channel is padded on the right to five characters.
  std::snprintf(text, sizeof text, "% -5d  % 4.6f ", static_cast<int>(channel), mhz);
  return text;
}

// The format must take exactly one int; longer results are cut to 31 characters.
std::string number(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Lines that do not apply to the current mode stay in the list with their flag false, so only the
// band line changes the count. In burst reception, for example, both Channel and Monitoring
// Channel are flagged, while AFC and AGC are not.
std::vector<InfoLine> rf_lines(const QuickInfoFacts& f) {
  const bool rx = !f.tx;
  const bool rx_cont = rx && f.continuous;
  const bool rx_burst = rx && !f.continuous;
  std::vector<InfoLine> lines;
  if (f.dual_band) lines.push_back({std::string("Band................: ") + " " + band_name(f.band), false});
  lines.push_back({std::string("Active Unit.........: ") + (f.tx ? " TX" : " RX"), true});
  std::string level;
  // A receiving unit shows no level, whatever power_level holds. The base and test values are
  // compared before the number is formatted, so they appear as words.
  if (rx) level = "( Off )";
  else if (f.power_level == f.power_level_base) level = " BASE";
  else if (f.power_level == f.power_level_test) level = " TEST";
  else level = number(" %d", static_cast<int>(f.power_level));
  lines.push_back({"TX Power Level......: " + level, f.tx});
  lines.push_back({std::string("Operation Mode......: ") + (f.continuous ? " Cont." : " Burst"), true});
  static const char* const kDataTypes[] = {" Random ", " Cont0 ", " Cont1 "};
  // The bound is tested before the table is indexed; values from 3 up show an empty text.
  lines.push_back({std::string("TX Data Type........: ") + (f.data_type < 3 ? kDataTypes[f.data_type] : ""), true});
  lines.push_back({"Cont. Mode Channel..: " + channel_text(f.cont_channel, f.cont_mhz), f.continuous});
  lines.push_back({"Channel.............: " + channel_text(f.channel, f.channel_mhz), f.tx || rx_burst});
  lines.push_back({"Monitoring Channel..: " + channel_text(f.monitoring_channel, f.monitoring_mhz), rx_burst});
  lines.push_back({"AFC.................: " + number("% d ", f.afc), rx_cont});
  lines.push_back({"AGC Absolute Value..: " + number("% d ", f.agc_abs), rx_cont});
  lines.push_back({"AGC.................: " + number("% d dB ", f.agc_db), rx_cont});
  lines.push_back({std::string("Front End...........: ") + (f.front_end == 0 ? " Off" : " On"), rx_cont});
  return lines;
}

// A phone text on one list line: its line breaks become blanks.
std::string one_line(std::string text) {
  // Each break character is replaced singly, so "\r\n" becomes two blanks and the length stays the
  // same.
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

std::vector<InfoLine> identity_lines(const QuickInfoFacts& f) {
  std::vector<InfoLine> lines = {{"Phone Mode:"},    {"    NORMAL"},
                                 {"Phone Version:"}, {"   " + one_line(f.phone_version)},
                                 {"Serial Number:"}, {"   " + one_line(f.serial_number)}};
  if (f.dual_band) {
    lines.push_back({"Cellular Type:"});
    lines.push_back({std::string("   ") + band_name(f.band)});
  }
  if (f.sim_lock) lines.push_back({"*** SIM LOCKS ACTIVE ***", true});
  return lines;
}

}  // namespace

std::string quick_info_title(const QuickInfoFacts& f) { return f.rf_view ? "RF Information" : "Quick Info"; }

std::vector<InfoLine> quick_info_lines(const QuickInfoFacts& f) { return f.rf_view ? rf_lines(f) : identity_lines(f); }

}  // namespace kp31xen
