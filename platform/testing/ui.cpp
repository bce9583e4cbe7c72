/*
 * Plays the user of the window layer: input is posted to controls and the waiting messages are
 * pumped before the call returns, while queued answers meet what opens. The hooks Ui installs for
 * dialogs, boxes, file dialogs and print setups take their answers from the front of one queue
 * through next; help, shell and beep requests are only recorded and need no queued answer. A
 * dialog's script runs inside its hook, so a click in it can open a further dialog that takes the
 * following answer. The remaining functions measure drawn headings and act while a progress window
 * is up.
 */
#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vtest {

HWND DialogDriver::item(int id) const { return GetDlgItem(h_, id); }

std::string DialogDriver::caption() const {
  char buf[512];
  GetWindowText(h_, buf, sizeof buf);
  return buf;
}

std::string DialogDriver::text(int id) const {
  char buf[4096];
  GetDlgItemText(h_, id, buf, sizeof buf);
  return buf;
}

bool DialogDriver::enabled(int id) const { return IsWindowEnabled(item(id)); }
bool DialogDriver::visible(int id) const { return IsWindowVisible(item(id)); }
UINT DialogDriver::checked(int id) const { return IsDlgButtonChecked(h_, id); }

// List boxes and combo boxes use different messages for the same question, so each query picks its
// message by the control's class.
static bool is_combo(HWND h) { return plat::win::class_of(h) == "COMBOBOX"; }

