// Dialogs from templates, the dialog manager (Enter, Esc, Tab), modal runs
// with their nested loop, and message boxes.
#include "internal.h"

#include <plat/clock.h>
#include <plat/module.h>
#include <plat/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plat::win::detail {
namespace {

// Handles of the dialogs now inside run_modal, the innermost last. run_modal adds and removes
// entries; in_modal and modal_stack only read them.
std::vector<HWND> g_modal;
ModalHook g_modal_hook;
MessageBoxHook g_box_hook;

// For these messages the dialog procedure's return value is itself the answer, such as a brush or
// an item index. For the others a nonzero return only means "handled", and msg_result holds the
// answer.
bool returns_value(UINT m) {
  return m == WM_INITDIALOG || (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC) || m == WM_CTLCOLOR ||
         m == WM_VKEYTOITEM || m == WM_CHARTOITEM;
}

// What happens to a message that the dialog procedure declines. DefDlgProc and dialog_class_proc
// both end here; a window without a DialogState gets plain DefWindowProc.
LRESULT dialog_default(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Window* w = get_local(h);
  if (!w || !w->dlg) return DefWindowProc(h, m, wp, lp);
  DialogState& d = *w->dlg;
  switch (m) {
    case WM_CLOSE:
      // Closing becomes a Cancel click, so the close box and Esc reach the same WM_COMMAND
      // handler. Nothing is destroyed here: the dialog stays unless that handler ends it.
      SendMessage(h, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
      return 0;
    case DM_GETDEFID:
      return MAKELONG(static_cast<WORD>(d.def_id), DC_HASDEFID);
    case DM_SETDEFID: {
      // The old default button loses its look before def_id changes, then the new one gains it.
      // The low four style bits hold the button type, so an auto radio button (9) named as default
      // is not turned into a push button.
      HWND old = GetDlgItem(h, d.def_id);
      if (old && (GetWindowLong(old, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      d.def_id = static_cast<int>(wp);
      HWND now = GetDlgItem(h, d.def_id);
      if (now && (GetWindowLong(now, GWL_STYLE) & 0x0F) == BS_PUSHBUTTON)
        SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(static_cast<DWORD>(wp)) != WA_INACTIVE) {
        HWND f = GetFocus();
        // The focus moves only if it is outside this dialog. The remembered control is used if it
        // still exists and is enabled, then the first tab stop, then the dialog itself so that
        // keys still arrive.
        if (!f || top_level_of(f) != h) {
          HWND to = IsWindow(d.last_focus) && IsWindowEnabled(d.last_focus) ? d.last_focus
                                                                            : GetNextDlgTabItem(h, nullptr, FALSE);
          SetFocus(to ? to : h);
        }
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // With a nonzero lParam, wParam is the control to focus; otherwise wParam tells the
      // direction, nonzero meaning backwards.
      HWND to = lp ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(h, GetFocus(), wp != 0);
      if (to) SetFocus(to);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // -1 asks the list box for its own key handling. 0 for a colour message means "no brush",
      // which query_colors takes as "keep the background".
      return m == WM_VKEYTOITEM || m == WM_CHARTOITEM ? -1 : 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

// A horizontal dialog unit is a quarter of base_x, a vertical one an eighth of base_y. With a base
// of 6 by 13, 50 units across are 75 pixels and 14 units down are 22. Multiplying first keeps the
// fraction until the final truncation.
int du_x(const DialogState& d, int v) { return (v * d.base_x) / 4; }
int du_y(const DialogState& d, int v) { return (v * d.base_y) / 8; }

// Queries the dialog's background and text colours (the dialog procedure
// answers WM_CTLCOLORDLG with a brush and sets the text colour on the DC).
void query_colors(HWND h) {
  Window* w = get_local(h);
  if (!w || !w->dlg) return;
  HDC dc = make_dc(nullptr, h);
  // A marker that no RGB colour equals, since those have a zero high byte. If it comes back, the
  // procedure set no text colour and text_color stays as it is.
  SetTextColor(dc, 0xFFFFFFFF);
  LRESULT r = SendMessage(h, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
  COLORREF text = SetTextColor(dc, 0);
  free_dc(dc);
  // The procedure may have destroyed the dialog while answering, so the pointer is fetched again.
  // The DC is freed before this, so the early return doesn't leak it.
  w = get_local(h);
  if (!w) return;
  if (r) {
    bool none = false;
    COLORREF c = brush_color(reinterpret_cast<HBRUSH>(r), &none);
    if (!none) w->dlg->background = c;
  }
  if (text != 0xFFFFFFFF) w->dlg->text_color = text;
  qt_colors(*w);
}

// Builds the hidden window, fills its DialogState, creates the controls and then sends
// WM_INITDIALOG. Modal dialogs are left hidden for run_modal to show. Returns null without a
// template, or if the window is destroyed along the way.
HWND create_from_template(HINSTANCE instance, const plat::res::Dialog* t, HWND owner, DLGPROC proc,
                          LPARAM param, bool modal) {
  if (!t) return nullptr;
  qt_ensure_app();
  int bx = 6, by = 13;
  qt_base_units(t->font_name ? t->font_name : "", t->font_size, &bx, &by);
  // No window exists yet to hold the base units, so a temporary state carries them for du_x and
  // du_y.
  DialogState probe;
  probe.base_x = bx;
  probe.base_y = by;
  int cx = du_x(probe, t->cx), cy = du_y(probe, t->cy);
  int x = du_x(probe, t->x), y = du_y(probe, t->y);
  // Template positions count from the client area of the owner's top-level window, unless
  // DS_ABSALIGN makes them screen positions.
  if (owner && !(t->style & DS_ABSALIGN)) {
    POINT p{x, y};
    ClientToScreen(top_level_of(owner), &p);
    x = p.x, y = p.y;
  }
  const char* cls = t->class_name ? t->class_name : "#32770";
  // Without WS_VISIBLE the user doesn't see the dialog being filled, and without WS_CHILD it
  // becomes a top-level window even if the template says otherwise.
  DWORD style = static_cast<DWORD>(t->style) & ~(WS_VISIBLE | WS_CHILD);
  HWND h = CreateWindowEx(t->ex_style, cls, t->caption ? t->caption : "", style, x, y, cx, cy, owner,
                          nullptr, instance, nullptr);
  Window* w = get_local(h);
  if (!w) return nullptr;
  if (!w->dlg) w->dlg = std::make_unique<DialogState>();
  // A window of a class named by the template is switched to dialog_class_proc, which is what
  // passes its messages on to proc.
  if (t->class_name) w->proc = dialog_class_proc;
  w->dlg->proc = proc;
  w->dlg->modal = modal;
  w->dlg->base_x = bx;
  w->dlg->base_y = by;
  if (t->font_name) {
    w->font_name = t->font_name;
    w->font_points = t->font_size;
  }
  // The client area has the template's size.
  if (w->outer) {
    w->rect = RECT{x, y, x + cx, y + cy};
    qt_geometry(*w);
  }
  if (t->menu) {
    if (HMENU m = LoadMenu(instance, t->menu)) SetMenu(h, m);
    // The menu bar comes on top of the template's client area.
    if (Window* again = get_local(h); again && again->outer) {
      again->rect.bottom += qt_menu_height(*again);
      qt_geometry(*again);
    }
  }
  for (WORD i = 0; i < t->count; ++i) {
    const plat::res::DialogItem& it = t->items[i];
    HWND c = CreateWindowEx(it.ex_style, it.class_name ? it.class_name : "STATIC", it.text ? it.text : "",
                            it.style | WS_CHILD, du_x(probe, it.x), du_y(probe, it.y), du_x(probe, it.cx),
                            du_y(probe, it.cy), h, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(it.id)),
                            instance, nullptr);
    // The class is checked as well, because the same style bits mean other things elsewhere: 1 is
    // centred text in a STATIC. If several buttons claim to be the default, the last one wins.
    if (c && (it.style & 0x0F) == BS_DEFPUSHBUTTON && ieq(it.class_name ? it.class_name : "", "BUTTON"))
      get_local(h)->dlg->def_id = it.id;
    // Creating a control can run code that destroys the dialog; the next item would then have no
    // parent.
    if (!IsWindow(h)) return nullptr;
  }
  HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
  // param reaches the dialog procedure as lParam, which is how DialogBase finds its object. A
  // nonzero answer asks for the default focus.
  LRESULT set_focus = SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  w = get_local(h);
  if (!w) return nullptr;
  // Asked after WM_INITDIALOG, so that brushes the procedure creates there already exist.
  query_colors(h);
  w = get_local(h);
  if (!w) return nullptr;
  // The tab stop is looked up again because WM_INITDIALOG may have hidden or disabled controls. It
  // is only recorded here; the focus is set once the window is shown.
  if (set_focus && !w->dlg->ended) w->dlg->last_focus = GetNextDlgTabItem(h, nullptr, FALSE);
  else if (!w->dlg->last_focus) w->dlg->last_focus = nullptr;
  if (!modal && (t->style & WS_VISIBLE)) {
    ShowWindow(h, SW_SHOW);
    if (Window* again = get_local(h); again && again->dlg->last_focus) SetFocus(again->dlg->last_focus);
  }
  return h;
}

// Disables every other enabled top-level window and returns just the ones it changed. If dialog A
// disabled the main window and box B then opens, B's list holds A but not the main window, so
// closing B leaves the main window disabled until A ends.
std::vector<HWND> disable_others(HWND dialog) {
  std::vector<HWND> out;
  for (HWND t : plat::win::top_level_windows()) {
    if (t == dialog) continue;
    Window* w = get_local(t);
    if (w && w->enabled) {
      EnableWindow(t, FALSE);
      out.push_back(t);
    }
  }
  return out;
}

}  // namespace

// Offers each message to the dialog procedure first and falls back to dialog_default when that
// returns 0.
LRESULT dialog_class_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Window* w = get_local(h);
  if (w && w->dlg && w->dlg->proc) {
    DLGPROC proc = w->dlg->proc;
    // Cleared for each message, so that a result set for an earlier one isn't returned again.
    w->dlg->msg_result = 0;
    INT_PTR r = proc(h, m, wp, lp);
    // The procedure may have destroyed the window, so w is stale until it is looked up again.
    w = get_local(h);
    if (r) {
      if (returns_value(m)) return r;
      return w && w->dlg ? w->dlg->msg_result : 0;
    }
    if (!w) return 0;
  }
  return dialog_default(h, m, wp, lp);
}

// Takes the dialog or any control in it, since the top-level window is looked up first. Without a
// dialog the base is 6, so 8 units give 12 pixels.
int dialog_units_x(HWND dialog, int du) {
  Window* w = get_local(top_level_of(dialog));
  return w && w->dlg ? du_x(*w->dlg, du) : du * 6 / 4;
}

int dialog_units_y(HWND dialog, int du) {
  Window* w = get_local(top_level_of(dialog));
  return w && w->dlg ? du_y(*w->dlg, du) : du * 13 / 8;
}

// Shows the dialog, pumps messages until it ends, then destroys it and returns its result. A
// dialog that was ended during WM_INITDIALOG skips the loop and is never shown. Returns -1 if the
// window no longer exists.
int run_modal(HWND h) {
  Window* w = get_local(h);
  if (!w || !w->dlg) return -1;
  w->dlg->modal = true;
  if (!w->dlg->ended) {
    w->dlg->disabled = disable_others(h);
    g_modal.push_back(h);
    ShowWindow(h, SW_SHOW);
    // Showing the window runs handlers that may already end or destroy the dialog, so its state is
    // checked again before the focus and the hook.
    if (Window* again = get_local(h); again && again->dlg && !again->dlg->ended) {
      if (again->dlg->last_focus) SetFocus(again->dlg->last_focus);
      if (g_modal_hook) g_modal_hook(h);
    }
    for (;;) {
      // Looked up on every turn, because any message may destroy the dialog or set its ended flag.
      Window* cur = get_local(h);
      if (!cur || cur->dlg->ended) break;
      int code = 0;
      if (!plat::win::pump_one(true, &code)) {
        PostQuitMessage(code);  // the main loop must see it too
        // Quitting the program answers the dialog as if it had been cancelled.
        if (Window* again = get_local(h)) {
          again->dlg->ended = true;
          again->dlg->result = IDCANCEL;
        }
        break;
      }
    }
    g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), h), g_modal.end());
  }
  w = get_local(h);
  if (!w) return -1;
  int result = w->dlg->result;
  // Copied along with the result and owner, because the calls below run handlers and DestroyWindow
  // ends the window's state.
  auto disabled = w->dlg->disabled;
  HWND owner = w->owner;
  // The other windows are enabled before the dialog is hidden, so that the owner can become active
  // again.
  for (HWND d : disabled)
    if (IsWindow(d)) EnableWindow(d, TRUE);
  if (IsWindowVisible(h)) ShowWindow(h, SW_HIDE);
  if (IsWindow(owner) && IsWindowVisible(owner)) set_active(owner);
  DestroyWindow(h);
  return result;
}

}  // namespace plat::win::detail

using namespace plat::win::detail;

int DialogBoxIndirectParam(HINSTANCE instance, const plat::res::Dialog* tmpl, HWND owner, DLGPROC proc,
                           LPARAM param) {
  HWND h = create_from_template(instance, tmpl, owner, proc, param, true);
  if (!h) return -1;
  return run_modal(h);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  return DialogBoxIndirectParam(instance, plat::res::find_dialog(instance, name), owner, proc, param);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const plat::res::Dialog* tmpl, HWND owner, DLGPROC proc,
                               LPARAM param) {
  HWND h = create_from_template(instance, tmpl, owner, proc, param, false);
  Window* w = get_local(h);
  // EndDialog during WM_INITDIALOG only sets a flag, and no modal loop exists to act on it, so the
  // window is destroyed here.
  if (w && w->dlg->ended) {
    DestroyWindow(h);
    return nullptr;
  }
  return h;
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateDialogIndirectParam(instance, plat::res::find_dialog(instance, name), owner, proc, param);
}

// Records the result without destroying anything. run_modal notices the flag and cleans up; a
// modeless dialog that is already running stays until someone destroys it.
BOOL EndDialog(HWND dialog, int result) {
  Window* w = get_local(dialog);
  if (!w || !w->dlg) return FALSE;
  w->dlg->ended = true;
  w->dlg->result = result;
  if (!w->dlg->modal) return TRUE;
  PostMessage(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return dialog_default(dialog, message, wparam, lparam);
}

// Converts each edge on its own. With a base of 6 by 13, the rectangle (4, 8, 54, 22) becomes (6,
// 13, 81, 35).
BOOL MapDialogRect(HWND dialog, RECT* r) {
  if (!r || !get_local(dialog)) return FALSE;
  r->left = dialog_units_x(dialog, r->left);
  r->right = dialog_units_x(dialog, r->right);
  r->top = dialog_units_y(dialog, r->top);
  r->bottom = dialog_units_y(dialog, r->bottom);
  return TRUE;
}

// Walks the dialog's direct children that are visible, enabled and have WS_TABSTOP, wrapping at
// both ends. A control that isn't such a stop, or null, gives the first one, or the last when
// going backwards.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = get_local(dialog);
  if (!d) return nullptr;
  std::vector<HWND> stops;
  for (HWND c : d->children) {
    Window* w = get_local(c);
    if (w && (w->style & WS_TABSTOP) && w->visible && w->enabled) stops.push_back(c);
  }
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  std::size_t i = static_cast<std::size_t>(it - stops.begin());
  std::size_t n = stops.size();
  // Adding n first keeps the unsigned index from going below zero: from 0 of 3 backwards is (0 + 3
  // - 1) % 3 = 2.
  return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = get_local(dialog);
  if (!d || !control) return nullptr;
  auto& kids = d->children;
  auto it = std::find(kids.begin(), kids.end(), control);
  if (it == kids.end()) return nullptr;
  std::size_t i = static_cast<std::size_t>(it - kids.begin());
  // The group runs from the nearest control at or before this one with WS_GROUP up to the one
  // before the next WS_GROUP, or to the ends of the child list.
  std::size_t start = i, end = i;
  while (start > 0 && !(get_local(kids[start])->style & WS_GROUP)) --start;
  while (end + 1 < kids.size() && !(get_local(kids[end + 1])->style & WS_GROUP)) ++end;
  std::size_t n = end - start + 1;
  // Tries the group's members in turn, wrapping inside it; the control itself comes last, at k ==
  // n. In a group at 2 to 4, going back from 2 gives 2 + (0 + 3 - 1) % 3 = 4.
  for (std::size_t k = 1; k <= n; ++k) {
    std::size_t j = previous ? start + (i - start + n - k) % n : start + (i - start + k) % n;
    Window* w = get_local(kids[j]);
    if (w->visible && w->enabled) return kids[j];
  }
  return control;
}

// Called from a message loop before dispatch. TRUE means the key has been used up and the message
// must not be dispatched; FALSE leaves it to the control.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  Window* d = get_local(dialog);
  if (!d || !d->dlg || !msg) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return FALSE;
  int vk = static_cast<int>(msg->wParam);
  HWND focus = msg->hwnd;
  // The control with the key is asked which keys it wants for itself; the dialog window is not
  // asked.
  LRESULT code = focus != dialog ? SendMessage(focus, WM_GETDLGCODE, static_cast<WPARAM>(vk),
                                               reinterpret_cast<LPARAM>(msg))
                                 : 0;
  if (code & DLGC_WANTALLKEYS) return FALSE;
  bool handled_key = vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE;
  // The release of a key handled below is swallowed too, so the control doesn't see a key-up
  // without its key-down.
  if (msg->message == WM_KEYUP) return handled_key && !(vk == VK_TAB && (code & DLGC_WANTTAB));
  switch (vk) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return FALSE;
      bool back = GetKeyState(VK_SHIFT) < 0;
      if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), back)) SetFocus(next);
      return TRUE;
    }
    case VK_RETURN: {
      int id;
      HWND f = GetFocus();
      // A focused push button takes Enter ahead of the default one, so tabbing to Cancel and
      // pressing Enter cancels. Otherwise the dialog is asked, which lets its procedure name
      // another default.
      LRESULT fcode = f && IsChild(dialog, f) ? SendMessage(f, WM_GETDLGCODE, 0, 0) : 0;
      if (fcode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) id = GetDlgCtrlID(f);
      else id = LOWORD(static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0)));
      HWND b = GetDlgItem(dialog, id);
      // A disabled button refuses Enter with a beep, while a missing one still sends the command,
      // with a null control.
      if (b && !IsWindowEnabled(b)) {
        MessageBeep(0);
        return TRUE;
      }
      SendMessage(dialog, WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(b));
      return TRUE;
    }
    case VK_ESCAPE: {
      // Esc works without a Cancel button as well; box_proc relies on this to close a plain OK
      // box.
      HWND b = GetDlgItem(dialog, IDCANCEL);
      if (b && !IsWindowEnabled(b)) return TRUE;
      SendMessage(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(b));
      return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return FALSE;
      if (focus == dialog) return FALSE;
      HWND next = GetNextDlgGroupItem(dialog, focus, vk == VK_LEFT || vk == VK_UP);
      if (next && next != focus) {
        SetFocus(next);
        // Arrowing onto an auto radio button also clicks it, so the choice follows the focus.
        // Other controls only get the focus.
        if ((SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            (GetWindowLong(next, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON)
          SendMessage(next, BM_CLICK, 0, 0);
      }
      return TRUE;
    }
  }
  return FALSE;
}

// ---- Message boxes ----

namespace {

struct BoxButton {
  int id;
  const char* text;
};

// Buttons from left to right; their index is what the MB_DEFBUTTON flags count. Unlisted types get
// a single OK.
std::vector<BoxButton> box_buttons(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

INT_PTR box_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m != WM_COMMAND) return FALSE;
  int id = command_id(wp);
  Window* w = get_local(h);
  UINT style = w ? w->dlg->box_style : 0;
  auto buttons = box_buttons(style);
  bool has = std::any_of(buttons.begin(), buttons.end(), [id](const BoxButton& b) { return b.id == id; });
  if (id == IDCANCEL && !has) {
    // Esc: an OK box answers OK; a box without Cancel ignores it.
    if ((style & MB_TYPEMASK) == MB_OK) EndDialog(h, IDOK);
    return TRUE;
  }
  if (has) EndDialog(h, id);
  return TRUE;
}

}  // namespace

