// The window table, classes, messages, the loop and timers.
#include "internal.h"

#include <plat/clock.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace plat::win::detail {
namespace {

// One running timer, found by its window and id together. Its clock event only marks it pending;
// take() turns that mark into a WM_TIMER message, so no tick sits in the posted queue and erasing
// the entry drops a waiting tick too.
struct Timer {
  HWND window;
  UINT id;
  UINT ms;
  TIMERPROC proc;
  // The clock's handle for the next firing. It must be cancelled before the entry is erased or its
  // due time is reset.
  clk::EventId event;
  bool pending;
  // When the next tick falls, in microseconds, while ms is in milliseconds; hence the factors of
  // 1000.
  clk::Micros due;
};

// All state of the window system in one place, used without a lock. Messages enter through the
// queue, the quit flag and the pending timers, take() picks one, and process() or the caller's own
// loop passes it on. Windows and classes sit behind unique_ptr, so raw pointers to them survive
// changes to the maps but not the removal of their own entry.
struct Global {
  std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
  std::uintptr_t next_handle = 0x1000;
  // Handles in creation order. The list of top-level windows, sibling order and the choice of the
  // next active window come from it.
  std::vector<HWND> order;
  std::map<std::string, std::unique_ptr<ClassInfo>> classes;  // by lower-case name
  std::deque<MSG> queue;
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  UINT next_free_timer = 0x7F00;
  std::map<std::string, UINT> registered;  // by lower-case name
  UINT next_registered = 0xC000;
  std::vector<std::pair<HookId, PreTranslate>> pretranslate;
  std::vector<std::pair<HookId, Idle>> idle;
  // Shared by the pretranslate and idle hooks, so an id is unique across both lists. It starts at
  // 1.
  HookId next_hook = 1;
  AttachId next_attach = 1;
  HWND active = nullptr;
  HWND focus = nullptr;
  int send_depth = 0;
  DWORD msg_time = 0;
  // Set once the idle hooks have run, and cleared when a message is taken off, so idle work runs
  // once per quiet spell.
  bool idle_done = false;
  long idle_count = 0;
};

Global& g() {
  static auto* s = new Global;  // lives to the end of the process
  return *s;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Offers a message to the attached handlers below index `below`, newest first, then to the window
// procedure. With three handlers SendMessage passes 3 and tries 2, 1, 0; call_next from the
// handler at 1 passes 1 and tries only 0. The first handler to return true ends the run with its
// result.
LRESULT run_from(HWND h, std::size_t below, UINT m, WPARAM wp, LPARAM lp) {
  for (std::size_t i = below; i-- > 0;) {
    // Looked up again on each round, because the previous handler may have destroyed the window.
    Window* w = get_local(h);
    if (!w) return 0;
    // Handlers may have been detached meanwhile, leaving fewer than when the run began.
    if (i >= w->handlers.size()) continue;
    Handler fn = w->handlers[i].fn;  // a handler may detach itself
    LRESULT r = 0;
    if (fn(h, m, wp, lp, &r)) return r;
  }
  Window* w = get_local(h);
  if (!w || !w->proc) return 0;
  return w->proc(h, m, wp, lp);
}

// A null window accepts messages for every window. Otherwise messages for its children match too,
// however deeply nested. A range of 0 to 0 means no limit on the message number.
bool matches(const MSG& m, HWND h, UINT first, UINT last) {
  if (h && m.hwnd != h && !IsChild(h, m.hwnd)) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

void timer_fire(HWND window, UINT id);

void timer_schedule(Timer& t) {
  // The callback captures the window and id, not the Timer, because the vector moves its elements
  // when it grows or shrinks.
  HWND window = t.window;
  UINT id = t.id;
  t.event = clk::schedule_at(t.due, [window, id] { timer_fire(window, id); });
}

// Runs from the clock. It finds the timer afresh, so a firing for one that is gone does nothing,
// and it books the next tick before any code of the program sees this one.
void timer_fire(HWND window, UINT id) {
  for (auto& t : g().timers) {
    if (t.window == window && t.id == id) {
      t.pending = true;  // at most one tick waits; later ones coalesce
      clk::Micros now = clk::peek_us();
      // The next tick counts from the last due time, not from now, so small delays do not add up.
      // With 100 ms and a due time of 1,000,000 us, firing at 1,030,000 gives 1,100,000. Firing at
      // 1,250,000 would give a time already past, so the next line restarts from now and gives
      // 1,350,000, skipping the missed ticks.
      t.due += static_cast<clk::Micros>(t.ms) * 1000;
      if (t.due <= now) t.due = now + static_cast<clk::Micros>(t.ms) * 1000;
      timer_schedule(t);
      return;
    }
  }
}

bool has_work() {
  Global& s = g();
  if (!s.queue.empty() || s.quit) return true;
  for (auto& t : s.timers)
    if (t.pending) return true;
  return false;
}

// Takes the next message that matches. Posted messages first, then WM_QUIT,
// then timer ticks.
bool take(MSG* out, HWND h, UINT first, UINT last, bool remove) {
  // With remove false the message, quit flag or tick stays where it is, and the next call with the
  // same filter can find it again.
  Global& s = g();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!matches(*it, h, first, last)) continue;
    *out = *it;
    if (remove) s.queue.erase(it);
    return true;
  }
  // A quit is handed out only when no message range is asked for; the window filter does not hold
  // it back.
  if (s.quit && (first == 0 && last == 0)) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, s.msg_time, {0, 0}};
    if (remove) s.quit = false;
    return true;
  }
  // Timers come last, so a steady flow of posted messages holds ticks back. Among pending timers
  // the earliest in the vector wins.
  for (auto& t : s.timers) {
    if (!t.pending) continue;
    MSG m{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), 0, {0, 0}};
    if (!matches(m, h, first, last)) continue;
    m.time = static_cast<DWORD>(clk::peek_us() / 1000);
    *out = m;
    if (remove) t.pending = false;
    return true;
  }
  return false;
}

