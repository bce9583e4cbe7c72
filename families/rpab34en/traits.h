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
};

inline constexpr UiTraits kTraits = {"3.30", "RPA/B-3/4", "Service", "RPAB34EN.DLL", "Oct 20 1997", 33, 41};

}  // namespace rpab34en
