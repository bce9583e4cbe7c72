// The connection object, the phone main object and the fault-log reader
// through the frame's entry points, against the simulated phone.
#include "fixture.h"
#include "frame/frame.h"
#include "pci/phone_data.h"

#include <rpab34/main.h>

#include <fncore/state.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Ties one simulated phone and one virtual clock to the library's start and end. The destructor's
// body runs before the members are destroyed, so the phone and the clock still exist while
// module_exit runs. The driver must know the phone before module_init, hence the order in the
// constructor.
class Connection : public ::testing::Test {
 protected:
  Connection() {
    fake_hlb::reset(&phone);
    rpab34::module_init(nullptr);
  }
  ~Connection() override { rpab34::module_exit(); }
  std::vector<BYTE> subs() const { return phone.subcommands(); }
  vtest::VirtualTime time;
  sim::RpabPhone phone;
};

// Opening depends on a live C_RQPCIMAIN: without one it returns null and does not even touch the
// driver.
TEST_F(Connection, OpenNeedsThePhoneMainObjectAndChecksThePhone) {
  EXPECT_EQ(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  EXPECT_TRUE(fake_hlb::calls().empty());
  C_RQPCIMAIN main;
  main.SETPORT(3, 0, 0);
  EXPECT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  EXPECT_EQ(fncore::core_state().connection_open, 1);
  ASSERT_GE(fake_hlb::calls().size(), 3u);
  EXPECT_EQ(fake_hlb::calls()[2].what, "init");
  // The arguments are the port number chosen by SETPORT, then 4 and 0x3E8, the customary interrupt
  // and base address of COM3.
  EXPECT_EQ(fake_hlb::calls()[2].args, (std::vector<int>{3, 4, 0x3E8}));
  EXPECT_EQ(subs(), (std::vector<BYTE>{100}));
  ASSERT_NE(rq_phone_data, nullptr);
  EXPECT_EQ(rq_phone_data->channel, 60);  // the RF defaults of a GSM phone
  EXPECT_EQ(rq_phone_data->power_level, 15);
  EXPECT_EQ(DESTROYFNHANDLER(), 1);
  // Opening and closing each send one request 100. They differ in data byte 3, which is 4 when the
  // session ends.
  EXPECT_EQ(subs(), (std::vector<BYTE>{100, 100}));
  EXPECT_EQ(phone.requests().back().data[3], 4);  // the end of the session
  EXPECT_EQ(rq_phone_data, nullptr);
  EXPECT_EQ(fake_hlb::call_names().back(), "exit");
}

// A failed connection still returns a handler, so success has to be read from connection_open. The
// driver is also shut down again in both cases.
TEST_F(Connection, APhoneThatDoesNotAnswerStillLoadsTheLibrary) {
  C_RQPCIMAIN main;
  const struct {
    const char* name;
    std::function<void()> setup;
  } table[] = {
      {"no registration", [] { fake_hlb::answers().registration = 1; }},
      {"no phone state", [this] { phone.stay_silent(); }},
  };
  for (const auto& row : table) {
    // The reset also takes back the registration answer set by the first row, which would
    // otherwise make the second row fail for the wrong reason.
    fake_hlb::reset(&phone);
    phone.clear_faults();
    row.setup();
    EXPECT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr) << row.name;
    EXPECT_EQ(fncore::core_state().connection_open, 0) << row.name;
    // Filled beforehand to show that a refused GETPHONEVERSION leaves the caller's buffer alone.
    char b[64] = "untouched";
    EXPECT_EQ(GETPHONEVERSION(b, sizeof b), 53) << row.name;
    EXPECT_STREQ(b, "untouched") << row.name;
    EXPECT_EQ(fake_hlb::call_names().back(), "exit") << row.name;
  }
}

