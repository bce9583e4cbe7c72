// What the station tests look for among the library's windows and texts.
#pragma once

#include <plat/window.h>

#include <string>
#include <vector>

namespace rp258en_test {

// The identity window is modeless: it is found among the visible top-level windows.
inline HWND identity_window() {
  for (HWND w : plat::win::top_level_windows()) {
    char caption[64] = {};
    GetWindowText(w, caption, sizeof caption);
    if (std::string(caption) == "Phone Identity Information" && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// The lines of a text whose every line ends in CR LF.
inline std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

}  // namespace rp258en_test
