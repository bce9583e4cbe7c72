// The application frameworks on the window layer.
#include <plat/fw.h>

#include <plat/resource.h>

#include "internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>


namespace plat::fw {
namespace {

// The objects attached to each window, the last attached on top.
std::map<HWND, std::vector<Window*>>& objects() {
  static auto* m = new std::map<HWND, std::vector<Window*>>;  // lives to the end of the process
  return *m;
}

// The buffer has one byte more for the NUL that GetWindowText writes, which is then cut off again.
std::string window_text(HWND h) {
  int n = GetWindowTextLength(h);
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  GetWindowText(h, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// Replaces the first "%1" and the first "%2"; a key that doesn't occur is passed over.
std::string substitute(std::string text, const std::string& a, const std::string& b = {}) {
  auto put = [&](const char* key, const std::string& v) {
    std::size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, 2, v);
  };
  put("%1", a);
  put("%2", b);
  return text;
}

}  // namespace

// ---- Window ----

struct WindowAccess {
  static bool handle(Window& w, HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) { return w.handle(h, m, wp, lp, r); }
};

// Only a window made by Create is destroyed along with the object; one that was merely attached
// lives on. Detach comes first, so the messages of DestroyWindow don't call into an object being
// destroyed, and h is saved because Detach clears hwnd_.
Window::~Window() {
  if (created_ && IsWindow(hwnd_)) {
    HWND h = hwnd_;
    Detach();
    DestroyWindow(h);
  } else {
    Detach();
  }
}

bool Window::Create(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent,
                    HMENU menu, HINSTANCE instance) {
  // Created hidden and shown only after Attach, so the object sees the messages of being shown.
  // Those sent during creation itself come too early for it.
  HWND h = CreateWindow(class_name, title, style & ~WS_VISIBLE, x, y, cx, cy, parent, menu, instance, nullptr);
  if (!h) return false;
  Attach(h);
  created_ = true;
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return true;
}

// Hooks this object into the window's messages and leaves any window it had before. Several
// objects may sit on one window; FromHandle gives the latest.
bool Window::Attach(HWND window) {
  if (!IsWindow(window) || plat::win::is_remote(window)) return false;
  Detach();
  hwnd_ = window;
  // The callback holds a plain pointer to this object, so it must be detached before the object
  // goes away; the destructors see to that.
  attached_ = plat::win::attach(window, [this](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
    return handle(h, m, wp, lp, r);
  });
  objects()[window].push_back(this);
  return true;
}

// Undoes Attach and returns the handle, without destroying the window. Ownership goes to the
// caller, since created_ is cleared. A second call returns null.
HWND Window::Detach() {
  HWND h = hwnd_;
  if (attached_) plat::win::detach(attached_);
  attached_ = 0;
  if (h) {
    auto& v = objects()[h];
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Empty entries are removed, so that Frame::EvCommand can tell a client with objects from a
    // plain window.
    if (v.empty()) objects().erase(h);
  }
  hwnd_ = nullptr;
  created_ = false;
  return h;
}

void Window::Destroy() {
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

Window* Window::FromHandle(HWND window) {
  auto it = objects().find(window);
  return it == objects().end() || it->second.empty() ? nullptr : it->second.back();
}

std::string Window::GetCaption() const { return window_text(hwnd_); }

void Window::OnCommandRange(UINT first, UINT last, std::function<void(UINT)> fn) {
  ranges_.emplace_back(first, last, std::move(fn));
}

bool Window::handle(HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
  // A stack, because handling one message can send another to the same window. DefaultProcessing
  // uses the top entry, and popping brings the outer message back.
  current_.push_back(Current{m, wp, lp});
  *r = WindowProc(m, wp, lp);
  current_.pop_back();
  // WM_NCDESTROY is the last message a window gets, so the object lets go of the handle here. The
  // test skips this if the handler has already moved the object to another window.
  if (m == WM_NCDESTROY && hwnd_ == h) Detach();
  return true;
}

// Passes the message now being handled, with its original parameters, to the next handler in the
// window's chain. Returns 0 outside message handling or once the object is detached.
LRESULT Window::DefaultProcessing() {
  if (current_.empty() || !hwnd_) return 0;
  const Current& c = current_.back();
  return plat::win::call_next(attached_, hwnd_, c.message, c.wparam, c.lparam);
}

bool Window::EvCommand(UINT id, HWND control, UINT code) {
  // A handler for exactly this id and notification code goes first.
  if (auto it = notifies_.find({id, code}); it != notifies_.end()) {
    it->second();
    return true;
  }
  // Plain command handlers run for menus (code 0), accelerators (1), button clicks (also 0) and
  // anything sent without a control. An edit's change notification with the same id therefore
  // doesn't set off the command.
  if (code == 0 || code == 1 || !control) {
    if (auto it = commands_.find(id); it != commands_.end()) {
      it->second();
      return true;
    }
    // Both ends of a range belong to it, and the range registered first wins where two overlap.
    for (auto& [first, last, fn] : ranges_) {
      if (id >= first && id <= last) {
        fn(id);
        return true;
      }
    }
  }
  return false;
}

bool Window::EvCommandEnable(CommandEnabler& ce) {
  if (auto it = enablers_.find(ce.id); it != enablers_.end()) {
    it->second(ce);
    // An enabler may decline by leaving handled false; Frame then goes on to ask the application
    // and the client.
    return ce.handled;
  }
  return false;
}

LRESULT Window::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // A handler registered for the message replaces all the processing below, unless it calls
  // DefaultProcessing itself.
  if (auto it = messages_.find(message); it != messages_.end()) return it->second(wparam, lparam);
  if (message == WM_COMMAND) {
    HWND control = reinterpret_cast<HWND>(lparam);
    // A handle that no longer names a window is passed as null, so the command is treated like one
    // from a menu.
    if (EvCommand(command_id(wparam), IsWindow(control) ? control : nullptr, command_code(wparam))) return 0;
  } else if (message == kCommandEnable) {
    // lparam points to the sender's own CommandEnabler, which the handler fills in place; 1 means
    // that it was answered.
    auto* ce = reinterpret_cast<CommandEnabler*>(lparam);
    if (ce && EvCommandEnable(*ce)) return 1;
  }
  return DefaultProcessing();
}

// ---- Frames ----

void Frame::SetClientWindow(HWND client) {
  client_ = client;
  plat::win::set_client(hwnd_, client);
}

void Frame::AssignMenu(HMENU menu) {
  HMENU old = GetMenu(hwnd_);
  SetMenu(hwnd_, menu);
  // The old menu is destroyed only after the new one has replaced it, and not when the same menu
  // is assigned again.
  if (old && old != menu) DestroyMenu(old);
}

// Offers a command to the frame, then the application, then the client window, and stops at the
// first that handles it.
bool Frame::EvCommand(UINT id, HWND control, UINT code) {
  if (Window::EvCommand(id, control, code)) return true;
  if (app_ && app_->Table().EvCommand(id, control, code)) return true;
  // The client window sees every command that neither the frame nor the
  // application handles.
  if (IsWindow(client_) && client_ != hwnd_) {
    auto it = objects().find(client_);
    if (it != objects().end()) {
      // A copy, because a handler may attach or detach objects and so change the list during the
      // walk. The object attached last is asked first.
      auto stack = it->second;
      for (auto o = stack.rbegin(); o != stack.rend(); ++o)
        if ((*o)->EvCommand(id, control, code)) return true;
    } else {
      // A client without any framework object gets an ordinary WM_COMMAND. Its answer is not
      // looked at, so the command still counts as unhandled.
      SendMessage(client_, WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(code)),
                  reinterpret_cast<LPARAM>(control));
    }
  }
  return false;
}

bool Frame::EvCommandEnable(CommandEnabler& ce) {
  if (Window::EvCommandEnable(ce)) return true;
  if (app_ && app_->Table().EvCommandEnable(ce)) return true;
  if (IsWindow(client_) && client_ != hwnd_) {
    // The query travels as a pointer in the message, so the client's answer is read from ce rather
    // than from the return value.
    SendMessage(client_, kCommandEnable, ce.id, reinterpret_cast<LPARAM>(&ce));
    if (ce.handled) return true;
  }
  return false;
}

LRESULT Frame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITMENUPOPUP: {
      // The client prepares the popup first, then the frame; the enable queries come last and so
      // have the final word on each item.
      if (IsWindow(client_)) SendMessage(client_, WM_INITMENUPOPUP, wparam, lparam);
      LRESULT r = Window::WindowProc(message, wparam, lparam);
      // The command-enable queries set the popup's items.
      auto popup = reinterpret_cast<HMENU>(wparam);
      for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        UINT id = GetMenuItemID(popup, i);
        // Separators have id 0 and submenus report 0xFFFFFFFF; neither is a command.
        if (id == 0 || id == 0xFFFFFFFF) continue;
        CommandEnabler ce;
        ce.id = id;
        // An item that nobody answers for keeps its present state. Likewise a negative check below
        // leaves the check mark alone.
        if (!EvCommandEnable(ce)) continue;
        EnableMenuItem(popup, id, MF_BYCOMMAND | (ce.enabled ? MF_ENABLED : MF_GRAYED));
        if (ce.check >= 0) CheckMenuItem(popup, id, MF_BYCOMMAND | (ce.check ? MF_CHECKED : MF_UNCHECKED));
      }
      return r;
    }
    case WM_CLOSE:
      if (!CanClose()) return 0;
      break;
    case WM_DESTROY:
      // Only the main window's end stops the message loop; other frames of the same application
      // can close without quitting it.
      if (app_ && app_->GetMainWindow() == this) PostQuitMessage(0);
      break;
  }
  return Window::WindowProc(message, wparam, lparam);
}

