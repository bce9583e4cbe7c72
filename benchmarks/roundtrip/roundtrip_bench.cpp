// The software-version request round trip through KTX, the real bus drivers
// and the emulated UART to a simulated peer, on real time: the bus box at 9600
// and 115200 bit/s, the phone bus at 9600 (short and extended format); and the
// same peers in phonesim behind a pseudo-terminal, the host-line path.
//
// A wrapper between the UART and the peer logs every character with its time,
// so that the figures come from the line itself: the bytes each way, the wire
// time they need at the line's rate, and where the rest of the measured time
// goes. Prints two tables; not a test.
//
//   roundtrip_bench [repetitions] [program directory]
#include <ktx/ktx.h>

#include <plat/clock.h>
#include <plat/line.h>
#include <plat/path.h>
#include <plat/pc.h>

#include <peers.h>
#include <sim/busbox.h>
#include <sim/phonebus.h>
#include <simtest/phonesim_process.h>
#include <bench/logged_line.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::LoggedLine;
using bench::WireChar;
using bench::WireLog;
using plat::clk::Micros;
using plat::line::Format;

// ---- the line, logged ------------------------------------------------------

// The exact character time of a format (the line rounds it to whole µs).
double char_us(const Format& f) {
  const int bits = 1 + f.data_bits + (f.parity != plat::line::Parity::None ? 1 : 0) + f.stop_bits;
  return bits * 1e6 / f.bit_rate;
}

// The log of the line made last: "sim:logged,<device>,<args>" for a
// simulated device in this process, "sim:logged,<host path>" for a host line.
std::shared_ptr<WireLog> g_log;
bool g_single_wire = false;

void register_logged_line() {
  plat::line::register_factory("logged", [](const std::string& line_text) -> std::unique_ptr<plat::line::Device> {
    std::string error;
    std::unique_ptr<plat::line::Device> dev;
    if (line_text.rfind('/', 0) == 0) {
      dev = plat::line::make_device(line_text, &error);
    } else {
      const std::size_t comma = line_text.find(',');
      const std::string args = comma == std::string::npos ? "" : line_text.substr(comma + 1);
      dev = sim::make_peer(line_text.substr(0, comma), args, &error);
    }
    if (!dev) {
      std::fprintf(stderr, "%s: %s\n", line_text.c_str(), error.c_str());
      return nullptr;
    }
    g_log = std::make_shared<WireLog>();
    return std::make_unique<LoggedLine>(std::move(dev), g_log, g_single_wire);
  });
}

// ---- the cases -------------------------------------------------------------

struct Case {
  const char* name;
  const char* device;      // the simulated device behind COM1
  bool over_pty;           // in phonesim, on a pseudo-terminal (a host line)
  bool bus_box;
  WORD bit_rate_index;     // bus box: 2 = 9600, 6 = 115200 (switched by the connect)
  WORD format;             // message format of the request
  Format wire;             // the line's format once connected
  const char* waits_note;  // the fixed waits counted into the limit
};

KTX_CONNECTION bus_box_connection(WORD bit_rate_index) {
  KTX_CONNECTION c{};
  c.bus_type = KTX_BUS_TRAVIX;
  c.word(KTX_W_TV_CONNECT_10) = 2;
  c.word(KTX_W_TV_COM_PORT) = 1;
  c.word(KTX_W_TV_CONNECT_TIMEOUT) = 1;
  c.word(7) = 3;
  c.word(KTX_W_TV_FRAME_ID) = 31;
  c.word(KTX_W_TV_BIT_RATE) = bit_rate_index;
  c.word(KTX_W_TV_CONNECT_13) = 6;
  return c;
}

KTX_CONNECTION phone_bus_connection() {
  KTX_CONNECTION c{};
  c.bus_type = KTX_BUS_ZBUS;
  c.word(KTX_W_ZBUS_BIT_RATE) = 2;
  c.word(KTX_W_ZBUS_COM_PORT) = 1;
  c.word(KTX_W_ZBUS_UNIT) = 29;
  c.word(KTX_W_ZBUS_ADDRESS) = 1;
  c.word(KTX_W_ZBUS_REG_TIMEOUT) = 3;
  c.word(KTX_W_ZBUS_RATE_WAIT) = 3;
  c.word(KTX_W_ZBUS_IRQ) = 4;
  c.word(KTX_W_ZBUS_BASE) = 0x3F8;
  return c;
}

