// Where the text of list boxes and edits goes: TAB columns, line ends and
// scroll bars, as the host's controls show them. qt.cpp draws with these.
#include "internal.h"

namespace plat::win::detail {
namespace {

// Computes text positions and line splits as plain values, without touching a widget.
// list_tab_stops turns a list box's stored dialog units into pixel stops; tab_runs walks a line
// with them and asks next_stop where each TAB lands. For edits, edit_display_text builds on
// edit_lines, which cuts the text where line_end finds a line end. Only list_tab_stops reads
// window state; the rest work from their arguments.
int next_stop(const TabStops& stops, int x, int space) {
  for (int at : stops.at)
    if (at > x) return at;
  if (stops.every > 0) {
    // With stops 20 and 50 and every = 30, x = 50 gives 50 + (0 / 30 + 1) * 30 = 80: a TAB already
    // on a stop moves on to the next.
    int from = stops.at.empty() ? 0 : stops.at.back();
    return from + ((x - from) / stops.every + 1) * stops.every;
  }
  return x + space;
}

// The length of a line end at `i`: CR LF or CR CR LF; 0 for none.
std::size_t line_end(const std::string& text, std::size_t i) {
  // compare() stops at the end of the text, so a final lone CR matches neither form.
  if (text.compare(i, 2, "\r\n") == 0) return 2;
  if (text.compare(i, 3, "\r\r\n") == 0) return 3;
  return 0;
}

}  // namespace

std::vector<TabRun> tab_runs(const std::string& line, const TabStops& stops,
                             const std::function<int(const std::string&)>& width) {
  std::vector<TabRun> out;
  int x = 0;
  std::string piece;
  auto flush = [&] {
    // Adjacent TABs give no empty run; list_text_x steps through the runs on that basis.
    if (piece.empty()) return;
    out.push_back(TabRun{x, piece});
    x += width(piece);
    piece.clear();
  };
  for (char c : line) {
    if (c != '\t') {
      piece += c;
      continue;
    }
    flush();
    x = next_stop(stops, x, width(" "));
  }
  flush();
  return out;
}

TabStops list_tab_stops(HWND list) {
  TabStops out;
  Window* w = get_local(list);
  if (!w || !w->ctl || !(w->style & LBS_USETABSTOPS)) return out;
  const std::vector<int>& du = w->ctl->tabstops;
  if (du.size() == 1 && du.front() > 0) {
    out.every = dialog_units_x(list, du.front());
  } else if (du.size() > 1) {
    for (int d : du) {
      int px = dialog_units_x(list, d);
      // Stops that do not grow in pixels are dropped, as next_stop takes the first one beyond x
      // and needs ascending order.
      if (out.at.empty() || px > out.at.back()) out.at.push_back(px);
    }
  } else {
    out.every = dialog_units_x(list, 32);
  }
  return out;
}

EditLook edit_look(DWORD style) {
  bool sideways = (style & (WS_HSCROLL | ES_AUTOHSCROLL)) != 0;
  return EditLook{!sideways, sideways, (style & WS_VSCROLL) != 0, (style & WS_BORDER) != 0};
}

std::vector<std::string> edit_lines(const std::string& text) {
  // Starting with one line makes empty text one empty line; "a\r\n" gives "a" and "".
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t n = line_end(text, i)) {
      lines.emplace_back();
      i += n;
    } else {
      lines.back() += text[i++];
    }
  }
  return lines;
}

std::string edit_display_text(const std::string& text) {
  std::string out;
  bool first = true;
  for (std::string& line : edit_lines(text)) {
    if (!first) out += '\n';
    first = false;
    for (char& c : line)
      if (c == '\r' || c == '\n') c = ' ';
    out += line;
  }
  return out;
}

}  // namespace plat::win::detail
