// phonesim: a simulated bus box or phone-bus phone on a pseudo-terminal.
//
//   phonesim busbox[,<args>] [-v] [--link <path>]
//   phonesim phonebus[,<args>] [-v] [--link <path>]
//
// Prints the path of the line's other end (give it to the station as its
// COMnLine=) and serves it until interrupted. --link also makes a symbolic
// link with a fixed name to that path; -v traces every byte on stderr.
#include "../lib/peers.h"
#include "pty_line.h"

#include <plat/clock.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stop = 0;
void on_signal(int) { stop = 1; }

int usage() {
  std::fprintf(stderr, "usage: phonesim busbox|phonebus[,<args>] [-v] [--link <path>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string peer, link;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-v") verbose = true;
    else if (a == "--link" && i + 1 < argc) link = argv[++i];
    else if (peer.empty() && a[0] != '-') peer = a;
    else return usage();
  }
  if (peer.rfind("sim:", 0) == 0) peer = peer.substr(4);
  if (peer.empty()) return usage();
  std::size_t comma = peer.find(',');
  std::string name = peer.substr(0, comma);
  std::string args = comma == std::string::npos ? "" : peer.substr(comma + 1);

  std::string error;
  auto device = sim::make_peer(name, args, &error);
  if (!device) {
    std::fprintf(stderr, "phonesim: %s\n", error.c_str());
    return 1;
  }
  sim::PtyLine line(std::move(device));
  if (!line.ok()) {
    std::fprintf(stderr, "phonesim: %s\n", line.error().c_str());
    return 1;
  }
  if (verbose) {
    line.set_trace([](bool in, BYTE b) {
      std::fprintf(stderr, "%10llu %s %02X\n", static_cast<unsigned long long>(plat::clk::peek_us()),
                   in ? "<" : ">", b);
    });
  }
  if (!link.empty()) {
    // Replace an old link of ours, never a file.
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        std::fprintf(stderr, "phonesim: %s exists and is not a link\n", link.c_str());
        return 1;
      }
      unlink(link.c_str());
    }
    if (symlink(line.path().c_str(), link.c_str()) != 0) {
      std::perror("phonesim: link");
      return 1;
    }
  }
  std::printf("%s\n", line.path().c_str());
  std::fflush(stdout);

  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  while (!stop) plat::clk::wait_us(100000);
  if (!link.empty()) unlink(link.c_str());
  return 0;
}