// The station's software-version request (type 0xD1, short code 3; data 00 03 00).
KTX_MESSAGE version_request(WORD format) {
  KTX_MESSAGE m{};
  m.msg_format = format;
  const bool ext = format == KTX_MSG_FORMAT_EXTENDED;
  m.msg_type = ext ? 0xD1 : 3;
  m.src_dev = ext ? 16 : 0;
  m.extra_2 = ext ? 1 : 0;
  m.data_len = 3;
  m.data[1] = 3;
  return m;
}

KTX_MESSAGE expected_reply(WORD format) {
  KTX_MESSAGE m{};
  m.msg_type = format == KTX_MSG_FORMAT_EXTENDED ? 0xD2 : 4;
  return m;
}

bool reply_names(const KTX_MESSAGE& m, const std::string& type) {
  const int body = m.msg_format == KTX_MSG_FORMAT_EXTENDED ? 2 : 0;
  const int n = std::min<int>(m.data_len - body, KTX_MAX_DATA);
  if (n <= 2) return false;
  const std::string text(reinterpret_cast<const char*>(m.data) + 2, size_t(n - 2));
  return text.find("\n" + type + "\n") != std::string::npos;
}

// ---- one repetition, read off the line -------------------------------------

struct Rep {
  int pc = 0, dev = 0, echo = 0;          // characters before the reply was in
  int pc_after = 0, dev_after = 0;        // and after it (the PC's ACK of the reply)
  double measured = 0;                    // µs, MSG_IO call to return
  double cpu = 0;                         // µs of processor time the call took
  double start = 0;                       // call to the first PC character's start
  double pc_tx = 0;                       // first PC character's start to the last one's end
  double turnaround = 0;                  // last PC character's end to the device's first
  double dev_tx = 0;                      // the device's first character's start to its last one's end
  double gaps_in_dev = 0;                 // of that, the line idle between the device's characters
  double finish = 0;                      // the device's last character's end to the return
  double wire_path = 0;                   // µs the characters before the reply need at the rate
};

Rep read_rep(const WireLog& log, std::size_t from, Micros t0, Micros t1, std::size_t to, double ch) {
  Rep r;
  r.measured = double(t1 - t0);
  Micros pc_first = 0, pc_last = 0, dev_first = 0, dev_last = 0;
  bool any_pc = false, any_dev = false, echo = false;
  Micros prev_dev_end = 0;
  for (std::size_t i = from; i < to; ++i) {
    const WireChar& c = log.chars[i];
    const bool before = c.end <= t1;
    if (c.echo) {
      r.echo += before;
      echo |= before;
      continue;
    }
    if (!before) {
      (c.from_pc ? r.pc_after : r.dev_after) += 1;
      continue;
    }
    if (c.from_pc) {
      ++r.pc;
      if (!any_pc) pc_first = c.start;
      if (!any_dev) pc_last = c.end;
      any_pc = true;
    } else {
      ++r.dev;
      if (!any_dev) dev_first = c.start;
      else if (c.start > prev_dev_end) r.gaps_in_dev += double(c.start - prev_dev_end);
      prev_dev_end = dev_last = c.end;
      any_dev = true;
    }
  }
  // On the single wire the echo runs one character behind the PC's own.
  r.wire_path = (r.pc + r.dev + (echo ? 1 : 0)) * ch;
  if (any_pc) r.start = double(pc_first - t0), r.pc_tx = double(pc_last - pc_first);
  if (any_pc && any_dev) r.turnaround = double(dev_first) - double(pc_last);
  if (any_dev) r.dev_tx = double(dev_last - dev_first), r.finish = double(t1 - dev_last);
  return r;
}

double cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename F>
double median_of(const std::vector<Rep>& reps, F field) {
  std::vector<double> v;
  for (const Rep& r : reps) v.push_back(field(r));
  return median(v);
}

