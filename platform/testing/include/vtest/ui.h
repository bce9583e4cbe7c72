// The test driver of the window layer (headless under Qt's offscreen platform).
//
// A test queues its answers before the code under test opens a dialog, a
// message box or a file dialog; each one takes the next answer when it opens,
// so nested modal loops run to their end inside one call. Message boxes, file
// and help requests are recorded. Anything that opens without an answer is a
// test failure (and is cancelled so that the test ends).
#pragma once

#include <gtest/gtest.h>

#include <plat/clock.h>
#include <plat/window.h>

#include <functional>
#include <string>
#include <vector>

namespace vtest {

// Drives one dialog (or any window with child controls) as a user would:
// clicks, typing and choices are posted and the waiting messages processed.
class DialogDriver {
 public:
  explicit DialogDriver(HWND dialog) : h_(dialog) {}
  HWND handle() const { return h_; }
  HWND item(int id) const;
  std::string caption() const;
  std::string text(int id) const;
  bool enabled(int id) const;
  bool visible(int id) const;
  UINT checked(int id) const;
  int selection(int id) const;  // list or combo box
  int count(int id) const;
  std::string item_text(int id, int index) const;
  // The rows the list's or combo box's widget shows the user.
  std::vector<std::string> shown_items(int id) const { return plat::win::shown_items(item(id)); }
  // The control is wide enough for its whole text (an edit or a drop-down combo).
  bool shows_whole_text(int id) const { return plat::win::shows_whole_text(item(id)); }

  void click(int id);                        // a button
  // Clicks a radio button that starts a long step: whether the radio and the
  // window were painted showing it checked while `sent` (the requests sent
  // to the phone so far) still answered what it did before the click.
  bool click_shows_checked_before(int id, const std::function<std::size_t()>& sent);
  void type(int id, const std::string& text);  // an edit or drop-down combo
  void choose(int id, int index);            // a list or combo item
  void double_click(int id, int index);      // a list item
  void key(int id, int virtual_key, bool shift = false);
  void enter() { key(0, VK_RETURN); }       // Enter in the focused control
  void escape() { key(0, VK_ESCAPE); }
  bool png(const std::string& host_path) const { return plat::win::save_png(h_, host_path); }

 private:
  HWND h_;
};

struct BoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT style;
};

struct FileRecord {
  bool save;
  DWORD flags;
  std::string initial_name;
  std::string initial_dir;
  std::string default_ext;
  std::string filter;  // the pairs joined with '|'
};

struct HelpRecord {
  std::string file;
  UINT command;
  DWORD data;
};

class Ui {
 public:
  Ui();
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // The next modal dialog runs this script once it is shown; the script
  // should end the dialog (clicking OK or Cancel).
  void on_dialog(std::function<void(DialogDriver&)> script);
  // The next message box answers with `result` (IDOK, IDYES, ...).
  void answer_box(int result);
  // The next file dialog chooses `host_path` (or is cancelled).
  void answer_file(const std::string& host_path);
  void cancel_file();
  // The next print setup chooses this printer (or is cancelled).
  void answer_print(const std::string& driver, const std::string& device, const std::string& port);
  void cancel_print();
  // Help requests succeed (true) or fail, as when the file is missing.
  void help_succeeds(bool ok) { help_ok_ = ok; }
  // The shell's open verb answers with this result (>= 32 means started).
  void shell_result(int result) { shell_result_ = result; }
  // What opens with no answer queued goes to these instead of failing the
  // test: a dialog to `dialog`, a message box to `box` (its answer); file
  // dialogs and print setups are cancelled. For a walk that answers
  // whatever a command opens; nullptrs end it.
  void answer_unqueued(std::function<void(DialogDriver&)> dialog, std::function<int(const BoxRecord&)> box);

  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  const std::vector<FileRecord>& files() const { return files_; }
  const std::vector<HelpRecord>& help() const { return help_; }
  const std::vector<std::string>& opened() const { return opened_; }
  int beeps() const { return beeps_; }
  // Answers queued but not used.
  std::size_t pending() const { return script_.size(); }

 private:
  struct Step {
    enum Kind { Dialog, Box, File, Print } kind = Dialog;
    std::function<void(DialogDriver&)> dialog = nullptr;
    int result = 0;
    std::string path;
    bool ok = true;
    std::string driver, device, port;
  };
  bool next(Step::Kind kind, Step* out, const std::string& what);

  std::vector<Step> script_;
  std::vector<BoxRecord> boxes_;
  std::vector<FileRecord> files_;
  std::vector<HelpRecord> help_;
  std::vector<std::string> opened_;
  int beeps_ = 0;
  std::function<void(DialogDriver&)> unqueued_dialog_;
  std::function<int(const BoxRecord&)> unqueued_box_;
  bool help_ok_ = false;
  int shell_result_ = 33;
};

// The innermost modal dialog, else the active window.
HWND active_dialog();
// Chooses a menu item of a frame and processes the waiting messages; false
// when the item is missing or grayed.
bool choose_menu(HWND frame, UINT id);

// Where each word of a one-line text control (a heading) is drawn: the x of
// each run of dark pixels that follows `min_gap` or more columns without
// any, in pixels from the control's left. Empty for a window not drawn.
std::vector<int> drawn_words(HWND control, int min_gap = 6);

// The columns of a list line (the x of each field, the line's start first,
// as the list draws them) stand under the words of the heading as drawn,
// counted from the first of each, each within `slack` pixels.
::testing::AssertionResult columns_under_heading(HWND heading, const std::vector<int>& columns, int slack = 3);

// The progress window a dialog shows while the phone works (a visible
// window with the message text 1031); null when none is shown.
HWND progress_window();

// What the technician does while the phone works: the action runs once, at
// a wait of the work with a progress window shown, as soon as `due`
// answers true.
class DuringProgress {
 public:
  DuringProgress(std::function<bool()> due, std::function<void(HWND progress)> action);
  ~DuringProgress();
  DuringProgress(const DuringProgress&) = delete;
  DuringProgress& operator=(const DuringProgress&) = delete;
  bool done() const { return done_; }

 private:
  plat::clk::HookId hook_;
  bool done_ = false;
};

}  // namespace vtest
