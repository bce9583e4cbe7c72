// The connection object: the order of the priority slots, the bus-box and
// phone-bus opens, the flash-only state, the version check, identification,
// closing; and the fault-log record gathered from the phone.
#include "fn_fixture.h"

#include <kp31x/callsim.h>
#include <kp31x/flash.h>

#include <plat/clock.h>

#include <cstring>
#include <functional>

namespace {

using Connection = FnTest;

// No bus is told to answer, so every open fails and the recorded opens show the whole order. The
// slot in ProductFound comes first, then the others upward without repeating it.
TEST_F(Connection, SlotsAreTriedFromProductFoundThenUpwardEachOnce) {
  const struct {
    WORD product_found;
    int configured;  // slots 0..n-1 hold a phone bus on COM (slot + 1)
    std::vector<WORD> order;
  } table[] = {
      {2, 4, {102, 100, 101, 103}},
      {0, 4, {100, 101, 102, 103}},
      {3, 4, {103, 100, 101, 102}},
      {5, 4, {}},  // a ProductFound slot without a bus ends the list at once
      {12, 2, {100, 101}},
  };
  // A ProductFound of 12 is outside the ten slots, so the search simply starts at slot 0. A value
  // of 5 is a valid slot without a bus, and that ends the search before any open.
  for (const auto& row : table) {
    fake_open::reset();
    // All ten slots are emptied, or buses from the row before would be tried as well.
    for (WORD s = 0; s < 10; ++s) st().bus_type[s] = 0;
    for (int s = 0; s < row.configured; ++s) slot(WORD(s), KTX_BUS_ZBUS, WORD(s % 4 + 1));
    st().product_found = row.product_found;
    EXPECT_FALSE(fn().OPENCONNECTION());
    std::vector<WORD> ports;
    // Slot 2 sits on COM 3 and is recorded as 103. Taking 1 off gives 102, so the last digit is
    // the slot number.
    for (WORD p : fake_open::inits()) ports.push_back(WORD(p - 1));
    EXPECT_EQ(ports, row.order) << "ProductFound " << row.product_found;
    EXPECT_EQ(st().connection, 0);
  }
}

// All three opens fail, so one call walks through the slots and leaves one connection record for
// each bus type. The table then checks single words, whose positions differ between the bus types.
TEST_F(Connection, TheRecordOfEachBusType) {
  slot(0, KTX_BUS_ZBUS, 2);
  slot(1, KTX_BUS_YBUS_UU, 3);
  slot(2, KTX_BUS_TRAVIX, 4);
  // The value 31 belongs to slot 2 and must turn up in word 10 of the third record.
  ui().SETTRAVIXBUS(2, 31);
  EXPECT_FALSE(fn().OPENCONNECTION());
  std::vector<KTX_CONNECTION> records;
  for (const auto& c : fake_open::calls())
    if (c.what == "init") records.push_back(c.record);
  // The table indexes records 0 to 2, so a smaller number has to stop the test here.
  ASSERT_EQ(records.size(), 3u);
  // The last addresses follow the port of each slot: COM 2 gives 0x2F8, COM 3 gives 0x3E8 and COM
  // 4 gives 0x2E8, the same values SETPORT fills in when no address is given.
  const struct {
    int record, word;
    WORD value;
  } table[] = {
      {0, 1, 1}, {0, 4, 2}, {0, 5, 2}, {0, 6, 29}, {0, 7, 1}, {0, 9, 3}, {0, 10, 3}, {0, 11, 3}, {0, 12, 0x2F8},
      {1, 1, 3}, {1, 4, 25000}, {1, 5, 0}, {1, 6, 2000}, {1, 7, 0}, {1, 8, 3}, {1, 9, 6}, {1, 12, 1},
      {1, 13, 4}, {1, 14, 0x3E8},
      {2, 1, 6}, {2, 4, 2}, {2, 5, 4}, {2, 6, 3}, {2, 8, 3}, {2, 9, 0x2E8}, {2, 10, 31}, {2, 11, 2}, {2, 12, 6},
  };
  for (const auto& row : table)
    EXPECT_EQ(records[row.record].word(row.word), row.value) << row.record << ":" << row.word;
}

TEST_F(Connection, ABusBoxOpensRegistersAndStartsTheProcedures) {
  slot(0, KTX_BUS_TRAVIX);
  fake_open::bus_answers(KTX_BUS_TRAVIX, 0);
  // Taken before the open so that the wait of 200 ms, 200000 in microseconds, is part of the
  // measured time. Only a lower bound is checked, as a slow machine may take longer.
  const plat::clk::Micros t0 = plat::clk::now_us();
  ASSERT_TRUE(fn().OPENCONNECTION());
  EXPECT_GE(plat::clk::now_us() - t0, 200000);  // the wait before the registration
  EXPECT_EQ(st().connection, 1);
  EXPECT_EQ(st().identified, 1);
  EXPECT_FALSE(C_31XPCIMAIN::ISFLASHONLY());
  ASSERT_NE(phone_data, nullptr);
  std::vector<std::string> what;
  for (const auto& c : fake_open::calls()) what.push_back(c.what);
  // The order matters: the version is checked before any bus is opened, and registration needs an
  // open connection.
  EXPECT_EQ(what, (std::vector<std::string>{"version", "init", "registration"}));
  EXPECT_EQ(fake_open::calls()[2].value, 1000);
  EXPECT_EQ(st().box_record.bus_type, KTX_BUS_TRAVIX);
}

// A failed registration is not a failed open: the call returns TRUE with status 0 and the
// connection flag set, but KTX is closed again and there is no phone record. Callers must ask
// ISFLASHONLY before they count on phone data.
TEST_F(Connection, ARegistrationFailureLeavesTheFlashOnlyStateUntilTheNextOpen) {
  slot(0, KTX_BUS_TRAVIX);
  fake_open::bus_answers(KTX_BUS_TRAVIX, 0);
  fake_open::registration(KTX_REGISTRATION_FAILED);
  EXPECT_TRUE(fn().OPENCONNECTION());
  EXPECT_EQ(fn().GETSTATUS(), 0);
  EXPECT_EQ(st().connection, 1);
  EXPECT_TRUE(C_31XPCIMAIN::ISFLASHONLY());
  EXPECT_EQ(C_31XPCIMAIN::M_BFLASHONLY, 1);
  EXPECT_FALSE(fake_open::is_open());  // no KTX connection held
  EXPECT_EQ(phone_data, nullptr);
  C_31XPCIMAIN& m = ui();
  // With phone_data null these two must still answer, with FALSE and 0.
  EXPECT_FALSE(m.ISLOCALMODE());
  EXPECT_EQ(m.GETCELLULARTYPE(), 0);
  // The flash-only state is not permanent: the next open registers again and clears it.
  fake_open::registration(KTX_OK);
  EXPECT_TRUE(fn().OPENCONNECTION());
  EXPECT_FALSE(C_31XPCIMAIN::ISFLASHONLY());
}

TEST_F(Connection, AFailedProcedureStartClosesTheBusAndTriesTheNext) {
  slot(0, KTX_BUS_TRAVIX);
  slot(1, KTX_BUS_ZBUS);
  fake_open::bus_answers(KTX_BUS_TRAVIX, 0);
  fake_open::bus_answers(KTX_BUS_ZBUS, 0);
  // The limit of one lets only the first query go unanswered, so the second bus finds a phone that
  // replies.
  phone.stay_silent(0x40, 100, -1, 1);  // the first mode query goes unanswered
  EXPECT_TRUE(fn().OPENCONNECTION());
  std::vector<std::string> what;
  for (const auto& c : fake_open::calls()) what.push_back(c.what);
  // The bus that failed is closed before the next is opened. The version is checked once for the
  // whole call, and the phone bus needs no registration.
  EXPECT_EQ(what, (std::vector<std::string>{"version", "init", "registration", "exit", "init"}));
  EXPECT_EQ(msg_buffer.connection.bus_type, KTX_BUS_ZBUS);
  // The second open made the whole record, not the first's half of it.
  ASSERT_NE(phone_data, nullptr);
  EXPECT_NE(pciSystem, nullptr);
  EXPECT_EQ(phone_data->sleep_time, 2000);
  EXPECT_EQ(phone_data->base_offset, 20.0f);
  EXPECT_TRUE(fn().IDENTIFYPHONE()) << fn().GETSTATUS();
}

// A failed first mode query leaves no record behind, so the next open makes
// it whole.
TEST_F(Connection, AFailedOpenLeavesNoHalfRecord) {
  // Each fault strikes once, so the second kp310_init meets a healthy phone without the fault
  // being cleared.
  const struct {
    const char* name;
    std::function<void(sim::Kp31xPhone&)> fault;
  } rows[] = {
      {"no answer", [](sim::Kp31xPhone& p) { p.stay_silent(0x40, 100, -1, 1); }},
      {"unknown phone type", [](sim::Kp31xPhone& p) { p.answer_wrongly(0x40, 100, -1, [](Bytes& r) { r[4] = 77; }, 1); }},
  };
  ASSERT_TRUE(open_box());
  // Dropping only the record lets kp310_init run by itself on the connection that is still open.
  pci_destructor();  // the connection stays, its record goes
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    phone.clear_faults();
    row.fault(phone);
    EXPECT_NE(kp310_init(), 0);
    // Both pointers must be null after a failure; one left set would make the next start take a
    // partly filled record for a finished one.
    EXPECT_EQ(phone_data, nullptr);
    EXPECT_EQ(pciSystem, nullptr);
    EXPECT_EQ(kp310_init(), 0) << text();
    ASSERT_NE(phone_data, nullptr);
    EXPECT_NE(pciSystem, nullptr);
    EXPECT_EQ(phone_data->sleep_time, 2000);
    EXPECT_EQ(phone_data->cellular_type, 8);
    // The next row expects to begin without a record, as this one did.
    pci_destructor();
  }
}

