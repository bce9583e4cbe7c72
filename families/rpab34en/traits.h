// What a library built from these sources says of itself, what each
// hardware project gets, and how its dialogs differ. The sources are built
// into two libraries, the second family's (RPAB34EN) and the fourth
// family's (RPAB67EN); each has its values in a traits.cpp of its own, and
// its library.cpp binds kTraits to them.
#pragma once

#include <plat/types.h>

#include <array>

namespace rpab34en {

// Which class set a project's product profile or user settings take.
enum class SettingsKind : BYTE {
  kNone,      // the command does nothing
  kPlain,     // C_RQPCIPPS, or C_RQPCIUSER with template 105
  kExtended,  // the extended classes: C_QPCIPPS with its own options, or
              // C_QPCIUSER with the wake-up graphic (310)
};

// What one hardware project gets.
struct ProjectPolicy {
  WORD project;
  // The LCD menu items, the antenna path, the LCD temperature reading.
  bool lcd;
  SettingsKind profile;
  SettingsKind user;
};

struct UiTraits {
  const char* version;
  const char* model;
  const char* access;
  const char* file_name;
  const char* build_date;
  // The menus the normal-mode initialisation installs.
  WORD menu_lcd;
  WORD menu_other;
  // The projects the library knows; any other gets kNoProject's policy.
  std::array<ProjectPolicy, 5> projects;
  // The project without an AGC, and its AFC generator level when VARDO.INI
  // has none.
  WORD no_agc_project;
  float no_agc_afc_level;
  // The main object reports a revision level (the fourth family's has none:
  // taken as 0).
  bool revision_level;
  // Quick Testing's AGC entry takes values from `agc_min` to `agc_max`, or
  // (`agc_range_of_rf`) the RF object's own limits.
  short agc_min;
  short agc_max;
  bool agc_range_of_rf;
  // TX power tuning: the target power column, its header, and the external
  // supply prompt on revision 1.
  bool tx_power_targets;
  // TX I/Q tuning: the phase scale shows the control object's limits.
  bool iq_phase_limits;
  // RSSI calibration: the project without an AGC shows each value's voltage.
  bool rssi_voltage;
  // Battery A/D: a second point at 8.4 V after the first at 6 V.
  bool battery_two_points;
  // MCU self tests: the tests the phone cannot run say so.
  bool tests_not_executable;
  // Service numbers have names.
  bool service_number_names;
  // The network settings keep the phone's Brisk Messages in a file.
  bool brisk_messages;
  // The display driver's text for a value other than 0.
  const char* display_driver_other;
};

inline constexpr ProjectPolicy kNoProject = {0, false, SettingsKind::kNone, SettingsKind::kNone};

extern const UiTraits kRpab34enTraits;
extern const UiTraits kRpab67enTraits;
// The traits of the library these sources are built into.
extern const UiTraits& kTraits;

// The policy of hardware project `project` (kNoProject's for one not listed).
inline const ProjectPolicy& project_policy(const UiTraits& t, WORD project) {
  for (const ProjectPolicy& p : t.projects) {
    if (p.project != 0 && p.project == project) return p;
  }
  return kNoProject;
}
inline const ProjectPolicy& project_policy(WORD project) { return project_policy(kTraits, project); }
// The projects whose phones have an antenna path to choose: those with the LCD.
inline bool has_antenna_path(WORD project) { return project_policy(project).lcd; }
// The menu the normal-mode initialisation installs for `project`.
inline WORD menu_after_init(const UiTraits& t, WORD project) {
  return project_policy(t, project).lcd ? t.menu_lcd : t.menu_other;
}

}  // namespace rpab34en
