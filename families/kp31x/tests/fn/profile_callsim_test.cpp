// The product profile, the factory presets and the call simulation over the
// simulated phone.
#include "fn_fixture.h"

#include "classes/callsim.h"
#include <kp31x/profile.h>

#include <plat/clock.h>

namespace {

using ProfileCallSim = FnTest;

TEST_F(ProfileCallSim, ProfileOptions) {
  ASSERT_TRUE(open_box());
  // Option 8 sits in the low five bits of the last byte: 0x85 is 1000 0101, which gives 5. The
  // options read below are spread over the bytes, so the values set here and the table belong
  // together.
  phone.st.product_profile = {0x39, 0xA0, 0x00, 0x85};
  C_31XPCIPPS p;
  ASSERT_TRUE(p.GETDATAFROMPHONE());
  const struct {
    WORD option;
    DWORD value;
  } table[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 0}, {5, 1}, {6, 0}, {7, 1}, {8, 5}, {9, 1}, {10, 0}};
  for (const auto& row : table) EXPECT_EQ(p.GETVALUE(row.option), row.value) << row.option;
  EXPECT_EQ(p.GETOPTIONCOUNT(8), 32);
  // The option has 32 values, so 40 wraps to 8. The byte goes from 0x85 to 0x88: the low five bits
  // are replaced and the top bit stays.
  EXPECT_TRUE(p.SETVALUE(8, 40));
  EXPECT_EQ(p.GETVALUE(8), 8u);
  EXPECT_EQ(p.m_pProfile[3], 0x88);
  EXPECT_EQ(p.m_pProfile[1], 0xA0);  // the other bits as read
  // Options run from 0 to 10, so 11 is the first one outside. The status is cleared in each round
  // so that 18 must come from this round's call.
  for (WORD bad : {11, 12, 100}) {
    p.SETSTATUS(0);
    EXPECT_EQ(p.GETVALUE(bad), 0u);
    EXPECT_EQ(p.GETSTATUS(), 18);
    EXPECT_FALSE(p.SETVALUE(bad, 1));
    EXPECT_EQ(p.GETOPTIONCOUNT(bad), 0);
  }
  p.SETSTATUS(0);
  EXPECT_TRUE(p.SETDATATOPHONE());
  EXPECT_EQ(phone.st.product_profile, (std::array<BYTE, 4>{0x39, 0xA0, 0x00, 0x88}));
}

// An action is stored as a preset number and translated back on reading. Actions without a preset
// of their own, such as 4 and 9, fall back to 2601, which reads back as 0.
TEST_F(ProfileCallSim, FactoryActions) {
  C_31XPCIFACTORY f;
  EXPECT_EQ(f.GETACTION(), 0);
  const struct {
    int action;
    WORD preset;
    int back;
  } table[] = {{1, 2605, 1}, {2, 2607, 2}, {3, 2610, 3}, {5, 2600, 5}, {9, 2601, 0}, {4, 2601, 0}};
  for (const auto& row : table) {
    f.SETACTION(row.action);
    EXPECT_EQ(f.m_nAction, row.preset);
    EXPECT_EQ(f.GETACTION(), row.back);
  }
  ASSERT_TRUE(open_box());
  // Result 0 for test 12 means the checksum is good; the value 12 stands for a failed test.
  phone.st.self_test_results[12] = 0;
  EXPECT_TRUE(f.ISSTEEPROMTUNECHECKSUMOK());
  phone.st.self_test_results[12] = 12;
  EXPECT_FALSE(f.ISSTEEPROMTUNECHECKSUMOK());
}

class CallSim : public FnTest {
 protected:
  // Call this after open_box(): without phone data the two pointers are null and the writes below
  // would crash.
  bool start(C_31XPCICALLSIM& c, WORD level, WORD channel) {
    *c.m_pnPowerLevel = level;
    *c.m_pnChannel = channel;
    return c.SETTESTON();
  }
};

