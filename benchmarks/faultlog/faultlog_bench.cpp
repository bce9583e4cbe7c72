// Time per fault-log operation on logs of 1,000, 10,000 and 100,000 records,
// in a scratch directory. Prints a table; not a test.
#include <faultlog/log_format.h>
#include <faultlog/logger.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "test_env.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The log directory is relative, so it resolves inside the scratch directory only after main has
// changed into it. Station id "001" matches the flp_001.log and flf_001.log that MakeLog writes.
FaultLogEnv MakeEnv() {
  FaultLogEnv env;
  env.settings.station_id = "001";
  env.settings.user_id = "op";
  env.settings.fault_log_dir = "FAULTLOG\\";
  env.load_string = fltest::TestString;
  return env;
}

// A log of n records dated today, the PSNs numbered from 1.
void MakeLog(const char* name, const char* header, int n) {
  std::time_t now = std::time(nullptr);
  std::tm t = *std::localtime(&now);
  char date[32];
  std::snprintf(date, sizeof date, "%02d%02d%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  std::string s = std::string(header) + "V02.00\r\n" + faultlog::HeadingLine();
  CFaultLogEntry r;
  r.SetField(0, "A");
  r.SetField(1, date);
  r.SetField(2, "1000");
  // One record object is reused and only its PSN changes, in eight hex digits: record 10 gets
  // "0000000A". The text is gathered in memory and written once, in binary mode so that the line
  // ends stay as built.
  for (int i = 1; i <= n; ++i) {
    char psn[9];
    std::snprintf(psn, sizeof psn, "%08X", i);
    r.SetField(3, psn);
    faultlog::AppendRecord(r, s);
  }
  std::ofstream(std::string("FAULTLOG/") + name, std::ios::binary) << s;
}

// Returns the mean over all repetitions. The callers construct their logger inside f, so that cost
// is part of each figure.
template <typename F>
double MicrosPerOp(int reps, F f) {
  auto t0 = Clock::now();
  for (int i = 0; i < reps; ++i) f(i);
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / reps;
}

}  // namespace

int main() {
  const stdfs::path dir = stdfs::temp_directory_path() / ("faultlog-bench-" + std::to_string(::getpid()));
  stdfs::create_directories(dir / "FAULTLOG");
  // Must come before the first MakeLog, whose path is relative.
  stdfs::current_path(dir);
  const FaultLogEnv env = MakeEnv();

  std::printf("%-8s %12s %12s %12s %12s %12s\n", "records", "bytes", "append us", "last us", "complete us",
              "replace us");
  // Holds the figures of the 1,000-record round, which has to run first because the later rounds
  // divide by them.
  double base[4] = {};
  for (int n : {1000, 10000, 100000}) {
    // Both logs are written afresh in each round, which discards what the previous round appended
    // or edited.
    MakeLog("flp_001.log", "PART ", n);
    MakeLog("flf_001.log", "FULL ", n);
    const int reps = n >= 100000 ? 3 : 10;

    // The leading F keeps these PSNs apart from MakeLog's, whose highest is "000186A0" for
    // 100,000. The 200 added records stay in the partial log for the measurements that follow.
    double append = MicrosPerOp(200, [&](int i) {
      C_FaultLogger log(nullptr, env, nullptr);
      log.NewEntry(C_FaultLogger::kAutomaticEntry);
      char psn[9];
      std::snprintf(psn, sizeof psn, "F%07X", i);
      log.GetRecord()->SetField(3, psn);
      log.AddPartialEntry();
    });
    double last = MicrosPerOp(200, [&](int) {
      C_FaultLogger log(nullptr, env, nullptr);
      std::string psn;
      log.GetLastPartialPsn(psn);
    });
    // Each repetition names a different record near the front of the log, starting with
    // "00000001", so none asks for a PSN already completed.
    double complete = MicrosPerOp(reps, [&](int i) {
      C_FaultLogger log(nullptr, env, nullptr);
      CFaultLogEntry r;
      char psn[9];
      std::snprintf(psn, sizeof psn, "%08X", i + 1);
      r.SetField(3, psn);
      log.CompleteEntry(r);
    });
    double replace = MicrosPerOp(reps, [&](int) {
      C_FaultLogger log(nullptr, env, nullptr);
      log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, true);
      CFaultLogEntry r;
      log.ReadRecord(r);
      r.SetField(33, "edited");
      // The position is taken after the read, while the log is still open, and goes back together
      // with the edited record.
      log.ReplaceFullRecord(r, log.GetFilePosition());
      log.CloseLog(true);
    });
    const double ops[4] = {append, last, complete, replace};
    // The byte count is worked out from the record length and leaves out the heading lines.
    std::printf("%-8d %12ld %12.1f %12.1f %12.1f %12.1f\n", n, long(faultlog::RecordLength(200)) * n, append,
                last, complete, replace);
    // An operation whose time grows in step with the log shows about the same factor as the bytes:
    // 50 us at 1,000 records and 500 us at 10,000 print as 10.0x beside x10. One that does not
    // depend on the length stays near 1.0x.
    if (n == 1000)
      for (int k = 0; k < 4; ++k) base[k] = ops[k];
    else
      std::printf("%-8s %12s %11.1fx %11.1fx %11.1fx %11.1fx   (vs 1,000 records; bytes x%d)\n", "", "",
                  append / base[0], last / base[1], complete / base[2], replace / base[3], n / 1000);
  }
  // Steps out of the scratch directory before it is deleted.
  stdfs::current_path("/");
  stdfs::remove_all(dir);
  return 0;
}