void wait_for_work() {
  // Work that is already there must not be slept on: a pending tick or a quit flag would not wake
  // the wait below.
  if (has_work()) return;
  if (clk::is_virtual()) {
    clk::Micros next = clk::next_event_us();
    // The largest value means that no event is booked. Then only the host can bring work, so the
    // wait has no limit.
    if (next != std::numeric_limits<clk::Micros>::max()) {
      clk::wait_until_us(next);
      return;
    }
    qt_wait(-1);
    return;
  }
  // Real time: wake for host events, readable host descriptors the clock
  // watches (a serial line), and at the clock's next event.
  clk::Micros now = clk::peek_us();
  clk::Micros next = clk::next_wake_us();
  // An event that is due already skips the wait.
  if (clk::next_event_us() > now && next > now) {
    // Minus one waits without a time limit. Otherwise the time is rounded up to whole
    // milliseconds: 1500 us gives (1500 + 999) / 1000 = 2 ms. Rounding down would wake too early
    // and go round the loop again. The cap of 1,000,000 ms keeps the value within an int.
    int timeout_ms = -1;
    if (next != std::numeric_limits<clk::Micros>::max())
      timeout_ms = static_cast<int>(std::min<clk::Micros>((next - now + 999) / 1000, 1'000'000));
    qt_wait(timeout_ms, clk::watched_fds());
  }
  clk::interrupt_point();
}

// Climbs from a control to the dialog that should handle its keys. A dialog that is itself a child
// is passed over in favour of the top-level one; if the top-level window is no dialog, the result
// is null.
HWND dialog_of(HWND h) {
  for (HWND x = h; x;) {
    Window* w = get_local(x);
    if (!w) return nullptr;
    if (w->dlg && !(w->style & WS_CHILD)) return x;
    if (!(w->style & WS_CHILD)) return nullptr;
    x = w->parent;
  }
  return nullptr;
}

// Runs one taken message through the hooks, the accelerators and the dialog
// manager, then dispatches it.
// Input the user gave a window: keys, the mouse, and what the widgets pass on
// of it.
bool is_user_input(UINT message) {
  return (message >= WM_KEYDOWN && message <= 0x0109) || (message >= WM_MOUSEMOVE && message <= 0x020D) ||
         message == kMsgUserClick || message == kMsgUserFocus || message == kMsgUserSelect;
}

// The window, or a window it is a child of, is disabled: input to it goes
// nowhere, also when it was given before the window was disabled and taken
// only now (a click during a long step that ran without letting messages
// through).
bool under_disabled(HWND h) {
  // The climb stops after the first window without WS_CHILD, so a disabled owner does not block
  // the windows it owns.
  for (Window* w = get_local(h); w; w = (w->style & WS_CHILD) ? get_local(w->parent) : nullptr)
    if (!w->enabled) return true;
  return false;
}

void process(MSG& m) {
  // Checked before the hooks, so they do not see input to a disabled window either.
  if (is_user_input(m.message) && under_disabled(m.hwnd)) return;
  // A copy, since a hook may add or remove hooks while it runs. One removed during this message
  // can still be called for it.
  auto hooks = g().pretranslate;
  for (auto& [id, fn] : hooks)
    if (fn(m)) return;
  HWND top = top_level_of(m.hwnd);
  // Accelerators belong to the top-level window, whichever child the message is for. They are off
  // during a modal state, so a shortcut cannot start a command behind a modal window.
  if (Window* t = get_local(top); t && t->accel && !in_modal()) {
    if (TranslateAccelerator(top, t->accel, &m)) return;
  }
  // Looked up only now, after the hooks and accelerators, which may have destroyed windows. A
  // message the dialog manager uses must not be dispatched as well.
  if (HWND d = dialog_of(m.hwnd)) {
    if (IsDialogMessage(d, &m)) return;
  }
  TranslateMessage(&m);
  DispatchMessage(&m);
}

}  // namespace

bool ieq(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// Finds any window in the table, remote ones included. The pointer is good only until the window
// is destroyed, so callers look it up again after sending a message.
Window* get(HWND h) {
  auto it = g().windows.find(reinterpret_cast<std::uintptr_t>(h));
  return it == g().windows.end() ? nullptr : it->second.get();
}

// Treats a remote window as unknown. Functions that start with this lookup therefore fail for
// remote windows instead of touching local state they do not have.
Window* get_local(HWND h) {
  Window* w = get(h);
  return w && !w->remote ? w : nullptr;
}

// Handles go up by 4 from 0x1000, so the first is 0x1004. None is handed out again, so a message
// left in the queue for a destroyed window cannot reach a newer one.
HWND new_handle() {
  Global& s = g();
  s.next_handle += 4;
  return reinterpret_cast<HWND>(s.next_handle);
}

Window& add_window(std::unique_ptr<Window> w) {
  Window& ref = *w;
  // The handle must be read before the window is moved into the table. The returned reference
  // stays good because the move passes on the pointer, not the object.
  g().order.push_back(w->handle);
  g().windows[reinterpret_cast<std::uintptr_t>(w->handle)] = std::move(w);
  return ref;
}

// Takes the handle out of the creation order only; get() still finds the window.
void forget_from_order(HWND h) {
  auto& o = g().order;
  o.erase(std::remove(o.begin(), o.end(), h), o.end());
}

// The last step of destruction: it frees the Window, so no pointer to it may be used afterwards.
// Posted messages stay in the queue, and DispatchMessage drops them because IsWindow fails.
void forget_window(HWND h) {
  Global& s = g();
  s.order.erase(std::remove(s.order.begin(), s.order.end(), h), s.order.end());
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [&](const Timer& t) {
                                  if (t.window != h) return false;
                                  // Without this the clock would still call back for a timer that
                                  // no longer exists.
                                  clk::cancel(t.event);
                                  return true;
                                }),
                 s.timers.end());
  if (s.focus == h) s.focus = nullptr;
  if (s.active == h) s.active = nullptr;
  s.windows.erase(reinterpret_cast<std::uintptr_t>(h));
}

// Names are compared without regard to case. The built-in classes are registered on first use, so
// no start-up call is needed.
ClassInfo* find_class(const std::string& name) {
  register_builtin_classes();
  auto it = g().classes.find(lower(name));
  return it == g().classes.end() ? nullptr : it->second.get();
}

