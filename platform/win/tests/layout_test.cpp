// Where list boxes and edits put their text: TAB columns at the list's stops,
// line ends, wrapping and scroll bars of the read-only multi-line edit.
#include "../src/internal.h"

#include <plat/resource.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace d = plat::win::detail;
using plat::res::Dialog;
using plat::res::DialogItem;

// Every character is 6 pixels wide.
int six(const std::string& s) { return static_cast<int>(s.size()) * 6; }

std::vector<std::pair<int, std::string>> runs(const std::string& line, const d::TabStops& stops) {
  std::vector<std::pair<int, std::string>> out;
  for (const d::TabRun& r : d::tab_runs(line, stops, six)) out.emplace_back(r.x, r.text);
  return out;
}

using Runs = std::vector<std::pair<int, std::string>>;

TEST(TabRuns, PiecesGoToTheNextStopAfterTheText) {
  struct Case {
    const char* line;
    d::TabStops stops;
    Runs want;
  };
  const Case cases[] = {
      {"COM1\tBus box\tUnit 31", {{80, 290}, 0}, {{0, "COM1"}, {80, "Bus box"}, {290, "Unit 31"}}},
      // A piece longer than its column pushes the next one to the stop after it.
      {"ABCDEFGHIJKLMNOP\tX", {{60, 120}, 0}, {{0, "ABCDEFGHIJKLMNOP"}, {120, "X"}}},
      // Past the last stop a TAB leaves a space.
      {"A\tB\tC", {{60}, 0}, {{0, "A"}, {60, "B"}, {72, "C"}}},
      // Stops every 50 pixels.
      {"\tAB\tABCDEFGH\tX", {{}, 50}, {{50, "AB"}, {100, "ABCDEFGH"}, {150, "X"}}},
      // Repeating stops after the explicit ones count from the last of them.
      {"A\tB\tC", {{10}, 40}, {{0, "A"}, {10, "B"}, {50, "C"}}},
      {"plain", {{60}, 0}, {{0, "plain"}}},
      // A TAB on a stop goes to the next one.
      {"\t\tX", {{}, 30}, {{60, "X"}}},
      // Without stops a TAB is a space.
      {"A\tB", {{}, 0}, {{0, "A"}, {12, "B"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(runs(c.line, c.stops), c.want) << c.line;
}

TEST(EditText, LinesEndAtCrLfOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    const char* shown;
  };
  const Case cases[] = {
      {"", {""}, ""},
      {"one\r\ntwo", {"one", "two"}, "one\ntwo"},
      {"one\r\n", {"one", ""}, "one\n"},
      {"soft\r\r\nbreak", {"soft", "break"}, "soft\nbreak"},
      {"a\tb\r\n\r\nc", {"a\tb", "", "c"}, "a\tb\n\nc"},
      // A lone CR or LF is no line end; it shows as a blank.
      {"lone\nlf", {"lone\nlf"}, "lone lf"},
      {"lone\rcr", {"lone\rcr"}, "lone cr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d::edit_lines(c.text), c.lines) << c.text;
    EXPECT_EQ(d::edit_display_text(c.text), c.shown) << c.text;
  }
}

TEST(EditText, ScrollBarsAndWrappingFollowTheStyle) {
  struct Case {
    DWORD style;
    bool wrap, hbar, vbar, border;
  };
  const Case cases[] = {
      {ES_MULTILINE | ES_READONLY, true, false, false, false},
      {ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, true, false, true, true},
      {ES_MULTILINE | WS_HSCROLL, false, true, false, false},
      {ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, false, true, true, false},
  };
  for (const Case& c : cases) {
    d::EditLook look = d::edit_look(c.style);
    EXPECT_EQ(look.wrap, c.wrap) << std::hex << c.style;
    EXPECT_EQ(look.hbar, c.hbar) << std::hex << c.style;
    EXPECT_EQ(look.vbar, c.vbar) << std::hex << c.style;
    EXPECT_EQ(look.border, c.border) << std::hex << c.style;
  }
}

const char kLongLine[] =
    "Reason:\r\nThe phone did not answer the request for its identity within the time allowed; "
    "AVERYLONGWORDWITHOUTANYPLACETOBREAKITTHATISWIDERTHANTHEEDITCONTROLITSELF\r\n"
    "Name\tValue\r\nIMEI\t350000000000001\r\nlone\nLF";

const DialogItem kItems[] = {
    {"LISTBOX", 10, "", LBS_NOTIFY | LBS_USETABSTOPS | WS_BORDER | WS_VISIBLE, 0, 6, 6, 200, 40},
    {"LISTBOX", 11, "", LBS_USETABSTOPS | WS_BORDER | WS_VISIBLE, 0, 6, 50, 200, 24},
    {"LISTBOX", 12, "", WS_BORDER | WS_VISIBLE, 0, 6, 78, 200, 14},
    {"EDIT", 20, "", ES_MULTILINE | ES_READONLY | WS_VISIBLE, 0, 6, 96, 200, 48},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 80, 150, 50, 14},
};
const Dialog kDialog{{-1, "LAYOUT"}, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 212, 170,
                     "Layout", "MS Sans Serif", 8, nullptr, nullptr, kItems,
                     static_cast<WORD>(sizeof kItems / sizeof kItems[0])};

INT_PTR layout_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) {
    const int three[3] = {46, 158, 500};
    SendDlgItemMessage(h, 10, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(three));
    for (const char* line : {"COM1\tBus box\tUnit 31", "COM3\tY bus (UU)\tStandard", "COM4\tPhone bus\tUnit 31"})
      SendDlgItemMessage(h, 10, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    SendDlgItemMessage(h, 11, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A\tB\tC"));
    SendDlgItemMessage(h, 12, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("no\tstops"));
    SetDlgItemText(h, 20, kLongLine);
    return TRUE;
  }
  if (m == WM_COMMAND && command_id(wp) == IDOK) EndDialog(h, IDOK);
  return FALSE;
}

class LayoutTest : public ::testing::Test {
 protected:
  static int units(HWND dialog, int du) {
    RECT r{0, 0, du, 0};
    MapDialogRect(dialog, &r);
    return r.right;
  }
  static void shot(vtest::DialogDriver& dd, const std::string& name) {
    const std::string dir = std::string(VARDO_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(dd.png(dir + "/" + name + ".png"));
  }
  vtest::Station station;
  vtest::VirtualTime vt;
  vtest::Ui ui;
};

TEST_F(LayoutTest, ListStopsAreTheDialogUnitsGivenOrEvery32) {
  ui.on_dialog([](vtest::DialogDriver& dd) {
    HWND h = dd.handle();
    d::TabStops three = d::list_tab_stops(dd.item(10));
    EXPECT_EQ(three.at, (std::vector<int>{units(h, 46), units(h, 158), units(h, 500)}));
    EXPECT_EQ(three.every, 0);
    // None set: every 32 units.
    d::TabStops none = d::list_tab_stops(dd.item(11));
    EXPECT_TRUE(none.at.empty());
    EXPECT_EQ(none.every, units(h, 32));
    // One value: stops that far apart.
    const int one[1] = {10};
    SendMessage(dd.item(11), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(one));
    EXPECT_EQ(d::list_tab_stops(dd.item(11)).every, units(h, 10));
    EXPECT_TRUE(d::list_tab_stops(dd.item(11)).at.empty());
    // Back to the default.
    SendMessage(dd.item(11), LB_SETTABSTOPS, 0, 0);
    EXPECT_EQ(d::list_tab_stops(dd.item(11)).every, units(h, 32));
    // Without the style the stops are not used, whatever was set.
    SendMessage(dd.item(12), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(one));
    EXPECT_TRUE(d::list_tab_stops(dd.item(12)).at.empty());
    EXPECT_EQ(d::list_tab_stops(dd.item(12)).every, 0);
    // The item keeps its TABs.
    EXPECT_EQ(dd.item_text(10, 0), "COM1\tBus box\tUnit 31");
    shot(dd, "win_layout");
    dd.click(IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kDialog, nullptr, layout_proc, 0), IDOK);
}

TEST_F(LayoutTest, ReadOnlyEditKeepsItsTextAndWrapsAtItsWidth) {
  ui.on_dialog([](vtest::DialogDriver& dd) {
    HWND edit = dd.item(20);
    EXPECT_EQ(dd.text(20), kLongLine);
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 5);
    auto* pe = dynamic_cast<QPlainTextEdit*>(d::get_local(edit)->outer);
    ASSERT_NE(pe, nullptr);
    EXPECT_FALSE(pe->horizontalScrollBar()->isVisible());
    EXPECT_EQ(pe->horizontalScrollBar()->maximum(), 0);  // nothing to scroll sideways
    EXPECT_EQ(pe->document()->blockCount(), 5);
    // The first two lines do not fit: each takes more than one row.
    QTextBlock second = pe->document()->findBlockByNumber(1);
    EXPECT_GT(second.layout()->lineCount(), 1);
    // TAB stops every eight average characters (32 dialog units).
    EXPECT_EQ(pe->tabStopDistance(), units(dd.handle(), 32));
    // They follow a font the edit is given: eight characters of a fixed pitch.
    HFONT fixed = CreateFont(15, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x31, "Courier New");
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(fixed), TRUE);
    EXPECT_EQ(pe->tabStopDistance(), 8 * QFontMetrics(pe->font()).horizontalAdvance(QLatin1Char('x')));
    SendMessage(edit, WM_SETFONT, 0, TRUE);
    EXPECT_EQ(pe->tabStopDistance(), units(dd.handle(), 32));
    DeleteObject(fixed);
    // Text added by the program goes at the end and is kept as given.
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r\nmore"));
    EXPECT_EQ(dd.text(20), std::string(kLongLine) + "\r\nmore");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 6);
    dd.click(IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kDialog, nullptr, layout_proc, 0), IDOK);
}

}  // namespace

// A list that follows its newest line (the debug window's): the top index
// scrolls the rows, and adding a row leaves the others and the scroll alone.
class ListScrollTest : public ::testing::Test {
 protected:
  ListScrollTest() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ListScrollFrame";
    RegisterClass(&wc);
    frame = CreateWindow("ListScrollFrame", "Lines", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                         nullptr, nullptr);
    list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 280, 120, frame, nullptr,
                        nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
  }
  ~ListScrollTest() override { DestroyWindow(frame); }
  void add_lines(int n) {
    for (int i = 0; i < n; ++i) {
      const std::string line = "line " + std::to_string(i);
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
  }
  QListWidget* widget() const { return dynamic_cast<QListWidget*>(d::get_local(list)->outer); }
  int first_visible_row() {
    plat::win::pump_waiting();
    return widget()->indexAt(QPoint(2, 2)).row();
  }
  bool row_visible(int row) {
    plat::win::pump_waiting();
    return widget()->viewport()->rect().contains(widget()->visualItemRect(widget()->item(row)));
  }
  vtest::Station station;
  vtest::VirtualTime vt;
  HWND frame = nullptr;
  HWND list = nullptr;
};

TEST_F(ListScrollTest, TheTopIndexScrollsTheRows) {
  struct Case {
    const char* name;
    int lines;
    int top;
    int first_visible;  // -1: a row before `top`
    bool last_in_view;
  };
  const Case cases[] = {
      {"middle_row_at_the_top", 100, 40, 40, false},
      {"last_row_ends_at_the_bottom", 100, 99, -1, true},
      {"a_short_list_does_not_move", 5, 4, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    add_lines(c.lines);
    ASSERT_EQ(SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(c.top), 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), c.top);
    if (c.first_visible >= 0) {
      EXPECT_EQ(first_visible_row(), c.first_visible);
    } else {
      EXPECT_GT(first_visible_row(), 50);
      EXPECT_LT(first_visible_row(), c.top);
    }
    EXPECT_EQ(row_visible(c.lines - 1), c.last_in_view);
  }
}

TEST_F(ListScrollTest, AddingARowKeepsTheOthersAndTheScroll) {
  add_lines(60);
  SendMessage(list, LB_SETTOPINDEX, 30, 0);
  ASSERT_EQ(first_visible_row(), 30);
  QListWidgetItem* first = widget()->item(0);
  QListWidgetItem* middle = widget()->item(30);
  add_lines(1);
  SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("inserted first"));
  ASSERT_EQ(widget()->count(), 62);
  EXPECT_EQ(widget()->item(1), first);
  EXPECT_EQ(widget()->item(31), middle);
  EXPECT_EQ(widget()->item(0)->text().toStdString(), "inserted first");
  EXPECT_EQ(widget()->item(61)->text().toStdString(), "line 0");
  // A new selection keeps the rows and the scroll too.
  SendMessage(list, LB_SETCURSEL, 31, 0);
  EXPECT_EQ(widget()->item(31), middle);
  EXPECT_TRUE(middle->isSelected());
  EXPECT_TRUE(row_visible(31));
}

namespace {

// A list box shows whole rows: of whatever height its template gives it, the
// last row in view is not cut (unless it asks not to be rounded), in its
// font and after a font is given. A dialog keeps its size: nothing along its
// edges offers resizing; a frame can be resized.
const DialogItem kListItems[] = {
    {"LISTBOX", 10, "", WS_BORDER | WS_VSCROLL | WS_VISIBLE, 0, 6, 6, 60, 41},
    {"LISTBOX", 11, "", WS_BORDER | WS_VSCROLL | WS_VISIBLE, 0, 70, 6, 60, 100},
    {"LISTBOX", 12, "", WS_VSCROLL | WS_VISIBLE, 0, 134, 6, 60, 57},
    {"LISTBOX", 13, "", WS_BORDER | WS_VSCROLL | WS_VISIBLE, 0, 6, 110, 60, 5},
    {"LISTBOX", 14, "", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_VISIBLE, 0, 70, 110, 60, 41},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 134, 110, 50, 14},
};
const Dialog kListDialog{{-1, "LISTS"}, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 200, 130,
                         "Lists", "MS Sans Serif", 8, nullptr, nullptr, kListItems,
                         static_cast<WORD>(sizeof kListItems / sizeof kListItems[0])};

INT_PTR lists_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) {
    for (int id = 10; id <= 14; ++id)
      for (int i = 0; i < 30; ++i)
        SendDlgItemMessage(h, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("row " + std::to_string(i)).c_str()));
    return TRUE;
  }
  if (m == WM_COMMAND && command_id(wp) == IDOK) EndDialog(h, IDOK);
  return FALSE;
}

