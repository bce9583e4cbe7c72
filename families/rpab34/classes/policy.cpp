// RPAB34's family traits, and the helpers the classes read them through.
#include "classes/classes.h"

#include <plat/clock.h>

namespace {

constexpr float kGsmDefaults[20] = {
    0.40838623046875f, 0.40838623046875f, 0.40838623046875f, 0.40838623046875f, 0.40838623046875f,
    0.40838623046875f, 0.35943603515625f, 0.31744384765625f, 0.281494140625f,   0.25054931640625f,
    0.22357177734375f, 0.20159912109375f, 0.18157958984375f, 0.1656494140625f,  0.15264892578125f,
    0.14361572265625f, 0.14361572265625f, 0.14361572265625f, 0.14361572265625f, 0.14361572265625f};
constexpr float kPcnDefaults[20] = {
    0.43701171875f, 0.38006591796875f, 0.33111572265625f, 0.28912353515625f, 0.253173828125f,
    0.22222900390625f, 0.197265625f, 0.17529296875f, 0.15826416015625f, 0.144287109375f,
    0.13330078125f, 0.13330078125f, 0.13330078125f, 0.13330078125f, 0.13330078125f,
    0.13330078125f, 0.13330078125f, 0.13330078125f, 0.13330078125f, 0.13330078125f};

}  // namespace

namespace rqfam {

const Traits kRpab34 = {
    .texts = &rpab34::kTexts,
    .extended_variants = "!",
    .phone_state_byte10 = true,
    .high_power_flag = true,
    .top_level_any_range_flag = false,
    .gsm_tx_defaults = kGsmDefaults,
    .pcn_tx_defaults = kPcnDefaults,
    .audio_second_path = true,
    .audio_memory_setting = true,
    .factory_item_264 = true,
    .lcd_contrast_min = 1,
    .phone_settings_block = true,
    .self_test_skips = true,
    .battery_two_points = true,
    .network_messages = true,
    .service_number_names = true,
    .menu_last_index = 38,
    .profile_option_by_range = true,
};

}  // namespace rqfam

namespace rqcls {

const Policy& policy() { return rqfam::traits(); }

bool extended(const RQ_PHONE_DATA& d) { return rqfam::extended_variant(d.variant); }

bool extended_range(const RQ_PHONE_DATA& d) { return extended(d) && d.extended_range == 1; }

void wait_ms(unsigned ms) { plat::clk::wait_us(plat::clk::Micros(ms) * 1000); }

}  // namespace rqcls
