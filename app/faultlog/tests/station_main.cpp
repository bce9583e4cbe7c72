// One station working on a shared fault-log directory, started by the tests.
//
//   faultlog_station work <dir> <station> <index> <count> [<stale seconds>]
//     Adds, completes and (every third) replaces <count> entries with PSNs
//     <index><counter>; prints "C <psn>" for each completed entry,
//     "R <psn>" for each replaced one, and "X <psn> <lock status>" for each
//     operation that failed for good (1: still busy after a minute).
//   faultlog_station lock <dir> <station> <crash step>
//     Takes the directory lock and releases it, killing itself at the given
//     step (0: never).
//   faultlog_station tidy <dir> <station> <stale seconds>
//     Takes the directory lock (trying for up to a minute) and releases it,
//     as the station's next operation would after a crash.
//   faultlog_station rewrite <dir> <station> <crash step> <what>
//     Replaces record 1 of the full log (what = replace) or purges PSN
//     00000001 from the partial log (what = purge), killing itself at the
//     given step (0: never).
#include <faultlog/hostfs.h>
#include <faultlog/logger.h>

#include <plat/clock.h>
#include <plat/path.h>

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "test_env.h"

namespace {

FaultLogEnv MakeEnv(const char* dir, const char* station) {
  FaultLogEnv env;
  env.settings.station_id = station;
  env.settings.user_id = "op";
  env.settings.fault_log_dir = dir;
  env.load_string = fltest::TestString;
  return env;
}

std::mt19937 rng{std::random_device{}()};

void Yield() {
  for (unsigned i = rng() % 4; i > 0; --i) sched_yield();
}

// Runs op until it succeeds or fails for another reason than a busy lock,
// for a minute at most; after the first few refusals with a short pause. A
// failure is printed with the PSN and the last lock status.
template <typename Op>
bool WithRetries(const FaultLogEnv& env, const char* psn, Op op) {
  const plat::clk::Micros until = plat::clk::now_us() + 60'000'000;
  WORD status = 0;
  for (int attempt = 0;; ++attempt) {
    if (plat::clk::now_us() >= until) break;
    C_FaultLogger log(nullptr, env, nullptr);
    if (op(log)) return true;
    status = log.GetLockStatus();
    if (status != C_file_lock::kBusy) break;
    if (attempt < 50)
      Yield();
    else
      plat::clk::wait_us(2000);
  }
  std::printf("X %s %u\n", psn, unsigned(status));
  std::fflush(stdout);
  return false;
}

int Work(const FaultLogEnv& env, int index, int count) {
  for (int i = 0; i < count; ++i) {
    char psn[16];
    std::snprintf(psn, sizeof psn, "%02X%06X", index & 0xFF, i);
    CFaultLogEntry entry;
    bool added = WithRetries(env, psn, [&](C_FaultLogger& log) {
      log.NewEntry(C_FaultLogger::kAutomaticEntry);
      log.GetRecord()->SetField(3, psn);
      log.GetRecord()->SetField(33, "started");
      entry.CopyFields(*log.GetRecord());
      return log.AddPartialEntry();
    });
    if (!added) continue;
    entry.SetField(33, "completed");
    if (!WithRetries(env, psn, [&](C_FaultLogger& log) { return log.CompleteEntry(entry); })) continue;
    std::printf("C %s\n", psn);
    std::fflush(stdout);
    if (i % 3 != 0) continue;
    bool replaced = WithRetries(env, psn, [&](C_FaultLogger& log) {
      if (!log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, true)) return false;
      CFaultLogEntry r;
      while (log.ReadRecord(r)) {
        if (std::strcmp(r.GetField(3), psn) != 0) continue;
        r.SetField(33, (std::string("R") + psn).c_str());
        bool ok = log.ReplaceFullRecord(r, log.GetFilePosition());
        log.CloseLog(true);
        return ok;
      }
      log.CloseLog(true);
      return false;
    });
    if (replaced) {
      std::printf("R %s\n", psn);
      std::fflush(stdout);
    }
  }
  return 0;
}

int Rewrite(const FaultLogEnv& env, long crash_step, const char* what) {
  faultlog::fs::CrashAtStep(crash_step);
  C_FaultLogger log(nullptr, env, nullptr);
  if (std::strcmp(what, "purge") == 0) {
    if (!log.OpenLog(C_FaultLogger::kPartial, C_FaultLogger::kRead, true)) return 2;
    return log.PurgePartialLog("00000001") ? 0 : 3;
  }
  if (!log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, true)) return 2;
  CFaultLogEntry r;
  if (!log.ReadRecord(r)) return 4;
  r.SetField(33, "replaced");
  return log.ReplaceFullRecord(r, log.GetFilePosition()) ? 0 : 3;
}

int Tidy(const FaultLogEnv& env) {
  return WithRetries(env, "tidy", [](C_FaultLogger& log) {
           if (!log.AcquireLock()) return false;
           log.ReleaseLock();
           return true;
         })
             ? 0
             : 2;
}

int Lock(const FaultLogEnv& env, long crash_step) {
  faultlog::fs::CrashAtStep(crash_step);
  C_FaultLogger log(nullptr, env, nullptr);
  if (!log.AcquireLock()) return 2;
  log.ReleaseLock();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 64;
  FaultLogEnv env = MakeEnv(argv[2], argv[3]);
  if (std::strcmp(argv[1], "lock") == 0) return Lock(env, std::atol(argv[4]));
  if (std::strcmp(argv[1], "tidy") == 0) {
    env.settings.lock_stale_seconds = std::atoi(argv[4]);
    return Tidy(env);
  }
  if (argc < 6) return 64;
  if (std::strcmp(argv[1], "work") == 0) {
    if (argc > 6) env.settings.lock_stale_seconds = std::atoi(argv[6]);
    return Work(env, std::atoi(argv[4]), std::atoi(argv[5]));
  }
  if (std::strcmp(argv[1], "rewrite") == 0) return Rewrite(env, std::atol(argv[4]), argv[5]);
  return 64;
}
