// What one trace line costs the station: with no debug window open, with the
// debug window program running, and with that window held up (stopped, as a
// loaded machine may hold it) so that it takes no lines for a while. For
// comparison, the same line sent to the window's list with SendMessage, which
// waits for the window's answer. Then the cost as the phone sees it: a
// simulated phone on the phone bus answers version requests, the station
// writes trace lines as soon as each reply is in, and the time from the
// reply's last character to the start of the PC's acknowledgement is read off
// the line (the phone asks for it at once and resends after 275 ms).
// Not a test.
//
//   trace_cost_bench [lines, default 2000] [lines while held up, default 200]
//                    [requests per case, default 50]
#include <app/trace.h>
#include <bench/logged_line.h>
#include <ktx/ktx.h>
#include <ktxtest/records.h>
#include <peers.h>
#include <plat/clock.h>
#include <plat/line.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/window.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

double now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Figures {
  double mean = 0, worst = 0;
};

template <typename F>
Figures measure(int lines, F&& one) {
  Figures f;
  double total = 0;
  for (int i = 0; i < lines; ++i) {
    const double t0 = now_us();
    one(i);
    const double d = now_us() - t0;
    total += d;
    f.worst = std::max(f.worst, d);
  }
  f.mean = total / lines;
  return f;
}

void row(const char* what, const Figures& f) { std::printf("%-46s %10.1f %10.1f\n", what, f.mean, f.worst); }

// ---- the phone's side: the line logged --------------------------------------

using plat::clk::Micros;
std::shared_ptr<bench::WireLog> g_wire;

// The reply's last character (the last one towards the PC, echoes left out,
// before `returned`) to the start of the next PC character.
double ack_gap_us(std::size_t from, Micros returned) {
  const auto& chars = g_wire->chars;
  Micros reply_end = 0;
  for (std::size_t i = from; i < chars.size(); ++i)
    if (!chars[i].from_pc && !chars[i].echo && chars[i].end <= returned) reply_end = std::max(reply_end, chars[i].end);
  for (std::size_t i = from; i < chars.size(); ++i)
    if (chars[i].from_pc && chars[i].start >= reply_end) return double(chars[i].start - reply_end);
  return -1;
}

struct AckFigures {
  int answered = 0, acked = 0;
  std::vector<double> gaps;
};

// Version requests to the phone, `lines` trace lines right after each reply.
AckFigures ack_gaps(int requests, int lines) {
  AckFigures f;
  plat::pc::reset();
  plat::pc::set_com_port(1, 0x3F8, 4);
  if (!plat::pc::connect_line(1, "sim:logged,format=short,type=BENCH-1")) return f;
  KTX_CONNECTION conn = ktxtest::phone_bus_record();
  if (LOBYTE(KTX_INIT(&conn)) != KTX_OK) return f;
  for (int i = 0; i < requests; ++i) {
    plat::clk::wait_us(60000);
    KTX_MESSAGE request{};
    request.msg_format = KTX_MSG_FORMAT_KCP2;
    request.msg_type = 3;
    request.data_len = 3;
    request.data[1] = 3;
    KTX_MESSAGE reply{};
    reply.msg_type = 4;
    const std::size_t from = g_wire->chars.size();
    const WORD r = KTX_MSG_IO(conn.connection, &request, &reply, KTX_MSG_TYPE_DATA_1_CHECK, 1);
    const Micros returned = plat::clk::peek_us();
    for (int k = 0; k < lines; ++k) DebugTrace("reply %d line %d\n", i, k);
    plat::clk::wait_us(60000);
    if (r != KTX_OK) continue;
    ++f.answered;
    const double gap = ack_gap_us(from, returned);
    if (gap >= 0) {
      ++f.acked;
      f.gaps.push_back(gap);
    }
  }
  KTX_EXIT(conn.connection);
  plat::pc::reset();
  std::sort(f.gaps.begin(), f.gaps.end());
  return f;
}

void ack_row(const char* what, const AckFigures& f) {
  const auto at = [&](double q) { return f.gaps.empty() ? 0.0 : f.gaps[std::size_t(q * (f.gaps.size() - 1))] / 1000; };
  std::printf("%-30s %9d %7d %10.2f %10.2f %10.2f\n", what, f.answered, f.acked, at(0.5), at(0.9), at(1.0));
}

pid_t start_debug_window() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string path = std::string(VARDO_BIN_DIR) + "/debugwin";
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--ready"), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  char c;
  while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
  }
  ::close(fds[0]);
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const int held_lines = argc > 2 ? std::max(0, std::atoi(argv[2])) : 200;
  const int requests = argc > 3 ? std::max(0, std::atoi(argv[3])) : 50;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::path::set_program_dir(VARDO_BIN_DIR);
  plat::clk::use_real();
  plat::line::register_factory("logged", [](const std::string& args) -> std::unique_ptr<plat::line::Device> {
    std::string error;
    auto phone = sim::make_peer("phonebus", args, &error);
    if (!phone) return nullptr;
    g_wire = std::make_shared<bench::WireLog>();
    return std::make_unique<bench::LoggedLine>(std::move(phone), g_wire, true);
  });
  app::trace::reset_target();
  const auto trace = [](int i) { DebugTrace("MainFrame::CmPhoneLoad step %d\n", i); };

  std::printf("One trace line (%d lines, %d while the window is held up)\n\n", lines, held_lines);
  std::printf("%-46s %10s %10s\n", "", "mean us", "worst us");
  row("no debug window", measure(lines, trace));

  const pid_t window = start_debug_window();
  if (window <= 0) {
    std::fprintf(stderr, "debugwin could not be started\n");
    return 1;
  }
  row("debug window running", measure(lines, trace));
  AckFigures acks_running, acks_held;
  if (requests > 0) acks_running = ack_gaps(requests, 20);
  HWND top = FindWindow("WinVardo Debug Window", nullptr);
  HWND list = top ? GetWindow(top, GW_CHILD) : nullptr;
  if (list) {
    row("  the same with SendMessage (waits)", measure(lines, [list](int i) {
          const std::string text = "MainFrame::CmPhoneLoad step " + std::to_string(i);
          SendMessage(list, WM_USER + 1, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }));
  }
  if (held_lines > 0) {
    ::kill(window, SIGSTOP);
    row("debug window held up", measure(held_lines, trace));
    if (requests > 0) acks_held = ack_gaps(requests, 20);
    ::kill(window, SIGCONT);
  }
  if (top) SendMessage(top, WM_CLOSE, 0, 0);
  ::waitpid(window, nullptr, 0);
  app::trace::reset_target();
  const AckFigures acks_none = requests > 0 ? ack_gaps(requests, 20) : AckFigures{};
  app::trace::silence();
  if (requests > 0) {
    std::printf("\nThe PC's acknowledgement of a phone's reply, 20 trace lines written as each reply is in\n"
                "(phone bus, 9600 bit/s, short format; %d requests per case; the driver's back-off alone\n"
                "is 3 ticks, 5.2 ms)\n\n", requests);
    std::printf("%-30s %9s %7s %10s %10s %10s\n", "", "answered", "acked", "median ms", "90% ms", "worst ms");
    ack_row("no debug window", acks_none);
    ack_row("debug window running", acks_running);
    if (held_lines > 0) ack_row("debug window held up", acks_held);
  }
  return 0;
}