TEST_F(Connection, IdentificationFillsTheIdentityTexts) {
  C_RQPCIMAIN main;
  phone.st.sim_lock = 1;
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  char b[256];
  EXPECT_EQ(GETPHONEVERSION(b, sizeof b), 0);
  EXPECT_EQ(std::string(b), phone.version_text());
  EXPECT_STREQ(main.GETPHONEDESIGNATOR(), "RPA-3");
  EXPECT_STREQ(main.GETSERIALNUMBER(), "357001/23/456789/0");
  EXPECT_STREQ(main.GETPSN(), "123456");
  EXPECT_EQ(main.ISSIMLOCKON(), 1);
  // The first 100 belongs to opening, the rest to identification. Each identity request appears
  // once although five answers were read, so the texts are kept and not asked for again.
  EXPECT_EQ(subs(), (std::vector<BYTE>{100, 100, 200, 102, 202, 138}));
  // The argument is the PSN as eight hexadecimal digits: 0x0001E240 is 123456, the phone at hand,
  // and 0x0001E241 is 123457, another one.
  EXPECT_EQ(PHONECHANGED("0001E240"), 0);
  EXPECT_EQ(PHONECHANGED("0001E241"), 1);
}

TEST_F(Connection, FailingIdentityTextsStayEmpty) {
  C_RQPCIMAIN main;
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  // Three ways to fail at once: a refusal, silence, and an entry the phone does not have. None of
  // them makes GETPHONEVERSION itself fail; it still returns 0, and the texts are empty.
  phone.refuse(200, 1);
  phone.stay_silent(0, 102);
  phone.st.prod_text.erase(3);
  char b[64];
  EXPECT_EQ(GETPHONEVERSION(b, sizeof b), 0);
  EXPECT_STREQ(b, "");
  EXPECT_STREQ(main.GETPHONEDESIGNATOR(), "");
  EXPECT_STREQ(main.GETSERIALNUMBER(), "");
  EXPECT_STREQ(main.GETPSN(), "");
}

// The designator is found wherever it stands, with or without a line break after it, and trailing
// blanks are dropped. A text without one comes back whole.
TEST_F(Connection, DesignatorFromTheVersionText) {
  const struct {
    const char* version;
    const char* designator;
  } table[] = {{"V 3.30\n20-10-97\nRPA-3S \n", "RPA-3S"},
               {"V 3.30\n20-10-97\nRPA-5 \n", "RPA-5"},
               {"V 3.30\nRPA-3", "RPA-3"},
               {"no type here", "no type here"}};
  for (const auto& row : table) EXPECT_EQ(rpab34::designator_of(row.version), row.designator) << row.version;
}

TEST_F(Connection, SoftwareVersionField) {
  const struct {
    const char* version;
    const char* designator;
    const char* field;
  } table[] = {{"V 03.30\n20-10-97", "RPA-3", "3.30 RPA-3"},
               {"V 3.30\n20-10-97", "RPA-3", "3.30 RPA3"},  // a line break never enters the record
               {"V 13.3-\nx", "RPA-3", "13.3 RPA-3"}};
  for (const auto& row : table)
    EXPECT_EQ(rpab34::software_version_field(row.version, row.designator), row.field) << row.version;
}

TEST_F(Connection, FaultLogRecord) {
  C_RQPCIMAIN main;
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  phone.set_version_text("V 03.30\n20-10-97\nRPA-3\n");
  char b[256];
  ASSERT_EQ(GETPHONEVERSION(b, sizeof b), 0);
  // Ten characters are offered, and the check expects the first seven with a terminator, so an
  // overlong text is cut and does not run into the next field.
  phone.st.prod_text[1] = "0510123456";  // longer than its field
  phone.st.warranty[2] = "0199";
  phone.st.warranty[4] = "0399";
  FAULT_LOG_PHONE_DATA r;
  // The 'x' fill makes missing terminators and unwritten fields visible. That is how the check of
  // warranty_2 can tell a field that was zeroed over all six bytes from one that was skipped.
  std::memset(&r, 'x', sizeof r);
  EXPECT_EQ(READFAULTLOGDATA(&r), 0);
  EXPECT_STREQ(r.product_code, "0510123");
  EXPECT_STREQ(r.hardware_version, "NHE-4");
  EXPECT_STREQ(r.serial_number, "357001234567890");
  EXPECT_STREQ(r.psn, "0001E240");
  EXPECT_STREQ(r.software_version, "3.30 RPA-3");
  EXPECT_STREQ(r.order_number, "1234567");
  EXPECT_STREQ(r.warranty_1, "0199");
  EXPECT_STREQ(r.warranty_3, "0399");
  EXPECT_EQ(Bytes(r.warranty_2, r.warranty_2 + 6), Bytes(6, 0));
  EXPECT_EQ(VALIDATEFAULTLOGDATA(&r), 0);
  // One digit less, 14 instead of 15, is enough for the validation to return 3. The copy fits
  // because it is shorter than the text it replaces.
  std::strcpy(r.serial_number, "35700123456789");
  EXPECT_EQ(VALIDATEFAULTLOGDATA(&r), 3);
}

