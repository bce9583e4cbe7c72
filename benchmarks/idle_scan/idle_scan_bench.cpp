// The station's scan for a phone when no phone answers, on real time: the
// connection the scan opens, its software-version request with its one-second
// time-out, and the close, over and over for a stretch of wall time. Then a
// station with a phone found and its connection open, as a loaded pair holds
// it, sitting in the message loop with nothing to do: a simulated phone on
// the phone bus in each format the families speak, and one behind the bus
// box. Last the whole station: with no phone, scanning for one, and with each
// phone-bus family's phone found and the family's own library pair loaded, its
// menu up, sitting in its main loop, and the first family's phone behind the
// bus box; each with no technician logged in and with one logged in (whose
// fault-log poll then asks the phone every few seconds).
// Prints the processor time the process used per minute and the loop's
// wake-ups per second; an idle station should use next to none. Not a test.
//
//   idle_scan_bench [seconds per case, default 60] [program directory] [scan|idle|station]
//
// The third argument runs one part alone.
#include <app/application.h>
#include <ktx/ktx.h>

#include <plat/clock.h>
#include <plat/line.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/window.h>
#include <vtest/ui.h>

#include <bench/pair_station.h>
#include <ktxtest/records.h>
#include <support/station_setup.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace {

struct Case {
  const char* name;
  const char* line;  // what COM1 is connected to
  bool bus_box;
};

double cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Figures {
  int scans = 0, opened = 0, answered = 0;
  double wall = 0, cpu = 0;
};

// One scan: open, ask for the software version, close.
void scan_once(bool bus_box, Figures& f) {
  KTX_CONNECTION conn = bus_box ? ktxtest::bus_box_record() : ktxtest::phone_bus_record();
  ++f.scans;
  if (LOBYTE(KTX_INIT(&conn)) != KTX_OK) return;
  ++f.opened;
  const bool extended = KTX_MSG_FORMAT_GET(conn.connection) != KTX_MSG_FORMAT_KCP2;
  KTX_MESSAGE request{};
  request.msg_format = extended ? KTX_MSG_FORMAT_EXTENDED : KTX_MSG_FORMAT_KCP2;
  request.src_dev = extended ? 16 : 0;
  request.msg_type = extended ? 0xD1 : 3;
  request.extra_2 = extended ? 1 : 0;
  request.data_len = 3;
  request.data[1] = 3;
  KTX_MESSAGE reply{};
  reply.msg_type = extended ? 0xD2 : 4;
  if (KTX_MSG_IO(conn.connection, &request, &reply, KTX_MSG_TYPE_DATA_1_CHECK, 1) == KTX_OK) ++f.answered;
  KTX_EXIT(conn.connection);
}

// COM1 from power-on, connected to `line`; false (said on stderr) when it cannot be made.
bool fresh_com1(const char* name, const char* line) {
  plat::pc::reset();
  plat::pc::set_com_port(1, 0x3F8, 4);
  if (plat::pc::connect_line(1, line)) return true;
  std::fprintf(stderr, "%s: the line %s could not be made\n", name, line);
  return false;
}

Figures run_case(const Case& c, double seconds) {
  Figures f;
  if (!fresh_com1(c.name, c.line)) return f;
  const plat::clk::Micros t0 = plat::clk::peek_us();
  const double cpu0 = cpu_s();
  while (double(plat::clk::peek_us() - t0) / 1e6 < seconds) scan_once(c.bus_box, f);
  f.wall = double(plat::clk::peek_us() - t0) / 1e6;
  f.cpu = cpu_s() - cpu0;
  plat::pc::reset();
  return f;
}

long wakeups() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw + u.ru_nivcsw;
}

struct IdleCase {
  const char* name;
  const char* line;
  bool bus_box;
};

struct IdleFigures {
  bool connected = false;
  double wall = 0, cpu = 0, wakeups = 0;
};

