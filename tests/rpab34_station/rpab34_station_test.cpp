// The station with the second family's functionality library: the settings
// of the ready station directory with the phone bus on COM1 and the
// simulated second-family phone on it. The scan finds an RPA-3 there, the
// program loads RPAB34.so through the product section, shows its description,
// and the fault-log record and a tuning block come from the phone through
// the real phone-bus driver and the emulated UART.
#include <app/application.h>
#include <app/main_frame.h>
#include <app/phone_interface.h>
#include <faultlog/logger.h>

#include <rpab34/main.h>

#include "ktx/rq_ktx.h"

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/profile.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include "../support/rpab_station.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

class Rpab34Station : public station_setup::RpabStation {
 protected:
  Rpab34Station() : RpabStation({"rpab34", "RPA-3", "RPAB34"}) {}
};

TEST_F(Rpab34Station, LoadsTheLibraryAndReadsTheFaultLogRecord) {
  start_with_test_ui();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-3");
  const std::string description =
      std::string("RPA/B-3/4 Service Functionality Interface DLL\nVersion 3.30 (") + __DATE__ + ")";
  EXPECT_STREQ(app_->GetFNDescription(), description.c_str());
  const PhoneDllProcs* pair = &app_->GetPhoneInterface()->Procs();
  char version[16] = {};
  pair->READFNDLLVERSION(version, sizeof version);
  EXPECT_STREQ(version, "3.30");

  char phone_version[256] = {};
  EXPECT_EQ(pair->GETPHONEVERSION(phone_version, 255), 0);
  EXPECT_NE(std::string(phone_version).find("RPA-3"), std::string::npos) << phone_version;
  EXPECT_STREQ(main_->GETPHONEDESIGNATOR(), "RPA-3");

  FAULT_LOG_PHONE_DATA record;
  std::memset(&record, 0x55, sizeof record);
  ASSERT_EQ(pair->READFAULTLOGDATA(&record), 0);
  EXPECT_STREQ(record.product_code, "0510123");
  EXPECT_STREQ(record.hardware_version, "NHE-4");
  EXPECT_STREQ(record.serial_number, "357001234567890");
  EXPECT_STREQ(record.psn, "0001E240");
  EXPECT_STREQ(record.software_version, "5.11 RPA-3");
  EXPECT_STREQ(record.warranty_1, "0198");
  EXPECT_EQ(pair->VALIDATEFAULTLOGDATA(&record), 0);
  EXPECT_EQ(pair->PHONECHANGED("0001E240"), 0);
  EXPECT_TRUE(ui_.boxes().empty());
}