TEST_F(CallSim, StartsChangesAndStops) {
  ASSERT_TRUE(open_box());
  C_31XPCICALLSIM c;
  ASSERT_NE(c.m_pnChannel, nullptr);
  const plat::clk::Micros t0 = plat::clk::now_us();
  EXPECT_TRUE(start(c, 10, 37));
  // Starting includes waits of at least six seconds on the library's clock, which counts in
  // microseconds.
  EXPECT_GE(plat::clk::now_us() - t0, 6000000);
  EXPECT_EQ(kp31x::classes::call_sim_active, 1);
  // The channel is sent high byte first, so 37 fills bytes 10 and 11 with 0 and 37.
  EXPECT_EQ(phone.st.call_data[10], 0);
  EXPECT_EQ(phone.st.call_data[11], 37);
  EXPECT_EQ(phone.st.call_channels, (std::set<WORD>{60, 61, 62, 63, 64, 65}));
  // A start while a simulation runs is answered with 512, as is a stop when none runs.
  EXPECT_EQ(pci_call_sim_start(10, 37, 60, 61, 62, 63, 64, 65), 512);

  // Item 257 is the call channel, and the six monitoring channels follow from 258. Item 260 is
  // thus the third one, where 70 replaces 62, and 264 is one past the last.
  EXPECT_EQ(pci_call_sim_channel_set(260, 70), 0);
  EXPECT_EQ(phone.st.call_channels, (std::set<WORD>{60, 61, 70, 63, 64, 65}));
  EXPECT_EQ(pci_call_sim_channel_set(257, 62), 0);
  EXPECT_EQ(phone.st.call_data[11], 0x3E);
  EXPECT_EQ(pci_call_sim_channel_set(264, 62), 18);
  EXPECT_EQ(pci_call_sim_channel_set(257, 125), 18);
  EXPECT_EQ(pci_call_sim_power_level_set(4), 18);

  // The running state belongs to the library and not to an object, so an object that started
  // nothing can stop the simulation.
  C_31XPCICALLSIM other;  // a later dialog stops the simulation the first left running
  EXPECT_TRUE(other.SETTESTOFF());
  EXPECT_EQ(kp31x::classes::call_sim_active, 0);
  EXPECT_EQ(pci_call_sim_stop(), 512);
}

TEST_F(CallSim, ValuesOutsideTheBandAreRefusedAfterTheWaits) {
  // Each row has one value out of range: a level of 4 or 16, channel 125 above 124, monitoring
  // channel 511 below 512, and channel 811 above 810.
  const struct {
    BYTE type;
    WORD level, channel, monitoring;
  } table[] = {{8, 4, 37, 60}, {8, 16, 37, 60}, {8, 10, 125, 60}, {9, 10, 600, 511}, {12, 10, 811, 600}};
  for (const auto& row : table) {
    ASSERT_TRUE(open_box());
    // The type is set in the simulated phone and in the library's copy, so the two agree on the
    // band.
    phone.st.cellular_type = row.type;
    phone_data->cellular_type = row.type;
    C_31XPCICALLSIM c;
    c.m_nMonitoring[0] = row.monitoring;
    phone.clear_requests();
    const plat::clk::Micros t0 = plat::clk::now_us();
    EXPECT_FALSE(start(c, row.level, row.channel));
    EXPECT_EQ(c.GETSTATUS(), 18);
    EXPECT_GE(plat::clk::now_us() - t0, 6000000);
    EXPECT_TRUE(phone.requests().empty());
    EXPECT_EQ(kp31x::classes::call_sim_active, 0);
  }
}

TEST_F(CallSim, AFailedStopIsReportedAndLeavesTheSimulationToStop) {
  ASSERT_TRUE(open_box());
  C_31XPCICALLSIM c;
  ASSERT_TRUE(start(c, 10, 37));
  phone.stay_silent(0x40, 100, -1, 1);
  EXPECT_FALSE(c.SETTESTOFF());
  EXPECT_EQ(c.GETSTATUS(), 129);
  EXPECT_EQ(kp31x::classes::call_sim_active, 1);
  // The silence was used up by the first stop, so no clearing of faults is needed before trying
  // again.
  EXPECT_TRUE(c.SETTESTOFF());  // the next stop succeeds
  EXPECT_EQ(kp31x::classes::call_sim_active, 0);
  EXPECT_EQ(c.GETMONITORINGCHANNEL(6), 0);
  EXPECT_EQ(c.GETSTATUS(), 18);
}

TEST_F(CallSim, WithoutPhoneDataNothingRuns) {
  C_31XPCICALLSIM c;
  EXPECT_EQ(c.m_pnChannel, nullptr);
  EXPECT_FALSE(c.SETTESTON());
  EXPECT_EQ(c.GETSTATUS(), 19);
  EXPECT_EQ(c.GETCHANNEL(), 0);
  EXPECT_FALSE(c.SETDATATOPHONE());
}

}  // namespace
