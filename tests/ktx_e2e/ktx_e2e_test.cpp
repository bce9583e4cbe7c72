// KTX as the station uses it, on virtual time: the bus box through TV_MMT and
// the phone bus through HLB_MMT, to the simulated devices on COM1.
#include <ktx/ktx.h>

#include <plat/clock.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets up COM1 with nothing on it; a test that wants a device calls line() before KTX_INIT. In the
// results of KTX_INIT and KTX_EXIT the low byte is the status, 0 for success, and the high byte
// differs by bus: 6 for the bus box, 1 for the phone bus, 5 for KWX6.
class KtxEndToEnd : public ::testing::Test {
 protected:
  KtxEndToEnd() : time_(100) {
    plat::path::set_program_dir(VARDO_BIN_DIR);
    plat::pc::reset();
    plat::pc::set_com_port(1, 0x3F8, 4);
  }
  ~KtxEndToEnd() override {
    // Closes both connection numbers whatever the test did, so one that stopped at an assertion
    // leaves nothing open for the next. This happens while COM1 and the program directory are
    // still set.
    for (WORD c = 0; c < 2; ++c) KTX_EXIT(c);
    plat::pc::reset();
    plat::path::set_program_dir("");
  }
  void line(const std::string& spec) { ASSERT_TRUE(plat::pc::connect_line(1, spec)) << spec; }

  // The records the main program fills (its scan).
  static KTX_CONNECTION bus_box(WORD timeout_s = 1) {
    // Value-initialised, so every word not set below is zero.
    KTX_CONNECTION c{};
    c.bus_type = KTX_BUS_TRAVIX;
    c.word(KTX_W_TV_CONNECT_10) = 2;
    c.word(KTX_W_TV_COM_PORT) = 1;
    c.word(KTX_W_TV_CONNECT_TIMEOUT) = timeout_s;
    c.word(7) = 3;
    c.word(KTX_W_TV_FRAME_ID) = 31;
    c.word(KTX_W_TV_BIT_RATE) = 2;
    c.word(KTX_W_TV_CONNECT_13) = 6;
    return c;
  }
  static KTX_CONNECTION phone_bus(WORD registration_timeout) {
    KTX_CONNECTION c{};
    c.bus_type = KTX_BUS_ZBUS;
    c.word(KTX_W_ZBUS_BIT_RATE) = 2;
    c.word(KTX_W_ZBUS_COM_PORT) = 1;
    c.word(KTX_W_ZBUS_UNIT) = 29;
    c.word(KTX_W_ZBUS_ADDRESS) = 1;
    c.word(KTX_W_ZBUS_REG_TIMEOUT) = registration_timeout;
    c.word(KTX_W_ZBUS_RATE_WAIT) = 3;
    // The interrupt and the base address must agree with what the constructor gave COM1.
    c.word(KTX_W_ZBUS_IRQ) = 4;
    c.word(KTX_W_ZBUS_BASE) = 0x3F8;
    return c;
  }
  // The software-version request: type 0xD1 (short: code 3), data 00 03 00.
  static KTX_MESSAGE version_request(WORD format) {
    KTX_MESSAGE m{};
    m.msg_format = format;
    // The reply's type is the request's plus one in both formats: 0xD1 brings 0xD2, and 3 brings
    // 4. The two helpers have to be called with the same format.
    m.msg_type = format == KTX_MSG_FORMAT_EXTENDED ? 0xD1 : 3;
    m.src_dev = 0x10;
    m.extra_2 = 1;
    m.data_len = 3;
    // Bytes 0 and 2 stay zero from the initialisation, which makes the data 00 03 00.
    m.data[1] = 3;
    return m;
  }
  // Passed in as the reply record: its type is the one KTX_MSG_TYPE_CHECK is to accept, and the
  // exchange then overwrites the record.
  static KTX_MESSAGE expected(WORD format) {
    KTX_MESSAGE m{};
    m.msg_type = format == KTX_MSG_FORMAT_EXTENDED ? 0xD2 : 4;
    return m;
  }
  // The version text of a reply: after 00 03 (and, extended, after the two body bytes).
  static std::string text_of(const KTX_MESSAGE& m) {
    // An extended message counts its two body bytes in data_len, though the text starts at data +
    // 2 in either format. With data_len 20 the text has at most 16 characters extended and 18
    // short.
    const int body = m.msg_format == KTX_MSG_FORMAT_EXTENDED ? 2 : 0;
    const int n = m.data_len - body;
    // The test on n keeps a short reply from turning a negative length into a huge size_t.
    std::string s(reinterpret_cast<const char*>(m.data) + 2, n > 2 ? size_t(n - 2) : 0);
    return s.substr(0, s.find('\0'));
  }

