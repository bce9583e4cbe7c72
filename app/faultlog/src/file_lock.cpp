#include <faultlog/file_lock.h>

#include <faultlog/hostfs.h>

#include <plat/clock.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <memory>
#include <random>

namespace {

std::string Prefixed(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "\\" + name;
}

bool IsStationLockName(const std::string& name) {
  return name.size() >= 7 && strncasecmp(name.c_str(), "FLF", 3) == 0;
}

// The name a station gives its temporary lock file: eight capitals and ".LCK".
bool IsTempLockName(const std::string& name) {
  return name.size() == 12 && name.compare(8, 4, ".LCK") == 0 &&
         std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::function<std::string()> RandomNames(const FaultLogEnv& env) {
  std::seed_seq seed{static_cast<unsigned>(plat::clk::wall_time()), static_cast<unsigned>(::getpid()),
                     static_cast<unsigned>(plat::clk::peek_us()),
                     static_cast<unsigned>(std::hash<std::string>{}(env.settings.station_id))};
  auto rng = std::make_shared<std::mt19937>(seed);
  return [rng] {
    std::string s;
    for (int i = 0; i < 8; ++i) s += static_cast<char>('A' + (*rng)() % 26);
    return s + ".LCK";
  };
}

long SecondsBetween(std::time_t then, std::time_t now) {
  if (then <= 0 || now <= 0) return -1;
  return now > then ? static_cast<long>(now - then) : 0;
}

}  // namespace

C_file_lock::C_file_lock(const char* directory, const FaultLogEnv& env)
    : C_file_lock(directory, env, RandomNames(env)) {}

C_file_lock::C_file_lock(const char* directory, const FaultLogEnv& env,
                         std::function<std::string()> names)
    : env_(env), dir_(directory ? directory : "") {
  if (!dir_.empty() && (dir_.back() == '\\' || dir_.back() == '/')) dir_.pop_back();
  Take(std::move(names));
}

C_file_lock::~C_file_lock() {
  if (status_ == kHeld) faultlog::fs::Remove(station_path_);
}

void C_file_lock::Block(const std::string& name, long age_seconds) {
  blocking_file_ = name;
  blocking_age_ = age_seconds < 0 ? -1 : age_seconds / 60;
  status_ = kBusy;
}

bool C_file_lock::IsStale(long age_seconds) const {
  return age_seconds >= 0 && age_seconds >= env_.settings.lock_stale_seconds;
}

// A client mount of a shared directory may answer a listing from its cache
// for many seconds, and would then not show the lock files other stations
// made meanwhile. Creating and removing a file through the same mount drops
// that cache, so each lock check below is preceded by this. The file made
// also tells the directory's own time.
void C_file_lock::RefreshDirectory() {
  namespace fs = faultlog::fs;
  int fd;
  const std::string probe =
      fs::CreateNumbered(Prefixed(dir_, "flq_" + env_.settings.station_id + ".t"), fd);
  if (probe.empty()) return;
  dir_now_ = fs::ModifiedTime(fd);
  fs::Close(fd);
  fs::Remove(probe);
}

void C_file_lock::Take(std::function<std::string()> names) {
  namespace fs = faultlog::fs;
  if (!dir_.empty() && !fs::DirReadWrite(dir_)) {
    status_ = kNoAccess;
    return;
  }
  const std::string all = Prefixed(dir_, "*.LCK");
  const std::string stations = Prefixed(dir_, "FLF*.LCK");
  auto foreign_lock = [&](const std::vector<std::string>& locks, const std::string& own) {
    for (auto& n : locks)
      if (!IsStationLockName(n) && strcasecmp(n.c_str(), own.c_str()) != 0) return n;
    return std::string();
  };

  RefreshDirectory();
  auto locks = fs::List(all);
  std::size_t num_station = fs::List(stations).size();
  if (locks.size() > num_station && RemoveStaleTempLocks(locks)) {
    locks = fs::List(all);
    num_station = fs::List(stations).size();
  }
  if (locks.size() > num_station) {
    env_.Trace("C_file_lock DIR BUSY");
    std::string n = foreign_lock(locks, "");
    Block(n, AgeFromModifiedTime(Prefixed(dir_, n)));
    return;
  }
  env_.Trace("C_file_lock DIR OKAY");

  // The temporary lock file, created exclusively: a name another station
  // made at the same moment is never shared, a new one is drawn.
  int fd = -1;
  std::string temp_name;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp_name = names();
    temp_path_ = Prefixed(dir_, temp_name);
    env_.Trace(temp_path_);
    fd = fs::CreateExclusive(temp_path_);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    env_.Trace("C_file_lock INVALID FILE HANDLE");
    status_ = kNotCreated;
    return;
  }
  fs::Close(fd);

  RefreshDirectory();
  locks = fs::List(all);
  num_station = fs::List(stations).size();
  char line[64];
  std::snprintf(line, sizeof line, "NumLocks=%d NumFileLocks=%d", int(locks.size()), int(num_station));
  env_.Trace(line);
  if (locks.size() > num_station + 1) {
    env_.Trace("C_file_lock BEATEN TO IT!");
    fs::Remove(temp_path_);
    std::string n = foreign_lock(locks, temp_name);
    Block(n, AgeFromModifiedTime(Prefixed(dir_, n)));
    return;
  }

  station_path_ = Prefixed(dir_, "FLF_" + env_.settings.station_id + ".LCK");
  if (CreateStationFile()) {
    env_.Trace("C_file_lock OKAY");
    status_ = kHeld;
  }
  fs::Remove(temp_path_);
}

