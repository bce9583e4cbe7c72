// RPAB34's values of the class policy.
#include "classes/classes.h"

#include <plat/clock.h>

#include <cstring>

namespace rqcls {

const Policy& policy() {
  static constexpr Policy kPolicy = {
      .extended_variants = "!",
      .self_test_skips = true,
      .battery_two_points = true,
      .network_messages = true,
      .service_number_names = true,
      .menu_last_index = 38,
      .profile_option_by_range = true,
  };
  return kPolicy;
}

bool extended(const RQ_PHONE_DATA& d) {
  return d.variant != 0 && std::strchr(policy().extended_variants, d.variant) != nullptr;
}

bool extended_range(const RQ_PHONE_DATA& d) { return extended(d) && d.extended_range == 1; }

void wait_ms(unsigned ms) { plat::clk::wait_us(plat::clk::Micros(ms) * 1000); }

}  // namespace rqcls
