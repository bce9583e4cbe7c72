// The RF class and its accessors over the simulated phone.
#include "class_fixture.h"

#include <rpab34/rf.h>

namespace {

class RfClass : public ClassTest {
 protected:
  // The first parameter byte of each request of a sub-command.
  std::vector<BYTE> firsts_of(BYTE sub, std::size_t from) const {
    std::vector<BYTE> firsts;
    // A request without parameters counts as 0, so the list keeps one entry per request.
    for (const Bytes& p : requests_of(sub, from)) firsts.push_back(p.empty() ? 0 : p[0]);
    return firsts;
  }
};

TEST_F(RfClass, PowerLevelsChannelsAndRangesByBand) {
  // The count is the number of levels from minimum to maximum plus two, for the base level 20 and
  // the test level 21. GSM has 5 to 15, eleven levels, hence 13; the extended PCN range has 0 to
  // 17, hence 20.
  const struct {
    const char* name;
    BYTE band, extended;
    WORD level_min, level_max, count, channel_min, channel_max, agc_max;
  } rows[] = {
      {"GSM", 8, 0, 5, 15, 13, 1, 124, 81},
      {"GSM extended range", 8, 1, 5, 19, 17, 1, 124, 81},
      {"PCN", 9, 0, 0, 10, 13, 512, 885, 93},
      {"PCN extended range", 9, 1, 0, 17, 20, 512, 885, 93},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(' ', row.band, row.extended);
    C_RQPCIRF rf;
    EXPECT_EQ(rf.GETTXPOWERLEVELMIN(), row.level_min);
    EXPECT_EQ(rf.GETTXPOWERLEVELMAX(), row.level_max);
    EXPECT_EQ(rf.GETTXPOWERLEVELCOUNT(), row.count);
    EXPECT_EQ(rf.GETCHANNELMIN(), row.channel_min);
    EXPECT_EQ(rf.GETCHANNELMAX(), row.channel_max);
    EXPECT_EQ(rf.GETAGCDBVALUEMIN(), 0);
    EXPECT_EQ(rf.GETAGCDBVALUEMAX(), row.agc_max);
    EXPECT_EQ(rf.GETAFCVALUEMIN(), -1024);
    EXPECT_EQ(rf.GETAFCVALUEMAX(), 1023);
    EXPECT_EQ(rf.GETTXPOWERLEVELBASE(), 20);
    EXPECT_EQ(rf.GETTXPOWERLEVELTEST(), 21);
    // Index and level convert into each other over the whole list.
    for (WORD index = 0; index < row.count; ++index) {
      // Set by index and read back as an index, which fails if the two conversions disagree at any
      // place in the list.
      rf.SETTXPOWERLEVEL(rf.CONVERTINDEXTOTXPOWERLEVEL(index));
      EXPECT_EQ(rf.GETTXPOWERLEVELINDEX(), index);
    }
    rf.SETTXPOWERLEVEL(20);
    // The base and test levels take the last two places whatever the range: 11 and 12 in a list of
    // 13.
    EXPECT_EQ(rf.GETTXPOWERLEVELINDEX(), row.count - 2);
    rf.SETTXPOWERLEVEL(21);
    EXPECT_EQ(rf.GETTXPOWERLEVELINDEX(), row.count - 1);
    // An ordinary level's index is its distance from the minimum: level 7 gives 2 in GSM, level 2
    // gives 2 in PCN.
    rf.SETTXPOWERLEVEL(row.level_min + 2);
    EXPECT_EQ(rf.GETTXPOWERLEVELINDEX(), 2);
  }
}

TEST_F(RfClass, Frequencies) {
  // Channels are 0.2 MHz apart. Channel 885 lies 373 steps above 512, so 1710.2 + 74.6 gives
  // 1784.8. The receive frequency is 45 MHz higher in band 8 and 95 MHz higher in band 9; band 7
  // yields 0 for both.
  const struct {
    BYTE band;
    WORD channel;
    double tx, rx;
  } rows[] = {{8, 1, 890.2, 935.2},     {8, 124, 914.8, 959.8}, {9, 512, 1710.2, 1805.2},
              {9, 885, 1784.8, 1879.8}, {7, 60, 0.0, 0.0}};
  for (const auto& row : rows) {
    open(' ', row.band);
    C_RQPCIRF rf;
    EXPECT_NEAR(rf.GETTXFREQUENCY(row.channel), row.tx, 1e-9) << int(row.band) << " " << row.channel;
    EXPECT_NEAR(rf.GETRXFREQUENCY(row.channel), row.rx, 1e-9) << int(row.band) << " " << row.channel;
  }
}

TEST_F(RfClass, AgcDbValueInWholeStepsWithinTheBand) {
  // Values are rounded down to a multiple of 3: 47 is stored as 45 and 2 as 0. The limit is
  // checked against the band's maximum, 81 or 93, and 0xFFFF counts as a large value, not as -1.
  const struct {
    BYTE band;
    WORD value;
    BOOL ok;
    WORD stored;
  } rows[] = {{8, 47, TRUE, 45}, {8, 0, TRUE, 0},   {8, 2, TRUE, 0},     {8, 81, TRUE, 81},
              {8, 82, FALSE, 30}, {9, 93, TRUE, 93}, {9, 94, FALSE, 30}, {8, 0xFFFF, FALSE, 30}};
  for (const auto& row : rows) {
    open(' ', row.band);
    C_RQPCIRF rf;
    // A known earlier value, which a refused call must leave in place.
    d().agc_db = 30;
    EXPECT_EQ(rf.SETAGCDBVALUE(row.value), row.ok) << row.value;
    EXPECT_EQ(rf.GETSTATUS(), row.ok ? 0 : 52) << row.value;
    EXPECT_EQ(rf.GETAGCDBVALUE(), row.stored) << row.value;
  }
}

TEST_F(RfClass, WordsBehindTheFlags) {
  open();
  C_RQPCIRF rf;
  // Types and words do not run in the same order: type 1 is 258 and type 2 is 257.
  const struct {
    WORD type, word;
  } types[] = {{0, 256}, {1, 258}, {2, 257}};
  for (const auto& row : types) {
    rf.SETTXDATATYPE(row.type);
    EXPECT_EQ(d().data_type, row.word);
    EXPECT_EQ(rf.GETTXDATATYPE(), row.type);
  }
  rf.SETTX(TRUE);
  // The two switches use opposite words: 256 means on for the transmitter but off for continuous
  // mode. Swapping them would invert the setting.
  EXPECT_EQ(d().transmitter, 256);
  EXPECT_TRUE(rf.ISTX());
  rf.SETTX(FALSE);
  EXPECT_EQ(d().transmitter, 257);
  rf.SETCONTMODE(TRUE);
  EXPECT_EQ(d().continuous_mode, 257);
  EXPECT_TRUE(rf.ISCONTMODE());
  rf.SETCONTMODE(FALSE);
  EXPECT_EQ(d().continuous_mode, 256);
  rf.SETAFCVALUE(-300);
  EXPECT_EQ(rf.GETAFCVALUE(), -300);
  rf.SETCONTMODECHANNEL(70);
  // This channel is kept with the connection values, not in the phone data block.
  EXPECT_EQ(rpab34::connection_values().continuous_channel, 70);
  EXPECT_EQ(rf.GETCONTMODECHANNEL(), 70);
  rf.SETTESTON();
  // Starting the test selects the base level, 20.
  EXPECT_EQ(d().power_level, 20);
  EXPECT_TRUE(rf.ISTESTON());
  EXPECT_TRUE(rf.SETTESTOFF());
  EXPECT_FALSE(rf.ISTESTON());
}

TEST_F(RfClass, SettingsSentToThePhone) {
  struct Row {
    const char* name;
    char variant;
    WORD transmitter, continuous, path;
    std::vector<BYTE> antenna;  // the path codes sent
    bool transmits;
    WORD continuous_after;
  };
  // Paths 0, 1 and 2 go out as codes 128, 129 and 130, and on variant ' ' nothing is sent even
  // with path 1 set. Transmitting resets the stored continuous mode to 256, while receiving leaves
  // 257 as it was.
  const Row rows[] = {
      {"receiver", ' ', 257, 256, 1, {}, false, 256},
      {"transmitter", ' ', 256, 256, 0, {}, true, 256},
      {"transmitter leaves continuous mode", ' ', 256, 257, 0, {}, true, 256},
      {"antenna path of an extended phone", '!', 257, 257, 1, {129}, false, 257},
      {"second path", '!', 256, 256, 2, {130}, true, 256},
      {"no path", '!', 257, 256, 0, {128}, false, 256},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    open(row.variant);
    C_RQPCIRF rf;
    d().transmitter = row.transmitter;
    d().continuous_mode = row.continuous;
    rf.SETANTENNAPATH(row.path);
    // Marked after the settings are stored, so only the requests of SETDATATOPHONE are looked at.
    const std::size_t mark = phone.requests().size();
    EXPECT_TRUE(rf.SETDATATOPHONE());
    EXPECT_EQ(firsts_of(131, mark), row.antenna);
    EXPECT_EQ(phone.st.transmitting, row.transmits);
    EXPECT_EQ(phone.st.receiving, !row.transmits);
    EXPECT_EQ(d().continuous_mode, row.continuous_after);
  }
}

TEST_F(RfClass, ContinuousModeChannelOnlyWhileReceiving) {
  open();
  C_RQPCIRF rf;
  rf.SETCONTMODECHANNEL(70);
  rf.SETCHANNEL(30);
  rf.SETMONITORINGCHANNEL(33);
  rf.SETTX(TRUE);
  const std::size_t mark = phone.requests().size();
  // The stored transmitter word alone is enough for the refusal with 52; nothing has been sent to
  // make the phone transmit.
  EXPECT_FALSE(rf.SETCONTMODECHANNELTOPHONE());
  EXPECT_EQ(rf.GETSTATUS(), 52);
  EXPECT_EQ(phone.requests().size(), mark);
  rf.SETTX(FALSE);
  ASSERT_TRUE(rf.SETCONTMODECHANNELTOPHONE());
  EXPECT_EQ(phone.st.rx_channel, 70);
  EXPECT_EQ(phone.st.rx_monitoring, 33);
  // Channel 70 went to the phone, yet the normal channel 30 is kept.
  EXPECT_EQ(rf.GETCHANNEL(), 30);
}

TEST_F(RfClass, AccessorsWithoutPhoneData) {
  // Built without open(), so there is no phone data block: the getters fall back to zero or false,
  // and sending fails with 53 before a frame reaches the driver.
  C_RQPCIRF rf;
  EXPECT_EQ(rf.GETCHANNEL(), 0);
  EXPECT_FALSE(rf.ISTX());
  EXPECT_EQ(rf.GETRXFREQUENCY(1), 0.0);
  EXPECT_FALSE(rf.SETDATATOPHONE());
  EXPECT_EQ(rf.GETSTATUS(), 53);
  EXPECT_TRUE(fake_hlb::sent().empty());
}

}  // namespace
