// Product profile and hardware settings: the option texts of each list line,
// and the product profile file (.pps), section "ProductProfileSettings", one
// key a line: the line's label exactly as the dialog shows it, the value the
// option index in decimal.
#pragma once

#include <plat/types.h>

#include <optional>
#include <string>
#include <vector>

namespace rq::files {

enum class ProfileTable {
  kRq,  // the product profile of projects 32 and 41
  kQ,   // the product profile of project 33
  kHw,  // the hardware settings
};

// What decides whether the alternate line service is offered, and what the
// display driver is called when it is not the normal one.
struct PhoneKind {
  WORD project = 0;
  WORD cellular_type = 0;  // 8 = GSM
  WORD revision = 0;
  const char* display_driver_other = "SEIKO122";
};

// The string id of item 0's label; item i's label is (that + i).
WORD first_label_id(ProfileTable table);
// The text of value `value` of item `item` (empty where there is none).
std::string option_text(ProfileTable table, WORD item, WORD value, const PhoneKind& phone);

inline constexpr char kProfileSection[] = "ProductProfileSettings";

// The file replaced whole by one key per label; false, the file as it was,
// when it cannot be written whole.
bool save_profile_file(const std::string& path, const std::vector<std::string>& labels,
                       const std::vector<WORD>& values);
// Each label's value as the file holds it; none for a missing key or -1.
std::vector<std::optional<long>> read_profile_values(const std::string& path,
                                                    const std::vector<std::string>& labels);
// Reads the value of every label; a missing key leaves its value as it was
// and makes the answer false.
bool load_profile_file(const std::string& path, const std::vector<std::string>& labels,
                       std::vector<WORD>& values);
// As above, where label i's item takes the values 0 to counts[i] - 1: a
// value its item cannot hold (a hand-edited file) refuses the file whole,
// false with `values` as they were.
bool load_profile_file(const std::string& path, const std::vector<std::string>& labels,
                       std::vector<WORD>& values, const std::vector<WORD>& counts);

}  // namespace rq::files
