// The RF test class: limits, frequencies, power-level indexes, the AGC and
// the continuous-mode channel, over the simulated phone.
#include "fn_fixture.h"

#include <kp31x/rf.h>

namespace {

class Rf : public FnTest {
 protected:
  // A connected phone of a cellular type in a band.
  void phone_of(BYTE type, WORD band = PCI_BAND_GSM900) {
    // ASSERT_TRUE returns from the function it stands in without a value, so this helper has to be
    // void.
    ASSERT_TRUE(open_box());
    phone_data->cellular_type = type;
    phone_data->mode_band = band;
    st().cellular_copy = type;
  }
};

TEST_F(Rf, LimitsAndFrequenciesByBand) {
  // Channels are 0.2 MHz apart. Channel 62 in band 2000 transmits at 890 + 62 * 0.2 = 902.4 and
  // receives 45 higher; the distance is 95 in band 2001 and 80 in band 2002. The last row pairs
  // type 13 with a band it does not have: channels and frequencies become 0 and the continuous
  // channel 0xFFFF.
  const struct {
    BYTE type;
    WORD band;
    WORD ch_min, ch_max, lvl_min, lvl_max;
    short agc_max;
    WORD cont;
    WORD channel;
    double rx, tx;
  } table[] = {
      {8, 2000, 1, 124, 5, 19, 93, 60, 62, 947.4, 902.4},
      {9, 2001, 512, 885, 0, 15, 81, 700, 512, 1805.2, 1710.2},
      {12, 2002, 512, 810, 0, 15, 81, 700, 513, 1930.4, 1850.4},
      {13, 2000, 1, 124, 5, 19, 93, 60, 1, 935.2, 890.2},
      {13, 2001, 512, 885, 0, 15, 81, 700, 600, 1822.8, 1727.8},
      {13, 2002, 0, 0, 5, 19, 0, 0xFFFF, 600, 0.0, 0.0},
  };
  for (const auto& row : table) {
    phone_of(row.type, row.band);
    // With -1 no channel has been chosen, so GETCONTMODECHANNEL() answers with the default of the
    // band.
    st().continuous_channel = -1;
    C_31XPCIRF rf;
    SCOPED_TRACE(int(row.type) * 10000 + row.band);
    EXPECT_EQ(rf.GETCHANNELMIN(), row.ch_min);
    EXPECT_EQ(rf.GETCHANNELMAX(), row.ch_max);
    EXPECT_EQ(rf.GETTXPOWERLEVELMIN(), row.lvl_min);
    EXPECT_EQ(rf.GETTXPOWERLEVELMAX(), row.lvl_max);
    EXPECT_EQ(rf.GETAGCDBVALUEMAX(), row.agc_max);
    EXPECT_EQ(rf.GETCONTMODECHANNEL(), row.cont);
    EXPECT_NEAR(rf.GETRXFREQUENCY(row.channel), row.rx, 1e-9);
    EXPECT_NEAR(rf.GETTXFREQUENCY(row.channel), row.tx, 1e-9);
  }
}

// This band has levels 0 to 15, whose index equals the level. The two extra levels 20 and 21
// follow at indexes 16 and 17, which makes 18 in all.
TEST_F(Rf, PowerLevelIndexesWithTheBaseAndTestLevels) {
  phone_of(9, 2001);
  C_31XPCIRF rf;
  EXPECT_EQ(rf.GETTXPOWERLEVELCOUNT(), 18);
  EXPECT_EQ(rf.GETTXPOWERLEVELINDEX(20), 16);
  EXPECT_EQ(rf.GETTXPOWERLEVELINDEX(21), 17);
  EXPECT_EQ(rf.GETTXPOWERLEVELINDEX(0), 0);
  EXPECT_EQ(rf.CONVERTINDEXTOTXPOWERLEVEL(16), 20);
  EXPECT_EQ(rf.CONVERTINDEXTOTXPOWERLEVEL(17), 21);
  EXPECT_EQ(rf.CONVERTINDEXTOTXPOWERLEVEL(3), 3);
}

// The first object is gone before the second is made, so channel 30 can only have been kept in the
// library's state.
TEST_F(Rf, ContinuousModeChannelIsLibraryWide) {
  phone_of(8);
  st().continuous_channel = -1;
  {
    C_31XPCIRF rf;
    EXPECT_EQ(rf.GETCONTMODECHANNEL(), 60);
    rf.SETCONTMODECHANNEL(30);
  }
  C_31XPCIRF second;
  EXPECT_EQ(second.GETCONTMODECHANNEL(), 30);
}

// Gains are stored in steps of three: 42 and 0 stay, 40 goes up to 42. The results at the edges
// are fixed too: -3 gives 0, -1 gives 3 and 200 gives 115.
TEST_F(Rf, AgcGainInDecibels) {
  const struct {
    short in, stored;
  } table[] = {{40, 42}, {200, 115}, {-3, 0}, {-1, 3}, {42, 42}, {0, 0}};
  phone_of(8);
  C_31XPCIRF rf;
  for (const auto& row : table) {
    rf.SETAGCDBVALUE(row.in);
    EXPECT_EQ(phone_data->agc.gain, row.stored) << row.in;
    EXPECT_EQ(phone_data->agc.mode, 0);
  }
}

TEST_F(Rf, AgcAbsoluteValueIsClamped) {
  phone_of(8);
  C_31XPCIRF rf;
  rf.SETCONTMODE(1);
  // Callers use 0 to 1023, stored with 512 taken off: 0 becomes -512, and 2000 is cut to 1023 and
  // stored as 511.
  rf.SETAGCABSVALUE(0);
  EXPECT_EQ(rf.m_nAgcAbs, -512);
  EXPECT_EQ(rf.GETAGCABSVALUE(), 0);
  EXPECT_EQ(phone_data->agc.mode, 1);  // continuous receive: the absolute value is used
  rf.SETAGCABSVALUE(2000);
  EXPECT_EQ(rf.m_nAgcAbs, 511);
  EXPECT_EQ(rf.GETAGCABSVALUE(), 1023);
  EXPECT_EQ(phone_data->agc.dac, 511);
}

TEST_F(Rf, ModesAndTheChannelSent) {
  phone_of(8);
  C_31XPCIRF rf;
  rf.SETCONTMODE(0);
  rf.SETTX(2);  // only 1 means transmit
  EXPECT_FALSE(rf.ISTX());
  EXPECT_EQ(phone_data->operation_mode, PCI_PULSED_RX);
  rf.SETTX(1);
  EXPECT_EQ(phone_data->operation_mode, PCI_PULSED_TX);
  // The operation mode is worked out again from both settings, so changing one keeps the other:
  // transmit set in pulsed mode stays on in continuous mode.
  rf.SETCONTMODE(1);
  EXPECT_EQ(phone_data->operation_mode, PCI_CONTINUOUS_TX);
  EXPECT_EQ(st().rf_operation_mode, PCI_CONTINUOUS_TX);
  rf.SETTXDATATYPE(1);
  EXPECT_EQ(phone_data->tx_data_type, PCI_DATA_TYPE_2);
  EXPECT_EQ(rf.GETTXDATATYPE(), 1);
  // Types count from 0, so 1 above selected PCI_DATA_TYPE_2. A refused value sets status 18 and
  // leaves the earlier type in place.
  rf.SETTXDATATYPE(3);
  EXPECT_EQ(rf.GETSTATUS(), 18);
  EXPECT_EQ(phone_data->tx_data_type, PCI_DATA_TYPE_2);
}

// Without open_box() there is nowhere to store these values: the setters must return without
// effect and the getters answer 0.
TEST_F(Rf, WithoutPhoneDataNothingIsSentOrWritten) {
  C_31XPCIRF rf;
  EXPECT_FALSE(rf.SETDATATOPHONE());
  EXPECT_EQ(rf.GETSTATUS(), 19);
  rf.SETAGCDBVALUE(30);
  rf.SETTX(1);
  EXPECT_FALSE(rf.ISTX());
  EXPECT_EQ(rf.GETCHANNEL(), 0);
}

}  // namespace
