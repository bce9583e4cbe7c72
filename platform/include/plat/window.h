// Windows and messages of our own (the windowing layer, platform/win).
//
// The host's window functions under their usual names: window classes with
// their procedures, one FIFO queue of posted messages per process, nested
// SendMessage, the message loop, timers on the process clock, dialogs from
// resource templates, the standard controls, menus, message boxes and the
// common dialogs. Drawing is done by Qt behind this interface; no Qt type
// appears here. Texts are ANSI (Windows-1252) bytes.
//
// Modules without a user interface need only RegisterWindowMessage,
// PostMessage, SendMessage, IsWindow and FindWindow.
//
// Extensions of ours are in namespace plat::win (hooks of the loop, handler
// objects attached to a window, the test driver's entry points).
#pragma once

#include <plat/types.h>
#include <plat/winuser.h>

#include <functional>
#include <string>
#include <vector>

using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;

namespace plat::res {
struct Dialog;
struct Menu;
struct AccelTable;
}  // namespace plat::res

struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};
struct RECT {
  LONG left, top, right, bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure answers TRUE when it handled the message; for the
// messages that return a value (WM_CTLCOLOR..., WM_VKEYTOITEM) it returns it.
using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// ---- Messages ----
// WM_COMMAND: LOWORD(wParam) is the command or control id, HIWORD(wParam) the
// notification code (0 for menus, 1 for accelerators), lParam the control's
// handle for notifications and otherwise the sender's 32-bit value.
inline WORD command_id(WPARAM wparam) { return LOWORD(static_cast<DWORD>(wparam)); }
inline WORD command_code(WPARAM wparam) { return HIWORD(static_cast<DWORD>(wparam)); }
UINT RegisterWindowMessage(LPCSTR name);
BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// SendMessage for a window of ours; a window of another process gets the
// message without the sender waiting for its answer (TRUE: handed over).
BOOL SendNotifyMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
// The loop's functions. GetMessage blocks (idle processing first) and returns
// FALSE for WM_QUIT; PeekMessage never blocks.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
BOOL InSendMessage();
DWORD GetMessageTime();

// ---- Classes and windows ----
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* out);
int GetClassName(HWND window, LPSTR out, int size);

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU menu_or_id, HINSTANCE instance, void* param);
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU menu_or_id, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// GWL_WNDPROC replaces the procedure and returns the old one (subclassing);
// GWL_USERDATA is the owner's; GWL_ID, GWL_STYLE, GWL_EXSTYLE as usual.
LONG_PTR GetWindowLongPtr(HWND window, int index);
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
LONG GetWindowLong(HWND window, int index);
LONG SetWindowLong(HWND window, int index, LONG value);

HWND FindWindow(LPCSTR class_name, LPCSTR title);
HWND GetParent(HWND window);
HWND SetParent(HWND child, HWND parent);
HWND GetWindow(HWND window, UINT relation);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
BOOL IsChild(HWND parent, HWND window);

BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND window);

BOOL SetWindowText(HWND window, LPCSTR text);
int GetWindowText(HWND window, LPSTR out, int size);
int GetWindowTextLength(HWND window);

BOOL MoveWindow(HWND window, int x, int y, int cx, int cy, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND window, RECT* out);  // screen coordinates
BOOL GetClientRect(HWND window, RECT* out);
BOOL ClientToScreen(HWND window, POINT* p);
BOOL ScreenToClient(HWND window, POINT* p);
int GetSystemMetrics(int index);

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* out);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* in);

// ---- Painting ----
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};
HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
BOOL EndPaint(HWND window, const PAINTSTRUCT* ps);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetStockBrush(int index);  // WHITE_BRUSH, LTGRAY_BRUSH, ...
BOOL DeleteObject(void* object);
// A font of the given face and cell height in pixels (a negative height is the
// character height); the other arguments are accepted as the host's are, and
// only a fixed pitch (pitch_family & 3 == 1) is honoured. A control shows it
// after WM_SETFONT (wParam the font, nullptr for the dialog's own).
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision, DWORD clip_precision,
                 DWORD quality, DWORD pitch_and_family, LPCSTR face);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
// Monochrome (1 plane, 1 bit per pixel) and colour bitmaps. Rows of a
// monochrome bitmap are top-down, padded to 16 bits here as the host does for
// CreateBitmap and GetBitmapBits; bit 7 of a byte is the leftmost pixel, 1 = white.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* out);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
BOOL GetBitmapSize(HBITMAP bitmap, SIZE* out);
// Draws a bitmap at (x, y) into a DC (our short form of a memory DC and BitBlt).
BOOL DrawBitmap(HDC dc, int x, int y, HBITMAP bitmap);

