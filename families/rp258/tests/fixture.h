// The third family's layers over a fake phone-bus driver that hands every
// frame to the simulated third-family phone, on virtual time.
#pragma once

#include "data/phone_data.h"

#include <fake_hlb.h>
#include <sim/rp258_phone.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rp258_test {

// "E9 05 1F 0D 32 37 30 47": a frame as the driver was handed it.
std::string hex(const std::vector<BYTE>& bytes);

class Rp258Test : public ::testing::Test {
 protected:
  explicit Rp258Test(sim::Rp258Config config = {});
  ~Rp258Test() override;

  // A phone data record as an open connection has it: the phone's band and
  // the defaults of that band, in normal mode.
  rp258::U_PHONE_DATA& data();
  // The frames handed to the driver since the last forget(), as hex.
  std::vector<std::string> sent() const;
  void forget();
  // Virtual time in milliseconds since the fixture started.
  unsigned long elapsed_ms() const;

  vtest::VirtualTime time_{100};
  sim::Rp258Phone phone_;

 private:
  std::size_t sent_from_ = 0;
};

// The I/Q tuning's start made to fail at each of its steps: `start` runs
// the class's SETTUNEON and gives its result and status. Each failure must
// leave the tune flag clear, the seven mode words as they were and the
// radio receiving on the old channel with the transmitter off.
struct IqStartResult {
  bool ok, tune_flag;
  WORD status;
};
void expect_failed_iq_starts_restore_the_radio(sim::Rp258Phone& phone, rp258::U_PHONE_DATA& p,
                                               const std::function<IqStartResult()>& start);

class PcnTest : public Rp258Test {
 protected:
  PcnTest() : Rp258Test({true, "RPA-5", false}) {}
};

// Phones of the second hardware project (KP270) on either band.
class Kp270Test : public Rp258Test {
 protected:
  Kp270Test() : Rp258Test({false, "RPA-2", true}) {}
};
class Kp270PcnTest : public Rp258Test {
 protected:
  Kp270PcnTest() : Rp258Test({true, "RPA-5", true}) {}
};

}  // namespace rp258_test
