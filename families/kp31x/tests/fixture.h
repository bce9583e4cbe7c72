// The simulated first-family phone behind the fake transfer interface, on
// virtual time, with a fresh last-error store.
#pragma once

#include "fake_ktx.h"
#include "msg/msg.h"

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <sim/kp31x_phone.h>
#include <vtest/env.h>

#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

class PhoneTest : public ::testing::Test {
 protected:
  PhoneTest() {
    fake_ktx::reset(&phone);
    msg_buffer = MSG_BUFFER{};
    pci_self_test_bytemap_size = 29;
    pci_last_error_set(0, "");
  }
  static std::string text() { return pci_last_error_text_get(); }
  static Bytes sent() { return fake_ktx::last_data(); }
  static double seconds() { return double(plat::clk::now_us()) / 1e6; }

  vtest::VirtualTime time;
  sim::Kp31xPhone phone;
};

// One builder against the phone: what it sends, what it returns, what it
// leaves in the last-error store, and (optionally) what it made of the reply.
struct Row {
  const char* name;
  std::function<WORD()> call;
  Bytes request;  // empty with sends = false: nothing may be sent
  WORD result = 0;
  std::string text = "";
  std::function<void(sim::Kp31xPhone&)> setup = nullptr;
  std::function<void(sim::Kp31xPhone&)> check = nullptr;
  bool sends = true;
  int code = -1;  // the last-error code a failure stores; -1: the result
};
inline std::ostream& operator<<(std::ostream& o, const Row& r) { return o << r.name; }

// Runs the rows of a table, each on a fresh phone.
void run_rows(const std::vector<Row>& rows);
