// The first family's requests as KP31X makes them, through the real KTX and
// bus drivers and the emulated COM1, to the simulated first-family phone
// ("model=kp31x") behind the simulated bus box and the phone bus (extended
// format), on virtual time.
#include "ddi/ddi.h"
#include "msg/msg.h"
#include "pci/pci_wrappers.h"

#include <ktx/ktx.h>

#include <plat/clock.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Bus { BusBox, PhoneBus };

std::string bus_name(Bus b) { return b == Bus::BusBox ? "busbox" : "phonebus"; }

class Kp31xEndToEnd : public ::testing::TestWithParam<Bus> {
 protected:
  Kp31xEndToEnd() : time_(100) {
    plat::path::set_program_dir(VARDO_BIN_DIR);
    msg_buffer = MSG_BUFFER{};
    pci_last_error_set(0, "");
  }
  ~Kp31xEndToEnd() override { close(); plat::path::set_program_dir(""); }

  // COM1 with the phone on the line; `extra` adds arguments (faults=...).
  void plug(const std::string& extra = "") {
    plat::pc::reset();
    plat::pc::set_com_port(1, 0x3F8, 4);
    const std::string spec = "sim:" + bus_name(GetParam()) + ",model=kp31x,type=KPE-7" + extra;
    ASSERT_TRUE(plat::pc::connect_line(1, spec)) << spec;
  }

  // Opens the library's connection as the family's connection object does:
  // the record in the message area, 200 ms after the bus start and, on the
  // bus box, the registration.
  WORD open() {
    KTX_CONNECTION& c = msg_buffer.connection;
    c = KTX_CONNECTION{};
    if (GetParam() == Bus::BusBox) {
      c.bus_type = KTX_BUS_TRAVIX;
      c.word(KTX_W_TV_CONNECT_10) = 2;
      c.word(KTX_W_TV_COM_PORT) = 1;
      c.word(KTX_W_TV_CONNECT_TIMEOUT) = 3;
      c.word(7) = 3;
      c.word(KTX_W_TV_FRAME_ID) = 31;
      c.word(KTX_W_TV_BIT_RATE) = 2;
      c.word(KTX_W_TV_CONNECT_13) = 6;
    } else {
      c.bus_type = KTX_BUS_ZBUS;
      c.word(KTX_W_ZBUS_BIT_RATE) = 2;
      c.word(KTX_W_ZBUS_COM_PORT) = 1;
      c.word(KTX_W_ZBUS_UNIT) = 29;
      c.word(KTX_W_ZBUS_ADDRESS) = 1;
      c.word(KTX_W_ZBUS_REG_TIMEOUT) = 3;
      c.word(KTX_W_ZBUS_RATE_WAIT) = 3;
      c.word(KTX_W_ZBUS_IRQ) = 4;
      c.word(KTX_W_ZBUS_BASE) = 0x3F8;
    }
    const WORD rc = KTX_INIT(&c) & 0xFF;
    plat::clk::wait_us(200000);
    if (rc != KTX_OK) return rc;
    open_ = true;
    if (GetParam() == Bus::BusBox) return KTX_REGISTRATION(c.connection, 1000);
    return KTX_MSG_FORMAT_GET(c.connection) == KTX_MSG_FORMAT_EXTENDED ? KTX_OK
                                                                        : KTX_UNKNOWN_MSG_FORMAT;
  }
  void close() {
    if (open_) KTX_EXIT(msg_buffer.connection.connection);
    open_ = false;
  }

  static std::string text() { return pci_last_error_text_get(); }

  vtest::VirtualTime time_;
  bool open_ = false;
};

INSTANTIATE_TEST_SUITE_P(Buses, Kp31xEndToEnd, ::testing::Values(Bus::BusBox, Bus::PhoneBus),
                         [](const auto& info) { return bus_name(info.param); });

TEST_P(Kp31xEndToEnd, VersionInformation) {
  plug();
  ASSERT_EQ(open(), KTX_OK);
  char version[120] = {};
  BYTE status = 0xFF;
  ASSERT_EQ(msg_loc_info_read(1, reinterpret_cast<BYTE*>(version), sizeof version - 1, &status),
            KTX_OK);
  EXPECT_EQ(status, 0);
  EXPECT_NE(std::string(version).find("\nKPE-7\n"), std::string::npos) << version;
  // The hardware version, a four-digit text.
  char hardware[8] = {};
  ASSERT_EQ(msg_loc_info_read(5, reinterpret_cast<BYTE*>(hardware), 5, &status), KTX_OK);
  EXPECT_STREQ(hardware, "0512");
  EXPECT_EQ(text(), "");
}

