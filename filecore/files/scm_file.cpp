/*
 * Turns short code memory entries into text and back in three shapes: the fixed-column list line,
 * the comma-joined profile value and the escaped text form. The profile form is addressed by
 * index, while TextReader hands out entries strictly in file order, so its open must succeed
 * before read_entry gives any data. A list line must be written and parsed with the same Limits,
 * because its fields are found by position. Errors flags are raised here but not cleared, so a
 * caller can gather them over several calls.
 */
#include "files/scm_file.h"

#include "files/file_io.h"

#include <plat/path.h>
#include <plat/profile.h>
#include <uicore/ini_file.h>

#include <cstring>
#include <vector>

namespace rq::scm {
namespace {

constexpr char kHeader[12] = {'\xAF', '%', '\xAF', 'S', 'C', 'M', ' ', 'P', 'H', 'O', 'N', 'E'};

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Longer text comes back uncut, so a name over its width pushes the number to the right of where
// parse_line looks for it.
std::string pad(const std::string& text, std::size_t width) {
  std::string out = text;
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

}  // namespace

std::string format_line(unsigned index, const std::string& number, const std::string& name, const Limits& limits) {
  char location[16];
  std::snprintf(location, sizeof location, "%3u", index + 1);
  return std::string(location) + ": " + pad(name, limits.name) + " " + pad(number, limits.number);
}

Entry parse_line(const std::string& line, const Limits& limits) {
  Entry entry;
  // The first colon is the one behind the location, since only blanks and digits precede it; a
  // colon inside the name does no harm.
  const auto colon = line.find(':');
  if (colon == std::string::npos) return entry;
  const std::size_t name_at = colon + 2;
  // For "  5: Bob" under the default limits the colon is at 3, the name at 5 and the number at 5 +
  // 16 + 1 = 22.
  const std::size_t number_at = name_at + limits.name + 1;
  // substr throws when its start lies beyond the end, so a field the line is too short for stays
  // empty.
  if (name_at < line.size()) entry.name = line.substr(name_at, limits.name);
  if (number_at < line.size()) entry.number = line.substr(number_at, limits.number);
  entry.name = trim(entry.name);
  entry.number = trim(entry.number);
  return entry;
}

bool read_profile_entry(C_COREINIFILE& file, unsigned index, Entry& entry, Errors& errors, const Limits& limits) {
  const std::string key = std::to_string(index + 1);
  const std::string value = file.GETPROFILESTRING(kSection, key.c_str(), ",");
  // A name may itself hold commas: "A,B,123" gives the name "A,B" and the number "123".
  const auto comma = value.rfind(',');
  if (comma == std::string::npos) {
    entry = {};
    errors.invalid_format = true;
    return false;
  }
  // This cut is silent: unlike the text form, an overlong part raises no flag.
  entry.name = value.substr(0, std::min(comma, limits.name));
  entry.number = value.substr(comma + 1, limits.number);
  return true;
}

bool write_profile_entry(plat::ProfileDocument& doc, unsigned index, const Entry& entry) {
  const std::string key = std::to_string(index + 1);
  const std::string value = files::profile_value(entry.name + "," + entry.number);
  return doc.set(kSection, key.c_str(), value.c_str()) != 0;
}

bool has_scm_section(const std::string& path) {
  std::vector<char> names(4096);
  // Without a section the call returns the section names, each ended by a NUL, with one more NUL
  // after the last.
  const DWORD n = GetPrivateProfileString(nullptr, nullptr, "", names.data(), DWORD(names.size()),
                                          path.c_str());
  for (std::size_t at = 0; at < n && names[at];) {
    const std::string name(names.data() + at);
    if (plat::path::same_name(name, kSection)) return true;
    at += name.size() + 1;
  }
  return false;
}

TextReader::~TextReader() {
  if (file_) std::fclose(file_);
}

bool TextReader::open(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = plat::path::fopen(path, "rb");
  if (!file_) return false;
  char head[sizeof kHeader];
  if (std::fread(head, 1, sizeof head, file_) != sizeof head ||
      std::memcmp(head, kHeader, sizeof head) != 0) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  // Whatever follows the header on its line is of no interest.
  for (int c = std::fgetc(file_); c != EOF && c != '\n'; c = std::fgetc(file_)) {
  }
  at_ = filled_ = 0;
  return true;
}

// Characters come line-wise in chunks of up to 254 (a line feed ends its
// chunk); a NUL ends its chunk early.
int TextReader::next() {
  for (;;) {
    if (at_ < filled_) {
      const char c = chunk_[at_++];
      // The cast keeps byte 0xFF at 255; as a signed char it would be -1 and look like EOF.
      if (c != '\0') return static_cast<unsigned char>(c);
      at_ = filled_;
      continue;
    }
    filled_ = at_ = 0;
    while (filled_ < sizeof chunk_ - 1) {
      const int c = std::fgetc(file_);
      if (c == EOF) break;
      chunk_[filled_++] = char(c);
      if (c == '\n') break;
    }
    // A chunk cut short by the end of the file is still handed out; EOF comes once a refill finds
    // nothing.
    if (filled_ == 0) return EOF;
  }
}

// Walks a state machine over the characters. "Bob/=123" with CR LF reads the name up to '/', takes
// "/=" as the separator and collects 123 until CR. In a name "//" is a plain slash and '/' with
// three digits a character code; another character after '/' makes the entry invalid.
bool TextReader::read_entry(Entry& entry, Errors& errors) {
  entry = {};
  if (!file_) return true;
  // Each entry starts on a fresh chunk: what is left of the last one (the
  // line feed behind a number) is dropped.
  at_ = filled_ = 0;
  enum class State { kName, kEscape, kCode, kOverflow, kNumber, kSkipLine };
  State state = State::kName;
  std::size_t count = 0;
  int code = 0;
  int digits = 0;
  bool valid = true;
  bool ended = false;
  auto add_name_char = [&](char c) {
    if (count < limits_.name) {
      entry.name += c;
      ++count;
    } else {
      errors.name_too_long = true;
    }
  };
  while (!ended) {
    const int got = next();
    if (got == EOF) {
      // The end of the file ends the entry as it stands; a read error spoils it.
      valid = !std::ferror(file_);
      break;
    }
    const char c = char(got);
    switch (state) {
      case State::kName:
        if (c == '\r') state = State::kSkipLine;
        else if (c == '/') state = State::kEscape;
        else add_name_char(c);
        break;
      case State::kEscape:
        if (c == '=') {
          // The counter now measures the number instead of the name.
          count = 0;
          state = State::kNumber;
        } else if (c == '/') {
          if (count < limits_.name) {
            entry.name += '/';
            ++count;
            state = State::kName;
          } else {
            errors.name_too_long = true;
            // The name is full, so its further characters are dropped, but '/' is still watched
            // for to find the number.
            state = State::kOverflow;
          }
        } else if (c >= '0' && c <= '9') {
          code = c - '0';
          digits = 1;
          state = State::kCode;
        } else {
          valid = false;
          ended = true;
        }
        break;
      case State::kCode:
        if (c >= '0' && c <= '9') {
          code = code * 10 + (c - '0');
          // "/065" builds up 0, 6, 65 and adds 'A'; "/000" would put a NUL into the name and
          // becomes '?'.
          if (++digits == 3) {
            char decoded = char(code & 0xFF);
            if (code == 0) {
              decoded = '?';
              errors.invalid_name_char = true;
            }
            add_name_char(decoded);
            state = State::kName;
          }
        } else {
          valid = false;
          ended = true;
        }
        break;
      case State::kOverflow:
        if (c == '/') state = State::kEscape;
        else if (c == '\r') state = State::kSkipLine;
        break;
      case State::kNumber:
        if (c == '\r' && number_end_ == NumberEnd::kCr) {
          state = State::kSkipLine;
        } else if (c == '\r' || (c == '\n' && number_end_ == NumberEnd::kCrOrLf)) {
          ended = true;
        } else if (count < limits_.number) {
          entry.number += c;
          ++count;
        } else {
          errors.number_too_long = true;
          state = State::kSkipLine;
        }
        break;
      case State::kSkipLine:
        if (c == '\n') ended = true;
        break;
    }
  }
  if (!valid) {
    entry = {};
    errors.invalid_format = true;
  }
  return valid;
}

}  // namespace rq::scm
