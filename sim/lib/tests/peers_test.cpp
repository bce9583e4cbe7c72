/*
 * Checks make_peer() from argument text to bytes on the line. The first test looks at what is
 * made: a device, a device wrapped for faults, or a refusal with an error text. The others plug
 * the device into a FakeEndpoint, send bytes as the PC and compare what comes back. They run on
 * virtual time, so answers appear only when the test advances the clock.
 */
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <sim/busbox.h>
#include <sim/faults.h>
#include <sim/phonebus.h>
#include <simtest/fake_endpoint.h>
#include <vtest/env.h>

#include "peers.h"

namespace {

using simtest::FakeEndpoint;
using simtest::hex;
using simtest::unhex;

constexpr plat::clk::Micros kMs = 1000;

TEST(Peers, MadeByName) {
  struct Row {
    const char* name;
    const char* args;
    bool ok;
    bool wrapped;
  };
  const Row rows[] = {
      {"busbox", "", true, false},
      {"phonebus", "", true, false},
      {"busbox", "present=0,faults=nak:0", true, true},
      {"phonebus", "format=short,faults=drop:topc:1;dup:frompc:0", true, true},
      {"busbox", "faults=drop:nowhere:1", false, false},
      {"phonebus", "present=1", false, false},  // a bus box setting
      {"modem", "", false, false},
  };
  for (const Row& row : rows) {
    std::string error;
    auto dev = sim::make_peer(row.name, row.args, &error);
    EXPECT_EQ(dev != nullptr, row.ok) << row.name << "," << row.args << ": " << error;
    if (!dev) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    // The wrapper is there exactly when fault rules were given; a plain device carries no extra
    // layer.
    EXPECT_EQ(dynamic_cast<sim::FaultyLine*>(dev.get()) != nullptr, row.wrapped) << row.args;
  }
}

// The station's first question on a bus box line gets a phone type.
TEST(Peers, DefaultBusBoxAnswersTheVersionRequest) {
  vtest::VirtualTime vt;
  auto dev = sim::make_peer("busbox", "", nullptr);
  FakeEndpoint pc(simtest::k8N1_9600);
  pc.plug(dev.get());
  pc.pc_send(sim::BusBox::frame(0x55, 0, simtest::box_phone_version_request()));
  // At 9600 8N1 a byte takes about 1.04 ms, so 200 ms is room for some 190 bytes in a row.
  plat::clk::advance_us(200 * kMs);
  std::string got(pc.sent.size(), '\0');
  for (std::size_t i = 0; i < pc.sent.size(); ++i) got[i] = static_cast<char>(pc.sent[i].value);
  EXPECT_NE(got.find("\nRTA-5\n"), std::string::npos);
}

TEST(Peers, FaultsOnTheLineReachTheBusBoxNak) {
  vtest::VirtualTime vt;
  auto dev = sim::make_peer("busbox", "faults=nak:0", nullptr);
  FakeEndpoint pc(simtest::k8N1_9600);
  pc.plug(dev.get());
  plat::clk::advance_us(10 * kMs);
  sim::Message req;
  req.frame_id = 4;
  req.dest = 0x18;
  req.src = 0x10;
  req.type = 0x45;
  req.extra_1 = req.extra_2 = 1;
  req.data = {0x0B};
  pc.pc_send(sim::BusBox::frame(0x55, 0, req));
  plat::clk::advance_us(200 * kMs);
  // AA stands where an accepted frame gets 66, and no reply follows it.
  EXPECT_EQ(hex(pc.bytes()), "99 AA 99 99");
}

TEST(Peers, FaultsOnThePhoneBusLine) {
  vtest::VirtualTime vt;
  auto dev = sim::make_peer("phonebus", "faults=drop:topc:0", nullptr);
  FakeEndpoint pc(simtest::k8O1_9600);
  pc.plug(dev.get());
  // Rule index 0 means the first byte: the bus echoes both, the echo of 0x11 is dropped and that
  // of 0x22 passes.
  pc.pc_send({0x11, 0x22});
  plat::clk::advance_us(10 * kMs);
  EXPECT_EQ(hex(pc.bytes()), "22");  // the first echo was lost
}

}  // namespace