// The rows the list shows whole, and whether a row is cut at its bottom.
struct RowsInView {
  int whole = 0;
  bool cut = false;
};
RowsInView rows_in_view(HWND list) {
  auto* l = dynamic_cast<QListWidget*>(d::get_local(list)->outer);
  RowsInView v;
  const QRect view = l->viewport()->rect();
  for (int i = 0; i < l->count(); ++i) {
    const QRect r = l->visualItemRect(l->item(i));
    if (!r.intersects(view)) continue;
    if (view.contains(r)) ++v.whole;
    else v.cut = true;
  }
  return v;
}

TEST_F(LayoutTest, ListsShowWholeRowsAndDialogsKeepTheirSize) {
  ui.on_dialog([](vtest::DialogDriver& dd) {
    const struct {
      int id;
      bool cut;
    } lists[] = {{10, false}, {11, false}, {12, false}, {13, false}, {14, true}};
    for (const auto& c : lists) {
      const RowsInView v = rows_in_view(dd.item(c.id));
      EXPECT_GE(v.whole, 1) << c.id;
      EXPECT_EQ(v.cut, c.cut) << c.id;
    }
    // A fixed-pitch font of another height: still whole rows.
    HFONT fixed = CreateFont(15, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x31, "Courier New");
    SendMessage(dd.item(11), WM_SETFONT, reinterpret_cast<WPARAM>(fixed), TRUE);
    EXPECT_FALSE(rows_in_view(dd.item(11)).cut);
    SendMessage(dd.item(11), WM_SETFONT, 0, TRUE);
    DeleteObject(fixed);
    QWidget* top = d::get_local(dd.handle())->outer;
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    EXPECT_EQ(top->minimumSize(), top->size());
    shot(dd, "win_lists");
    dd.click(IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kListDialog, nullptr, lists_proc, 0), IDOK);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ResizableFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindow("ResizableFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                            nullptr, nullptr);
  QWidget* top = d::get_local(frame)->outer;
  EXPECT_NE(top->minimumSize(), top->maximumSize());
  DestroyWindow(frame);
}

// A read-only text box that scrolls shows whole lines, whatever height its
// template gives it and in a font it is given: below its document's top
// margin its text area is a whole number of the document's lines, and no
// line is cut at its bottom. One that does not scroll, or can be typed in,
// keeps its height.
const DialogItem kEditItems[] = {
    {"EDIT", 20, "", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_VISIBLE, 0, 6, 6, 90,
     41},
    {"EDIT", 21, "", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_VISIBLE, 0, 100, 6, 90, 57},
    {"EDIT", 22, "", ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_VISIBLE,
     0, 6, 70, 90, 47},
    {"EDIT", 23, "", ES_MULTILINE | WS_VSCROLL | WS_BORDER | WS_VISIBLE, 0, 100, 70, 90, 43},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 6, 122, 50, 14},
};
const Dialog kEditDialog{{-1, "EDITS"}, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 200, 140,
                         "Edits", "MS Sans Serif", 8, nullptr, nullptr, kEditItems,
                         static_cast<WORD>(sizeof kEditItems / sizeof kEditItems[0])};

INT_PTR edits_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + "\r\n";
    for (int id = 20; id <= 23; ++id) SetDlgItemText(h, id, text.c_str());
    return TRUE;
  }
  if (m == WM_COMMAND && command_id(wp) == IDOK) EndDialog(h, IDOK);
  return FALSE;
}