HWND DecoratedFrame::AddStatusBar(const std::vector<int>& before, const std::vector<int>& after, int point_size) {
  status_ = plat::win::create_status_bar(hwnd_, before, after, point_size);
  return status_;
}

void DecoratedFrame::SetStatusText(int gadget, const std::string& text) {
  plat::win::set_status_text(status_, gadget, text);
}

std::string DecoratedFrame::GetStatusText(int gadget) const { return plat::win::status_text(status_, gadget); }

// ---- Application ----

Application::Application(const std::string& name, HINSTANCE instance) : name_(name), instance_(instance) {
  // Both callbacks hold a pointer to this object, so the destructor removes them by the ids kept
  // here.
  pre_ = plat::win::add_pretranslate([this](MSG& m) { return ProcessAppMessage(m); });
  idle_ = plat::win::add_idle([this](long count) { IdleAction(count); });
}

Application::~Application() {
  plat::win::remove_pretranslate(pre_);
  plat::win::remove_idle(idle_);
}

// Sets up the application, shows the main window and runs the loop; the loop's exit code goes
// through TermInstance. Without a main window the loop runs all the same.
int Application::Run(int show) {
  InitInstance();
  InitMainWindow();
  if (main_ && main_->GetHandle()) {
    // Only "maximized" is honoured; every other start state, zero and minimized included, becomes
    // a normal window.
    ShowWindow(main_->GetHandle(), show ? (show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL) : SW_SHOWNORMAL);
    UpdateWindow(main_->GetHandle());
  }
  return TermInstance(plat::win::run_loop());
}