// The start of the request among the PC's characters from `from` on: after
// the PC's ACK of the previous reply, when there is one (a pause between them).
double request_start(const WireLog& log, std::size_t from, double ch) {
  const WireChar* prev = nullptr;
  double start = 0;
  for (std::size_t i = from; i < log.chars.size(); ++i) {
    const WireChar& c = log.chars[i];
    if (!c.from_pc) {
      if (!c.echo && prev) break;  // the device answers: the request is out
      continue;
    }
    if (!prev || double(c.start) - double(prev->end) > ch / 2) start = double(c.start);
    prev = &c;
  }
  return start;
}

struct Result {
  const Case* c = nullptr;
  bool ok = false;
  std::string failure;
  std::vector<Rep> reps;
  std::vector<double> back_to_back;  // µs per call, without a quiet line before it
  std::vector<double> b2b_wait;      // of that, µs until the request's first character
  int failed = 0, b2b_failed = 0;    // calls without the reply (113 after 1 s)
  double ch = 0;
  double waits = 0;  // the fixed waits of the path, µs
};

// Waits until the line has been quiet for `quiet_us` (the drivers finish
// their acknowledgements and back-offs on the way).
void settle(Micros quiet_us) {
  for (;;) {
    plat::clk::wait_us(quiet_us / 4);
    const Micros now = plat::clk::peek_us();
    if (!g_log || now >= g_log->last_end() + quiet_us) return;
  }
}

// One version request, timed; ok when the reply came and names the phone.
struct Call {
  bool ok = false;
  std::size_t from = 0;  // the line log's length at the call
  Micros t0 = 0, t1 = 0;
  double cpu = 0;
};

Call call_once(WORD connection, WORD format) {
  KTX_MESSAGE request = version_request(format);
  KTX_MESSAGE reply = expected_reply(format);
  Call c;
  c.from = g_log->chars.size();
  const double cpu0 = cpu_us();
  c.t0 = plat::clk::peek_us();
  const WORD r = KTX_MSG_IO(connection, &request, &reply, KTX_MSG_TYPE_DATA_1_CHECK, 1);
  c.t1 = plat::clk::peek_us();
  c.cpu = cpu_us() - cpu0;
  c.ok = r == KTX_OK && reply_names(reply, "BENCH-1");
  return c;
}

Result run_case(const Case& cs, const std::string& bin_dir, int warmup, int reps) {
  Result res;
  res.c = &cs;
  res.ch = char_us(cs.wire);
  std::unique_ptr<simtest::Phonesim> phonesim;
  std::string line = std::string("sim:logged,") + cs.device;
  if (cs.over_pty) {
    phonesim = std::make_unique<simtest::Phonesim>(bin_dir, cs.device);
    if (phonesim->path().empty()) {
      res.failure = "phonesim did not start";
      return res;
    }
    line = "sim:logged," + phonesim->path();
  }
  plat::pc::reset();
  plat::pc::set_com_port(1, 0x3F8, 4);
  g_single_wire = !cs.bus_box;
  if (!plat::pc::connect_line(1, line)) {
    res.failure = "the line could not be made";
    return res;
  }
  KTX_CONNECTION conn = cs.bus_box ? bus_box_connection(cs.bit_rate_index) : phone_bus_connection();
  const WORD opened = KTX_INIT(&conn);
  if (LOBYTE(opened) != KTX_OK) {
    char text[64];
    std::snprintf(text, sizeof text, "KTX_INIT gave 0x%03X", opened);
    res.failure = text;
    return res;
  }
  if (KTX_MSG_FORMAT_GET(conn.connection) != cs.format) {
    res.failure = "the connection has another message format";
    KTX_EXIT(conn.connection);
    return res;
  }
  // Quiet long enough for the drivers' ACKs and back-offs, and over the pseudo-
  // terminal for the phone's resend of a reply whose ACK it missed.
  const Micros quiet = cs.over_pty ? sim::PhoneBusConfig{}.ack_wait_us + 50000 : 40000;
  for (int i = 0; i < warmup + reps; ++i) {
    settle(quiet);
    const Call c = call_once(conn.connection, cs.format);
    settle(quiet);
    if (i < warmup) continue;
    if (!c.ok) {
      ++res.failed;
      continue;
    }
    res.reps.push_back(read_rep(*g_log, c.from, c.t0, c.t1, g_log->chars.size(), res.ch));
    res.reps.back().cpu = c.cpu;
  }
  // The same requests one right after the other: each call also waits for
  // what the previous exchange left on the line (the PC's ACK of the reply).
  for (int i = 0; i < reps; ++i) {
    const Call c = call_once(conn.connection, cs.format);
    if (!c.ok) {
      ++res.b2b_failed;
      settle(quiet);
      continue;
    }
    res.back_to_back.push_back(double(c.t1 - c.t0));
    res.b2b_wait.push_back(request_start(*g_log, c.from, res.ch) - double(c.t0));
  }
  if (res.reps.empty() || res.back_to_back.empty()) {
    res.failure = "no request was answered";
    KTX_EXIT(conn.connection);
    return res;
  }
  KTX_EXIT(conn.connection);
  plat::pc::reset();
  res.ok = true;
  return res;
}

