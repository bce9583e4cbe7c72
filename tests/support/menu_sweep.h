// A walk through every command of the menu the station installed for its
// phone's library pair: each command is chosen from the menu as the
// technician would, whatever it opens is answered (a message box by its No,
// Cancel or only button, a dialog by Cancel or by closing it, a file dialog
// or print setup cancelled, a modeless window closed) until nothing is left,
// and then the station must be back at its main window, the pair loaded and
// the library still reaching the phone.
//
// The commands are read from the installed menu, not from a list, so a
// dialog that lands later is walked as soon as its item is in a menu.
#pragma once

#include <app/application.h>
#include <app/phone_interface.h>
#include <phonelib/fault_log_phone_data.h>

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/window.h>
#include <plat/winuser.h>
#include <vtest/ui.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace station_setup {

struct MenuCommand {
  UINT id;
  std::string text;  // the popups' and the item's texts, "Testing > Self Tests..."
};

// A menu text without its mnemonic marks and its accelerator.
inline std::string plain_menu_text(const char* text) {
  std::string out;
  for (const char* p = text; *p && *p != '\t'; ++p)
    if (*p != '&' || p[1] == '&') out += *p == '&' ? *++p : *p;
  return out;
}

// Every command item of a menu, depth first, as the menu lists them.
inline void collect_commands(HMENU menu, const std::string& path, std::vector<MenuCommand>& out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const std::string item = (path.empty() ? "" : path + " > ") + plain_menu_text(text);
    if (HMENU sub = GetSubMenu(menu, i)) {
      collect_commands(sub, item, out);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == 0xFFFFFFFF) continue;  // a separator
    out.push_back({id, item});
  }
}

inline std::vector<MenuCommand> menu_commands(HWND frame) {
  std::vector<MenuCommand> out;
  if (HMENU bar = GetMenu(frame)) collect_commands(bar, "", out);
  return out;
}

