// Arbitrary bytes as a profile file: every section and key it lists is looked
// up without crashing or writing past the buffers, and a value written into
// its first section reads back as written while the other sections stay.
#include <plat/profile.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> names(const std::vector<char>& list, DWORD n) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < n && list[i];) {
    out.emplace_back(&list[i]);
    i += DWORD(out.back().size() + 1);
  }
  return out;
}

// Fills a buffer with a guard byte past `size`, which no call may touch.
struct Guarded {
  explicit Guarded(DWORD size) : size(size), bytes(size + 1, '#') {}
  bool intact() const { return bytes[size] == '#'; }
  DWORD size;
  std::vector<char> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file's own folder, so that the rewrite's temporary file lands there.
  static const std::string dir = [] {
    char name[] = "/tmp/profile-fuzz-XXXXXX";
    return std::string(::mkdtemp(name) ? name : "");
  }();
  // Registered once the folder's name exists, so it runs before that is gone.
  static const bool cleaned_at_exit = [] {
    std::atexit([] {
      if (!dir.empty()) std::filesystem::remove_all(dir);
    });
    return true;
  }();
  (void)cleaned_at_exit;
  if (dir.empty() || size < 1) return 0;
  static const std::string path = dir + "/f.ini";
  const char* const file = path.c_str();
  // The first byte sizes the result buffers, so that every cut is tried.
  const DWORD small = DWORD(data[0] % 64 + 1);
  std::FILE* f = std::fopen(file, "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  std::vector<char> list(size * 2 + 16);
  const auto sections = names(list, GetPrivateProfileString(nullptr, nullptr, "", list.data(), DWORD(list.size()), file));
  for (const std::string& s : sections) {
    const auto keys = names(list, GetPrivateProfileString(s.c_str(), nullptr, "", list.data(), DWORD(list.size()), file));
    for (const std::string& k : keys) {
      Guarded out(small);
      const DWORD n = GetPrivateProfileString(s.c_str(), k.c_str(), "", out.bytes.data(), out.size, file);
      if (!out.intact() || n >= small || out.bytes[n] != 0) std::abort();
      GetPrivateProfileInt(s.c_str(), k.c_str(), 0, file);
    }
  }
  Guarded cut(small);
  GetPrivateProfileString(nullptr, nullptr, "", cut.bytes.data(), cut.size, file);
  if (!cut.intact()) std::abort();

  // A name holding a NUL byte cannot be passed back whole through these
  // functions; such files are only read.
  if (sections.empty() || std::memchr(data + 1, 0, size - 1)) return 0;
  const std::string& s = sections.front();
  if (WritePrivateProfileString(s.c_str(), "fuzzkey", "written value", file)) {
    char back[32];
    GetPrivateProfileString(s.c_str(), "fuzzkey", "", back, sizeof back, file);
    if (std::strcmp(back, "written value") != 0) std::abort();
    std::vector<char> after(list.size() + 64);
    const auto now = names(after, GetPrivateProfileString(nullptr, nullptr, "", after.data(), DWORD(after.size()), file));
    if (now != sections) std::abort();
  }
  return 0;
}