// Connected to a phone, then idle in the message loop for `seconds`.
IdleFigures run_idle(const IdleCase& c, double seconds) {
  IdleFigures f;
  if (!fresh_com1(c.name, c.line)) return f;
  KTX_CONNECTION conn = c.bus_box ? ktxtest::bus_box_record() : ktxtest::phone_bus_record();
  if (LOBYTE(KTX_INIT(&conn)) != KTX_OK) return f;
  f.connected = true;
  plat::clk::wait_us(500000);  // the connection's own exchanges end
  const UINT_PTR timer = SetTimer(nullptr, 0, UINT(seconds * 1000), nullptr);
  const plat::clk::Micros t0 = plat::clk::peek_us();
  const double cpu0 = cpu_s();
  const long w0 = wakeups();
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER && m.wParam == timer) break;
    DispatchMessage(&m);
  }
  f.wall = double(plat::clk::peek_us() - t0) / 1e6;
  f.cpu = cpu_s() - cpu0;
  f.wakeups = double(wakeups() - w0) / f.wall;
  KillTimer(nullptr, timer);
  KTX_EXIT(conn.connection);
  plat::pc::reset();
  return f;
}

// The station with a technician logged in, so that its periodic fault-log
// poll of a loaded phone runs as it does at a repair bench.
class LoggedInApp : public vardoApp {
 public:
  using vardoApp::vardoApp;
  void LogIn() { login_->SetLoggedIn(true); }
};

struct StationFigures {
  bool loaded = false;
  double wall = 0, cpu = 0, wakeups = 0;
};

// The first family's phone behind the bus box a new station's bus table
// names on COM1.
constexpr bench::PairFamily kBusBoxFamily = {"first, bus box", "RTA-5", "busbox,model=kp31x", "KP31X",
                                             "PhoneTestPairUi.so"};

