// For each phone-bus family, the station's whole pair load and a user-settings
// read, on virtual and on real time. The program starts with the family's
// simulated phone on the phone bus of COM1, scans, finds the phone and loads
// the family's library pair: for the load with the test pair's user-interface
// library in the family's own place, as the station tests run it; for the
// read with the family's own, whose user-settings command is then chosen
// until its dialog shows. A wrapper between the UART and the phone bus logs
// every character with its time, so that the figures come from the line.
//
// The bound is the wire time of the characters, plus the quiet line the bus
// rules ask for between frames (before a PC frame that follows the phone's,
// the back-off of 4098 timer counts, 3.43 ms; before one that follows the
// PC's own, the line-idle wait of 2049 counts and the back-off, 5.15 ms;
// before the phone's frame, its 2 ms of quiet line; a gap shorter than its
// rule counts as it is), plus the pauses of 20 ms and longer that the station
// makes on purpose, read off the virtual-time run, where the station itself
// costs no time (registration attempts, the wait after the bus start, a mode
// change). The table also gives those waits as the driver's tick of 2048
// counts runs them (2 and 3 ticks: 3.43 and 5.15 ms). Prints a table; not a
// test.
//
//   pairload_bench [-v] [family]
//
// -v lists the long pauses of each run and the gaps 2 ms or more beyond their
// tick-run wait; a family ("second") runs the families whose name starts so.
#include <app/application.h>

#include <plat/clock.h>
#include <plat/line.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/profile.h>
#include <plat/window.h>
#include <vtest/ui.h>

#include <bench/logged_line.h>
#include <bench/pair_station.h>
#include <sim/phonebus.h>
#include <support/station_setup.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace {

using bench::LoggedLine;
using bench::WireChar;
using bench::WireLog;
using plat::clk::Micros;

std::shared_ptr<WireLog> g_log;
bool g_verbose = false;  // each long pause listed

void register_logged_line() {
  plat::line::register_factory("logged", [](const std::string& text) -> std::unique_ptr<plat::line::Device> {
    std::string error;
    auto dev = plat::line::make_device("sim:" + text, &error);
    if (!dev) {
      std::fprintf(stderr, "%s: %s\n", text.c_str(), error.c_str());
      return nullptr;
    }
    g_log = std::make_shared<WireLog>();
    return std::make_unique<LoggedLine>(std::move(dev), g_log, true);
  });
}

using Family = bench::PairFamily;

// ---- reading the log ---------------------------------------------------------

constexpr double kTickUs = 2048 * 1e6 / 1193182.0;
constexpr double kLineIdleUs = 2049 * 1e6 / 1193182.0;
constexpr double kBackoffUs = 4098 * 1e6 / 1193182.0;
constexpr Micros kLongPauseUs = 20000;
// A gap this far beyond its tick-run wait (and below a long pause) is listed with -v.
constexpr Micros kLateUs = 2000;
// The user-settings command of every family's user-interface library.
constexpr UINT kUserSettingsCommand = 32840;

struct Frame {
  bool from_pc;
  Micros start, end;
  int chars;
  std::string bytes;  // as hex, for the list of pauses
};

std::string hex(BYTE b) {
  char t[4];
  std::snprintf(t, sizeof t, " %02X", b);
  return t;
}

// The frames on the line: characters of one side that follow each other
// within a character time; the echoes of the PC's characters are left out.
std::vector<Frame> frames_of(const WireLog& log, std::size_t from, double char_us) {
  std::vector<Frame> out;
  for (std::size_t i = from; i < log.chars.size(); ++i) {
    const WireChar& c = log.chars[i];
    if (c.echo) continue;
    if (!out.empty() && out.back().from_pc == c.from_pc && double(c.start) - double(out.back().end) < char_us) {
      out.back().end = c.end;
      ++out.back().chars;
      out.back().bytes += hex(c.value);
      continue;
    }
    out.push_back({c.from_pc, c.start, c.end, 1, hex(c.value)});
  }
  return out;
}

struct Figures {
  bool loaded = false;
  int pc_frames = 0, phone_frames = 0, pc_chars = 0, phone_chars = 0;
  double measured = 0;  // first character's start to the last one's end, µs
  double wire = 0;      // the characters at the line's rate
  double rules = 0;     // the quiet line the rules ask for
  double ticks = 0;     // the same as the tick runs the PC's waits
  double long_pauses = 0;
  double other = 0;     // what is left: the gaps beyond their rule below 20 ms
};