HWND Application::PreviousInstance(LPCSTR class_name, LPCSTR title) {
  HWND h = FindWindow(class_name, title);
  // A match inside this process doesn't count, so the program's own window isn't taken for an
  // earlier instance.
  return plat::win::is_remote(h) ? h : nullptr;
}

// ---- Dialogs ----

DialogBase::DialogBase(HWND parent, LPCSTR name, HINSTANCE module) : parent_(parent) {
  // A name that isn't found shows up later: RunModal then returns -1 and RunModeless false.
  tmpl_ = plat::res::find_dialog(module, name);
}

DialogBase::DialogBase(HWND parent, const plat::res::Dialog* tmpl) : tmpl_(tmpl), parent_(parent) {}

DialogBase::~DialogBase() {
  // Attach doesn't mark the window as created, so the base destructor would leave it open. It is
  // detached first, so the closing messages don't reach this object.
  if (IsWindow(hwnd_)) {
    HWND h = hwnd_;
    Detach();
    DestroyWindow(h);
  }
}

// Only WM_INITDIALOG matters here: its lParam carries the object, which is attached to the new
// window. From then on messages reach the object's WindowProc, and this function declines them.
INT_PTR DialogBase::dialog_proc(HWND h, UINT m, WPARAM, LPARAM lp) {
  if (m != WM_INITDIALOG) return FALSE;
  auto* self = reinterpret_cast<DialogBase*>(lp);
  self->Attach(h);
  return self->InitDialogHook();
}

