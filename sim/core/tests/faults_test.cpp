/*
 * Runs a device behind a faulty line on virtual time and checks which characters reach either
 * side, with what values and when. Rig joins the fake PC, the faulty line and the Bouncer; a test
 * starts traffic, advances the clock so that the scheduled characters move, and only then looks at
 * what was recorded. VirtualTime is declared before the rig and so outlives it. The policy and the
 * rule parser are also tested on their own, without a line.
 */
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <sim/faults.h>
#include <simtest/fake_endpoint.h>
#include <vtest/env.h>

namespace {

using sim::Dir;
using sim::Fault;
using sim::FaultRule;
using simtest::FakeEndpoint;
using simtest::k8N1_9600;

// A device that answers every character with the character plus one, and
// records what it got.
class Bouncer : public sim::Peer {
 public:
  Bouncer() : Peer(k8N1_9600) {}
  void on_char(BYTE v, const plat::line::Format& f) override {
    // got and got_garbled grow together, so an index means the same character in both.
    got.push_back(v);
    got_garbled.push_back(garbled(f));
    send({static_cast<BYTE>(v + 1)});
  }
  void say(std::vector<BYTE> b) { send(std::move(b)); }
  std::vector<BYTE> got;
  std::vector<bool> got_garbled;
};

// A bouncer behind a faulty line, seen from a fake PC.
struct Rig {
  explicit Rig(std::vector<FaultRule> rules) : policy(std::make_shared<sim::FaultPolicy>()) {
    for (const auto& r : rules) policy->add(r);
    auto inner = std::make_unique<Bouncer>();
    // The pointer is taken before the move empties inner; it stays good as long as the line owns
    // the device.
    b = inner.get();
    line = std::make_unique<sim::FaultyLine>(std::move(inner), policy);
    pc.plug(line.get());
  }
  std::shared_ptr<sim::FaultPolicy> policy;
  Bouncer* b = nullptr;
  std::unique_ptr<sim::FaultyLine> line;
  // Declared last, so it exists before the constructor body plugs the line in and is destroyed
  // before that line.
  FakeEndpoint pc{k8N1_9600};
};

struct Row {
  const char* name;
  FaultRule rule;
  std::vector<BYTE> to_pc;  // what the PC receives when the device says 10 11 12 13 14 15
};

class ToPcFaults : public ::testing::TestWithParam<Row> {};

TEST_P(ToPcFaults, ApplyToTheSelectedCharacters) {
  vtest::VirtualTime vt;
  Rig rig({GetParam().rule});
  rig.b->say({10, 11, 12, 13, 14, 15});
  // Six characters of about 1 ms each are long finished after 100 ms.
  plat::clk::advance_us(100000);
  EXPECT_EQ(simtest::hex(rig.pc.bytes()), simtest::hex(GetParam().to_pc)) << GetParam().name;
}

// The defaults select the single character at position first.
FaultRule rule(Fault f, std::uint64_t first, std::uint64_t count = 1, std::uint64_t every = 0) {
  FaultRule r;
  r.dir = Dir::ToPc;
  r.fault = f;
  r.first = first;
  r.count = count;
  r.every = every;
  return r;
}

FaultRule corrupt(std::uint64_t first, BYTE mask) {
  FaultRule r = rule(Fault::Corrupt, first);
  r.xor_mask = mask;
  return r;
}

// Positions count from 0. The first row aims at position 99, which six characters never reach, so
// all pass. Every third from 1 hits positions 1 and 4, the values 11 and 14. Position 3 holds 13,
// which is 0x0D, and the mask 0x80 turns it into 0x8D.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToPcFaults,
    ::testing::Values(Row{"none", rule(Fault::Drop, 99), {10, 11, 12, 13, 14, 15}},
                      Row{"drop one", rule(Fault::Drop, 2), {10, 11, 13, 14, 15}},
                      Row{"drop two", rule(Fault::Drop, 0, 2), {12, 13, 14, 15}},
                      Row{"drop every third", rule(Fault::Drop, 1, 1, 3), {10, 12, 13, 15}},
                      Row{"corrupt", corrupt(3, 0x80), {10, 11, 12, 0x8D, 14, 15}},
                      Row{"duplicate", rule(Fault::Duplicate, 0), {10, 10, 11, 12, 13, 14, 15}}),
    [](const auto& info) {
      // Test names may not contain spaces.
      std::string n = info.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST(FaultyLine, DelayKeepsOrderAndShiftsTheRest) {
  vtest::VirtualTime vt;
  FaultRule r = rule(Fault::Delay, 1);
  // The second character starts at about 1 ms and is held until about 51 ms. The third has no
  // delay of its own but must wait behind it.
  r.delay_us = 50000;
  Rig rig({r});
  auto& pc = rig.pc;
  rig.b->say({1, 2, 3});
  plat::clk::advance_us(200000);
  ASSERT_EQ(pc.sent.size(), 3u);
  EXPECT_EQ(pc.bytes(), (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(pc.sent[0].at, 0u);
  EXPECT_GE(pc.sent[1].at, 50000u);
  EXPECT_GE(pc.sent[2].at, pc.sent[1].at);
}

TEST(FaultyLine, SilenceWindowDropsBothWays) {
  vtest::VirtualTime vt;
  FaultRule r;
  r.fault = Fault::Silence;
  r.dir = Dir::ToPc;
  r.from_us = 0;
  r.until_us = 10000;
  // A rule covers one direction, so silence both ways takes two.
  FaultRule back = r;
  back.dir = Dir::FromPc;
  Rig rig({r, back});
  auto& pc = rig.pc;
  Bouncer* b = rig.b;
  b->say({1});                 // at 0: silenced
  pc.pc_send({5});             // arrives at ~1 ms: silenced
  plat::clk::advance_us(20000);
  pc.pc_send({7});             // after the window: bounced
  plat::clk::advance_us(20000);
  // The PC gets no 6, the answer to 5, because 5 was dropped before the device saw it.
  EXPECT_EQ(b->got, (std::vector<BYTE>{7}));
  EXPECT_EQ(pc.bytes(), (std::vector<BYTE>{8}));
}

TEST(FaultyLine, CorruptionTowardsTheDeviceArrivesGarbled) {
  vtest::VirtualTime vt;
  FaultRule r = corrupt(1, 0x01);
  r.dir = Dir::FromPc;
  // The mask changes the value; this flag is what makes the character arrive garbled.
  r.errors = plat::line::kFramingError;
  FaultRule d = rule(Fault::Drop, 2);
  d.dir = Dir::FromPc;
  Rig rig({r, d});
  auto& pc = rig.pc;
  Bouncer* b = rig.b;
  auto& policy = rig.policy;
  pc.pc_send({0x10, 0x20, 0x30, 0x40});
  plat::clk::advance_us(100000);
  // Position 1 turns 0x20 into 0x21 and position 2, 0x30, is lost.
  EXPECT_EQ(b->got, (std::vector<BYTE>{0x10, 0x21, 0x40}));
  EXPECT_EQ(b->got_garbled, (std::vector<bool>{false, true, false}));
  // A dropped character is counted too, so later positions do not shift.
  EXPECT_EQ(policy->chars(Dir::FromPc), 4u);
}

TEST(FaultPolicy, NakSelectsFrames) {
  sim::FaultPolicy p;
  FaultRule r;
  r.fault = Fault::Nak;
  // Frames 1 and 2 are refused, counting from 0.
  r.first = 1;
  r.count = 2;
  p.add(r);
  std::vector<bool> got;
  for (int i = 0; i < 5; ++i) got.push_back(p.next_frame_naked());
  EXPECT_EQ(got, (std::vector<bool>{false, true, true, false, false}));
}

}  // namespace

namespace {

TEST(FaultRules, FromText) {
  struct Row {
    const char* text;
    bool ok;
    std::size_t dropped_of_ten;  // characters to the PC dropped out of ten
  };
  // The drop rule with 0:2:5 hits 0, 1, 5 and 6, hence four. A rule for the other direction, a
  // nak, a duplicate or a delay drops nothing here. The refused rows have an unknown direction or
  // fault, a missing or malformed number, or the wrong count of numbers for their fault.
  for (const Row& row : {Row{"", true, 0}, Row{"drop:topc:2", true, 1}, Row{"drop:topc:0:2:5", true, 4},
                         Row{"drop:frompc:0:10", true, 0}, Row{"silence:topc:0:1000", true, 10},
                         Row{"nak:0;dup:topc:1", true, 0}, Row{"delay:topc:0:1:0:500", true, 0},
                         Row{"drop:sideways:1", false, 0}, Row{"melt:topc:1", false, 0},
                         Row{"drop:topc", false, 0}, Row{"drop:topc:x", false, 0},
                         Row{"silence:topc:5", false, 0}, Row{"delay:topc:1", false, 0},
                         Row{"drop:topc:0:2:5:1", false, 0}, Row{"silence:topc:0:1000:5", false, 0},
                         Row{"delay:topc:0:1:0", false, 0}, Row{"delay:topc:0:1:0:500:1", false, 0}}) {
    // A new policy for each row starts the positions at 0 again.
    sim::FaultPolicy p;
    std::string error;
    EXPECT_EQ(sim::parse_fault_rules(row.text, &p, &error), row.ok) << row.text;
    if (!row.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    std::size_t dropped = 0;
    // The time stays at 0, inside the silence window of 0 to 1000 ms, so that row loses all ten.
    for (int i = 0; i < 10; ++i) dropped += p.next_char(Dir::ToPc, 0).copies == 0;
    EXPECT_EQ(dropped, row.dropped_of_ten) << row.text;
  }
}

}  // namespace
