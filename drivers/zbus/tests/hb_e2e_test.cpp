// The phone-bus driver against the simulated phone bus, through the emulated UART.
#include "hb_bench.h"

#include <plat/path.h>

#include <string>

namespace zbus::test {
namespace {

// The driver keeps its state outside this class, so SetUp and TearDown both clear it; otherwise
// the unit or format one test registered would carry over into the next.
class HbEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::pc::reset();
    hb_forget_for_tests();
    plat::path::set_program_dir(VARDO_BIN_DIR);
  }
  void TearDown() override {
    // The exit goes before the reset, since it writes to the UART and puts the interrupt vectors
    // back.
    _HB_EXIT();
    hb_forget_for_tests();
    plat::pc::reset();
    plat::path::set_program_dir("");
  }
  // Unit and rate are set before _HB_INIT, which programs the UART from them; rate code 2 gives
  // divisor 12, that is 9600 bit/s. A failed assertion leaves only this helper, and the calling
  // test carries on.
  void open(const std::string& line) {
    ASSERT_TRUE(plat::pc::connect_line(1, line)) << line;
    ASSERT_EQ(_HB_DEFAULT_UNIT_NUMBER_SET(29), 0);
    ASSERT_EQ(_HB_BIT_RATE_SET(2), 0);
    ltms_init_structure s{};
    std::memcpy(s.tag, kLtmsInitTag, sizeof kLtmsInitTag);
    s.com_port = 1;
    s.irq = 4;
    // Low byte first: 0xF8, 0x03 make the base 0x3F8.
    s.base[0] = 0xF8;
    s.base[1] = 0x03;
    _HB_INIT(reinterpret_cast<const BYTE*>(&s));
  }
  // Waits for a received frame of the type (byte 3); empty on time-out.
  Bytes wait_for(BYTE type, int timeout_ms) {
    const plat::clk::Micros until = plat::clk::now_us() + plat::clk::Micros(timeout_ms) * 1000;
    BYTE buf[1100];
    while (plat::clk::now_us() < until) {
      if (const WORD n = _HB_MSG_RECEIVE(buf)) {
        // A frame of another type is consumed and lost, so waits must follow the order of arrival.
        // The returned bytes still end with the checksum.
        if (n > 4 && buf[3] == type) return Bytes(buf, buf + n);
      }
      plat::clk::wait_us(1000);
    }
    return {};
  }
  vtest::VirtualTime vt_;
};

struct ShortCase {
  const char* name;
  const char* line;
};
class HbShortPhone : public HbEndToEnd, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(HbShortPhone, RegisterAndAskForTheVersion) {
  open(GetParam().line);
  ASSERT_EQ(_HB_REGISTRATION(1000), HB_REG_SHORT);
  // Destination, closing number and checksum are absent here: the driver adds them and puts the
  // unit into the first byte.
  const BYTE request[] = {0x01, 0x03, 0xE5, 0x00, 0x03, 0x00};
  ASSERT_EQ(_HB_MSG_SEND(request), 0);
  const Bytes reply = wait_for(0xE6, 2000);
  ASSERT_GT(reply.size(), 8u);
  // The unit sits in the upper five bits of a short destination byte: 0xE8 >> 3 = 29.
  EXPECT_EQ(reply[0] >> 3, 29);
  const std::string text(reply.begin() + 6, reply.end());
  EXPECT_NE(text.find("RTA-5"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Lines, HbShortPhone,
                         ::testing::Values(ShortCase{"plain", "sim:phonebus,format=short"},
                                           ShortCase{"lost_ack", "sim:phonebus,format=short,faults=drop:topc:9:5"},
                                           ShortCase{"corrupted", "sim:phonebus,format=short,faults=corrupt:frompc:13"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HbEndToEnd, ExtendedRegistrationAndVersion) {
  open("sim:phonebus");
  ASSERT_EQ(_HB_REGISTRATION(3000), HB_REG_EXTENDED);
  EXPECT_EQ(hb_probe().format, 1);
  // The driver replaces byte 2 with its own unit. The length 5 stands low byte first and counts
  // the bytes after it.
  const BYTE request[] = {0x1F, 0x00, 0x10, 0xD1, 0x05, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00};
  ASSERT_EQ(_HB_MSG_SEND(request), 0);
  const Bytes reply = wait_for(0xD2, 2000);
  ASSERT_GT(reply.size(), 12u);
  EXPECT_EQ(reply[1], 29);
  const std::string text(reply.begin() + 10, reply.end());
  EXPECT_NE(text.find("RTA-5"), std::string::npos) << text;
}

TEST_F(HbEndToEnd, ShortRegistrationGivesTheUnitTheBusAsks) {
  // open() asked for unit 29, so a 5 afterwards can only come from the phone's answer.
  open("sim:phonebus,format=short,give=5");
  ASSERT_EQ(_HB_REGISTRATION(1000), HB_REG_SHORT);
  EXPECT_EQ(hb_probe().own_unit, 5);
}

}  // namespace
}  // namespace zbus::test
