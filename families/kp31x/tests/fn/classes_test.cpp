// The exported control classes over the simulated phone.
#include "fn_fixture.h"

#include <plat/clock.h>

namespace {

using Classes = FnTest;

TEST_F(Classes, LocalModeWaitsAndReidentifies) {
  ASSERT_TRUE(open_box());
  C_31XPCIMAIN& m = ui();
  phone.st.mode_requests.clear();
  const plat::clk::Micros t0 = plat::clk::now_us();
  EXPECT_TRUE(m.SETLOCALMODETOPHONE());
  // The clock counts microseconds, so the mode change has to take at least three seconds.
  EXPECT_GE(plat::clk::now_us() - t0, 3000000);
  EXPECT_TRUE(m.ISLOCALMODE());
  EXPECT_EQ(phone.st.mode_requests, (std::vector<BYTE>{2, 1}));  // local, then the query of the identification
  EXPECT_STREQ(m.GETPHONEVERSION(), phone.version_text().c_str());  // identified again
  EXPECT_EQ(st().identified, 1);
}

TEST_F(Classes, AFailedModeChangeDoesNotReidentify) {
  ASSERT_TRUE(open_box());
  C_31XPCIMAIN& m = ui();
  // Request 100 is the mode change itself. With no answer to it the method stops there, and the
  // version request is never reached.
  phone.stay_silent(0x40, 100);
  EXPECT_FALSE(m.SETLOCALMODETOPHONE());
  EXPECT_EQ(m.GETSTATUS(), 129);
  EXPECT_EQ(m.GETSTATUSINDEX(), 11008);
  for (const auto& q : phone.requests()) EXPECT_NE(q.data[0], 200);  // no version read
}

TEST_F(Classes, AFailedReidentificationGivesTheConnectionsStatus) {
  ASSERT_TRUE(open_box());
  C_31XPCIMAIN& m = ui();
  // Removed only after the connection is open, so the first identification succeeded and just the
  // repeated one fails.
  phone.st.prod_info.erase(3);  // the PSN cannot be read
  EXPECT_FALSE(m.SETLOCALMODETOPHONE());
  EXPECT_EQ(m.GETSTATUS(), fn().GETSTATUS());
  EXPECT_NE(m.GETSTATUS(), 0);
}

TEST_F(Classes, NormalModeSetsTheContinuousChannelOfTheLastBand) {
  const struct {
    WORD band;
    short channel;
  } table[] = {{0xFFFF, -1}, {2000, 60}, {2001, 700}, {2002, 661}, {1234, -1}};
  // 0xFFFF stands for no band chosen and 1234 is not a known band; both leave the channel at the
  // -1 set beforehand as a mark.
  for (const auto& row : table) {
    ASSERT_TRUE(open_box());
    phone.st.mode_requests.clear();
    st().continuous_channel = -1;
    // The band is a static member that outlives the object and the connection, so each row sets
    // its own.
    C_31XPCIBAND::S_NBAND = row.band;
    C_31XPCIMAIN& m = ui();
    EXPECT_TRUE(m.SETNORMALMODETOPHONE()) << row.band;
    EXPECT_EQ(st().continuous_channel, row.channel) << row.band;
    EXPECT_EQ(phone.st.mode_requests[0], 3);
    EXPECT_EQ(st().cellular_copy, 8);
    EXPECT_EQ(st().project_copy, 3);
    EXPECT_EQ(m.GETPROJECT(), 3);
    EXPECT_EQ(m.GETCELLULARTYPE(), 8);
    // Closed so that the next row can open a connection of its own.
    EXPECT_TRUE(fn().CLOSECONNECTION());
  }
}

TEST_F(Classes, QueriesWithoutPhoneDataAnswerFalseOrZero) {
  C_31XPCIMAIN& m = ui();
  EXPECT_FALSE(m.ISLOCALMODE());
  EXPECT_EQ(m.GETCELLULARTYPE(), 0);
  EXPECT_EQ(m.GETPROJECT(), 0);
  EXPECT_FALSE(m.ISSIMLOCKON());
  EXPECT_EQ(m.m_nValue1, 12);
  EXPECT_EQ(m.m_nValue4, 2);
  C_31XPCIBAND band;
  EXPECT_FALSE(band.DOBANDSELECTION());
  EXPECT_EQ(band.GETSTATUS(), 19);
}

TEST_F(Classes, BandSelection) {
  const struct {
    WORD asked, selected;
    bool sends;
    short channel;
  } table[] = {{2000, 2000, false, -1}, {1999, 2000, false, -1}, {2001, 2001, true, 700},
               {2002, 2002, true, 661}};
  // The phone is already on 2000, so asking for it sends nothing, and the unknown 1999 also ends
  // as 2000. Bands 2001 and 2002 need a request, and each sets its own continuous channel.
  for (const auto& row : table) {
    ASSERT_TRUE(open_box());  // a GSM 900 phone
    st().continuous_channel = -1;
    C_31XPCIBAND::S_NBAND = 0xFFFF;
    C_31XPCIBAND band;
    EXPECT_EQ(band.GETBAND(), 2000);
    EXPECT_TRUE(band.SETBAND(row.asked)) << row.asked;
    EXPECT_EQ(C_31XPCIBAND::S_NBAND, row.selected);
    EXPECT_EQ(band.READBAND(), row.selected);
    EXPECT_EQ(!phone.requests().empty(), row.sends) << row.asked;
    EXPECT_EQ(st().continuous_channel, row.channel);
    EXPECT_TRUE(fn().CLOSECONNECTION());
  }
}

TEST_F(Classes, AFailedBandSelectionKeepsTheBandThePhoneReports) {
  ASSERT_TRUE(open_box());
  phone.stay_silent(0x40, 152);
  C_31XPCIBAND band;
  EXPECT_FALSE(band.SETBAND(2001));
  EXPECT_EQ(band.GETSTATUS(), 129);
  // The static band falls back to 2000 instead of keeping the 2001 that was asked for, so later
  // users of it match the phone.
  EXPECT_EQ(C_31XPCIBAND::S_NBAND, 2000);
}

TEST_F(Classes, BusVersionOnlyOverTheBusBox) {
  ASSERT_TRUE(open_box());
  C_31XPCIBUS bus;
  EXPECT_EQ(bus.GETCURRENTCONNECTION(), 6);
  char text[64] = {};
  EXPECT_TRUE(bus.GETTRAVIXVERSION(text, 7));
  EXPECT_EQ(std::string(text), phone.version_text().substr(0, 7));  // from reply data byte 2
  const KTX_MESSAGE& q = fake_open::calls().empty() ? msg_buffer.req_ktx_msg : msg_buffer.req_ktx_msg;
  EXPECT_EQ(q.msg_type, 209);
  EXPECT_EQ(q.frame_id, 4);
  EXPECT_EQ(q.dest_dev, 24);
  EXPECT_EQ(q.extra_1, 0);
  EXPECT_EQ(fake_ktx::last_timeout(), 1);

  msg_buffer.connection.bus_type = KTX_BUS_ZBUS;
  // Taken before the call on the other bus type, to show that the refusal comes before any
  // transfer.
  const int sends = fake_ktx::sends();
  EXPECT_FALSE(bus.GETTRAVIXVERSION(text, 7));
  EXPECT_EQ(fake_ktx::sends(), sends);
  // 0xD1 is 209, the message type checked above. The bus type is set back as well, so the last
  // failure comes from the silence and not from the bus check.
  phone.stay_silent(0xD1);
  msg_buffer.connection.bus_type = KTX_BUS_TRAVIX;
  EXPECT_FALSE(bus.GETTRAVIXVERSION(text, 7));
}

}  // namespace