// Replaces an entry of the same name and frees the old ClassInfo. Windows keep a raw pointer to
// their class, so this must not be called for a class in use.
void register_kind(const char* name, WNDPROC proc, Kind kind) {
  auto ci = std::make_unique<ClassInfo>();
  ci->name = name;
  ci->proc = proc;
  ci->kind = kind;
  g().classes[lower(name)] = std::move(ci);
}

void register_builtin_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  register_kind("BUTTON", button_proc, Kind::Button);
  register_kind("EDIT", edit_proc, Kind::Edit);
  register_kind("STATIC", static_proc, Kind::Static);
  register_kind("LISTBOX", listbox_proc, Kind::ListBox);
  register_kind("COMBOBOX", combobox_proc, Kind::ComboBox);
  register_kind("SCROLLBAR", scrollbar_proc, Kind::ScrollBar);
  register_kind("#32770", dialog_class_proc, Kind::Dialog);
  register_kind("VardoStatusBar", statusbar_proc, Kind::StatusBar);
}

// Follows parents up to the first window that is not a child or has no parent. Gives null for an
// unknown or remote window.
HWND top_level_of(HWND h) {
  for (HWND x = h; x;) {
    Window* w = get_local(x);
    if (!w) return nullptr;
    if (!(w->style & WS_CHILD) || !w->parent) return x;
    x = w->parent;
  }
  return nullptr;
}