Figures read_log(const WireLog& log, std::size_t from, double char_us) {
  Figures f;
  const std::vector<Frame> frames = frames_of(log, from, char_us);
  if (frames.empty()) return f;
  f.measured = double(frames.back().end - frames.front().start);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& fr = frames[i];
    (fr.from_pc ? f.pc_frames : f.phone_frames) += 1;
    (fr.from_pc ? f.pc_chars : f.phone_chars) += fr.chars;
    // The echo of the PC's last character ends one character after it.
    const double wire = (fr.chars + (fr.from_pc ? 1 : 0)) * char_us;
    f.wire += wire;
    if (i == 0) continue;
    const Frame& prev = frames[i - 1];
    const double prev_end = double(prev.end) + (prev.from_pc ? char_us : 0);
    const double gap = std::max(0.0, double(fr.start) - prev_end);
    double rule = double(sim::PhoneBusConfig{}.quiet_us), tick_rule = rule;
    if (fr.from_pc) {
      rule = prev.from_pc ? kLineIdleUs + kBackoffUs : kBackoffUs;
      tick_rule = prev.from_pc ? 5 * kTickUs : 3 * kTickUs;
    }
    f.rules += std::min(gap, rule);
    f.ticks += std::min(gap, tick_rule);
    const double beyond = gap - std::min(gap, tick_rule);
    if (gap >= double(kLongPauseUs)) {
      f.long_pauses += beyond;
      if (g_verbose)
        std::printf("    pause of %8.2f ms at %9.2f ms\n      after  %-5s%s\n      before %-5s%s\n", gap / 1000,
                    (prev_end - double(frames.front().start)) / 1000, prev.from_pc ? "PC" : "phone",
                    prev.bytes.c_str(), fr.from_pc ? "PC" : "phone", fr.bytes.c_str());
    }
    else {
      f.other += beyond;
      if (g_verbose && beyond >= double(kLateUs))
        std::printf("    %8.2f ms late at %9.2f ms\n      after  %-5s%s\n      before %-5s%s\n", beyond / 1000,
                    (prev_end - double(frames.front().start)) / 1000, prev.from_pc ? "PC" : "phone",
                    prev.bytes.c_str(), fr.from_pc ? "PC" : "phone", fr.bytes.c_str());
    }
  }
  // The echo of the last PC frame is counted in the wire and the measure.
  if (frames.back().from_pc) f.measured += char_us;
  return f;
}

// ---- one family's load ---------------------------------------------------------

struct Run {
  Figures load, settings;  // the pair load; the user-settings read after it
  std::string settings_failure;
};