TEST_P(Kp31xEndToEnd, MemoryRead) {
  plug();
  ASSERT_EQ(open(), KTX_OK);
  BYTE mode = 0, length = 0, data[4] = {};
  DWORD address = 0;
  ASSERT_EQ(msg_loc_memory_read(1, 257, 2, &mode, &address, &length, data), KTX_OK);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(address, 257u);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(data[0] << 8 | data[1], 2366);
  // A block the phone does not hold comes back empty, and the buffer stays as it was.
  data[0] = 0xEE;
  ASSERT_EQ(msg_loc_memory_read(1, 0x999, 4, &mode, &address, &length, data), KTX_OK);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(data[0], 0xEE);
}

TEST_P(Kp31xEndToEnd, ShortCodeMemoryEntryWriteAndReadBack) {
  plug();
  ASSERT_EQ(open(), KTX_OK);
  ASSERT_EQ(pci_ddi_scm_entry_write(PCI_SCM_PHONE, 7, ScmNumber{"+358401234567"},
                                    ScmName{"Anna Virta"}, 3),
            0)
      << text();
  char number[31] = {}, name[21] = {};
  BYTE group = 0;
  ASSERT_EQ(pci_ddi_scm_entry_read(PCI_SCM_PHONE, 7, ScmNumberArea{number, 31},
                                   ScmNameArea{name, 21}, &group),
            0)
      << text();
  EXPECT_STREQ(number, "+358401234567");
  EXPECT_STREQ(name, "Anna Virta");
  EXPECT_EQ(group, 3);
  // A location never written: the phone refuses, and the areas keep what they held.
  EXPECT_EQ(pci_ddi_scm_entry_read(PCI_SCM_PHONE, 8, ScmNumberArea{number, 31},
                                   ScmNameArea{name, 21}, &group),
            17);
  EXPECT_EQ(text(), "pci_ddi_scm_entry_read: 'status 142 != OK'");
  EXPECT_STREQ(number, "+358401234567");
}

// Faults on the line while the library reads a memory block: the exchange
// completes with the phone's data, or fails with "no response" (129) and the
// builder's text; it never ends with a wrong reply. The line counts
// characters from the connection's opening: on the bus box the request's
// frame is from-PC characters 49..70 and the box's ACK of it to-PC 41..44,
// its reply from 45; on the phone bus the request is from-PC 26..42, and the
// PC sees its echo at 44..60, then the phone's ACK at 61..66 and the reply.
TEST_P(Kp31xEndToEnd, MemoryReadUnderLineFaults) {
  struct Row {
    const char* what;
    const char* faults;
    bool must_complete;
  };
  const std::vector<Row> box = {
      {"a byte of the request corrupted: NAK and resend", "corrupt:frompc:55:1", true},
      {"the box's ACK lost", "drop:topc:41:4", true},
      {"a byte of the reply lost", "drop:topc:50:1", false},
  };
  const std::vector<Row> wire = {
      {"a byte of the request corrupted: no ACK, resend", "corrupt:frompc:30:1", true},
      {"a byte of the phone's ACK lost", "drop:topc:62:1", false},
      {"a byte of the reply lost", "drop:topc:75:1", false},
  };
  for (const Row& row : GetParam() == Bus::BusBox ? box : wire) {
    SCOPED_TRACE(row.what);
    close();
    plug(std::string(",faults=") + row.faults);
    ASSERT_EQ(open(), KTX_OK);
    BYTE data[2] = {0xEE, 0xEE};
    const WORD rc = pci_mem_block_read(258, 257, data, 2);
    if (row.must_complete) {
      EXPECT_EQ(rc, 0);
    }
    if (rc == 0) {
      EXPECT_EQ(data[0] << 8 | data[1], 2366);
      EXPECT_EQ(text(), "");
    } else {
      EXPECT_EQ(rc, 129);
      EXPECT_EQ(text(), "msg_loc_memory_read: ktx_msg_io: 'status != KTX_OK'");
      EXPECT_EQ(data[0], 0xEE);
    }
  }
}

// The bus box answers the library's own registration request itself.
class BusBoxOnly : public Kp31xEndToEnd {};
INSTANTIATE_TEST_SUITE_P(Box, BusBoxOnly, ::testing::Values(Bus::BusBox),
                         [](const auto& info) { return bus_name(info.param); });

TEST_P(BusBoxOnly, RegistrationRequest) {
  plug();
  ASSERT_EQ(open(), KTX_OK);
  pci_last_error_set(55, "before");
  EXPECT_EQ(msg_ktx_registration(), KTX_OK);
  EXPECT_EQ(pci_last_error_code_get(), 55);
  EXPECT_EQ(text(), "before");
}

}  // namespace