void set_active(HWND h) {
  Global& s = g();
  // Activation belongs to top-level windows, so a child stands for its top-level window. Null
  // leaves no window active.
  h = top_level_of(h);
  // Also ends recursion: a WM_ACTIVATE handler that sets the focus inside the same window comes
  // back here and stops.
  if (s.active == h) return;
  HWND old = s.active;
  // Stored before any message goes out, so a handler asking for the active window gets the new
  // one.
  s.active = h;
  if (IsWindow(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
  // The old window's handler may have destroyed the new one, hence the lookup only now.
  if (Window* w = get_local(h)) {
    qt_activate(*w);
    SendMessage(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
}

void notify_parent(HWND control, int code) {
  Window* w = get_local(control);
  if (!w || !w->parent) return;
  // The id goes in the low word and the code in the high word: id 5 with code 2 gives 0x00020005.
  // This is a direct send, so the control may be gone when it returns.
  SendMessage(w->parent, WM_COMMAND,
              MAKELONG(static_cast<WORD>(w->id), static_cast<WORD>(code)),
              reinterpret_cast<LPARAM>(control));
}

}  // namespace plat::win::detail

using namespace plat::win::detail;
namespace clk = plat::clk;

// ---- Messages ----

UINT RegisterWindowMessage(LPCSTR name) {
  // The same name, in any case, gives the same number for the life of the process. Numbers count
  // up from 0xC000, and 0 means failure.
  if (!name || !*name) return 0;
  auto& reg = g().registered;
  std::string key = lower(name);
  auto it = reg.find(key);
  if (it != reg.end()) return it->second;
  UINT id = g().next_registered++;
  reg[key] = id;
  return id;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (Window* w = get(window); w && w->remote) return remote_notify(*w, message, wparam, lparam);
  if (window && !IsWindow(window)) return FALSE;
  // A null window is allowed. Such a message can be taken by a loop or a pretranslate hook, but
  // DispatchMessage drops it unless it is a timer message with a procedure.
  g().queue.push_back(MSG{window, message, wparam, lparam,
                          static_cast<DWORD>(clk::peek_us() / 1000), {0, 0}});
  return TRUE;
}

// Calls the handlers at once on the caller's stack, ahead of everything in the queue. The window
// may be destroyed when this returns, so callers must not keep using a Window pointer from before.
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = get(window);
  if (!w) return 0;
  if (w->remote) return remote_send(*w, message, wparam, lparam);
  ++g().send_depth;
  LRESULT r = run_from(window, w->handlers.size(), message, wparam, lparam);
  --g().send_depth;
  return r;
}

BOOL SendNotifyMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = get(window);
  if (!w) return FALSE;
  if (w->remote) return remote_notify(*w, message, wparam, lparam);
  // For a local window this is an ordinary send: the handler has finished when TRUE comes back,
  // and its result is dropped.
  SendMessage(window, message, wparam, lparam);
  return TRUE;
}

BOOL InSendMessage() { return g().send_depth > 0; }
DWORD GetMessageTime() { return g().msg_time; }

// Sets a flag instead of queuing a message, so messages posted before or after it are still
// delivered first. A second call before the quit is taken replaces the exit code.
void PostQuitMessage(int exit_code) {
  g().quit = true;
  g().quit_code = exit_code;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  // Host events are pumped before the queue is searched, so input waiting in the host can be found
  // by this same call.
  qt_pump();
  clk::interrupt_point();
  MSG m{};
  if (!take(&m, window, first, last, (remove & PM_REMOVE) != 0)) return FALSE;
  // Only taking a message counts as progress. A mere look leaves the message time and the idle
  // state as they were.
  if (remove & PM_REMOVE) {
    key_message_taken(m);
    g().msg_time = m.time;
    g().idle_done = false;
  }
  *msg = m;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  Global& s = g();
  for (;;) {
    // False comes back only for WM_QUIT, which lets callers loop on the result.
    if (PeekMessage(msg, window, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    if (!s.idle_done) {
      // Set before the hooks run: a hook with a message loop of its own then does not start them
      // again unless that loop takes a message.
      s.idle_done = true;
      // A copy, since an idle hook may remove itself or add others.
      auto hooks = s.idle;
      for (auto& [id, fn] : hooks) fn(s.idle_count);
      ++s.idle_count;
      // Look again before sleeping, because an idle hook may have posted a message.
      continue;
    }
    wait_for_work();
  }
}

namespace {

// The character a key types on a US keyboard, or -1 for a key that types
// none (function keys, arrows, ...).
int char_of_key(int vk, bool shift, bool control, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Control with a letter gives its control code, so C gives 3.
    if (control) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other: exactly one of them gives a capital.
    return shift != caps ? vk : vk - 'A' + 'a';
  }
  // With Control held, keys other than letters type nothing, Enter and Tab included.
  if (control) return -1;
  // The digit is the index into the string of shifted characters, so 2 gives '@' and 0 gives ')'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    default: return -1;
  }
}

}  // namespace

// A key going down that types a character posts WM_CHAR with it (after the
// key's own messages, which are already queued together).
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  // Shift and Control are read from bits 25 and 26 of the key message, so they belong to that
  // message and not to the moment of this call. Caps Lock is asked for now.
  const bool shift = (msg->lParam >> 25) & 1, control = (msg->lParam >> 26) & 1;
  const int ch = char_of_key(static_cast<int>(msg->wParam), shift, control, GetKeyState(VK_CAPITAL) & 1);
  if (ch < 0) return FALSE;
  PostMessage(msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  // A timer with a procedure calls it directly, past the attached handlers and the window
  // procedure, and works without a window.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  if (!IsWindow(msg->hwnd)) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- Classes ----

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  std::string key = lower(wc->lpszClassName);
  // Built-in classes go in first, so the check below also refuses their names. Otherwise a program
  // could take the name "Button" before its first use.
  register_builtin_classes();
  if (g().classes.count(key)) return 0;
  auto ci = std::make_unique<ClassInfo>();
  ci->name = wc->lpszClassName;
  ci->proc = wc->lpfnWndProc;
  ci->style = wc->style;
  ci->instance = wc->hInstance;
  ci->background = wc->hbrBackground;
  ci->cursor = wc->hCursor;
  ci->icon = wc->hIcon;
  g().classes[key] = std::move(ci);
  return static_cast<ATOM>(0xC000 + g().classes.size());
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE) {
  if (!class_name) return FALSE;
  std::string key = lower(class_name);
  ClassInfo* ci = find_class(class_name);
  // Built-in classes stay for good. A class with a window of its own is refused below, because
  // that window points at the ClassInfo about to be freed.
  if (!ci || ci->kind != Kind::Generic) return FALSE;
  for (auto& [k, w] : g().windows)
    if (w->cls == ci) return FALSE;
  g().classes.erase(key);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR class_name, WNDCLASS* out) {
  ClassInfo* ci = class_name ? find_class(class_name) : nullptr;
  if (!ci) return FALSE;
  if (out) {
    *out = WNDCLASS{};
    out->style = ci->style;
    out->lpfnWndProc = ci->proc;
    out->hInstance = ci->instance;
    out->hIcon = ci->icon;
    out->hCursor = ci->cursor;
    out->hbrBackground = ci->background;
    // Points into the ClassInfo and is good only while the class stays registered.
    out->lpszClassName = ci->name.c_str();
  }
  return TRUE;
}

int GetClassName(HWND window, LPSTR out, int size) {
  Window* w = get_local(window);
  if (!w || !out || size <= 0) return 0;
  std::string n = w->cls->name;
  // One byte is kept for the terminator: "BUTTON" into a buffer of 4 gives "BUT" and returns 3.
  int len = std::min<int>(static_cast<int>(n.size()), size - 1);
  std::memcpy(out, n.data(), static_cast<std::size_t>(len));
  out[len] = 0;
  return len;
}

// ---- Windows ----

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU menu_or_id, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, class_name, title, style, x, y, cx, cy, parent, menu_or_id, instance,
                        param);
}

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU menu_or_id, HINSTANCE instance,
                    void* param) {
  if (!class_name) return nullptr;
  ClassInfo* ci = find_class(class_name);
  if (!ci) return nullptr;
  // A child needs a local parent. The next check is weaker: a top-level window may name a remote
  // one, and then gets no owner.
  if ((style & WS_CHILD) && !get_local(parent)) return nullptr;
  if (parent && !IsWindow(parent)) return nullptr;
  qt_ensure_app();
  auto w = std::make_unique<Window>();
  w->handle = new_handle();
  w->cls = ci;
  w->proc = ci->proc;
  // Visibility is held back until WM_CREATE has succeeded, so a window that refuses creation is
  // never shown.
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  w->instance = instance;
  w->text = title ? title : "";
  // The same argument is a control id for a child and a menu for a top-level window. Such a menu
  // belongs to the window and is destroyed with it.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menu_or_id));
  } else {
    w->owner = top_level_of(parent);
    w->menu = menu_or_id;
  }
  // The default in x sets y as well, and the default in cx sets cy; whatever was passed there is
  // ignored.
  if (x == CW_USEDEFAULT) x = 40, y = 40;
  if (cx == CW_USEDEFAULT) cx = 640, cy = 480;
  w->rect = RECT{x, y, x + cx, y + cy};
  w->enabled = !(style & WS_DISABLED);
  if (ci->kind == Kind::Button || ci->kind == Kind::Edit || ci->kind == Kind::ListBox ||
      ci->kind == Kind::ComboBox || ci->kind == Kind::ScrollBar || ci->kind == Kind::Static ||
      ci->kind == Kind::StatusBar)
    w->ctl = std::make_unique<ControlState>();
  if (ci->kind == Kind::Dialog) w->dlg = std::make_unique<DialogState>();
  HWND h = w->handle;
  Window& ref = add_window(std::move(w));
  // Linked to the parent before WM_CREATE, so the handler already finds the window among the
  // parent's children.
  if (ref.parent) get_local(ref.parent)->children.push_back(h);
  qt_create(ref);
  if (ref.menu) qt_menu(ref);
  // The structure holds the height before the width and y before x, the reverse of the arguments.
  CREATESTRUCT cs{param, instance, menu_or_id, parent, cy, cx, y, x, static_cast<LONG>(style),
                  title, class_name, ex_style};
  // A result of -1 from WM_CREATE cancels the creation. The handler may also have destroyed the
  // window itself, so `ref` must not be used from here on.
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  if (style & WS_VISIBLE) {
    Window* again = get_local(h);
    again->style |= WS_VISIBLE;
    ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  }
  if (!(style & WS_CHILD) && (ci->style & CS_PUBLISHED)) plat::win::publish(h);
  return h;
}

// Sends the farewell messages while the windows still exist. WM_DESTROY goes from parent to child
// and WM_NCDESTROY from child to parent: for P with child A the order is P, A, then A, P. Nothing
// is freed here; free_window does that afterwards.
static void send_destroy(HWND h) {
  Window* w = get_local(h);
  if (!w) return;
  // Makes a DestroyWindow call from within a handler return at once, and keeps SetFocus away from
  // the window.
  w->destroying = true;
  SendMessage(h, WM_DESTROY, 0, 0);
  w = get_local(h);
  if (!w) return;
  // A copy, because handlers may change the list of children.
  auto kids = w->children;
  for (HWND c : kids) send_destroy(c);
  SendMessage(h, WM_NCDESTROY, 0, 0);
}