LRESULT DialogBase::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Called ahead of the base processing, while the dialog's controls still exist.
  if (message == WM_DESTROY) DestroyHook();
  return Window::WindowProc(message, wparam, lparam);
}

int DialogBase::RunModal() {
  if (!tmpl_) return -1;
  // Set before the window exists, because InitDialogHook may call CloseDialog, which depends on
  // it.
  modal_ = true;
  return DialogBoxIndirectParam(nullptr, tmpl_, parent_, dialog_proc, reinterpret_cast<LPARAM>(this));
}

bool DialogBase::RunModeless() {
  if (!tmpl_) return false;
  modal_ = false;
  return CreateDialogIndirectParam(nullptr, tmpl_, parent_, dialog_proc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

bool DialogBase::EvCommand(UINT id, HWND control, UINT code) {
  if (Window::EvCommand(id, control, code)) return true;
  // OK and Cancel have built-in handling only where no registered handler took them. Enter and Esc
  // also arrive here, as IsDialogMessage turns them into such clicks.
  if (code != BN_CLICKED || (id != IDOK && id != IDCANCEL)) return false;
  if (id == IDOK) OkPressed();
  else CancelPressed();
  return true;
}

void DialogBase::CloseDialog(int result) {
  if (!IsWindow(hwnd_)) return;
  // A modal dialog has to end through EndDialog: if its window were destroyed directly, run_modal
  // would return -1 instead of result.
  if (modal_) ::EndDialog(hwnd_, result);
  else DestroyWindow(hwnd_);
}

// ---- Main-program dialogs and controls ----

namespace {
// A text control's part of a transfer buffer: `limit` bytes with the NUL.
std::size_t transfer_text(HWND control, char* b, std::size_t limit, Transfer direction) {
  // The field has a fixed size, and limit is returned whatever the direction, so the next
  // control's data starts at the same place. When setting, the text ends at the NUL or at the
  // field's end, so a full field needs no NUL.
  if (direction == Transfer::Set) {
    SetWindowText(control, std::string(b, strnlen(b, limit)).c_str());
  } else if (direction == Transfer::Get && limit) {
    std::string t = window_text(control);
    // Longer text is cut to leave room for the NUL: with a limit of 5, "ABCDEFG" is stored as
    // "ABCD". Bytes after the NUL keep their old values.
    std::size_t n = std::min(t.size(), limit - 1);
    std::memcpy(b, t.data(), n);
    b[n] = 0;
  }
  return limit;
}
}  // namespace

Control::Control(Dialog* dialog, int id) : dialog_(dialog), id_(id) {
  // Controls register themselves as they are constructed, and that order fixes the layout of the
  // transfer buffer.
  if (dialog) dialog->controls_.push_back(this);
}

// Looked up on each call, so a Control can be constructed before its dialog's window exists.
HWND Control::GetHandle() const { return dialog_ ? ::GetDlgItem(dialog_->GetHandle(), id_) : nullptr; }

Dialog::~Dialog() = default;

BOOL Dialog::InitDialogHook() {
  SetupWindow();
  return TRUE;
}

// Stops at the first edit that fails; its IsValid has then already reported the error and taken
// the focus.
bool Dialog::CanClose() {
  for (Control* c : controls_)
    if (auto* e = dynamic_cast<Edit*>(c); e && !e->IsValid()) return false;
  return true;
}

void Dialog::CmOk() {
  if (!CanClose()) return;
  // The controls are read before closing, because CloseDialog destroys a modeless dialog's window
  // at once.
  TransferData(Transfer::Get);
  CloseDialog(IDOK);
}

void Dialog::TransferData(Transfer direction) {
  if (!buffer_) return;
  auto* p = static_cast<char*>(buffer_);
  // Each control handles its own field and returns the size, which moves p to the next one. There
  // is no padding: an Edit of 10 followed by a CheckBox uses bytes 0 to 9 and 10 to 11. The buffer
  // must match the order of construction.
  for (Control* c : controls_) p += c->TransferData(p, direction);
}

Edit::Edit(Dialog* dialog, int id, std::size_t text_limit) : Control(dialog, id), limit_(text_limit) {}

std::string Edit::GetText() const { return window_text(GetHandle()); }
void Edit::SetText(const std::string& t) { SetWindowText(GetHandle(), t.c_str()); }

std::size_t Edit::TransferData(void* buffer, Transfer direction) {
  // limit_ counts the NUL, but the edit's own limit counts characters, hence one less.
  if (direction == Transfer::Set) SendMessage(GetHandle(), EM_LIMITTEXT, limit_ ? limit_ - 1 : 0, 0);
  return transfer_text(GetHandle(), static_cast<char*>(buffer), limit_, direction);
}

bool Edit::IsValid() {
  if (!validator_) return true;
  if (validator_->IsValid(GetText())) return true;
  // The validator reports first and the focus follows, so the user is back in the faulty field
  // once the report is dismissed.
  validator_->Error(GetHandle());
  ::SetFocus(GetHandle());
  return false;
}

Static::Static(Dialog* dialog, int id, std::size_t text_limit) : Control(dialog, id), limit_(text_limit) {}
std::string Static::GetText() const { return window_text(GetHandle()); }
void Static::SetText(const std::string& t) { SetWindowText(GetHandle(), t.c_str()); }

std::size_t Static::TransferData(void* buffer, Transfer direction) {
  return transfer_text(GetHandle(), static_cast<char*>(buffer), limit_, direction);
}

UINT CheckBox::GetCheck() const { return static_cast<UINT>(SendMessage(GetHandle(), BM_GETCHECK, 0, 0)); }
void CheckBox::SetCheck(UINT state) { SendMessage(GetHandle(), BM_SETCHECK, state, 0); }

std::size_t CheckBox::TransferData(void* buffer, Transfer direction) {
  WORD state;
  if (direction == Transfer::Set) {
    // Copied bytewise, because a text field of odd length before it can put this WORD at an odd
    // address.
    std::memcpy(&state, buffer, sizeof state);
    SetCheck(state);
  } else if (direction == Transfer::Get) {
    state = static_cast<WORD>(GetCheck());
    std::memcpy(buffer, &state, sizeof state);
  }
  return sizeof(WORD);
}

ComboBox::ComboBox(Dialog* dialog, int id, std::size_t text_limit) : Control(dialog, id), limit_(text_limit) {}
int ComboBox::AddString(const std::string& s) {
  return static_cast<int>(SendMessage(GetHandle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
}
void ComboBox::ClearList() { SendMessage(GetHandle(), CB_RESETCONTENT, 0, 0); }
int ComboBox::GetSelIndex() const { return static_cast<int>(SendMessage(GetHandle(), CB_GETCURSEL, 0, 0)); }
int ComboBox::SetSelIndex(int i) {
  return static_cast<int>(SendMessage(GetHandle(), CB_SETCURSEL, static_cast<WPARAM>(i), 0));
}
int ComboBox::SetSelString(const std::string& prefix, int start) {
  return static_cast<int>(
      SendMessage(GetHandle(), CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(prefix.c_str())));
}
std::string ComboBox::GetText() const { return window_text(GetHandle()); }

std::size_t ComboBox::TransferData(void* buffer, Transfer direction) {
  return transfer_text(GetHandle(), static_cast<char*>(buffer), limit_, direction);
}

int ListBox::AddString(const std::string& s) {
  return static_cast<int>(SendMessage(GetHandle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
}
int ListBox::InsertString(const std::string& s, int index) {
  return static_cast<int>(
      SendMessage(GetHandle(), LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str())));
}
int ListBox::DeleteString(int index) {
  return static_cast<int>(SendMessage(GetHandle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0));
}
void ListBox::ClearList() { SendMessage(GetHandle(), LB_RESETCONTENT, 0, 0); }
int ListBox::GetCount() const { return static_cast<int>(SendMessage(GetHandle(), LB_GETCOUNT, 0, 0)); }
int ListBox::GetSelIndex() const { return static_cast<int>(SendMessage(GetHandle(), LB_GETCURSEL, 0, 0)); }
int ListBox::SetSelIndex(int i) {
  return static_cast<int>(SendMessage(GetHandle(), LB_SETCURSEL, static_cast<WPARAM>(i), 0));
}
std::string ListBox::GetString(int index) const {
  LRESULT n = SendMessage(GetHandle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // The list box reports a bad index as a negative length, which gives an empty string here.
  if (n < 0) return {};
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  SendMessage(GetHandle(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// ---- Library dialogs and data exchange ----

bool Dlg::UpdateData(bool save) {
  DataExchange dx(hwnd_, save, caption_);
  // A failed check throws out of DoDataExchange, so the fields after it are not exchanged. Those
  // before it keep the values already stored.
  try {
    DoDataExchange(dx);
    return true;
  } catch (const ExchangeFailed&) {
    return false;
  }
}

HWND DataExchange::Control(int id) {
  // Remembered so that Fail can return the focus and MaxChars can limit the same edit. MaxChars
  // and MinMaxInt therefore belong right after their field's Text call.
  last_ = ::GetDlgItem(dialog_, id);
  return last_;
}

// Shows the message, puts the user back in the offending control and throws. It never returns, so
// the code after a Fail call may take the value as valid.
void DataExchange::Fail(const std::string& text) {
  MessageBox(dialog_, text.c_str(), caption_.c_str(), MB_OK | MB_ICONEXCLAMATION);
  if (last_) {
    ::SetFocus(last_);
    if (plat::win::class_of(last_) == "EDIT") SendMessage(last_, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  }
  throw ExchangeFailed();
}

// Loading a control leaves one that already shows the text alone, as the
// libraries' framework does: an edit tells its dialog of every text set, and
// a dialog that takes that as the technician's change would be marked
// modified again by merely showing the values it has just written.
static void load_text(HWND c, const std::string& text) {
  if (window_text(c) != text) SetWindowText(c, text.c_str());
}

void DataExchange::Text(int id, std::string& value) {
  HWND c = Control(id);
  if (save_) value = window_text(c);
  else load_text(c, value);
}

// Accepts one whole decimal number with blanks around it: " 12 " gives 12, while "12a" and an
// empty text fail. On failure *out is not touched.
static bool parse_long(const std::string& s, long long* out) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but doesn't clear it on success, so an old ERANGE would look
  // like a failure.
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

void DataExchange::Text(int id, int& value) {
  HWND c = Control(id);
  if (!save_) {
    load_text(c, std::to_string(value));
    return;
  }
  long long v = 0;
  // Parsing into a wider type lets the range be tested before the cast: 3000000000 is a valid long
  // long but is refused as an int.
  if (!parse_long(window_text(c), &v) || v < INT32_MIN || v > INT32_MAX) Fail("Please enter an integer.");
  value = static_cast<int>(v);
}

void DataExchange::Text(int id, unsigned& value) {
  HWND c = Control(id);
  if (!save_) {
    load_text(c, std::to_string(value));
    return;
  }
  long long v = 0;
  // The sign survives parsing, so "-1" is refused rather than wrapping to a large unsigned number.
  // Zero is accepted.
  if (!parse_long(window_text(c), &v) || v < 0 || v > UINT32_MAX) Fail("Please enter a positive integer.");
  value = static_cast<unsigned>(v);
}

void DataExchange::Text(int id, double& value) {
  HWND c = Control(id);
  if (!save_) {
    char buf[64];
    // "%g" keeps six significant digits, so 3.14159265 is shown as 3.14159.
    std::snprintf(buf, sizeof buf, "%g", value);
    load_text(c, buf);
    return;
  }
  std::string t = window_text(c);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Anything but blanks after the number, as in "12x", is refused.
  if (t.empty() || !end || *end) Fail("Please enter a number.");
  value = v;
}

void DataExchange::MaxChars(const std::string& value, std::size_t count) {
  // When loading, the edit itself is told the limit so that no more can be typed; when saving, the
  // length of the stored value is checked.
  if (!save_) {
    if (last_) SendMessage(last_, EM_LIMITTEXT, count, 0);
    return;
  }
  if (value.size() > count) Fail(substitute("Please enter no more than %1 characters.", std::to_string(count)));
}

void DataExchange::MinMaxInt(long value, long min, long max) {
  // Checked only when saving, so a stored value outside the range can still be shown and
  // corrected.
  if (!save_) return;
  if (value < min || value > max)
    Fail(substitute("Please enter an integer between %1 and %2.", std::to_string(min), std::to_string(max)));
}

void DataExchange::Check(int id, int& value) {
  HWND c = Control(id);
  if (save_) value = static_cast<int>(SendMessage(c, BM_GETCHECK, 0, 0));
  else SendMessage(c, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// Treats a run of radio buttons as one number, counted from 0: with the second of three checked,
// value is 1. When saving, no check gives -1, and loading -1 clears them all.
void DataExchange::Radio(int first_id, int& value) {
  HWND first = Control(first_id);
  std::vector<HWND> group;
  for (HWND c = first; c;) {
    group.push_back(c);
    c = GetWindow(c, GW_HWNDNEXT);
    // The group ends at the next control with WS_GROUP, at one that isn't a radio button, or after
    // the last sibling.
    if (!c || (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
    UINT type = static_cast<UINT>(GetWindowLong(c, GWL_STYLE) & 0x0F);
    if (plat::win::class_of(c) != "BUTTON" || (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)) break;
  }
  if (save_) {
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (SendMessage(group[i], BM_GETCHECK, 0, 0)) value = static_cast<int>(i);
  } else {
    for (std::size_t i = 0; i < group.size(); ++i)
      SendMessage(group[i], BM_SETCHECK, static_cast<int>(i) == value ? 1 : 0, 0);
  }
}

void DataExchange::ListIndex(int id, int& value) {
  HWND c = Control(id);
  // A list without a selection reports -1; sending -1 back on loading clears the selection again.
  if (save_) value = static_cast<int>(SendMessage(c, LB_GETCURSEL, 0, 0));
  else SendMessage(c, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DataExchange::ComboIndex(int id, int& value) {
  HWND c = Control(id);
  if (save_) value = static_cast<int>(SendMessage(c, CB_GETCURSEL, 0, 0));
  else SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DataExchange::ComboText(int id, std::string& value) {
  HWND c = Control(id);
  // A combo box without an edit part refuses WM_SETTEXT with CB_ERR. The entry beginning with the
  // text is then selected instead, searching from the top of the list.
  if (save_) value = window_text(c);
  else if (SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR)
    SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
}

// ---- String ----

String String::Right(int n) const {
  // Out-of-range counts are clamped: Right(5) of "abc" is "abc", and Right(-1) is empty.
  std::size_t k = static_cast<std::size_t>(std::clamp(n, 0, GetLength()));
  return s_.substr(s_.size() - k);
}

String String::Mid(int first, int n) const {
  if (first < 0) first = 0;
  // A start past the end gives an empty string, where substr would throw. A negative n takes
  // everything to the end: Mid(2, 3) of "abcdef" is "cde" and Mid(2, -1) is "cdef".
  if (first >= GetLength()) return String();
  return s_.substr(static_cast<std::size_t>(first), n < 0 ? std::string::npos : static_cast<std::size_t>(n));
}

int String::Find(char c) const {
  std::size_t at = s_.find(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int String::Find(const char* sub) const {
  std::size_t at = s_.find(sub ? sub : "");
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int String::ReverseFind(char c) const {
  std::size_t at = s_.rfind(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

void String::MakeUpper() {
  // Characters above 127 may be negative as char, which toupper doesn't accept; hence the cast.
  for (auto& c : s_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
void String::MakeLower() {
  for (auto& c : s_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
// If the string is all blanks the search yields npos, and erasing that many characters empties it.
void String::TrimLeft() { s_.erase(0, s_.find_first_not_of(" \t\r\n")); }
void String::TrimRight() {
  std::size_t at = s_.find_last_not_of(" \t\r\n");
  s_.erase(at == std::string::npos ? 0 : at + 1);
}

void String::Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // The text is formatted twice, first to measure and then to write. An argument list can't be
  // read twice, so the measuring pass uses a copy.
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) {
    s_.clear();
  } else {
    // Written to a separate string, so an argument that points into this String's own text stays
    // readable until formatting is done.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(static_cast<std::size_t>(n));
    s_ = std::move(out);
  }
  va_end(ap);
}

bool String::LoadString(HINSTANCE module, UINT id) {
  s_.clear();
  char buf[1024];
  int n = ::LoadString(module, id, buf, sizeof buf);
  // A negative count is treated as 0. The result is false both for a missing string and for an
  // empty one.
  s_.assign(buf, static_cast<std::size_t>(std::max(0, n)));
  return n > 0;
}

// ---- File ----

File::~File() {
  // Closed directly rather than through Close, which can throw and mustn't do so from a
  // destructor.
  if (f_) std::fclose(f_);
}

// Closes any file already open, then opens the host path for dos_name. Errors are thrown with the
// DOS name, the one the caller knows.
void File::Open(const std::string& dos_name, unsigned mode) {
  Close();
  name_ = dos_name;
  std::string host = plat::win::detail::host_path(dos_name);
  const char* m = "rb";
  bool rw = mode & modeReadWrite, w = mode & modeWrite;
  if (mode & modeCreate) {
    if (mode & modeNoTruncate) {
      // Keeps an existing file's contents by opening it for update first; "w+b" would empty it, so
      // it is used only when that open fails.
      f_ = std::fopen(host.c_str(), "r+b");
      if (!f_) f_ = std::fopen(host.c_str(), "w+b");
      if (!f_) throw FileException("cannot open " + dos_name, errno);
      return;
    }
    m = rw ? "w+b" : "wb";
  } else {
    // Writing without modeCreate needs an existing file and keeps its contents, which "wb" would
    // discard.
    m = rw ? "r+b" : w ? "r+b" : "rb";
  }
  f_ = std::fopen(host.c_str(), m);
  if (!f_) throw FileException("cannot open " + dos_name, errno);
}

std::size_t File::Read(void* buffer, std::size_t count) {
  if (!f_) throw FileException("read of a closed file", EBADF);
  std::size_t n = std::fread(buffer, 1, count, f_);
  // Fewer bytes than asked for is normal at the end of the file and is only returned; a real read
  // error throws.
  if (n < count && std::ferror(f_)) throw FileException("read error in " + name_, errno);
  return n;
}

void File::Write(const void* buffer, std::size_t count) {
  if (!f_) throw FileException("write to a closed file", EBADF);
  if (std::fwrite(buffer, 1, count, f_) != count) throw FileException("write error in " + name_, errno);
}

// Returns the new position counted from the start of the file, whatever from was.
long File::Seek(long offset, From from) {
  if (!f_ || std::fseek(f_, offset, from) != 0) throw FileException("seek error in " + name_, errno);
  return std::ftell(f_);
}

long File::GetPosition() const {
  if (!f_) throw FileException("position of a closed file", EBADF);
  return std::ftell(f_);
}

long File::GetLength() const {
  if (!f_) throw FileException("length of a closed file", EBADF);
  // The length is found by seeking to the end, so the position is saved and put back for the next
  // read or write.
  long at = std::ftell(f_);
  std::fseek(f_, 0, SEEK_END);
  long len = std::ftell(f_);
  std::fseek(f_, at, SEEK_SET);
  return len;
}

void File::Close() {
  if (!f_) return;
  int r = std::fclose(f_);
  // The stream is gone even when fclose fails, so the pointer is cleared before throwing;
  // otherwise the destructor would close it again. Buffered writes may only fail here, which is
  // why the result is checked.
  f_ = nullptr;
  if (r != 0) throw FileException("close error in " + name_, errno);
}

}  // namespace plat::fw
