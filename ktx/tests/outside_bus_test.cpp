// KTX over the outside fast-bus and link drivers, through the emulated COM
// port, to their simulated peers.
#include "fakes.h"

#include <plat/path.h>
#include <plat/pc.h>

#include <tlink_peer.h>
#include <yq_peer.h>

#include <cstring>
#include <string>

namespace ktx::test {
namespace {

sim::YqPeer* g_yq = nullptr;
sim::TlinkPeer* g_tlink = nullptr;

class OutsideBus : public KtxTest {
 protected:
  OutsideBus() {
    plat::path::set_program_dir(VARDO_BIN_DIR);
    plat::pc::reset();
    plat::pc::set_com_port(2, 0x2F8, 3);
    plat::line::register_factory("test-yq", [](const std::string& args) {
      auto p = std::make_unique<sim::YqPeer>(args);
      g_yq = p.get();
      return p;
    });
    plat::line::register_factory("test-tlink", [](const std::string&) {
      auto p = std::make_unique<sim::TlinkPeer>();
      g_tlink = p.get();
      return p;
    });
  }
  ~OutsideBus() override {
    reset_state();
    unload_all_adapters();
    plat::pc::reset();
    plat::path::set_program_dir("");
  }
  // The version request of the station: type 0xD1, data 00 03 00.
  static KTX_MESSAGE version_request() {
    KTX_MESSAGE m = message(0xD1, {0x00, 0x03, 0x00});
    m.src_dev = 0x10;
    m.extra_2 = 1;
    return m;
  }
  static std::string text_of(const KTX_MESSAGE& m, int from, int data_bytes) {
    return std::string(reinterpret_cast<const char*>(m.data) + from, size_t(data_bytes - from));
  }
};

TEST_F(OutsideBus, FastBusRegistersSaysUUAndAnswersTheVersionRequest) {
  ASSERT_TRUE(plat::pc::connect_line(2, "sim:test-yq"));
  KTX_CONNECTION c = fast_record(KTX_BUS_YBUS_UU);
  ASSERT_EQ(KTX_INIT(&c), 0x300);
  ASSERT_NE(g_yq, nullptr);
  EXPECT_EQ(g_yq->registrations, 1);
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), 1);
  plat::clk::wait_us(5000);
  EXPECT_EQ(std::string(g_yq->raw_in.begin(), g_yq->raw_in.end()), "UU");

  KTX_MESSAGE request = version_request();
  KTX_MESSAGE reply = message(0xD2, {0x00});
  ASSERT_EQ(KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_DATA_1_CHECK, 1), KTX_OK);
  EXPECT_EQ(reply.frame_id, 0x1E);
  EXPECT_EQ(reply.dest_dev, 0x10);
  EXPECT_EQ(reply.extra_2, 1);
  // data_len counts the two body bytes: the data is data_len - 2 bytes.
  EXPECT_EQ(text_of(reply, 2, reply.data_len - 2), "V 1.00\n26-12-26\nsim fast bus\n");

  EXPECT_EQ(KTX_COMMAND(0, 0), KTX_OK);
  plat::clk::wait_us(5000);
  EXPECT_EQ(g_yq->raw_in.size(), 4u);
  ASSERT_EQ(KTX_EXIT(0), 0x300);
}

TEST_F(OutsideBus, FastBusPeerThatNeverAnswersFailsTheRegistration) {
  for (const char* line : {"sim:test-yq,silent", "sim:test-yq,refuse"}) {
    ASSERT_TRUE(plat::pc::connect_line(2, line));
    KTX_CONNECTION c = fast_record(KTX_BUS_YBUS);
    EXPECT_EQ(KTX_INIT(&c), 0x266) << line;
    // The port was closed again: a second open gets as far as the registration.
    EXPECT_EQ(KTX_INIT(&c), 0x266) << line;
    EXPECT_EQ(g_yq->registrations, 2) << line;
  }
}

TEST_F(OutsideBus, FastBusWithoutAPeerTimesOut) {
  KTX_CONNECTION c = fast_record(KTX_BUS_YBUS);
  EXPECT_EQ(KTX_INIT(&c), 0x266);
}

