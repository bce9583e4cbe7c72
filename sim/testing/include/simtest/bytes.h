// Bytes as text for test fixtures and messages: "55 55 04 ...".
#pragma once

#include <plat/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace simtest {

// hex() and unhex() convert between bytes and two-digit text separated by spaces, so that fixtures
// and failure messages stay readable.
inline std::string hex(const std::vector<BYTE>& v) {
  std::string s;
  char b[4];
  for (BYTE x : v) {
    std::snprintf(b, sizeof b, "%s%02X", s.empty() ? "" : " ", x);
    s += b;
  }
  return s;
}

inline std::vector<BYTE> unhex(const std::string& text) {
  std::vector<BYTE> v;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // Throws on text that is not hexadecimal; a single digit at the end still makes a byte.
    v.push_back(static_cast<BYTE>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return v;
}

}  // namespace simtest
