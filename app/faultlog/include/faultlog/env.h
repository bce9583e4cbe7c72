// What the fault log needs of the main program.
//
// The main program fills one FaultLogEnv from its configuration and wires the
// three services (resource strings, message dialogs, trace) to its own; tests
// fill it with their own values and recorders.
#pragma once

#include <plat/types.h>

#include <functional>
#include <string>
#include <vector>

struct FaultLogSettings {
  std::string station_id;     // FAULTLOG StationID, at most 3 characters
  std::string user_id;        // the logged-in operator's id
  std::string fault_log_dir;  // DIRECTORIES FaultLog, DOS form, ending with '\'
  // A lock file older than this (in seconds) is taken as left by a crash and
  // removed: the station's own, or a temporary one of any station.
  int lock_stale_seconds = 600;
};

struct FaultLogEnv {
  FaultLogSettings settings;
  // A string of the resource module (ANSI bytes); "" when it has none.
  std::function<std::string(unsigned id)> load_string;
  // The string in each of the station's other language modules that has it
  // (the header texts of logs written in another language); may be empty.
  std::function<std::vector<std::string>(unsigned id)> other_languages;
  // A message dialog with an OK button (template 10700) over the parent window.
  std::function<void(HWND parent, const std::string& title, const std::string& text,
                     unsigned help_topic)>
      message;
  // One line of the debug trace.
  std::function<void(const std::string& line)> trace;

  std::string String(unsigned id) const { return load_string ? load_string(id) : std::string(); }
  void Trace(const std::string& line) const {
    if (trace) trace(line);
  }
};
