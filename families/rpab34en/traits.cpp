// RPAB34EN's traits: the second family's library.
#include "traits.h"

#include "resource.h"

namespace rpab34en {

// Fixed values that the shared menus and dialogs branch on. Three of the five project slots are
// filled; the other two stay zeroed, and project_policy skips project 0. Only 33 has the LCD, so
// menu_after_init gives it IDR_MENU_PHONE_33, while 32 and 41 get IDR_MENU_PHONE.
const UiTraits kRpab34enTraits = {
    .version = "3.30",
    .model = "RPA/B-3/4",
    .access = "Service",
    .file_name = "RPAB34EN.DLL",
    .build_date = "Oct 20 1997",
    .menu_lcd = IDR_MENU_PHONE_33,
    .menu_other = IDR_MENU_PHONE,
    .projects = {{
        {32, false, SettingsKind::kPlain, SettingsKind::kPlain},
        {33, true, SettingsKind::kExtended, SettingsKind::kExtended},
        {41, false, SettingsKind::kPlain, SettingsKind::kPlain},
    }},
    .no_agc_project = 41,
    .no_agc_afc_level = -43.0f,
    .revision_level = true,
    .agc_min = 0,
    .agc_max = 255,
    .agc_range_of_rf = false,
    .tx_power_targets = true,
    .iq_phase_limits = true,
    .rssi_voltage = false,
    .battery_two_points = true,
    .tests_not_executable = true,
    .service_number_names = true,
    .brisk_messages = true,
    .display_driver_other = "SEIKO122",
};

}  // namespace rpab34en