// A temporary lock file lives only while a station takes the lock: one older
// than the stale limit was left by a station killed at that moment, and would
// refuse every station for good. Another program's lock of another name is
// never touched. True when one was removed.
bool C_file_lock::RemoveStaleTempLocks(const std::vector<std::string>& locks) {
  namespace fs = faultlog::fs;
  bool removed = false;
  for (const std::string& name : locks) {
    if (!IsTempLockName(name)) continue;
    const std::string path = Prefixed(dir_, name);
    const long age = AgeFromModifiedTime(path);
    if (!IsStale(age) || !fs::Remove(path)) continue;
    char line[160];
    std::snprintf(line, sizeof line, "C_file_lock removed stale %s (%ld seconds old)", path.c_str(), age);
    env_.Trace(line);
    removed = true;
  }
  return removed;
}

bool C_file_lock::CreateStationFile() {
  namespace fs = faultlog::fs;
  const std::string name = station_path_.substr(station_path_.find_last_of('\\') + 1);
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    fd = fs::CreateExclusive(station_path_);
    if (fd >= 0) break;
    if (errno != EEXIST) {
      env_.Trace("C_file_lock INVALID FILE HANDLE");
      status_ = kNotCreated;
      return false;
    }
    // The name is taken. A directory or the like of that name never goes
    // away by itself; a lock file of a program of this station id is busy,
    // even when it is already gone by the time we look: that program has
    // just released it, and the create is tried again.
    bool exists = fs::Exists(station_path_);
    if (exists && fs::IsOtherThanFile(station_path_)) {
      env_.Trace("C_file_lock INVALID FILE HANDLE");
      status_ = kNotCreated;
      return false;
    }
    // Seen a moment ago and gone now: released in between.
    if (exists && !fs::IsRegularFile(station_path_)) exists = false;
    if (attempt < 3 && (!exists || RemoveStaleStationFile())) continue;
    Block(name, exists ? AgeOfStationFile(station_path_) : -1);
    return false;
  }
  std::tm t = plat::clk::local_time();
  char text[128];
  int n = std::snprintf(text, sizeof text, "%02u%02u%04u\n%02u%02u\n%s\n%s\n", unsigned(t.tm_mday),
                        unsigned(t.tm_mon + 1), unsigned(t.tm_year + 1900), unsigned(t.tm_hour),
                        unsigned(t.tm_min), env_.settings.station_id.c_str(), env_.settings.user_id.c_str());
  bool ok = n > 0 && fs::WriteAll(fd, text, std::min<std::size_t>(n, sizeof text - 1));
  fs::Close(fd);
  if (!ok) {
    fs::Remove(station_path_);
    env_.Trace("C_file_lock INVALID FILE HANDLE");
    status_ = kNotCreated;
  }
  return ok;
}

// Seconds since the file was last changed, on the directory's clock where it
// is known; -1 when the file cannot be read.
long C_file_lock::AgeFromModifiedTime(const std::string& dos_path) const {
  const std::time_t now = dir_now_ > 0 ? dir_now_ : plat::clk::wall_time();
  return SecondsBetween(faultlog::fs::ModifiedTime(dos_path), now);
}

// The age in seconds of a station lock file. Its first two lines give the
// minute it was written on its station's clock; when its modification time
// lies in that minute the two clocks agree and the modification time gives
// the seconds. Otherwise the lines alone count, from the minute's last
// second, so that a file is never taken for older than it can be.
long C_file_lock::AgeOfStationFile(const std::string& dos_path) const {
  namespace fs = faultlog::fs;
  int fd = fs::OpenRead(dos_path);
  char buf[64] = {};
  if (fd >= 0) {
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    (void)n;
    fs::Close(fd);
  }
  unsigned d, mo, y, h, mi;
  if (std::sscanf(buf, "%2u%2u%4u\n%2u%2u", &d, &mo, &y, &h, &mi) == 5 && mo >= 1 && mo <= 12) {
    std::tm t{};
    t.tm_mday = int(d);
    t.tm_mon = int(mo) - 1;
    t.tm_year = int(y) - 1900;
    t.tm_hour = int(h);
    t.tm_min = int(mi);
    t.tm_isdst = -1;
    const std::time_t minute = std::mktime(&t);
    const std::time_t modified = fs::ModifiedTime(dos_path);
    if (minute > 0 && modified >= minute && modified < minute + 60) return AgeFromModifiedTime(dos_path);
    return SecondsBetween(minute + 59, plat::clk::wall_time());
  }
  return AgeFromModifiedTime(dos_path);
}

// A station lock file of our own id older than the limit was left by a crash:
// it is moved aside, checked again there (another program may have replaced
// it meanwhile) and removed.
bool C_file_lock::RemoveStaleStationFile() {
  namespace fs = faultlog::fs;
  long age = AgeOfStationFile(station_path_);
  if (!fs::IsRegularFile(station_path_) || !IsStale(age)) return false;
  // Named as the logger's temporary files, so that one left by a crash here
  // goes with them.
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02d", int(::getpid() % 100));
  const std::string aside = Prefixed(dir_, "fls_" + env_.settings.station_id + ".t" + digits);
  if (!fs::RenameOver(station_path_, aside)) return false;
  long again = AgeOfStationFile(aside);
  if (again >= 0 && !IsStale(again)) {
    // Not the stale one after all: put it back unless a new one is there.
    if (::link(fs::Host(aside).c_str(), fs::Host(station_path_).c_str()) != 0) {
      env_.Trace("C_file_lock lost a fresh station lock of the same id");
    }
    fs::Remove(aside);
    return false;
  }
  fs::Remove(aside);
  char line[160];
  std::snprintf(line, sizeof line, "C_file_lock removed stale %s (%ld seconds old)", station_path_.c_str(),
                age);
  env_.Trace(line);
  return true;
}