// KTX_EXIT goes only to a connection this library opened: after a failed
// KTX_INIT the record still holds the index from before, which may be another
// module's open connection by then.
TEST_F(Connection, OnlyAConnectionTheLibraryOpenedIsClosed) {
  // Collects the connection number of each KTX_EXIT, so a second close or a close of the wrong
  // connection shows up in the list.
  auto exits = [] {
    std::vector<WORD> out;
    for (const auto& c : fake_open::calls())
      if (c.what == "exit") out.push_back(c.value);
    return out;
  };
  const struct {
    const char* name;
    std::function<void()> run;
    std::vector<WORD> exits;  // the connection of each KTX_EXIT
  } table[] = {
      {"bus-box init fails with an index left from before",
       [this] {
         slot(0, KTX_BUS_TRAVIX);
         fake_open::bus_answers(KTX_BUS_TRAVIX, KTX_HARDWARE_SUPPORT_PROBLEM);
         // Plants a number as if left over from before. The failed KTX_INIT opened nothing, so
         // connection 1 must not be closed and the list stays empty.
         msg_buffer.connection.connection = 1;
         EXPECT_FALSE(fn().OPENCONNECTION());
       },
       {}},
      {"registration fails, then the flash class prepares",
       [this] {
         slot(0, KTX_BUS_TRAVIX);
         fake_open::bus_answers(KTX_BUS_TRAVIX, 0);
         fake_open::registration(KTX_REGISTRATION_FAILED);
         EXPECT_TRUE(fn().OPENCONNECTION());  // flash only: closed at once
         C_31XPCIFLASH f;
         // The connection was already closed when registration failed, so preparing the flash must
         // not close it again: one exit, for connection 0.
         f.SETTESTON();
       },
       {0}},
      {"the flash class reconnects and the bus box does not open",
       [this] {
         ASSERT_TRUE(open_box());
         C_31XPCIFLASH f;
         f.SETTESTON();  // closes the library's connection
         fake_open::bus_answers(KTX_BUS_TRAVIX, KTX_HARDWARE_SUPPORT_PROBLEM);
         // The first step closed the connection and this reopening fails, so there is nothing left
         // to close and the single exit stands.
         EXPECT_FALSE(f.SETTESTOFF());
       },
       {0}},
      {"a failed close after the flash class closed KTX",
       [this] {
         ASSERT_TRUE(open_box());
         {
           C_31XPCIFLASH f;
           f.SETTESTON();
         }
         EXPECT_FALSE(fn().CLOSECONNECTION());
         EXPECT_EQ(fn().GETSTATUS(), ktx_status_to_pci(KTX_NOT_INITIALIZED));
       },
       {0}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    fake_open::reset();
    row.run();
    EXPECT_EQ(exits(), row.exits);
    // Tidies up for the next row. It comes after the comparison, so an exit made here is not
    // counted.
    if (fn().GETSTATUS() == 0 || st().connection) fn().CLOSECONNECTION();
    fake_open::reset();
  }
}

// Slot 0 fails in KTX and slot 1 is turned down without reaching it, so there is one init and the
// status is that of the last slot.
TEST_F(Connection, EveryBusFailedLeavesTheLastStatus) {
  slot(0, KTX_BUS_ZBUS);
  slot(1, 2);  // a bus type the library does not open
  fake_open::bus_answers(KTX_BUS_ZBUS, KTX_HARDWARE_SUPPORT_PROBLEM);
  EXPECT_FALSE(fn().OPENCONNECTION());
  EXPECT_EQ(fn().GETSTATUS(), 19);
  EXPECT_EQ(st().connection, 0);
  EXPECT_EQ(st().identified, 0);
  EXPECT_EQ(fake_open::inits().size(), 1u);
}

// The version check comes before the slots, so a mismatch shows one message box and no bus is
// touched, though slot 0 is set up.
TEST_F(Connection, AnotherKtxVersionShowsTheBoxAndTriesNoBus) {
  slot(0, KTX_BUS_TRAVIX);
  fake_open::version_check(KTX_UNKNOWN);
  EXPECT_FALSE(fn().OPENCONNECTION());
  EXPECT_EQ(fn().GETSTATUS(), 19);
  EXPECT_EQ(boxes, (std::vector<std::string>{"RTAB25.DLL|KTX.DLL v 06.03.00 not found"}));
  EXPECT_TRUE(fake_open::inits().empty());
}

TEST_F(Connection, CloseWithoutAConnectionIsAGeneralErrorAndCallsNoKtx) {
  EXPECT_FALSE(fn().CLOSECONNECTION());
  EXPECT_EQ(fn().GETSTATUS(), 19);
  EXPECT_TRUE(fake_open::calls().empty());
  ASSERT_TRUE(open_box());
  EXPECT_TRUE(fn().CLOSECONNECTION());
  // The command has to go out while the bus is still open, which is why the exit is the last call.
  EXPECT_EQ(commands(), (std::vector<int>{100}));  // the phone leaves local mode
  EXPECT_EQ(fake_open::calls().back().what, "exit");
  EXPECT_EQ(st().connection, 0);
  EXPECT_EQ(phone_data, nullptr);
}

TEST_F(Connection, ModelCodeFromTheVersionText) {
  // The first model code in the text wins, so RPB-2 is taken before RTA-5. Without a code the text
  // after the line break serves, and without a line break the whole text is cut at 15 characters,
  // as "V 05.11 no mode".
  const struct {
    const char* version;
    const char* model;
  } table[] = {{"V 05.11\n12-02-98\nRTA-5\n(c) KP", "RTA-5"},
               {"V 05.11\nRPB-2 x RTA-5", "RPB-2"},
               {"V 05.11\nRT", "RT"},
               {"V 05.11 no model code here", "V 05.11 no mode"}};
  for (const auto& row : table) {
    ASSERT_TRUE(open_box());
    phone.st.info[1] = row.version;
    EXPECT_TRUE(fn().IDENTIFYPHONE()) << row.version;
    EXPECT_STREQ(fn().GETPHONEDESIGNATOR(), row.model);
    // The version text keeps its line breaks; only the model code is picked out of it.
    EXPECT_STREQ(fn().GETPHONEVERSION(), row.version);
  }
}

TEST_F(Connection, IdentifyReadsTheTextsAndTheSimLock) {
  ASSERT_TRUE(open_box());
  phone.st.prod_info[3] = "305419896";
  std::vector<BYTE> lock(23, 0);
  lock[3] = 1;  // the third flag byte: locked
  phone.st.sim_lock[1] = lock;
  C_31XPCIMAIN& m = ui();
  // The lock state is not known from the open alone; it turns TRUE through the identification
  // below.
  EXPECT_FALSE(m.ISSIMLOCKON());
  EXPECT_TRUE(fn().IDENTIFYPHONE());
  EXPECT_STREQ(fn().GETPSN(), "305419896");
  EXPECT_STREQ(fn().GETSERIALNUMBER(), "357001/23/456789/0");
  EXPECT_TRUE(m.ISSIMLOCKON());
  std::vector<int> sim;
  for (const auto& q : phone.requests())
    if (q.type == 0x40 && q.data[0] == 138) sim.push_back(q.data[1]);
  EXPECT_EQ(sim, (std::vector<int>{1}));  // one lock type queried
}

// The serial texts are read before the SIM lock, so a failure there ends the identification and no
// request starting with 138 is sent.
TEST_F(Connection, AFailedPsnReadFailsTheIdentificationAndSkipsTheSimLock) {
  ASSERT_TRUE(open_box());
  phone.st.prod_info.erase(3);
  EXPECT_FALSE(fn().IDENTIFYPHONE());
  EXPECT_STREQ(fn().GETPSN(), "");
  for (const auto& q : phone.requests()) EXPECT_NE(q.data[0], 138);
}

// ---------------------------------------------------------------------------
// The fault-log record

TEST_F(Connection, SoftwareVersionField) {
  // A leading zero is dropped, so 05.11 becomes 5.11. With 10.02 the model loses its hyphen
  // instead, and both fields come to 10 characters. A version too short to hold all its digits is
  // left out, and the field then starts with the space.
  const struct {
    const char* version;
    const char* field;
  } table[] = {{"V 05.11\n12-02-98\nRTA-5", "5.11 RTA-5"},
               {"V 10.02\n12-02-98\nRTA-5", "10.02 RTA5"},
               {"V 1", " RTA-5"},
               {"", " RTA-5"},
               {"V 0", " RTA-5"},
               {"V 05.1", " RTA-5"}};
  for (const auto& row : table)
    EXPECT_EQ(kp31x::frame::software_version_field(row.version, "RTA-5"), row.field) << row.version;
  // Dropping the first hyphen gives RTA5-LONGER, of which only five characters are kept.
  EXPECT_EQ(kp31x::frame::software_version_field("V 10.02", "RTA-5-LONGER"), "10.02 RTA5-");
}

TEST_F(Connection, FaultLogRecordFromThePhone) {
  ASSERT_TRUE(open_box());
  phone.st.prod_info[3] = "305419896";
  phone.st.info[1] = "V 05.11\n12-02-98\nRTA-5";
  ASSERT_TRUE(fn().IDENTIFYPHONE());
  FAULT_LOG_PHONE_DATA r;
  // The record is filled with 0x55 so that any byte the read leaves unset would show in the checks
  // of the zero bytes.
  std::memset(&r, 0x55, sizeof r);
  ASSERT_EQ(READFAULTLOGDATA(&r), 0);
  EXPECT_STREQ(r.product_code, "0501234");
  EXPECT_STREQ(r.hardware_version, "0512");
  EXPECT_STREQ(r.serial_number, "357001234567890");
  // The phone gives this number in decimal and the record holds it in hexadecimal: 305419896 is
  // 0x12345678. The serial number above loses its slashes, which leaves 15 digits.
  EXPECT_STREQ(r.psn, "12345678");
  EXPECT_STREQ(r.software_version, "5.11 RTA-5");
  EXPECT_STREQ(r.order_number, "0701234");
  EXPECT_STREQ(r.warranty_1, "0199");
  EXPECT_STREQ(r.warranty_3, "0399");
  EXPECT_STREQ(r.warranty_2, "0299");
  for (char c : r.unused) EXPECT_EQ(c, 0);  // never written, and zero
  EXPECT_EQ(VALIDATEFAULTLOGDATA(&r), 0);
}

// An answer saying that a value is not there only empties that field, and the result is still 0.
// No answer at all gives 1.
TEST_F(Connection, AFailedReadEmptiesItsFieldAndNoResponseStops) {
  ASSERT_TRUE(open_box());
  phone.st.info.erase(5);  // the hardware version
  FAULT_LOG_PHONE_DATA r{};
  ASSERT_EQ(READFAULTLOGDATA(&r), 0);
  EXPECT_STREQ(r.hardware_version, "");
  EXPECT_STREQ(r.product_code, "0501234");

  FAULT_LOG_PHONE_DATA before;
  std::memset(&before, 'x', sizeof before);
  // A known pattern in the caller's record shows whether any byte was touched; the caller keeps
  // the old contents whole when the read fails.
  FAULT_LOG_PHONE_DATA caller = before;
  phone.stay_silent(0x40, 102);  // the serial number read gets no reply
  EXPECT_EQ(READFAULTLOGDATA(&caller), 1);
  EXPECT_EQ(std::memcmp(&caller, &before, sizeof caller), 0);  // nothing copied
}

}  // namespace

namespace {

// A call simulation refused before anything is sent leaves the phone as it
// was: the fault-log record is read whole afterwards.
TEST_F(Connection, ARefusedCallSimulationLeavesTheFaultLogReadable) {
  ASSERT_TRUE(open_box());
  ASSERT_TRUE(fn().IDENTIFYPHONE());
  {
    // The block ends the object's life before the fault log is read, so whatever its destructor
    // does is covered by the test too.
    C_31XPCICALLSIM c;
    *c.m_pnPowerLevel = 4;  // below the GSM levels
    *c.m_pnChannel = 62;
    // Cleared after the construction, so only requests made by SETTESTON would count.
    phone.clear_requests();
    EXPECT_FALSE(c.SETTESTON());
    EXPECT_EQ(c.GETSTATUS(), 18);
    EXPECT_TRUE(phone.requests().empty());
  }
  FAULT_LOG_PHONE_DATA r{};
  EXPECT_EQ(READFAULTLOGDATA(&r), 0) << text();
  EXPECT_STREQ(r.product_code, "0501234");
  EXPECT_STREQ(r.warranty_2, "0299");
}

}  // namespace
