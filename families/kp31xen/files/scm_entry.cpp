/*
 * Turns a short code memory entry into text and back, in two forms: the profile value and the
 * fixed-width list line. The profile value is split at its separators, the list line by column, so
 * format_scm_line and parse_scm_line must be given the same maximum widths.
 */
#include "files/scm_entry.h"

#include <cstdio>
#include <cstdlib>

namespace kp31xen {

namespace {

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The padding after a field; blanks the field starts with are its own.
std::string trim_padding(const std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? "" : text.substr(0, last + 1);
}

// The decimal value of the leading digits (0 when there are none).
unsigned decimal(const std::string& text) { return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10)); }

}  // namespace

bool parse_scm_value(const std::string& value, std::size_t name_max, std::size_t number_max, ScmEntry* entry) {
  *entry = ScmEntry{};
  std::string rest = value;
  const std::size_t comma = rest.rfind(',');
  // Splitting from the right lets a name hold separators: "Doe, J,123;4" gives name "Doe, J",
  // number "123" and group 4.
  const std::size_t semicolon = rest.rfind(';');
  // The group follows the last ';' only when no ',' comes after it: a ';'
  // inside the number is part of the number.
  unsigned group = kNoGroup;
  if (semicolon != std::string::npos && (comma == std::string::npos || semicolon > comma)) {
    const std::string digits = rest.substr(semicolon + 1, 3);
    // A ';' with nothing after it means group 0, while no ';' at all leaves kNoGroup.
    group = digits.empty() ? 0 : decimal(digits);
    rest.erase(semicolon);
  }
  const std::size_t split = rest.rfind(',');
  if (split == std::string::npos || group > kNoGroup) return false;
  entry->name = rest.substr(0, split).substr(0, name_max);
  entry->number = rest.substr(split + 1).substr(0, number_max);
  entry->group = group;
  return true;
}

std::string format_scm_value(const ScmEntry& entry) {
  return entry.name + "," + entry.number + ";" + std::to_string(entry.group);
}

std::string format_scm_line(int index, const ScmEntry& entry, std::size_t name_max, std::size_t number_max) {
  char line[128];
  // Width and precision are both the maximum, so short fields are padded and long ones cut, which
  // keeps the columns fixed.
  std::snprintf(line, sizeof line, "%3d: %-*.*s %-*.*s %-3u", index + 1, static_cast<int>(name_max),
                static_cast<int>(name_max), entry.name.c_str(), static_cast<int>(number_max),
                static_cast<int>(number_max), entry.number.c_str(), entry.group);
  return line;
}

ScmEntry parse_scm_line(const std::string& line, std::size_t name_max, std::size_t number_max) {
  ScmEntry entry;
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return entry;
  // A line that ends early gives empty fields; substr would throw for a start beyond the end.
  auto field = [&line](std::size_t at, std::size_t n) { return at < line.size() ? line.substr(at, n) : ""; };
  // With widths 10 and 20 and the colon at 3, the name starts at 5, the number at 16 and the group
  // at 37.
  const std::size_t name_at = colon + 2, number_at = name_at + name_max + 1, group_at = number_at + number_max + 1;
  entry.name = trim_padding(field(name_at, name_max));
  entry.number = trim(field(number_at, number_max));
  const std::string group = trim(field(group_at, 3));
  // A blank group column leaves kNoGroup.
  if (!group.empty()) entry.group = decimal(group);
  return entry;
}

}  // namespace kp31xen
