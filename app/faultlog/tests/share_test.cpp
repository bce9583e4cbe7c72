// The fault-log directory on a file server, each station on its own client
// mount: one directory served over SSH on 127.0.0.1 (an sshd with keys made
// for the run) and mounted with sshfs once per station. Writers of several
// station ids, two programs sharing one id, work at once and some are killed;
// the directory is then checked on the server's side.
#include <faultlog/hostfs.h>
#include <faultlog/logger.h>

#include <plat/clock.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "station_runs.h"
#include "test_env.h"

namespace {

namespace stdfs = std::filesystem;

bool Installed(const std::string& program) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"})
    if (::access((dir + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs a program to its end with its output in `log`: its exit status, or -1.
int Run(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  const int e = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (e != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A free TCP port on 127.0.0.1 (free when asked: the server is started on it
// at once).
int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = -1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

bool Accepts(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// An SSH server on 127.0.0.1 that lets the current user in with a key made
// for it; everything it uses lies in `dir`, and it is stopped at the end.
class SshServer {
 public:
  explicit SshServer(const std::string& dir) : dir_(dir) {
    const std::string log = dir + "/setup.log";
    if (Run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir + "/client_key"}, log) != 0 ||
        Run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir + "/host_key"}, log) != 0) {
      error_ = "ssh-keygen failed: " + fltest::ReadFile(log);
      return;
    }
    stdfs::copy_file(dir + "/client_key.pub", dir + "/authorized_keys");
    stdfs::permissions(dir + "/authorized_keys", stdfs::perms::owner_read | stdfs::perms::owner_write);
    // Run as root, the server wants its privilege separation directory (the
    // one its own service makes; it stays, as other servers may use it).
    if (::geteuid() == 0) stdfs::create_directories("/run/sshd");
    port_ = FreePort();
    std::ofstream(dir + "/sshd_config") << "ListenAddress 127.0.0.1\n"
                                        << "Port " << port_ << "\n"
                                        << "HostKey " << dir << "/host_key\n"
                                        << "AuthorizedKeysFile " << dir << "/authorized_keys\n"
                                        << "PidFile none\n"
                                        << "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                        << "UsePAM no\nStrictModes no\nPermitRootLogin prohibit-password\n"
                                        << "Subsystem sftp internal-sftp\n";
    const std::vector<std::string> args = {"/usr/sbin/sshd", "-D", "-e", "-f", dir + "/sshd_config"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, (dir + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    for (int i = 0; i < 100 && pid_ > 0 && !Accepts(port_); ++i) plat::clk::wait_us(50'000);
    if (pid_ <= 0 || !Accepts(port_)) error_ = "sshd did not start: " + fltest::ReadFile(dir + "/sshd.log");
  }
  ~SshServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const char* f : {"/client_key", "/client_key.pub", "/host_key", "/host_key.pub", "/authorized_keys"})
      stdfs::remove(dir_ + f);
  }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  std::string key() const { return dir_ + "/client_key"; }

 private:
  std::string dir_;
  std::string error_;
  int port_ = -1;
  pid_t pid_ = -1;
};

// A client mount of `remote` (a directory of the server) on `at`, taken down
// at the end.
class Mount {
 public:
  Mount(const SshServer& server, const std::string& remote, const std::string& at, const std::string& options,
        const std::string& log)
      : at_(at) {
    stdfs::create_directories(at);
    std::string o = "IdentityFile=" + server.key() +
                    ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR";
    if (!options.empty()) o += "," + options;
    const passwd* pw = ::getpwuid(::geteuid());
    const std::string who = pw ? pw->pw_name : "root";
    mounted_ = Run({"sshfs", "-p", std::to_string(server.port()), "-o", o, who + "@127.0.0.1:" + remote, at}, log) == 0;
  }
  ~Mount() {
    if (mounted_) Run({"fusermount3", "-u", at_}, "/dev/null");
  }
  bool mounted() const { return mounted_; }

 private:
  std::string at_;
  bool mounted_ = false;
};

struct ShareCase {
  const char* name;
  const char* options;  // of every mount
};

// A served directory and client mounts of it, made for the test.
class SharedDirectory : public ::testing::TestWithParam<ShareCase> {
 protected:
  void SetUp() override {
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
      GTEST_SKIP() << "FUSE is missing here (/dev/fuse cannot be opened): the fault log on client mounts is not tried";
    for (const char* p : {"sshd", "sshfs", "ssh-keygen", "fusermount3"})
      ASSERT_TRUE(Installed(p)) << p << " is missing: scripts/deps.sh installs it";
    stdfs::create_directories(served());
    server_ = std::make_unique<SshServer>(run_.path());
    ASSERT_EQ(server_->error(), "");
  }
  void TearDown() override {
    mounts_.clear();
    server_.reset();
  }
  std::string served() const { return run_.path() + "/served"; }
  // Station i's directory; its FAULTLOG is its own mount of the served one.
  std::string Station(std::size_t i) const { return run_.path() + "/station" + std::to_string(i); }
  void MountFor(std::size_t i) {
    mounts_.push_back(std::make_unique<Mount>(*server_, served(), Station(i) + "/FAULTLOG", GetParam().options,
                                              run_.path() + "/mount.log"));
    ASSERT_TRUE(mounts_.back()->mounted()) << fltest::ReadFile(run_.path() + "/mount.log");
  }
  void Unmount() { mounts_.clear(); }

  vtest::TempDir run_;
  std::unique_ptr<SshServer> server_;
  std::vector<std::unique_ptr<Mount>> mounts_;
};

// A file grown through one mount, looked up by name through another (which
// may answer from its cache) and then opened there: the open file has the
// server's size, and reads go to its end.
TEST_P(SharedDirectory, OpenFileHasTheServersSize) {
  ASSERT_NO_FATAL_FAILURE(MountFor(0));
  ASSERT_NO_FATAL_FAILURE(MountFor(1));
  namespace fs = faultlog::fs;
  const std::string a = Station(0) + "/FAULTLOG/f.log", b = Station(1) + "/FAULTLOG/f.log";
  std::ofstream(a, std::ios::binary) << "first line\r\n";
  const std::string more(723, 'y');
  for (int i = 0; i < 5; ++i) {
    int fd = fs::OpenRead(b);
    ASSERT_GE(fd, 0);
    fs::Close(fd);
    std::ofstream(a, std::ios::binary | std::ios::app) << more;
    ASSERT_TRUE(fs::Exists(b));
    fd = fs::OpenRead(b);
    const long size = fs::Size(fd);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    fs::Close(fd);
    const long real = static_cast<long>(stdfs::file_size(served() + "/f.log"));
    EXPECT_EQ(size, real) << "round " << i;
    EXPECT_EQ(static_cast<long>(all.size()), real) << "round " << i;
  }
}

// What one station adds through its mount, another station of the same id
// sees at once through its own: the last entry, and the entries a purge
// must keep.
TEST_P(SharedDirectory, ChangesThroughAnotherMountAreSeenAtOnce) {
  ASSERT_NO_FATAL_FAILURE(MountFor(0));
  ASSERT_NO_FATAL_FAILURE(MountFor(1));
  auto env = [&](std::size_t i) {
    FaultLogEnv e;
    e.settings.station_id = "001";
    e.settings.user_id = "op";
    e.settings.fault_log_dir = Station(i) + "/FAULTLOG\\";
    e.load_string = fltest::TestString;
    return e;
  };
  const FaultLogEnv a = env(0), b = env(1);
  auto add = [](const FaultLogEnv& e, const char* psn) {
    C_FaultLogger log(nullptr, e, nullptr);
    log.NewEntry(C_FaultLogger::kAutomaticEntry);
    log.GetRecord()->SetField(3, psn);
    return log.AddPartialEntry();
  };
  auto last = [](const FaultLogEnv& e) {
    C_FaultLogger log(nullptr, e, nullptr);
    std::string psn;
    EXPECT_TRUE(log.GetLastPartialPsn(psn));
    return psn;
  };
  ASSERT_TRUE(add(b, "00000001"));
  EXPECT_EQ(last(b), "00000001");
  ASSERT_TRUE(add(a, "00000002"));
  EXPECT_EQ(last(b), "00000002");
  {
    C_FaultLogger log(nullptr, b, nullptr);
    CFaultLogEntry done;
    done.SetField(3, "00000001");
    EXPECT_TRUE(log.CompleteEntry(done));
  }
  ASSERT_TRUE(add(a, "00000003"));
  {
    C_FaultLogger log(nullptr, b, nullptr);
    CFaultLogEntry found;
    EXPECT_TRUE(log.FindPartialEntry("00000003", found));
  }
  Unmount();
  fltest::Parsed part = fltest::ParseLog(fltest::ReadFile(served() + "/flp_001.log"), fltest::TestString(30088));
  std::vector<std::string> psns;
  for (auto& r : part.records) psns.push_back(r.GetField(3));
  EXPECT_EQ(psns, (std::vector<std::string>{"00000002", "00000003"}));
  EXPECT_EQ(part.damaged, 0);
}

// Several station ids, two programs sharing one, each on its own mount,
// with kills; checked on the server's side.
TEST_P(SharedDirectory, StationsOnTheirOwnMountsLoseNothing) {
  const std::vector<std::string> ids = {"001", "002", "003", "004", "005", "005"};
  for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_NO_FATAL_FAILURE(MountFor(i));

  // A lock file left by a killed writer goes after this many seconds.
  const std::string stale = "5";
  constexpr int kEntries = 25;
  struct Writer {
    std::size_t slot;
    int generation;
    fltest::Child child;
    bool done = false;
  };
  fltest::Reports reports;
  auto start = [&](std::size_t slot, int generation) {
    const std::string station = Station(slot);
    const std::string out = run_.path() + "/out" + std::to_string(slot) + "_" + std::to_string(generation);
    // The PSNs carry the slot and the generation: a restarted writer never
    // repeats one.
    const int index = static_cast<int>(slot * 16 + generation);
    return Writer{slot, generation,
                  fltest::Start({"work", "FAULTLOG\\", ids[slot], std::to_string(index), std::to_string(kEntries), stale},
                                out, station)};
  };
  std::vector<Writer> writers;
  for (std::size_t i = 0; i < ids.size(); ++i) writers.push_back(start(i, 0));

  // Kills at random moments, each writer started again in its place.
  std::mt19937 rng(31);
  int kills = 0;
  for (; kills < 6; ++kills) {
    plat::clk::wait_us(300'000 + rng() % 1'200'000);
    Writer& w = writers[rng() % writers.size()];
    if (::kill(w.child.pid, SIGKILL) != 0) break;
    fltest::Wait(w.child.pid);
    reports.Add(ids[w.slot], w.child.out);
    w = start(w.slot, w.generation + 1);
  }
  // The rest run to their end, within a bound.
  const plat::clk::Micros until = plat::clk::now_us() + 240'000'000;
  for (std::size_t left = writers.size(); left > 0;) {
    for (auto& w : writers) {
      if (w.done) continue;
      int status = 0;
      const pid_t r = ::waitpid(w.child.pid, &status, WNOHANG);
      if (r == 0 && plat::clk::now_us() < until) continue;
      if (r == 0) {
        ADD_FAILURE() << "writer of station " << ids[w.slot] << " did not end";
        ::kill(w.child.pid, SIGKILL);
        fltest::Wait(w.child.pid);
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station " << ids[w.slot];
      }
      reports.Add(ids[w.slot], w.child.out);
      w.done = true;
      --left;
    }
    plat::clk::wait_us(20'000);
  }
  // Each station's next operation after the kills.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    fltest::Child c = fltest::Start({"tidy", "FAULTLOG\\", ids[i], stale}, run_.path() + "/tidy", Station(i));
    const int status = fltest::Wait(c.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station " << ids[i];
  }
  // A file a killed writer still held is hidden by its mount until the
  // kernel hands the writer's close to the mount, which can trail the kill
  // on a busy machine; an unmount before that leaves the hidden file on the
  // server for good. So the mounts stay up until nothing is hidden (or a
  // bound passes: 30 s, since under a full test run 10 s was seen to pass).
  auto hidden = [&] {
    for (auto& f : stdfs::directory_iterator(served()))
      if (f.path().filename().string().rfind(".fuse_hidden", 0) == 0) return true;
    return false;
  };
  for (int i = 0; i < 600 && hidden(); ++i) plat::clk::wait_us(50'000);
  Unmount();

  EXPECT_GE(kills, 1);
  EXPECT_GT(reports.count, ids.size() * kEntries / 2);
  EXPECT_EQ(reports.NotBusy(), std::vector<std::string>{});
  fltest::CheckDirectory(served(), {"001", "002", "003", "004", "005"}, reports, kills > 0);
  // Nothing hidden either: no file the mounts kept alive, no temporary file.
  for (auto& f : stdfs::directory_iterator(served()))
    EXPECT_NE(f.path().filename().string().rfind(".", 0), 0u) << f.path();
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, SharedDirectory,
    ::testing::Values(ShareCase{"DefaultCaches", ""},
                      ShareCase{"CachesOff", "dir_cache=no,attr_timeout=0,entry_timeout=0,negative_timeout=0"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
