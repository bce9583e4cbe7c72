// The application frameworks on the window layer.
//
// For the main program: an application (InitMainWindow, the message loop,
// IdleAction, ProcessAppMessage, the previous instance), window objects with a
// response table (command id to handler; a frame passes what it does not
// handle to its client window and then to the application), a decorated frame
// with a status bar, dialogs with SetupWindow/CmOk/CanClose and a transfer
// buffer, control objects and a validator hook.
//
// For the libraries: an application object per library (InitInstance and
// ExitInstance; each library finds its own through its own accessor), window
// objects with message maps attached to existing windows, dialogs with
// OnInitDialog/OnOK/OnCancel/OnDestroy/DoModal/EndDialog and data exchange, a
// string class, a file class that raises on errors, and lists.
//
// One window object class serves both: its table maps commands, control
// notifications and messages to handlers.
#pragma once

#include <plat/window.h>

#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat::res {
struct Dialog;
}

namespace plat::fw {

class Application;

// The framework's command-enable query: sent with the command id in wParam
// and a CommandEnabler* in lParam; a handler that knows the command sets it.
inline constexpr UINT kCommandEnable = 0x7FFF;

struct CommandEnabler {
  UINT id = 0;
  bool handled = false;
  bool enabled = true;
  int check = -1;  // -1 unchanged, 0 unchecked, 1 checked
  void Enable(bool on = true) {
    enabled = on;
    handled = true;
  }
  void SetCheck(int state) {
    check = state;
    handled = true;
  }
};

// ---- Window objects ----
class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND GetHandle() const { return hwnd_; }
  operator HWND() const { return hwnd_; }

  // Creates a window of a registered class (the object handles its messages).
  bool Create(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent,
              HMENU menu = nullptr, HINSTANCE instance = nullptr);
  // Attaches to an existing window (subclassing); detaching leaves it alive.
  bool Attach(HWND window);
  HWND Detach();
  void Destroy();

  // The table.
  using CommandFn = std::function<void()>;
  using NotifyFn = std::function<void(UINT code)>;
  using EnableFn = std::function<void(CommandEnabler&)>;
  using MessageFn = std::function<LRESULT(WPARAM, LPARAM)>;
  void OnCommand(UINT id, CommandFn fn) { commands_[id] = std::move(fn); }
  void OnCommandRange(UINT first, UINT last, std::function<void(UINT id)> fn);
  void OnNotify(UINT id, UINT code, CommandFn fn) { notifies_[{id, code}] = std::move(fn); }
  void OnCommandEnable(UINT id, EnableFn fn) { enablers_[id] = std::move(fn); }
  void OnMessage(UINT message, MessageFn fn) { messages_[message] = std::move(fn); }

  // Runs the table for a WM_COMMAND; true when an entry handled it.
  virtual bool EvCommand(UINT id, HWND control, UINT code);
  virtual bool EvCommandEnable(CommandEnabler& ce);
  // Every message; the default runs the table, then the window's own handling.
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT DefaultProcessing();  // the next handler / the window's procedure for the current message

  // Conveniences.
  void SetCaption(const std::string& text) { SetWindowText(hwnd_, text.c_str()); }
  std::string GetCaption() const;
  void Show(int cmd = SW_SHOW) { ShowWindow(hwnd_, cmd); }
  void Invalidate(bool erase = true) { InvalidateRect(hwnd_, nullptr, erase); }
  void UpdateNow() { UpdateWindow(hwnd_); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(hwnd_, id); }
  LRESULT SendDlgItemMessage(int id, UINT m, WPARAM w = 0, LPARAM l = 0) const {
    return ::SendDlgItemMessage(hwnd_, id, m, w, l);
  }
  static Window* FromHandle(HWND window);

 protected:
  HWND hwnd_ = nullptr;

