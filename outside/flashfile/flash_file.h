// The software version a stand-in flash file names, for the flash programmer
// stand-ins: the text of its last line "VERSION=<text>" ('|' separating the
// version's lines, a CR before the line's end dropped), at most
// kMaxFlashVersion characters of it; "" when the file names none. A line is
// never held longer than that, however long the file's lines are.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace flashfile {

// What a phone's version text can be (the station reads it into 255 bytes
// with its NUL).
inline constexpr std::size_t kMaxFlashVersion = 254;

inline std::string version_of(std::istream& in) {
  static constexpr char kKey[] = "VERSION=";
  constexpr std::size_t kKeyLength = sizeof kKey - 1;
  std::string version, line;
  bool found = false;
  auto end_line = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, kKeyLength, kKey) == 0) {
      version = line.substr(kKeyLength, kMaxFlashVersion);
      found = true;
    }
    line.clear();
  };
  // One character past the longest version, so that a CR there is seen.
  const std::size_t keep = kKeyLength + kMaxFlashVersion + 1;
  for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
    if (c == '\n') {
      end_line();
    } else if (line.size() < keep) {
      line += static_cast<char>(c);
    }
  }
  end_line();
  if (!found) return "";
  for (char& ch : version)
    if (ch == '|') ch = '\n';
  return version;
}

}  // namespace flashfile
