// RPAB67EN's traits: the fourth family's library. Its projects 42 and 43 are
// handled as 33 is, but keep the plain user settings; project 41 has no
// product profile or user settings of its own.
#include "menus.h"
#include "traits.h"

namespace rpab34en {

const UiTraits kRpab67enTraits = {
    .version = "1.10",
    .model = "RPA/B-6/7",
    .access = "Service",
    .file_name = "RPAB67EN.DLL",
    .build_date = "Apr 15 1997",
    .menu_lcd = IDR_MENU_LCD_PROJECTS,
    .menu_other = IDR_MENU_OTHER_PROJECTS,
    .projects = {{
        {32, false, SettingsKind::kPlain, SettingsKind::kPlain},
        {33, true, SettingsKind::kExtended, SettingsKind::kExtended},
        {41, false, SettingsKind::kNone, SettingsKind::kNone},
        {42, true, SettingsKind::kExtended, SettingsKind::kPlain},
        {43, true, SettingsKind::kExtended, SettingsKind::kPlain},
    }},
    .no_agc_project = 41,
    .no_agc_afc_level = -70.0f,
    .revision_level = false,
    .agc_min = 0,
    .agc_max = 255,
    .agc_range_of_rf = true,
    .tx_power_targets = false,
    .iq_phase_limits = false,
    .rssi_voltage = true,
    .battery_two_points = false,
    .tests_not_executable = false,
    .service_number_names = false,
    .brisk_messages = false,
    .display_driver_other = "Off",
};

}  // namespace rpab34en
