// The version query: over the buses of ktx.ini through the real KTX, its
// drivers and the emulated UARTs to the simulated devices, on virtual time;
// and through a loaded pair.
#include "phone_env.h"

#include <app/version_query.h>

#include <plat/clock.h>

#include <cstring>

namespace {

using phonetest::PhoneEnv;

// Clears the emulated ports before and after each test, since plat::pc keeps its state for the
// whole process and a line set up by one test would otherwise still be there in the next.
class VersionQueryTest : public PhoneEnv {
 protected:
  VersionQueryTest() : time_(100) { plat::pc::reset(); }
  ~VersionQueryTest() override { plat::pc::reset(); }

  // The station's buses and what hangs on each COM port.
  void Buses(const std::string& ktx_ini, const std::string& lines) {
    // Both files must be on disk before configure_from_system_ini runs. The reset between them
    // drops the lines of an earlier call, which matters where a table test calls this once per
    // row.
    station_.write("ktx.ini", ktx_ini);
    station_.write("windows/system.ini", "[386Enh]\r\n" + lines);
    plat::pc::reset();
    plat::pc::configure_from_system_ini();
  }

  vtest::VirtualTime time_;
};

TEST(ExtractLine, CountsLineFeedsSkipsLeadingBlanksAndKeepsFifteen) {
  struct Row {
    const char* reply;
    int n;
    const char* line;
  } rows[] = {
      {"V 05.10\n12-03-98\nRTA-5\nAS", 0, "V 05.10"},
      {"V 05.10\n12-03-98\nRTA-5\nAS", 2, "RTA-5"},
      {"V 05.10\r\n12-03-98\r\n RTA-5\r\nAS", 2, "RTA-5"},
      {"\nV 05.10\nRTB-5\nAS", 0, ""},
      {"\nV 05.10\nRTB-5\nAS", 2, "RTB-5"},
      {"ABCDEFGHIJKLMNOPQRST\nx", 0, "ABCDEFGHIJKLMNO"},
      {"one line", 3, ""},
      {"", 0, ""},
  };
  for (const Row& r : rows) {
    char field[16];
    // Filled with 'x' so that a missing terminator, or a field left untouched for an empty line,
    // fails the comparison. The 16 bytes hold 15 characters and the zero.
    std::memset(field, 'x', sizeof field);
    ExtractLine(r.reply, r.n, field);
    EXPECT_STREQ(field, r.line) << r.reply << " line " << r.n;
  }
}

struct ScanRow {
  const char* name;
  // [PORTS] gives a port its bus type and [PRIORITY] gives a slot its bus type, port and unit:
  // 0=6,1,31 makes slot 0 try bus type 6 on port 1, unit 31.
  const char* ktx_ini;
  const char* lines;
  WORD result;
  // Stays -1, with the type "NONE", in the rows where no slot yields a phone.
  int found_slot;
  const char* type;
};

TEST_F(VersionQueryTest, ScanOverTheBusesOfKtxIni) {
  // Slots are tried in ascending order until one answers. In the row with two failed slots, slot 0
  // uses port 2, which has no line, slot 1 uses port 3, whose device is absent, and slot 2 reaches
  // the phone on port 1.
  const ScanRow rows[] = {
      {"no entries", "[PORTS]\r\n1=6\r\n", "COM1Line=sim:busbox\r\n", 105, -1, "NONE"},
      {"port not assigned to the slot's bus type", "[PORTS]\r\n1=1\r\n[PRIORITY]\r\n0=6,1,31\r\n",
       "COM1Line=sim:busbox\r\n", 105, -1, "NONE"},
      {"bus box on COM1", "[PORTS]\r\n1=6\r\n[PRIORITY]\r\n0=6,1,31\r\n", "COM1Line=sim:busbox\r\n", 0, 0,
       "RTA-5"},
      {"phone on slot 2 after two failed slots",
       "[PORTS]\r\n1=6\r\n2=6\r\n3=6\r\n[PRIORITY]\r\n0=6,2,31\r\n1=6,3,31\r\n2=6,1,31\r\n",
       "COM1Line=sim:busbox,type=RTB-5\r\nCOM3Line=sim:busbox,present=0\r\n", 0, 2, "RTB-5"},
      {"a slot without a bus type ends the scan", "[PORTS]\r\n1=6\r\n[PRIORITY]\r\n0=6\r\n1=6,1,31\r\n",
       "COM1Line=sim:busbox\r\n", 105, -1, "NONE"},
      {"phone bus in the short format", "[PORTS]\r\n2=1\r\n[PRIORITY]\r\n0=1,2,29\r\n",
       "COM2Line=sim:phonebus,format=short,type=RTC-5\r\n", 0, 0, "RTC-5"},
      {"a reply beginning with a line feed", "[PORTS]\r\n1=6\r\n[PRIORITY]\r\n0=6,1,31\r\n",
       "COM1Line=sim:busbox,version=|V 05.10|RTD-2|AS\r\n", 0, 0, "RTD-2"},
  };
  for (const ScanRow& row : rows) {
    SCOPED_TRACE(row.name);
    Buses(row.ktx_ini, row.lines);
    // A new query for each row, so that the slot and type found for one row cannot satisfy the
    // next.
    C_PhoneVersionQuery query;
    EXPECT_EQ(query.Query(nullptr), row.result);
    EXPECT_EQ(query.GetFoundSlot(), row.found_slot);
    EXPECT_STREQ(query.GetPhoneType(), row.type);
  }
}

TEST_F(VersionQueryTest, SkippedSlotIsTracedAndFailedSlotLeavesKtxText) {
  // Slot 0 wants bus type 6 on port 1, which is assigned type 1, so it is skipped with a trace.
  // Slot 1 opens port 2 but its device is absent, and that failure is what ScanPorts returns.
  Buses("[PORTS]\r\n1=1\r\n2=6\r\n[PRIORITY]\r\n0=6,1,31\r\n1=6,2,31\r\n", "COM2Line=sim:busbox,present=0\r\n");
  C_PhoneVersionQuery query;
  EXPECT_EQ(query.ScanPorts(), KTX_NO_MESSAGE);
  EXPECT_TRUE(Traced("Port 1 not assigned a hardware"));
  char text[256];
  KTX_ERROR_NAME_GET(KTX_NO_MESSAGE, text, sizeof text);
  EXPECT_STREQ(query.GetReply(), text);
}

TEST_F(VersionQueryTest, PhoneBusUnit31RecordsItsPortAsTheSecondGenerationBus) {
  // Starts at port 1 so that reading back 3 proves the scan wrote the port on which it found the
  // phone.
  station_.write("vardo.ini", "[Z2BUS]\r\nPort=1\r\n");
  Buses("[PORTS]\r\n3=1\r\n[PRIORITY]\r\n0=1,3,31\r\n", "COM3Line=sim:phonebus,format=short\r\n");
  C_PhoneVersionQuery query;
  ASSERT_EQ(query.ScanPorts(), 0);
  EXPECT_EQ(C_IniReader().ReadZ2BusPort(), 3);
}

TEST_F(VersionQueryTest, SilentPhoneTimesOutAfterOneSecond) {
  Buses("[PORTS]\r\n1=6\r\n[PRIORITY]\r\n0=6,1,31\r\n", "COM1Line=sim:busbox,present=0\r\n");
  C_KtxLink link(6, 1, 31);
  ASSERT_EQ(link.GetStatus(), 0);
  char reply[64];
  const plat::clk::Micros before = plat::clk::now_us();
  EXPECT_EQ(link.RequestSoftwareVersion(reply, sizeof reply), KTX_NO_MESSAGE);
  const plat::clk::Micros waited = plat::clk::now_us() - before;
  EXPECT_GE(waited, 990'000u) << "the reply is awaited for one second";
  // The upper bound leaves room for overhead but rules out a second full wait of one second.
  EXPECT_LT(waited, 1'500'000u);
}

TEST_F(VersionQueryTest, ReplyCopyIsBoundedByTheBuffer) {
  // ktx.ini can stay empty because the link is given its bus type, port and unit directly.
  Buses("", "COM1Line=sim:busbox\r\n");
  C_KtxLink link(6, 1, 31);
  ASSERT_EQ(link.GetStatus(), 0);
  char reply[9];
  std::memset(reply, 'x', sizeof reply);
  // The call is told of 8 bytes although the array has 9: 7 characters and the zero fit, and the
  // ninth byte is the guard checked below.
  ASSERT_EQ(link.RequestSoftwareVersion(reply, 8), 0);
  EXPECT_EQ(std::strlen(reply), 7u);
  EXPECT_EQ(reply[8], 'x') << "nothing written past the buffer";
}

TEST_F(VersionQueryTest, UnsupportedBusTypeIsNeverOpened) {
  C_KtxLink link(2, 1, 0);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.GetStatus(), KTX_NOT_INITIALIZED);
  EXPECT_TRUE(Traced("KTX Bus type is not supported!"));
}

TEST_F(VersionQueryTest, ThroughTheLoadedPairWithAnOverlongText) {
  Product("RTA-5", "KP31X", "KP31X");
  ProvideFn("KP31X");
  ProvideUi("KP31XEN");
  // 300 characters on the first line, no terminator within the 255 given.
  Script("FN", "Version", std::string(300, 'A'));
  C_PhoneInterface pair("RTA-5", "EN", resources_);
  ASSERT_TRUE(pair.IsLoaded());
  C_PhoneVersionQuery query;
  ASSERT_EQ(query.Query(&pair), 0);
  EXPECT_EQ(std::strlen(query.GetReply()), 255u);
  EXPECT_STREQ(query.GetLine(1), "AAAAAAAAAAAAAAA");
  // The type is the third line of the reply. This text has only one, so the type is empty rather
  // than "NONE".
  EXPECT_STREQ(query.GetPhoneType(), "");

  // Each | in the script stands for a line break, so GetLine, which counts from 1, finds the type
  // at 3 and AS at 4.
  Script("FN", "Version", "V 05.10|12-03-98|RTB-5|AS");
  ASSERT_EQ(query.Query(&pair), 0);
  EXPECT_STREQ(query.GetPhoneType(), "RTB-5");
  EXPECT_STREQ(query.GetLine(4), "AS");

  // The library's status comes back unchanged as the result. The same query object is used again
  // on purpose: the type and lines of the successful call before must be gone.
  Script("FN", "Status", "19");
  EXPECT_EQ(query.Query(&pair), 19);
  EXPECT_STREQ(query.GetPhoneType(), "NONE");
  EXPECT_STREQ(query.GetLine(1), "");
}

}  // namespace
