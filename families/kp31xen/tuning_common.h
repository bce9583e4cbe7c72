// Small helpers the tuning, measurement and test dialogs share.
#pragma once

#include "app.h"

#include <uicore/common_dialogs.h>
#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/profile.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kp31xen {

// printf into a string (the texts these dialogs show are short).
inline std::string text_f(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string text_f(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// A VARDO.INI section of the connected phone: its designator (in the form
// safe for a section name) followed by `suffix`.
inline std::string phone_section(const char* suffix) {
  return std::string(app().Main().GETPHONEDESIGNATORNAME()) + suffix;
}

inline C_COREINIFILE vardo_ini() { return C_COREINIFILE(app().ProfileName().c_str()); }

// A dialog's defaults, keys of one VARDO.INI section written together as
// integers: all of them or, when the file cannot be written, none (the file
// as it was), and the technician is told.
using IntKeys = std::vector<std::pair<const char*, short>>;
inline bool save_defaults(const std::string& section, const IntKeys& keys, const std::string& title) {
  plat::ProfileDocument vardo(app().ProfileName().c_str());
  for (const auto& [key, value] : keys) vardo.set(section.c_str(), key, long(value));
  if (vardo.commit()) return true;
  app().PromptError(uicore::kStrSaveFileFailed, title, uicore::kStrFileError);
  return false;
}

// The status texts around a phone step.
inline void status(const std::string& title, const std::string& text) { app().SetStatusMessage(title, text); }
inline void status_clear() { app().SetStatusMessage("", ""); }

// The RF generator's frequency for a receiver measurement: this far above
// the receive frequency of the RF object's continuous-mode channel.
inline constexpr double kGeneratorOffsetMhz = 0.06771;
inline double generator_frequency(C_31XPCIRF& rf) {
  return rf.GETRXFREQUENCY(rf.GETCONTMODECHANNEL()) + kGeneratorOffsetMhz;
}

// The library's string of an id.
inline std::string text_of(unsigned id) { return app().LoadText(id); }

// The start of a tuning: the values it starts from, chosen by the
// technician; 0 PC memory, 1 EEPROM, 2 factory defaults, -1 cancelled.
inline int choose_tuning_start(HWND parent, const char* header) {
  C_CoreStartTuningDialog start(parent);
  start.SetHeader(header);
  for (const char* choice : {"Current Values in PC Memory", "EEPROM Values", "Factory Default Values"}) {
    start.AddChoice(choice);
  }
  if (start.DoModal() != IDOK) return -1;
  return start.Selected();
}

}  // namespace kp31xen
