// The simulated second-family phone behind the fake phone-bus driver, on
// virtual time, with the phone-bus connection of the message buffer open.
#pragma once

#include "fake_hlb.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/phone_data.h"

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <sim/rpab34_phone.h>
#include <vtest/env.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

class PhoneTest : public ::testing::Test {
 protected:
  PhoneTest();
  // With a phone of that version text (its type line chooses its family).
  explicit PhoneTest(const std::string& version_text);
  ~PhoneTest() override;
  // The data bytes of the last frame sent.
  static Bytes sent();
  static double seconds() { return double(plat::clk::now_us()) / 1e6; }

  vtest::VirtualTime time;
  sim::RpabPhone phone;
};

// The same with the phone data block open for a phone of a variant.
class PhoneDataTest : public PhoneTest {
 protected:
  using PhoneTest::PhoneTest;
  ~PhoneDataTest() override;
  void open(char variant = ' ');
  static RQ_PHONE_DATA& d() { return *rq_phone_data; }
};

// One builder against the phone: the data it sends, its result, and what it
// made of the reply.
struct Row {
  const char* name;
  std::function<WORD()> call;
  Bytes request;  // empty: nothing may be sent
  WORD result = 0;
  std::function<void(sim::RpabPhone&)> setup = nullptr;
  std::function<void()> check = nullptr;
};
inline std::ostream& operator<<(std::ostream& o, const Row& r) { return o << r.name; }

// Runs the rows of a table, each on a fresh phone and connection.
void run_rows(const std::vector<Row>& rows);

// A reply change: the first reply's data cut to `n` bytes.
sim::RpabPhone::Change cut_to(std::size_t n);
