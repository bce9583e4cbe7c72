// RPAB67's family traits: the fourth family differs from the second only in
// what these values say.
#include "pci/family.h"

namespace {

// The last field is __DATE__, the day of compilation, so this text follows the build while the
// other four stay fixed.
constexpr fncore::LibraryTexts kTexts = {"1.10", "RPA/B-6/7", "Service", "RPAB67.DLL", __DATE__};

// Twenty values, flat at both ends: indexes 0 to 5 share the highest, 15 to 19 the lowest, and
// each one between is lower than the one before it.
constexpr float kGsmDefaults[20] = {
    0.61846923828125f, 0.61846923828125f, 0.61846923828125f, 0.61846923828125f, 0.61846923828125f,
    0.61846923828125f, 0.55450439453125f, 0.50225830078125f, 0.459228515625f,   0.42340087890625f,
    0.39312744140625f, 0.36700439453125f, 0.34368896484375f, 0.32159423828125f, 0.30230712890625f,
    0.28582763671875f, 0.28582763671875f, 0.28582763671875f, 0.28582763671875f, 0.28582763671875f};
// The same shape, but the fall starts one place earlier, at index 5 instead of 6.
constexpr float kPcnDefaults[20] = {
    0.46185302734375f, 0.46185302734375f, 0.46185302734375f, 0.46185302734375f, 0.46185302734375f,
    0.38983154296875f, 0.33154296875f,    0.28497314453125f, 0.24761962890625f, 0.21746826171875f,
    0.19287109375f,    0.17242431640625f, 0.15478515625f,    0.13836669921875f, 0.124755859375f,
    0.11395263671875f, 0.11395263671875f, 0.11395263671875f, 0.11395263671875f, 0.11395263671875f};

}  // namespace

namespace rqfam {

// The initialisers must follow the order in which Traits declares its members. menu_last_index is
// an index and not a count: 34 stands for 35 menus, 0 to 34.
const Traits kRpab67 = {
    .texts = &kTexts,
    .extended_variants = "!*+",
    .phone_state_byte10 = false,
    .high_power_flag = false,
    .top_level_any_range_flag = true,
    .gsm_tx_defaults = kGsmDefaults,
    .pcn_tx_defaults = kPcnDefaults,
    .audio_second_path = false,
    .audio_memory_setting = false,
    .factory_item_264 = false,
    .lcd_contrast_min = 0,
    .phone_settings_block = false,
    .self_test_skips = false,
    .battery_two_points = false,
    .network_messages = false,
    .service_number_names = false,
    .menu_last_index = 34,
    .profile_option_by_range = false,
};

}  // namespace rqfam