// The answer that leaves things as they are: No where the box has one,
// else Cancel, else Abort, else its only button.
inline int leaving_answer(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    case MB_OKCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

// A command the walk does not choose, or whose fault is known, with why.
struct SweepNote {
  UINT id;
  const char* reason;
};

// The station's own commands in every family's menu that would end the
// walk: the program's exit, and the product's close, which unloads the pair.
inline constexpr SweepNote kStationCommandsLeftAlone[] = {
    {0xE000, "ends the program"},
    {0xE011, "unloads the pair the walk runs on"},
};
// The station's own commands that open nothing by design.
inline constexpr SweepNote kStationCommandsQuiet[] = {
    {0xE012, "scans for the phone again"},
};

// What one command did.
struct CommandRun {
  std::vector<std::string> opened;    // "dialog \"Self Tests\"", "message box \"...\"", ...
  std::vector<std::string> windows;   // the captions of the modeless windows it showed
  std::vector<std::string> hidden;    // the captions of the windows it made but never showed
  std::vector<std::string> problems;  // empty when the command behaved
  bool chosen = false;                // false: its item was grayed when its turn came
};

// A window a library is known to make without ever showing it, with why.
struct HiddenWindow {
  const char* caption;
  const char* reason;
};

// The information windows, which many commands bring up beside their own
// window: one of them is a command's own window only for the commands that
// show it.
inline constexpr const char* kInformationWindows[] = {"Quick Info", "RF Information", "Phone Identity Information"};

// What a family's walk expects besides a window per command.
struct SweepExpectations {
  std::vector<SweepNote> info;       // the commands whose window is an information window
  std::vector<SweepNote> quiet;      // the commands that open nothing of their own by design
  std::vector<SweepNote> known;      // the commands whose fault is known, until it is mended
  std::vector<HiddenWindow> hidden;  // the windows known to stay hidden, whichever command makes them
};

class MenuSweep {
 public:
  // `shots` is the directory each opened window's PNG goes to.
  MenuSweep(vtest::Ui& ui, vardoApp& app, std::string shots, std::string label)
      : ui_(ui), app_(app), shots_(std::move(shots)), label_(std::move(label)) {
    std::filesystem::create_directories(shots_);
  }

  // How long, on the clock, one command may take before it counts as hung,
  // and how long an answered dialog may stay before the next way of closing
  // it is tried.
  static constexpr plat::clk::Micros kCommandLimitUs = 15LL * 60 * 1'000'000;
  static constexpr plat::clk::Micros kCloseRetryUs = 2'000'000;

  // Closes what the station opened besides its main window (the information
  // windows a found phone brings up), so that each command starts from the
  // main window alone; what was open is in the return.
  CommandRun close_others(HWND frame) {
    CommandRun r;
    run_ = &r;
    command_ = {0, "start"};
    shot_count_ = 0;
    std::vector<HWND> before{frame};
    for (HWND h : plat::win::top_level_windows())
      if (!IsWindowVisible(h)) before.push_back(h);
    close_modeless(before);
    run_ = nullptr;
    return r;
  }

  // Chooses the command from the menu and answers what it opens; then the
  // station must be back at its main window.
  CommandRun run(HWND frame, const MenuCommand& command) {
    CommandRun r = answer_all(command, [&] { return plat::win::choose_menu(frame, command.id); });
    if (r.chosen) {
      run_ = &r;
      check_station(frame);
      run_ = nullptr;
    }
    for (const auto& s : r.opened) std::fprintf(stderr, "[   opened ] %s\n", s.c_str());
    return r;
  }

  // Runs `action` (false: it could not be given) and answers whatever it
  // opens, under the watchdog, until nothing it opened is left.
  CommandRun answer_all(const MenuCommand& command, const std::function<bool()>& action) {
    CommandRun r;
    run_ = &r;
    command_ = command;
    shot_count_ = 0;
    answered_.clear();
    hung_reported_ = false;
    const auto before_windows = plat::win::top_level_windows();
    const std::size_t files = ui_.files().size(), help = ui_.help().size(), shell = ui_.opened().size();
    ui_.answer_unqueued([this](vtest::DialogDriver& d) { on_dialog(d); },
                        [this](const vtest::BoxRecord& b) {
                          run_->opened.push_back("message box \"" + b.text + "\"");
                          return leaving_answer(b.style);
                        });
    started_us_ = plat::clk::now_us();
    active_ = this;
    const UINT timer = SetTimer(nullptr, 0, 200, &MenuSweep::tick);
    // A crash takes the test binary with it: name the command first.
    std::fprintf(stderr, "[ sweep    ] %s: %u %s\n", label_.c_str(), command.id, command.text.c_str());
    r.chosen = action();
    if (r.chosen) settle();
    KillTimer(nullptr, timer);
    active_ = nullptr;
    ui_.answer_unqueued(nullptr, nullptr);

    for (std::size_t i = files; i < ui_.files().size(); ++i)
      r.opened.push_back(ui_.files()[i].save ? "save file dialog" : "open file dialog");
    for (std::size_t i = help; i < ui_.help().size(); ++i) r.opened.push_back("help " + ui_.help()[i].file);
    for (std::size_t i = shell; i < ui_.opened().size(); ++i) r.opened.push_back("program " + ui_.opened()[i]);
    close_modeless(before_windows);
    run_ = nullptr;
    return r;
  }

 private:
  struct Answered {
    plat::clk::Micros at;
    int tries;
  };

  // <label>_<command id>_<n>_<caption>.png, the caption's letters and digits only.
  std::string shot_name(const std::string& caption) {
    std::string name = label_ + "_" + std::to_string(command_.id) + "_" + std::to_string(++shot_count_) + "_";
    for (char ch : caption)
      if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      else if (name.back() != '_') name += '_';
    return shots_ + "/" + name + ".png";
  }

  static std::string caption_of(HWND h) {
    char text[256] = {};
    GetWindowText(h, text, sizeof text);
    return text;
  }

  void on_dialog(vtest::DialogDriver& d) {
    run_->opened.push_back("dialog \"" + d.caption() + "\"");
    if (!d.png(shot_name(d.caption()))) run_->problems.push_back("dialog \"" + d.caption() + "\" is not drawn");
    answered_[d.handle()] = {plat::clk::now_us(), 0};
    close(d.handle());
  }

  // One more way of closing a modal dialog, each tried only when the one
  // before left it open: its Cancel button, the close box, Esc, its OK button
  // where it has no Cancel, and at last ending it from outside, which is a
  // fault of the dialog.
  void close(HWND dialog) {
    Answered& a = answered_[dialog];
    a.at = plat::clk::now_us();
    const int step = a.tries++;
    closing_ = true;
    HWND cancel = GetDlgItem(dialog, IDCANCEL), ok = GetDlgItem(dialog, IDOK);
    switch (step) {
      case 0:
        if (cancel && IsWindowEnabled(cancel) && IsWindowVisible(cancel)) {
          plat::win::post_click(cancel);
          break;
        }
        [[fallthrough]];
      case 1: PostMessage(dialog, WM_CLOSE, 0, 0); break;
      case 2: plat::win::post_key(GetFocus() ? GetFocus() : dialog, VK_ESCAPE); break;
      case 3:
        if (!cancel && ok && IsWindowEnabled(ok)) {
          plat::win::post_click(ok);
          break;
        }
        [[fallthrough]];
      default:
        run_->problems.push_back("dialog \"" + caption_of(dialog) + "\" did not close on Cancel, its close box or Esc");
        EndDialog(dialog, IDCANCEL);
    }
    plat::win::pump_waiting();
    closing_ = false;
  }

  // The watchdog, on the clock's timer: a dialog that stays open after its
  // answer gets the next way of closing; a command past its limit is hung
  // and every modal window it left is ended.
  static void tick(HWND, UINT, UINT, DWORD) {
    if (!active_ || active_->closing_) return;
    active_->watch();
  }
  void watch() {
    const auto stack = plat::win::modal_stack();
    const plat::clk::Micros now = plat::clk::now_us();
    if (now - started_us_ > kCommandLimitUs) {
      if (!hung_reported_)
        run_->problems.push_back("still running after " + std::to_string(kCommandLimitUs / 1'000'000) + " s" +
                                 (stack.empty() ? "" : " in \"" + caption_of(stack.back()) + "\""));
      hung_reported_ = true;
      for (HWND h : stack) EndDialog(h, IDCANCEL);
      return;
    }
    if (stack.empty()) return;
    auto it = answered_.find(stack.back());
    if (it != answered_.end() && now - it->second.at >= kCloseRetryUs) close(stack.back());
  }

  // Processes what the command left behind on the clock (posted follow-ups,
  // a menu changed, a status text) until the station is idle again.
  void settle() {
    for (int i = 0; i < 8; ++i) {
      plat::win::pump_waiting();
      plat::clk::advance_us(100'000);
    }
    plat::win::pump_waiting();
  }

  // A modeless window the command opened (the information windows): its
  // picture, then it is closed as the technician closes it. One it made but
  // left hidden is a window the technician never sees.
  void close_modeless(const std::vector<HWND>& before) {
    for (HWND h : plat::win::top_level_windows()) {
      if (std::find(before.begin(), before.end(), h) != before.end()) continue;
      const std::string caption = caption_of(h);
      if (!IsWindowVisible(h)) {
        // Closed all the same, so that the next command that makes it is seen too.
        run_->opened.push_back("hidden window \"" + caption + "\"");
        run_->hidden.push_back(caption);
        SendMessage(h, WM_CLOSE, 0, 0);
        settle();
        if (IsWindow(h)) run_->problems.push_back("hidden window \"" + caption + "\" did not close");
        continue;
      }
      run_->opened.push_back("window \"" + caption + "\"");
      run_->windows.push_back(caption);
      if (!plat::win::save_png(h, shot_name(caption))) run_->problems.push_back("window \"" + caption + "\" is not drawn");
      SendMessage(h, WM_CLOSE, 0, 0);
      settle();
      if (IsWindow(h) && IsWindowVisible(h)) run_->problems.push_back("window \"" + caption + "\" did not close");
    }
  }

  void check_station(HWND frame) {
    auto& p = run_->problems;
    if (plat::win::in_modal()) p.push_back("a modal loop is still running");
    if (!IsWindow(frame) || !IsWindowEnabled(frame)) p.push_back("the main window is not enabled again");
    else if (GetActiveWindow() != frame) p.push_back("the main window is not active again (\"" + caption_of(GetActiveWindow()) + "\" is)");
    if (!app_.IsPhoneLoaded()) {
      p.push_back("the pair is no longer loaded");
      return;
    }
    FAULT_LOG_PHONE_DATA record;
    std::memset(&record, 0, sizeof record);
    if (const WORD status = app_.GetPhoneInterface()->Procs().READFAULTLOGDATA(&record); status != 0)
      p.push_back("the library no longer reads the phone (status " + std::to_string(status) + ")");
  }

  vtest::Ui& ui_;
  vardoApp& app_;
  std::string shots_, label_;
  CommandRun* run_ = nullptr;
  MenuCommand command_{};
  int shot_count_ = 0;
  std::map<HWND, Answered> answered_;
  plat::clk::Micros started_us_ = 0;
  bool closing_ = false, hung_reported_ = false;
  static inline MenuSweep* active_ = nullptr;
};

// Walks every command of the installed menu and fails the test, naming the
// command, for each one that opens nothing or leaves the station in a state
// it should not, unless `expect` lists it. A listed fault that is gone
// fails too, so that the lists stay true.
inline void sweep_menu(MenuSweep& sweep, HWND frame, const SweepExpectations& expect) {
  const auto find = [](const auto& notes, UINT id) -> const SweepNote* {
    for (const SweepNote& n : notes)
      if (n.id == id) return &n;
    return nullptr;
  };
  const auto known_hidden = [&](const std::string& caption) -> const HiddenWindow* {
    for (const HiddenWindow& w : expect.hidden)
      if (caption == w.caption) return &w;
    return nullptr;
  };
  std::set<std::string> hidden_seen;
  ASSERT_FALSE(menu_commands(frame).empty()) << "the station installed no menu";
  for (const auto& p : sweep.close_others(frame).problems) ADD_FAILURE() << "at the start: " << p;
  // The menu is read again after each command, since a command may install
  // another one (a mode change); an item in two popups runs once.
  std::set<UINT> done;
  for (;;) {
    const auto commands = menu_commands(frame);
    const auto next = std::find_if(commands.begin(), commands.end(), [&](const MenuCommand& c) {
      return !done.count(c.id) && !find(kStationCommandsLeftAlone, c.id);
    });
    if (next == commands.end()) break;
    const MenuCommand c = *next;
    done.insert(c.id);
    const CommandRun r = sweep.run(frame, c);
    if (!r.chosen) {  // grayed at its turn: not a command the technician can give now
      std::fprintf(stderr, "[  grayed  ] %u %s\n", c.id, c.text.c_str());
      continue;
    }
    std::vector<std::string> problems = r.problems;
    for (const auto& caption : r.hidden) {
      hidden_seen.insert(caption);
      if (const HiddenWindow* w = known_hidden(caption))
        std::fprintf(stderr, "[ known    ] %u %s: \"%s\" %s\n", c.id, c.text.c_str(), w->caption, w->reason);
      else
        problems.push_back("makes the window \"" + caption + "\" but never shows it");
    }
    // Whether it showed a window of its own (a hidden one counts, being
    // said above): a dialog, a box, a file dialog, help, a program, or a
    // modeless window other than the information windows it may bring up.
    const bool info_command = find(expect.info, c.id);
    bool own = info_command && !(r.windows.empty() && r.hidden.empty());
    for (const auto& o : r.opened) own |= o.rfind("window ", 0) != 0 && o.rfind("hidden window ", 0) != 0;
    for (const auto& w : r.windows) own |= std::find_if(std::begin(kInformationWindows), std::end(kInformationWindows),
                                                        [&](const char* info) { return w == info; }) ==
                                           std::end(kInformationWindows);
    const bool quiet = find(expect.quiet, c.id) || find(kStationCommandsQuiet, c.id);
    if (!own && !quiet) problems.push_back("opens nothing of its own");
    if (own && quiet) problems.push_back("listed as opening nothing, but opened something");
    std::string what;
    for (const auto& s : r.opened) what += "\n    opened " + s;
    std::string why;
    for (const auto& s : problems) why += "\n    " + s;
    if (const SweepNote* k = find(expect.known, c.id)) {
      if (problems.empty())
        ADD_FAILURE() << "command " << c.id << " \"" << c.text << "\" is listed as failing (" << k->reason
                      << ") but behaves: take it off the list" << what;
      else
        std::fprintf(stderr, "[ known    ] %u %s: %s%s\n", c.id, c.text.c_str(), k->reason, why.c_str());
      continue;
    }
    if (!problems.empty()) ADD_FAILURE() << "command " << c.id << " \"" << c.text << "\":" << why << what;
  }
  for (const HiddenWindow& w : expect.hidden)
    if (!hidden_seen.count(w.caption))
      ADD_FAILURE() << "the window \"" << w.caption << "\" is listed as never shown (" << w.reason
                    << ") but no command left it hidden: take it off the list";
}

}  // namespace station_setup
