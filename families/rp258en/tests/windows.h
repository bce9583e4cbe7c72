// What the station tests look for among the library's windows and texts.
#pragma once

#include <plat/window.h>

#include <string>
#include <vector>

namespace rp258en_test {

// The modeless windows are found among the top-level windows (the visible
// ones only, with `visible`).
inline HWND top_level_window(const std::string& caption, bool visible = false) {
  for (HWND w : plat::win::top_level_windows()) {
    char text[64] = {};
    GetWindowText(w, text, sizeof text);
    if (text == caption && (!visible || IsWindowVisible(w))) return w;
  }
  return nullptr;
}
inline HWND identity_window() { return top_level_window("Phone Identity Information", true); }

// The lines of a text whose every line ends in CR LF.
inline std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

}  // namespace rp258en_test