// The whole station on real time with COM1 connected to `line` (the phone bus,
// or with `bus_box` the new station's bus box): with `fam` its pair loaded,
// else with no phone found; a user logged in when `logged_in`. It starts,
// loads the pair (a minute at most), lets the library's start settle, then
// runs its main loop for `seconds`.
StationFigures run_station(const bench::PairFamily* fam, const std::string& line, bool bus_box, bool logged_in,
                           double seconds) {
  StationFigures f;
  plat::clk::use_real();
  vtest::Station station;
  vtest::TempDir programs;
  station_setup::link_build_modules(programs.path());
  station_setup::write_station_templates(station);
  if (bus_box) WritePrivateProfileString("386Enh", "COM1Line", line.c_str(), "SYSTEM.INI");
  else bench::write_phone_bus_settings(line);
  plat::path::set_program_dir(programs.path());
  plat::pc::reset();
  plat::pc::configure_from_system_ini();
  vtest::Ui boxes;
  boxes.answer_unqueued([](vtest::DialogDriver& d) { d.escape(); },
                        [](const vtest::BoxRecord& box) {
                          std::fprintf(stderr, "box \"%s\"\n", box.text.c_str());
                          return IDOK;
                        });
  {
    auto app = std::make_unique<LoggedInApp>(false);
    app->InitMainWindow();
    if (logged_in) app->LogIn();
    HWND frame = app->GetMainFrame()->GetHandle();
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    SetActiveWindow(frame);
    const plat::clk::Micros give_up = plat::clk::peek_us() + 60'000'000;
    // The start of the library, and the first fault-log poll with its prompt.
    const plat::clk::Micros settle = 12'000'000;
    plat::clk::Micros loaded_at = 0;
    for (;;) {
      plat::win::pump_waiting();
      plat::clk::wait_us(10'000);
      const plat::clk::Micros now = plat::clk::peek_us();
      if (!loaded_at && (!fam || app->IsPhoneLoaded())) loaded_at = now;
      if ((loaded_at && now >= loaded_at + settle) || now >= give_up) break;
    }
    f.loaded = fam ? app->IsPhoneLoaded() : true;
    if (f.loaded) {
      // The station's own loop until the benchmark's timer ends it.
      const UINT_PTR timer =
          SetTimer(nullptr, 0, UINT(seconds * 1000), [](HWND, UINT, UINT, DWORD) { PostQuitMessage(0); });
      const plat::clk::Micros t0 = plat::clk::peek_us();
      const double cpu0 = cpu_s();
      const long w0 = wakeups();
      plat::win::run_loop();
      f.wall = double(plat::clk::peek_us() - t0) / 1e6;
      f.cpu = cpu_s() - cpu0;
      f.wakeups = double(wakeups() - w0) / f.wall;
      KillTimer(nullptr, timer);
      if (fam && !app->IsPhoneLoaded()) f.loaded = false;  // the pair went during the idle
    }
    app.reset();
  }
  plat::pc::reset();
  plat::path::set_program_dir("");
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  const std::string only = argc > 3 ? argv[3] : "";
  if (seconds <= 0 || (only != "" && only != "scan" && only != "idle" && only != "station")) {
    std::fprintf(stderr, "usage: idle_scan_bench [seconds per case] [program directory] [scan|idle|station]\n");
    return 2;
  }
  const auto runs = [&only](const char* part) { return only.empty() || only == part; };
  plat::path::set_program_dir(argc > 2 ? argv[2] : VARDO_BIN_DIR);
  plat::clk::use_real();
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A runtime directory of its own: no debug window or station of another
  // program is found.
  std::string runtime = (std::filesystem::temp_directory_path() / "vardo-bench-XXXXXX").string();
  if (mkdtemp(runtime.data())) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  plat::mod::register_program(&station_setup::kProgram);
  if (runs("scan")) {
    const Case cases[] = {
        {"bus box, no phone", "sim:busbox,present=0", true},
        {"no bus box on the line", "none", true},
        {"phone bus, no phone", "none", false},
    };
    std::printf("Scanning COM1 with no phone for %.0f s per case (real time)\n\n", seconds);
    std::printf("%-24s %7s %7s %9s %9s %14s %9s\n", "case", "scans", "opened", "answered", "wall s",
                "CPU s per min", "% core");
    for (const Case& c : cases) {
      const Figures f = run_case(c, seconds);
      const double per_minute = f.wall > 0 ? f.cpu * 60.0 / f.wall : 0;
      std::printf("%-24s %7d %7d %9d %9.1f %14.3f %9.2f\n", c.name, f.scans, f.opened, f.answered, f.wall, per_minute,
                  f.wall > 0 ? 100.0 * f.cpu / f.wall : 0);
    }
  }

  if (runs("idle")) {
    const IdleCase idle[] = {
        {"phone bus, short format", "sim:phonebus,format=short", false},
        {"phone bus, extended", "sim:phonebus", false},
        {"bus box with a phone", "sim:busbox", true},
    };
    std::printf("\nConnected to a simulated phone and idle in the message loop for %.0f s per case\n\n", seconds);
    std::printf("%-24s %9s %9s %14s %9s %12s\n", "case", "connected", "wall s", "CPU s per min", "% core",
                "wake-ups/s");
    for (const IdleCase& c : idle) {
      const IdleFigures f = run_idle(c, seconds);
      const double per_minute = f.wall > 0 ? f.cpu * 60.0 / f.wall : 0;
      std::printf("%-24s %9s %9.1f %14.3f %9.2f %12.0f\n", c.name, f.connected ? "yes" : "no", f.wall, per_minute,
                  f.wall > 0 ? 100.0 * f.cpu / f.wall : 0, f.wakeups);
    }
  }

  if (runs("station")) {
    std::printf("\nThe whole station, idle in its main loop for %.0f s per case after its pair's start\n\n", seconds);
    std::printf("%-34s %9s %9s %14s %9s %12s\n", "case", "loaded", "wall s", "CPU s per min", "% core",
                "wake-ups/s");
    const auto print_station = [](const std::string& name, const StationFigures& f) {
      const double per_minute = f.wall > 0 ? f.cpu * 60.0 / f.wall : 0;
      std::printf("%-34s %9s %9.1f %14.3f %9.2f %12.0f\n", name.c_str(), f.loaded ? "yes" : "no", f.wall,
                  per_minute, f.wall > 0 ? 100.0 * f.cpu / f.wall : 0, f.wakeups);
      std::fflush(stdout);
    };
    print_station("no phone (scanning), logged in", run_station(nullptr, "none", false, true, seconds));
    const auto both = [&](const bench::PairFamily& fam, bool bus_box) {
      const std::string line = std::string("sim:") + fam.line;
      for (bool logged_in : {false, true})
        print_station(std::string(fam.name) + (logged_in ? ", logged in" : ""),
                      run_station(&fam, line, bus_box, logged_in, seconds));
    };
    for (const bench::PairFamily& fam : bench::kPhoneBusFamilies) both(fam, false);
    both(kBusBoxFamily, true);
  }
  std::error_code ec;
  std::filesystem::remove_all(runtime, ec);
  return 0;
}