// The fixed waits on the path to the reply, as the peers are set up:
// the bus box starts its reply 1 ms after the request's end (behind its ACK);
// the phone sends each of its frames only after 2 ms of quiet line.
double fixed_waits(const Case& cs, double ch) {
  if (cs.bus_box) {
    const double ack = 4 * ch;
    return std::max(0.0, double(sim::BusBoxConfig{}.reply_delay_us) - ack);
  }
  return 2.0 * double(sim::PhoneBusConfig{}.quiet_us);
}

int min_of(const std::vector<Rep>& reps, int Rep::*f) {
  int m = reps.empty() ? 0 : reps[0].*f;
  for (const Rep& r : reps) m = std::min(m, r.*f);
  return m;
}
int max_of(const std::vector<Rep>& reps, int Rep::*f) {
  int m = reps.empty() ? 0 : reps[0].*f;
  for (const Rep& r : reps) m = std::max(m, r.*f);
  return m;
}

std::string count_text(const std::vector<Rep>& reps, int Rep::*f) {
  const int lo = min_of(reps, f), hi = max_of(reps, f);
  return lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const int warmup = std::min(5, reps);
  const std::string bin_dir = argc > 2 ? argv[2] : VARDO_BIN_DIR;
  plat::path::set_program_dir(bin_dir);
  plat::clk::use_real();
  register_logged_line();

  const Format n81_9600{9600, 8, plat::line::Parity::None, 1};
  const Format n81_115200{115200, 8, plat::line::Parity::None, 1};
  const Format o81_9600{9600, 8, plat::line::Parity::Odd, 1};
  const Case cases[] = {
      {"bus box 9600", "busbox,type=BENCH-1", false, true, 2, KTX_MSG_FORMAT_EXTENDED, n81_9600,
       "box reply delay beyond its ACK"},
      {"bus box 115200", "busbox,type=BENCH-1", false, true, 6, KTX_MSG_FORMAT_EXTENDED, n81_115200,
       "box reply delay beyond its ACK"},
      {"phone bus 9600 short", "phonebus,format=short,type=BENCH-1", false, false, 0, KTX_MSG_FORMAT_KCP2,
       o81_9600, "2 x 2 ms quiet line before the phone's ACK and reply"},
      {"phone bus 9600 ext", "phonebus,type=BENCH-1", false, false, 0, KTX_MSG_FORMAT_EXTENDED, o81_9600,
       "2 x 2 ms quiet line before the phone's ACK and reply"},
      // The same peers in another process, through a pseudo-terminal: the
      // host-line path, with the clock watching descriptors on both sides.
      {"pty bus box 9600", "busbox,type=BENCH-1", true, true, 2, KTX_MSG_FORMAT_EXTENDED, n81_9600,
       "box reply delay beyond its ACK"},
      {"pty phone bus 9600 sh", "phonebus,format=short,type=BENCH-1", true, false, 0, KTX_MSG_FORMAT_KCP2,
       o81_9600, "2 x 2 ms quiet line before the phone's ACK and reply"},
  };

  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("Software-version request round trip (KTX_MSG_IO), real time, %d repetitions after %d warm-up\n"
              "host load average: %s\n\n",
              reps, warmup, load.c_str());
  std::vector<Result> results;
  for (const Case& c : cases) {
    results.push_back(run_case(c, bin_dir, warmup, reps));
    if (!results.back().ok) std::printf("%-22s FAILED: %s\n", c.name, results.back().failure.c_str());
  }

  std::printf("%-22s %6s %6s %6s %8s %9s %9s %9s %9s %9s %7s %9s %9s %6s\n", "case", "PC->", "->PC", "echo", "char us",
              "wire ms", "waits ms", "limit ms", "median ms", "max ms", "ratio", "b2b ms", "b2b wait", "lost");
  for (Result& r : results) {
    if (!r.ok) continue;
    r.waits = fixed_waits(*r.c, r.ch);
    std::vector<double> measured;
    for (const Rep& x : r.reps) measured.push_back(x.measured);
    const double wire = median_of(r.reps, [](const Rep& x) { return x.wire_path; });
    const double limit = wire + r.waits;
    const double med = median(measured);
    const double mx = *std::max_element(measured.begin(), measured.end());
    std::string pc = count_text(r.reps, &Rep::pc), dev = count_text(r.reps, &Rep::dev);
    const int pc_after = max_of(r.reps, &Rep::pc_after), dev_after = max_of(r.reps, &Rep::dev_after);
    if (pc_after) pc += "+" + std::to_string(pc_after);
    if (dev_after) dev += "+" + std::to_string(dev_after);
    const std::string lost = std::to_string(r.failed) + "/" + std::to_string(r.b2b_failed);
    std::printf("%-22s %6s %6s %6s %8.1f %9.2f %9.2f %9.2f %9.2f %9.2f %7.2f %9.2f %9.2f %6s\n", r.c->name,
                pc.c_str(), dev.c_str(), count_text(r.reps, &Rep::echo).c_str(), r.ch, wire / 1000,
                r.waits / 1000, limit / 1000, med / 1000, mx / 1000, med / limit, median(r.back_to_back) / 1000,
                median(r.b2b_wait) / 1000, lost.c_str());
  }
  std::printf(
      "\nPC-> and ->PC: characters each way before the reply is in (+ those after it: the PC's ACK of the\n"
      "reply); echo: of ->PC, the phone bus handing the PC's characters back on the one wire.\n"
      "wire: those characters at the line's rate (start, data, parity, stop bits), one way after the\n"
      "other; on the phone bus the echoes overlap the PC's characters and add one character.\n"
      "limit = wire + waits; median and max: each call on a quiet line; ratio = median / limit.\n"
      "b2b: median per call when the calls follow each other at once (the previous exchange's tail\n"
      "included); b2b wait: of that, until the request's first character starts. lost: calls of the\n"
      "quiet-line and of the back-to-back runs that got no reply within the 1 s time-out (left out of\n"
      "the times).\n");
  for (const Result& r : results)
    if (r.ok) std::printf("  waits of %-20s %s\n", r.c->name, r.c->waits_note);

  std::printf("\nWhere the time goes (medians, ms)\n");
  std::printf("%-22s %9s %9s %9s %9s %9s %9s %9s %6s\n", "case", "to 1st tx", "PC tx", "turn", "dev tx",
              "dev gaps", "to return", "measured", "cpu %");
  for (const Result& r : results) {
    if (!r.ok) continue;
    auto m = [&](double Rep::*f) { return median_of(r.reps, [f](const Rep& x) { return x.*f; }) / 1000; };
    std::printf("%-22s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %6.0f\n", r.c->name, m(&Rep::start),
                m(&Rep::pc_tx), m(&Rep::turnaround), m(&Rep::dev_tx), m(&Rep::gaps_in_dev), m(&Rep::finish),
                m(&Rep::measured), 100 * m(&Rep::cpu) / m(&Rep::measured));
  }
  std::printf(
      "\nto 1st tx: KTX_MSG_IO called until the PC's first character starts; PC tx: its first character's\n"
      "start to its last one's end; turn: until the device's first character starts; dev tx: the device's\n"
      "characters, first start to last end, of which dev gaps is the idle line between them; to return:\n"
      "the last character's end until KTX_MSG_IO returns with the reply; cpu %%: processor time of the\n"
      "call (this process) over its duration.\n");

  bool all = true;
  for (const Result& r : results) all &= r.ok;
  return all ? 0 : 1;
}