// Frees the children before their parent. Each child takes itself out of the parent's list, which
// is why the loop runs over a copy.
static void free_window(HWND h) {
  Window* w = get_local(h);
  if (!w) return;
  auto kids = w->children;
  for (HWND c : kids) free_window(c);
  w = get_local(h);
  if (!w) return;
  if (Window* p = get_local(w->parent))
    p->children.erase(std::remove(p->children.begin(), p->children.end(), h), p->children.end());
  remote_unpublish(h);
  // A window's menu goes with it.
  if (HMENU m = w->menu; m && !(w->style & WS_CHILD)) {
    // Cleared before the call, so the window does not hold a menu that is gone. The window is then
    // looked up again.
    w->menu = nullptr;
    DestroyMenu(m);
    w = get_local(h);
  }
  // The host side goes while the Window still exists; forget_window frees it.
  qt_destroy(*w);
  forget_window(h);
}

// Runs in two passes, first messages and then freeing, so handlers can still read every window of
// the tree. Calling it again for a window already being destroyed does nothing and reports
// success.
BOOL DestroyWindow(HWND window) {
  Window* w = get_local(window);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  bool was_active = g().active == window;
  // Read now, because the Window is gone by the time the next active window is chosen.
  HWND owner = w->owner;
  // Owned top-level windows go first.
  for (HWND o : plat::win::top_level_windows()) {
    Window* ow = get_local(o);
    if (ow && ow->owner == window) DestroyWindow(o);
  }
  if (IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
  send_destroy(window);
  HWND f = g().focus;
  // The focus is cleared without WM_KILLFOCUS if it is still inside the tree.
  if (f && (f == window || IsChild(window, f))) g().focus = nullptr;
  free_window(window);
  if (was_active || !g().active) {
    g().active = nullptr;
    // A visible owner is activated next. Without one it is the newest top-level window that is
    // visible and enabled, found by walking the creation order backwards.
    HWND next = IsWindow(owner) && IsWindowVisible(owner) ? owner : nullptr;
    if (!next) {
      auto tops = plat::win::top_level_windows();
      for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (IsWindowVisible(*it) && IsWindowEnabled(*it)) {
          next = *it;
          break;
        }
    }
    if (next) set_active(next);
  }
  return TRUE;
}

BOOL IsWindow(HWND window) {
  Window* w = get(window);
  if (!w) return FALSE;
  if (w->remote) return remote_alive(*w);
  return TRUE;
}

// Calls the procedure directly, so the attached handlers do not see the message again.
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(window, message, wparam, lparam) : 0;
}

// The default behaviour for local windows. Text and font live in the Window and are changed here,
// so a procedure that swallows WM_SETTEXT or WM_SETFONT keeps both them and the host widget
// unchanged.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = get_local(window);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT: {
      w->text = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
      qt_text(*w);
      if (!(w->style & WS_CHILD)) remote_retitle(window);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto out = reinterpret_cast<LPSTR>(lparam);
      int size = static_cast<int>(wparam);
      if (!out || size <= 0) return 0;
      // The size counts the terminator, as in GetClassName, and the returned length does not.
      int len = std::min<int>(static_cast<int>(w->text.size()), size - 1);
      std::memcpy(out, w->text.data(), static_cast<std::size_t>(len));
      out[len] = 0;
      return len;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wparam);
      qt_font(*w);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(static_cast<DWORD>(wparam)) != WA_INACTIVE && !w->iconic) {
        HWND f = g().focus;
        // Activation brings the focus into the window, unless it is already on the window or one
        // of its children.
        if (!f || top_level_of(f) != window) SetFocus(window);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SYSCOMMAND:
      // The low four bits are masked off before the comparison, so commands that differ only there
      // are treated alike.
      switch (wparam & 0xFFF0) {
        case SC_CLOSE:
          // Sent as WM_CLOSE instead of destroying at once, so the window can ask the user or
          // refuse.
          SendMessage(window, WM_CLOSE, 0, 0);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(window, SW_MAXIMIZE);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          return 0;
      }
      return 0;
    case WM_CTLCOLOR:
      return 0;
    case plat::win::detail::kMsgRemoteShow:
      ShowWindow(window, static_cast<int>(wparam));
      SetForegroundWindow(window);
      return 1;
    case plat::win::detail::kMsgUserFocus: {
      // The user brought a window forward (a click, the window manager). One
      // that a modal window disabled stays where it is: the modal window
      // comes forward instead, as a click on its owner brings it.
      HWND top = top_level_of(window);
      if (!IsWindowEnabled(top)) {
        const std::vector<HWND> modal = plat::win::modal_stack();
        if (!modal.empty() && modal.back() != top && IsWindow(modal.back())) {
          if (Window* m = get_local(modal.back())) qt_activate(*m);
        }
        return 0;
      }
      SetFocus(window);
      return 0;
    }
  }
  return 0;
}

LONG_PTR GetWindowLongPtr(HWND window, int index) {
  Window* w = get_local(window);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_USERDATA:
      return w->userdata;
    case GWL_ID:
      return w->id;
    case GWL_STYLE:
      // Visible and disabled are kept as separate flags, so they are added to the style as it is
      // read.
      return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) |
                                   (w->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE:
      return w->ex_style;
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case DWL_MSGRESULT:
      return w->dlg ? w->dlg->msg_result : 0;
    case DWL_USER:
      return w->dlg ? w->dlg->user : 0;
  }
  return 0;
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  Window* w = get_local(window);
  if (!w) return 0;
  // Read through the getter before the change, so the old style also carries the live visible and
  // disabled bits.
  LONG_PTR old = GetWindowLongPtr(window, index);
  switch (index) {
    case GWL_WNDPROC:
      // Attached handlers still run before the new procedure. It can reach the old one through the
      // returned value and CallWindowProc.
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_USERDATA:
      w->userdata = value;
      break;
    case GWL_ID:
      w->id = static_cast<int>(value);
      break;
    case GWL_STYLE:
      // These two bits are dropped, so writing a style neither shows nor enables a window;
      // ShowWindow and EnableWindow do that.
      w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED);
      qt_sync_control(*w);
      break;
    case GWL_EXSTYLE:
      w->ex_style = static_cast<DWORD>(value);
      break;
    case DWL_MSGRESULT:
      if (w->dlg) w->dlg->msg_result = value;
      break;
    case DWL_USER:
      if (w->dlg) w->dlg->user = value;
      break;
  }
  return old;
}

