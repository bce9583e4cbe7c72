#include <faultlog/file_lock.h>

#include <faultlog/hostfs.h>

#include <plat/clock.h>

#include <unistd.h>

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

long MinutesSince(std::time_t then) {
  if (then <= 0) return -1;
  long d = static_cast<long>(plat::clk::wall_time() - then);
  return d < 0 ? 0 : d / 60;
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

void C_file_lock::Block(const std::string& name, long age) {
  blocking_file_ = name;
  blocking_age_ = age;
  status_ = kBusy;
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

  auto locks = fs::List(all);
  std::size_t num_station = fs::List(stations).size();
  if (locks.size() > num_station) {
    env_.Trace("C_file_lock DIR BUSY");
    std::string n = foreign_lock(locks, "");
    Block(n, MinutesSince(fs::ModifiedTime(Prefixed(dir_, n))));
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

  locks = fs::List(all);
  num_station = fs::List(stations).size();
  char line[64];
  std::snprintf(line, sizeof line, "NumLocks=%d NumFileLocks=%d", int(locks.size()), int(num_station));
  env_.Trace(line);
  if (locks.size() > num_station + 1) {
    env_.Trace("C_file_lock BEATEN TO IT!");
    fs::Remove(temp_path_);
    std::string n = foreign_lock(locks, temp_name);
    Block(n, MinutesSince(fs::ModifiedTime(Prefixed(dir_, n))));
    return;
  }

  station_path_ = Prefixed(dir_, "FLF_" + env_.settings.station_id + ".LCK");
  if (CreateStationFile()) {
    env_.Trace("C_file_lock OKAY");
    status_ = kHeld;
  }
  fs::Remove(temp_path_);
}

bool C_file_lock::CreateStationFile() {
  namespace fs = faultlog::fs;
  int fd = fs::CreateExclusive(station_path_);
  int err = fd < 0 ? errno : 0;
  if (fd < 0 && err == EEXIST && RemoveStaleStationFile()) {
    fd = fs::CreateExclusive(station_path_);
    err = fd < 0 ? errno : 0;
  }
  if (fd < 0) {
    if (err == EEXIST && fs::IsRegularFile(station_path_)) {
      // Another program of this station id holds the lock.
      Block(station_path_.substr(station_path_.find_last_of('\\') + 1), AgeOfStationFile(station_path_));
    } else {
      env_.Trace("C_file_lock INVALID FILE HANDLE");
      status_ = kNotCreated;
    }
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

// The age in minutes that a station lock file gives in its first two lines
// (its date and time); from its modification time when they cannot be read.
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
    return MinutesSince(std::mktime(&t));
  }
  return MinutesSince(fs::ModifiedTime(dos_path));
}

// A station lock file of our own id older than the limit was left by a crash:
// it is moved aside, checked again there (another program may have replaced
// it meanwhile) and removed.
bool C_file_lock::RemoveStaleStationFile() {
  namespace fs = faultlog::fs;
  const long limit = env_.settings.lock_stale_minutes;
  long age = AgeOfStationFile(station_path_);
  if (!fs::IsRegularFile(station_path_) || age < 0 || age < limit) return false;
  const std::string aside = Prefixed(dir_, "fls_" + env_.settings.station_id + "." +
                                               std::to_string(::getpid() % 1000));
  if (!fs::RenameOver(station_path_, aside)) return false;
  long again = AgeOfStationFile(aside);
  if (again >= 0 && again < limit) {
    // Not the stale one after all: put it back unless a new one is there.
    if (::link(fs::Host(aside).c_str(), fs::Host(station_path_).c_str()) != 0) {
      env_.Trace("C_file_lock lost a fresh station lock of the same id");
    }
    fs::Remove(aside);
    return false;
  }
  fs::Remove(aside);
  char line[160];
  std::snprintf(line, sizeof line, "C_file_lock removed stale %s (%ld minutes old)", station_path_.c_str(),
                age);
  env_.Trace(line);
  return true;
}
