// Internals of the window layer shared by its source files.
#pragma once

#include <plat/text.h>
#include <plat/window.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QMenuBar;
class QPainter;
class QIcon;

namespace plat::win::detail {

enum class Kind { Generic, Button, Edit, Static, ListBox, ComboBox, ScrollBar, Dialog, StatusBar };

struct ClassInfo {
  std::string name;
  WNDPROC proc = nullptr;
  UINT style = 0;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  Kind kind = Kind::Generic;
};

struct Attached {
  AttachId id;
  Handler fn;
};

// Per-control data kept by our control procedures.
struct ListItem {
  std::string text;
  DWORD data = 0;
  bool selected = false;
};

struct ControlState {
  // buttons
  UINT check = 0;
  bool pushed = false;
  HBITMAP bitmap = nullptr;
  // list and combo boxes
  std::vector<ListItem> items;
  int cur = -1;
  int caret = 0;
  int top = 0;
  bool top_pending = false;  // a list box scrolls to `top` at the next pass of the loop
  std::vector<int> tabstops;  // dialog units
  // edits
  int limit = 0;
  bool modified = false;
  // statics
  HICON icon = nullptr;
  bool in_set_text = false;
  // scroll bars
  int min = 0, max = 100, pos = 0;
};

struct DialogState {
  bool ended = false;
  int result = 0;
  bool modal = false;
  DLGPROC proc = nullptr;
  LRESULT msg_result = 0;
  LONG_PTR user = 0;
  int base_x = 6, base_y = 13;  // dialog base units of the template font (pixels per 4 / 8 units)
  int def_id = IDOK;
  HWND last_focus = nullptr;
  COLORREF background = 0xFFFFFFFF;  // none
  COLORREF text_color = 0xFFFFFFFF;
  bool message_box = false;
  UINT box_style = 0;
  std::vector<HWND> disabled;  // windows disabled for the modal run
};

struct Window {
  HWND handle = nullptr;
  ClassInfo* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  int id = 0;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // top-level windows
  std::vector<HWND> children;
  std::string text;
  RECT rect{0, 0, 0, 0};  // child: in the parent's client area; top-level: screen
  bool visible = false;
  bool enabled = true;
  bool iconic = false;
  bool zoomed = false;
  bool destroying = false;
  // A top-level window shown whose first paint on the display is still to
  // come (see qt_update).
  bool awaiting_expose = false;
  LONG_PTR userdata = 0;
  HINSTANCE instance = nullptr;
  std::vector<Attached> handlers;  // last attached runs first
  HMENU menu = nullptr;
  HACCEL accel = nullptr;
  HWND client = nullptr;
  HWND status_bar = nullptr;
  std::unique_ptr<ControlState> ctl;
  std::unique_ptr<DialogState> dlg;
  std::string font_name;
  int font_points = 0;
  HFONT font = nullptr;  // WM_SETFONT's, over the dialog's own
  // Remote windows (another process's): pid and its handle number there.
  bool remote = false;
  int remote_pid = 0;
  std::uint64_t remote_handle = 0;
  // Host widgets: outer is the Qt window or control; inner is where children go.
  QWidget* outer = nullptr;
  QWidget* inner = nullptr;
  QMenuBar* menubar = nullptr;
};

// The window table.
Window* get(HWND h);
Window* get_local(HWND h);  // nullptr for remote and dead handles
HWND new_handle();
Window& add_window(std::unique_ptr<Window> w);
ClassInfo* find_class(const std::string& name);
bool ieq(const std::string& a, const std::string& b);

// Kinds' procedures (controls.cpp, dialog.cpp).
LRESULT button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combobox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT scrollbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT statusbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT dialog_class_proc(HWND, UINT, WPARAM, LPARAM);
void register_builtin_classes();

// Internal messages (below WM_USER, not used by the host).
inline constexpr UINT kMsgUserClick = 0x0380;   // a click from the mouse on a button
inline constexpr UINT kMsgUserNotify = 0x0381;  // wParam: a notification code to send to the parent
inline constexpr UINT kMsgUserFocus = 0x0382;   // the user moved the focus here
inline constexpr UINT kMsgUserSelect = 0x0383;  // list/combo: the user selected wParam (lParam 1: double click)
inline constexpr UINT kMsgRemoteShow = 0x0384;  // another process asked to show the window (wParam: command)
// Serves one request of another process on a connected socket and writes the
// reply (the fuzz target feeds it arbitrary bytes).
bool serve_connection(int fd);  // false: close the connection

// Upper or lower case as an edit's style asks.
void case_convert(Window& w, std::string& s);

// Keeps the key state (GetKeyState) of a key message the loop takes.
void key_message_taken(const MSG& m);

// A DOS-form name on the host (the path layer's mapping when it is there).
std::string host_path(const std::string& dos);

// Sends WM_COMMAND notification `code` from a control to its parent.
void notify_parent(HWND control, int code);

// Qt side (qt.cpp).
void qt_ensure_app();
// Names a private runtime directory in XDG_RUNTIME_DIR when none is set
// (before the toolkit starts and before any window is published).
void ensure_runtime_env();
void qt_create(Window& w);     // makes the widgets of a new window
void qt_destroy(Window& w);    // deletes them
void qt_geometry(Window& w);   // applies rect
void qt_visible(Window& w);    // applies visible/iconic/zoomed
void qt_enabled(Window& w);
void qt_text(Window& w);       // window text of the widget
void qt_font(Window& w);       // the widget's font after WM_SETFONT
// A font of CreateFont: its face, pixel height and pitch (false: not a font).
bool font_info(HFONT font, std::string* face, int* pixels, bool* fixed);
void qt_update(Window& w, bool now);
// A top-level window the user cannot resize (a dialog or pop-up without a sizing border).
bool fixed_size(const Window& w);
void qt_focus(Window& w);
void qt_activate(Window& w);
void qt_menu(Window& w);       // rebuilds the menu bar from w.menu
void qt_sync_control(Window& w);  // refreshes a control's widget from its state
void qt_list_inserted(Window& w, int at);  // a list or combo box's row `at` is new
std::vector<std::string> qt_shown_items(Window& w);  // the rows the toolkit shows
bool qt_shows_whole_text(Window& w);  // an edit's or combo box's text is not cut
void qt_list_top(Window& w);   // scrolls a list box to its top index
void qt_colors(Window& w);     // dialog background and text colours
void qt_layout_frame(Window& w);
void qt_pump();                // processes waiting host events, never blocks
// Blocks until a host event, one of `fds` is readable, or the time-out (-1: none).
void qt_wait(int timeout_ms, const std::vector<int>& fds = {});
bool qt_save_png(Window& w, const std::string& path);
bool qt_grab(Window& w, int* width, int* height, std::vector<COLORREF>* pixels);
int qt_text_width(const std::string& font, int points, const std::string& text);
void qt_base_units(const std::string& font, int points, int* bx, int* by);
void qt_screen_size(int* cx, int* cy);
bool qt_offscreen();  // Qt draws to no screen (the offscreen platform)
void qt_beep();
void qt_set_cursor(int shape);

// Text layout of list boxes and edits (layout.cpp), in pixels.
struct TabStops {
  std::vector<int> at;  // explicit stops, ascending
  int every = 0;        // after them (or without them), stops every so many pixels; 0: none
};
struct TabRun {
  int x;             // where the piece starts, from the left of the text
  std::string text;  // without TABs
};
// Splits a line at its TABs and places each piece at the next stop. A TAB
// without a stop after it leaves a space's width.
std::vector<TabRun> tab_runs(const std::string& line, const TabStops& stops,
                             const std::function<int(const std::string&)>& width);
// The stops of a list box: none without LBS_USETABSTOPS; those LB_SETTABSTOPS
// gave (one value: every so many units), else every 32 dialog units.
TabStops list_tab_stops(HWND list);
// How a multi-line edit shows its text: wrapped at its width unless it
// scrolls sideways; scroll bars and a border only where its style asks for them.
struct EditLook {
  bool wrap;
  bool hbar;
  bool vbar;
  bool border;
};
EditLook edit_look(DWORD style);
// The lines of an edit's text: CR LF (and CR CR LF, a soft break) end a
// line; a lone CR or LF is a character of the line.
std::vector<std::string> edit_lines(const std::string& text);
// The text as a multi-line edit shows it: lines joined by '\n', a lone CR or
// LF shown as a blank.
std::string edit_display_text(const std::string& text);

// Icons (icon.cpp): from a module's resources (the bytes of a .ico file) or
// the system's. A static's text names its icon ("#2", a name).
HICON icon_from_resource(HINSTANCE instance, LPCSTR name);
HICON icon_for_static(HINSTANCE instance, const std::string& text);
// The icon's images; false for an unknown handle.
bool qt_icon(HICON icon, QIcon* out);
// The icon's size as the host draws it (32 x 32 for ours).
inline constexpr int kIconSize = 32;

// The height of a top-level window's menu bar (0 without a menu).
int qt_menu_height(Window& w);

// Painting (gdi.cpp).
HDC make_dc(QPainter* painter, HWND window);
void free_dc(HDC dc);
// The DC that BeginPaint returns for a window while Qt paints it; returns the previous one.
HDC set_paint_dc(HWND window, HDC dc);
COLORREF brush_color(HBRUSH b, bool* is_null);

// Menus (menu.cpp).
struct MenuItemData {
  std::string text;
  UINT id = 0;
  UINT flags = 0;
  HMENU popup = nullptr;
};
struct MenuData {
  std::vector<MenuItemData> items;
  bool is_popup = false;
};
MenuData* menu_of(HMENU m);
void menu_init_popup(HWND frame, HMENU popup, int index);
void menu_command(HWND frame, UINT id);

// Remote windows (remote.cpp).
HWND remote_find(const std::string& cls, const std::string& title, bool any_class, bool any_title);
LRESULT remote_send(Window& w, UINT message, WPARAM wparam, LPARAM lparam);
// Hands the message to the window's process without waiting for it: FALSE
// when the process cannot be reached or is too far behind.
BOOL remote_notify(Window& w, UINT message, WPARAM wparam, LPARAM lparam);
HWND remote_child(Window& w);
bool remote_alive(Window& w);
void remote_unpublish(HWND h);
void remote_retitle(HWND h);
// How often the runtime directory was read for FindWindow (tests only).
unsigned remote_directory_scans();

// The loop's internals (window.cpp).
void forget_window(HWND h);
void forget_from_order(HWND h);  // proxies of remote windows are not listed
void refresh_lock_indicators();
int run_modal(HWND dialog);  // runs the loop until EndDialog; returns the result
void set_active(HWND h);
HWND top_level_of(HWND h);
int dialog_units_x(HWND dialog, int du);
int dialog_units_y(HWND dialog, int du);

}  // namespace plat::win::detail