// ---- Timers (on the process clock) ----
UINT SetTimer(HWND window, UINT id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT id);

// ---- Dialogs ----
int DialogBoxIndirectParam(HINSTANCE instance, const plat::res::Dialog* tmpl, HWND owner,
                           DLGPROC proc, LPARAM param);
int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE instance, const plat::res::Dialog* tmpl, HWND owner,
                               DLGPROC proc, LPARAM param);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
BOOL MapDialogRect(HWND dialog, RECT* rect);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR out, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// Owner-drawn controls.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  DWORD itemData;
};

// ---- Scroll bars ----
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* min, int* max);

// ---- Menus and accelerators ----
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
HMENU LoadMenuIndirect(const plat::res::Menu* tmpl);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);
BOOL DrawMenuBar(HWND window);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
HMENU GetSystemMenu(HWND window, BOOL revert);
HACCEL LoadAcceleratorsIndirect(const plat::res::AccelTable* tmpl);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
int TranslateAccelerator(HWND window, HACCEL accel, MSG* msg);
short GetKeyState(int virtual_key);

// ---- Cursors, icons, bitmaps from resources ----
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);  // instance nullptr: IDC_ names
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// A bitmap from the bytes of a .bmp file (nullptr when the bytes are not one).
HBITMAP LoadBitmapFromBytes(const BYTE* data, DWORD size);

// ---- Message boxes, sound, help, shell ----
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
BOOL MessageBeep(UINT type);
BOOL WinHelp(HWND owner, LPCSTR help_file, UINT command, DWORD data);
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                       int show);

// ---- Common dialogs ----
struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of NUL-terminated texts, ended by an empty one
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;     // in: initial name; out: the full path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
};
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();

// Print setup: the chosen printer's driver, device and output port.
struct PRINTSETUP {
  HWND hwndOwner;
  DWORD Flags;
  std::string driver;
  std::string device;
  std::string port;
};
BOOL PrintDlg(PRINTSETUP* ps);