 private:
  friend struct WindowAccess;
  bool handle(HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r);
  plat::win::AttachId attached_ = 0;
  bool created_ = false;
  struct Current {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  std::vector<Current> current_;
  std::map<UINT, CommandFn> commands_;
  std::vector<std::tuple<UINT, UINT, std::function<void(UINT)>>> ranges_;
  std::map<std::pair<UINT, UINT>, CommandFn> notifies_;
  std::map<UINT, EnableFn> enablers_;
  std::map<UINT, MessageFn> messages_;
};

// ---- Main program: application and frames ----
class Frame : public Window {
 public:
  Frame() = default;
  // Where commands go that neither the frame nor its client handle.
  void SetApplication(Application* app) { app_ = app; }
  // Asked before the frame closes (WM_CLOSE).
  virtual bool CanClose() { return true; }
  // The client window: commands and enable queries the frame does not handle
  // are sent to it first, then handed to the application.
  void SetClientWindow(HWND client);
  HWND GetClientWindow() const { return client_; }
  void AssignMenu(HMENU menu);
  bool EvCommand(UINT id, HWND control, UINT code) override;
  bool EvCommandEnable(CommandEnabler& ce) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  HWND client_ = nullptr;
  Application* app_ = nullptr;
};

class DecoratedFrame : public Frame {
 public:
  // A status bar with text gadgets (widths in characters) before and after
  // the Caps, Num and Scroll Lock indicators.
  HWND AddStatusBar(const std::vector<int>& before, const std::vector<int>& after, int point_size = 10);
  void SetStatusText(int gadget, const std::string& text);  // repaints at once
  std::string GetStatusText(int gadget) const;
  HWND GetStatusBar() const { return status_; }

 private:
  HWND status_ = nullptr;
};

class Application {
 public:
  Application(const std::string& name, HINSTANCE instance = nullptr);
  virtual ~Application();
  const std::string& GetName() const { return name_; }
  HINSTANCE GetInstance() const { return instance_; }

  // Run: InitMainWindow, show the main window (nCmdShow), then the message
  // loop until WM_QUIT; returns its exit code.
  int Run(int show = SW_SHOWNORMAL);
  virtual void InitMainWindow() {}
  virtual void InitInstance() {}
  virtual int TermInstance(int status) { return status; }
  // Before dispatch in every loop; true consumes the message.
  virtual bool ProcessAppMessage(MSG&) { return false; }
  // Once each time the queue empties; the loop then waits for work.
  virtual bool IdleAction(long) { return false; }
  // The application's own response table, the last stop for frame commands.
  Window& Table() { return table_; }

  void SetMainWindow(Frame* frame) {
    main_ = frame;
    if (frame) frame->SetApplication(this);
  }
  Frame* GetMainWindow() const { return main_; }
  // The window of a running copy of this program (another process), or nullptr.
  static HWND PreviousInstance(LPCSTR class_name, LPCSTR title);

 private:
  std::string name_;
  HINSTANCE instance_;
  Frame* main_ = nullptr;
  Window table_;
  plat::win::HookId pre_ = 0, idle_ = 0;
};

// ---- Dialogs (both shapes) ----
class DialogBase : public Window {
 public:
  // From a template of a module (by name or MAKEINTRESOURCE) or given directly.
  DialogBase(HWND parent, LPCSTR name, HINSTANCE module);
  DialogBase(HWND parent, const plat::res::Dialog* tmpl);
  ~DialogBase() override;
  HWND GetParentWindow() const { return parent_; }
  // Ends a modal run (or destroys a modeless dialog) with this result; allowed
  // from anywhere, the init handler included.
  void CloseDialog(int result);
  bool IsModal() const { return modal_; }

 protected:
  int RunModal();
  bool RunModeless();
  virtual BOOL InitDialogHook() { return TRUE; }
  virtual void DestroyHook() {}
  // OK and Cancel clicked (or Enter and Esc) when the table has no entry for them.
  virtual void OkPressed() { CloseDialog(IDOK); }
  virtual void CancelPressed() { CloseDialog(IDCANCEL); }
  bool EvCommand(UINT id, HWND control, UINT code) override;

 private:
  static INT_PTR dialog_proc(HWND h, UINT m, WPARAM wp, LPARAM lp);
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  const plat::res::Dialog* tmpl_ = nullptr;
  HWND parent_ = nullptr;
  bool modal_ = false;
  friend struct DialogAccess;
};

enum class Transfer { Get, Set, Size };

// Control objects of a main-program dialog; each takes its part of the
// dialog's transfer buffer in the order they were made.
class Dialog;
class Validator {
 public:
  virtual ~Validator() = default;
  virtual bool IsValid(const std::string& text) = 0;
  virtual void Error(HWND control) = 0;
};

class Control {
 public:
  Control(Dialog* dialog, int id);
  virtual ~Control() = default;
  int GetId() const { return id_; }
  HWND GetHandle() const;
  // Moves this control's data between the buffer and the control; returns
  // the bytes it takes.
  virtual std::size_t TransferData(void* buffer, Transfer direction) = 0;
  void Enable(bool on) { EnableWindow(GetHandle(), on); }
  void SetFocus() { ::SetFocus(GetHandle()); }