// Logged in, the frame's fault-log poll reads the record from the phone and
// opens a partial entry for it.
TEST_F(Rpab34Station, TheFaultLogPollOpensAPartialEntry) {
  WritePrivateProfileString("FAULTLOG", "StationID", "ABC", ".\\vardo.ini");
  WritePrivateProfileString("FAULTLOG", "AutoPrompt", "True", ".\\vardo.ini");
  WritePrivateProfileString("FAULTLOG", "ManualEntry", "True", ".\\vardo.ini");
  WritePrivateProfileString("DIRECTORIES", "FaultLog", ".\\fl\\", ".\\vardo.ini");
  station_.write("fl/.keep", "");
  start_with_test_ui();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  app_->GetLoginRecord()->SetLoggedIn(true);
  SetActiveWindow(app_->GetMainFrame()->GetHandle());
  for (int i = 0; i < 10; ++i) {
    plat::clk::advance_us(1'000'000);
    plat::win::pump_waiting();
  }
  EXPECT_STREQ(app_->GetMainFrame()->GetLastPsn(), "0001E240");
  FaultLogEnv env = app_->GetFaultLogEnv();
  C_FaultLogger log(nullptr, env, nullptr);
  ASSERT_TRUE(log.OpenLog(C_FaultLogger::kPartial, C_FaultLogger::kRead, false));
  CFaultLogEntry record;
  int records = 0;
  while (log.ReadRecord(record)) ++records;
  log.CloseLog(false);
  EXPECT_EQ(records, 1);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// A tuning block written and read back through the library's transfer layer
// (reached by name, as another module would), the real driver and the UART.
TEST_F(Rpab34Station, ATuningBlockIsWrittenAndReadWithItsEchoes) {
  start_with_test_ui();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  auto io = reinterpret_cast<decltype(&_KTX_MSG_IO)>(GetProcAddress(fn_, "_KTX_MSG_IO"));
  auto match = reinterpret_cast<RQ_KTX_MATCH_FUNC>(GetProcAddress(fn_, "_KTX_MSG_TYPE_DATA_3_CHECK"));
  ASSERT_NE(io, nullptr);
  ASSERT_NE(match, nullptr);
  // Bank 1, block 8 (the I/Q values), four bytes.
  auto exchange = [&](BYTE sub, std::vector<BYTE> params, RQ_KTX_MESSAGE* reply) {
    RQ_KTX_MESSAGE request{};
    request.unit_code = 1;
    request.length = WORD(3 + params.size());
    request.data[0] = 1;
    request.data[1] = 4;
    request.data[2] = sub;
    std::copy(params.begin(), params.end(), request.data + 3);
    *reply = RQ_KTX_MESSAGE{};
    reply->type_code = 1;
    reply->data[2] = sub;
    return io(0, &request, reply, match, 5) & 0xFF;
  };
  RQ_KTX_MESSAGE reply;
  ASSERT_EQ(exchange(2, {1, 8, 0, 0, 4, 5, 0xFB, 0x1C, 0x45}, &reply), 0);
  EXPECT_EQ(std::vector<BYTE>(reply.data + 3, reply.data + 7), (std::vector<BYTE>{1, 8, 0, 0}));
  ASSERT_EQ(exchange(1, {1, 8, 0, 0, 4}, &reply), 0);
  EXPECT_EQ(std::vector<BYTE>(reply.data + 3, reply.data + 12),
            (std::vector<BYTE>{1, 8, 0, 0, 4, 5, 0xFB, 0x1C, 0x45}));
}

// The first family's library, of the older code base with the same class
// names, loaded beside it: each answers from its own frame, and this
// library's phone main object still opens this library's connection.
TEST_F(Rpab34Station, BesideTheFirstFamilysLibraryEachKeepsItsOwn) {
  main_object();
  HINSTANCE first = LoadLibrary("KP31X.DLL");
  ASSERT_TRUE(loaded(first));
  using Text = void (*)(LPSTR, WORD);
  auto version_of = [](HINSTANCE module) {
    char b[32] = {};
    reinterpret_cast<Text>(GetProcAddress(module, "READFNDLLVERSION"))(b, sizeof b);
    return std::string(b);
  };
  EXPECT_EQ(version_of(fn_), "3.30");
  EXPECT_EQ(version_of(first), "01.75.50");
  using Create = void* (*)(HWND, HWND);
  using Version = WORD (*)(LPSTR, WORD);
  using Destroy = WORD (*)();
  EXPECT_NE(reinterpret_cast<Create>(GetProcAddress(fn_, "CREATEFNHANDLER"))(nullptr, nullptr), nullptr);
  char b[256] = {};
  EXPECT_EQ(reinterpret_cast<Version>(GetProcAddress(fn_, "GETPHONEVERSION"))(b, sizeof b), 0);
  EXPECT_STREQ(main_->GETPHONEDESIGNATOR(), "RPA-3");
  EXPECT_EQ(reinterpret_cast<Destroy>(GetProcAddress(fn_, "DESTROYFNHANDLER"))(), 1);
  FreeLibrary(first);
}

// The template's product section names the family's pair: the station
// loads RPAB34 with its user-interface library RPAB34EN.
TEST_F(Rpab34Station, TheTemplatesProductSectionLoadsTheFamilysPair) {
  start();
  EXPECT_STREQ(app_->GetFoundType(), "RPA-3");
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-3");
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

}  // namespace
