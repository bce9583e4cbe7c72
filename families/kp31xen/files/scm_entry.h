// One short code memory entry as the .scm and .suc files keep it (key
// "1".."n" of section "SCM", value name "," number ";" group) and as the
// entry list of the short code memory dialog shows it.
#pragma once

#include <string>

namespace kp31xen {

inline constexpr unsigned kNoGroup = 255;

struct ScmEntry {
  std::string name, number;
  unsigned group = kNoGroup;
};

// The profile value read with the default ","; names and numbers are cut to
// their phone lengths. False (and an empty entry) for a value without ',' or
// with a group above 255, which no phone location can hold.
bool parse_scm_value(const std::string& value, std::size_t name_max, std::size_t number_max, ScmEntry* entry);
std::string format_scm_value(const ScmEntry& entry);

// A line of the entry list: location (index + 1) in 3 places, ": ", the name
// and the number left-aligned in their maximum widths, the group in 3.
std::string format_scm_line(int index, const ScmEntry& entry, std::size_t name_max, std::size_t number_max);
ScmEntry parse_scm_line(const std::string& line, std::size_t name_max, std::size_t number_max);

}  // namespace kp31xen