TEST_F(OutsideBus, LinkCarriesAMessageBothWays) {
  ASSERT_TRUE(plat::pc::connect_line(2, "sim:test-tlink"));
  KTX_CONNECTION c = connection(KTX_BUS_TLINK);
  c.word(KTX_W_TLINK_WORD_6) = 2;  // the COM port
  c.word(KTX_W_TLINK_BIT_RATE) = 4;
  ASSERT_EQ(KTX_INIT(&c), 0x400);
  KTX_MESSAGE request = version_request();
  request.frame_id = 0x1E;
  request.dest_dev = 0x0102;
  KTX_MESSAGE reply = message(0xD2, {0x00});
  ASSERT_EQ(KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_DATA_1_CHECK, 1), KTX_OK);
  EXPECT_EQ(g_tlink->messages, 1);
  EXPECT_EQ(reply.frame_id, 0x1E);
  EXPECT_EQ(reply.src_dev, 0x0102);
  EXPECT_EQ(reply.dest_dev, 0x10);
  EXPECT_EQ(text_of(reply, 2, reply.data_len), "V 1.00\n26-12-26\nsim link\n");

  KTX_MESSAGE echo = message(0x40, {1, 2, 3, 4, 5, 6, 7});
  KTX_MESSAGE back = message(0x41);
  ASSERT_EQ(KTX_MSG_IO(0, &echo, &back, KTX_MSG_TYPE_CHECK, 1), KTX_OK);
  EXPECT_EQ(back.data_len, 7);
  EXPECT_EQ(back.data[6], 7);
  ASSERT_EQ(KTX_EXIT(0), 0x400);
}

// A message of every size class goes to the peer and comes back whole. The
// peer reads and writes the framing with code of its own, so a fault in the
// drivers' framing (a length above 255 in the wrong byte order, a check byte
// over the wrong bytes, a start byte inside the data) fails here.
struct EchoCase {
  const char* name;
  bool link;  // else the fast bus
  int data_bytes;
};
class OutsideBusEcho : public OutsideBus, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(OutsideBusEcho, MessageComesBackWhole) {
  const EchoCase& c = GetParam();
  KTX_CONNECTION conn;
  if (c.link) {
    ASSERT_TRUE(plat::pc::connect_line(2, "sim:test-tlink"));
    conn = connection(KTX_BUS_TLINK);
    conn.word(KTX_W_TLINK_WORD_6) = 2;  // the COM port
    conn.word(KTX_W_TLINK_BIT_RATE) = 4;
  } else {
    ASSERT_TRUE(plat::pc::connect_line(2, "sim:test-yq"));
    conn = fast_record();
  }
  const WORD opened = KTX_INIT(&conn);
  ASSERT_EQ(opened, c.link ? 0x400 : 0x300);
  std::vector<BYTE> data(std::size_t(c.data_bytes));
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i + 0x7A);  // start and kind bytes among them
  KTX_MESSAGE request = message(0x40, data);
  request.frame_id = 0x1E;
  KTX_MESSAGE reply = message(0x41);
  ASSERT_EQ(KTX_MSG_IO(0, &request, &reply, KTX_MSG_TYPE_CHECK, 1), KTX_OK);
  // The fast bus counts its two body bytes in the length.
  ASSERT_EQ(reply.data_len, c.data_bytes + (c.link ? 0 : 2));
  EXPECT_EQ(std::vector<BYTE>(reply.data, reply.data + c.data_bytes), data);
  ASSERT_EQ(KTX_EXIT(0), opened);
}

// A frame's payload is the data and 8 header bytes on either bus; the fast
// bus's own body length counts 2 bytes more.
INSTANTIATE_TEST_SUITE_P(Cases, OutsideBusEcho,
                         ::testing::Values(EchoCase{"fast_short", false, 7},
                                           EchoCase{"fast_255", false, 247},
                                           EchoCase{"fast_256", false, 248},
                                           EchoCase{"fast_body_256", false, 254},
                                           EchoCase{"fast_longest", false, 1000},
                                           EchoCase{"link_short", true, 7},
                                           EchoCase{"link_255", true, 247},
                                           EchoCase{"link_256", true, 248},
                                           EchoCase{"link_longest", true, 1024}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(OutsideBus, LinkRefusesAPortOutsideOneToFour) {
  KTX_CONNECTION c = connection(KTX_BUS_TLINK);
  c.word(KTX_W_TLINK_WORD_6) = 5;
  EXPECT_EQ(KTX_INIT(&c), 0x47B);
}

}  // namespace
}  // namespace ktx::test
