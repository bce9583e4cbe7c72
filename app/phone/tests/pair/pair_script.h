// What the test pair answers, read from the station's PAIRTEST.INI at each
// call, and the log of the calls it got (PAIRTEST.LOG), so that a test in the
// same process or one driving the station program can script and check it.
//
// A key is looked up in the section named like the module's file ("KP31XFR")
// first, then in the section of its role ("FN" or "UI").
#pragma once

#include <plat/module.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace pairtest {

inline constexpr const char* kScript = ".\\PAIRTEST.INI";
inline constexpr const char* kLog = ".\\PAIRTEST.LOG";

class Script {
 public:
  Script(const char* role) : role_(role) {}
  void SetSelf(HINSTANCE self) {
    char path[512] = {};
    GetModuleFileName(self, path, sizeof path);
    std::string s = path;
    s = s.substr(s.find_last_of('\\') + 1);
    stem_ = s.substr(0, s.rfind('.'));
  }
  const std::string& Stem() const { return stem_; }

  std::string Get(const char* key, const std::string& def) const {
    char value[1024] = {};
    GetPrivateProfileString(stem_.c_str(), key, "\x01", value, sizeof value, kScript);
    if (std::strcmp(value, "\x01") != 0) return value;
    GetPrivateProfileString(role_, key, def.c_str(), value, sizeof value, kScript);
    return value;
  }
  int GetInt(const char* key, int def) const {
    const std::string v = Get(key, std::to_string(def));
    return v.empty() ? def : std::atoi(v.c_str());
  }
  // A text with '|' for its line feeds.
  std::string GetText(const char* key, const std::string& def) const {
    std::string v = Get(key, def);
    for (char& c : v)
      if (c == '|') c = '\n';
    return v;
  }
  // Whether a comma-separated list key holds the entry name.
  bool Lists(const char* key, const char* name) const {
    const std::string list = "," + Get(key, "") + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
  }

  void Log(const std::string& line) const {
    if (std::FILE* f = plat::path::fopen(kLog, "ab")) {
      std::fprintf(f, "%s %s\n", stem_.c_str(), line.c_str());
      std::fclose(f);
    }
  }

 private:
  const char* role_;
  std::string stem_;
};

// A text into a caller's buffer as the libraries copy it: at most the low
// byte of the length, shorter texts padded with zero bytes (so a text as long
// as the buffer has no terminator).
inline void copy_padded(char* buffer, unsigned length, const std::string& text) {
  std::strncpy(buffer, text.c_str(), length & 0xFF);
}

// Prepares the export table for this load: the entries the script leaves out
// lose their address, and "Names=0" or "Ordinals=0" strip the names or the
// ordinals of every entry.
template <std::size_t N>
void prepare_exports(plat::mod::Export (&exports)[N], const plat::mod::Export (&pristine)[N], const Script& s) {
  const bool names = s.GetInt("Names", 1) != 0;
  const bool ordinals = s.GetInt("Ordinals", 1) != 0;
  const bool no_version = s.Get("Interface", "") == "none";
  for (std::size_t i = 0; i < N; ++i) {
    exports[i] = pristine[i];
    const bool version_entry = std::strcmp(pristine[i].name, "DLLINTERFACEVERSION") == 0;
    if (s.Lists("Missing", pristine[i].name) || (version_entry && no_version)) exports[i].address = nullptr;
    if (version_entry) continue;  // looked up by name whatever the script says
    if (!names) exports[i].name = nullptr;
    if (!ordinals) exports[i].ordinal = 0;
  }
}

}  // namespace pairtest