// How a text box shows its lines: the height of one as its document lays
// them out (from one line's top to the next), the lines shown whole, whether
// one is cut at the bottom, and the text area's height below the top margin.
struct LinesInView {
  int line = 0, whole = 0, below_margin = 0;
  bool cut = false;
};
LinesInView lines_in_view(HWND edit) {
  auto* e = dynamic_cast<QPlainTextEdit*>(d::get_local(edit)->outer);
  LinesInView v;
  if (!e) return v;
  const QRect view = e->viewport()->rect();
  auto top_of = [e](int block) {
    QTextCursor c(e->document()->findBlockByNumber(block));
    return e->cursorRect(c).top();
  };
  v.line = top_of(1) - top_of(0);
  v.below_margin = view.height() - static_cast<int>(e->document()->documentMargin());
  for (int i = 0; i < e->document()->blockCount(); ++i) {
    const QRect r(view.left(), top_of(i), view.width(), v.line);
    if (!r.intersects(view)) continue;
    if (view.contains(r)) ++v.whole;
    else v.cut = true;
  }
  return v;
}

TEST_F(LayoutTest, ScrollingReadOnlyTextShowsWholeLines) {
  ui.on_dialog([](vtest::DialogDriver& dd) {
    const struct {
      int id;
      bool whole_lines;
    } edits[] = {{20, true}, {21, true}, {22, true}, {23, false}};
    for (const auto& c : edits) {
      const LinesInView v = lines_in_view(dd.item(c.id));
      ASSERT_GT(v.line, 0) << c.id;
      if (!c.whole_lines) {
        RECT r{0, 0, 0, 43};
        MapDialogRect(dd.handle(), &r);
        EXPECT_EQ(d::get_local(dd.item(c.id))->outer->height(), r.bottom) << c.id << ": keeps its height";
        continue;
      }
      EXPECT_GE(v.whole, 1) << c.id;
      EXPECT_FALSE(v.cut) << c.id;
      EXPECT_EQ(v.below_margin % v.line, 0) << c.id << ": " << v.below_margin << " px in lines of " << v.line;
    }
    // A fixed-pitch font of another height: still whole lines.
    HFONT fixed = CreateFont(15, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x31, "Courier New");
    SendMessage(dd.item(21), WM_SETFONT, reinterpret_cast<WPARAM>(fixed), TRUE);
    const LinesInView v = lines_in_view(dd.item(21));
    EXPECT_FALSE(v.cut);
    EXPECT_EQ(v.below_margin % v.line, 0) << v.below_margin << " px in lines of " << v.line;
    shot(dd, "win_edits");
    SendMessage(dd.item(21), WM_SETFONT, 0, TRUE);
    DeleteObject(fixed);
    dd.click(IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kEditDialog, nullptr, edits_proc, 0), IDOK);
}

}  // namespace
