#include "fixture.h"

#include "bus/transport.h"
#include "tune/tune.h"

#include <fncore/state.h>

#include <plat/clock.h>

#include <cstdio>
#include <cstring>

namespace rp258_test {

std::string hex(const std::vector<BYTE>& bytes) {
  std::string s;
  char b[4];
  for (BYTE v : bytes) {
    std::snprintf(b, sizeof b, s.empty() ? "%02X" : " %02X", v);
    s += b;
  }
  return s;
}

Rp258Test::Rp258Test(sim::Rp258Config config) : phone_(std::move(config)) {
  fake_hlb::reset(&phone_);
  fncore::reset_core_state();
  rp258::reset_library_state();
  std::memset(&rp258::msg_frame(), 0, sizeof(rp258::W_MSG_FRAME));
  rp258::noise_sums() = {};
}

Rp258Test::~Rp258Test() {
  rp258::free_phone_data();
  fake_hlb::reset(nullptr);
}

rp258::U_PHONE_DATA& Rp258Test::data() {
  if (!rp258::phone_data()) {
    rp258::make_phone_data();
    rp258::U_PHONE_DATA& p = *rp258::phone_data();
    p.band = phone_.config().pcn ? rp258::kPcn : rp258::kGsm;
    rp258::w_tune_defaults_set(p);
  }
  return *rp258::phone_data();
}

std::vector<std::string> Rp258Test::sent() const {
  std::vector<std::string> out;
  const auto& all = fake_hlb::sent();
  for (std::size_t k = sent_from_; k < all.size(); ++k) out.push_back(hex(all[k]));
  return out;
}

void Rp258Test::forget() {
  sent_from_ = fake_hlb::sent().size();
  fake_hlb::clear_calls();
  phone_.requests.clear();
}

unsigned long Rp258Test::elapsed_ms() const { return static_cast<unsigned long>(plat::clk::peek_us() / 1000); }

}  // namespace rp258_test