 protected:
  Dialog* dialog_;
  int id_;
};

class Edit : public Control {
 public:
  Edit(Dialog* dialog, int id, std::size_t text_limit);  // buffer: text_limit chars with the NUL
  std::size_t TransferData(void* buffer, Transfer direction) override;
  std::string GetText() const;
  void SetText(const std::string& text);
  void SetValidator(std::unique_ptr<Validator> v) { validator_ = std::move(v); }
  bool IsValid();  // runs the validator; on a mismatch its Error, focus here
  std::size_t Limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::unique_ptr<Validator> validator_;
};

class Static : public Control {
 public:
  Static(Dialog* dialog, int id, std::size_t text_limit);
  std::size_t TransferData(void* buffer, Transfer direction) override;
  std::string GetText() const;
  void SetText(const std::string& text);

 private:
  std::size_t limit_;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  std::size_t TransferData(void* buffer, Transfer direction) override;  // buffer: WORD state
  UINT GetCheck() const;
  void SetCheck(UINT state);
};

class ComboBox : public Control {
 public:
  ComboBox(Dialog* dialog, int id, std::size_t text_limit);  // buffer: the selected text
  std::size_t TransferData(void* buffer, Transfer direction) override;
  int AddString(const std::string& s);
  void ClearList();
  int GetSelIndex() const;
  int SetSelIndex(int index);
  int SetSelString(const std::string& prefix, int search_start = -1);
  std::string GetText() const;

 private:
  std::size_t limit_;
};

class ListBox : public Control {
 public:
  using Control::Control;
  std::size_t TransferData(void*, Transfer) override { return 0; }
  int AddString(const std::string& s);
  int InsertString(const std::string& s, int index);
  int DeleteString(int index);
  void ClearList();
  int GetCount() const;
  int GetSelIndex() const;
  int SetSelIndex(int index);
  std::string GetString(int index) const;
};

class Dialog : public DialogBase {
 public:
  using DialogBase::DialogBase;
  ~Dialog() override;
  int Execute() { return RunModal(); }
  bool Create() { return RunModeless(); }
  virtual void SetupWindow() { TransferData(Transfer::Set); }
  // OK: CanClose, then the controls' data into the buffer, then the end.
  virtual void CmOk();
  virtual void CmCancel() { CloseDialog(IDCANCEL); }
  virtual bool CanClose();
  void SetTransferBuffer(void* buffer) { buffer_ = buffer; }
  void TransferData(Transfer direction);

 protected:
  BOOL InitDialogHook() override;
  void OkPressed() override { CmOk(); }
  void CancelPressed() override { CmCancel(); }

 private:
  friend class Control;
  std::vector<Control*> controls_;
  void* buffer_ = nullptr;
};

// ---- Libraries: application object, dialogs with data exchange ----
class LibApp {
 public:
  explicit LibApp(const std::string& name) : name_(name) {}
  virtual ~LibApp() = default;
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  const std::string& GetName() const { return name_; }
  HINSTANCE GetInstance() const { return instance_; }
  void SetInstance(HINSTANCE h) { instance_ = h; }

 private:
  std::string name_;
  HINSTANCE instance_ = nullptr;
};

// A failed exchange: the message was shown and the focus put on the control.
struct ExchangeFailed : std::runtime_error {
  ExchangeFailed() : std::runtime_error("data exchange failed") {}
};

class DataExchange {
 public:
  DataExchange(HWND dialog, bool save, const std::string& caption)
      : dialog_(dialog), save_(save), caption_(caption) {}
  bool Saving() const { return save_; }
  HWND Dialog() const { return dialog_; }
  HWND Control(int id);  // also remembers the control for the next check
  // Shows the failure text and raises ExchangeFailed with the focus on the last control.
  [[noreturn]] void Fail(const std::string& text);

