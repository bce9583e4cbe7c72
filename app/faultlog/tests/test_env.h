// A fault-log environment for tests: a small string table and recorders.
#pragma once

#include <faultlog/env.h>
#include <faultlog/log_format.h>

#include <string>
#include <vector>

namespace fltest {

// The strings the tests give the fault log: short headings and header texts.
inline std::string TestString(unsigned id) {
  if (id >= 30000 && id <= 30086) return "C" + std::to_string(id - 30000);
  switch (id) {
    case 30087: return "FULL ";
    case 30088: return "PART ";
    case 30089: return "%02u%02u%04u";
    case 30090: return "%02u%02u";
    case 30091: return "%s is %ld minutes old";
    case 36: return "Title";
    default: return "S" + std::to_string(id);
  }
}

// A record line of the current layout cut to the fields of an older version.
inline std::string InVersion(const std::string& line, int version) {
  if (version >= kFaultLogVersion) return line;
  std::string old;
  std::size_t off = 0;
  for (int f = 0; f < kFaultLogFields; ++f) {
    const std::size_t w = FaultLogColumns[f].width + 1u;
    if (faultlog::FieldInVersion(f, version)) old += line.substr(off, w);
    off += w;
  }
  return old + "\r\n";
}

struct Shown {
  std::string title, text;
  unsigned help;
};

struct Env {
  FaultLogEnv env;
  std::vector<Shown> messages;
  std::vector<std::string> traces;

  explicit Env(const std::string& dir, const std::string& station = "001") {
    env.settings.station_id = station;
    env.settings.user_id = "op1";
    env.settings.fault_log_dir = dir;
    env.load_string = TestString;
    env.message = [this](HWND, const std::string& title, const std::string& text, unsigned help) {
      messages.push_back({title, text, help});
    };
    env.trace = [this](const std::string& line) { traces.push_back(line); };
  }
  // The string id that the last message began with, or "".
  std::string LastMessage() const { return messages.empty() ? "" : messages.back().text; }
  bool Traced(const std::string& part) const {
    for (auto& t : traces)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace fltest
