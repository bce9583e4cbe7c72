// A repair from start to end: the technician logged in, a phone of the test
// pair on the bus; the poll opens its partial entry, the next phone brings
// the repair entry of the first one, and the logs hold the right records.
#include "phone_station.h"

#include <dialogs/dialog_ids.h>
#include <dialogs/vtdialog.h>
#include <faultlog/logger.h>
#include <fldialogs/fl_ids.h>

#include <filesystem>

namespace {

class FaultLogFlowTest : public PhoneStationTest {
 protected:
  void StartLoggedIn() {
    std::filesystem::create_directories(station_.dir().path() + "/fl");
    station_.write("validation/op_id.val", "Operator_ID_File_Format_Version=\"1.00\"\nOPERATOR_ID=\"ABC\",\"Anna\"\n");
    station_.write("validation/faultEN.val",
                   "Fault_Symptom_File_Format_Version=\"1.00\"\nSYMPTOM_CODE=\"S01\",\"No power\"\n"
                   "FAULT_CODE=\"F1\",\"Broken part\"\nTECHNIQUE_CODE=\"CR\",\"Replaced\"\n");
    station_.write("validation/KP31XEN.val",
                   "Module_Code_File_Format_Version=\"1.00\"\nMODULE_CODE=\"M100\",\"Board\"\n");
    std::string ini = kPhoneStationIni;
    ini.replace(ini.find("[RTA-5]\nUserInterface=KP31X\nFunctionality=KP31X\n"), 44,
                "[RTA-5]\nUserInterface=KP31X\nFunctionality=KP31X\nProducts=0500123\n");
    // One [DIRECTORIES] section: a second one of the name would not be read.
    ini.insert(ini.find("[DIRECTORIES]\n") + 14, "FaultLog=.\\fl\\\n");
    Start(ini + "[FAULTLOG]\nStationID=ABC\nAutoPrompt=True\nManualEntry=True\nCountryOfRepair=GB\n" +
          "CountryOfOrigin=FI\nServiceCentre=123456\n");
    Scan();
    ASSERT_TRUE(app_->IsPhoneLoaded());
    app_->LogIn();
    SetActiveWindow(Frame());
  }
  std::vector<CFaultLogEntry> Records(C_FaultLogger::Kind kind) {
    std::vector<CFaultLogEntry> out;
    FaultLogEnv env = app_->GetFaultLogEnv();
    C_FaultLogger log(nullptr, env, nullptr);
    if (!log.OpenLog(kind, C_FaultLogger::kRead, false)) return out;
    CFaultLogEntry r;
    while (log.ReadRecord(r)) out.push_back(r);
    log.CloseLog(false);
    return out;
  }
  static std::string F(const CFaultLogEntry& r, int field) {
    std::string s = r.GetField(static_cast<BYTE>(field));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

TEST_F(FaultLogFlowTest, PollEntryRepairAndBothLogs) {
  StartLoggedIn();
  Seconds(10);
  ASSERT_STREQ(app_->GetMainFrame()->GetLastPsn(), "12345678");
  ASSERT_EQ(Records(C_FaultLogger::kPartial).size(), 1u);

  // The next phone: complete the one that left.
  Script("FN", "PSN", "87654321");
  ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDOK); });  // complete it: yes
  std::string psn_shown;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    psn_shown = d.text(IDC_FL_PSN);
    EXPECT_TRUE(d.enabled(IDOK));
    d.choose(IDC_FL_FAULT, 1);  // F1
    d.choose(IDC_FL_MODULE, 1);  // M100
    d.type(IDC_FL_TEXT1, "screen replaced");
    d.type(IDC_FL_REPAIR_TIME, "20");
    ui_.on_dialog([](vtest::DialogDriver& q) { q.click(IDOK); });  // no customer details: accept
    d.click(IDOK);
  });
  Seconds(10);
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_EQ(psn_shown, "305419896");  // 0x12345678

  const auto full = Records(C_FaultLogger::kFull);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(F(full[0], 0), "A");
  EXPECT_EQ(F(full[0], 3), "12345678");
  EXPECT_EQ(F(full[0], 4), "0500123");
  EXPECT_EQ(F(full[0], 10), "F1");
  EXPECT_EQ(F(full[0], 7), "M100");
  EXPECT_EQ(F(full[0], 33), "screen replaced");
  EXPECT_EQ(F(full[0], 39), "GB123456FI");
  EXPECT_EQ(F(full[0], 35), "ABC");
  // The partial log keeps only the new phone.
  const auto partial = Records(C_FaultLogger::kPartial);
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(F(partial[0], 3), "87654321");
}

// A repair the full log refuses is never taken for logged: the log's message
// is shown, the status bar keeps saying so, and both logs stay as they were.
TEST_F(FaultLogFlowTest, RepairTheLogRefusesStaysNotLogged) {
  StartLoggedIn();
  Seconds(10);
  ASSERT_STREQ(app_->GetMainFrame()->GetLastPsn(), "12345678");
  station_.write("fl/flf_ABC.log", "not a log\r\n");
  std::vector<std::string> shown;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(IDC_FL_FAULT, 1);
    d.choose(IDC_FL_MODULE, 1);
    d.type(IDC_FL_REPAIR_TIME, "20");
    ui_.on_dialog([](vtest::DialogDriver& q) { q.click(IDOK); });  // no customer details: accept
    ui_.on_dialog([&](vtest::DialogDriver& m) {
      shown.push_back(m.text(IDC_MESSAGE_TEXT));
      m.click(IDOK);
    });
    d.click(IDOK);
  });
  const std::string partial = station_.read("fl/flp_ABC.log");
  PostMessage(app_->GetMainFrame()->GetHandle(), WM_COMMAND, 0xE300, 0);
  plat::win::pump_waiting();
  EXPECT_EQ(ui_.pending(), 0u);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].substr(0, 30), ModuleString(app_->GetCommonModule(), 30092).substr(0, 30));
  EXPECT_EQ(Status(), ModuleString(app_->GetCommonModule(), 95));
  EXPECT_EQ(station_.read("fl/flf_ABC.log"), "not a log\r\n");
  // The entry F9 opened is there, and nothing was purged.
  EXPECT_EQ(station_.read("fl/flp_ABC.log").substr(0, partial.size()), partial);
  EXPECT_EQ(Records(C_FaultLogger::kPartial).size(), 2u);
}

}  // namespace
