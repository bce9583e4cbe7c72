// What the profile functions cost on large files: listing every section,
// listing every key of one section and looking up the last key, each beside a
// plain read of the same file. Every figure should grow with the file's size
// alone, so the ratios stay flat from row to row.
#include <plat/profile.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

double ms(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double plain_read(const char* name) {
  return ms([name] {
    std::ifstream in(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) std::puts("");
  });
}

void write_file(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

}  // namespace

int main() {
  char dir[] = "/tmp/profile-bench-XXXXXX";
  if (!::mkdtemp(dir) || ::chdir(dir) != 0) return 1;
  std::vector<char> out(16u << 20);
  const DWORD size = static_cast<DWORD>(out.size());

  std::printf("%-10s %-22s %10s %12s %8s\n", "entries", "operation", "read ms", "profile ms", "ratio");
  for (int n : {1000, 10000, 100000}) {
    std::string sections, keys = "[KEYS]\r\n";
    for (int i = 0; i < n; ++i) {
      sections += "[Section" + std::to_string(i) + "]\r\nkey=" + std::to_string(i) + "\r\n";
      keys += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    write_file("sections.ini", sections);
    write_file("keys.ini", keys);
    const std::string last = "Key" + std::to_string(n - 1);
    struct Op {
      const char* name;
      const char* file;
      std::function<void()> run;
    };
    const std::vector<Op> ops = {
        {"list sections", "sections.ini",
         [&] { GetPrivateProfileString(nullptr, nullptr, "", out.data(), size, ".\\sections.ini"); }},
        {"list keys", "keys.ini",
         [&] { GetPrivateProfileString("KEYS", nullptr, "", out.data(), size, ".\\keys.ini"); }},
        {"look up the last key", "keys.ini",
         [&] { GetPrivateProfileString("KEYS", last.c_str(), "", out.data(), size, ".\\keys.ini"); }},
        {"look up a missing key", "keys.ini",
         [&] { GetPrivateProfileString("KEYS", "missing", "", out.data(), size, ".\\keys.ini"); }},
    };
    for (const Op& op : ops) {
      const double read = plain_read(op.file);
      const double profile = ms(op.run);
      std::printf("%-10d %-22s %10.2f %12.2f %8.1f\n", n, op.name, read, profile, read > 0 ? profile / read : 0.0);
    }
  }
  std::remove("sections.ini");
  std::remove("keys.ini");
  ::chdir("/");
  ::rmdir(dir);
  return 0;
}