int DialogDriver::selection(int id) const {
  HWND c = item(id);
  return static_cast<int>(SendMessage(c, is_combo(c) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

int DialogDriver::count(int id) const {
  HWND c = item(id);
  return static_cast<int>(SendMessage(c, is_combo(c) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
}

std::string DialogDriver::item_text(int id, int index) const {
  HWND c = item(id);
  char buf[1024] = {0};
  SendMessage(c, is_combo(c) ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
  return buf;
}

bool DialogDriver::click_shows_checked_before(int id, const std::function<std::size_t()>& sent) {
  struct Seen {
    bool radio = false, window = false;
  };
  // Kept by the watches, which last as long as the window; these report
  // only the paints made before the click's first request.
  auto seen = std::make_shared<Seen>();
  const HWND window = h_, radio = item(id);
  // The count before the click marks the limit. If it is 4, a paint counts while sent() still
  // gives 4 and the button is checked; once sent() gives 5, paints are ignored. The watches hold
  // their own copy of sent and share seen, since they can outlive this call.
  const std::size_t before = sent();
  for (HWND h : {window, radio}) {
    const bool watched = plat::win::watch_paints(h, [seen, window, radio, h, id, before, sent] {
      if (sent() != before || IsDlgButtonChecked(window, id) != BST_CHECKED) return;
      (h == radio ? seen->radio : seen->window) = true;
    });
    EXPECT_TRUE(watched) << "control " << id;
  }
  click(id);
  EXPECT_GT(sent(), before) << "control " << id << " sent nothing";
  return seen->radio && seen->window;
}

void DialogDriver::click(int id) {
  HWND b = item(id);
  EXPECT_NE(b, nullptr) << "no control " << id;
  if (!b) return;
  // A disabled control is reported as a failure, but the click is still posted; only a missing
  // control ends the call early.
  EXPECT_TRUE(IsWindowEnabled(b)) << "control " << id << " is disabled";
  plat::win::post_click(b);
  plat::win::pump_waiting();
}

void DialogDriver::type(int id, const std::string& text) {
  HWND c = item(id);
  EXPECT_NE(c, nullptr) << "no control " << id;
  if (!c) return;
  SetFocus(c);
  plat::win::post_typed(c, text);
  plat::win::pump_waiting();
}

void DialogDriver::choose(int id, int index) {
  HWND c = item(id);
  EXPECT_NE(c, nullptr) << "no control " << id;
  if (!c) return;
  plat::win::post_select(c, index);
  plat::win::pump_waiting();
}

void DialogDriver::double_click(int id, int index) {
  HWND c = item(id);
  if (!c) return;
  plat::win::post_select(c, index);
  plat::win::post_select(c, index, true);
  plat::win::pump_waiting();
}

void DialogDriver::key(int id, int vk, bool shift) {
  // An id of 0 means the control that has the focus. With no such control the key goes to the
  // dialog itself, and the focus is moved only when an id was given.
  HWND c = id ? item(id) : GetFocus();
  if (!c) c = h_;
  if (id) SetFocus(c);
  plat::win::post_key(c, vk, shift, false);
  plat::win::pump_waiting();
}

namespace {

// A dialog left open by a script that failed (an assertion that returned
// early, an unexpected box that kept the dialog from closing) would wait for
// input no one gives, for as long as the test may run: it is cancelled at
// once. A script that succeeded may leave its dialog to what the dialog does
// next (a timer, a reply).
void end_if_left_open(HWND dialog, const std::string& caption) {
  // HasFailure covers the whole current test, so a failure from before this script also counts.
  if (!plat::win::modal_waiting(dialog) || !::testing::Test::HasFailure()) return;
  ADD_FAILURE() << "the dialog \"" << caption << "\" is still open after its script failed: cancelled";
  EndDialog(dialog, IDCANCEL);
}

}  // namespace

Ui::Ui() {
  plat::win::set_modal_hook([this](HWND dialog) {
    // Message boxes shown without the box hook are not ours to script.
    Step s;
    DialogDriver d(dialog);
    // Read before the script runs, as the script may end the dialog and the caption is still
    // needed for the failure message.
    const std::string caption = d.caption();
    // The fallback applies only to an empty queue. While answers are waiting, one of the wrong
    // kind still fails in next.
    if (unqueued_dialog_ && script_.empty()) {
      unqueued_dialog_(d);
      end_if_left_open(dialog, caption);
      return;
    }
    if (!next(Step::Dialog, &s, "dialog \"" + caption + "\"")) {
      EndDialog(dialog, IDCANCEL);
      return;
    }
    // The step has already left the queue, so whatever this script opens takes the one after it.
    s.dialog(d);
    end_if_left_open(dialog, caption);
  });
  plat::win::set_message_box_hook([this](HWND owner, const std::string& text, const std::string& caption, UINT style) {
    // Recorded before an answer is looked for, so that an unexpected box shows up in boxes() too.
    boxes_.push_back(BoxRecord{owner, text, caption, style});
    Step s;
    if (unqueued_box_ && script_.empty()) return unqueued_box_(boxes_.back());
    // Without an answer, a box with only an OK button gets IDOK and the others get IDCANCEL. The
    // mask drops the icon and default-button bits before the comparison.
    if (!next(Step::Box, &s, "message box \"" + text + "\"")) return (style & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    return s.result;
  });
  plat::win::set_file_dialog_hook([this](bool save, const OPENFILENAME& ofn, std::string* path) {
    FileRecord r{save, ofn.Flags, ofn.lpstrFile ? ofn.lpstrFile : "", ofn.lpstrInitialDir ? ofn.lpstrInitialDir : "",
                 ofn.lpstrDefExt ? ofn.lpstrDefExt : "", ""};
    // The filter is a run of null-terminated strings closed by an empty one, so each step skips a
    // string and its terminator: "Text", "*.txt", "" becomes "Text|*.txt".
    for (const char* p = ofn.lpstrFilter; p && *p; p += std::strlen(p) + 1) r.filter += std::string(r.filter.empty() ? "" : "|") + p;
    files_.push_back(r);
    Step s;
    if (unqueued_dialog_ && script_.empty()) return 0;
    if (!next(Step::File, &s, "file dialog")) return 0;
    if (!s.ok) return 0;
    *path = s.path;
    return 1;
  });
  plat::win::set_print_dialog_hook([this](PRINTSETUP* ps, BOOL* ok) {
    Step s;
    // The order matters: next must not run for an empty queue with a fallback set, or it would
    // report a failure, and s.ok means something only after next has filled s.
    if ((unqueued_dialog_ && script_.empty()) || !next(Step::Print, &s, "print setup") || !s.ok) {
      *ok = FALSE;
      return true;
    }
    ps->driver = s.driver;
    ps->device = s.device;
    ps->port = s.port;
    *ok = TRUE;
    return true;
  });
  plat::win::set_help_hook([this](const std::string& file, UINT command, DWORD data, BOOL* ok) {
    help_.push_back(HelpRecord{file, command, data});
    *ok = help_ok_;
    return true;
  });
  plat::win::set_shell_hook([this](const std::string&, const std::string& file, int* result) {
    opened_.push_back(file);
    *result = shell_result_;
    return true;
  });
  plat::win::set_beep_hook([this](UINT) { ++beeps_; });
}

// The hooks capture this object, so they must be gone before it is.
Ui::~Ui() {
  plat::win::set_modal_hook(nullptr);
  plat::win::set_message_box_hook(nullptr);
  plat::win::set_file_dialog_hook(nullptr);
  plat::win::set_print_dialog_hook(nullptr);
  plat::win::set_help_hook(nullptr);
  plat::win::set_shell_hook(nullptr);
  plat::win::set_beep_hook(nullptr);
}

bool Ui::next(Step::Kind kind, Step* out, const std::string& what) {
  // Answers are used strictly in order. If a box answer is in front and a dialog opens, the test
  // fails and the box answer stays queued, still counted by pending().
  if (script_.empty() || script_.front().kind != kind) {
    ADD_FAILURE() << "unexpected " << what << " (no answer queued for it)";
    return false;
  }
  *out = std::move(script_.front());
  script_.erase(script_.begin());
  return true;
}

void Ui::on_dialog(std::function<void(DialogDriver&)> script) {
  Step s;
  s.kind = Step::Dialog;
  s.dialog = std::move(script);
  script_.push_back(std::move(s));
}

void Ui::answer_unqueued(std::function<void(DialogDriver&)> dialog, std::function<int(const BoxRecord&)> box) {
  // An empty function turns its fallback off. The dialog function also decides whether unanswered
  // file dialogs and print setups are cancelled without a failure.
  unqueued_dialog_ = std::move(dialog);
  unqueued_box_ = std::move(box);
}

void Ui::answer_box(int result) {
  Step s;
  s.kind = Step::Box;
  s.result = result;
  script_.push_back(std::move(s));
}

void Ui::answer_file(const std::string& host_path) {
  Step s;
  s.kind = Step::File;
  s.path = host_path;
  script_.push_back(std::move(s));
}

void Ui::cancel_file() {
  Step s;
  s.kind = Step::File;
  s.ok = false;
  script_.push_back(std::move(s));
}

void Ui::answer_print(const std::string& driver, const std::string& device, const std::string& port) {
  Step s;
  s.kind = Step::Print;
  s.driver = driver;
  s.device = device;
  s.port = port;
  script_.push_back(std::move(s));
}

void Ui::cancel_print() {
  Step s;
  s.kind = Step::Print;
  s.ok = false;
  script_.push_back(std::move(s));
}

HWND active_dialog() {
  auto stack = plat::win::modal_stack();
  return stack.empty() ? GetActiveWindow() : stack.back();
}

bool choose_menu(HWND frame, UINT id) {
  bool ok = plat::win::choose_menu(frame, id);
  plat::win::pump_waiting();
  return ok;
}

std::vector<int> drawn_words(HWND control, int min_gap) {
  plat::win::Picture picture;
  if (!plat::win::grab(control, picture)) return {};
  // Dark means that the three colour channels add up to less than 330: a grey of 100 each (300) is
  // ink, one of 120 each (360) is not.
  auto dark = [](COLORREF c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 110; };
  std::vector<int> starts;
  // Starts at min_gap so that ink in column 0 opens a word. With a gap of 6, ink in columns 0 to 3
  // and again at 10 gives 0 and 10; ink again at 9 has only five blank columns before it and
  // belongs to the first word.
  int blank = min_gap;  // columns without ink since the last inked one
  for (int x = 0; x < picture.width; ++x) {
    bool ink = false;
    for (int y = 0; y < picture.height && !ink; ++y) ink = dark(picture.at(x, y));
    if (ink && blank >= min_gap) starts.push_back(x);
    blank = ink ? 0 : blank + 1;
  }
  return starts;
}

::testing::AssertionResult columns_under_heading(HWND heading, const std::vector<int>& columns, int slack) {
  const std::vector<int> words = drawn_words(heading);
  auto shown = [](const std::vector<int>& xs) {
    std::string text;
    for (int x : xs) text += " " + std::to_string(x - xs.front());
    return text;
  };
  // The sizes must agree before the loop indexes both lists together, and two empty lists count as
  // a failure, not a match.
  if (words.size() != columns.size() || columns.empty())
    return ::testing::AssertionFailure() << "heading words at" << shown(words) << ", columns at" << shown(columns);
  // Both lists are measured from their own first entry, so a common shift does not matter. Words
  // at 12 and 80 against columns at 5 and 70 give 68 and 65, which passes with a slack of 3; a
  // column at 69 would fail.
  for (std::size_t i = 1; i < words.size(); ++i)
    if (std::abs((words[i] - words[0]) - (columns[i] - columns[0])) > slack)
      return ::testing::AssertionFailure() << "heading words at" << shown(words) << ", columns at" << shown(columns);
  return ::testing::AssertionSuccess();
}

HWND progress_window() {
  for (HWND h : plat::win::top_level_windows())
    if (IsWindowVisible(h) && GetDlgItem(h, 1031)) return h;
  return nullptr;
}

DuringProgress::DuringProgress(std::function<bool()> due, std::function<void(HWND progress)> action) {
  hook_ = plat::clk::add_interrupt_point_hook([this, due = std::move(due), action = std::move(action)] {
    if (done_) return;
    HWND progress = progress_window();
    if (!progress || !due()) return;
    // Set before the action runs, so that a wait inside the action, which can reach this hook
    // again, does not start it a second time.
    done_ = true;
    action(progress);
  });
}

// The hook writes to done_ through this, so it must not outlast the object.
DuringProgress::~DuringProgress() { plat::clk::remove_interrupt_point_hook(hook_); }

}  // namespace vtest
