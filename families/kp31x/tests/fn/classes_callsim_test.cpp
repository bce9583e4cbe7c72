// Call simulation over the simulated phone.
#include "classes_fixture.h"

#include "classes/callsim.h"

#include <set>

namespace {

class CallSimCheck : public ClassTest {
 protected:
  // A simulation started on a GSM phone: level 10, channel 62.
  void run(C_31XPCICALLSIM& c) {
    *c.m_pnPowerLevel = 10;
    *c.m_pnChannel = 62;
    ASSERT_TRUE(c.SETTESTON()) << text();
    // Drops the requests of the start itself, so that sent_count() in the tests counts only what
    // follows. start() must have run before, because the two pointers written above are null
    // without phone data.
    phone.clear_requests();
  }
};

TEST_F(CallSimCheck, StartSendsTheCallAfterTheTwoWaits) {
  ASSERT_EQ(start(8), 0);
  // Emptied so that the list compared below holds only the mode changes made by SETTESTON().
  phone.st.mode_requests.clear();
  C_31XPCICALLSIM c;
  EXPECT_EQ(c.GETTESTNAME(), 1);
  *c.m_pnPowerLevel = 10;
  *c.m_pnChannel = 62;
  const double t0 = seconds();
  EXPECT_TRUE(c.SETTESTON());
  EXPECT_GE(seconds() - t0, 6.0);
  EXPECT_EQ(c.ISTESTON(), 1);
  EXPECT_EQ(kp31x::classes::call_sim_active, 1);
  EXPECT_EQ(phone.st.mode_requests, (std::vector<BYTE>{3, 5}));
  EXPECT_EQ(phone.st.loop_back, 0x0B);
  EXPECT_EQ(phone.st.call_power, (std::array<BYTE, 3>{5, 10, 0}));
  // These are the six monitoring channels the object holds from construction, 60 to 65; the test
  // sets none of them.
  EXPECT_EQ(phone.st.call_channels, (std::set<WORD>{60, 61, 62, 63, 64, 65}));
  ASSERT_EQ(phone.st.call_data.size(), 20u);
  // Bytes 10 and 11 hold the channel with the high byte first, so 62 (0x003E) gives 0 and 62.
  EXPECT_EQ(phone.st.call_data[10], 0);
  EXPECT_EQ(phone.st.call_data[11], 62);
  EXPECT_EQ(phone.st.call_data[7], 0x2F);  // the rest as the block holds it
  EXPECT_EQ(kp31x::classes::call_sim_data.power_level, 10);
  EXPECT_EQ(kp31x::classes::call_sim_data.channel, 62);
}

// Values outside the band's limits: 18 after the waits, nothing sent.
struct LimitRow {
  const char* name;
  BYTE type;
  BYTE power_range;
  WORD band;  // the mode band of a dual-band phone (0: as started)
  // The single monitor value is written to all six monitoring channels of the object.
  WORD level, channel, monitor;
  WORD result;
};
// The test framework prints a parameter with this operator; without it a failing row would show as
// raw bytes instead of its name.
std::ostream& operator<<(std::ostream& o, const LimitRow& r) { return o << r.name; }

class CallSimLimitCheck : public CallSimCheck, public ::testing::WithParamInterface<LimitRow> {};

TEST_P(CallSimLimitCheck, OutsideTheBandIsRefused) {
  const LimitRow& r = GetParam();
  ASSERT_EQ(start(r.type, r.power_range), 0);
  // Only the dual-band rows carry a band. It is written after start(), into the phone data that
  // the limits are taken from, so the same phone type can be judged by either band.
  if (r.band) phone_data->mode_band = r.band;
  C_31XPCICALLSIM c;
  *c.m_pnPowerLevel = r.level;
  *c.m_pnChannel = r.channel;
  for (WORD& m : c.m_nMonitoring) m = r.monitor;
  const double t0 = seconds();
  EXPECT_EQ(c.SETTESTON(), r.result == 0);
  EXPECT_EQ(c.GETSTATUS(), r.result);
  EXPECT_GE(seconds() - t0, 6.0);
  if (r.result) {
    // Nothing clears the request log in this test, so a count of 0 rests on start() leaving that
    // log empty.
    EXPECT_EQ(sent_count(), 0);
    EXPECT_EQ(c.GETSTATUSINDEX(), 11005);
    EXPECT_EQ(c.ISTESTON(), 0);
    EXPECT_EQ(kp31x::classes::call_sim_active, 0);
  } else {
    EXPECT_EQ(kp31x::classes::call_sim_active, 1);
  }
}

// Neighbouring values pin each limit from both sides. GSM level 5 passes and 4 fails; with the
// power range set, 19 passes and 20 fails. GSM channel 124 passes while 0 and 125 fail, and PCN
// channel 885 passes while 886 fails. The two dual-band rows share level 5 and channel 124: band
// 2000 takes them, band 2001 answers 18.
INSTANTIATE_TEST_SUITE_P(
    Bands, CallSimLimitCheck,
    ::testing::Values(LimitRow{"GsmLevel4", 8, 0, 0, 4, 62, 60, 18},
                      LimitRow{"GsmLevel5", 8, 0, 0, 5, 62, 60, 0},
                      LimitRow{"GsmLevel16", 8, 0, 0, 16, 62, 60, 18},
                      LimitRow{"GsmLevel19WithRange", 8, 1, 0, 19, 62, 60, 0},
                      LimitRow{"GsmLevel20WithRange", 8, 1, 0, 20, 62, 60, 18},
                      LimitRow{"GsmChannel125", 8, 0, 0, 10, 125, 60, 18},
                      LimitRow{"GsmChannel0", 8, 0, 0, 10, 0, 60, 18},
                      LimitRow{"GsmMonitor125", 8, 0, 0, 10, 62, 125, 18},
                      LimitRow{"PcnMonitor511", 9, 0, 0, 0, 600, 511, 18},
                      LimitRow{"PcnLevel0", 9, 0, 0, 0, 885, 512, 0},
                      LimitRow{"PcnLevel16", 9, 0, 0, 16, 600, 600, 18},
                      LimitRow{"PcnChannel886", 9, 0, 0, 0, 886, 600, 18},
                      LimitRow{"PcsChannel811", 12, 0, 0, 0, 811, 600, 18},
                      LimitRow{"PcsChannel810", 12, 0, 0, 0, 810, 600, 0},
                      LimitRow{"DualInGsm", 13, 0, 2000, 5, 124, 1, 0},
                      LimitRow{"DualInPcnChannel124", 13, 0, 2001, 5, 124, 600, 18}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallSimCheck, StartAndStopTwiceAnswer512TheSecondTime) {
  ASSERT_EQ(start(8), 0);
  C_31XPCICALLSIM c;
  run(c);
  // The second start is refused on the running state before anything goes out, and its status
  // index differs from the 11005 of a refused value.
  EXPECT_FALSE(c.SETTESTON());
  EXPECT_EQ(c.GETSTATUS(), PCI_CALL_SIM_WRONG_STATE);
  EXPECT_EQ(c.GETSTATUSINDEX(), 11020);
  EXPECT_EQ(sent_count(), 0);
  EXPECT_EQ(pci_call_sim_stop(), 0);
  EXPECT_EQ(phone.st.mode_requests.back(), 2);  // back to local mode
  EXPECT_EQ(kp31x::classes::call_sim_active, 0);
  EXPECT_EQ(pci_call_sim_stop(), PCI_CALL_SIM_WRONG_STATE);
  // Level 10 and channel 62 are valid on this phone, so the refusals can only come from the
  // stopped state.
  EXPECT_EQ(pci_call_sim_power_level_set(10), PCI_CALL_SIM_WRONG_STATE);
  EXPECT_EQ(pci_call_sim_channel_set(257, 62), PCI_CALL_SIM_WRONG_STATE);
}

TEST_F(CallSimCheck, ChangesDuringTheCall) {
  ASSERT_EQ(start(8), 0);
  C_31XPCICALLSIM c;
  run(c);
  // The kind picks the slot: 257 is the call channel, and 258 to 263 are the monitoring entries 0
  // to 5. Kind 260 therefore changes entry 260 - 258 = 2, from 62 to 70.
  EXPECT_EQ(pci_call_sim_channel_set(260, 70), 0);
  EXPECT_EQ(phone.st.call_channels, (std::set<WORD>{60, 61, 70, 63, 64, 65}));
  EXPECT_EQ(kp31x::classes::call_sim_data.monitoring[2], 70);
  EXPECT_EQ(pci_call_sim_channel_set(257, 62), 0);
  EXPECT_EQ(phone.st.call_data[10], 0x00);
  EXPECT_EQ(phone.st.call_data[11], 0x3E);
  // These kinds lie just outside 257 to 263 and are refused although channel 62 is valid. Kind 263
  // below is accepted as a kind, so its 18 comes from channel 125.
  for (WORD kind : {256, 264}) EXPECT_EQ(pci_call_sim_channel_set(kind, 62), 18) << kind;
  EXPECT_EQ(pci_call_sim_channel_set(263, 125), 18);
  EXPECT_EQ(pci_call_sim_power_level_set(4), 18);
  EXPECT_EQ(pci_call_sim_power_level_set(7), 0);
  EXPECT_EQ(phone.st.call_power, (std::array<BYTE, 3>{5, 7, 0}));
  EXPECT_EQ(kp31x::classes::call_sim_data.power_level, 7);

  // The dialog's changes: level, channel, then the whole list.
  phone.clear_requests();
  *c.m_pnPowerLevel = 12;
  *c.m_pnChannel = 100;
  // The object's own list still has 62 in entry 2, since the direct call above changed only the
  // phone and call_sim_data. Sending the whole list therefore replaces the 70 with 62 again.
  c.m_nMonitoring[5] = 99;
  EXPECT_TRUE(c.SETDATATOPHONE());
  EXPECT_EQ(sent_count(), 3);
  EXPECT_EQ(phone.st.call_power[1], 12);
  EXPECT_EQ(phone.st.call_data[11], 100);
  EXPECT_EQ(phone.st.call_channels, (std::set<WORD>{60, 61, 62, 63, 64, 99}));
  *c.m_pnPowerLevel = 30;
  phone.clear_requests();
  // The level goes first, so its refusal also keeps the valid channel and list from being sent.
  EXPECT_FALSE(c.SETDATATOPHONE());
  EXPECT_EQ(c.GETSTATUS(), 18);
  EXPECT_EQ(sent_count(), 0);
}

TEST_F(CallSimCheck, AFailedStopIsReportedAndAnyObjectCanStopLater) {
  ASSERT_EQ(start(8), 0);
  {
    C_31XPCICALLSIM c;
    run(c);
    // The final 1 limits the silence to one failure, so the later stop succeeds without
    // clear_faults().
    phone.stay_silent(0x40, 100, -1, 1);
    EXPECT_FALSE(c.SETTESTOFF());
    EXPECT_EQ(c.GETSTATUS(), 129);
    // The object's own flag and the library-wide one part here: the object counts its test as off,
    // while call_sim_active stays 1 because the phone never confirmed the stop.
    EXPECT_EQ(c.ISTESTON(), 0);
    EXPECT_EQ(kp31x::classes::call_sim_active, 1);
  }
  C_31XPCICALLSIM next;  // a later dialog finds the simulation running
  EXPECT_FALSE(next.SETTESTON());
  EXPECT_EQ(next.GETSTATUS(), PCI_CALL_SIM_WRONG_STATE);
  // Stopping goes by call_sim_active and not by the object's flag, so an object that never started
  // the test can end it.
  EXPECT_TRUE(next.SETTESTOFF());
  EXPECT_EQ(kp31x::classes::call_sim_active, 0);
  EXPECT_TRUE(next.SETTESTOFF());  // nothing runs: nothing sent
}

TEST_F(CallSimCheck, AFailedStepLeavesTheSimulationStopped) {
  ASSERT_EQ(start(8), 0);
  // Without a count the silence lasts until clear_faults(), which has to come before the retry.
  phone.stay_silent(0x40, 118);
  C_31XPCICALLSIM c;
  *c.m_pnPowerLevel = 10;
  *c.m_pnChannel = 62;
  const double t0 = seconds();
  EXPECT_FALSE(c.SETTESTON());
  EXPECT_EQ(c.GETSTATUS(), 129);
  EXPECT_GE(seconds() - t0, 6.0);
  EXPECT_EQ(kp31x::classes::call_sim_active, 0);
  phone.clear_faults();
  EXPECT_TRUE(c.SETTESTON());  // a retry starts from the beginning
}

TEST_F(CallSimCheck, MonitoringChannelIndexIsChecked) {
  ASSERT_EQ(start(8), 0);
  C_31XPCICALLSIM c;
  for (WORD i = 0; i < 6; ++i) EXPECT_EQ(c.GETMONITORINGCHANNEL(i), 60 + i);
  EXPECT_TRUE(c.ISSTATUSOK());
  // An index past the last entry gives 0 and stores 18, so a caller has to look at the status to
  // tell it from a channel.
  EXPECT_EQ(c.GETMONITORINGCHANNEL(6), 0);
  EXPECT_EQ(c.GETSTATUS(), 18);
}

TEST_F(CallSimCheck, WithoutPhoneDataNothingIsSent) {
  phone.clear_requests();
  C_31XPCICALLSIM c;  // no phone data: the flash-only state
  // The pointers lead into phone data and stay null without it. The getters answer 0 in that
  // state, but writing through the pointers would crash.
  EXPECT_EQ(c.m_pnChannel, nullptr);
  EXPECT_EQ(c.GETTXPOWERLEVEL(), 0);
  EXPECT_EQ(c.GETCHANNEL(), 0);
  EXPECT_FALSE(c.SETTESTON());
  EXPECT_EQ(c.GETSTATUS(), 19);
  EXPECT_FALSE(c.SETDATATOPHONE());
  EXPECT_EQ(c.GETSTATUS(), 19);
  c.SETTESTOFF();
  EXPECT_EQ(pci_call_sim_start(10, 62, 60, 61, 62, 63, 64, 65), 19);
  EXPECT_EQ(sent_count(), 0);
}

}  // namespace
