// The rules of the information and settings dialogs that need no window:
// the checks of the texts a technician types, the checks of the phone's
// texts before they name a path, the search for a market's product profile
// file, and the lines of the Quick Info window.
#pragma once

#include <string>
#include <vector>

namespace kp31xen {

// ---- Forms typed into the dialogs.

// MMYY with a month from 0 to `last_month`: exactly four decimal digits.
bool valid_month_year(const std::string& text, int last_month);
// At most `max` characters, each a decimal digit (empty passes).
bool digits_at_most(const std::string& text, std::size_t max);
// At most `max` characters, each a decimal digit or a capital A-Z (empty passes).
bool digits_capitals_at_most(const std::string& text, std::size_t max);
// Exactly `count` decimal digits.
bool exactly_digits(const std::string& text, std::size_t count);

// The production records: the prompt of the first one whose form is wrong,
// checked in the order manufacture month, order number, serial number,
// production code, hardware version; 0 when all are right. `field` gets that
// record's control.
struct ProductionRecords {
  std::string month, order, serial, code, hw;
};
unsigned production_form_error(const ProductionRecords& r, int* field);

// ---- Texts from the phone that name directories, files and sections.

// A designator or a version text used as a path or section name: not empty,
// and only A-Z, a-z, 0-9 and '-'. Anything else (a separator, "..") makes
// the value unknown: no path is formed from it.
bool safe_name(const std::string& text);
// The product number: not empty and decimal digits only.
bool safe_number(const std::string& text);

// ---- The default files of a market area.

// The product profile file for `market` in `directory` (ending in '\'):
// among the file names (without directory) `candidates` that are four
// decimal digits followed by `market` and ".pp" (letters in any case), the
// one with the largest number not above the product number wins; the first
// found of equal numbers stays. Without one, or with an unknown product
// number, the market's own file directory + market + ".pp".
std::string find_product_profile(const std::string& directory, const std::string& market,
                                 const std::string& product_number, const std::vector<std::string>& candidates);

// ---- Quick Info.

struct InfoLine {
  std::string text;
  bool highlighted = false;
};

// What the Quick Info window shows, read from the phone main object and
// the RF and band objects beforehand.
struct QuickInfoFacts {
  bool rf_view = false;  // local mode with an RF object
  bool dual_band = false;
  unsigned band = 0;  // 2000 GSM, 2001 PCN, 2002 PCS
  // Identity view
  std::string phone_version, serial_number;
  bool sim_lock = false;
  // RF view
  bool tx = false, continuous = false;
  unsigned power_level = 0, power_level_base = 0, power_level_test = 0;
  unsigned data_type = 0;
  unsigned cont_channel = 0, channel = 0, monitoring_channel = 0;
  double cont_mhz = 0, channel_mhz = 0, monitoring_mhz = 0;
  int afc = 0, agc_abs = 0, agc_db = 0;
  unsigned front_end = 0;
};

// The window's title and its lines.
std::string quick_info_title(const QuickInfoFacts& f);
std::vector<InfoLine> quick_info_lines(const QuickInfoFacts& f);

}  // namespace kp31xen