// ---- Extensions of ours ----
namespace plat::win {

// A handler object attached to an existing window (subclassing by object).
// It sees every message before the window's own procedure; returning true
// means handled (result in *result), false falls through to the next handler
// and finally to the window's procedure. Detaching leaves the window alive.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;
using AttachId = std::uint64_t;
AttachId attach(HWND window, Handler handler);
void detach(AttachId id);
// Calls the handlers below `id` and the window procedure (default processing
// from inside a handler).
LRESULT call_next(AttachId id, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The pre-translation hooks: run on every message taken from the queue by any
// loop (the main loop, modal dialogs, message boxes, pump_waiting). A hook
// returning true has consumed the message.
using PreTranslate = std::function<bool(MSG&)>;
using HookId = std::uint64_t;
HookId add_pretranslate(PreTranslate hook);
void remove_pretranslate(HookId id);

// Idle processing: runs once each time the queue empties (after a message
// was taken), then the loop blocks until there is work: a posted message, a
// timer tick, an event of the process clock, a host event.
using Idle = std::function<void(long count)>;
HookId add_idle(Idle hook);
void remove_idle(HookId id);

// Takes one message (blocking when `block`), runs the pre-translation hooks,
// the accelerators of the active frame and the dialog manager of modeless
// dialogs, and dispatches it. Returns false when WM_QUIT was taken (it is not
// dispatched; *quit_code gets its wParam) or, when not blocking, when nothing
// was waiting.
bool pump_one(bool block, int* quit_code = nullptr);
// Processes every message waiting now, without blocking; true when WM_QUIT
// was met (it is posted again so that the main loop sees it too).
bool pump_waiting();
// The main loop: runs until WM_QUIT, returns its exit code.
int run_loop();
// The signal (SIGTERM) ends the loop: at the next interrupt point after it
// arrives, WM_QUIT is posted with the code 128 + signal, which every loop,
// modal ones included, passes on to the main loop at its next pass.
bool quit_on_signal(int signal);

// The accelerator table applied to messages for a frame and its children.
void set_frame_accelerators(HWND frame, HACCEL accel);

// True while a dialog or message box runs modally.
bool in_modal();
// The modal windows open now, innermost last.
std::vector<HWND> modal_stack();
// True while a dialog runs modally and nothing has ended it yet.
bool modal_waiting(HWND dialog);
// Every window of the process (top-level and children), in creation order.
std::vector<HWND> all_windows();
// Top-level windows of the process in creation order.
std::vector<HWND> top_level_windows();
// The window's class name (as registered).
std::string class_of(HWND window);

// Test driver entry points (see vtest/ui.h).
// Called when a modal dialog or message box has been shown and its loop is
// about to wait for input. The hook may drive the dialog (set controls, click
// buttons); the loop continues afterwards.
using ModalHook = std::function<void(HWND dialog)>;
void set_modal_hook(ModalHook hook);
// Asked before a message box is shown; returns 0 to show it, or the answer.
using MessageBoxHook = std::function<int(HWND owner, const std::string& text,
                                          const std::string& caption, UINT style)>;
void set_message_box_hook(MessageBoxHook hook);
// Asked before a file dialog is shown: -1 shows it; 0 answers Cancel; 1
// answers with *path (a host path), which is then handled as the dialog's
// choice (default extension, ofn fields, the current directory).
using FileDialogHook = std::function<int(bool save, const OPENFILENAME& ofn, std::string* path)>;
void set_file_dialog_hook(FileDialogHook hook);
using PrintDialogHook = std::function<bool(PRINTSETUP* ps, BOOL* ok)>;
void set_print_dialog_hook(PrintDialogHook hook);
// Help and shell requests: the hook answers instead of the desktop.
using HelpHook = std::function<bool(const std::string& file, UINT command, DWORD data, BOOL* ok)>;
void set_help_hook(HelpHook hook);
using ShellHook = std::function<bool(const std::string& verb, const std::string& file, int* result)>;
void set_shell_hook(ShellHook hook);
using BeepHook = std::function<void(UINT type)>;
void set_beep_hook(BeepHook hook);

// Chooses a menu item of a frame as the user would: WM_INITMENU and
// WM_INITMENUPOPUP for the popups on the way, then WM_COMMAND is posted.
// False when the item is missing or grayed.
bool choose_menu(HWND frame, UINT id);
// Writes a PNG of the window (as drawn now) to host_path.
bool save_png(HWND window, const std::string& host_path);
// The window as drawn now, for tests that check what is on screen: its
// pixels row by row (as RGB). False for a window that is not drawn.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
bool grab(HWND window, Picture& picture);
// The rows a list or combo box shows the user (its drop-down list), as drawn.
std::vector<std::string> shown_items(HWND list_or_combo);
// Whether an edit or a drop-down combo box is wide enough for its whole text.
bool shows_whole_text(HWND edit_or_combo);
// Calls on_paint each time the window is painted from now on, while it
// exists (tests of what is on screen during a long step). False for a window
// that is not drawn.
bool watch_paints(HWND window, std::function<void()> on_paint);
// Where a list box draws the character at offset of its item's text, in
// pixels from the left of the text (with its font and TAB stops); -1 when
// there is no such item or character.
int list_text_x(HWND list, int index, std::size_t offset);
// The width in pixels of text drawn on one line in the control's font (its
// characters as they stand: a '&' counts as one); -1 for a window that is
// not drawn.
int text_width(HWND control, const std::string& text);
// Whether text shows whole in the control (an edit, combo box or static):
// on one line within its text area, in its font.
bool text_fits(HWND control, const std::string& text);
// A user's click on a button, as the mouse gives it (posts, like input).
void post_click(HWND button);
// A list or combo box item chosen by the user (a double click when asked).
void post_select(HWND list_or_combo, int index, bool double_click = false);
// A text typed by the user into an edit or a drop-down combo box.
void post_typed(HWND edit, const std::string& text);
// A key pressed in a window, as the keyboard gives it (posts WM_KEYDOWN/WM_KEYUP).
// With alt, WM_SYSKEYDOWN/WM_SYSKEYUP.
void post_key(HWND window, int virtual_key, bool shift = false, bool control = false, bool alt = false);

// Cross-process windows: the directory where our programs publish their
// top-level windows (per user, mode 0700).
std::string runtime_dir();
// Publishes a top-level window so that other processes' FindWindow finds it.
// Windows of the registered classes with CS_PUBLISHED are published on creation.
bool publish(HWND window);
// True for a handle that stands for another process's window.
bool is_remote(HWND window);

// The status bar of a frame: text gadgets (widths in characters), then the
// Caps, Num and Scroll Lock indicators, then more text gadgets.
HWND create_status_bar(HWND frame, const std::vector<int>& widths_before,
                       const std::vector<int>& widths_after, int point_size = 10);
void set_status_text(HWND status_bar, int gadget, const std::string& text);
std::string status_text(HWND status_bar, int gadget);
// A frame's client window: fills the frame below its menu and above its status bar.
void set_client(HWND frame, HWND client);
HWND client_of(HWND frame);

}  // namespace plat::win