  void Text(int id, std::string& value);
  void Text(int id, int& value);
  void Text(int id, unsigned& value);
  void Text(int id, double& value);
  void MaxChars(const std::string& value, std::size_t count);
  void MinMaxInt(long value, long min, long max);
  void Check(int id, int& value);
  void Radio(int first_id, int& value);  // index in the group starting at first_id, -1 none
  void ListIndex(int id, int& value);
  void ComboIndex(int id, int& value);
  void ComboText(int id, std::string& value);

 private:
  HWND dialog_;
  bool save_;
  std::string caption_;
  HWND last_ = nullptr;
};

class Dlg : public DialogBase {
 public:
  using DialogBase::DialogBase;
  int DoModal() { return RunModal(); }
  bool CreateModeless() { return RunModeless(); }
  void EndDialog(int result) { CloseDialog(result); }
  virtual BOOL OnInitDialog() {
    UpdateData(false);
    return TRUE;
  }
  virtual void OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
  }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void OnDestroy() {}
  // Members to controls (false) or back (true); false when a check failed.
  bool UpdateData(bool save);
  virtual void DoDataExchange(DataExchange&) {}
  // The caption of the exchange's messages (the library's name).
  void SetMessageCaption(const std::string& caption) { caption_ = caption; }

 protected:
  BOOL InitDialogHook() override { return OnInitDialog(); }
  void DestroyHook() override { OnDestroy(); }
  void OkPressed() override { OnOK(); }
  void CancelPressed() override { OnCancel(); }

 private:
  std::string caption_;
};

// ---- Strings, files, lists ----
class String {
 public:
  String() = default;
  String(const char* s) : s_(s ? s : "") {}  // NOLINT: implicit like the host's string
  String(std::string s) : s_(std::move(s)) {}  // NOLINT
  operator const char*() const { return s_.c_str(); }  // NOLINT
  const std::string& str() const { return s_; }
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int i) const { return s_.at(static_cast<std::size_t>(i)); }
  String Left(int n) const { return s_.substr(0, static_cast<std::size_t>(std::max(0, n))); }
  String Right(int n) const;
  String Mid(int first, int n = -1) const;
  int Find(char c) const;
  int Find(const char* sub) const;
  int ReverseFind(char c) const;
  void MakeUpper();
  void MakeLower();
  void TrimLeft();
  void TrimRight();
  // printf-style formatting, bounded.
  void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // A string of a module's table ("" when missing).
  bool LoadString(HINSTANCE module, UINT id);
  String& operator+=(const String& o) {
    s_ += o.s_;
    return *this;
  }
  friend String operator+(const String& a, const String& b) { return String(a.s_ + b.s_); }
  friend bool operator==(const String& a, const String& b) { return a.s_ == b.s_; }

 private:
  std::string s_;
};

struct FileException : std::runtime_error {
  explicit FileException(const std::string& what, int error) : std::runtime_error(what), cause(error) {}
  int cause;  // errno
};

class File {
 public:
  enum Mode : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
  };
  enum From { begin = SEEK_SET, current = SEEK_CUR, end = SEEK_END };
  File() = default;
  File(const std::string& dos_name, unsigned mode) { Open(dos_name, mode); }
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Opens the file (a DOS-form name); raises FileException on failure.
  void Open(const std::string& dos_name, unsigned mode);
  // Reads up to `count` bytes; returns how many (0 at the end).
  std::size_t Read(void* buffer, std::size_t count);
  void Write(const void* buffer, std::size_t count);
  long Seek(long offset, From from);
  long GetPosition() const;
  long GetLength() const;
  void Close();
  bool IsOpen() const { return f_ != nullptr; }

 private:
  std::FILE* f_ = nullptr;
  std::string name_;
};

template <typename T>
class List {
 public:
  void AddTail(T v) { items_.push_back(std::move(v)); }
  void AddHead(T v) { items_.push_front(std::move(v)); }
  T RemoveHead() {
    T v = std::move(items_.front());
    items_.pop_front();
    return v;
  }
  void RemoveAll() { items_.clear(); }
  int GetCount() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::list<T> items_;
};

}  // namespace plat::fw