// Silence on the first product request ends the whole read: the record keeps its fill and the
// status is 102, where a mere refusal would be an answer.
TEST_F(Connection, AFaultLogReadEndsWhenThePhoneStopsAnswering) {
  C_RQPCIMAIN main;
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  phone.stay_silent(0, 200);
  FAULT_LOG_PHONE_DATA r;
  std::memset(&r, 'x', sizeof r);
  EXPECT_EQ(READFAULTLOGDATA(&r), 1);
  EXPECT_EQ(r.product_code[0], 'x');  // untouched
  EXPECT_EQ(GetFnApp()->fault_log()->GETSTATUS(), 102);
  EXPECT_EQ(subs().back(), 200);  // nothing asked after the silent one
}

// Follows one main object through closed, local, normal, closed and open again. The variant '!' is
// character code 33, which is what GETPROJECT returns, and band 9 moves the default channel from
// 60 to 700.
TEST_F(Connection, NormalAndLocalMode) {
  C_RQPCIMAIN main;
  EXPECT_EQ(main.ISLOCALMODE(), 0);
  EXPECT_EQ(main.GETCELLULARTYPE(), 0);
  phone.st.variant = '!';
  phone.st.band = 9;
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  const double start = double(plat::clk::now_us()) / 1e6;
  EXPECT_TRUE(main.SETLOCALMODETOPHONE());
  // The change to local mode must take at least three seconds, measured on the library's own
  // clock.
  EXPECT_GE(double(plat::clk::now_us()) / 1e6 - start, 3.0);
  EXPECT_TRUE(main.SETNORMALMODETOPHONE());
  EXPECT_EQ(main.GETCELLULARTYPE(), 9);
  EXPECT_EQ(main.GETPROJECT(), 33);
  EXPECT_EQ(main.ISLOCALMODE(), 0);
  EXPECT_EQ(main.GETIMEIHANDLINGTYPE(), 1);
  EXPECT_EQ(rq_phone_data->channel, 700);
  EXPECT_EQ(fake_hlb::pending(), 0u);  // the phone's extra message was taken
  // Each mode change shows in the answer at once, not only after the phone
  // data is opened again.
  const struct {
    const char* name;
    std::function<BOOL()> change;
    BOOL local;
  } modes[] = {
      {"local mode", [&] { return main.SETLOCALMODETOPHONE(); }, 1},
      {"normal mode", [&] { return main.SETNORMALMODETOPHONE(); }, 0},
      {"local mode again", [&] { return main.SETLOCALMODETOPHONE(); }, 1},
  };
  for (const auto& row : modes) {
    ASSERT_TRUE(row.change()) << row.name;
    EXPECT_EQ(main.ISLOCALMODE(), row.local) << row.name;
  }
  EXPECT_TRUE(main.SETNORMALMODETOPHONE());
  // The answers follow the phone data across a new connection.
  EXPECT_EQ(DESTROYFNHANDLER(), 1);
  EXPECT_EQ(main.GETCELLULARTYPE(), 0);  // no phone data while closed
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  EXPECT_EQ(main.GETCELLULARTYPE(), 9);
  // Without the extra message the normal mode fails as no response.
  phone.answer_wrongly(0, 100, [](std::vector<sim::Message>& r) { r.resize(1); });
  // With only the first reply left, the call waits in vain for the second message and ends with
  // status 102.
  EXPECT_FALSE(main.SETNORMALMODETOPHONE());
  EXPECT_EQ(main.GETSTATUS(), 102);
}

}  // namespace