// The value is narrowed to LONG. Pointers should go through the Ptr form.
LONG GetWindowLong(HWND window, int index) {
  return static_cast<LONG>(GetWindowLongPtr(window, index));
}
LONG SetWindowLong(HWND window, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtr(window, index, value));
}

HWND FindWindow(LPCSTR class_name, LPCSTR title) {
  // A null class or title matches anything. Both compare without regard to case, the oldest local
  // window wins, and remote windows are asked only if no local one matched.
  bool any_class = !class_name, any_title = !title;
  for (HWND h : plat::win::top_level_windows()) {
    Window* w = get_local(h);
    if (!any_class && !ieq(w->cls->name, class_name)) continue;
    if (!any_title && !ieq(w->text, title)) continue;
    return h;
  }
  return remote_find(class_name ? class_name : "", title ? title : "", any_class, any_title);
}

HWND GetParent(HWND window) {
  Window* w = get_local(window);
  if (!w) return nullptr;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND parent) {
  Window* w = get_local(child);
  Window* p = get_local(parent);
  if (!w || (parent && !p) || child == parent) return nullptr;
  HWND old = w->parent;
  // Unlinked from the old parent before it joins the new one, so the window is in one list of
  // children at a time. It goes to the end there.
  if (Window* op = get_local(old))
    op->children.erase(std::remove(op->children.begin(), op->children.end(), child),
                       op->children.end());
  w->parent = parent;
  if (p) {
    p->children.push_back(child);
    w->style |= WS_CHILD;
  }
  // The host side is torn down and built again from the Window, which itself keeps its handle,
  // text and handlers.
  qt_destroy(*w);
  qt_create(*w);
  qt_visible(*w);
  return old;
}

HWND GetWindow(HWND window, UINT relation) {
  Window* w = get(window);
  if (!w) return nullptr;
  if (w->remote) return relation == GW_CHILD ? remote_child(*w) : nullptr;
  // Siblings are the parent's children or, without a local parent, all top-level windows in
  // creation order. The list is a copy.
  auto siblings = [&]() -> std::vector<HWND> {
    if (Window* p = get_local(w->parent)) return p->children;
    return plat::win::top_level_windows();
  };
  switch (relation) {
    case GW_CHILD:
      return w->children.empty() ? nullptr : w->children.front();
    case GW_OWNER:
      return w->owner;
    case GW_HWNDFIRST: {
      auto s = siblings();
      return s.empty() ? nullptr : s.front();
    }
    case GW_HWNDLAST: {
      auto s = siblings();
      return s.empty() ? nullptr : s.back();
    }
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto s = siblings();
      auto it = std::find(s.begin(), s.end(), window);
      if (it == s.end()) return nullptr;
      if (relation == GW_HWNDNEXT) return ++it == s.end() ? nullptr : *it;
      return it == s.begin() ? nullptr : *--it;
    }
  }
  return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = get_local(dialog);
  if (!w) return nullptr;
  // Only direct children are searched, and the first one wins if an id occurs twice.
  for (HWND c : w->children)
    if (Window* cw = get_local(c); cw && cw->id == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  Window* w = get_local(window);
  return w ? w->id : 0;
}

// True at any depth below the parent, but not for the parent itself. The climb ends at the first
// window that is not a child, so owned windows do not count.
BOOL IsChild(HWND parent, HWND window) {
  Window* w = get_local(window);
  while (w && (w->style & WS_CHILD) && w->parent) {
    if (w->parent == parent) return TRUE;
    w = get_local(w->parent);
  }
  return FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  Window* w = get(window);
  if (!w) return FALSE;
  if (w->remote) return remote_send(*w, kMsgRemoteShow, static_cast<WPARAM>(command), 0) != 0;
  // The result for a local window is whether it was visible before, not whether the command
  // worked.
  bool was = w->visible;
  bool top = !(w->style & WS_CHILD);
  bool activate = false;
  switch (command) {
    case SW_HIDE:
      w->visible = false;
      break;
    case SW_SHOWMAXIMIZED:
      w->visible = true;
      w->zoomed = true;
      w->iconic = false;
      activate = true;
      break;
    // A minimized window still counts as visible, and its zoomed flag is kept. Minimizing does not
    // activate.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      w->visible = true;
      w->iconic = true;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      w->visible = true;
      w->iconic = false;
      w->zoomed = false;
      activate = true;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      w->visible = true;
      break;
    default:
      w->visible = true;
      activate = true;
      break;
  }
  // Sent only when visibility really changes. The handler may destroy the window, so it is looked
  // up again below.
  if (was != w->visible) SendMessage(window, WM_SHOWWINDOW, w->visible, 0);
  w = get_local(window);
  if (!w) return was;
  qt_visible(*w);
  if (top && activate && w->visible && w->enabled) set_active(window);
  // Hiding the active window passes activation to its owner, or leaves no window active.
  if (top && !w->visible && g().active == window) {
    g().active = nullptr;
    if (IsWindow(w->owner)) set_active(w->owner);
  }
  if (!w->visible) {
    HWND f = g().focus;
    if (f && (f == window || IsChild(window, f))) {
      HWND p = w->parent ? w->parent : nullptr;
      // Cleared first, so the hidden control gets no WM_KILLFOCUS when the focus moves to the
      // top-level window.
      g().focus = nullptr;
      if (p) SetFocus(top_level_of(p));
    }
  }
  return was;
}

