// Arbitrary bytes as the station lock file a program of the same station id
// left in the fault-log directory, modified a number of minutes ago that the
// first byte gives: the lock is taken (the file was stale and is gone) or
// refused naming that file and an age of -1 or more minutes, and a refused
// lock leaves the file as it was.
#include <faultlog/file_lock.h>

#include <plat/clock.h>
#include <vtest/env.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const vtest::Station station;
  static const std::string dir = [] {
    std::filesystem::create_directory(station.dir().path() + "/FAULTLOG");
    return station.dir().path() + "/FAULTLOG";
  }();
  for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = station.write("FAULTLOG/FLF_001.LCK", bytes);
  const std::time_t modified = plat::clk::wall_time() - std::time_t(data[0]) * 60;
  const struct timespec times[2] = {{modified, 0}, {modified, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);

  FaultLogEnv env;
  env.settings.station_id = "001";
  env.settings.user_id = "op1";
  env.settings.fault_log_dir = "FAULTLOG\\";
  C_file_lock lock("FAULTLOG\\", env);
  if (lock.GetStatus() == C_file_lock::kBusy) {
    if (lock.GetBlockingFile() != "FLF_001.LCK" || lock.GetBlockingAge() < -1) std::abort();
    if (station.read("FAULTLOG/FLF_001.LCK") != bytes) std::abort();
  } else if (lock.GetStatus() != C_file_lock::kHeld) {
    std::abort();
  }
  return 0;
}