// Runs the message loop until the line has been quiet for a second after
// `done` holds, or for a minute at most.
template <typename Done>
void run_until_quiet(bool real_time, Done done) {
  const Micros give_up = plat::clk::peek_us() + 60'000'000;
  for (;;) {
    plat::win::pump_waiting();
    if (real_time) plat::clk::wait_us(10'000);
    else plat::clk::advance_us(10'000);
    const Micros now = plat::clk::peek_us();
    if (now >= give_up) return;
    if (done() && g_log && now >= g_log->last_end() + 1'000'000) return;
  }
}

const double kCharUs = double(plat::line::char_time_us({9600, 8, plat::line::Parity::Odd, 1}));

// The station with the family's pair: with `test_ui` the test pair's
// user-interface library in the family's own place (the pair load), else the
// family's own, whose user-settings command is then chosen (the read: every
// box answered Yes or OK, the dialog cancelled as soon as it shows).
Run run_family(const Family& fam, bool real_time, bool test_ui) {
  Run run;
  std::optional<vtest::VirtualTime> time;
  if (real_time) plat::clk::use_real();
  else time.emplace(100);
  vtest::Station station;
  vtest::TempDir programs;
  station_setup::link_build_modules(programs.path());
  station_setup::write_station_templates(station);
  bench::write_phone_bus_settings(std::string("sim:logged,") + fam.line);
  if (test_ui) bench::install_test_ui(fam, VARDO_TEST_MODULE_DIR, programs.path());
  plat::path::set_program_dir(programs.path());
  g_log.reset();
  plat::pc::reset();
  plat::pc::configure_from_system_ini();
  std::size_t dialog_at = 0;  // the log's length when the settings dialog showed
  bool dialog = false;
  vtest::Ui boxes;
  boxes.answer_unqueued(
      [&](vtest::DialogDriver& d) {
        if (test_ui) std::fprintf(stderr, "%s: dialog \"%s\" cancelled\n", fam.name, d.caption().c_str());
        dialog = true;
        dialog_at = g_log ? g_log->chars.size() : 0;
        d.click(IDCANCEL);
      },
      [&](const vtest::BoxRecord& box) {
        if (test_ui || dialog) std::fprintf(stderr, "%s: box \"%s\"\n", fam.name, box.text.c_str());
        return (box.style & 0x0F) == MB_YESNO || (box.style & 0x0F) == MB_YESNOCANCEL ? IDYES : IDOK;
      });
  {
    auto app = std::make_unique<vardoApp>(false);
    app->InitMainWindow();
    HWND frame = app->GetMainFrame()->GetHandle();
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    SetActiveWindow(frame);
    bool loaded = false;
    run_until_quiet(real_time, [&] { return loaded = app->IsPhoneLoaded(); });
    if (g_log) run.load = read_log(*g_log, 0, kCharUs);
    run.load.loaded = loaded;
    if (loaded && !test_ui && g_log) {
      const std::size_t from = g_log->chars.size();
      if (!vtest::choose_menu(frame, kUserSettingsCommand)) {
        run.settings_failure = "the user-settings command is not in the menu";
      } else {
        run_until_quiet(real_time, [&] { return dialog; });
        if (!dialog) run.settings_failure = "the user-settings dialog did not show";
        // What the line carried until the dialog showed: the read.
        WireLog read;
        read.chars.assign(g_log->chars.begin() + std::ptrdiff_t(from), g_log->chars.begin() + std::ptrdiff_t(dialog_at));
        run.settings = read_log(read, 0, kCharUs);
        run.settings.loaded = dialog;
      }
    }
    app.reset();
  }
  plat::pc::reset();
  plat::path::set_program_dir("");
  return run;
}

// One row: a stretch of the line on virtual and on real time against its bound.
void print_row(const char* name, const Figures& v, const Figures& r) {
  // The long pauses on virtual time are the waits the station makes on
  // purpose: it costs no time there.
  const double bound = v.wire + v.rules + v.long_pauses;
  char frames[32], chars[32];
  std::snprintf(frames, sizeof frames, "%d/%d", v.pc_frames, v.phone_frames);
  std::snprintf(chars, sizeof chars, "%d/%d", v.pc_chars, v.phone_chars);
  std::printf("%-26s %6s %7s %8.1f %8.1f %8.1f %8.1f %9.1f %9.1f %7.3f %9.1f %7.3f %8.1f\n", name, frames, chars,
              v.wire / 1000, v.rules / 1000, v.ticks / 1000, v.long_pauses / 1000, bound / 1000, v.measured / 1000,
              bound > 0 ? v.measured / bound : 0, r.measured / 1000, bound > 0 ? r.measured / bound : 0, r.other / 1000);
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;  // the families whose name starts so
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-v") g_verbose = true;
    else only = argv[i];
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A runtime directory of its own: no debug window or station of another
  // program is found.
  std::string runtime = (std::filesystem::temp_directory_path() / "vardo-bench-XXXXXX").string();
  if (mkdtemp(runtime.data())) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  plat::mod::register_program(&station_setup::kProgram);
  register_logged_line();
  std::printf("Whole pair load (scan, load and the library's start) and user-settings read on the phone bus\n"
              "at 9600 bit/s\n\n");
  std::printf("%-26s %6s %7s %8s %8s %8s %8s %9s %9s %7s %9s %7s %8s\n", "family", "frames", "chars", "wire ms",
              "rules ms", "ticks ms", "pauses", "bound ms", "virt. ms", "ratio", "real ms", "ratio", "other ms");
  bool all = true;
  for (const Family& fam : bench::kPhoneBusFamilies) {
    if (std::string(fam.name).rfind(only, 0) != 0) continue;
    const Run v = run_family(fam, false, true), r = run_family(fam, true, true);
    if (!v.load.loaded || !r.load.loaded) {
      std::printf("%-26s the pair was not loaded (%s time)\n", fam.name, v.load.loaded ? "real" : "virtual");
      all = false;
      continue;
    }
    print_row((std::string(fam.name) + " load").c_str(), v.load, r.load);
    const Run vs = run_family(fam, false, false), rs = run_family(fam, true, false);
    if (!vs.settings.loaded || !rs.settings.loaded) {
      const std::string why = !vs.settings_failure.empty() ? vs.settings_failure : rs.settings_failure;
      std::printf("%-26s not read: %s\n", (std::string(fam.name) + " settings").c_str(),
                  why.empty() ? "the pair was not loaded" : why.c_str());
      all = false;
      continue;
    }
    print_row((std::string(fam.name) + " settings").c_str(), vs.settings, rs.settings);
  }
  std::printf(
      "\nframes, chars: the PC's / the phone's. wire: the characters at the line's rate (the echo of the\n"
      "PC's last character adds one). rules: the quiet line the bus rules ask for before each frame\n"
      "(3.43 ms back-off after the phone's frame, 1.72 ms line idle and the back-off after the PC's own,\n"
      "2 ms before the phone's); ticks: the same waits as the driver's 1.72 ms tick runs them (3 ticks\n"
      "after the phone's frame, 5 after the PC's). pauses: the gaps of %lld ms and more beyond that on\n"
      "virtual time, the waits the load makes on purpose (registration attempts, the wait after the bus\n"
      "start). bound = wire + rules + pauses. virt., real: first character to last on virtual and on\n"
      "real time (ratio: over the bound). other: on real time, the gaps below %lld ms beyond their\n"
      "tick-run wait (the station's own latency). load: the pair load with the test pair's\n"
      "user-interface library; settings: with the family's own, its user-settings command until the\n"
      "dialog shows (every question answered Yes).\n",
      static_cast<long long>(kLongPauseUs / 1000), static_cast<long long>(kLongPauseUs / 1000));
  std::error_code ec;
  std::filesystem::remove_all(runtime, ec);
  return all ? 0 : 1;
}