// Every window up to the top-level one must be visible; a shown child of a hidden parent is not.
BOOL IsWindowVisible(HWND window) {
  for (Window* w = get_local(window); w; w = get_local(w->parent)) {
    if (!w->visible) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND window) {
  Window* w = get_local(window);
  return w && w->iconic;
}
BOOL IsZoomed(HWND window) {
  Window* w = get_local(window);
  return w && w->zoomed;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = get_local(window);
  if (!w) return FALSE;
  bool was_disabled = !w->enabled;
  // Without a change there is no WM_ENABLE and no move of the focus. The result tells whether the
  // window was disabled before.
  if (w->enabled == (enable != 0)) return was_disabled;
  w->enabled = enable != 0;
  qt_enabled(*w);
  if (!enable) {
    HWND f = g().focus;
    if (f && (f == window || IsChild(window, f))) {
      // The focus leaves a control that is disabled: to its dialog or parent.
      HWND to = (w->style & WS_CHILD) ? w->parent : nullptr;
      if (to) SetFocus(to);
      else g().focus = nullptr;
    }
  }
  SendMessage(window, WM_ENABLE, enable, 0);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = get_local(window);
  // Looks at the window's own flag only; under_disabled is the check that includes the parents.
  return w && w->enabled;
}

HWND SetFocus(HWND window) {
  Global& s = g();
  HWND old = s.focus;
  if (window == old) return old;
  if (window) {
    Window* w = get_local(window);
    if (!w || w->destroying) return nullptr;
    HWND top = top_level_of(window);
    // Activation comes first, and its WM_ACTIVATE handler may itself move the focus or destroy the
    // window. That is why the window is checked again and the old focus is read again below.
    if (top != s.active) set_active(top);
    if (!get_local(window)) return nullptr;
    old = s.focus;
    if (old == window) return old;
  }
  // Stored before WM_KILLFOCUS is sent, so the handler sees the new focus and can redirect it.
  s.focus = window;
  if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (s.focus != window) return old;  // the kill-focus handler moved the focus on
  if (Window* w = get_local(window)) {
    if (HWND d = top_level_of(window); Window* dw = get_local(d)) {
      // The dialog remembers which control had the focus, but never records itself.
      if (dw->dlg && d != window) dw->dlg->last_focus = window;
    }
    qt_focus(*w);
    SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() { return g().focus; }

HWND SetActiveWindow(HWND window) {
  HWND old = g().active;
  if (get_local(window)) set_active(window);
  return old;
}

HWND GetActiveWindow() { return g().active; }
BOOL SetForegroundWindow(HWND window) {
  if (!get_local(window)) return FALSE;
  set_active(window);
  return TRUE;
}
HWND GetForegroundWindow() { return g().active; }
BOOL BringWindowToTop(HWND window) { return SetForegroundWindow(window); }

BOOL SetWindowText(HWND window, LPCSTR text) {
  if (!IsWindow(window)) return FALSE;
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND window, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  // The buffer holds an empty string even when the window is unknown and nothing answers.
  out[0] = 0;
  return static_cast<int>(
      SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLength(HWND window) {
  return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL MoveWindow(HWND window, int x, int y, int cx, int cy, BOOL repaint) {
  Window* w = get_local(window);
  if (!w) return FALSE;
  // A child's rectangle is relative to its parent's client area, and that of a top-level window to
  // the screen.
  w->rect = RECT{x, y, x + cx, y + cy};
  qt_geometry(*w);
  if (repaint) qt_update(*w, false);
  // Coordinates are cut to 16 bits: -8 travels as 0xFFF8, so a handler must read the words as
  // signed. WM_SIZE follows even if only the position changed, and carries the client size.
  SendMessage(window, WM_MOVE, 0, MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
  RECT rc;
  GetClientRect(window, &rc);
  SendMessage(window, WM_SIZE, 0,
              MAKELONG(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
  Window* w = get_local(window);
  if (!w) return FALSE;
  RECT r = w->rect;
  // The parts not to be changed are filled in from the current rectangle. With both flags set
  // MoveWindow is skipped, so no WM_MOVE or WM_SIZE goes out.
  if (flags & SWP_NOMOVE) x = r.left, y = r.top;
  if (flags & SWP_NOSIZE) cx = r.right - r.left, cy = r.bottom - r.top;
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) MoveWindow(window, x, y, cx, cy, TRUE);
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* out) {
  Window* w = get_local(window);
  if (!w || !out) return FALSE;
  *out = w->rect;
  // The offset comes from the parent, since the child's rectangle is relative to it. With a parent
  // at (100, 50), a menu 20 high and a child at (10, 10), the child's corner is at (110, 80).
  if ((w->style & WS_CHILD) && w->parent) {
    POINT p{0, 0};
    ClientToScreen(w->parent, &p);
    out->left += p.x, out->right += p.x, out->top += p.y, out->bottom += p.y;
  }
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* p) {
  Window* w = get_local(window);
  if (!w || !p) return FALSE;
  // Adds up the offsets to the top-level window, where the menu height is added because the client
  // area starts below the menu.
  for (; w; w = (w->style & WS_CHILD) ? get_local(w->parent) : nullptr) {
    p->x += w->rect.left;
    p->y += w->rect.top;
    if (!(w->style & WS_CHILD)) p->y += qt_menu_height(*w);
  }
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* p) {
  if (!p) return FALSE;
  // Maps the client origin to the screen and subtracts it, so both directions follow the same
  // rule.
  POINT o{0, 0};
  if (!ClientToScreen(window, &o)) return FALSE;
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

int GetSystemMetrics(int index) {
  int cx = 0, cy = 0;
  qt_screen_size(&cx, &cy);
  switch (index) {
    case SM_CXSCREEN:
      return cx;
    case SM_CYSCREEN:
      return cy;
    case SM_CXVSCROLL:
      return 16;
    case SM_CYCAPTION:
      return 20;
  }
  return 0;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* out) {
  Window* w = get_local(window);
  if (!w || !out) return FALSE;
  *out = WINDOWPLACEMENT{};
  out->length = sizeof(WINDOWPLACEMENT);
  // Hidden wins over minimized, and minimized over maximized: a maximized window that was then
  // minimized reports minimized.
  out->showCmd = !w->visible ? SW_HIDE : w->iconic ? SW_SHOWMINIMIZED
                                     : w->zoomed   ? SW_SHOWMAXIMIZED
                                                   : SW_SHOWNORMAL;
  out->rcNormalPosition = w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* in) {
  Window* w = get_local(window);
  if (!w || !in) return FALSE;
  const RECT& r = in->rcNormalPosition;
  MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  // A window that is already hidden and is to stay so gets no ShowWindow call.
  if (in->showCmd != SW_HIDE || w->visible) ShowWindow(window, static_cast<int>(in->showCmd));
  return TRUE;
}

// ---- Timers ----

UINT SetTimer(HWND window, UINT id, UINT elapse_ms, TIMERPROC proc) {
  Global& s = g();
  if (window && !get_local(window)) return 0;
  // Without a window the id passed in is ignored and a fresh one is given out, starting at 0x7F01.
  // KillTimer needs that returned id.
  if (!window) id = ++s.next_free_timer;
  UINT ms = std::max<UINT>(elapse_ms, 1);
  for (auto& t : s.timers) {
    // Setting an existing timer again replaces its interval and procedure and starts the wait
    // anew.
    if (t.window == window && t.id == id) {
      clk::cancel(t.event);
      t.ms = ms;
      t.proc = proc;
      t.due = clk::peek_us() + static_cast<clk::Micros>(ms) * 1000;
      timer_schedule(t);
      return window ? 1 : id;
    }
  }
  s.timers.push_back(Timer{window, id, ms, proc, 0, false,
                           clk::peek_us() + static_cast<clk::Micros>(ms) * 1000});
  // Booked only after it is in the vector, so the event handle is stored in the entry that
  // KillTimer will find.
  timer_schedule(s.timers.back());
  // Zero means failure, so a window timer with id 0 returns 1. Its messages still carry id 0.
  return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT id) {
  auto& v = g().timers;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->window == window && it->id == id) {
      clk::cancel(it->event);
      // This also drops a tick that was pending but not yet taken.
      v.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- Extensions ----

namespace plat::win {

// Puts a handler in front of the window procedure and of the handlers attached before it. Ids are
// unique across all windows, and 0 means that nothing was attached.
AttachId attach(HWND window, Handler handler) {
  Window* w = detail::get_local(window);
  if (!w || !handler) return 0;
  AttachId id = g().next_attach++;
  w->handlers.push_back(detail::Attached{id, std::move(handler)});
  return id;
}

void detach(AttachId id) {
  // The id alone names the handler, so every window is searched. An unknown id, such as one whose
  // window is gone, does nothing.
  for (auto& [k, w] : g().windows) {
    auto& v = w->handlers;
    auto it = std::find_if(v.begin(), v.end(), [id](const detail::Attached& a) { return a.id == id; });
    if (it != v.end()) {
      v.erase(it);
      return;
    }
  }
}

// For use inside a handler: passes the message to the handlers attached earlier and then to the
// window procedure, and returns their result.
LRESULT call_next(AttachId id, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = detail::get_local(window);
  if (!w) return 0;
  std::size_t i = 0;
  for (; i < w->handlers.size(); ++i)
    if (w->handlers[i].id == id) break;
  return run_from(window, i, message, wparam, lparam);
}

HookId add_pretranslate(PreTranslate hook) {
  HookId id = g().next_hook++;
  g().pretranslate.emplace_back(id, std::move(hook));
  return id;
}

void remove_pretranslate(HookId id) {
  auto& v = g().pretranslate;
  v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

HookId add_idle(Idle hook) {
  HookId id = g().next_hook++;
  g().idle.emplace_back(id, std::move(hook));
  return id;
}

void remove_idle(HookId id) {
  auto& v = g().idle;
  v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

// False means quit or, when not blocking, also that nothing was waiting. The exit code is written
// only for a quit, so a caller can tell the two apart by setting it beforehand.
bool pump_one(bool block, int* quit_code) {
  MSG m{};
  if (block) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      if (quit_code) *quit_code = static_cast<int>(m.wParam);
      return false;
    }
  } else {
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) return false;
    if (m.message == WM_QUIT) {
      if (quit_code) *quit_code = static_cast<int>(m.wParam);
      return false;
    }
  }
  process(m);
  return true;
}

bool pump_waiting() {
  MSG m{};
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Taking WM_QUIT cleared the flag. It is set again so that the outer loop also sees the quit
      // and ends.
      PostQuitMessage(static_cast<int>(m.wParam));
      return true;
    }
    process(m);
  }
  return false;
}

namespace {

// The signals that end the loop reach it through a pipe the clock watches:
// the handler only writes the signal's number.
int g_signal_pipe[2] = {-1, -1};

void on_quit_signal(int signal) {
  // A signal handler may call only a few functions, and write is one of them. The rest happens
  // later, in the callback on the reading end.
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &number, 1);
}

}  // namespace

bool quit_on_signal(int signal) {
  // The pipe is made once and shared by all signals, and must exist before the handler is
  // installed.
  if (g_signal_pipe[0] < 0) {
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the reading loop
    // stops when the pipe is empty.
    if (::pipe2(g_signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    plat::clk::watch_fd(g_signal_pipe[0], [] {
      // The exit code is 128 plus the signal's number, as shells report it: SIGTERM, 15, gives
      // 143.
      unsigned char number = 0;
      while (::read(g_signal_pipe[0], &number, 1) == 1) PostQuitMessage(128 + number);
    });
  }
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  // System calls that the signal interrupts are resumed where the system allows it, instead of
  // failing with EINTR.
  action.sa_flags = SA_RESTART;
  return ::sigaction(signal, &action, nullptr) == 0;
}

int run_loop() {
  int code = 0;
  while (pump_one(true, &code)) {
  }
  return code;
}

// process() reads the table from the top-level window, so setting it on a child has no effect.
void set_frame_accelerators(HWND frame, HACCEL accel) {
  if (Window* w = detail::get_local(frame)) w->accel = accel;
}

std::vector<HWND> all_windows() { return g().order; }

// Returns a copy in creation order, so callers may destroy windows while they go through it but
// must check each handle again.
std::vector<HWND> top_level_windows() {
  std::vector<HWND> out;
  for (HWND h : g().order) {
    Window* w = detail::get_local(h);
    if (w && !(w->style & WS_CHILD)) out.push_back(h);
  }
  return out;
}

std::string class_of(HWND window) {
  Window* w = detail::get_local(window);
  return w ? w->cls->name : std::string();
}

}  // namespace plat::win
