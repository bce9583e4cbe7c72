// The standard controls: buttons, edits, statics, list and combo boxes,
// scroll bars and the status bar, and the dialog-item helpers.
#include "internal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QHBoxLayout>
#include <QFrame>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::win::detail {
namespace {

// Implements the standard controls as window procedures on top of Qt widgets. A program's message
// changes the state kept in Window and its ControlState, and the qt_ functions then bring the
// widget into line. User actions travel the other way: they arrive as kMsgUser messages, update
// the same state and are reported to the parent as notifications. The dialog helpers find a child
// by id and send it those messages. Key messages feed a shared key table, which also drives the
// lock indicators of the status bars.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A room of 0 means no limit: the caller's buffer must then hold the text and its terminator.
// Otherwise room counts the terminator too, so "COM10" with room 4 gives "COM" and returns 3.
LRESULT copy_out(const std::string& text, LPSTR out, std::size_t room) {
  if (!out) return LB_ERR;
  std::size_t n = room ? std::min(text.size(), room - 1) : text.size();
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

std::string text_arg(LPARAM lp) { return lp ? std::string(reinterpret_cast<LPCSTR>(lp)) : std::string(); }

// ---- Buttons ----

bool is_radio(Window* w) {
  // The low four bits of the style are a button type, a number and not a set of flags, so they are
  // compared as a whole.
  DWORD t = w->style & 0x0F;
  return w->cls->kind == Kind::Button && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON);
}

// The radio buttons of the group around `h` (bounded by WS_GROUP items).
std::vector<HWND> radio_group(HWND h) {
  Window* w = get_local(h);
  std::vector<HWND> out;
  Window* p = w ? get_local(w->parent) : nullptr;
  // Without a local parent there are no siblings to search, and the empty result means a click
  // changes no check mark.
  if (!p) return out;
  auto& kids = p->children;
  auto it = std::find(kids.begin(), kids.end(), h);
  if (it == kids.end()) return out;
  std::size_t i = static_cast<std::size_t>(it - kids.begin());
  // Walks back to the nearest item with WS_GROUP, or to the first child, then forward until the
  // next WS_GROUP. In the demo's dialog a click on 206 walks back to 205, stops ahead at OK and
  // yields 205 and 206. Other controls inside the group are passed over.
  std::size_t start = i;
  while (start > 0 && !(get_local(kids[start])->style & WS_GROUP)) --start;
  for (std::size_t k = start; k < kids.size(); ++k) {
    Window* c = get_local(kids[k]);
    if (k > start && (c->style & WS_GROUP)) break;
    if (is_radio(c)) out.push_back(kids[k]);
  }
  return out;
}

// Does what a click means for each button type. Only the automatic types change their own check;
// the others just notify, and the program sets the mark itself.
void button_click(HWND h) {
  Window* w = get_local(h);
  if (!w || !w->enabled) return;
  DWORD t = w->style & 0x0F;
  switch (t) {
    case BS_AUTOCHECKBOX:
      w->ctl->check = w->ctl->check ? 0 : 1;
      break;
    case BS_AUTO3STATE:
      // Cycles through unchecked, checked and indeterminate: 0, 1, 2 and back to 0.
      w->ctl->check = (w->ctl->check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON:
      for (HWND r : radio_group(h)) {
        Window* rw = get_local(r);
        rw->ctl->check = r == h ? 1 : 0;
        qt_sync_control(*rw);
      }
      break;
  }
  qt_sync_control(*w);
  // Comes last so that the parent's handler reads the new check state. The handler may also
  // destroy the button, so w must not be used after this call.
  notify_parent(h, BN_CLICKED);
}

// ---- Edits ----

void edit_read(Window& w) {
  // A read-only edit shows what the program gave it: that text stays as it is.
  if (w.style & ES_READONLY) return;
  if (auto* e = dynamic_cast<QLineEdit*>(w.outer)) {
    w.text = plat::text::utf8_to_ansi(e->text().toStdString());
  } else if (auto* pe = dynamic_cast<QPlainTextEdit*>(w.outer)) {
    // The widget separates lines with a bare newline while the control's text uses CR LF, so
    // "a\nb" is stored as "a\r\nb".
    std::string t = plat::text::utf8_to_ansi(pe->toPlainText().toStdString());
    std::string out;
    for (char c : t) {
      if (c == '\n') out += '\r';
      out += c;
    }
    w.text = out;
  }
}

}  // namespace
// Converts in place and byte by byte, so the length never changes. The cast to unsigned char is
// needed because the C functions are undefined for negative values, which ANSI letters above 127
// would give. With both styles set, lower case wins because it runs last.
void case_convert(Window& w, std::string& s) {
  if (w.style & ES_UPPERCASE)
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (w.style & ES_LOWERCASE)
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
namespace {

// ---- Lists ----

int sorted_position(const std::vector<ListItem>& items, const std::string& text) {
  // Finds the first item greater than the text, ignoring case, so equal texts go after those
  // already there. Adding "BETA" to "Alpha", "beta", "Gamma" gives position 2. The result is only
  // meaningful while the list is in order, which inserting at a chosen index can upset.
  std::string key = lower(text);
  int i = 0;
  for (; i < static_cast<int>(items.size()); ++i)
    if (lower(items[static_cast<std::size_t>(i)].text) > key) break;
  return i;
}

int find_prefix(const std::vector<ListItem>& items, int start, const std::string& text, bool exact) {
  int n = static_cast<int>(items.size());
  if (n == 0) return -1;
  std::string key = lower(text);
  // The search begins after start and wraps round, trying start itself last: with 4 items and
  // start 2 the order is 3, 0, 1, 2. A start of -1, or one out of range, begins at the top. An
  // empty prefix matches the first item tried.
  int from = (start < -1 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    std::string t = lower(items[static_cast<std::size_t>(i)].text);
    if (exact ? t == key : t.compare(0, key.size(), key) == 0) return i;
  }
  return -1;
}

}  // namespace

LRESULT button_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Window* w = get_local(h);
  if (!w) return 0;
  ControlState& c = *w->ctl;
  DWORD t = w->style & 0x0F;
  switch (m) {
    case BM_GETCHECK:
      return c.check;
    case BM_SETCHECK:
      // Sets just this button and sends no notification. Clearing the rest of a radio group is
      // left to the caller, as CheckRadioButton does.
      c.check = static_cast<UINT>(wp);
      qt_sync_control(*w);
      return 0;
    case BM_GETSTATE:
      // Packs three facts into one number: the check in the low two bits, 4 for pushed and 8 for
      // focus. A checked button with the focus gives 9.
      return static_cast<LRESULT>(c.check | (c.pushed ? 4 : 0) | (GetFocus() == h ? 8 : 0));
    case BM_SETSTATE:
      c.pushed = wp != 0;
      return 0;
    case BM_SETSTYLE:
      w->style = (w->style & ~0x0FUL) | (static_cast<DWORD>(wp) & 0x0F);
      qt_sync_control(*w);
      return 0;
    case BM_CLICK:
      button_click(h);
      return 0;
    case kMsgUserClick:
      if (!w->enabled) return 0;
      // A user's click takes the focus first, unlike BM_CLICK. button_click then looks the window
      // up again by its handle, so a button destroyed by a focus handler is noticed there.
      if (t != BS_GROUPBOX) SetFocus(h);
      button_click(h);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE) button_click(h);
      return 0;
    case WM_GETDLGCODE:
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case WM_ENABLE:
      qt_update(*w, false);
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

// The widget holds what the user has typed and w->text is the control's own copy. Branches that
// need the current text call edit_read first to refresh that copy; a read-only edit skips this,
// because its copy is the authority.
LRESULT edit_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Window* w = get_local(h);
  if (!w) return 0;
  ControlState& c = *w->ctl;
  switch (m) {
    case WM_SETTEXT: {
      std::string s = text_arg(lp);
      case_convert(*w, s);
      w->text = s;
      qt_text(*w);
      // Text set by the program counts as unmodified, whereas post_typed sets the flag. The parent
      // is notified in either case.
      c.modified = false;
      notify_parent(h, EN_UPDATE);
      notify_parent(h, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      edit_read(*w);
      return DefWindowProc(h, m, wp, lp);
    case EM_LIMITTEXT:
      c.limit = wp ? static_cast<int>(wp) : 0;
      qt_sync_control(*w);
      return 0;
    case EM_GETMODIFY:
      return c.modified;
    case EM_SETMODIFY:
      c.modified = wp != 0;
      return 0;
    case EM_SETREADONLY:
      // Must run before the style changes: once ES_READONLY is set, edit_read returns at once and
      // anything typed since the last read would be missing from w->text.
      edit_read(*w);
      if (wp) w->style |= ES_READONLY;
      else w->style &= ~static_cast<DWORD>(ES_READONLY);
      qt_sync_control(*w);
      return TRUE;
    case EM_SETSEL: {
      // The start is in the low word and the end in the high word. An end of 0xFFFF, or one past
      // the text, means the end of the text; a start of 0xFFFF removes the selection. Qt wants a
      // length, so 2 and 5 become setSelection(2, 3).
      int a = LOWORD(static_cast<DWORD>(lp)), b = HIWORD(static_cast<DWORD>(lp));
      if (auto* e = dynamic_cast<QLineEdit*>(w->outer)) {
        int len = static_cast<int>(e->text().size());
        if (b == 0xFFFF || b > len) b = len;
        if (a == 0xFFFF) e->deselect();
        else e->setSelection(a, b - a);
      }
      return 0;
    }
    case EM_GETSEL:
      if (auto* e = dynamic_cast<QLineEdit*>(w->outer)) {
        int a = e->selectionStart(), n = static_cast<int>(e->selectedText().size());
        // Qt reports -1 when nothing is selected. Both halves of the result then hold the cursor
        // position, which callers read as an empty selection.
        if (a < 0) a = e->cursorPosition(), n = 0;
        return MAKELONG(static_cast<WORD>(a), static_cast<WORD>(a + n));
      }
      return 0;
    case EM_REPLACESEL: {
      std::string s = text_arg(lp);
      case_convert(*w, s);
      if (w->style & ES_READONLY) {
        // The program's output goes at the end of a read-only edit.
        w->text += s;
        qt_text(*w);
      } else if (auto* e = dynamic_cast<QLineEdit*>(w->outer)) {
        e->insert(QString::fromStdString(plat::text::ansi_to_utf8(s)));
      } else if (auto* pe = dynamic_cast<QPlainTextEdit*>(w->outer)) {
        c.in_set_text = true;
        pe->insertPlainText(QString::fromStdString(plat::text::ansi_to_utf8(edit_display_text(s))));
        c.in_set_text = false;
      }
      // Brings the inserted text into w->text before the parent hears of it. For a read-only edit
      // this does nothing, which is why that branch appends to w->text itself.
      edit_read(*w);
      notify_parent(h, EN_UPDATE);
      notify_parent(h, EN_CHANGE);
      return 0;
    }
    case EM_GETLINECOUNT:
      edit_read(*w);
      return static_cast<LRESULT>(edit_lines(w->text).size());
    case EM_LINELENGTH: {
      edit_read(*w);
      auto lines = edit_lines(w->text);
      return lines.empty() ? 0 : static_cast<LRESULT>(lines.front().size());
    }
    case EM_GETLINE: {
      edit_read(*w);
      auto lines = edit_lines(w->text);
      auto* out = reinterpret_cast<LPSTR>(lp);
      if (!out || wp >= lines.size()) return 0;
      WORD room;
      // The caller passes the buffer's capacity in its first two bytes, so they must be read
      // before the line is copied over them. No terminator is written: "hello" with a capacity of
      // 4 gives "hell" and returns 4, and the caller must rely on that count.
      std::memcpy(&room, out, sizeof room);
      std::string& line = lines[wp];
      std::size_t n = std::min<std::size_t>(line.size(), room);
      std::memcpy(out, line.data(), n);
      return static_cast<LRESULT>(n);
    }
    case EM_LINESCROLL:
    case EM_SCROLL:
      if (auto* pe = dynamic_cast<QPlainTextEdit*>(w->outer)) {
        QScrollBar* sb = pe->verticalScrollBar();
        // EM_SCROLL takes a scroll code in wp and moves by 1 line or by a fixed page of 10.
        // EM_LINESCROLL takes a signed count in the low word of lp, so 0xFFFF scrolls up one line.
        // Qt keeps the resulting value within the scroll bar's range.
        int lines = m == EM_SCROLL ? (wp == SB_LINEDOWN ? 1 : wp == SB_LINEUP ? -1 : wp == SB_PAGEDOWN ? 10 : wp == SB_PAGEUP ? -10 : 0)
                                   : static_cast<int>(static_cast<short>(LOWORD(static_cast<DWORD>(lp))));
        sb->setValue(sb->value() + lines);
        return TRUE;
      }
      return FALSE;
    case EM_GETFIRSTVISIBLELINE:
      if (auto* pe = dynamic_cast<QPlainTextEdit*>(w->outer)) return pe->verticalScrollBar()->value();
      return 0;
    case kMsgUserNotify:
      edit_read(*w);
      notify_parent(h, EN_UPDATE);
      notify_parent(h, EN_CHANGE);
      return 0;
    case WM_SETFOCUS:
      notify_parent(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      notify_parent(h, EN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Only a multiline edit that asks for it keeps Enter for itself; in other edits Enter stays
      // with the dialog and its default button.
      if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT static_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Window* w = get_local(h);
  if (!w) return 0;
  bool icon = (w->style & 0x1F) == SS_ICON;
  switch (m) {
    case WM_CREATE:
      // An icon static shows the icon its text names, at the icon's size.
      if (icon) {
        // The window text serves as the icon's name here. The rectangle is then forced to the
        // icon's size, whatever size was asked for, and has to be set before qt_geometry passes it
        // on.
        w->ctl->icon = icon_for_static(w->instance, w->text);
        w->rect.right = w->rect.left + kIconSize;
        w->rect.bottom = w->rect.top + kIconSize;
        qt_geometry(*w);
        qt_sync_control(*w);
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON: {
      if (!icon) return 0;
      // The previous icon is handed back and not destroyed, so the caller remains responsible for
      // it.
      HICON old = w->ctl->icon;
      w->ctl->icon = reinterpret_cast<HICON>(wp);
      qt_sync_control(*w);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return icon ? reinterpret_cast<LRESULT>(w->ctl->icon) : 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT listbox_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Window* w = get_local(h);
  if (!w) return 0;
  ControlState& c = *w->ctl;
  auto& items = c.items;
  // Counted before the message is handled. Code that adds or removes items must ask items.size()
  // again, as select_one does.
  int n = static_cast<int>(items.size());
  // A 16-bit index is sign-extended so that 0xFFFF means -1. Anything larger is taken as a full
  // integer, which turns a WPARAM of -1 into -1 as well.
  int index = static_cast<int>(static_cast<std::intptr_t>(static_cast<short>(wp & 0xFFFF)));
  if (wp > 0xFFFF) index = static_cast<int>(wp);
  bool multi = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  bool notify = (w->style & LBS_NOTIFY) != 0;
  // Keeps the three records of a selection in step: the flag on each item, c.cur and the caret. An
  // index out of range clears the selection but leaves the caret where it was.
  auto select_one = [&](int i) {
    for (auto& it : items) it.selected = false;
    c.cur = (i >= 0 && i < static_cast<int>(items.size())) ? i : -1;
    if (c.cur >= 0) {
      items[static_cast<std::size_t>(c.cur)].selected = true;
      c.caret = c.cur;
    }
  };
  switch (m) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      int at;
      if (m == LB_ADDSTRING) at = (w->style & LBS_SORT) ? sorted_position(items, text_arg(lp)) : n;
      else {
        if (index == -1) index = n;
        if (index < 0 || index > n) return LB_ERR;
        at = index;
      }
      items.insert(items.begin() + at, ListItem{text_arg(lp), 0, false});
      // Keeps the selection on the same item: with item 2 selected, an insertion at 1 makes it 3.
      // With no selection c.cur is -1, which is below any position, and stays so.
      if (c.cur >= at) ++c.cur;
      qt_list_inserted(*w, at);
      return at;
    }
    case LB_DELETESTRING:
      if (index < 0 || index >= n) return LB_ERR;
      items.erase(items.begin() + index);
      // Deleting the selected item leaves none selected, and a selection further down moves up by
      // one. The caret is pulled back to the last item, or to 0 in an empty list.
      if (c.cur == index) c.cur = -1;
      else if (c.cur > index) --c.cur;
      if (c.caret >= static_cast<int>(items.size())) c.caret = std::max(0, static_cast<int>(items.size()) - 1);
      qt_sync_control(*w);
      return static_cast<LRESULT>(items.size());
    case LB_RESETCONTENT:
      items.clear();
      c.cur = -1;
      c.caret = 0;
      c.top = 0;
      qt_sync_control(*w);
      return 0;
    case LB_GETCOUNT:
      return n;
    case LB_SETCURSEL:
      if (multi) return LB_ERR;
      // An index of -1 is the way to clear the selection, and it still returns LB_ERR. No
      // notification is sent, since LBN_SELCHANGE here stands for the user's choices.
      select_one(index);
      qt_sync_control(*w);
      return (index < 0 || index >= n) ? LB_ERR : index;
    case LB_GETCURSEL:
      if (multi) return n ? c.caret : LB_ERR;
      return c.cur;
    case LB_SETSEL: {
      if (!multi) return LB_ERR;
      // The parameters are the other way round from the neighbouring messages: lp is the index and
      // wp the new state. An index of -1 applies the state to every item and leaves the caret
      // alone.
      int i = static_cast<int>(static_cast<std::intptr_t>(lp));
      if (i == -1) {
        for (auto& it : items) it.selected = wp != 0;
      } else {
        if (i < 0 || i >= n) return LB_ERR;
        items[static_cast<std::size_t>(i)].selected = wp != 0;
        c.caret = i;
      }
      qt_sync_control(*w);
      return 0;
    }
    case LB_GETSEL:
      if (index < 0 || index >= n) return LB_ERR;
      return items[static_cast<std::size_t>(index)].selected ? 1 : 0;
    case LB_GETSELCOUNT:
      if (!multi) return LB_ERR;
      return std::count_if(items.begin(), items.end(), [](const ListItem& it) { return it.selected; });
    case LB_GETSELITEMS: {
      if (!multi) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lp);
      int k = 0;
      // wp is the number of ints the caller's array can hold, so the loop ends when it is full
      // even if more items are selected.
      for (int i = 0; i < n && k < static_cast<int>(wp); ++i)
        if (items[static_cast<std::size_t>(i)].selected) out[k++] = i;
      return k;
    }
    case LB_SELITEMRANGE: {
      if (!multi) return LB_ERR;
      int a = LOWORD(static_cast<DWORD>(lp)), b = HIWORD(static_cast<DWORD>(lp));
      // Both ends are included and the end is cut at the last item. A start above the end changes
      // nothing.
      for (int i = std::max(0, a); i <= b && i < n; ++i) items[static_cast<std::size_t>(i)].selected = wp != 0;
      qt_sync_control(*w);
      return 0;
    }
    case LB_GETTEXT:
      if (index < 0 || index >= n) return LB_ERR;
      // No limit is passed, so the caller must size the buffer from LB_GETTEXTLEN plus one for the
      // terminator.
      return copy_out(items[static_cast<std::size_t>(index)].text, reinterpret_cast<LPSTR>(lp), 0);
    case LB_GETTEXTLEN:
      if (index < 0 || index >= n) return LB_ERR;
      return static_cast<LRESULT>(items[static_cast<std::size_t>(index)].text.size());
    case LB_SETITEMDATA:
      if (index < 0 || index >= n) return LB_ERR;
      // Item data is cut to a DWORD, so a 64-bit pointer doesn't survive being stored here.
      items[static_cast<std::size_t>(index)].data = static_cast<DWORD>(lp);
      return 0;
    case LB_GETITEMDATA:
      if (index < 0 || index >= n) return LB_ERR;
      return items[static_cast<std::size_t>(index)].data;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return find_prefix(items, index, text_arg(lp), m == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      if (multi) return LB_ERR;
      int i = find_prefix(items, index, text_arg(lp), false);
      if (i < 0) return LB_ERR;
      select_one(i);
      qt_sync_control(*w);
      return i;
    }
    case LB_SETTABSTOPS: {
      c.tabstops.clear();
      auto* stops = reinterpret_cast<const int*>(lp);
      if (wp == 1 && stops) c.tabstops.push_back(stops[0]);
      else
        for (WPARAM i = 0; stops && i < wp; ++i) c.tabstops.push_back(stops[i]);
      qt_sync_control(*w);
      return TRUE;
    }
    case LB_SETCARETINDEX:
      if (index < 0 || index >= n) return LB_ERR;
      c.caret = index;
      if (!multi) select_one(index);
      qt_sync_control(*w);
      return 0;
    case LB_GETCARETINDEX:
      return c.caret;
    case LB_SETTOPINDEX:
      if (index < 0 || index >= n) return LB_ERR;
      c.top = index;
      qt_list_top(*w);
      return 0;
    case LB_GETTOPINDEX:
      return c.top;
    case kMsgUserSelect: {
      int i = static_cast<int>(wp);
      if (!multi) {
        // Compared before select_one overwrites c.cur. Choosing the row that is already selected
        // therefore sends no LBN_SELCHANGE, while a double click is reported regardless.
        bool changed = c.cur != i;
        select_one(i);
        if (lp == 1) {
          if (notify) notify_parent(h, LBN_DBLCLK);
        } else if (notify && changed) {
          notify_parent(h, LBN_SELCHANGE);
        }
      } else {
        if (i >= 0) c.caret = i;
        if (notify) notify_parent(h, lp == 1 ? LBN_DBLCLK : LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (!(w->style & LBS_WANTKEYBOARDINPUT)) return 0;
      int caret = multi ? c.caret : c.cur;
      LRESULT r = SendMessage(w->parent, WM_VKEYTOITEM,
                              MAKELONG(static_cast<WORD>(wp), static_cast<WORD>(caret < 0 ? 0 : caret)),
                              reinterpret_cast<LPARAM>(h));
      // The parent's handler may have destroyed the list, in which case w and c no longer refer to
      // anything, so this test must come first. A reply of -2 says the parent dealt with the key,
      // 0 or more names the item to select, and other replies fall through to the usual movement.
      if (!get_local(h) || r == -2) return 0;
      int target = -1;
      if (r >= 0) target = static_cast<int>(r);
      else if (wp == VK_UP) target = std::max(0, caret - 1);
      else if (wp == VK_DOWN) target = std::min(n - 1, caret + 1);
      else if (wp == VK_HOME) target = 0;
      else if (wp == VK_END) target = n - 1;
      // Rejects the -1 left by other keys or by an empty list, and also a move that stays put,
      // such as Up on the first item. With nothing selected, Down goes from -1 to item 0.
      if (target >= 0 && target < n && target != c.cur) {
        select_one(target);
        qt_sync_control(*w);
        if (notify) notify_parent(h, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_SETFOCUS:
      if (notify) notify_parent(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (notify) notify_parent(h, LBN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT combobox_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Window* w = get_local(h);
  if (!w) return 0;
  ControlState& c = *w->ctl;
  auto& items = c.items;
  int n = static_cast<int>(items.size());
  int index = static_cast<int>(static_cast<short>(wp & 0xFFFF));
  if (wp > 0xFFFF) index = static_cast<int>(wp);
  bool droplist = (w->style & 0x3) == CBS_DROPDOWNLIST;
  // The text follows the selected item. When the selection is cleared a drop-down list loses its
  // text, but an editable combo keeps what was typed, which is why CB_RESETCONTENT clears that
  // separately.
  auto select = [&](int i) {
    c.cur = (i >= 0 && i < static_cast<int>(items.size())) ? i : -1;
    if (c.cur >= 0) w->text = items[static_cast<std::size_t>(c.cur)].text;
    else if (droplist) w->text.clear();
  };
  switch (m) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      int at;
      if (m == CB_ADDSTRING) at = (w->style & CBS_SORT) ? sorted_position(items, text_arg(lp)) : n;
      else {
        if (index == -1) index = n;
        if (index < 0 || index > n) return CB_ERR;
        at = index;
      }
      items.insert(items.begin() + at, ListItem{text_arg(lp), 0, false});
      if (c.cur >= at) ++c.cur;
      qt_list_inserted(*w, at);
      return at;
    }
    case CB_DELETESTRING:
      if (index < 0 || index >= n) return CB_ERR;
      items.erase(items.begin() + index);
      if (c.cur == index) select(-1);
      else if (c.cur > index) --c.cur;
      qt_sync_control(*w);
      return static_cast<LRESULT>(items.size());
    case CB_RESETCONTENT:
      items.clear();
      select(-1);
      if (!droplist) w->text.clear();
      qt_sync_control(*w);
      return CB_OKAY;
    case CB_GETCOUNT:
      return n;
    case CB_GETCURSEL:
      return c.cur;
    case CB_SETCURSEL:
      select(index);
      qt_sync_control(*w);
      return (index < 0 || index >= n) ? CB_ERR : index;
    case CB_GETLBTEXT:
      if (index < 0 || index >= n) return CB_ERR;
      return copy_out(items[static_cast<std::size_t>(index)].text, reinterpret_cast<LPSTR>(lp), 0);
    case CB_GETLBTEXTLEN:
      if (index < 0 || index >= n) return CB_ERR;
      return static_cast<LRESULT>(items[static_cast<std::size_t>(index)].text.size());
    case CB_SETITEMDATA:
      if (index < 0 || index >= n) return CB_ERR;
      items[static_cast<std::size_t>(index)].data = static_cast<DWORD>(lp);
      return CB_OKAY;
    case CB_GETITEMDATA:
      if (index < 0 || index >= n) return CB_ERR;
      return items[static_cast<std::size_t>(index)].data;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return find_prefix(items, index, text_arg(lp), m == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      int i = find_prefix(items, index, text_arg(lp), false);
      if (i < 0) return CB_ERR;
      select(i);
      qt_sync_control(*w);
      return i;
    }
    case CB_LIMITTEXT:
      c.limit = static_cast<int>(wp);
      return TRUE;
    case CB_SHOWDROPDOWN:
    case CB_GETDROPPEDSTATE:
      return 0;
    case WM_SETTEXT: {
      std::string t = text_arg(lp);
      if (droplist) {
        // A drop-down list can show only its own items, so setting its text means selecting the
        // item that equals it apart from case. Without such an item the call fails and the
        // selection stays.
        int i = find_prefix(items, -1, t, true);
        if (i < 0) return CB_ERR;
        select(i);
        qt_sync_control(*w);
        return TRUE;
      }
      w->text = t;
      qt_text(*w);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (!droplist) {
        if (auto* cb = dynamic_cast<QComboBox*>(w->outer); cb && cb->isEditable())
          w->text = plat::text::utf8_to_ansi(cb->currentText().toStdString());
      }
      return DefWindowProc(h, m, wp, lp);
    case kMsgUserSelect:
      select(static_cast<int>(wp));
      notify_parent(h, CBN_SELCHANGE);
      return 0;
    case kMsgUserNotify:
      // The typed text is fetched before the parent is told, so its handler sees the new text.
      // Here wp is itself the notification code to pass on, such as the CBN_EDITCHANGE from
      // post_typed.
      if (auto* cb = dynamic_cast<QComboBox*>(w->outer); cb && cb->isEditable())
        w->text = plat::text::utf8_to_ansi(cb->currentText().toStdString());
      notify_parent(h, static_cast<int>(wp));
      return 0;
    case WM_SETFOCUS:
      notify_parent(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      notify_parent(h, CBN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT scrollbar_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Window* w = get_local(h);
  if (!w) return 0;
  ControlState& c = *w->ctl;
  switch (m) {
    case SBM_SETPOS: {
      int old = c.pos;
      // std::clamp is undefined when its lower bound exceeds the upper, so a reversed range is
      // treated as the single value c.min. With a range of 0 to 100, a position of 150 becomes
      // 100. The caller gets the previous position.
      c.pos = std::clamp(static_cast<int>(wp), c.min, std::max(c.min, c.max));
      qt_sync_control(*w);
      return old;
    }
    case SBM_GETPOS:
      return c.pos;
    case SBM_SETRANGE:
      c.min = static_cast<int>(wp);
      c.max = static_cast<int>(lp);
      c.pos = std::clamp(c.pos, c.min, std::max(c.min, c.max));
      qt_sync_control(*w);
      return TRUE;
    case SBM_GETRANGE:
      if (wp) *reinterpret_cast<int*>(wp) = c.min;
      if (lp) *reinterpret_cast<int*>(lp) = c.max;
      return TRUE;
  }
  return DefWindowProc(h, m, wp, lp);
}

// The status bar's gadgets are labels in its frame; the text of gadget 0 is
// also the window text.
LRESULT statusbar_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SETTEXT) {
    // Shows the text in gadget 0, after which the default handling takes it as window text. The
    // reverse doesn't happen: set_status_text alone sends no WM_SETTEXT, so the two cannot call
    // each other endlessly.
    plat::win::set_status_text(h, 0, text_arg(lp));
    return DefWindowProc(h, m, wp, lp);
  }
  return DefWindowProc(h, m, wp, lp);
}

}  // namespace plat::win::detail

using namespace plat::win::detail;

// ---- Dialog item helpers ----

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND c = GetDlgItem(dialog, id);
  // A missing control also yields 0, which the caller cannot tell from a genuine answer of 0.
  return c ? SendMessage(c, message, wparam, lparam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR out, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (out && size > 0) out[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowText(c, out, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  char buf[32];
  if (is_signed) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemText(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  char buf[64];
  // A missing control leaves an empty string in buf, so the parsing below still reads defined data
  // and reports failure.
  GetDlgItemText(dialog, id, buf, sizeof buf);
  if (translated) *translated = FALSE;
  const char* p = buf;
  while (*p == ' ') ++p;
  char* end = nullptr;
  long long v = std::strtoll(p, &end, 10);
  if (end == p) return 0;
  while (*end == ' ') ++end;
  // Spaces may follow the number but nothing else: "12 " is 12, while "12a" fails.
  if (*end) return 0;
  // The wider type lets both 32-bit ranges be checked before narrowing; the product is
  // -2147483648. A signed "-5" returns 4294967291, which the caller casts back to int. Since
  // failure returns 0 too, only translated tells it from a real zero.
  if (is_signed ? (v < -32768LL * 65536 || v > 2147483647LL) : (v < 0 || v > 4294967295LL)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  // Goes by the ids from first to last inclusive and not by WS_GROUP, so the buttons need
  // neighbouring ids. Gaps are skipped, and a check outside the range clears them all.
  for (int id = first; id <= last; ++id) {
    if (HWND c = GetDlgItem(dialog, id)) SendMessage(c, BM_SETCHECK, id == check ? 1 : 0, 0);
  }
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL) {
  // Only scroll bars that are windows of their own are handled; for a window's built-in bars the
  // call does nothing.
  if (bar != SB_CTL) return 0;
  return static_cast<int>(SendMessage(window, SBM_SETPOS, static_cast<WPARAM>(pos), 0));
}

int GetScrollPos(HWND window, int bar) {
  if (bar != SB_CTL) return 0;
  return static_cast<int>(SendMessage(window, SBM_GETPOS, 0, 0));
}

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL) {
  if (bar != SB_CTL) return FALSE;
  return SendMessage(window, SBM_SETRANGE, static_cast<WPARAM>(min), max) != 0;
}

BOOL GetScrollRange(HWND window, int bar, int* min, int* max) {
  if (bar != SB_CTL) return FALSE;
  return SendMessage(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max)) != 0;
}

// ---- Keys ----

namespace {
// One byte for each virtual key: 0x80 while it is down and 1 for the toggled state of a lock key.
BYTE g_keys[256];
}

short GetKeyState(int virtual_key) {
  BYTE k = g_keys[virtual_key & 0xFF];
  // Down becomes the sign bit of the short, so callers can test for a negative result, and bit 0
  // gives the toggle.
  return static_cast<short>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

namespace plat::win::detail {
void key_message_taken(const MSG& m) {
  if (m.message < WM_KEYDOWN || m.message > WM_SYSKEYUP) return;
  bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  int vk = static_cast<int>(m.wParam & 0xFF);
  // Shift, Control and Alt are taken from bits 25, 26 and 29 of each key message, so they are
  // right even if their own key messages went elsewhere. The toggle bit is kept. The key that was
  // pressed is recorded afterwards and so overrides these bits when it is a modifier itself.
  g_keys[VK_SHIFT] = static_cast<BYTE>((g_keys[VK_SHIFT] & 1) | ((m.lParam >> 25) & 1 ? 0x80 : 0));
  g_keys[VK_CONTROL] = static_cast<BYTE>((g_keys[VK_CONTROL] & 1) | ((m.lParam >> 26) & 1 ? 0x80 : 0));
  g_keys[VK_MENU] = static_cast<BYTE>((g_keys[VK_MENU] & 1) | ((m.lParam >> 29) & 1 ? 0x80 : 0));
  if (down) {
    // A lock flips only when the key was up before, so auto-repeat doesn't flip it again. Caps
    // Lock goes from 0 to 0x81 when pressed, to 1 when released and to 0x80 at the next press.
    if (!(g_keys[vk] & 0x80) && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) g_keys[vk] ^= 1;
    g_keys[vk] |= 0x80;
  } else {
    g_keys[vk] &= 0x7F;
  }
  refresh_lock_indicators();
}
}  // namespace plat::win::detail

namespace plat::win {

// Posts the message a user's click produces, so the button takes the focus and a disabled one
// ignores it. Nothing has happened yet when this returns; the loop must run first.
void post_click(HWND button) { PostMessage(button, detail::kMsgUserClick, 0, 0); }

void post_select(HWND list, int index, bool double_click) {
  // A combo box shows the user's choice at once, as the toolkit's does.
  detail::Window* w = detail::get_local(list);
  if (auto* cb = w ? dynamic_cast<QComboBox*>(w->outer) : nullptr; cb && index >= 0 && index < cb->count()) {
    // Silences the widget's own index signal, leaving the message posted below to report the
    // choice.
    QSignalBlocker block(cb);
    cb->setCurrentIndex(index);
  }
  PostMessage(list, detail::kMsgUserSelect, static_cast<WPARAM>(index), double_click ? 1 : 0);
}

// Replaces the whole text as if the user had typed it. An edit's case style is applied first and
// its limit second, so "abcd" with ES_UPPERCASE and a limit of 3 becomes "ABC"; a limit of 0 means
// none. The text changes at once, but the parent is notified only when the posted message is
// handled.
void post_typed(HWND edit, const std::string& text) {
  detail::Window* w = detail::get_local(edit);
  if (!w || !w->ctl) return;
  std::string t = text;
  if (w->cls->kind == detail::Kind::Edit) {
    detail::case_convert(*w, t);
    if (w->ctl->limit > 0 && static_cast<int>(t.size()) > w->ctl->limit) t.resize(static_cast<std::size_t>(w->ctl->limit));
  }
  w->text = t;
  w->ctl->in_set_text = true;
  detail::qt_text(*w);
  w->ctl->in_set_text = false;
  w->ctl->modified = true;
  PostMessage(edit, detail::kMsgUserNotify, w->cls->kind == detail::Kind::Edit ? EN_CHANGE : CBN_EDITCHANGE, 0);
}

void post_key(HWND window, int vk, bool shift, bool control, bool alt) {
  // Bits 25 and 26 carry Shift and Control to the key state; 29 is Alt.
  LPARAM flags = 1 | (shift ? (LPARAM(1) << 25) : 0) | (control ? (LPARAM(1) << 26) : 0) | (alt ? (LPARAM(1) << 29) : 0);
  PostMessage(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), flags);
  // The release carries the same modifier bits, plus bits 30 and 31, which mark a key that was
  // down and is now going up.
  PostMessage(window, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), flags | (LPARAM(1) << 30) | (LPARAM(1) << 31));
}

// ---- Status bar ----

namespace {
// texts and labels run in parallel and include the three lock indicators, so an index into one is
// valid for the other. The labels belong to the bar's widget through Qt's parent link; these
// pointers must not be used once the bar is destroyed.
struct Gadgets {
  std::vector<std::string> texts;
  std::vector<QLabel*> labels;
  int unused = 0;
  int locks_at = 0;  // index of the first lock indicator among the labels
};
std::map<HWND, Gadgets>& gadgets() {
  static auto* m = new std::map<HWND, Gadgets>;  // lives to the end of the process
  return *m;
}
}  // namespace

// Widths are given in characters, with before placed left of the lock indicators and after to
// their right. Returns null, and records nothing, if the frame is unknown or the bar can't be
// created.
HWND create_status_bar(HWND frame, const std::vector<int>& before, const std::vector<int>& after,
                       int point_size) {
  Window* f = detail::get_local(frame);
  if (!f) return nullptr;
  HWND sb = CreateWindow("VardoStatusBar", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr,
                         f->instance, nullptr);
  Window* w = detail::get_local(sb);
  if (!w) return nullptr;
  f->status_bar = sb;
  auto* frame_widget = static_cast<QFrame*>(w->outer);
  auto* lay = static_cast<QHBoxLayout*>(frame_widget->layout());
  QFont font = frame_widget->font();
  font.setPointSize(point_size);
  frame_widget->setFont(font);
  QFontMetrics fm(font);
  Gadgets& g = gadgets()[sb];
  auto add = [&](int chars, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), frame_widget);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The width is that of the digit 0 times chars, plus 6 pixels: with 7-pixel digits, 10
    // characters need 76. Gadgets of 20 characters or more also stretch to share the spare room.
    l->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('0')) * chars + 6);
    lay->addWidget(l, chars >= 20 ? 1 : 0);
    g.labels.push_back(l);
    g.texts.emplace_back(text);
  };
  for (int c : before) add(c, "");
  // Must be taken between the two loops, when the labels added so far are exactly those before the
  // locks. The next three are sized for CAPS, NUM and SCRL, in the order refresh_lock_indicators
  // fills them.
  g.locks_at = static_cast<int>(g.labels.size());
  add(4, "");
  add(3, "");
  add(4, "");
  for (int c : after) add(c, "");
  detail::qt_layout_frame(*f);
  return sb;
}

void set_status_text(HWND status_bar, int gadget, const std::string& text) {
  auto it = gadgets().find(status_bar);
  if (it == gadgets().end()) return;
  Gadgets& g = it->second;
  // Gadgets are numbered without the three lock indicators.
  int i = gadget < g.locks_at ? gadget : gadget + 3;
  // In the demo locks_at is 1, so gadget 0 is label 0 and gadget 1 becomes label 4, the last of
  // five. Numbers outside the bar are ignored.
  if (i < 0 || i >= static_cast<int>(g.labels.size())) return;
  g.texts[static_cast<std::size_t>(i)] = text;
  g.labels[static_cast<std::size_t>(i)]->setText(QString::fromStdString(plat::text::ansi_to_utf8(text)));
  // Paints at once, so the text is visible even if the caller starts long work before returning to
  // the loop.
  g.labels[static_cast<std::size_t>(i)]->repaint();
}

std::string status_text(HWND status_bar, int gadget) {
  auto it = gadgets().find(status_bar);
  if (it == gadgets().end()) return {};
  Gadgets& g = it->second;
  // This mapping has to match the one in set_status_text, or a text would be read back from
  // another gadget.
  int i = gadget < g.locks_at ? gadget : gadget + 3;
  if (i < 0 || i >= static_cast<int>(g.texts.size())) return {};
  return g.texts[static_cast<std::size_t>(i)];
}

}  // namespace plat::win

namespace plat::win::detail {
// Refreshes the lock indicators from the key state (called by the loop).
void refresh_lock_indicators() {
  for (auto it = gadgets().begin(); it != gadgets().end();) {
    // Bars whose window is gone are dropped before their labels are touched. erase returns the
    // next entry, so the iterator is advanced by hand only for bars that stay.
    if (!IsWindow(it->first)) {
      it = gadgets().erase(it);
      continue;
    }
    Gadgets& g = it->second;
    const char* names[3] = {"CAPS", "NUM", "SCRL"};
    int keys[3] = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};
    for (int k = 0; k < 3; ++k) {
      std::size_t i = static_cast<std::size_t>(g.locks_at + k);
      const char* want = (GetKeyState(keys[k]) & 1) ? names[k] : "";
      // This runs for each key message, so a label is touched only when its lock has really
      // changed.
      if (g.texts[i] != want) {
        g.texts[i] = want;
        g.labels[i]->setText(QString::fromLatin1(want));
      }
    }
    ++it;
  }
}
}  // namespace plat::win::detail

namespace plat::win {

void set_client(HWND frame, HWND client) {
  Window* f = detail::get_local(frame);
  if (!f) return;
  // Stores the handle and lays the frame out at once, so a client created with a placeholder size
  // gets its place here.
  f->client = client;
  detail::qt_layout_frame(*f);
}

HWND client_of(HWND frame) {
  Window* f = detail::get_local(frame);
  // Null means either an unknown frame or one without a client.
  return f ? f->client : nullptr;
}

}  // namespace plat::win
