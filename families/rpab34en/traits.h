// What a library built from these sources says of itself and which of its
// commands it has: the second family's values. The fourth family's library
// is built from the same sources with its own values here.
#pragma once

#include <plat/types.h>

namespace rpab34en {

struct UiTraits {
  const char* version;
  const char* model;
  const char* access;
  const char* file_name;
  const char* build_date;
  // The hardware project whose menu and dialogs differ (LCD, SCM, antenna).
  WORD lcd_project;
  // The project without an AGC.
  WORD no_agc_project;
  // Quick Testing's AGC entry takes values from `agc_min` to `agc_max`, or
  // (`agc_range_of_rf`) the RF object's own limits.
  short agc_min;
  short agc_max;
  bool agc_range_of_rf;
};

inline constexpr UiTraits kTraits = {"3.30", "RPA/B-3/4", "Service", "RPAB34EN.DLL", "Oct 20 1997", 33, 41, 0, 255, false};

// The projects whose phones have an antenna path to choose.
inline bool has_antenna_path(WORD project) { return project == kTraits.lcd_project; }

}  // namespace rpab34en