// Returns the id of the chosen button, the hook's nonzero answer, or 0 if the window can't be
// created. The call blocks in run_modal until then.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  std::string t = text ? text : "";
  std::string c = caption ? caption : "Error";
  // Without a screen nobody sees the box: a headless station still says what it says.
  if (qt_offscreen()) std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
  if (g_box_hook) {
    // A nonzero answer from the hook replaces the box; 0 lets it appear as usual.
    int r = g_box_hook(owner, t, c, style);
    if (r) return r;
  }
  qt_ensure_app();
  int bx = 6, by = 13;
  qt_base_units("", 0, &bx, &by);
  int text_w = std::min(qt_text_width("", 0, t), 520);
  int lines = 1;
  for (char ch : t)
    if (ch == '\n') ++lines;
  // Allows for wrapping: each full 520 pixels of measured width adds a line, so 1200 pixels
  // without a line break count as three.
  lines += qt_text_width("", 0, t) / 520;
  int icon = (style & MB_ICONMASK) ? 40 : 0;
  auto buttons = box_buttons(style);
  int bw = bx * 12, bh = by * 7 / 4, gap = bx * 2;
  // There is one gap fewer than there are buttons. With bx at 6, three buttons of 72 and gaps of
  // 12 take 3 * 84 - 12 = 240 pixels.
  int buttons_w = static_cast<int>(buttons.size()) * (bw + gap) - gap;
  int cx = std::max(text_w + icon + 3 * gap, buttons_w + 2 * gap);
  int text_h = std::max(lines * by, icon ? 32 : 0);
  int cy = gap + text_h + gap + bh + gap;
  int sx = 0, sy = 0;
  qt_screen_size(&sx, &sy);
  HWND h = CreateWindowEx(WS_EX_DLGMODALFRAME, "#32770", c.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          sx / 2 - cx / 2, sy / 2 - cy / 2, cx, cy, owner, nullptr, nullptr, nullptr);
  Window* w = get_local(h);
  if (!w) return 0;
  w->dlg->proc = box_proc;
  w->dlg->message_box = true;
  w->dlg->box_style = style;
  if (icon) {
    const char* name = nullptr;
    switch (style & MB_ICONMASK) {
      case MB_ICONHAND: name = "#32513"; break;
      case MB_ICONQUESTION: name = "#32514"; break;
      case MB_ICONEXCLAMATION: name = "#32515"; break;
      default: name = "#32516"; break;
    }
    CreateWindow("STATIC", name, WS_CHILD | WS_VISIBLE | SS_ICON, gap, gap, 32, 32, h,
                 reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0xFFFE)), nullptr, nullptr);
  }
  CreateWindow("STATIC", t.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, gap + icon + gap / 2, gap,
               text_w + gap, text_h, h, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0xFFFF)), nullptr,
               nullptr);
  // MB_DEFBUTTON2 is 0x100, which gives index 1. An index past the last button falls back to the
  // first.
  int def = static_cast<int>((style & MB_DEFMASK) >> 8);
  if (def >= static_cast<int>(buttons.size())) def = 0;
  int x = (cx - buttons_w) / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (static_cast<int>(i) == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    CreateWindow("BUTTON", buttons[i].text, bs, x, cy - gap - bh, bw, bh, h,
                 reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(buttons[i].id)), nullptr, nullptr);
    x += bw + gap;
  }
  w = get_local(h);
  // No WM_INITDIALOG is sent for a message box, so the default button and first focus are set by
  // hand before run_modal uses them.
  w->dlg->def_id = buttons[static_cast<std::size_t>(def)].id;
  w->dlg->last_focus = GetDlgItem(h, w->dlg->def_id);
  return run_modal(h);
}

namespace plat::win {

bool in_modal() { return !detail::g_modal.empty(); }
std::vector<HWND> modal_stack() { return detail::g_modal; }
// Also true while a modal dialog is still handling WM_INITDIALOG, since the flag is set at
// creation, before the loop starts.
bool modal_waiting(HWND dialog) {
  const detail::Window* w = detail::get_local(dialog);
  return w && w->dlg && w->dlg->modal && !w->dlg->ended;
}
void set_modal_hook(ModalHook hook) { detail::g_modal_hook = std::move(hook); }
void set_message_box_hook(MessageBoxHook hook) { detail::g_box_hook = std::move(hook); }

}  // namespace plat::win
