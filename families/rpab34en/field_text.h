// A dialog's text into a fixed field of a control object.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace rpab34en {

// At most `limit` characters of the text, and never more than the field
// holds with its terminator; the rest of the field is cleared.
template <std::size_t N>
void store_text(char (&field)[N], const std::string& text, std::size_t limit = N - 1) {
  const std::size_t n = std::min({text.size(), limit, N - 1});
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), n);
}

}  // namespace rpab34en
