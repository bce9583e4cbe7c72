// The connection: opening against the simulated phones of both bands, the
// identity the core keeps, the fault-log record, the phone type table and
// what the objects do without a connection.
#include <rp258/connection.h>
#include <rp258/main.h>
#include <rp258/rf.h>

#include "data/phone_data.h"
#include "fixture.h"

#include <fncore/state.h>

#include <algorithm>
#include <cstring>
#include <new>

// No memory for a record of a chosen size, once: the connection's phone
// data is made with the non-throwing new.
namespace {
std::size_t g_refused_size = 0;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size == g_refused_size) {
    g_refused_size = 0;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace rp258_test {
namespace {

using Fault = sim::Rp258Phone::Fault;

class Connection : public Rp258Test {
 protected:
  using Rp258Test::Rp258Test;
  C_WPCIMAIN main_;  // the user-interface library's object: the port settings are ready
  C_270PCIFNMAIN fn_;
  fncore::CoreState& core() { return fncore::core_state(); }
  bool exited() const {
    const auto names = fake_hlb::call_names();
    return std::find(names.begin(), names.end(), "exit") != names.end();
  }
};

class PcnConnection : public Connection {
 protected:
  PcnConnection() : Connection({true, "RPA-5", false}) {}
};

TEST_F(Connection, OpensAndIdentifiesTheGsmPhone) {
  ASSERT_TRUE(fn_.OPENCONNECTION()) << fn_.GETSTATUS();
  EXPECT_EQ(core().connection_open, 1);
  ASSERT_NE(rp258::phone_data(), nullptr);
  EXPECT_EQ(rp258::phone_data()->band, rp258::kGsm);
  EXPECT_EQ(rp258::phone_data()->phone_mode, rp258::kNormalMode);
  EXPECT_EQ(rp258::phone_data()->traffic_channel, 60);  // the band's defaults
  EXPECT_STREQ(core().version, phone_.texts.version.c_str());
  EXPECT_STREQ(core().designator, "RPA-8XG");
  EXPECT_STREQ(core().serial, "440123/45/678901/2");
  EXPECT_STREQ(core().psn, "1234567");
  EXPECT_STREQ(rp258::identity_text(), "SN 2137 RPA-8XG KP381 GSM");
  EXPECT_TRUE(C_WPCIMAIN::SELFTESTSOK());
  EXPECT_EQ(main_.GETCELLULARTYPE(), 1);
  EXPECT_STREQ(main_.GETCELLULARTYPESTRING(), "GSM");
  EXPECT_STREQ(main_.GETPHONETYPESTRING(), "RPA-8");
  EXPECT_STREQ(fn_.GETPHONETYPETEXT(), "RPA-8");
  EXPECT_EQ(fake_hlb::calls()[0].what, "unit");
  EXPECT_EQ(fake_hlb::calls()[2].args, (std::vector<int>{3, 3, 0x2F8}));  // COM3 as the core keeps it

  ASSERT_TRUE(fn_.CLOSECONNECTION());
  EXPECT_EQ(rp258::phone_data(), nullptr);
  EXPECT_EQ(core().connection_open, 0);
  EXPECT_TRUE(exited());
  EXPECT_FALSE(fn_.CLOSECONNECTION());
  EXPECT_EQ(fn_.GETSTATUS(), 53);
}

TEST_F(PcnConnection, OpensThePcnPhoneAfterOneBandTimeOut) {
  const unsigned long start = elapsed_ms();
  ASSERT_TRUE(fn_.OPENCONNECTION()) << fn_.GETSTATUS();
  EXPECT_GE(elapsed_ms() - start, 1000u);
  EXPECT_EQ(rp258::phone_data()->band, rp258::kPcn);
  EXPECT_EQ(rp258::phone_data()->traffic_channel, 189);
  EXPECT_STREQ(main_.GETCELLULARTYPESTRING(), "PCN");
  EXPECT_STREQ(main_.GETPHONETYPESTRING(), "RPA-5");
  EXPECT_EQ(C_WPCIMAIN::GETPHONETYPE(), 7);
}

TEST_F(Connection, OpenWithoutThePortSettingsIsRefused) {
  fncore::core_state().port_ready = 0;
  EXPECT_FALSE(fn_.OPENCONNECTION());
  EXPECT_EQ(fn_.GETSTATUS(), 53);
  EXPECT_TRUE(fake_hlb::calls().empty());
}

TEST_F(Connection, BusRefusalsMapToTheirStatus) {
  fake_hlb::answers().unit_set = 1;
  EXPECT_FALSE(fn_.OPENCONNECTION());
  EXPECT_EQ(fn_.GETSTATUS(), 52);
  fake_hlb::answers().unit_set = 0;
  fake_hlb::answers().registration = 1;
  EXPECT_FALSE(fn_.OPENCONNECTION());
  EXPECT_EQ(fn_.GETSTATUS(), 53);
  EXPECT_EQ(rp258::phone_data(), nullptr);
}

TEST_F(Connection, NoMemoryForThePhoneDataIsAFailure) {
  g_refused_size = sizeof(rp258::U_PHONE_DATA);
  EXPECT_FALSE(fn_.OPENCONNECTION());
  EXPECT_EQ(fn_.GETSTATUS(), 2);
  EXPECT_EQ(core().connection_open, 0);
  EXPECT_TRUE(exited());
  EXPECT_TRUE(fn_.OPENCONNECTION());
}

TEST_F(Connection, PhoneWithoutSelfTestAnswersIsNotIdentified) {
  phone_.add_fault({Fault::Silent, 0x1F, 0xCC, 0, -1});
  EXPECT_FALSE(fn_.OPENCONNECTION());
  EXPECT_EQ(fn_.GETSTATUS(), 102);
  EXPECT_EQ(core().connection_open, 0);
  EXPECT_EQ(rp258::phone_data(), nullptr);
  EXPECT_TRUE(exited());
}

TEST_F(Connection, FailedNormalModeIsReported) {
  phone_.add_fault({Fault::Silent, 0x1F, 0x0D, 0, -1});  // no band answers
  EXPECT_FALSE(fn_.OPENCONNECTION());
  EXPECT_EQ(fn_.GETSTATUS(), 102);
  EXPECT_EQ(core().connection_open, 0);
}

TEST_F(Connection, FailedSelfTestClearsTheSummary) {
  phone_.results[4] = 7;
  ASSERT_TRUE(fn_.OPENCONNECTION());
  EXPECT_FALSE(C_WPCIMAIN::SELFTESTSOK());
}

// A first connection that could not read the identity binds no type: the
// same healthy phone opens afterwards, and its type is the one bound.
TEST_F(Connection, MissedIdentityOnTheFirstOpenBindsNoType) {
  phone_.add_fault({Fault::Silent, 0x1F, 0xC8, 0, 2});  // the version and identity texts
  ASSERT_TRUE(fn_.OPENCONNECTION()) << fn_.GETSTATUS();
  EXPECT_STREQ(rp258::identity_text(), "Error");
  EXPECT_EQ(rp258::first_phone_type(), 0);
  EXPECT_FALSE(C_WPCIMAIN::PHONETYPECHANGED());
  ASSERT_TRUE(fn_.CLOSECONNECTION());
  for (int open = 0; open < 2; ++open) {
    ASSERT_TRUE(fn_.OPENCONNECTION()) << open << " " << fn_.GETSTATUS();
    EXPECT_STREQ(rp258::identity_text(), "SN 2137 RPA-8XG KP381 GSM");
    EXPECT_EQ(rp258::first_phone_type(), 9);
    EXPECT_FALSE(C_WPCIMAIN::PHONETYPECHANGED());
    ASSERT_TRUE(fn_.CLOSECONNECTION());
  }
  // Bound now: another type is refused.
  phone_.texts.identity = "SN 2137 RPB-5XG";
  EXPECT_FALSE(fn_.OPENCONNECTION());
  EXPECT_EQ(fn_.GETSTATUS(), 53);
}

TEST_F(Connection, AnotherPhoneTypeIsNotIdentified) {
  ASSERT_TRUE(fn_.OPENCONNECTION());
  phone_.texts.identity = "SN 2137 RPB-5XG";
  EXPECT_FALSE(fn_.IDENTIFYPHONE());
  EXPECT_EQ(fn_.GETSTATUS(), 53);
  EXPECT_TRUE(C_WPCIMAIN::PHONETYPECHANGED());
}

TEST_F(Connection, IdentityWithoutRpKeepsTheDesignator) {
  ASSERT_TRUE(fn_.OPENCONNECTION());
  phone_.texts.identity = "SN 2137 XX RPA-8";
  ASSERT_TRUE(fn_.IDENTIFYPHONE());
  phone_.texts.identity = "no mark here";
  fn_.IDENTIFYPHONE();
  EXPECT_STREQ(core().designator, "RPA-8");
}

TEST_F(Connection, FaultLogRecord) {
  ASSERT_TRUE(fn_.OPENCONNECTION());
  C_270PCIFAULTLOG log;
  ASSERT_TRUE(log.READFROMPHONE()) << log.GETSTATUS();
  const FAULT_LOG_PHONE_DATA& r = log.record();
  EXPECT_STREQ(r.product_code, "0502345");
  EXPECT_STREQ(r.hardware_version, "0501");
  EXPECT_STREQ(r.serial_number, "440123456789012");
  EXPECT_STREQ(r.psn, "0012D687");
  EXPECT_STREQ(r.software_version, "2137 RPA-8X");
  EXPECT_STREQ(r.order_number, "1234567");
  EXPECT_STREQ(r.warranty_1, "1234");
  EXPECT_STREQ(r.warranty_3, "W0125");
  const char* tail = reinterpret_cast<const char*>(&r) + 74;
  EXPECT_TRUE(std::all_of(tail, tail + 20, [](char c) { return c == 0; }));
}

TEST_F(PcnConnection, FaultLogRecordOfAnotherTypeHasZeroDigits) {
  ASSERT_TRUE(fn_.OPENCONNECTION());
  C_270PCIFAULTLOG log;
  ASSERT_TRUE(log.READFROMPHONE());
  EXPECT_STREQ(log.record().warranty_1, "0000");
  EXPECT_STREQ(log.record().warranty_3, "0000");
}

TEST_F(Connection, FaultLogStopsWhenThePhoneStopsAnswering) {
  ASSERT_TRUE(fn_.OPENCONNECTION());
  phone_.add_fault({Fault::Silent, 0x1F, 0xC8, 0, -1});
  C_270PCIFAULTLOG log;
  EXPECT_FALSE(log.READFROMPHONE());
  EXPECT_EQ(log.GETSTATUS(), 102);
  EXPECT_STREQ(log.record().product_code, "0502345");
  EXPECT_STREQ(log.record().hardware_version, "");
  EXPECT_STREQ(log.record().psn, "");
}

TEST(PhoneType, ByTheModelMarks) {
  struct Case {
    const char* identity;
    WORD type;
    const char* text;
  };
  for (const Case& c : {Case{"x RPA-8 y", 9, "RPA-8"}, Case{"RPB-8", 10, "RPB-8"}, Case{"RPB-5 RPA-5", 8, "RPA-5"},
                        Case{"RPA-5", 7, "RPA-5"}, Case{"RPB-2XN", 4, "RPB-2"}, Case{"RPA-2XN", 5, "RPA-2"},
                        Case{"RPB-2EA", 6, "RPB-2"}, Case{"RPA-2", 2, "RPA-2"}, Case{"RPB-2", 3, "RPB-2"},
                        Case{"KP381", 1, "Unknown"}}) {
    fncore::copy_out(rp258::identity_text(), 201, c.identity);
    C_WPCIMAIN main;
    EXPECT_EQ(C_WPCIMAIN::GETPHONETYPE(), c.type) << c.identity;
    EXPECT_STREQ(main.GETPHONETYPESTRING(), c.text) << c.identity;
  }
  rp258::identity_text()[0] = 0;
}

TEST_F(Connection, ObjectsWithoutAConnectionAnswerNothing) {
  C_WPCIRF rf;
  EXPECT_EQ(rf.GETCHANNEL(), 0);
  EXPECT_EQ(rf.GETSTATUS(), 53);
  EXPECT_FALSE(rf.SETDATATOPHONE());
  EXPECT_FALSE(main_.ISLOCALMODE());
  EXPECT_EQ(main_.GETSTATUS(), 53);
  EXPECT_EQ(main_.GETCELLULARTYPE(), 0);
  // An object made under one connection keeps working under the next.
  ASSERT_TRUE(fn_.OPENCONNECTION());
  EXPECT_EQ(rf.GETCHANNEL(), 60);
  fn_.CLOSECONNECTION();
  EXPECT_EQ(rf.GETCHANNEL(), 0);
  ASSERT_TRUE(fn_.OPENCONNECTION());
  EXPECT_EQ(rf.GETCHANNEL(), 60);
}

TEST_F(Connection, LocalAndNormalMode) {
  ASSERT_TRUE(fn_.OPENCONNECTION());
  ASSERT_TRUE(main_.SETLOCALMODETOPHONE()) << main_.GETSTATUS();
  EXPECT_TRUE(main_.ISLOCALMODE());
  EXPECT_EQ(phone_.mode, sim::Rp258Phone::Mode::Local);
  ASSERT_TRUE(main_.SETNORMALMODETOPHONE()) << main_.GETSTATUS();
  EXPECT_FALSE(main_.ISLOCALMODE());
  EXPECT_EQ(phone_.mode, sim::Rp258Phone::Mode::Normal);
  EXPECT_EQ(rp258::phone_data()->continuous_channel, 60);
  EXPECT_TRUE(main_.SETMINIMUMMODETOPHONE());
  phone_.add_fault({Fault::Set, 0x1F, 0xCA, 0, 1, 1, 0});
  EXPECT_FALSE(main_.SETMINIMUMMODETOPHONE());
  EXPECT_EQ(main_.GETSTATUS(), 103);
  char dump[200];
  main_.GETPHONEDATADUMP(dump);
  EXPECT_STREQ(dump, "\r\nPhone Data Dump:\r\n\r\nProject.........: KP381\r\nCellular Type...: GSM\r\n"
                     "Revision Level..: Phase 1\r\n");
}

}  // namespace
}  // namespace rp258_test
