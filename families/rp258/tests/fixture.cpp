/*
 * Puts a simulated phone behind the fake bus driver and resets the library's global state, which
 * would otherwise carry over from one test to the next. A test gets its record from data(), runs
 * library calls and compares the frames from sent(), with forget() hiding those of the
 * preparation. A shared check plants faults in the start of the I/Q tuning and looks at what is
 * left in the record and the radio.
 */
#include "fixture.h"

#include "bus/transport.h"
#include "tune/tune.h"

#include "data/phone_data.h"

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

// The body runs before phone_ is destroyed, so the driver is given null while the phone still
// exists.
Rp258Test::~Rp258Test() {
  rp258::free_phone_data();
  fake_hlb::reset(nullptr);
}

rp258::U_PHONE_DATA& Rp258Test::data() {
  // Only the first call makes the record; later calls return it with the test's changes. The band
  // goes in before the defaults, which depend on it.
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
  // Older frames are skipped by index: sent() starts at this mark.
  sent_from_ = fake_hlb::sent().size();
  fake_hlb::clear_calls();
  phone_.requests.clear();
}

void expect_failed_iq_starts_restore_the_radio(sim::Rp258Phone& phone, rp258::U_PHONE_DATA& p,
                                               const std::function<IqStartResult()>& start) {
  using Fault = sim::Rp258Phone::Fault;
  struct Row {
    const char* step;
    sim::Rp258Phone::FaultRule fault;
    WORD status;
  };
  const Row rows[] = {
      {"power level", {Fault::Silent, 0x29, 0x1F, 1, 1}, 102},
      {"transmitter on", {Fault::WrongType, 0x29, 0x03, 2, 1}, 102},
      {"I/Q offsets", {Fault::Silent, 0x29, 0x0E, 1, 1}, 102},
      {"waveform", {Fault::Silent, 0x29, 0x0D, 1, 1}, 102},
      {"EEPROM values", {Fault::Silent, 0x20, 29, 6, 1}, 102},
  };
  for (const Row& row : rows) {
    p.operation_mode = rp258::kBurst;
    p.active_unit = rp258::kReceiver;
    // Receiver, channel 30 and data type 256 differ from what w_tuning_start sets for item 514 on
    // GSM (transmitter, 60 and 257), so a word not put back shows.
    p.traffic_channel = p.band == rp258::kGsm ? 30 : 300;
    p.monitoring_channel = 7;
    p.continuous_channel = 40;
    p.tx_power_level = 12;
    p.tx_data_type = 256;
    const WORD before[7] = {p.operation_mode, p.active_unit, p.traffic_channel, p.monitoring_channel,
                            p.continuous_channel, p.tx_power_level, p.tx_data_type};
    phone.clear_faults();
    phone.add_fault(row.fault);
    phone.dsp_commands.clear();
    const IqStartResult r = start();
    EXPECT_FALSE(r.ok) << row.step;
    EXPECT_FALSE(r.tune_flag) << row.step;
    EXPECT_EQ(r.status, row.status) << row.step;
    const WORD after[7] = {p.operation_mode, p.active_unit, p.traffic_channel, p.monitoring_channel,
                           p.continuous_channel, p.tx_power_level, p.tx_data_type};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(after[k], before[k]) << row.step << " word " << k;
    EXPECT_EQ(p.active_tuning, 0) << row.step;
    // The last transmitter control the phone took: the old traffic channel,
    // receiving, the transmitter bit clear.
    const std::vector<BYTE>* last = nullptr;
    // The start sends such commands too, so only the last one tells how the radio was left.
    for (const auto& c : phone.dsp_commands)
      if (c.size() >= 11 && c[1] == 0x70 && c[2] == 0x03) last = &c;
    ASSERT_NE(last, nullptr) << row.step;
    EXPECT_EQ((*last)[3] << 8 | (*last)[4], before[2]) << row.step;
    EXPECT_EQ((*last)[10], 8 + 4 + 2) << row.step;
  }
  phone.clear_faults();
}

unsigned long Rp258Test::elapsed_ms() const { return static_cast<unsigned long>(plat::clk::peek_us() / 1000); }

}  // namespace rp258_test