  vtest::VirtualTime time_;
};

TEST_F(KtxEndToEnd, BusBoxConnectRegistrationAndVersion) {
  line("sim:busbox,type=E2E-1");
  KTX_CONNECTION c = bus_box();
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  EXPECT_EQ(KTX_REGISTRATION(0, 1000), KTX_OK);
  KTX_MESSAGE request = version_request(KTX_MSG_FORMAT_EXTENDED);
  KTX_MESSAGE reply = expected(KTX_MSG_FORMAT_EXTENDED);
  ASSERT_EQ(KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_CHECK, 1), KTX_OK);
  EXPECT_EQ(reply.data[0], 0);
  // The line feeds on both sides make sure the type fills a whole line of the version text.
  EXPECT_NE(text_of(reply).find("\nE2E-1\n"), std::string::npos) << text_of(reply);
  EXPECT_EQ(KTX_EXIT(0), 0x600);
}

TEST_F(KtxEndToEnd, BusBoxWithoutAPhone) {
  line("sim:busbox,present=0");
  KTX_CONNECTION c = bus_box();
  // The box itself answers, so opening succeeds; that no phone is there shows only in the
  // registration and the message exchange.
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  EXPECT_EQ(KTX_REGISTRATION(0, 1000), KTX_REGISTRATION_FAILED);
  KTX_MESSAGE request = version_request(KTX_MSG_FORMAT_EXTENDED);
  KTX_MESSAGE reply = expected(KTX_MSG_FORMAT_EXTENDED);
  EXPECT_EQ(KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_CHECK, 1), KTX_NO_MESSAGE);
}

TEST_F(KtxEndToEnd, NoBusBoxOnTheLine) {
  // No line() call comes first, so nothing answers on COM1. The format query afterwards checks
  // that a failed opening leaves no format behind.
  KTX_CONNECTION c = bus_box(1);
  EXPECT_EQ(KTX_INIT(&c), 0x667);
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_UNKNOWN);
}

// Faults on the line: the exchange completes, or fails with a status of its
// own, never with a wrong reply.
TEST_F(KtxEndToEnd, BusBoxExchangeUnderLineFaults) {
  struct {
    const char* faults;
    bool must_complete;
  } table[] = {{"nak:2", true},                // the version request is NAKed once
               {"drop:topc:40:1", false},      // a byte of the reply is lost: 113
               {"corrupt:frompc:60:1", true},  // the request is corrupted on its way
               {"drop:topc:2:2", false},       // the connect frame's ACK is cut
               {"corrupt:topc:0:400:7", false}};
  for (auto& row : table) {
    // Every row gets a new port and a new device, so its fault positions count from a fresh line.
    plat::pc::reset();
    plat::pc::set_com_port(1, 0x3F8, 4);
    line(std::string("sim:busbox,type=E2E-2,faults=") + row.faults);
    KTX_CONNECTION c = bus_box(3);
    const WORD opened = KTX_INIT(&c);
    if (row.must_complete) {
      EXPECT_EQ(opened, 0x600) << row.faults;
    }
    // A failed opening may only be 0x667, and there is no exchange to try. For a row that must
    // complete, the check above has already recorded the failure.
    if (opened != 0x600) {
      EXPECT_EQ(opened, 0x667) << row.faults;
      continue;
    }
    KTX_MESSAGE request = version_request(KTX_MSG_FORMAT_EXTENDED);
    KTX_MESSAGE reply = expected(KTX_MSG_FORMAT_EXTENDED);
    const WORD r = KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_CHECK, 3);
    if (row.must_complete) {
      EXPECT_EQ(r, KTX_OK) << row.faults;
    }
    // Success counts only with this device's own text in the reply; the one other result allowed
    // is KTX_NO_MESSAGE.
    if (r == KTX_OK) {
      EXPECT_NE(text_of(reply).find("\nE2E-2\n"), std::string::npos) << row.faults;
    } else {
      EXPECT_EQ(r, KTX_NO_MESSAGE) << row.faults;
    }
    // Closed in each round, since the next row opens connection 0 again.
    EXPECT_EQ(KTX_EXIT(0), 0x600) << row.faults;
  }
}

TEST_F(KtxEndToEnd, PhoneBusShortFormatAsTheScanUsesIt) {
  line("sim:phonebus,format=short,type=E2E-3");
  KTX_CONNECTION c = phone_bus(1);
  ASSERT_EQ(KTX_INIT(&c), 0x100);
  // The record doesn't name a format, so this shows that the opening found out the short one from
  // the phone; the request is then built to match.
  ASSERT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_KCP2);
  KTX_MESSAGE request = version_request(KTX_MSG_FORMAT_KCP2);
  KTX_MESSAGE reply = expected(KTX_MSG_FORMAT_KCP2);
  ASSERT_EQ(KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_CHECK, 1), KTX_OK);
  EXPECT_NE(text_of(reply).find("\nE2E-3\n"), std::string::npos) << text_of(reply);
  EXPECT_EQ(KTX_EXIT(0), 0x100);
}

TEST_F(KtxEndToEnd, PhoneBusExtendedFormatAsTheFirstFamilyUsesIt) {
  line("sim:phonebus,type=E2E-4");
  KTX_CONNECTION c = phone_bus(3);
  ASSERT_EQ(KTX_INIT(&c), 0x100);
  ASSERT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_EXTENDED);
  KTX_MESSAGE request = version_request(KTX_MSG_FORMAT_EXTENDED);
  request.dest_dev = 0;
  KTX_MESSAGE reply = expected(KTX_MSG_FORMAT_EXTENDED);
  ASSERT_EQ(KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_CHECK, 1), KTX_OK);
  // The request left its frame id at zero, yet the reply carries 0x1F, which is 31.
  EXPECT_EQ(reply.frame_id, 0x1F);
  EXPECT_NE(text_of(reply).find("\nE2E-4\n"), std::string::npos) << text_of(reply);
  EXPECT_EQ(KTX_EXIT(0), 0x100);
}

// KWX6 puts no registration on the bus; the phone answers in the short format.
TEST_F(KtxEndToEnd, Kwx6ThroughThePhoneBusDriver) {
  line("sim:phonebus,format=short,type=E2E-5");
  KTX_CONNECTION c = phone_bus(1);
  // The driver takes the same record as for the phone bus; only the bus type differs, and with it
  // the high byte of the results.
  c.bus_type = KTX_BUS_KWX6;
  ASSERT_EQ(KTX_INIT(&c), 0x500);
  KTX_MESSAGE request = version_request(KTX_MSG_FORMAT_KCP2);
  KTX_MESSAGE reply = expected(KTX_MSG_FORMAT_KCP2);
  ASSERT_EQ(KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_CHECK, 1), KTX_OK);
  EXPECT_NE(text_of(reply).find("\nE2E-5\n"), std::string::npos) << text_of(reply);
  EXPECT_EQ(KTX_EXIT(0), 0x500);
}

TEST_F(KtxEndToEnd, SilentPhoneBusFailsTheRegistration) {
  KTX_CONNECTION c = phone_bus(1);
  // With nothing on COM1 the status is 0x66, where the bus box gives 0x67.
  EXPECT_EQ(KTX_INIT(&c), 0x166);
}

}  // namespace
